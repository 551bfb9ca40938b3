#include "platform/core/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "testsupport/test_env.h"

TEST(FolderTemp, IsPrivatePerUserFolderBelowTmpdir) {
    const std::string temp = plat::TempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp, std::string(std::getenv("TMPDIR")) + "/qmk-" + std::to_string(getuid()));
    struct stat st {};
    ASSERT_EQ(lstat(temp.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(FolderTemp, RefusesPlantedSymlinkAndOpenFolder) {
    const std::string base = qmk_test::MakeTempDir("planted");
    const std::string target = qmk_test::MakeTempDir("target");
    const std::string name = base + "/qmk-" + std::to_string(getuid());
    ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
    const std::string saved = std::getenv("TMPDIR");
    setenv("TMPDIR", base.c_str(), 1);
    EXPECT_EQ(plat::TempFolder(), "");
    unlink(name.c_str());
    ASSERT_EQ(mkdir(name.c_str(), 0777), 0);
    chmod(name.c_str(), 0777);
    EXPECT_EQ(plat::TempFolder(), "");
    setenv("TMPDIR", saved.c_str(), 1);
}
