/*
 * Checks the defaults, typed accessors and migration of the application's settings. The fixture
 * gives the program an identity and a temporary program folder; tests then either create an empty
 * store and install the defaults, or load and save a real settings file in that folder. Defaults
 * depend on the current date and on values already stored, so the clock and any such value must be
 * set before they are installed. Settings are process-wide and have to be freed before a test
 * starts over.
 */
#include "foundation/framework_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/appl.h"
#include "foundation/entr.h"
#include "foundation/settings.h"
#include "platform/core/folders.h"
#include "testsupport/clock_override.h"
#include "testsupport/test_env.h"

namespace {

using qmk_test::MakeTempDir;
using qmk_test::ReadFile;

// struct tm counts years from 1900 and months from 0, so 1 November 2013 becomes year 113, month
// 10. timegm reads the fields as UTC whatever TZ says, and noon keeps the moment well away from
// either date change.
std::time_t NoonUtc(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    return timegm(&tm);
}

// Makes a missing setting comparable; the case tables write "(null)" where no value is expected.
std::string Text(const char* value) {
    return value ? value : "(null)";
}

class FrameworkSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // Price defaults change on calendar days, so the local date has to agree with the UTC
        // moments built by NoonUtc. tzset makes the C library pick up the new zone.
        setenv("TZ", "UTC", 1);
        tzset();
        // Settings files are written into this folder. The first-run test depends on finding none
        // left there by another test.
        prog_ = MakeTempDir("prog");
        Appl_RegisterFolderAliases();
        Appl_SetProgramFolder(prog_.c_str());
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane", "Tolvane", "9.2.0", "9.2", "", nullptr,
                                   "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
                  kStatusOk);
    }
    // Also runs after tests that have already freed their settings, so freeing with nothing loaded
    // has to be harmless.
    void TearDown() override { Setting_FreeAll(); }

    std::string prog_;
};

// Most rows stand on either side of a change, such as 31 October and 1 November 2013, when prices
// move from "Billing" to "Billing (QMK Price)" and the "16" price goes from 1.55 to 2.00. The 2031
// row shows that the newest prices stay in force with no end date.
TEST_F(FrameworkSettings, BillingPriceColumnFollowsTheStartDate) {
    struct Case {
        int year, month, day;
        const char* section;  // where the prices go
        const char* price16;
        const char* price22;
        const char* price20;     // "(null)": no default in that column
        const char* foreign;     // "Foreign Surcharge"
        const char* extraction;  // "Extraction Surcharge"
    };
    const Case cases[] = {
        {2001, 10, 31, "Billing", "1.30", "2.60", "0.25", "(null)", "(null)"},
        {2001, 11, 1, "Billing", "1.55", "4.00", "0.30", "2.45", "(null)"},
        {2013, 10, 31, "Billing", "1.55", "4.00", "0.30", "2.45", "(null)"},
        {2013, 11, 1, "Billing (QMK Price)", "2.00", "5.00", "(null)", "3.00", "(null)"},
        {2018, 12, 31, "Billing (QMK Price)", "2.00", "5.00", "(null)", "3.00", "(null)"},
        {2019, 1, 1, "Billing (QMK Price)", "2.20", "5.50", "(null)", "3.30", "(null)"},
        {2023, 1, 1, "Billing (QMK Price)", "2.40", "6.00", "(null)", "3.60", "(null)"},
        {2025, 1, 1, "Billing (QMK Price)", "2.65", "6.60", "(null)", "3.95", "(null)"},
        {2025, 10, 31, "Billing (QMK Price)", "2.65", "6.60", "(null)", "3.95", "(null)"},
        {2025, 11, 1, "Billing (QMK Price)", "2.65", "6.60", "(null)", "3.95", "0.00"},
        {2031, 6, 15, "Billing (QMK Price)", "2.65", "6.60", "(null)", "3.95", "0.00"},
    };
    for (const Case& c : cases) {
        // Must be in place before the defaults are installed, since they are chosen by the date at
        // that moment. It lasts for one pass of the loop.
        qmk_test::ScopedClock clock(NoonUtc(c.year, c.month, c.day));
        ASSERT_EQ(Setting_Create(), 1);
        ASSERT_EQ(Setting_InstallFrameworkDefaults(), kStatusOk);
        const std::string when =
            std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day);
        // The section that must stay without prices on this date.
        const char* other = std::string(c.section) == "Billing" ? "Billing (QMK Price)" : "Billing";
        EXPECT_EQ(Text(Setting_GetString(c.section, "16")), c.price16) << when;
        EXPECT_EQ(Text(Setting_GetString(c.section, "22")), c.price22) << when;
        EXPECT_EQ(Text(Setting_GetString(c.section, "20")), c.price20) << when;
        EXPECT_EQ(Text(Setting_GetString(c.section, "Foreign Surcharge")), c.foreign) << when;
        EXPECT_EQ(Text(Setting_GetString(c.section, "Extraction Surcharge")), c.extraction) << when;
        EXPECT_EQ(Text(Setting_GetString(other, "16")), "(null)") << when << ": one column only";
        // Each date needs an empty store, or the defaults of the previous date would still be
        // there.
        Setting_FreeAll();
    }
}

TEST_F(FrameworkSettings, BeforeNovember2013OnlyUserPricesAreFilled) {
    qmk_test::ScopedClock clock(NoonUtc(2013, 10, 31));
    ASSERT_EQ(Setting_Create(), 1);
    ASSERT_EQ(Setting_InstallFrameworkDefaults(), kStatusOk);
    // Looks for the section itself, so even a single default placed there under some other key
    // would fail the test.
    EXPECT_EQ(Setting_SectionExists("Billing (QMK Price)"), 0);
    EXPECT_STREQ(Setting_GetString("Billing", "0"), "0.00");
}

TEST_F(FrameworkSettings, BillingFolderDefaultsToThePortfolioFolderInEffect) {
    ASSERT_EQ(Setting_Create(), 1);
    ASSERT_EQ(Setting_InstallFrameworkDefaults(), kStatusOk);
    // Defaults are stored with the alias and backslashes unexpanded; turning them into a real
    // folder is left to the reader of the setting.
    EXPECT_STREQ(Setting_GetString("File", "Path"), "<My Documents>\\QMK Systems\\Tolvane");
    EXPECT_STREQ(Setting_GetString("Billing", "Path"), "<My Documents>\\QMK Systems\\Tolvane");
    Setting_FreeAll();

    ASSERT_EQ(Setting_Create(), 1);
    // Stored before the defaults are installed, because the billing folder takes its default from
    // the portfolio folder in effect at that time.
    ASSERT_EQ(Setting_SetString("File", "Path", "/srv/portfolios"), 1);
    ASSERT_EQ(Setting_InstallFrameworkDefaults(), kStatusOk);
    EXPECT_STREQ(Setting_GetString("Billing", "Path"), "/srv/portfolios");
    EXPECT_STREQ(Setting_GetString("Communication", "Internet SSL Verify Peer"), "TRUE");
    EXPECT_STREQ(Setting_GetString("Enterprise.Install", "Data"), prog_.c_str());
}

// The accessor's argument selects the stored text (0) or the expanded folder (1). A value that
// does not expand to an absolute path is replaced by "<Desktop>" in both forms, which covers
// missing and empty values, relative paths and drive-letter paths.
TEST_F(FrameworkSettings, FolderSettingsFallBackToTheDesktop) {
    const std::string desktop = plat::DesktopFolder();
    const std::string docs = plat::DocumentsFolder();
    const std::string home = plat::HomeFolder();
    struct Case {
        const char* name;
        const char* value;  // null: no such key
        std::string plain;
        std::string expanded;
    };
    const Case cases[] = {
        {"missing", nullptr, "<Desktop>", desktop},
        {"empty", "", "<Desktop>", desktop},
        {"alias kept unexpanded", "<My Documents>\\Exports", "<My Documents>\\Exports",
         docs + "/Exports"},
        {"absolute", "/srv/exports", "/srv/exports", "/srv/exports"},
        {"home", "~/exports", "~/exports", home + "/exports"},
        {"windows path", "C:\\Users\\ann\\Documents", "<Desktop>", desktop},
        {"relative path", "exports", "<Desktop>", desktop},
    };
    // No defaults are installed here, so a deleted key is really missing.
    ASSERT_EQ(Setting_Create(), 1);
    // The key is removed first so that no value carries over from the previous case. The result is
    // ignored because there is nothing to delete in the first pass.
    for (const Case& c : cases) {
        (void)Setting_Delete("Export", "Path");
        if (c.value) {
            ASSERT_EQ(Setting_SetExportPath(c.value), 1);
        }
        EXPECT_EQ(Text(Setting_GetExportPath(0)), c.plain) << c.name;
        EXPECT_EQ(Text(Setting_GetExportPath(1)), c.expanded) << c.name;
        // The general accessor has to agree with the one dedicated to the export folder.
        EXPECT_EQ(Text(Folder_GetSetting(1, "Export", "Path")), c.expanded) << c.name;
    }
    ASSERT_EQ(Setting_SetImportPath("/srv/in"), 1);
    ASSERT_EQ(Setting_SetBillingPath("/srv/bills"), 1);
    ASSERT_EQ(Setting_SetFilePath("/srv/files"), 1);
    EXPECT_STREQ(Setting_GetImportPath(0), "/srv/in");
    EXPECT_STREQ(Setting_GetBillingPath(0), "/srv/bills");
    EXPECT_STREQ(Setting_GetFilePath(1), "/srv/files");
}

// While the system logon is switched on, user and password read as null even though both are
// stored. Switching it off reveals the same values without storing them again.
TEST_F(FrameworkSettings, SecureProxyCredentialsHideBehindTheSystemLogon) {
    ASSERT_EQ(Setting_Create(), 1);
    ASSERT_EQ(Setting_InstallFrameworkDefaults(), kStatusOk);
    ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy User (Secure)", "joe"), 1);
    ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Pass (Secure)", "pw"), 1);
    EXPECT_EQ(Setting_GetSecureProxyUser(), nullptr) << "SSPI is on by default";
    EXPECT_EQ(Setting_GetSecureProxyPass(), nullptr);
    ASSERT_EQ(Setting_SetBool("Communication", "Internet Proxy SSPI (Secure)", 0), 1);
    EXPECT_STREQ(Setting_GetSecureProxyUser(), "joe");
    EXPECT_STREQ(Setting_GetSecureProxyPass(), "pw");
    // With the logon still off, a null user now means that the key is gone; host and port fall
    // back to their defaults.
    ASSERT_EQ(Setting_Delete("Communication", "Internet Proxy User (Secure)"), 1);
    EXPECT_EQ(Setting_GetSecureProxyUser(), nullptr);
    EXPECT_STREQ(Setting_GetSecureProxyHost(), "proxy");
    EXPECT_STREQ(Setting_GetSecureProxyPort(), "1080");

    struct Case {
        const char* type;
        int code;
    };
    // Type names compare case-sensitively, so "https" counts as unknown and gives
    // kSecureProxyNone, just like "Bogus".
    for (const Case& c : {Case{"HTTPS", kSecureProxyHttps}, Case{"SOCKS5", kSecureProxySocks5},
                          Case{"https", kSecureProxyNone}, Case{"Bogus", kSecureProxyNone}}) {
        ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Type (Secure)", c.type), 1);
        EXPECT_EQ(Setting_GetSecureProxyType(), c.code) << c.type;
    }
    EXPECT_EQ(Setting_GetEnum("Communication", "Method", Setting_GetCommMethodNames()),
              kCommInternet);
    EXPECT_EQ(Setting_GetEnum("Communication", "Internet Proxy Type", Setting_GetProxyTypeNames()),
              kProxyNone);
}

// The busy window's choices: one name per display code, in code order, each once.
TEST_F(FrameworkSettings, BusyNamesStandAtTheirDisplayCodes) {
    // The list ends with a null pointer, and a name's index is its display code.
    const char* const* names = Setting_GetBusyNames();
    std::vector<std::string> got;
    for (int i = 0; names[i] != nullptr; ++i) got.emplace_back(names[i]);
    // Stops the test on a short list, because the lookups below index the vector without a bounds
    // check.
    ASSERT_EQ(got.size(), static_cast<size_t>(kBusyQuotes) + 1);
    EXPECT_EQ(got[kBusyProgress], "Progress");
    EXPECT_EQ(got[kBusyTopStories], "Top Stories");
    EXPECT_EQ(got[kBusyEntertainment], "Entertainment Headlines");
    EXPECT_EQ(got[kBusyOdd], "Odd Headlines");
    EXPECT_EQ(got[kBusyQuotes], "Quotes");
    // A set drops duplicates, so equal sizes prove that no name occurs twice.
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), got.size());
}

// An old release's user file (the data product file of a program outside the program-files
// folders) carries keys that today live elsewhere.
TEST_F(FrameworkSettings, MigrationMovesOldKeysOnceAndASecondStartChangesNothing) {
    const std::string old_folder = MakeTempDir("old-portfolios");
    const std::string file = prog_ + "/tolvanes.ini";
    // The stored window position marks the file as coming from an earlier run. "Send Usage" is
    // written as "no" to show that migration rewrites it as "FALSE".
    qmk_test::WriteFile(file,
                        "[Output]\r\nPath = " + old_folder +
                            "\r\n[Communication]\r\nInternet.Gateway.0 = old.example:60000\r\n"
                            "Send User = FALSE\r\nSend Usage = no\r\n[Windows]\r\nMain.X = 10\r\n");
    ASSERT_EQ(Entr_LoadSettings(nullptr), kStatusOk);
    EXPECT_EQ(Text(Setting_GetString("File", "Path")), old_folder);
    // A moved key is not removed but overwritten with "*UNUSED*", which keeps the next start from
    // moving it again.
    EXPECT_STREQ(Setting_GetString("Output", "Path"), "*UNUSED*");
    EXPECT_STREQ(Setting_GetString("Communication", "Internet Address"), "old.example:60000");
    EXPECT_STREQ(Setting_GetString("Communication", "Internet.Gateway.0"), "*UNUSED*");
    EXPECT_STREQ(Setting_GetString("Privacy", "Send User"), "FALSE");
    EXPECT_STREQ(Setting_GetString("Privacy", "Send Usage"), "FALSE");
    EXPECT_STREQ(Setting_GetString("Communication", "Send User"), "*UNUSED*");
    EXPECT_EQ(Setting_Exists("Communication", "Internet Secure Connection"), 0)
        << "a stored window position means this is not the first run";
    ASSERT_EQ(Entr_SaveSettings(nullptr), kStatusOk);
    const std::string first = ReadFile(file);
    // Each moved key goes to the end of its section.
    EXPECT_EQ(first,
              "[Output]\r\nPath = *UNUSED*\r\n\r\n"
              "[Communication]\r\nInternet Address = old.example:60000\r\n"
              "Internet.Gateway.0 = *UNUSED*\r\nSend User = *UNUSED*\r\n"
              "Send Usage = *UNUSED*\r\n\r\n"
              "[Windows]\r\nMain.X = 10\r\n\r\n"
              "[File]\r\nPath = " +
                  old_folder + "\r\n\r\n[Privacy]\r\nSend User = FALSE\r\nSend Usage = FALSE\r\n");

    // Dropping everything in memory imitates a second start, with the saved file as the only
    // source.
    Setting_FreeAll();
    ASSERT_EQ(Entr_LoadSettings(nullptr), kStatusOk);
    ASSERT_EQ(Entr_SaveSettings(nullptr), kStatusOk);
    // Compares the whole file, so a repeated move or a mere change of order would fail too.
    EXPECT_EQ(ReadFile(file), first);
    EXPECT_EQ(Text(Setting_GetString("File", "Path")), old_folder);
}

TEST_F(FrameworkSettings, FirstRunConnectsSecurely) {
    ASSERT_EQ(Entr_LoadSettings(nullptr), kStatusOk);
    EXPECT_STREQ(Setting_GetString("Communication", "Internet Secure Connection"), "TRUE");
    // Stores the value that already applies by default; saving must still write no line for it.
    ASSERT_EQ(Setting_SetString("Communication", "Internet Secure Connection", "TRUE"), 1);
    ASSERT_EQ(Entr_SaveSettings(nullptr), kStatusOk);
    EXPECT_EQ(ReadFile(prog_ + "/tolvanes.ini"), "") << "a default is never saved";
}

TEST_F(FrameworkSettings, LegacyFoldersOfDriveLettersAreNeverTaken) {
    // A folder that the old release's candidate would name relative to the current folder.
    const std::string cwd = MakeTempDir("cwd");
    // On this platform "C:" is an ordinary folder name, so a drive-letter path is relative and
    // would be found below the current folder.
    const std::string legacy = cwd + "/C:/My Documents/QMK Systems/Tolvane";
    std::error_code ec;
    ASSERT_TRUE(std::filesystem::create_directories(legacy, ec)) << ec.message();
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    // The stored folder does not exist, yet it must be kept and not exchanged for the legacy
    // folder that does.
    qmk_test::WriteFile(prog_ + "/tolvanes.ini", "[File]\r\nPath = /nonexistent/portfolios\r\n");
    // The result is held back until the working directory is restored; a failing ASSERT leaves the
    // test at once and would strand later tests in the temporary folder.
    const StatusCode rc = Entr_LoadSettings(nullptr);
    ASSERT_EQ(chdir(saved), 0);
    ASSERT_EQ(rc, kStatusOk);
    EXPECT_STREQ(Setting_GetString("File", "Path"), "/nonexistent/portfolios");
}

}  // namespace
