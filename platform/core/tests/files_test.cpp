#include "platform/core/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "testsupport/child_process.h"
#include "testsupport/locker.h"
#include "testsupport/test_env.h"

namespace {

std::string MakeFile(const std::string& name, const std::string& bytes = "data\n") {
    const std::string path = qmk_test::MakeTempDir("lock") + "/" + name;
    qmk_test::WriteFile(path, bytes);
    return path;
}

}  // namespace

TEST(FileLock, OtherProgramsExclusiveLockRefusesBothModesUntilReleased) {
    const std::string path = MakeFile("held.qmk");
    qmk_test::ChildProcess locker;
    ASSERT_EQ(qmk_test::StartLocker(locker, path, true), "locked");

    for (plat::LockMode mode : {plat::LockMode::kExclusive, plat::LockMode::kShared}) {
        errno = 0;
        std::FILE* f = plat::OpenLockedForRead(path, mode);
        EXPECT_EQ(f, nullptr);
        EXPECT_EQ(errno, EACCES) << "mode " << static_cast<int>(mode);
        if (f) std::fclose(f);
    }

    locker.CloseInput();
    ASSERT_EQ(locker.Wait(10000), 0);
    std::FILE* f = plat::OpenLockedForRead(path, plat::LockMode::kExclusive);
    ASSERT_NE(f, nullptr);
    char line[16] = {};
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "data\n");
    std::fclose(f);
}

TEST(FileLock, OtherProgramsSharedLockRefusesOnlyExclusive) {
    const std::string path = MakeFile("shared.qmk");
    qmk_test::ChildProcess locker;
    ASSERT_EQ(qmk_test::StartLocker(locker, path, false), "locked");

    errno = 0;
    EXPECT_EQ(plat::OpenLockedForRead(path, plat::LockMode::kExclusive), nullptr);
    EXPECT_EQ(errno, EACCES);
    std::FILE* f = plat::OpenLockedForRead(path, plat::LockMode::kShared);
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);
}

TEST(FileLock, OurExclusiveLockRefusesOtherProgramUntilClosed) {
    const std::string path = MakeFile("ours.qmk");
    std::FILE* f = plat::OpenLockedForRead(path, plat::LockMode::kExclusive);
    ASSERT_NE(f, nullptr);
    {
        qmk_test::ChildProcess reader;
        const std::string answer = qmk_test::StartLocker(reader, path, false);
        EXPECT_EQ(answer.rfind("busy", 0), 0u) << answer;
        EXPECT_EQ(reader.Wait(10000), 3);
    }
    std::fclose(f);
    qmk_test::ChildProcess reader;
    EXPECT_EQ(qmk_test::StartLocker(reader, path, false), "locked");
}

TEST(FileLock, SecondOpenInThisProcessIsRefusedLikeAnotherProgram) {
    const std::string path = MakeFile("twice.qmk");
    std::FILE* first = plat::OpenLockedForRead(path, plat::LockMode::kExclusive);
    ASSERT_NE(first, nullptr);
    errno = 0;
    EXPECT_EQ(plat::OpenLockedForRead(path, plat::LockMode::kShared), nullptr);
    EXPECT_EQ(errno, EACCES);
    std::fclose(first);
    std::FILE* again = plat::OpenLockedForRead(path, plat::LockMode::kShared);
    EXPECT_NE(again, nullptr);
    if (again) std::fclose(again);
}

TEST(FileLock, RefusesWhatIsNotARegularFileWithoutBlocking) {
    const std::string dir = qmk_test::MakeTempDir("odd");
    const std::string fifo = dir + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Row {
        const char* name;
        std::string path;
        int err;
    } rows[] = {
        {"folder", dir, EISDIR},
        {"fifo", fifo, EINVAL},
        {"missing", dir + "/none.qmk", ENOENT},
    };
    for (const Row& row : rows) {
        for (plat::LockMode mode : {plat::LockMode::kExclusive, plat::LockMode::kShared}) {
            errno = 0;
            std::FILE* f = plat::OpenLockedForRead(row.path, mode);
            EXPECT_EQ(f, nullptr) << row.name;
            EXPECT_EQ(errno, row.err) << row.name << ": got " << errno << ", expected " << row.err;
            if (f) std::fclose(f);
        }
    }
}

TEST(FileLock, ExclusiveLockNeedsWritableDescriptor) {
    const std::string path = MakeFile("ro.qmk");
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_EQ(plat::LockFile(fd, plat::LockMode::kExclusive), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(plat::LockFile(fd, plat::LockMode::kShared), 0);
    close(fd);
}
