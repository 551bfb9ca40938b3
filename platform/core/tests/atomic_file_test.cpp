/*
 * Checks on real files that a save by replacement either puts the whole new content in place or
 * leaves the old file as it was. The tests prepare a target, save through WriteFileAtomic or
 * through AtomicFile's Open, Write and Commit, and then compare content, mode or the folder's
 * listing, where a forgotten temporary file shows up as an extra name. The tests that hand links
 * to another user need root and are skipped without it.
 */
#include "platform/core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/other_user.h"
#include "testsupport/test_env.h"

namespace {

// The iterator's order is unspecified, so the names are sorted to compare with fixed lists. Hidden
// names are included, which is what makes leftover temporary files visible.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The mask drops the file type and keeps the permission, set-id and sticky bits.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A disk that fills up after `limit` bytes of any one file: writes beyond it fail with EFBIG,
// also for root (a read-only folder would not stop root).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        // The default action of SIGXFSZ would end the test program; with the signal ignored, the
        // write fails with an errno instead.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lower = saved_;
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
        // limit again without privileges.
        lower.rlim_cur = limit;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &lower), 0);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

}  // namespace

TEST(AtomicFile, NewFileGetsRequestedModeUnderUmask) {
    const std::string folder = qmk_test::MakeTempDir("atomic");
    // A fixed umask makes the expected modes independent of the caller's: 0666 without 022 is
    // 0644, while 0600 and 0640 hold none of the masked bits and stay whole.
    const mode_t old_mask = umask(022);
    struct Row {
        const char* name;
        mode_t requested;
        mode_t expected;
    } rows[] = {
        {"secret.ini", 0600, 0600},
        {"shared.ini", 0666, 0644},
        {"group.ini", 0640, 0640},
    };
    for (const Row& row : rows) {
        const std::string path = folder + "/" + row.name;
        ASSERT_TRUE(plat::WriteFileAtomic(path, "x\r\n", row.requested)) << row.name;
        EXPECT_EQ(ModeOf(path), row.expected) << row.name << ": computed " << std::oct
                                              << ModeOf(path) << " expected " << row.expected;
        EXPECT_EQ(qmk_test::ReadFile(path), "x\r\n") << row.name;
    }
    umask(old_mask);
    EXPECT_EQ(FolderEntries(folder),
              (std::vector<std::string>{"group.ini", "secret.ini", "shared.ini"}));
}

TEST(AtomicFile, ReplacementKeepsTheOldFilesMode) {
    const std::string folder = qmk_test::MakeTempDir("atomic");
    const std::string path = folder + "/tolvanes.ini";
    qmk_test::WriteFile(path, "old");
    // The old mode is set to differ from the 0600 requested below, so the final check shows which
    // of the two was used.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(plat::WriteFileAtomic(path, "new content", 0600));
    EXPECT_EQ(qmk_test::ReadFile(path), "new content");
    EXPECT_EQ(ModeOf(path), 0644u);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"tolvanes.ini"});
}

TEST(AtomicFile, SymbolicLinkStaysAndItsTargetIsReplaced) {
    const std::string folder = qmk_test::MakeTempDir("atomic");
    const std::string real = folder + "/real.ini";
    const std::string link = folder + "/link.ini";
    qmk_test::WriteFile(real, "old");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    ASSERT_TRUE(plat::WriteFileAtomic(link, "through the link"));
    // is_symlink looks at the name itself: a rename onto the link's own path would have left a
    // regular file here.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(qmk_test::ReadFile(real), "through the link");
}

// In a shared folder only a link of the saver or of the folder's owner is followed; another
// user's link refuses the save, named, and what it points at stays as it was.
TEST(AtomicFile, OwnedLinksRuleFollowsOnlyTheSaversAndTheFolderOwnersLinks) {
    if (geteuid() != 0) GTEST_SKIP() << "links of other users need root to make";
    const uid_t other = qmk_test::kOtherUid;
    // The saver is root, uid 0. A link is followed when its owner is 0 or the folder's owner; in
    // the last row the link belongs to the other user and the folder to root, so neither holds.
    struct Case {
        const char* name;
        uid_t folder_owner;
        uid_t link_owner;
        bool followed;
    } cases[] = {
        {"the saver's own link", 0, 0, true},
        {"the folder owner's link", other, other, true},
        {"another user's link", 0, other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = qmk_test::MakeTempDir("atomic");
        const std::string victim = qmk_test::MakeTempDir("victim") + "/their.ini";
        const std::string link = folder + "/shared.ini";
        qmk_test::WriteFile(victim, "theirs");
        ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
        // lchown changes the link itself, where chown would change the file it points at. A group
        // of -1 leaves the group alone.
        ASSERT_EQ(lchown(link.c_str(), c.link_owner, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(chown(folder.c_str(), c.folder_owner, static_cast<gid_t>(-1)), 0);
        plat::AtomicFile file;
        file.SetLinkRule(plat::LinkRule::kOwnedLinks);
        // The && chain stops at the first step that fails, so a refused Open is never followed by
        // a write.
        const bool saved = file.Open(link, 0644) && file.Write("mine") && file.Commit();
        EXPECT_EQ(saved, c.followed);
        EXPECT_EQ(qmk_test::ReadFile(victim), c.followed ? "mine" : "theirs");
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        if (!c.followed) {
            EXPECT_EQ(errno, EPERM);
            EXPECT_EQ(file.RefusedLink(), link);
            // The refused save has left no temporary file beside the link.
            EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"shared.ini"});
        }
        // Without the rule every link is followed, as the users' own settings need.
        qmk_test::WriteFile(victim, "theirs");
        EXPECT_TRUE(plat::WriteFileAtomic(link, "followed"));
        EXPECT_EQ(qmk_test::ReadFile(victim), "followed");
    }
}

// A chain is judged link by link: the saver's own link to another user's link is refused at
// the second.
TEST(AtomicFile, OwnedLinksRuleJudgesEveryLinkOfAChain) {
    if (geteuid() != 0) GTEST_SKIP() << "links of other users need root to make";
    const std::string folder = qmk_test::MakeTempDir("atomic");
    const std::string planted_in = qmk_test::MakeTempDir("planted");
    const std::string victim = qmk_test::MakeTempDir("victim") + "/their.ini";
    qmk_test::WriteFile(victim, "theirs");
    // The second hop stands in a folder of its own and belongs to the other user, while the first
    // link, made below by root, passes the rule. A check of the first link alone would therefore
    // reach the victim.
    const std::string planted = planted_in + "/hop";
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    ASSERT_EQ(lchown(planted.c_str(), qmk_test::kOtherUid, static_cast<gid_t>(-1)), 0);
    const std::string link = folder + "/shared.ini";
    ASSERT_EQ(symlink(planted.c_str(), link.c_str()), 0);
    plat::AtomicFile file;
    file.SetLinkRule(plat::LinkRule::kOwnedLinks);
    EXPECT_FALSE(file.Open(link, 0644));
    // The link reported is the hop that was refused, not the path given to Open.
    EXPECT_EQ(file.RefusedLink(), planted);
    EXPECT_EQ(qmk_test::ReadFile(victim), "theirs");
}

TEST(AtomicFile, RefusesTargetsThatAreNotRegularFiles) {
    const std::string folder = qmk_test::MakeTempDir("atomic");
    // errno is cleared before each attempt so that a value left by an earlier call cannot satisfy
    // the check.
    errno = 0;
    EXPECT_FALSE(plat::WriteFileAtomic(folder, "x"));
    EXPECT_EQ(errno, EISDIR);
    errno = 0;
    // For root, a rename onto this path could put a regular file where the device was, so the type
    // has to be refused before any replacement.
    EXPECT_FALSE(plat::WriteFileAtomic("/dev/null", "x"));
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_FALSE(plat::WriteFileAtomic(folder + "/missing/file.ini", "x"));
    EXPECT_EQ(errno, ENOENT);
    // The refused saves, including the one aimed at the folder itself, have left nothing inside
    // it.
    EXPECT_TRUE(FolderEntries(folder).empty());
}

TEST(AtomicFile, WriteFailingMidwayLeavesOldFileIntact) {
    const std::string folder = qmk_test::MakeTempDir("atomic");
    const std::string path = folder + "/user.tvu";
    const std::string old_bytes = "[Windows]\r\nMain.X = 10\r\n";
    qmk_test::WriteFile(path, old_bytes);
    {
        // The old file is written before the limit exists, and the block ends before the checks.
        // The 4096 bytes of the new content exceed the 64 allowed, so the write cannot complete.
        FileSizeLimit disk_full(64);
        errno = 0;
        EXPECT_FALSE(plat::WriteFileAtomic(path, std::string(4096, 'n')));
        EXPECT_EQ(errno, EFBIG);
    }
    // The failed bytes went to another file, so the old content is still whole, and the listing
    // below shows that the partial file was removed.
    EXPECT_EQ(qmk_test::ReadFile(path), old_bytes);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"user.tvu"});
}

TEST(AtomicFile, UncommittedReplacementChangesNothing) {
    const std::string folder = qmk_test::MakeTempDir("atomic");
    const std::string path = folder + "/bills.txt";
    qmk_test::WriteFile(path, "old");
    {
        // This object goes out of scope without a Commit; its destructor has to remove the
        // temporary file.
        plat::AtomicFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write("half of the new"));
        EXPECT_EQ(FolderEntries(folder).size(), 2u);  // the temporary file beside the target
    }
    EXPECT_EQ(qmk_test::ReadFile(path), "old");
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"bills.txt"});

    plat::AtomicFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Write("first "));
    // A second Write appends to the first, and the target shows both only after Commit.
    ASSERT_TRUE(file.Write("second"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(qmk_test::ReadFile(path), "first second");
    // Commit ends the replacement, so a later Write on the same object is refused.
    EXPECT_FALSE(file.Write("after commit"));
}

TEST(AtomicFile, ReadOnlyTargetIsRefusedAndStaysAsItWas) {
    // No write bit at all is read-only for whoever runs the program, root included: the
    // rename would need only the folder's permission.
    for (const mode_t mode : {0444, 0400, 0555, 0500}) {
        const std::string folder = qmk_test::MakeTempDir("atomic");
        const std::string path = folder + "/archived.qmk";
        qmk_test::WriteFile(path, "original");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        EXPECT_TRUE(plat::IsReadOnlyFile(path)) << std::oct << mode;
        errno = 0;
        // Tried through both entry points, since the refusal must come from Open and not only from
        // the one-call form.
        EXPECT_FALSE(plat::WriteFileAtomic(path, "replaced")) << std::oct << mode;
        EXPECT_EQ(errno, EACCES) << std::oct << mode;
        plat::AtomicFile file;
        errno = 0;
        EXPECT_FALSE(file.Open(path)) << std::oct << mode;
        EXPECT_EQ(errno, EACCES) << std::oct << mode;
        EXPECT_EQ(qmk_test::ReadFile(path), "original") << std::oct << mode;
        EXPECT_EQ(ModeOf(path), mode);
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"archived.qmk"});
    }
    const std::string folder = qmk_test::MakeTempDir("atomic");
    // A missing file does not count as read-only; otherwise a first save could never create it.
    EXPECT_FALSE(plat::IsReadOnlyFile(folder + "/missing.qmk"));
    qmk_test::WriteFile(folder + "/group.qmk", "x");
    // 0640 keeps the owner's write bit, which is enough for the file not to be read-only.
    ASSERT_EQ(chmod((folder + "/group.qmk").c_str(), 0640), 0);
    EXPECT_FALSE(plat::IsReadOnlyFile(folder + "/group.qmk"));
}

TEST(AtomicFile, TemporaryFilesOfAKilledWriterGoWithTheNextReplacement) {
    const std::string folder = qmk_test::MakeTempDir("atomic");
    const std::string path = folder + "/estate.qmk";
    qmk_test::WriteFile(path, "saved");
    // Three saves killed between their writes and their rename.
    for (int kill_count = 0; kill_count < 3; ++kill_count) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            plat::AtomicFile file;
            // SIGKILL cannot be caught, so no destructor runs in the child and its temporary file
            // stays behind, as after a real kill.
            if (file.Open(path) && file.Write("half written")) raise(SIGKILL);
            // Reached only when Open or Write failed. _exit skips the exit handlers copied from
            // the test program, and the parent's WIFSIGNALED check then reports the failure.
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
    // Each new save has removed the file its killed predecessor left: one is left.
    ASSERT_EQ(FolderEntries(folder).size(), 2u);
    // What is not a dead writer's file stays: a live writer's, another file's, a look-alike.
    plat::AtomicFile live;
    // The killed children never reached Commit, yet each cleared its predecessor's file, so this
    // writer clears the third one's in the same way before it commits. That is why the expected
    // list below holds no dead writer's file.
    ASSERT_TRUE(live.Open(path));
    ASSERT_TRUE(live.Write("still writing"));
    // Cuts off the folder and its '/' to get a bare name that compares with FolderEntries.
    const std::string live_name = live.TempPath().substr(folder.size() + 1);
    // The three decoys each differ in one respect: another target's name, capitals in the suffix,
    // and nine suffix characters instead of eight.
    qmk_test::WriteFile(folder + "/.other.qmk.tmp-abcd1234", "another file's");
    qmk_test::WriteFile(folder + "/.estate.qmk.tmp-ABCD1234", "not ours");
    qmk_test::WriteFile(folder + "/.estate.qmk.tmp-abcd12345", "not ours");

    // Saves to the same target while live is still open, so its cleanup meets a temporary file
    // that is in use and must spare it.
    ASSERT_TRUE(plat::WriteFileAtomic(path, "saved again"));
    std::vector<std::string> expected = {".estate.qmk.tmp-ABCD1234", ".estate.qmk.tmp-abcd12345",
                                         ".other.qmk.tmp-abcd1234", "estate.qmk", live_name};
    // live_name is known only at run time, so its place among the others has to be found by
    // sorting.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(folder), expected);
    EXPECT_EQ(qmk_test::ReadFile(path), "saved again");
    // The spared file is still usable: its Commit replaces "saved again", since the last commit
    // decides the content.
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(qmk_test::ReadFile(path), "still writing");
}
