/*
 * Checks the settings store, which lays a user layer over a main layer. Defaults and main files
 * fill the main layer, setters and user files fill the user layer, and reads ask the user layer
 * first. A setter whose value equals the main one removes the user's entry instead of storing it,
 * so a saved file holds the differences plus whatever was read from a user file. The layers are
 * shared by the whole process, which is why the fixture rebuilds them around each test. The last
 * tests cover failed saves and access from two threads.
 */
#include "foundation/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "foundation/log.h"
#include "testsupport/clock_override.h"
#include "testsupport/test_env.h"

namespace {

// Fresh layers for every test.
class Settings : public ::testing::Test {
protected:
    // Frees first because Setting_Create changes nothing when layers already exist, so entries
    // left by an earlier test would stay.
    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
    }
    void TearDown() override { Setting_FreeAll(); }

    // Returns the bytes a save would write now, which shows the content and order of the user
    // layer. A new folder each time keeps an earlier save from being read.
    static std::string UserFile() {
        const std::string path = qmk_test::MakeTempDir("settings") + "/user.tvu";
        EXPECT_EQ(Setting_Save(path.c_str()), 1);
        return qmk_test::ReadFile(path);
    }

    // Reads one layer directly, past the overlay that the Setting getters apply. The word
    // "(absent)" keeps a missing key apart from an empty value.
    static std::string Main(const char* section, const char* key) {
        const char* value = Pref_GetString(Setting_GetLayer(SettingLayer::kMain), section, key);
        return value ? value : "(absent)";
    }

    // The same for the user's overrides: "(absent)" here means that a read would fall through to
    // the main layer.
    static std::string User(const char* section, const char* key) {
        const char* value = Pref_GetString(Setting_GetLayer(SettingLayer::kUser), section, key);
        return value ? value : "(absent)";
    }
};

// Years count from 1900 and months from 0 in tm, so 2026, 3, 5 is stored as 126, 2, 5. With
// tm_isdst at -1 mktime works out daylight saving itself, and noon keeps the time well away from
// the change of date.
std::time_t LocalNoon(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

}  // namespace

TEST_F(Settings, CreateInstallsPdfDriverOnceAndFreeAllForgets) {
    // Section and key are found in any case: the entry is listed under "Driver" but read here as
    // "driver" and "pdf".
    EXPECT_STREQ(Setting_GetString("driver", "pdf"), "Microsoft Print to PDF");
    ASSERT_EQ(Setting_SetString("Driver", "PDF", "Other"), 1);
    EXPECT_EQ(Setting_Create(), 1);  // layers exist: nothing changes
    EXPECT_STREQ(Setting_GetString("Driver", "PDF"), "Other");

    // Without layers the getters answer null or 0 and the setter and the save report 0, so callers
    // get a plain failure rather than a crash.
    EXPECT_EQ(Setting_FreeAll(), 1);
    EXPECT_EQ(Setting_GetString("Driver", "PDF"), nullptr);
    EXPECT_EQ(Setting_GetText("Driver", "PDF"), nullptr);
    EXPECT_EQ(Setting_GetInt("Driver", "PDF"), 0);
    EXPECT_EQ(Setting_Exists("Driver", "PDF"), 0);
    EXPECT_EQ(Setting_SetString("Driver", "PDF", "x"), 0);
    EXPECT_EQ(Setting_Save((qmk_test::MakeTempDir("s") + "/u.ini").c_str()), 0);

    ASSERT_EQ(Setting_Create(), 1);
    EXPECT_STREQ(Setting_GetString("Driver", "PDF"), "Microsoft Print to PDF");
    // The driver default is the only content after a new start, and the override "Other" has not
    // survived.
    EXPECT_EQ(Setting_GetSectionNames(), std::vector<std::string>{"Driver"});
}

// The comparison with the main value is made in the setter's own type. Text must match exactly,
// including case. For a bool, 5 and "Yes" are both true and "maybe" counts as false. For an int,
// "42 lines" reads as 42 and "abc" as 0.
TEST_F(Settings, TypedSettersAgainstMainTable) {
    // Each row: main text (null: main lacks the key), the setter, then what the user layer holds.
    using Setter = int (*)(const char*, const char*);
    // The lambdas capture nothing, so they convert to the plain function pointer type. The 0.1 row
    // shows that doubles are compared as numbers to full precision: 0.10000001 differs from 0.1
    // although the stored text has just six decimals.
    const struct Row {
        const char* name;
        const char* main_value;
        Setter set;
        const char* expected_user;
    } rows[] = {
        {"string equal removes", "136 Columns, Portrait",
         [](const char* s, const char* k) {
             return Setting_SetString(s, k, "136 Columns, Portrait");
         },
         "(absent)"},
        {"string other case stores", "136 Columns, Portrait",
         [](const char* s, const char* k) {
             return Setting_SetString(s, k, "136 columns, portrait");
         },
         "136 columns, portrait"},
        {"string without main stores", nullptr,
         [](const char* s, const char* k) { return Setting_SetString(s, k, "x"); }, "x"},
        {"bool 5 vs Yes removes", "Yes",
         [](const char* s, const char* k) { return Setting_SetBool(s, k, 5); }, "(absent)"},
        {"bool 0 vs Yes stores FALSE", "Yes",
         [](const char* s, const char* k) { return Setting_SetBool(s, k, 0); }, "FALSE"},
        {"bool 0 vs garbage removes", "maybe",
         [](const char* s, const char* k) { return Setting_SetBool(s, k, 0); }, "(absent)"},
        {"bool 1 without main stores TRUE", nullptr,
         [](const char* s, const char* k) { return Setting_SetBool(s, k, 1); }, "TRUE"},
        {"double 1.0 vs \"1.0\" removes", "1.0",
         [](const char* s, const char* k) { return Setting_SetDouble(s, k, 1.0); }, "(absent)"},
        {"double 1.5 vs \"1.0\" stores six decimals", "1.0",
         [](const char* s, const char* k) { return Setting_SetDouble(s, k, 1.5); }, "1.500000"},
        {"double 0.1 vs \"0.10000001\" stores", "0.10000001",
         [](const char* s, const char* k) { return Setting_SetDouble(s, k, 0.1); }, "0.100000"},
        {"int 42 vs \"42 lines\" removes", "42 lines",
         [](const char* s, const char* k) { return Setting_SetInt(s, k, 42); }, "(absent)"},
        {"int 0 vs \"abc\" removes", "abc",
         [](const char* s, const char* k) { return Setting_SetInt(s, k, 0); }, "(absent)"},
        {"int 7 vs \"8\" stores", "8",
         [](const char* s, const char* k) { return Setting_SetInt(s, k, 7); }, "7"},
    };
    for (const Row& row : rows) {
        // Each row needs new layers, otherwise a row without a main value would still find the
        // default of the row before.
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        if (row.main_value) {
            ASSERT_EQ(Setting_InstallDefaults("Report", {{"Print Driver", row.main_value}}), 1);
        }
        // An override that a matching write must remove.
        ASSERT_EQ(Pref_SetString(Setting_GetLayer(SettingLayer::kUser), "Report", "Print Driver",
                                 "earlier override", 1),
                  1);
        // The setter is called with other letter case than the entries were made with. It must
        // reach the existing entry and not add a second one.
        ASSERT_EQ(row.set("report", "PRINT DRIVER"), 1) << row.name;
        const std::string user = User("Report", "Print Driver");
        EXPECT_EQ(user, row.expected_user)
            << row.name << ": computed " << user << " expected " << row.expected_user;
        EXPECT_EQ(Main("Report", "Print Driver"), row.main_value ? row.main_value : "(absent)")
            << row.name << ": the main layer is never written";
    }
}

// Holding the key is what decides, not whether the value is usable: "sixty" reads as 0 although
// main has 60, and an empty user text hides "main".
TEST_F(Settings, ReadTakesUserLayerWheneverItHoldsTheKey) {
    ASSERT_EQ(Setting_InstallDefaults("Report", {{"Lines", "60"}, {"Empty", "main"}}), 1);
    PrefStore* user = Setting_GetLayer(SettingLayer::kUser);
    ASSERT_EQ(Pref_SetString(user, "Report", "Lines", "sixty", 1), 1);
    ASSERT_EQ(Pref_SetString(user, "Report", "Empty", "", 1), 1);
    EXPECT_EQ(Setting_GetInt("Report", "Lines"), 0) << "no fallback to the main number";
    EXPECT_STREQ(Setting_GetString("Report", "Empty"), "");
    EXPECT_EQ(Setting_Exists("report", "empty"), 1);
    // Deleting takes the key out of both layers, so the main value 60 does not reappear. A section
    // that does not exist still counts as success.
    ASSERT_EQ(Setting_Delete("Report", "Lines"), 1);
    EXPECT_EQ(Setting_GetString("Report", "Lines"), nullptr);
    EXPECT_EQ(Setting_Exists("Report", "Lines"), 0);
    EXPECT_EQ(Setting_Delete("Nowhere", "Lines"), 1);
}

TEST_F(Settings, EnumAndBoolViews) {
    // The list of names must end in null, as no length is passed.
    const char* const sizes[] = {"Small", "Medium", "Large", nullptr};
    ASSERT_EQ(Setting_InstallDefaults("View", {{"Size", "Large"}, {"Grid", "yes"}}), 1);
    EXPECT_EQ(Setting_GetEnum("View", "Size", sizes), 2);
    ASSERT_EQ(Setting_SetString("View", "Size", "large"), 1);
    // Names are matched with case, unlike keys, so "large" is not "Large". The answer 0 is also
    // the index of "Small", so a caller cannot tell the two apart.
    EXPECT_EQ(Setting_GetEnum("View", "Size", sizes), 0) << "not listed: 0";
    EXPECT_EQ(Setting_GetEnum("View", "Absent", sizes), 0);
    EXPECT_EQ(Setting_GetBool("View", "Grid"), 1);
    EXPECT_EQ(Setting_GetBool("View", "Absent"), 0);
    ASSERT_EQ(Setting_SetDouble("View", "Zoom", 1.25), 1);
    // Exact equality can hold after the trip through text because 1.25 needs only two decimals and
    // has an exact binary form.
    EXPECT_DOUBLE_EQ(Setting_GetDouble("View", "Zoom"), 1.25);
}

// Path is saved because it differs from its default, and the Windows entries because main has
// none. Backup equals its default and is missing from the file.
TEST_F(Settings, SavedFileHoldsOnlyUserEntries) {
    ASSERT_EQ(Setting_InstallDefaults("File", {{"Path", "<My Documents>"}, {"Backup", "TRUE"}}), 1);
    ASSERT_EQ(Setting_SetString("File", "Path", "~/estates"), 1);
    ASSERT_EQ(Setting_SetBool("File", "Backup", 1), 1);  // equal to main: nothing stored
    ASSERT_EQ(Setting_SetInt("Windows", "Main.X", 10), 1);
    ASSERT_EQ(Setting_SetInt("Windows", "Main.Y", 20), 1);
    ASSERT_EQ(Setting_SetInt("Windows", "Main.X", 10), 1);  // same value: moves to the end
    EXPECT_EQ(UserFile(),
              "[File]\r\nPath = ~/estates\r\n\r\n[Windows]\r\nMain.Y = 20\r\nMain.X = 10\r\n");
}

// Covers both main files, one laid over the other, and the user file on top. The files differ in
// letter case and line ends, which must not matter.
TEST_F(Settings, LoadOverlaysAndSaveKeepsWhatWasRead) {
    const std::string folder = qmk_test::MakeTempDir("settings");
    qmk_test::WriteFile(folder + "/main.ini",
                        "Top = 1\r\n[Report]\r\nLines = 60\r\nFont = Courier\r\n");
    qmk_test::WriteFile(folder + "/group.ini", "[report]\nlines = 66\n");
    qmk_test::WriteFile(folder + "/user.tvu", "[Report]\r\nFont = Courier\r\nLines = 70\r\n");
    ASSERT_EQ(Setting_LoadMain((folder + "/main.ini").c_str()), 1);
    ASSERT_EQ(Setting_LoadMain((folder + "/group.ini").c_str()), 1);
    ASSERT_EQ(Setting_LoadUser((folder + "/user.tvu").c_str()), 1);
    // A file that is missing reports 0 and leaves the entries already read in place, as the checks
    // below show.
    EXPECT_EQ(Setting_LoadUser((folder + "/missing.tvu").c_str()), 0);
    // Entries above the first section header go into a section named "Default".
    EXPECT_STREQ(Setting_GetString("Default", "Top"), "1");
    // Lines is 60 in the first main file, 66 in the second and 70 in the user file. The overlay
    // gives 70, while the main layer alone holds 66.
    EXPECT_EQ(Setting_GetInt("Report", "Lines"), 70);
    EXPECT_EQ(Main("Report", "Lines"), "66");
    EXPECT_EQ(Setting_GetSectionNames(), (std::vector<std::string>{"Driver", "Default", "Report"}));
    // Lists the main layer's lines and then the user's, without merging equal keys. Lines stands
    // after Font because replacing a value moves its entry to the end, and it keeps the spelling
    // of its first writing although the second file has "lines".
    EXPECT_EQ(Setting_GetSectionLines("report"),
              (std::vector<std::string>{"Font=Courier", "Lines=66", "Font=Courier", "Lines=70"}));
    // Read entries are saved even when equal to main, until a setter removes them.
    EXPECT_EQ(UserFile(), "[Report]\r\nFont = Courier\r\nLines = 70\r\n");
    ASSERT_EQ(Setting_SetString("Report", "Font", "Courier"), 1);
    EXPECT_EQ(UserFile(), "[Report]\r\nLines = 70\r\n");
}

// Section names are merged across the layers, but positions are counted within each layer
// separately.
TEST_F(Settings, SectionNamesAndNthValue) {
    ASSERT_EQ(Setting_InstallDefaults("A", {{"a1", "main-a1"}, {"a2", "main-a2"}}), 1);
    ASSERT_EQ(Setting_InstallDefaults("Only", {{nullptr, "x"}}), 1);  // first key null: nothing
    // A null value still creates the section, but no entry in it, so the section exists while the
    // key does not.
    ASSERT_EQ(Setting_InstallDefaults("Created", {{"k", nullptr}}), 1);
    // Lands in the user layer's own section "a". The name list shows it once, as main spells it,
    // and B comes last because main lacks it.
    ASSERT_EQ(Setting_SetString("a", "u1", "user-u1"), 1);
    ASSERT_EQ(Setting_SetString("B", "b1", "user-b1"), 1);
    EXPECT_EQ(Setting_GetSectionNames(), (std::vector<std::string>{"Driver", "A", "Created", "B"}));
    EXPECT_EQ(Setting_SectionExists("only"), 0);
    EXPECT_EQ(Setting_SectionExists("created"), 1);
    EXPECT_EQ(Setting_Exists("Created", "k"), 0);
    const struct Row {
        const char* section;
        int n;
        const char* expected;
    } rows[] = {
        {"A", 0, "user-u1"},  // the user layer's section has a 0th entry
        {"A", 1, "main-a2"},  // but no 1st: the main layer's
        {"A", 2, nullptr},   {"B", 0, "user-b1"}, {"Created", 0, nullptr}, {"Missing", 0, nullptr},
    };
    // The user section is asked first and main only if it has no entry at that position. For A the
    // user layer has one entry, so 0 gives user-u1 and 1 gives main's own second entry. The first
    // main entry, main-a1, is hidden.
    for (const Row& row : rows) {
        const char* value = Setting_GetNthValue(row.section, row.n);
        EXPECT_EQ(std::string(value ? value : "(null)"),
                  std::string(row.expected ? row.expected : "(null)"))
            << row.section << " #" << row.n;
    }
    // The section goes from both layers in one call. A second call reports 0, unlike
    // Setting_Delete, which returns 1 for something absent.
    EXPECT_EQ(Setting_DeleteSection("a"), 1);
    EXPECT_EQ(Setting_SectionExists("A"), 0);
    EXPECT_EQ(Setting_DeleteSection("A"), 0);
}

// Placeholders are replaced on reading and the stored text keeps them. They must be in capitals
// with both braces closed, otherwise they stay as ordinary text.
TEST_F(Settings, GetTextPlaceholders) {
    // Dates are formatted from the current time, so the clock is fixed for the expected texts to
    // hold on any day.
    qmk_test::ScopedClock clock(LocalNoon(2026, 3, 5));
    const struct Row {
        const char* value;
        const char* expected;
    } rows[] = {
        {"As of {{DATE}}", "As of 03/05/2026"},
        {"(c) {{YEAR}}-{{YEAR}}", "(c) 2026-2026"},
        {"Line 1{{NEWLINE}}Line 2{{NEWLINE}}", "Line 1\nLine 2\n"},
        {"{{date}} {{YEAR}", "{{date}} {{YEAR}"},
        {"plain", "plain"},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(Setting_SetString("Report", "Footer", row.value), 1);
        EXPECT_STREQ(Setting_GetText("Report", "Footer"), row.expected) << row.value;
    }
    EXPECT_EQ(Setting_GetText("Report", "Absent"), nullptr);
    const struct Day {
        int year, month, day;
        const char* expected;
    } days[] = {{2000, 1, 1, "01/01/2000 2000"},
                {1999, 12, 31, "12/31/1999 1999"},
                {2024, 2, 29, "02/29/2024 2024"}};
    ASSERT_EQ(Setting_SetString("Report", "Stamp", "{{DATE}} {{YEAR}}"), 1);
    for (const Day& day : days) {
        // Overrides the outer clock for one pass of the loop. The dates cover leading zeros, the
        // last day of a year and a leap day.
        qmk_test::ScopedClock other(LocalNoon(day.year, day.month, day.day));
        EXPECT_STREQ(Setting_GetText("Report", "Stamp"), day.expected);
    }
    // The result has 20004 characters, so a fixed buffer of common size would cut it short, and
    // the placeholder at the very end must still be replaced.
    const std::string long_value = std::string(20000, 'x') + "{{YEAR}}";
    ASSERT_EQ(Setting_SetString("Report", "Long", long_value.c_str()), 1);
    EXPECT_EQ(std::string(Setting_GetText("Report", "Long")), std::string(20000, 'x') + "2026");
}

// A returned pointer must stay valid while other keys are written. The 100 new entries go into the
// same section, so storage that moves its texts when it grows would leave the pointer dangling.
TEST_F(Settings, StringHeldWhileOtherKeysAreWritten) {
    ASSERT_EQ(Setting_SetString("S", "Held", "held text"), 1);
    const char* held = Setting_GetString("S", "Held");
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Setting_SetInt("S", std::to_string(i).c_str(), i), 1);
    EXPECT_STREQ(held, "held text");
}

TEST_F(Settings, SaveCreatesFoldersAndLogs) {
    const std::string root = qmk_test::MakeTempDir("settings");
    const std::string log_path = root + "/debug.txt";
    // Logging is directed to a file before the save and the load, because the lines of both are
    // looked for below.
    Log_SetFile(log_path.c_str());
    Log_SetLevel(3);
    // Neither folder on this path exists yet, so the save has to create two levels.
    const std::string path = root + "/Application Data/QMK Systems/user.tvu";
    ASSERT_EQ(Setting_SetString("Privacy", "Share", "No"), 1);
    ASSERT_EQ(Setting_Save(path.c_str()), 1);
    EXPECT_EQ(qmk_test::ReadFile(path), "[Privacy]\r\nShare = No\r\n");
    ASSERT_EQ(Setting_LoadUser(path.c_str()), 1);
    Log_SetLevel(0);
    const std::string log = qmk_test::ReadFile(log_path);
    EXPECT_NE(log.find("PREF SAVE: Writing preferences to file " + path), std::string::npos) << log;
    EXPECT_NE(log.find("PREF LOAD: User preferences from file " + path), std::string::npos) << log;
}

// A save that fails midway must report 0 and keep the old file whole. Writing straight over the
// target would already have lost its content by the time the error shows.
TEST_F(Settings, FailedSaveLeavesPreviousFileIntact) {
    const std::string path = qmk_test::MakeTempDir("settings") + "/user.tvu";
    const std::string previous = "[File]\r\nPath = ~/estates\r\n";
    qmk_test::WriteFile(path, previous);
    // At ten bytes or more per entry, 300 entries come to at least 3000 bytes, far beyond the
    // limit set below.
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(Setting_SetInt("Big", ("Key" + std::to_string(i)).c_str(), i), 1);
    }
    // Going over the size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error that the save can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit full = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    full.rlim_cur = 128;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    const int result = Setting_Save(path.c_str());
    // Restored before the expectations, so that messages from a failed check are not held to 128
    // bytes if they go to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(qmk_test::ReadFile(path), previous);
}

TEST_F(Settings, WorkerWritesWhileAnotherThreadReads) {
    // The default keeps Host readable throughout: when the worker writes "none", the override is
    // removed and the read falls back to main.
    ASSERT_EQ(Setting_InstallDefaults("Proxy", {{"Host", "none"}}), 1);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Odd passes store an override and even ones remove it, while the port entries make the
        // section grow and shrink under the reader. The last pass is 1999, which is odd, so the
        // final host is "proxy.example".
        for (int i = 0; i < 2000; ++i) {
            Setting_SetString("Proxy", "Host", i % 2 ? "proxy.example" : "none");
            Setting_SetInt("Proxy", ("Port" + std::to_string(i % 50)).c_str(), i);
            if (i % 100 == 0) Setting_Delete("Proxy", "Port7");
        }
        done = true;
    });
    size_t reads = 0;
    while (!done) {
        // The list holds at least main's Host line at any moment, whatever the worker is doing.
        const std::vector<std::string> lines = Setting_GetSectionLines("Proxy");
        const char* text = Setting_GetText("Proxy", "Host");
        ASSERT_NE(text, nullptr);
        // Copied so that both comparisons look at the same text.
        const std::string host = text;
        EXPECT_TRUE(host == "none" || host == "proxy.example") << host;
        EXPECT_GE(lines.size(), 1u);
        ++reads;
    }
    // The worker has to be finished before the final value is checked.
    worker.join();
    EXPECT_GT(reads, 0u);
    EXPECT_STREQ(Setting_GetString("Proxy", "Host"), "proxy.example");
}
