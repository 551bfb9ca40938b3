// The command line: the log-in words, the pop-up switch and what the base keeps.
#include "framework/switch.h"

#include "foundation/window_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each row is parsed into a fresh CSwitch, so nothing carries over. The first two plain words
// after the flag are user and password; a plain word before the flag or after those two is the
// file. Words with a dash in between are skipped as flags, so "-p" never becomes the password.
// State 0 covers both a full log-in and none at all, 2 a user without password; 20 and 40 letters
// are cut to 16 and 34.
TEST(Switch, LogInWordsAndFile) {
    struct Row {
        const char* name;
        std::vector<std::string> words;
        std::string user, password, file;
        int state;
    } rows[] = {
        {"user and password", {"-LOGIN", "ann", "pw1"}, "ann", "pw1", "", 0},
        {"lower-case flag, long form",
         {"--login", "ann", "pw1", "/tmp/a.qmk"},
         "ann",
         "pw1",
         "/tmp/a.qmk",
         0},
        {"file first", {"/tmp/a.qmk", "-LOGIN", "ann", "pw1"}, "ann", "pw1", "/tmp/a.qmk", 0},
        {"user without password", {"-LOGIN", "ann"}, "ann", "", "", 2},
        {"flags between are flags",
         {"-LOGIN", "-NOPOPUPS", "ann", "-p", "pw1"},
         "ann",
         "pw1",
         "",
         0},
        {"no log-in", {"/tmp/b.qmk"}, "", "", "/tmp/b.qmk", 0},
        {"long words are cut",
         {"-LOGIN", std::string(20, 'u'), std::string(40, 'p')},
         std::string(16, 'u'),
         std::string(34, 'p'),
         "",
         0},
    };
    for (const Row& row : rows) {
        CSwitch info;
        plat::ParseCommandLine(row.words, info);
        EXPECT_EQ(info.user_id, row.user) << row.name;
        EXPECT_EQ(info.password, row.password) << row.name;
        EXPECT_EQ(info.file_name, row.file) << row.name;
        EXPECT_EQ(info.login_state, row.state) << row.name;
    }
}

TEST(Switch, NoPopupsTurnsEveryKindOff) {
    // Pop-ups are on before parsing, so the zeros below can only come from the switch.
    Popups_Enable(1);
    ASSERT_EQ(Popups_IsEnabled(nullptr), 1);
    CSwitch info;
    plat::ParseCommandLine({"-nopopups", "/tmp/x.qmk"}, info);
    EXPECT_EQ(Popups_IsEnabled(nullptr), 0);
    EXPECT_EQ(Popups_IsEnabled("User Info"), 0);
    EXPECT_EQ(info.file_name, "/tmp/x.qmk");
    // A file word also turns the start-up action into opening that file.
    EXPECT_EQ(info.shell_command, plat::CommandLineInfo::Shell::FileOpen);
    Popups_Enable(1);  // the switch holds for the whole process; later cases expect pop-ups
}

}  // namespace
