/*
 * Checks the file and folder functions on real temporary folders: kinds of paths, making and
 * deleting trees, unique temporary names and locked text files. Paths may use backslashes as
 * separators. Most failures are checked through errno as well as the result, so the tests clear
 * errno before such a call. Links, FIFOs and read-only entries are set up to show what must not be
 * followed, waited for or removed. The locking tests use a child process to stand for another
 * program.
 */
#include "foundation/path_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>
#include <string>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "platform/core/folders.h"
#include "testsupport/child_process.h"
#include "testsupport/locker.h"
#include "testsupport/test_env.h"

namespace {

std::string OrNull(const char* s) {
    return s ? std::string(s) : std::string("(null)");
}

// lstat looks at the link itself, so a dangling link still counts as existing.
bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// A missing path gives 0, a mode that no test here expects.
mode_t Mode(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// mkdir takes the umask off the mode, so chmod sets it exactly. A failed assertion ends only this
// helper, not the test that called it.
void MakeDir(const std::string& path, mode_t mode = 0700) {
    ASSERT_EQ(mkdir(path.c_str(), mode), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// The letter a star gets for a hexadecimal digit.
char Letter(unsigned digit) {
    // Only the lowest four bits count, so a shifted number can be passed as it is: 0 gives A and
    // 15 gives P.
    return static_cast<char>('A' + (digit & 0xF));
}

}  // namespace

// Kind 2 is a folder, 1 a regular file and 0 the rest, with links followed to their target. A FIFO
// exists but has kind 0 and ENOENT like a missing path, so File_Exists and Path_GetKind can
// disagree.
TEST(FileStat, KindsOfPaths) {
    const std::string dir = qmk_test::MakeTempDir("kinds");
    qmk_test::WriteFile(dir + "/f.txt", "x");
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink((dir + "/f.txt").c_str(), (dir + "/link").c_str()), 0);
    struct Row {
        const char* name;
        std::string path;
        int exists;
        int kind;
    } rows[] = {
        {"folder", dir, 1, 2},
        {"folder with backslashes and trailing separator", dir + "\\", 1, 2},
        {"file", dir + "/f.txt", 1, 1},
        {"link to file", dir + "/link", 1, 1},
        {"fifo", dir + "/pipe", 1, 0},
        {"missing", dir + "/none", 0, 0},
        {"empty", "", 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(File_Exists(row.path.c_str()), row.exists) << row.name;
        // Cleared so that the ENOENT checked below comes from Path_GetKind and not from an earlier
        // call.
        errno = 0;
        EXPECT_EQ(Path_GetKind(row.path.c_str()), row.kind) << row.name;
        if (row.kind == 0) {
            EXPECT_EQ(errno, ENOENT) << row.name;
        }
        EXPECT_EQ(Path_IsFolder(row.path.c_str()), row.kind == 2 ? 1 : 0) << row.name;
        EXPECT_EQ(Path_IsFile(row.path.c_str()), row.kind == 1 ? 1 : 0) << row.name;
    }
    EXPECT_EQ(File_Exists(nullptr), 0);
    const struct stat* st = File_Stat((dir + "/f.txt").c_str());
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->st_size, 1);
}

// 0444 with the owner's write bit 0200 added is 0644; group and others gain nothing.
TEST(FileStat, MakeWritableAddsOwnerWriteOnly) {
    const std::string dir = qmk_test::MakeTempDir("rw");
    const std::string file = dir + "/ro.txt";
    qmk_test::WriteFile(file, "x");
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(File_MakeWritable(file.c_str()), 1);
    EXPECT_EQ(Mode(file), 0644u);
    errno = 0;
    EXPECT_EQ(File_MakeWritable((dir + "/none").c_str()), 0);
    EXPECT_EQ(errno, ENOENT);
}

// The files made here all end in .pdf, so the answers depend on the bytes alone. The marker must
// be complete and in capitals.
TEST(FileStat, IsPdfLooksAtTheFirstFiveBytes) {
    const std::string dir = qmk_test::MakeTempDir("pdf");
    ASSERT_EQ(mkfifo((dir + "/pipe.pdf").c_str(), 0600), 0);
    struct Row {
        const char* name;
        const char* bytes;  // null: do not create
        int expected;
    } rows[] = {
        {"pdf", "%PDF-1.7\n...", 1}, {"exactly the marker", "%PDF-", 1}, {"short", "%PDF", 0},
        {"other", "PK\x03\x04", 0},  {"lower case", "%pdf-1.4", 0},      {"empty", "", 0},
    };
    for (const Row& row : rows) {
        const std::string path = dir + "/" + row.name + ".pdf";
        qmk_test::WriteFile(path, row.bytes);
        EXPECT_EQ(File_IsPdf(path.c_str()), row.expected) << row.name;
    }
    EXPECT_EQ(File_IsPdf((dir + "/missing.pdf").c_str()), 0);
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a plain
    // open would hang the test.
    EXPECT_EQ(File_IsPdf((dir + "/pipe.pdf").c_str()), 0) << "a FIFO must not block";
    EXPECT_EQ(File_IsPdf(dir.c_str()), 0);
}

TEST(MakeFolders, CreatesEveryPartUnderTheUsersUmaskAndLogs) {
    const std::string log = qmk_test::MakeTempDir("log") + "/make.txt";
    Log_SetFile(log.c_str());
    Log_SetLevel(3);
    // The umask belongs to the whole process. With 027 a folder made with 0777 gets 0777 & ~027 =
    // 0750, the mode checked below.
    const mode_t old = umask(027);
    const std::string base = qmk_test::MakeTempDir("make");
    const std::string target = base + "/a/b/c";
    EXPECT_EQ(Path_MakeFolders((base + "\\a\\b\\c\\").c_str()), 1);
    // Putting the old umask back also returns the one in force, which shows whether
    // Path_MakeFolders left it alone.
    const mode_t after = umask(old);
    EXPECT_EQ(after, 027u) << "the umask must stay as it was";
    EXPECT_EQ(Path_IsFolder(target.c_str()), 1);
    for (const std::string& p : {base + "/a", base + "/a/b", target}) {
        EXPECT_EQ(Mode(p), 0750u) << p;
    }
    EXPECT_EQ(Path_MakeFolders(target.c_str()), 1) << "existing folder";
    // The log level outlasts the test, so it goes back to 0 for the tests that follow.
    Log_SetLevel(0);

    const std::string text = qmk_test::ReadFile(log);
    for (const std::string& line :
         {"PATH MAKE: Normalized " + target + "/", "PATH MAKE: Make partial: " + base + "/a",
          "PATH MAKE: Make partial: " + target, std::string("PATH MAKE: success")}) {
        EXPECT_NE(text.find(line), std::string::npos) << "missing line: " << line;
    }
    // The newline is needed: without it the search would also hit the line for base/a, which
    // starts with the same text.
    EXPECT_EQ(text.find("PATH MAKE: Make partial: " + base + "\n"), std::string::npos)
        << "existing parts are not made";
}

// mkdir alone reports EEXIST when a file already has the name, but both cases here must give
// ENOTDIR. On Linux that is 20, the number expected in the log.
TEST(MakeFolders, FileInTheWayFailsWithErrnoAndLog) {
    const std::string log = qmk_test::MakeTempDir("log") + "/fail.txt";
    Log_SetFile(log.c_str());
    Log_SetLevel(3);
    const std::string base = qmk_test::MakeTempDir("blocked");
    qmk_test::WriteFile(base + "/file", "x");
    struct Row {
        const char* name;
        std::string path;
    } rows[] = {
        {"file as parent", base + "/file/sub"},
        {"file as the folder itself", base + "/file"},
    };
    for (const Row& row : rows) {
        errno = 0;
        EXPECT_EQ(Path_MakeFolders(row.path.c_str()), 0) << row.name;
        EXPECT_EQ(errno, ENOTDIR) << row.name;
    }
    Log_SetLevel(0);
    EXPECT_NE(qmk_test::ReadFile(log).find("PATH MAKE: Make partial, failed: 20"),
              std::string::npos);
}

// A read-only file sits in a read-only folder. Without force the call must fail and leave the
// file; with force the whole tree goes.
TEST(DeleteTree, ReadOnlyEntriesNeedForce) {
    const std::string base = qmk_test::MakeTempDir("ro");
    const std::string tree = base + "/tree";
    MakeDir(tree);
    MakeDir(tree + "/sub");
    qmk_test::WriteFile(tree + "/sub/locked.txt", "x");
    ASSERT_EQ(chmod((tree + "/sub/locked.txt").c_str(), 0444), 0);
    ASSERT_EQ(chmod((tree + "/sub").c_str(), 0555), 0);

    errno = 0;
    EXPECT_EQ(Path_DeleteTree(tree.c_str(), 0), 0);
    EXPECT_EQ(errno, EACCES);
    EXPECT_TRUE(Exists(tree + "/sub/locked.txt")) << "nothing read-only goes without force";

    // An ordinary user can remove an entry only from a writable folder, so force has to make sub
    // writable before its file can go.
    EXPECT_EQ(Path_DeleteTree(tree.c_str(), 1), 1);
    EXPECT_FALSE(Exists(tree));

    const std::string file = base + "/ro.txt";
    qmk_test::WriteFile(file, "x");
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    // The system itself would let this file go, since its folder is writable and the file's own
    // mode does not matter for removal. The refusal is a rule of Path_DeleteTree. Path_Delete
    // takes no force argument and removes the file.
    EXPECT_EQ(Path_DeleteTree(file.c_str(), 0), 0);
    EXPECT_TRUE(Exists(file));
    EXPECT_EQ(Path_Delete(file.c_str()), 1);
    EXPECT_FALSE(Exists(file));
}

// Covers links to a folder, to a file and to nothing, inside the tree and as the path given. Only
// the links may go; the two files outside must keep their text.
TEST(DeleteTree, SymlinksAreRemovedNeverFollowed) {
    const std::string base = qmk_test::MakeTempDir("links");
    const std::string outside = base + "/outside";
    MakeDir(outside);
    qmk_test::WriteFile(outside + "/precious.txt", "keep me");
    qmk_test::WriteFile(base + "/precious-file.txt", "keep me too");
    const std::string tree = base + "/tree";
    MakeDir(tree);
    MakeDir(tree + "/sub");
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/sub/to-folder").c_str()), 0);
    ASSERT_EQ(symlink((base + "/precious-file.txt").c_str(), (tree + "/to-file").c_str()), 0);
    ASSERT_EQ(symlink((base + "/nowhere").c_str(), (tree + "/dangling").c_str()), 0);
    const std::string top_link = base + "/top-link";
    ASSERT_EQ(symlink(outside.c_str(), top_link.c_str()), 0);

    EXPECT_EQ(Path_DeleteTree(top_link.c_str(), 1), 1);
    EXPECT_FALSE(Exists(top_link));
    EXPECT_EQ(Path_DeleteTree((top_link + "/").c_str(), 1), 0) << "already gone";

    EXPECT_EQ(Path_DeleteTree(tree.c_str(), 1), 1);
    EXPECT_FALSE(Exists(tree));
    EXPECT_EQ(qmk_test::ReadFile(outside + "/precious.txt"), "keep me");
    EXPECT_EQ(qmk_test::ReadFile(base + "/precious-file.txt"), "keep me too");
    EXPECT_EQ(Mode(outside), 0700u) << "force must not change a link's target";
}

// A lone backslash is read as a separator and so names the root, which is refused with EPERM even
// with force. A missing and an empty path both give ENOENT.
TEST(DeleteTree, MissingPathAndRootAreRefused) {
    const std::string base = qmk_test::MakeTempDir("missing");
    errno = 0;
    EXPECT_EQ(Path_DeleteTree((base + "/none").c_str(), 1), 0);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(Path_DeleteTree("", 1), 0);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(Path_DeleteTree("\\", 1), 0);
    EXPECT_EQ(errno, EPERM);
}

TEST(DeleteTree, CurrentFolderInsideIsNoObstacle) {
    const std::string tree = qmk_test::MakeTempDir("cwd") + "/tree";
    MakeDir(tree);
    MakeDir(tree + "/in");
    // Linux allows a process's current folder to be removed. After the deletion the process stands
    // in a folder that is gone, so relative paths do not resolve until the next chdir.
    ASSERT_EQ(chdir((tree + "/in").c_str()), 0);
    EXPECT_EQ(Path_Delete(tree.c_str()), 1);
    EXPECT_FALSE(Exists(tree));
}

// The separator at the end lets a file name be appended directly.
TEST(TempNames, TempFolderHasTrailingSeparator) {
    EXPECT_EQ(OrNull(Path_GetTempFolder()), plat::TempFolder() + "/");
}

// The prefix takes two characters after T_: export is cut to ex, e is filled up to e_, and the
// slash in a/ does not survive as a separator. An empty or null prefix adds nothing. Six capital
// letters follow.
TEST(TempNames, GetTempNameShapesAndCreatesNothing) {
    struct Row {
        const char* prefix;
        const char* start;
    } rows[] = {
        {"eo", "T_eo"}, {"export", "T_ex"}, {"e", "T_e_"},
        {"", "T_"},     {nullptr, "T_"},    {"a/", "T_a_"},
    };
    for (const Row& row : rows) {
        const std::string name = OrNull(Path_GetTempName(row.prefix));
        const std::regex shape(plat::TempFolder() + "/" + row.start + "[A-Z]{6}\\.TMP");
        EXPECT_TRUE(std::regex_match(name, shape)) << OrNull(row.prefix) << " gave " << name;
        EXPECT_FALSE(Exists(name)) << name;
    }
}

// The last four of six stars hold the low 16 bits of the process id, one letter for each
// hexadecimal digit, highest first: 4660 is 0x1234 and gives BCDE. The first two stars must change
// between calls, as no file is created that would mark a name as taken.
TEST(TempNames, SixStarsEndWithTheProcessIdLetters) {
    const std::string dir = qmk_test::MakeTempDir("uniq");
    const unsigned pid = static_cast<unsigned>(getpid());
    std::string pid_letters;
    for (int shift = 12; shift >= 0; shift -= 4) pid_letters += Letter(pid >> shift);
    std::set<std::string> names;
    for (int i = 0; i < 5; ++i) {
        const std::string name = OrNull(Path_MakeUnique((dir + "/x******.TMP").c_str()));
        // The slash, x, six letters and .TMP make 12 characters. The process letters start at
        // offset 4, after the slash, x and the first two stars.
        ASSERT_EQ(name.size(), dir.size() + 12) << name;
        EXPECT_EQ(name.substr(dir.size() + 4, 4), pid_letters) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 5u) << "the counter moves on between calls";
}

// One star stands for 26 letters. With only Q free the search must come round to it wherever it
// starts, and since Path_MakeUnique creates nothing, the second call gives the same name again.
// Once Q is taken too, the result is null with EEXIST.
TEST(TempNames, OdometerSkipsTakenNamesAndReportsExhaustion) {
    const std::string dir = qmk_test::MakeTempDir("odo");
    const std::string templ = dir + "/n*";
    for (char c = 'A'; c <= 'Z'; ++c) {
        if (c != 'Q') qmk_test::WriteFile(dir + "/n" + c, "");
    }
    EXPECT_EQ(OrNull(Path_MakeUnique(templ.c_str())), dir + "/nQ");
    EXPECT_EQ(OrNull(Path_MakeUnique(templ.c_str())), dir + "/nQ") << "from any start";
    qmk_test::WriteFile(dir + "/nQ", "");
    errno = 0;
    EXPECT_EQ(Path_MakeUnique(templ.c_str()), nullptr);
    EXPECT_EQ(errno, EEXIST);

    // No stars: the name itself when free.
    errno = 0;
    EXPECT_EQ(Path_MakeUnique((dir + "/nA").c_str()), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(OrNull(Path_MakeUnique((dir + "/free.txt").c_str())), dir + "/free.txt");
}

// A link bearing a candidate name counts as taken, so the search must pass over 25 of them and
// create tK. Writing through a link instead would change the victim file.
TEST(TempNames, CreateUniqueMakesPrivateFileAndNeverFollowsPlantedLinks) {
    const std::string dir = qmk_test::MakeTempDir("create");
    const std::string victim = dir + "/victim.txt";
    qmk_test::WriteFile(victim, "untouched");
    for (char c = 'A'; c <= 'Z'; ++c) {
        if (c == 'K') continue;
        const std::string link = dir + "/t" + c;
        ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    }
    int fd = -1;
    const std::string made = OrNull(Path_CreateUnique((dir + "/t*").c_str(), &fd));
    EXPECT_EQ(made, dir + "/tK");
    ASSERT_GE(fd, 0);
    // The descriptor returned is open for writing and belongs to the caller, who must close it.
    ASSERT_EQ(write(fd, "mine", 4), 4);
    close(fd);
    EXPECT_EQ(qmk_test::ReadFile(made), "mine");
    EXPECT_EQ(Mode(made), 0600u);
    EXPECT_EQ(qmk_test::ReadFile(victim), "untouched");

    errno = 0;
    // tK exists by now, so all 26 letters are used up.
    EXPECT_EQ(Path_CreateUnique((dir + "/t*").c_str(), nullptr), nullptr);
    EXPECT_EQ(errno, EEXIST);
    errno = 0;
    // A missing folder is reported as ENOENT, so a caller can tell it from names running out.
    EXPECT_EQ(Path_CreateUnique((dir + "/nofolder/t*").c_str(), nullptr), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

// A null descriptor pointer is allowed; the file must still exist when the call returns, with mode
// 0600. The earlier files stay in place, so the three names have to differ.
TEST(TempNames, CreateTempGivesDistinctExistingFiles) {
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        const std::string name = OrNull(Path_CreateTemp("eo", nullptr));
        EXPECT_EQ(File_Exists(name.c_str()), 1) << name;
        EXPECT_EQ(Mode(name), 0600u) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 3u);
}

// The lock is tried from a child process, as another program would meet it: busy while the stream
// is open, locked once it is closed. File_CloseText takes the address of the stream and sets it to
// null, and accepts a null stream as already closed.
TEST(OpenText, LocksAgainstAnotherProgramUntilClosed) {
    const std::string path = qmk_test::MakeTempDir("port") + "/estate.qmk";
    qmk_test::WriteFile(path, "<?xml version=\"1.0\"?>\n");
    std::FILE* stream = nullptr;
    ASSERT_EQ(File_OpenText(&stream, path.c_str()), kStatusOk);
    ASSERT_NE(stream, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, "<?xml version=\"1.0\"?>\n");
    {
        qmk_test::ChildProcess other;
        const std::string answer = qmk_test::StartLocker(other, path, false);
        // rfind from position 0 can match only at the start, so the answer may carry more text
        // after busy.
        EXPECT_EQ(answer.rfind("busy", 0), 0u) << answer;
    }
    EXPECT_EQ(File_CloseText(&stream), kStatusOk);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(File_CloseText(&stream), kStatusOk) << "closing twice is harmless";
    qmk_test::ChildProcess other;
    EXPECT_EQ(qmk_test::StartLocker(other, path, true), "locked");
}

// EACCES is 13 on Linux, the number in the test's name. A held file and a missing one give the
// same status, so errno is what tells them apart.
TEST(OpenText, HeldByAnotherProgramGivesIllegalArgumentWithErrno13) {
    const std::string path = qmk_test::MakeTempDir("port") + "/held.qmk";
    qmk_test::WriteFile(path, "x\n");
    qmk_test::ChildProcess other;
    ASSERT_EQ(qmk_test::StartLocker(other, path, true), "locked");
    std::FILE* stream = nullptr;
    errno = 0;
    EXPECT_EQ(File_OpenText(&stream, path.c_str()), kStatusBadArgument);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(stream, nullptr);
}

TEST(OpenText, ReopenReplacesTheHeldStreamAndMissingFileFails) {
    const std::string dir = qmk_test::MakeTempDir("port");
    const std::string path = dir + "/a.qmk";
    qmk_test::WriteFile(path, "x\n");
    std::FILE* stream = nullptr;
    ASSERT_EQ(File_OpenText(&stream, path.c_str()), kStatusOk);
    // The old stream is closed first, so the second open does not conflict with our own lock.
    EXPECT_EQ(File_OpenText(&stream, path.c_str()), kStatusOk);
    EXPECT_NE(stream, nullptr);
    errno = 0;
    // A failed open gives up the earlier stream as well: it was open on a.qmk and is null
    // afterwards, so the caller has no old file to go on reading.
    EXPECT_EQ(File_OpenText(&stream, (dir + "/none.qmk").c_str()), kStatusBadArgument);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(stream, nullptr);
}
