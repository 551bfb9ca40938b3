/*
 * Checks the path functions against tables of inputs and expected texts, naming the failing row in
 * the message. Expected values that depend on the machine are built at run time from HOME and the
 * current folder. Both belong to the whole process: the test that replaces HOME puts it back,
 * while the two that change the current folder leave it in a fresh temp folder, so a test that
 * needs a known one sets its own. Where errno is checked it is cleared just before the call, so
 * that an earlier failure cannot satisfy the check.
 */
#include "foundation/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testsupport/test_env.h"

namespace {

// A std::string must not be built from a null pointer, so null becomes a visible word. A row that
// expects "" therefore still fails when the function returns null.
std::string OrNull(const char* s) {
    return s ? std::string(s) : std::string("(null)");
}

// HOME must be set while these tests run, because getenv returns null for a missing variable and
// the string could not be built from it.
std::string Home() {
    return std::getenv("HOME");
}

// Asks the system instead of reusing the name given to chdir: getcwd reports the resolved path,
// which differs when a symbolic link lies on the way. A failure gives an empty string.
std::string Cwd() {
    std::vector<char> buf(kPathCapacity);
    return getcwd(buf.data(), buf.size()) ? std::string(buf.data()) : std::string();
}

// The texts are std::string because some rows are computed, such as Home() + "/docs".
struct TextRow {
    const char* name;
    std::string input;
    std::string expected;
};

// OrNull copies each result before f runs again, so rows cannot disturb each other. EXPECT_EQ does
// not stop the loop, and one run reports every bad row.
void CheckTable(const char* function, const char* (*f)(const char*),
                const std::vector<TextRow>& rows) {
    for (const TextRow& row : rows) {
        EXPECT_EQ(OrNull(f(row.input.c_str())), row.expected)
            << function << " / " << row.name << ": input \"" << row.input << "\"";
    }
}

}  // namespace

// Normalizing works on the text alone: "." and ".." stay, and only Path_GetFullPath resolves them.
// A tilde counts only as the first character, and a user name after it is dropped, so "~bob/docs"
// gives the current user's docs folder.
TEST(PathNormalize, RuleTable) {
    CheckTable(
        "Path_Normalize", Path_Normalize,
        {
            {"mixed separators and runs", "c:/data//x\\\\\\\\y/", "c:/data/x/y"},
            {"backslashes", "a\\b\\c", "a/b/c"},
            {"no network paths", "\\\\server\\share\\f", "/server/share/f"},
            {"root", "/", "/"},
            {"backslash root", "\\", "/"},
            {"double root", "//", "/"},
            {"trailing separator", "dir/", "dir"},
            {"drive letter is a plain name", "C:\\x", "C:/x"},
            {"dot folders kept", "/home/u/.config/QMK Systems", "/home/u/.config/QMK Systems"},
            {"leading dot name kept", ".hidden/x", ".hidden/x"},
            {"one and two points kept", "./a/../b", "./a/../b"},
            {"lone tilde", "~", Home()},
            {"tilde folder", "~/docs", Home() + "/docs"},
            {"tilde backslash folder", "~\\docs", Home() + "/docs"},
            {"tilde with user name", "~bob/docs", Home() + "/docs"},
            {"tilde inside is a name", "a/~/b", "a/~/b"},
            {"empty", "", ""},
        });
}

// Simply putting "/" in front of "/docs" would give "//docs". The result must have a single
// separator even when the home folder is the root.
TEST(PathNormalize, TildeWhenHomeIsRoot) {
    // A copy is needed here, since setenv may invalidate the text that getenv returned.
    const std::string saved = Home();
    setenv("HOME", "/", 1);
    // These checks are EXPECT and not ASSERT, because a failed ASSERT would return before HOME is
    // restored and spoil the tests that follow.
    EXPECT_EQ(OrNull(Path_Normalize("~")), "/");
    EXPECT_EQ(OrNull(Path_Normalize("~/docs")), "/docs");
    setenv("HOME", saved.c_str(), 1);
}

TEST(PathNormalize, InPlaceRefusesWhatDoesNotFitTheBuffer) {
    char fits[64] = "a//b\\c/";
    EXPECT_EQ(Path_NormalizeInPlace(fits, sizeof fits), 1);
    EXPECT_STREQ(fits, "a/b/c");

    // "~" grows into the home folder: a buffer too small for it is left as it was.
    char small[4] = "~/x";
    // The four bytes hold "~/x" and its NUL exactly, so a longer home folder has no room. The call
    // must find that out before it changes the text.
    errno = 0;
    EXPECT_EQ(Path_NormalizeInPlace(small, sizeof small), 0);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_STREQ(small, "~/x");

    std::string home_x = Home() + "/x";
    // The tightest buffer that may succeed: the length of the result plus one byte for the NUL.
    std::vector<char> exact(home_x.size() + 1);
    // Copies three characters and the NUL. The vector has at least these four bytes as long as
    // HOME is not empty.
    std::memcpy(exact.data(), "~/x", 4);
    EXPECT_EQ(Path_NormalizeInPlace(exact.data(), exact.size()), 1);
    EXPECT_EQ(std::string(exact.data()), home_x);

    errno = 0;
    EXPECT_EQ(Path_NormalizeInPlace(nullptr, 10), 0);
    EXPECT_EQ(errno, EINVAL);
}

TEST(PathCapacity, LongestPathPassesOneMoreIsRefused) {
    // kPathCapacity includes the final NUL. The folder has capacity - 3 characters; joining "x"
    // adds "/x" and gives capacity - 1, which just fits, while "xy" gives capacity characters and
    // leaves no byte for the NUL.
    const std::string folder = "/" + std::string(kPathCapacity - 4, 'f');  // capacity - 3 chars
    const char* fits = Path_Join(folder.c_str(), "x");                     // capacity - 1
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(std::strlen(fits), kPathCapacity - 1);
    errno = 0;
    EXPECT_EQ(Path_Join(folder.c_str(), "xy"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    errno = 0;
    EXPECT_EQ(Path_Combine(folder.c_str(), "xy"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    // Already one character too long, with nothing to collapse that could make it fit.
    const std::string long_name = std::string(kPathCapacity, 'n');
    errno = 0;
    EXPECT_EQ(Path_Normalize(long_name.c_str()), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    errno = 0;
    // The folder's capacity - 3 characters plus the four of ".txt" make capacity + 1.
    EXPECT_EQ(Path_AddExtension(folder.c_str(), "txt"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
}

// Path_Combine only tidies the seam and a trailing separator, while Path_Join also normalizes. So
// "/a" with "//x" gives "/a//x" from the first, which drops one leading separator, and "/a/x" from
// the second. Path_Combine likewise leaves backslashes and the tilde as they are.
TEST(PathCombine, JoinRules) {
    struct Row {
        const char* name;
        const char* folder;
        const char* file;
        std::string combined;
        std::string joined;
    } rows[] = {
        {"root and name", "/", "x", "/x", "/x"},
        {"empty folder", "", "x", "x", "x"},
        {"null folder", nullptr, "x", "x", "x"},
        {"trailing and leading separator", "/a/", "/x", "/a/x", "/a/x"},
        {"backslash pair", "a\\", "\\b", "a\\b", "a/b"},
        {"plain", "/a", "x", "/a/x", "/a/x"},
        {"empty name", "/a", "", "/a", "/a"},
        {"only one leading separator dropped", "/a", "//x", "/a//x", "/a/x"},
        {"empty folder, leading separator", "", "/x", "x", "x"},
        {"name with trailing separator", "/a", "b/", "/a/b", "/a/b"},
        {"both empty", "", "", "", ""},
        {"tilde folder", "~", "x", "~/x", Home() + "/x"},
        {"sub path", "/data/", "sub\\file.txt", "/data/sub\\file.txt", "/data/sub/file.txt"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(OrNull(Path_Combine(row.folder, row.file)), row.combined) << row.name;
        EXPECT_EQ(OrNull(Path_Join(row.folder, row.file)), row.joined) << row.name;
    }
}

// The argument is the pointer an earlier call returned, so a function must not overwrite that text
// before it has finished reading it.
TEST(PathCombine, ArgumentMayBeAnEarlierResult) {
    const char* folder = Path_Join("/a", "b");
    EXPECT_EQ(OrNull(Path_Join(folder, "c")), "/a/b/c");
    // Holds "/x/y"; taking the folder of that once more must give "/x".
    const char* title = Path_GetFolder("/x/y/z.txt");
    EXPECT_EQ(OrNull(Path_GetFolder(title)), "/x");
}

// A point on either side serves as the separator and no second one is added, but two given points
// both stay: "a." with ".txt" gives "a..txt". An existing extension is kept, not replaced.
TEST(PathAddExtension, PointRules) {
    struct Row {
        const char* name;
        const char* file;
        const char* ext;
        const char* expected;
    } rows[] = {
        {"plain", "a", "txt", "a.txt"},
        {"name ends with point", "a.", "txt", "a.txt"},
        {"extension begins with point", "a", ".txt", "a.txt"},
        {"both points", "a.", ".txt", "a..txt"},
        {"empty extension", "a", "", "a"},
        {"null extension", "a", nullptr, "a"},
        {"existing extension", "a.qmk", "bak", "a.qmk.bak"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(OrNull(Path_AddExtension(row.file, row.ext)), row.expected) << row.name;
    }
}

TEST(PathFullPath, AbsoluteFormTable) {
    const std::string dir = qmk_test::MakeTempDir("cwd");
    // Must come before Cwd() is read, because the relative rows are built from it. ASSERT stops
    // the test here, as those rows would mean nothing in another folder.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const std::string cwd = Cwd();
    // Steps above the root are dropped: in "/a/../../x" the first ".." cancels "a", the second has
    // nothing left to remove, and "/x" remains. The tilde is expanded before points are resolved.
    CheckTable("Path_GetFullPath", Path_GetFullPath,
               {
                   {"points resolved", "/a/b/../c/./d", "/a/c/d"},
                   {"not above root", "/..", "/"},
                   {"not above root twice", "/a/../../x", "/x"},
                   {"trailing separator", "/a/b/", "/a/b"},
                   {"relative", "rel/x", cwd + "/rel/x"},
                   {"parent of current", "..", cwd.substr(0, cwd.rfind('/'))},
                   {"empty is current", "", cwd},
                   {"drive letter is relative", "C:\\x", cwd + "/C:/x"},
                   {"home", "~/a/../b", Home() + "/b"},
                   {"root", "/", "/"},
               });
}

TEST(PathParts, FolderFileNameTable) {
    // A trailing separator does not count as an empty last name: "/a/b/" is read as "/a/b", whose
    // folder is "/a". The root is its own folder.
    CheckTable("Path_GetFolder", Path_GetFolder,
               {
                   {"file in root", "/file", "/"},
                   {"bare file", "file", ""},
                   {"nested", "/a/b/c.txt", "/a/b"},
                   {"backslash", "a\\b", "a"},
                   {"root", "/", "/"},
                   {"trailing separator", "/a/b/", "/a"},
               });
    CheckTable("Path_GetFileName", Path_GetFileName,
               {
                   {"nested", "/a/b.txt", "b.txt"},
                   {"bare", "b", "b"},
                   {"root", "/", ""},
                   {"backslash", "x\\y.qmk", "y.qmk"},
               });
}

// The extension follows the last point of the last name, and a leading point does not begin one:
// ".profile" has none, ".cache.db" has "db". A trailing point gives an empty extension, yet
// removing the extension removes that point too.
TEST(PathParts, ExtensionTitleTable) {
    struct Row {
        const char* name;
        const char* path;
        const char* extension;
        const char* removed;
        const char* title;
        const char* short_title;
    } rows[] = {
        {"plain", "/a/b.txt", "txt", "/a/b", "b", "b"},
        {"point in folder only", "/a.d/file", "", "/a.d/file", "file", "file"},
        {"two points", "x.tar.gz", "gz", "x.tar", "x.tar", "x.tar"},
        {"hidden name has no extension", "/a/.profile", "", "/a/.profile", ".profile", ".profile"},
        {"hidden name with extension", "/a/.cache.db", "db", "/a/.cache", ".cache", ".cache"},
        {"trailing point", "/a/x.", "", "/a/x", "x", "x"},
        {"two points only", "..", "", "..", "..", ".."},
        {"case kept", "B.TXT", "TXT", "B", "B", "B"},
        {"long title", "/x/averylongname.txt", "txt", "/x/averylongname", "averylongname",
         "averylon"},
        {"backslash folder with point", "c.d\\e", "", "c.d/e", "e", "e"},
    };
    // Path_RemoveExtension also turns backslashes into slashes, and the short title is the first
    // eight characters, so "averylongname" becomes "averylon".
    for (const Row& row : rows) {
        EXPECT_EQ(OrNull(Path_GetExtension(row.path)), row.extension) << row.name;
        EXPECT_EQ(OrNull(Path_RemoveExtension(row.path)), row.removed) << row.name;
        EXPECT_EQ(OrNull(Path_GetTitle(row.path)), row.title) << row.name;
        EXPECT_EQ(OrNull(Path_GetShortTitle(row.path)), row.short_title) << row.name;
    }
}

TEST(PathTests, LowerDriveFolderTable) {
    EXPECT_EQ(OrNull(Path_ToLower("\\Data\\ABC.Txt")), "/data/abc.txt");
    EXPECT_EQ(OrNull(Path_ToLower("caf\xC9")), "caf\xC9") << "only ASCII letters change";

    // A leading separator or tilde counts as a drive; a letter with a colon does not. Any
    // separator makes a folder, and so does a lone "~".
    struct Row {
        const char* text;
        int has_drive;
        int has_folder;
    } rows[] = {
        {"/x", 1, 1}, {"\\x", 1, 1}, {"~/x", 1, 1},  {"~", 1, 1}, {"C:\\x", 0, 1},
        {"x", 0, 0},  {"", 0, 0},    {"a\\b", 0, 1}, {"/", 1, 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Path_HasDrive(row.text), row.has_drive) << "Path_HasDrive " << row.text;
        EXPECT_EQ(Path_HasFolder(row.text), row.has_folder) << "Path_HasFolder " << row.text;
    }
    EXPECT_EQ(Path_HasDrive(nullptr), 0);
}

TEST(PathTests, SameAndInsideTable) {
    const std::string dir = qmk_test::MakeTempDir("same");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // Both sides are made absolute before the comparison, so "x" equals the current folder plus
    // "/x". Letter case still counts.
    struct SameRow {
        const char* name;
        std::string a;
        std::string b;
        int expected;
    } same[] = {
        {"points resolved", "/a/b/../c", "/a/c", 1},
        {"letter case matters", "/a/C", "/a/c", 0},
        {"relative against current", "x", Cwd() + "/x", 1},
        {"separators", "\\a\\b\\", "/a/b", 1},
        {"different", "/a", "/b", 0},
    };
    for (const SameRow& row : same) {
        EXPECT_EQ(Path_IsSame(row.a.c_str(), row.b.c_str()), row.expected) << row.name;
    }

    // Unlike Path_IsSame this compares the texts without resolving points, so "/usr/../home"
    // counts as inside "/usr". The match must end at a whole name: "/usrx" begins with "/usr" but
    // lies outside.
    struct InsideRow {
        const char* name;
        const char* folder;
        const char* path;
        int expected;
    } inside[] = {
        {"below", "/usr", "/usr/bin", 1},
        {"name prefix only", "/usr", "/usrx", 0},
        {"itself", "/usr", "/usr", 1},
        {"root holds all", "/", "/anything", 1},
        {"trailing separator on folder", "/usr/", "/usr/bin", 1},
        {"letter case matters", "/usr", "/USR/bin", 0},
        {"empty folder", "", "/x", 0},
        {"relative texts compared as given", "a", "a\\b", 1},
        {"not made absolute", "/usr", "/usr/../home", 1},
        {"outside", "/usr", "/opt/x", 0},
    };
    for (const InsideRow& row : inside) {
        EXPECT_EQ(Path_IsInside(row.folder, row.path), row.expected) << row.name;
    }
}

TEST(PathTests, ProgramFilesFolders) {
    const std::string temp = qmk_test::MakeTempDir("notprog");
    // Points are resolved here, so "/usr/../home/x/prog" is judged as "/home/x/prog". The file
    // need not exist. The temp row relies on the temp folder lying outside the program folders.
    struct Row {
        const char* name;
        std::string path;
        int expected;
    } rows[] = {
        {"existing file below /usr", "/usr/bin/env", 1},
        {"the folder /usr", "/usr", 1},
        {"missing program below /opt", "/opt/qmk/tolvane32", 1},
        {"below /usr/local", "/usr/local/qmk", 1},
        {"temp folder", temp + "/tolvane32", 0},
        {"name prefix only", "/usrlocal/x", 0},
        {"points do not escape", "/usr/../home/x/prog", 0},
        {"file right in root", "/prog", 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Path_IsInProgramFiles(row.path.c_str()), row.expected) << row.name;
    }
}

TEST(SafeFileName, OutsideNamesBecomeOneFileName) {
    // Separators and control characters become "_" one for one, and a name made only of points is
    // replaced whole. In "../etc" the points may stay, because without the separator they no
    // longer name a parent folder.
    struct Row {
        const char* name;
        const char* expected;
    } rows[] = {
        {"a/b\\c", "a_b_c"},  {"tab\there", "tab_here"},        {"", "Portfolio"},
        {"...", "___"},       {"Smith - 2024", "Smith - 2024"}, {"x\x7f", "x_"},
        {"../etc", ".._etc"},
    };
    for (const Row& row : rows) EXPECT_EQ(SafeFileName(row.name), row.expected) << row.name;
    EXPECT_EQ(SafeFileName(nullptr), "Portfolio");
}
