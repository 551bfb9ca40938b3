/*
 * Checks how the plat folder lookups follow the environment and the disk. The tests steer them by
 * changing process-wide variables such as TMPDIR, HOME and XDG_CONFIG_HOME, so a change has to be
 * undone before the next test runs. ScopedEnv does that in its destructor, while the symlink test
 * puts TMPDIR back by hand. Expected paths are built from the same variables, which therefore must
 * be set before the tests start.
 */
#include "platform/core/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "testsupport/test_env.h"

TEST(FolderTemp, IsPrivatePerUserFolderBelowTmpdir) {
    const std::string temp = plat::TempFolder();
    ASSERT_FALSE(temp.empty());
    // getenv goes straight into a std::string, so TMPDIR must not be unset. With TMPDIR=/tmp/t and
    // user id 1000 the expected path is /tmp/t/qmk-1000.
    EXPECT_EQ(temp, std::string(std::getenv("TMPDIR")) + "/qmk-" + std::to_string(getuid()));
    struct stat st {};
    // lstat does not follow links, so a symlink to a folder would fail the S_ISDIR check below.
    ASSERT_EQ(lstat(temp.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Occupies the exact name TempFolder would use, first with a symlink and then with a folder open
// to everyone, and expects an empty string both times.
TEST(FolderTemp, RefusesPlantedSymlinkAndOpenFolder) {
    const std::string base = qmk_test::MakeTempDir("planted");
    const std::string target = qmk_test::MakeTempDir("target");
    const std::string name = base + "/qmk-" + std::to_string(getuid());
    ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    const std::string saved = std::getenv("TMPDIR");
    setenv("TMPDIR", base.c_str(), 1);
    EXPECT_EQ(plat::TempFolder(), "");
    // The link has to go first: mkdir fails on a name that is taken, even by a symlink.
    unlink(name.c_str());
    ASSERT_EQ(mkdir(name.c_str(), 0777), 0);
    // mkdir filters its mode through the umask, so 0777 could come out as 0755. chmod sets the
    // bits regardless.
    chmod(name.c_str(), 0777);
    EXPECT_EQ(plat::TempFolder(), "");
    setenv("TMPDIR", saved.c_str(), 1);
}

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // A null value removes the variable for the scope, which is not the same as "", which sets it
    // to empty text.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // The old text is copied before setenv can invalidate it. had_ keeps "was unset" apart
        // from "was empty", so the destructor can restore either state.
        if (had_) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

std::string Home() {
    return std::getenv("HOME");
}

}  // namespace

TEST(FolderXdg, BaseFoldersFromEnvironmentOrBelowHome) {
    const std::string root = qmk_test::TempRoot();
    // A null env field means unset. Unset, empty and relative values all lead to the folder below
    // HOME, and a trailing slash is cut: /srv/data/ gives /srv/data.
    struct Row {
        const char* name;
        const char* config_env;
        const char* data_env;
        std::string config;
        std::string data;
    } rows[] = {
        {"set", "/srv/cfg", "/srv/data/", "/srv/cfg", "/srv/data"},
        {"unset", nullptr, nullptr, Home() + "/.config", Home() + "/.local/share"},
        {"empty", "", "", Home() + "/.config", Home() + "/.local/share"},
        {"relative ignored", "cfg", "rel/data", Home() + "/.config", Home() + "/.local/share"},
    };
    for (const Row& row : rows) {
        // Both guards live for one row, so the next row starts from the original environment.
        ScopedEnv config("XDG_CONFIG_HOME", row.config_env);
        ScopedEnv data("XDG_DATA_HOME", row.data_env);
        EXPECT_EQ(plat::ConfigFolder(), row.config) << row.name;
        EXPECT_EQ(plat::DataFolder(), row.data) << row.name;
    }
}

// Rewrites one user-dirs.dirs file per row and asks again. The lookups must see the new content
// each time: an answer kept from the first row would fail the second.
TEST(FolderXdg, UserDirsFileGivesDesktopAndDocuments) {
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    const std::string file = config + "/user-dirs.dirs";
    // The two keys are independent: a row that sets just the desktop still expects HOME/Documents.
    // A value counts only when quoted and absolute or starting with $HOME, and the CR of a CR LF
    // line must not end up in the path.
    struct Row {
        const char* name;
        std::string content;
        std::string desktop;
        std::string documents;
    } rows[] = {
        {"home relative",
         "# written by xdg-user-dirs-update\n"
         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         Home() + "/Schreibtisch", Home() + "/Dokumente"},
        {"absolute, CR LF, trailing slash",
         "XDG_DESKTOP_DIR=\"/data/desk/\"\r\nXDG_DOCUMENTS_DIR=\"/data/docs\"\r\n", "/data/desk",
         "/data/docs"},
        {"commented and relative lines ignored",
         "#XDG_DESKTOP_DIR=\"/nope\"\nXDG_DOCUMENTS_DIR=\"docs\"\n", Home() + "/Desktop",
         Home() + "/Documents"},
        {"home itself", "XDG_DESKTOP_DIR=\"$HOME\"\n", Home(), Home() + "/Documents"},
        {"last line wins", "XDG_DESKTOP_DIR=\"/a\"\nXDG_DESKTOP_DIR=\"/b\"\n", "/b",
         Home() + "/Documents"},
        {"unquoted value ignored", "XDG_DESKTOP_DIR=/a\n", Home() + "/Desktop",
         Home() + "/Documents"},
    };
    for (const Row& row : rows) {
        qmk_test::WriteFile(file, row.content);
        EXPECT_EQ(plat::DesktopFolder(), row.desktop) << row.name;
        EXPECT_EQ(plat::DocumentsFolder(), row.documents) << row.name;
    }
    unlink(file.c_str());
    EXPECT_EQ(plat::DesktopFolder(), Home() + "/Desktop") << "no file";
    EXPECT_EQ(plat::DocumentsFolder(), Home() + "/Documents") << "no file";
}

TEST(FolderXdg, HomeFallsBackToPasswordDatabase) {
    ScopedEnv home("HOME", nullptr);
    const std::string from_db = plat::HomeFolder();
    ASSERT_FALSE(from_db.empty());
    EXPECT_EQ(from_db[0], '/');
    // This guard nests inside the first one, so it records HOME as unset. Destructors run in
    // reverse order, and the outer guard puts the real value back last.
    ScopedEnv relative("HOME", "relative/home");
    EXPECT_EQ(plat::HomeFolder(), from_db);
}

TEST(FolderProgramFiles, ListsPrefixAndSystemFoldersOnce) {
    const auto folders = plat::ProgramFilesFolders();
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders[0], plat::InstallPrefix());
    // A count of exactly 1 also covers an install prefix that is itself one of these folders: it
    // must not be listed a second time.
    for (const char* expected : {"/usr", "/usr/local", "/opt"}) {
        EXPECT_EQ(std::count(folders.begin(), folders.end(), std::string(expected)), 1) << expected;
    }
}
