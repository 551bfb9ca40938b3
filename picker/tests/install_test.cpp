// Installing the suite: every program built lands in <prefix>/lib/qmk beside the picker (and the
// data files the programs read from their folder with them, not executable), each windowed
// program gets a menu entry whose Exec is its installed path quoted as the programs
// quote the portfolio handler's, and every entry passes desktop-file-validate.
#include "platform/core/file_types.h"
#include "testsupport/child_process.h"
#include "testsupport/test_env.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct Command {
    int exit_code = -1;
    std::string output;
};

// Runs the words with standard output and error kept; extra environment as "NAME=value" words.
Command RunCommand(const std::vector<std::string>& words,
                   const std::vector<std::string>& env = {}) {
    const std::string output = qmk_test::MakeTempDir("command") + "/output";
    std::vector<std::string> argv = {
        "/bin/sh", "-c",   "out=\"$1\"; shift; exec \"$@\" > \"$out\" 2>&1",
        "sh",      output, "/usr/bin/env"};
    argv.insert(argv.end(), env.begin(), env.end());
    argv.insert(argv.end(), words.begin(), words.end());
    qmk_test::ChildProcess child;
    Command run;
    if (!child.Start(argv)) return run;
    run.exit_code = child.Wait(240000);
    run.output = qmk_test::ReadFile(output);
    return run;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

// The Exec value the programs write for a handler at that path (without its file argument).
std::string ExecOf(const std::string& program) {
    plat::FileTypeSpec spec;
    spec.program = program;
    const std::string entry = plat::FileType_DesktopEntry(spec);
    const size_t start = entry.find("Exec=") + 5;
    return entry.substr(start, entry.find(" %f\n", start) - start);
}

// The line of the entry that starts with the key and '=', without its line end; empty if none.
std::string EntryLine(const std::string& entry, const std::string& key) {
    const size_t at = entry.rfind("\n" + key + "=");
    if (at == std::string::npos) return {};
    return entry.substr(at + 1, entry.find('\n', at + 1) - at - 1);
}

void ExpectValidEntry(const std::string& path) {
    const Command check = RunCommand({"desktop-file-validate", path});
    EXPECT_EQ(check.exit_code, 0) << path << "\n" << check.output;
    EXPECT_EQ(check.output, "") << path;
}

// name -> "windowed", "plain" or "data" (a data file beside the programs), as the build lists
// what it installs.
std::map<std::string, std::string> ListedPrograms() {
    std::map<std::string, std::string> programs;
    const std::string text = qmk_test::ReadFile(QMK_BUILD_DIR "/qmk_programs.txt");
    size_t start = 0;
    while (start < text.size()) {
        const size_t nl = text.find('\n', start);
        const std::string line = text.substr(start, nl - start);
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) programs[line.substr(0, tab)] = line.substr(tab + 1);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return programs;
}

TEST(Install, EveryProgramBuiltLandsBesideThePickerWithItsMenuEntry) {
    const std::string prefix = qmk_test::MakeTempDir("install") + "/usr local";
    const Command install =
        RunCommand({QMK_CMAKE_COMMAND, "--install", QMK_BUILD_DIR, "--prefix", prefix});
    ASSERT_EQ(install.exit_code, 0) << install.output;

    const std::map<std::string, std::string> programs = ListedPrograms();
    ASSERT_EQ(programs.count("picker"), 1u);
    EXPECT_EQ(programs.at("picker"), "plain") << "the picker has no menu entry";
    // Whatever is built into the program folder is a program that installs.
    for (const std::string& name : FolderEntries(QMK_BUILD_DIR "/bin")) {
        EXPECT_EQ(programs.count(name), 1u) << "bin/" << name << " is built but not installed";
    }
    const std::string apps = prefix + "/share/applications";
    for (const auto& [name, kind] : programs) {
        const std::string program = prefix + "/lib/qmk/" + name;
        const std::string entry_path = apps + "/qmk-" + name + ".desktop";
        if (kind == "data") {
            EXPECT_EQ(qmk_test::ReadFile(program), qmk_test::ReadFile(QMK_BUILD_DIR "/bin/" + name))
                << program;
            EXPECT_FALSE(IsExecutableFile(program)) << program;
            EXPECT_NE(access(entry_path.c_str(), F_OK), 0) << entry_path;
            continue;
        }
        EXPECT_TRUE(IsExecutableFile(program)) << program;
        if (kind != "windowed") {
            EXPECT_NE(access(entry_path.c_str(), F_OK), 0) << entry_path;
            continue;
        }
        const std::string entry = qmk_test::ReadFile(entry_path);
        EXPECT_EQ(EntryLine(entry, "Exec"), "Exec=" + ExecOf(program)) << entry;
        EXPECT_EQ(EntryLine(entry, "MimeType"), "") << "the programs register the type per user";
    }
    for (const std::string& name : FolderEntries(apps)) ExpectValidEntry(apps + "/" + name);
}

// Blanks, quotes, '$', '`' and '%' in the prefix (CMake itself takes a backslash for a slash): the
// entry still starts the program at that path, and a staged install (DESTDIR) names the final path.
TEST(Install, MenuEntriesQuoteTheInstalledPathAsTheProgramsDo) {
    const std::string work = qmk_test::MakeTempDir("fixture");
    const std::string build = work + "/build";
    const Command configure =
        RunCommand({QMK_CMAKE_COMMAND, "-S", QMK_SOURCE_DIR "/picker/tests/install_fixture", "-B",
                    build, "-DQMK_SOURCE_DIR=" QMK_SOURCE_DIR});
    ASSERT_EQ(configure.exit_code, 0) << configure.output;
    const Command built = RunCommand({QMK_CMAKE_COMMAND, "--build", build});
    ASSERT_EQ(built.exit_code, 0) << built.output;

    const std::string prefix = work + "/odd $HOME %f `id` \"q\" 'a'";
    const struct {
        const char* name;
        std::vector<std::string> env;
        std::string root;  // where the files land
    } rows[] = {
        {"install", {}, prefix},
        {"staged", {"DESTDIR=" + work + "/stage"}, work + "/stage" + prefix},
    };
    for (const auto& row : rows) {
        const Command install =
            RunCommand({QMK_CMAKE_COMMAND, "--install", build, "--prefix", prefix}, row.env);
        ASSERT_EQ(install.exit_code, 0) << row.name << "\n" << install.output;
        EXPECT_TRUE(IsExecutableFile(row.root + "/lib/qmk/windowed")) << row.name;
        EXPECT_TRUE(IsExecutableFile(row.root + "/lib/qmk/plain")) << row.name;
        const std::string apps = row.root + "/share/applications";
        EXPECT_EQ(FolderEntries(apps), std::vector<std::string>{"qmk-windowed.desktop"})
            << row.name;
        const std::string entry = qmk_test::ReadFile(apps + "/qmk-windowed.desktop");
        EXPECT_EQ(entry,
                  "[Desktop Entry]\nType=Application\nName=Windowed Program\n"
                  "Comment=Values \"estates\", a\\\\b\nExec=" +
                      ExecOf(prefix + "/lib/qmk/windowed") +
                      "\nTerminal=false\nCategories=Office;Finance;\n")
            << row.name;
        ExpectValidEntry(apps + "/qmk-windowed.desktop");
    }
}

}  // namespace
