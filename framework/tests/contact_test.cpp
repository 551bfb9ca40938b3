// The contact dialog: the texts support asks for, "[Hidden]" for an unnamed user, and the
// help-request mail opened with the desktop's handler.
#include "foundation/appl.h"
#include "foundation/os_version.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "framework/about.h"
#include "framework/framework_res.h"
#include "framework/maker_support.h"
#include "framework/tests/dpi_override.h"
#include "framework/user_dialogs.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

using namespace plat::res;
namespace test = plat::test;

namespace {

// Starts every case from the same state: 96 dpi, the framework's resources registered, a known
// application identity, an empty settings store and no enterprise user. A case then calls
// Configure for the account and user settings before it reads a text or opens a dialog.
class ContactTest : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        FrameworkRes_Register();
        Appl_RegisterFolderAliases();
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane Estate", "Tolvane", "9.2.0", "9.2", "",
                                   nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr),
                  kStatusOk);
        // Fresh settings and nobody logged in, whatever an earlier case left.
        Setting_FreeAll();
        // The store must exist before Configure can install anything into it, so a failed creation
        // stops the case here.
        ASSERT_EQ(Setting_Create(), 1);
        Appl_SetEnterpriseUser("");
    }
    void TearDown() override { Setting_FreeAll(); }

    // Installs the three settings the contact texts are built from. It may run several times in
    // one case. A fatal assertion in here leaves only this helper, so the calling test carries on
    // with its failure already recorded.
    void Configure(const char* user_name, const char* code, const char* company) {
        ASSERT_EQ(Setting_InstallDefaults("Privacy", {{"User Name", user_name}}), 1);
        ASSERT_EQ(Setting_InstallDefaults("Communication",
                                          {{"Account Code", code}, {"Account Company", company}}),
                  1);
    }
};

TEST_F(ContactTest, UserTextFromEnterpriseUserAndUserName) {
    // The rows without an enterprise user come first: a row's log-in stays for the next rows.
    struct Row {
        const char* name;
        const char* login;  // null: none logged in
        const char* user_name;
        const char* expected;
    } rows[] = {
        {"nobody and no name", nullptr, "", "[Hidden]"},
        {"name only", nullptr, "jdoe", "jdoe"},
        {"enterprise user and name", "Ann", "jdoe", "Ann / jdoe"},
        {"enterprise user only", "Ann", "", "Ann"},
    };
    // The first two rows run with the empty user from SetUp. From the third row on "Ann" is logged
    // in, so "Ann" with "jdoe" gives "Ann / jdoe", and with an empty name the separator goes too.
    for (const Row& row : rows) {
        if (row.login) Appl_SetEnterpriseUser(row.login);
        // Configure replaces the previous row's user name; the expected texts hold only if a later
        // default wins over an earlier one.
        Configure(row.user_name, "AC-7", "Smith & Co");
        EXPECT_EQ(CContact::GetInfo().user, row.expected) << row.name;
    }
}

TEST_F(ContactTest, DialogShowsSupportAndSystemTexts) {
    Configure("jdoe", "AC-7", "Smith & Co");
    // The version comes from the running system, so the expected text is built from it here
    // instead of being written out.
    int major = 0;
    int minor = 0;
    Os_GetVersionNumbers(&major, &minor);
    const std::string system =
        std::string("Linux (") + std::to_string(major) + "." + std::to_string(minor) + ")";
    // The script is handed over before DoModal, which blocks until the dialog ends. It therefore
    // has to close the dialog itself, here with OK.
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Contact Us");
        EXPECT_EQ(c.item(kContactPhone).text(), kSupportPhone);
        EXPECT_EQ(c.item(kContactMail).text(), kSupportMail);
        EXPECT_EQ(c.item(kContactAccount).text(), "AC-7");
        EXPECT_EQ(c.item(kContactUser).text(), "jdoe");
        EXPECT_EQ(c.item(kContactSerial).text(), Sys_GetVolumeSerial("/"));
        EXPECT_EQ(c.item(kContactSystem).text(), system);
        EXPECT_EQ(c.item(kContactSoftware).text(), "Tolvane Estate 9.2");
        c.item(IDOK).click();
    });
    CContact dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(ContactTest, HelpRequestMailOpensWithTheDesktopHandler) {
    Configure("j&d doe", "AC-7", "Smith & Co");
    const std::string bin = qmk_test::MakeTempDir("bin");
    const std::string record = bin + "/xdg-open.args";
    qmk_test::WriteFile(bin + "/xdg-open",
                        "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record + "'\nexit 0\n");
    // Without the execute bit the search through PATH would pass over the script.
    chmod((bin + "/xdg-open").c_str(), 0755);
    // The temporary folder comes first so that its xdg-open is found before an installed one; the
    // system folders stay for the other commands.
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
    test::ExpectModal([](test::ModalCtx& c) { c.item(kContactSendMail).click(); });
    CContact dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);  // the button ends the dialog as OK does
    // Read as soon as DoModal returns, so the handler has to have written its record by then.
    const std::string link = qmk_test::ReadFile(record);
    // The user's "&" must arrive as %26, since a bare one would end the body field of the link;
    // the blank becomes %20. The comparison stops before the serial number, which differs between
    // machines.
    const std::string start = std::string("mailto:") + kSupportMail +
                              "?subject=Help Request&body=[Please describe your problem here.]"
                              "%0D%0A%0D%0AAccount Code: AC-7%0D%0AWindows User: j%26d%20doe"
                              "%0D%0ASerial Number: ";
    EXPECT_EQ(link.substr(0, start.size()), start) << link;
    // The line feed at the end comes from the script's printf, so finding it shows that the
    // application line closes the link.
    EXPECT_NE(link.find("%0D%0AApplication: Tolvane%20Estate%209.2\n"), std::string::npos) << link;
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(ContactTest, AboutShowsTheAccountLine) {
    Configure("", "AC-7", "Smith & Co");
    // The ampersand is doubled because a single one in a label marks the next letter as its
    // shortcut and isn't drawn.
    EXPECT_EQ(CAbout::AccountLine(), "Smith && Co (AC-7)");
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.item(kAboutAccount).text(), "Smith && Co (AC-7)");
        c.item(IDOK).click();
    });
    EXPECT_EQ(CAbout().Run(kAboutLogo, 0), 0);
    EXPECT_TRUE(test::TakeFailures().empty());
}

}  // namespace
