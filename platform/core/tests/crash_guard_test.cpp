// The crash guard's debug log: opened once at start, never through a planted link.
#include "platform/core/crash_guard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testsupport/test_env.h"

namespace {

TEST(CrashGuard, LogReachedThroughALinkIsRefusedAndItsTargetUntouched) {
    const std::string dir = qmk_test::MakeTempDir("crashguard");
    const std::string victim = dir + "/victim.txt";
    qmk_test::WriteFile(victim, "keep\n");
    ASSERT_EQ(chmod(victim.c_str(), 0644), 0);
    const std::string log = dir + "/QMKDEBUG_20261218.TXT";
    ASSERT_EQ(symlink(victim.c_str(), log.c_str()), 0);
    // The second link dangles: an open that creates missing files would follow it and make the
    // target, a case the first link cannot show.
    const std::string missing = dir + "/not-there-yet.txt";
    const std::string log2 = dir + "/QMKDEBUG_20261219.TXT";
    ASSERT_EQ(symlink(missing.c_str(), log2.c_str()), 0);

    EXPECT_FALSE(plat::CrashGuard_Install(log, {}));
    EXPECT_FALSE(plat::CrashGuard_Install(log2, {}));
    // Reading the text back also catches an open that merely truncates, which would empty the file
    // without writing a line.
    EXPECT_EQ(qmk_test::ReadFile(victim), "keep\n");
    struct stat st {};
    EXPECT_NE(stat(missing.c_str(), &st), 0) << "a link to a missing name created its target";
}

}  // namespace
