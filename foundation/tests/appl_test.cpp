/*
 * Exercises the process-wide identity of a program and what follows from it: cut names, derived
 * folders, the sample copy, the openers for web addresses and documents, and the order of the
 * settings callbacks. Apart from the folder aliases, the cases set an identity and then read it
 * back or act on it. Outside programs are replaced by scripts placed first on the PATH, whose
 * logged arguments are compared. The fixture renews the program folder, frees the settings and
 * restores the PATH, while registry values, identity and callbacks outlive a case, so cases that
 * depend on these set or clear them themselves.
 */
#include "foundation/appl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/folder_alias.h"
#include "foundation/framework_settings.h"
#include "foundation/path_files.h"
#include "foundation/registry.h"
#include "foundation/settings.h"
#include "platform/core/folders.h"
#include "testsupport/test_env.h"

namespace {

using qmk_test::MakeTempDir;
using qmk_test::ReadFile;
using qmk_test::WriteFile;

// Fixes the names and versions the cases share and leaves the save callback, menu bitmaps and
// indicators null. The long version "9.2.0" and the file type "QMK Portfolio" reappear in expected
// results below.
StatusCode SetIdentity(int kind, const char* help, const char* extension, const char* web,
                       const char* sample, ApplDefaultsFn defaults = nullptr,
                       ApplMigrateFn migrate = nullptr) {
    return Appl_SetIdentity(kind, "Tolvane Estate", "Tolvane", "9.2.0", "9.2",
                            "Copyright QMK Systems", help, extension, "QMK Portfolio", defaults,
                            migrate, nullptr, web, sample, nullptr, nullptr);
}

// A folder first on the PATH holding fake programs that write their arguments, one per line,
// into a file and end with a chosen code.
class FakePrograms {
public:
    // Puts the folder in front of the current PATH, so a fake wins over an installed program of
    // the same name. Nothing here takes it off again: ApplTest::TearDown restores the PATH, and
    // several objects made in one case stack their folders.
    FakePrograms() : dir_(MakeTempDir("bin")) {
        const char* path = std::getenv("PATH");
        setenv("PATH", (dir_ + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    }
    // The script appends, so the log gathers the arguments of all runs and an unchanged log proves
    // that no further run with arguments happened. Printing each argument on its own line shows
    // where arguments were split: "a b" passed whole gives one line, passed as two gives two.
    void Add(const std::string& name, int exit_code) {
        const std::string script =
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + Log(name) +
            "'\nexit " + std::to_string(exit_code) + "\n";
        WriteFile(dir_ + "/" + name, script);
        chmod((dir_ + "/" + name).c_str(), 0755);
    }
    std::string Log(const std::string& name) const { return dir_ + "/" + name + ".args"; }
    // The cases expect "" for a program that never ran, when no log file exists.
    std::string Args(const std::string& name) const { return ReadFile(Log(name)); }

private:
    std::string dir_;
};

class ApplTest : public ::testing::Test {
protected:
    // Saves the PATH before a case can change it, and sets the program folder ahead of the
    // identity, because help file, data folder and sample source are expected relative to it.
    void SetUp() override {
        const char* path = std::getenv("PATH");
        path_ = path ? path : "";
        prog_ = MakeTempDir("prog");
        Appl_RegisterFolderAliases();
        Appl_SetProgramFolder(prog_.c_str());
    }
    // Runs also after a failed ASSERT, so a case that stops halfway leaves neither its settings
    // nor its fake programs to the next one.
    void TearDown() override {
        Setting_FreeAll();
        setenv("PATH", path_.c_str(), 1);  // cases put fake programs first or empty it
    }
    std::string prog_;
    std::string path_;
};

TEST_F(ApplTest, FolderAliasesNameTheXdgFolders) {
    const std::string root = qmk_test::TempRoot();
    struct Case {
        const char* alias;
        std::string folder;
    };
    // The expected paths come from the test environment's own variables, so the aliases must
    // follow the XDG settings in force. The temporary folder carries the user id, for instance
    // "/qmk-1000" below TMPDIR for user 1000.
    const Case cases[] = {
        {"<Desktop>", root + "/home/Desktop"},
        {"<My Documents>", root + "/home/Documents"},
        {"<Application Data>", std::getenv("XDG_CONFIG_HOME")},
        {"<Local Application Data>", std::getenv("XDG_DATA_HOME")},
        {"<Temporary Files>",
         std::string(std::getenv("TMPDIR")) + "/qmk-" + std::to_string(getuid())},
        {"<Program Files>", plat::InstallPrefix()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(Path_Expand(c.alias)), c.folder) << c.alias;
    }
}

TEST_F(ApplTest, IdentityKeepsNamesAndCutsThemToTheirFields) {
    const std::string long_name(50, 'n');
    const int indicators[] = {59137, 59138, -1};
    ASSERT_EQ(Appl_SetIdentity(kApplGift, long_name.c_str(), "Brismel", "9.2.0", "9.2",
                               std::string(200, 'c').c_str(), nullptr, "qmkx", "QMK Portfolio",
                               nullptr, nullptr, nullptr, std::string(600, 'w').c_str(), nullptr,
                               nullptr, indicators),
              kStatusOk);
    EXPECT_EQ(Appl_GetKind(), kApplGift);
    EXPECT_EQ(std::string(Appl_GetProductName()), std::string(35, 'n'));
    EXPECT_STREQ(Appl_GetShortName(), "Brismel");
    EXPECT_STREQ(Appl_GetVersion(0), "9.2.0");
    EXPECT_STREQ(Appl_GetVersion(1), "9.2");
    // Index 0 gives the long version; 1 and the out-of-range 7 both give the short one.
    EXPECT_STREQ(Appl_GetVersion(7), "9.2");
    EXPECT_EQ(std::string(Appl_GetCopyright()).size(), 135u);
    EXPECT_STREQ(Appl_GetFileExtension(), "qmk");
    EXPECT_EQ(std::string(Appl_GetWebAddress(0)).size(), 515u);
    // Compares pointers, not contents: the list is kept by reference, so a caller must keep its
    // array alive as long as the identity is used.
    EXPECT_EQ(Appl_GetIndicators(), indicators);
    EXPECT_EQ(Appl_GetMenuBitmapIds(), nullptr);
    EXPECT_EQ(std::string(Appl_GetProgramFolder()), prog_);
    EXPECT_STREQ(Appl_GetHelpFile(), "");
    EXPECT_EQ(Appl_GetSampleFile(), nullptr);
}

// The first check for a null user holds only while no earlier case in the process has set one,
// since the fixture does not reset it.
TEST_F(ApplTest, DocumentTypeAndEnterpriseUser) {
    ASSERT_EQ(SetIdentity(kApplChanges, nullptr, nullptr, nullptr, nullptr), kStatusOk);
    EXPECT_EQ(Appl_CheckDocumentType(), kStatusBadArgument);
    EXPECT_STREQ(Appl_GetFileTypeName(), "") << "read only with an extension";
    EXPECT_EQ(Appl_GetEnterpriseUser(), nullptr) << "null, not empty, before a log-in";
    Appl_SetEnterpriseUser(nullptr);
    EXPECT_EQ(Appl_GetEnterpriseUser(), nullptr);
    Appl_SetEnterpriseUser("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // The 26 letters are cut after W, the 23rd.
    EXPECT_STREQ(Appl_GetEnterpriseUser(), "ABCDEFGHIJKLMNOPQRSTUVW");

    ASSERT_EQ(SetIdentity(kApplEstate, nullptr, "qmk", nullptr, nullptr), kStatusOk);
    EXPECT_EQ(Appl_CheckDocumentType(), kStatusOk);
    EXPECT_STREQ(Appl_GetFileTypeName(), "QMK Portfolio");
}

TEST_F(ApplTest, HelpFileJoinsTheProgramFolderUnlessAbsolute) {
    const std::string home = plat::HomeFolder();
    struct Case {
        const char* given;
        std::string expected;
    };
    // Backslashes become slashes before the path is judged, and "~" is expanded to the home folder
    // and so counts as absolute.
    const Case cases[] = {
        {"qmk.hlp", prog_ + "/qmk.hlp"},
        {"help\\qmk.hlp", prog_ + "/help/qmk.hlp"},
        {"/usr/share/help/qmk.hlp", "/usr/share/help/qmk.hlp"},
        {"~/qmk.hlp", home + "/qmk.hlp"},
        {"C:\\QMK\\qmk.hlp", prog_ + "/C:/QMK/qmk.hlp"},  // a drive letter is no root here
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetIdentity(kApplEstate, c.given, "qmk", nullptr, nullptr), kStatusOk);
        EXPECT_EQ(std::string(Appl_GetHelpFile()), c.expected) << c.given;
    }
}

TEST_F(ApplTest, DataFolderDependsOnWhereTheProgramLies) {
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(config + "/QMK Systems");  // an earlier case may have made it
    struct Case {
        std::string program_folder;
        std::string data_folder;
    };
    // A program below /opt or /usr gets the user's configuration folder, any other row its own
    // folder. "/optional/qmk" guards the comparison: it begins with the letters "/opt" but does
    // not lie in that folder.
    const Case cases[] = {
        {prog_, prog_},
        {"/opt/qmk-test-not-installed/bin", config + "/QMK Systems"},
        {"/usr/local/lib/qmk-test-not-installed", config + "/QMK Systems"},
        {"/optional/qmk", "/optional/qmk"},
    };
    for (const Case& c : cases) {
        Appl_SetProgramFolder(c.program_folder.c_str());
        ASSERT_EQ(SetIdentity(kApplEstate, nullptr, "qmk", nullptr, nullptr), kStatusOk);
        EXPECT_EQ(std::string(Appl_GetDataFolder()), c.data_folder) << c.program_folder;
        // The folder must also arrive in the settings as the default of "Enterprise.Install",
        // "Data". Each pass builds and frees its own store, so a value from the previous row
        // cannot satisfy the check.
        ASSERT_EQ(Setting_Create(), 1);
        ASSERT_EQ(Setting_InstallFrameworkDefaults(), kStatusOk);
        EXPECT_EQ(std::string(Setting_GetString("Enterprise.Install", "Data")), c.data_folder);
        Setting_FreeAll();
    }
    EXPECT_FALSE(Path_IsFolder((config + "/QMK Systems").c_str())) << "not created here";
}

TEST_F(ApplTest, SampleIsCopiedWholeOnceAndNeverRefreshed) {
    std::string sample;
    // Growing multiples ("0,7919,15838,") keep the content from repeating, so a block lost,
    // doubled or swapped while copying would show in the comparison.
    for (int i = 0; sample.size() < 200000; ++i) sample += std::to_string(i * 7919) + ",";
    WriteFile(prog_ + "/sample.qmk", sample);
    ASSERT_EQ(SetIdentity(kApplEstate, nullptr, "qmk", nullptr, "sample.qmk"), kStatusOk);
    const std::string target = qmk_test::TempRoot() + "/home/Documents/QMK Systems/sample.qmk";
    ASSERT_NE(Appl_GetSampleFile(), nullptr);
    EXPECT_EQ(std::string(Appl_GetSampleFile()), target);
    EXPECT_EQ(ReadFile(target), sample) << "a copy beyond 65,536 bytes arrives complete";

    WriteFile(prog_ + "/sample.qmk", "newer sample");
    ASSERT_EQ(SetIdentity(kApplEstate, nullptr, "qmk", nullptr, "sample.qmk"), kStatusOk);
    EXPECT_EQ(ReadFile(target), sample) << "the user's copy is kept";

    // A missing source does not make setting the identity fail; callers have to test whether the
    // file exists before opening it.
    ASSERT_EQ(SetIdentity(kApplEstate, nullptr, "qmk", nullptr, "missing.qmk"), kStatusOk);
    ASSERT_NE(Appl_GetSampleFile(), nullptr) << "the path is recorded without a copy";
    EXPECT_FALSE(File_Exists(Appl_GetSampleFile()));
}

TEST_F(ApplTest, WebAddressCarriesTheVersion) {
    ASSERT_EQ(SetIdentity(kApplEstate, nullptr, "qmk", "https://example.test/tolvane", nullptr),
              kStatusOk);
    EXPECT_STREQ(Appl_GetWebAddress(0), "https://example.test/tolvane");
    // The long version is appended, not the short "9.2".
    EXPECT_STREQ(Appl_GetWebAddress(1), "https://example.test/tolvane?VERSION=9.2.0");
}

// The command is found in two steps: the value of ".htm" names the class "htmlfile", whose
// shell\open\command holds the command line. The fake xdg-open makes the last row independent of
// whether the machine has a desktop.
TEST_F(ApplTest, BrowserCommandComesFromTheRegistryOrTheDesktop) {
    FakePrograms bin;
    bin.Add("xdg-open", 0);
    ASSERT_EQ(Reg_SetValue("HKEY_CLASSES_ROOT\\.htm", nullptr, "htmlfile"), 1);
    struct Case {
        const char* name;
        const char* command;  // null: no registration
        const char* address;
        std::string expected;
    };
    const std::string web = "https://example.test/t?VERSION=9.2.0";
    // Any "%" in the command stops the address from being appended, even when there is no %1 to
    // replace: "browser %2" comes back without the address. A null address stands for the web
    // address including its version, as the fourth row shows.
    const Case cases[] = {
        {"every %1 replaced", "\"/opt/My Browser/run\" -new %1 --ref=%1", "http://a.test",
         "\"/opt/My Browser/run\" -new http://a.test --ref=http://a.test"},
        {"% without %1 unchanged", "browser %2", "http://a.test", "browser %2"},
        {"no % appends the address", "browser", "http://a.test", "browser http://a.test"},
        {"null is the web address", "browser", nullptr, "browser " + web},
        {"no registration: the desktop opener", nullptr, "http://a.test", "xdg-open http://a.test"},
    };
    for (const Case& c : cases) {
        const char* key = "HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command";
        if (c.command) {
            ASSERT_EQ(Reg_SetValue(key, nullptr, c.command), 1);
        } else {
            // Removes only the command and leaves ".htm" pointing to "htmlfile", so a class
            // without a command must also lead to the desktop opener.
            ASSERT_EQ(Reg_DeleteValue(key, nullptr), 1);
        }
        ASSERT_EQ(SetIdentity(kApplEstate, nullptr, "qmk", "https://example.test/t", nullptr),
                  kStatusOk);
        EXPECT_EQ(std::string(Appl_GetBrowserCommand(c.address)), c.expected) << c.name;
    }
}

TEST_F(ApplTest, NoBrowserWithoutRegistrationOrOpener) {
    (void)Reg_DeleteValue("HKEY_CLASSES_ROOT\\.htm", nullptr);  // an earlier case may register one
    // An empty folder as the whole PATH hides any xdg-open installed on the machine.
    setenv("PATH", MakeTempDir("empty-bin").c_str(), 1);
    ASSERT_EQ(SetIdentity(kApplEstate, nullptr, "qmk", "https://example.test", nullptr), kStatusOk);
    EXPECT_STREQ(Appl_GetBrowserCommand(nullptr), "");
    EXPECT_EQ(Appl_StartBrowser(nullptr), 0);
    EXPECT_EQ(Appl_ShellOpen("/tmp/some.pdf"), 0);
}

TEST_F(ApplTest, BrowserGetsTheAddressAsOneArgumentWithoutAShell) {
    FakePrograms bin;
    bin.Add("fakebrowser", 0);
    ASSERT_EQ(Reg_SetValue("HKEY_CLASSES_ROOT\\.htm", nullptr, "htmlfile"), 1);
    ASSERT_EQ(Reg_SetValue("HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command", nullptr,
                           "fakebrowser --url=%1"),
              1);
    ASSERT_EQ(SetIdentity(kApplEstate, nullptr, "qmk", "https://example.test", nullptr), kStatusOk);
    const std::string marker = qmk_test::TempRoot() + "/tmp/injected";
    // The blank, ";", "&" and "$(id)" would each mean something to a shell. One logged line with
    // the text unchanged shows that the address went straight into the argument list, and the
    // absent marker file that no "touch" ran.
    const std::string address = "http://a.test/?q=a b;touch " + marker + "&x=$(id)";
    EXPECT_EQ(Appl_StartBrowser(address.c_str()), 1);
    // The log is read at once, so this relies on the call returning only after the program has
    // written it.
    EXPECT_EQ(bin.Args("fakebrowser"), "--url=" + address + "\n");
    EXPECT_FALSE(File_Exists(marker.c_str()));
    EXPECT_EQ(Appl_StartBrowser("--help"), 0) << "an address may not become an option";
    // Still the single line of the first call: the refused address started nothing.
    EXPECT_EQ(bin.Args("fakebrowser"), "--url=" + address + "\n");
}

TEST_F(ApplTest, ShellOpenUsesTheDesktopThenTheBrowser) {
    struct Case {
        const char* name;
        int opener_exit;  // -1: no opener on the PATH
        int browser_exit;
        int expected;
        const char* opener_args;
        const char* browser_args;
    };
    // The exit code decides the fallback: an opener ending with 4 hands the file to the browser,
    // and the browser's own code then gives the result. An empty argument text means the program
    // must not have been started.
    const Case cases[] = {
        {"desktop opens it", 0, 0, 1, "/srv/report.pdf\n", ""},
        {"desktop fails, browser opens it", 4, 0, 1, "/srv/report.pdf\n", "/srv/report.pdf\n"},
        {"both fail", 4, 1, 0, "/srv/report.pdf\n", "/srv/report.pdf\n"},
        {"no desktop opener", -1, 0, 1, "", "/srv/report.pdf\n"},
    };
    for (const Case& c : cases) {
        // A new folder for each row gives empty logs, and being first on the PATH it hides the
        // fakes of earlier rows.
        FakePrograms bin;
        if (c.opener_exit >= 0) bin.Add("xdg-open", c.opener_exit);
        bin.Add("fakebrowser", c.browser_exit);
        ASSERT_EQ(Reg_SetValue("HKEY_CLASSES_ROOT\\.htm", nullptr, "htmlfile"), 1);
        ASSERT_EQ(Reg_SetValue("HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command", nullptr,
                               "fakebrowser"),
                  1);
        ASSERT_EQ(SetIdentity(kApplEstate, nullptr, "qmk", nullptr, nullptr), kStatusOk);
        if (c.opener_exit < 0) {
            // Only this case's folder may hold an opener: earlier cases' folders stay on PATH.
            const char* path = std::getenv("PATH");
            std::string kept;
            // Takes the PATH apart at the colons and drops whole folders that hold an executable
            // xdg-open, including a system folder. This row's folder has none and stays, and its
            // scripts still start because they name /bin/sh by full path.
            for (std::string rest = path; !rest.empty();) {
                const size_t colon = rest.find(':');
                const std::string dir = rest.substr(0, colon);
                rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
                if (access((dir + "/xdg-open").c_str(), X_OK) == 0) continue;
                kept += (kept.empty() ? "" : ":") + dir;
            }
            setenv("PATH", kept.c_str(), 1);
        }
        EXPECT_EQ(Appl_ShellOpen("/srv/report.pdf"), c.expected) << c.name;
        EXPECT_EQ(bin.Args("xdg-open"), c.opener_args) << c.name;
        EXPECT_EQ(bin.Args("fakebrowser"), c.browser_args) << c.name;
    }
}

// A relative name beginning with "-" gets "./" in front, so the opener reads it as a file and not
// as an option. An empty name is refused.
TEST_F(ApplTest, ShellOpenKeepsADashFileAFile) {
    FakePrograms bin;
    bin.Add("xdg-open", 0);
    ASSERT_EQ(SetIdentity(kApplEstate, nullptr, "qmk", nullptr, nullptr), kStatusOk);
    EXPECT_EQ(Appl_ShellOpen("--version.qmk"), 1);
    EXPECT_EQ(bin.Args("xdg-open"), "./--version.qmk\n");
    EXPECT_EQ(Appl_ShellOpen(""), 0);
}

// The callbacks take no arguments, so they report through these two globals. The fixture does not
// reset them; a case clears what it checks beforehand.
int g_calls = 0;
std::string g_order;
StatusCode FailingDefaults() {
    ++g_calls;
    return kStatusBadConfig;
}
// Needs "Main.Maximized" to exist already, as a std::string cannot be built from null. It
// therefore works only after the framework's window defaults are installed.
StatusCode RecordingDefaults() {
    g_order += "defaults(" + std::string(Setting_GetString("Windows", "Main.Maximized")) + ") ";
    return kStatusOk;
}
StatusCode RecordingMigrate() {
    const char* old = Setting_GetString("Output", "Path");
    g_order += "migrate(" + std::string(old ? old : "") + ") ";
    return kStatusOk;
}

// The defaults callback sees "TRUE" from the framework. The migration callback sees "*UNUSED*"
// instead of the "/srv/old" stored just before, which proves that the framework's migration had
// already rewritten the path.
TEST_F(ApplTest, SettingsStepsCallTheProductAfterTheFramework) {
    g_order.clear();
    g_calls = 0;
    ASSERT_EQ(SetIdentity(kApplEstate, nullptr, "qmk", nullptr, nullptr, RecordingDefaults,
                          RecordingMigrate),
              kStatusOk);
    ASSERT_EQ(Appl_InstallDefaults(), kStatusOk);
    ASSERT_EQ(Setting_SetString("Output", "Path", "/srv/old"), 1);
    ASSERT_EQ(Appl_MigrateSettings(), kStatusOk);
    EXPECT_EQ(g_order, "defaults(TRUE) migrate(*UNUSED*) ")
        << "the window defaults come first, the framework's migration runs first";
    EXPECT_EQ(Appl_OnSaveSettings(), kStatusOk) << "no save callback is fine";

    // Empties the store so that the second installation starts afresh; the product's error code
    // must then come back unchanged after exactly one call.
    Setting_FreeAll();
    ASSERT_EQ(SetIdentity(kApplEstate, nullptr, "qmk", nullptr, nullptr, FailingDefaults),
              kStatusOk);
    EXPECT_EQ(Appl_InstallDefaults(), kStatusBadConfig);
    EXPECT_EQ(g_calls, 1);
}

// Reads what ProductDefaults stores, so "interface(set)" proves that the product's values were in
// place, not merely that the calls came in this order.
StatusCode InterfaceDefaults() {
    const char* product = Setting_GetString("Probe", "Product");
    g_order += "interface(" + std::string(product ? product : "") + ") ";
    return kStatusOk;
}
StatusCode ProductDefaults() {
    g_order += "product ";
    return Setting_InstallDefaults("Probe", {{"Product", "set"}}) ? kStatusOk : kStatusNoMemory;
}

TEST_F(ApplTest, InterfaceDefaultsRunAfterTheProductsAndStopOnItsFailure) {
    g_order.clear();
    Appl_SetInterfaceDefaults(InterfaceDefaults);
    ASSERT_EQ(SetIdentity(kApplEstate, nullptr, "qmk", nullptr, nullptr, ProductDefaults),
              kStatusOk);
    ASSERT_EQ(Appl_InstallDefaults(), kStatusOk);
    EXPECT_EQ(g_order, "product interface(set) ");
    Setting_FreeAll();
    g_calls = 0;
    // The identity keeps ProductDefaults, which succeeds, so the error can only come from the
    // interface callback.
    Appl_SetInterfaceDefaults(FailingDefaults);
    EXPECT_EQ(Appl_InstallDefaults(), kStatusBadConfig);
    EXPECT_EQ(g_calls, 1);
    // This callback is not part of the identity, so a new SetIdentity would not replace it; left
    // in place, it would make later installations of defaults fail.
    Appl_SetInterfaceDefaults(nullptr);
}

}  // namespace
