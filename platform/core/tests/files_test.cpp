/*
 * Checks the locks that keep two programs from using one file at the same time. The first tests
 * lock a data file itself through OpenLockedForRead and LockFile, with a helper process as the
 * other program. The SideLock tests lock a separate file named after the settings file plus
 * ".lock", and look at who may open it, which group it gets and what is refused. Locks last as
 * long as the FILE or the SideLock object, so the scopes in the tests decide when one is released.
 */
#include "platform/core/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "testsupport/child_process.h"
#include "testsupport/locker.h"
#include "testsupport/other_user.h"
#include "testsupport/test_env.h"

namespace {

std::string MakeFile(const std::string& name, const std::string& bytes = "data\n") {
    const std::string path = qmk_test::MakeTempDir("lock") + "/" + name;
    qmk_test::WriteFile(path, bytes);
    return path;
}

struct Stat {
    // The default of -1 cannot be a real mode, so a missing file never compares equal to an
    // expected one.
    int mode = -1;  // permission bits; -1 when the name does not exist
    uid_t uid = 0;
    gid_t gid = 0;
};

Stat LStat(const std::string& path) {
    struct stat st {};
    // lstat describes a link itself instead of its target. The mask 07777 drops the file type but
    // keeps the set-ID and sticky bits.
    if (lstat(path.c_str(), &st) != 0) return {};
    return {static_cast<int>(st.st_mode & 07777), st.st_uid, st.st_gid};
}

// A folder of the mode (umask aside) holding the settings file "s.ini".
std::string Folder(mode_t mode) {
    const std::string folder = qmk_test::MakeTempDir("sidelock");
    // chmod is not subject to the umask, so the folder gets exactly this mode. EXPECT is used
    // because ASSERT cannot return from a function that has a result.
    EXPECT_EQ(chmod(folder.c_str(), mode), 0);
    return folder;
}

// Runs the check with the umask set wide open, so that only the lock's own rule gives the mode.
void WithOpenUmask(const std::function<void()>& check) {
    // The umask belongs to the whole process, so it is put back afterwards. A failed ASSERT inside
    // the check leaves only the check, and the restore still runs.
    const mode_t saved = umask(0);
    check();
    umask(saved);
}

}  // namespace

TEST(FileLock, OtherProgramsExclusiveLockRefusesBothModesUntilReleased) {
    const std::string path = MakeFile("held.qmk");
    qmk_test::ChildProcess locker;
    ASSERT_EQ(qmk_test::StartLocker(locker, path, true), "locked");

    for (plat::LockMode mode : {plat::LockMode::kExclusive, plat::LockMode::kShared}) {
        // errno is cleared first, since a value left from the round before would otherwise pass
        // for this one's.
        errno = 0;
        std::FILE* f = plat::OpenLockedForRead(path, mode);
        EXPECT_EQ(f, nullptr);
        EXPECT_EQ(errno, EACCES) << "mode " << static_cast<int>(mode);
        if (f) std::fclose(f);
    }

    // Closing the helper's input tells it to finish. Its lock is certain to be gone only once Wait
    // has seen it exit, so the next open has to come after that.
    locker.CloseInput();
    ASSERT_EQ(locker.Wait(10000), 0);
    std::FILE* f = plat::OpenLockedForRead(path, plat::LockMode::kExclusive);
    ASSERT_NE(f, nullptr);
    char line[16] = {};
    // Reading the first line shows that the stream is readable and still at the start of the file,
    // although an exclusive lock needs write access too.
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
        // Only the start of the answer is compared, as more text may follow "busy"; exit status 3
        // goes with that answer.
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
    // A lock owned by the process would let this second open through. The refusal has to hold for
    // each open, so that two parts of one program are kept apart as well.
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
    // Opening a pipe with no writer normally waits for one, so a plain blocking open for reading
    // would hang this test instead of failing it.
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
    // A write lock needs a descriptor open for writing, so the exclusive request fails with EBADF,
    // not with the EACCES that means someone else holds it. The shared request works on the same
    // descriptor.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_EQ(plat::LockFile(fd, plat::LockMode::kExclusive), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(plat::LockFile(fd, plat::LockMode::kShared), 0);
    close(fd);
}

// A name planted where the lock file goes is never followed: neither an existing file nor a
// name that does not exist yet is touched through it.
TEST(SideLock, NeverOpensThroughALink) {
    const std::string folder = Folder(0755);
    const std::string victim = folder + "/victim";
    qmk_test::WriteFile(victim, "private");
    ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
    const std::string absent = folder + "/not-yet";
    struct Case {
        const char* name;
        std::string target;
    } cases[] = {{"to an existing file", victim}, {"to a name that does not exist", absent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string lock = folder + "/s.ini.lock";
        // This removes the link of the round before, not its target; without it the second symlink
        // call would fail because the name is taken. In the first round there is nothing to remove
        // and the result is ignored.
        std::remove(lock.c_str());
        ASSERT_EQ(symlink(c.target.c_str(), lock.c_str()), 0);
        WithOpenUmask([&] {
            plat::SideLock side(folder + "/s.ini", plat::LockShare::kFolderGroup, 0);
            EXPECT_FALSE(side.locked());
            // A refusal is not "busy": waiting longer would not help, and a caller can tell the
            // two apart. ELOOP is the error open gives for a link it was told not to follow.
            EXPECT_FALSE(side.busy());
            EXPECT_EQ(side.error(), ELOOP);
        });
        EXPECT_EQ(LStat(victim).mode, 0600);
        EXPECT_EQ(qmk_test::ReadFile(victim), "private");
        EXPECT_EQ(LStat(absent).mode, -1) << "nothing created through the link";
    }
}

TEST(SideLock, RefusesALockFileThatIsNotARegularFileWithoutBlocking) {
    const std::string folder = Folder(0755);
    const std::string fifo = folder + "/pipe.ini.lock";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(mkdir((folder + "/dir.ini.lock").c_str(), 0755), 0);
    // With a wait of 0 the lock is tried without waiting for a holder.
    plat::SideLock on_fifo(folder + "/pipe.ini", plat::LockShare::kOwner, 0);
    EXPECT_FALSE(on_fifo.locked());
    EXPECT_EQ(on_fifo.error(), EINVAL);
    plat::SideLock on_dir(folder + "/dir.ini", plat::LockShare::kOwner, 0);
    EXPECT_FALSE(on_dir.locked());
    EXPECT_EQ(on_dir.error(), EISDIR);
}

// The lock file is its owner's; the folder's group shares it only where that group may write
// the folder; others never may open it, whatever the umask.
TEST(SideLock, NewLockFileIsOpenOnlyToTheOwnerAndAWritingFolderGroup) {
    struct Case {
        const char* name;
        mode_t folder_mode;
        plat::LockShare share;
        // The folder's group write bit decides: 0755 gives 0600 and 0775 gives 0660. A folder open
        // to all still gives 0660, and kOwner gives 0600 even where the group may write.
        int expected;
    } cases[] = {
        {"private folder", 0755, plat::LockShare::kFolderGroup, 0600},
        {"group-writable folder", 0775, plat::LockShare::kFolderGroup, 0660},
        {"set-group-ID folder", 02775, plat::LockShare::kFolderGroup, 0660},
        {"world-writable folder", 0777, plat::LockShare::kFolderGroup, 0660},
        {"owner-only lock in a shared folder", 0775, plat::LockShare::kOwner, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = Folder(c.folder_mode);
        WithOpenUmask([&] {
            plat::SideLock side(folder + "/s.ini", c.share, 0);
            EXPECT_TRUE(side.locked());
            EXPECT_EQ(side.lock_path(), folder + "/s.ini.lock");
        });
        // The SideLock is already destroyed here, so this also relies on the lock file staying
        // behind after release.
        EXPECT_EQ(LStat(folder + "/s.ini.lock").mode, c.expected);
        EXPECT_EQ(LStat(folder + "/s.ini.lock").gid, LStat(folder).gid);
    }
}

// The group is the folder's also where the folder does not hand it on (no set-group-ID bit).
TEST(SideLock, LockFileTakesTheFoldersGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a folder another group needs root";
    const std::string folder = Folder(0775);
    // An owner of -1 leaves the owner as it is and changes only the group.
    ASSERT_EQ(chown(folder.c_str(), static_cast<uid_t>(-1), qmk_test::kOtherGid), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0775), 0);
    WithOpenUmask([&] {
        plat::SideLock side(folder + "/s.ini", plat::LockShare::kFolderGroup, 0);
        EXPECT_TRUE(side.locked());
    });
    // Without the set-group-ID bit a new file normally gets its creator's group, so the lock has
    // to hand the file to the folder's group itself.
    EXPECT_EQ(LStat(folder + "/s.ini.lock").gid, qmk_test::kOtherGid);
    EXPECT_EQ(LStat(folder + "/s.ini.lock").mode, 0660);
}

// Older builds left lock files open to every user; the owner's next lock takes that back.
TEST(SideLock, OldLockFileOpenToAllIsNarrowedByItsOwner) {
    const std::string folder = Folder(0755);
    const std::string lock = folder + "/s.ini.lock";
    qmk_test::WriteFile(lock, "");
    ASSERT_EQ(chmod(lock.c_str(), 0666), 0);
    {
        plat::SideLock side(folder + "/s.ini", plat::LockShare::kFolderGroup, 0);
        EXPECT_TRUE(side.locked());
    }
    // The folder is 0755, so its group has no share and 0666 shrinks to 0600, the mode a new lock
    // file would get here.
    EXPECT_EQ(LStat(lock).mode, 0600);
}

// Another local user can neither open the lock file to hold it nor so block the owner's saves.
TEST(SideLock, AnotherUserCannotHoldTheLock) {
    if (geteuid() != 0) GTEST_SKIP() << "becoming another user needs root";
    const std::string folder = Folder(0777);
    // The other user must be able to reach the folder; otherwise EACCES would come from a parent
    // folder and say nothing about the lock file.
    qmk_test::OpenWayTo(folder);
    const std::string path = folder + "/s.ini";
    // The object dies at once, leaving a lock file that nobody holds. What stops the other user
    // below is therefore its mode, 0660 in this folder, and not a lock in use.
    WithOpenUmask([&] { plat::SideLock made(path, plat::LockShare::kFolderGroup, 0); });
    // The outcome comes back as a number: 1 for a plain open that worked, 2 for a lock taken or
    // seen as busy, 3 for another error, and 0 for the expected EACCES.
    const int rc = qmk_test::RunAsOtherUser([&] {
        if (open((path + ".lock").c_str(), O_RDONLY) >= 0) return 1;
        plat::SideLock theirs(path, plat::LockShare::kFolderGroup, 0);
        if (theirs.locked() || theirs.busy()) return 2;
        return theirs.error() == EACCES ? 0 : 3;
    });
    EXPECT_EQ(rc, 0);
}

TEST(SideLock, LockHeldPastTheWaitIsReportedBusy) {
    const std::string folder = Folder(0755);
    const std::string path = folder + "/s.ini";
    plat::SideLock first(path, plat::LockShare::kOwner, 0);
    ASSERT_TRUE(first.locked());
    // The first lock lives until the end of the test, so the second uses up its wait of 50 and
    // then reports busy instead of an open error.
    plat::SideLock second(path, plat::LockShare::kOwner, 50);
    EXPECT_FALSE(second.locked());
    EXPECT_TRUE(second.busy());
}
