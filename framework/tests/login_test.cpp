// The enterprise log-in step and its dialog, and the identity dialog: command-line log-ins
// without a dialog, the dialog's presets, focus and field rules, retries with the
// administrator's contact, and what the identity dialog shows.
#include "framework/login.h"

#include "foundation/appl.h"
#include "foundation/entr.h"
#include "foundation/registry.h"
#include "foundation/settings.h"
#include "framework/framework_res.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <sys/stat.h>

#include <string>
#include <vector>

using namespace plat::res;
namespace test = plat::test;

namespace {

// Ends each line with CR LF, the last one included.
std::string Ini(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

// Tells which user file is loaded, since "Probe"/"K" is set in those files alone. The text for
// null lets EXPECT_STREQ compare and print a missing value like any other.
const char* Probe() {
    const char* value = Setting_GetString("Probe", "K");
    return value ? value : "(absent)";
}

// A program folder holding the enterprise file; users Ann (hashed password, group Sales) and
// bob (an old clear password), each with a user file that sets "Probe"/"K".
class LoginTest : public testing::Test {
protected:
    // Builds the folders and user files but not the enterprise file, which each test writes itself
    // because the users and the contact differ. The temporary root acts as program folder, and the
    // enterprise file points from there to the data folder.
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        FrameworkRes_Register();
        root_ = qmk_test::MakeTempDir("login");
        data_ = root_ + "/data";
        mkdir(data_.c_str(), 0700);
        Appl_RegisterFolderAliases();
        Appl_SetProgramFolder(root_.c_str());
        // The product name contains '&' on purpose of the checks below: captions show it single,
        // while message text carries it doubled. A failed assertion here ends the test before its
        // body runs.
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane & Co", "Tolvane", "9.2.0", "9.2", "",
                                   nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr),
                  kStatusOk);
        // The file name is the user's name and the values differ, so Probe() can tell Ann's
        // settings from bob's.
        qmk_test::WriteFile(data_ + "/Ann.tvu", Ini({"[Probe]", "K = ann"}));
        qmk_test::WriteFile(data_ + "/bob.tvu", Ini({"[Probe]", "K = bob"}));
    }
    // Drops the settings layers, so values loaded by one test cannot satisfy a check in the next.
    void TearDown() override { Setting_FreeAll(); }

    // Replaces the whole enterprise file, so a test can call it again for each row. Without users
    // the file has just the installation section, and LogIn then has nobody to check. An empty
    // contact still writes the key, with no value.
    void WriteEnterprise(bool with_users, const std::string& contact = "help desk 555-0100") {
        std::vector<std::string> lines = {"[Enterprise.Install]", "Data = " + data_,
                                          "Name = Smith & Sons", "Admin = Pat Admin",
                                          "Contact = " + contact};
        if (with_users) {
            // Ann refers to her group as "sales" while the section is spelt "Sales", so the lookup
            // has to ignore letter case. bob has neither a display name nor a group.
            const std::vector<std::string> users = {"[Enterprise.Group.Sales]",
                                                    "Name = Sales & Trading",
                                                    "[Enterprise.User.Ann]",
                                                    "Name = Ann Smith",
                                                    "Pass = " + Entr_HashPassword("Secret1"),
                                                    "Group = sales",
                                                    "[Enterprise.User.bob]",
                                                    "Pass = clear2"};
            lines.insert(lines.end(), users.begin(), users.end());
        }
        qmk_test::WriteFile(root_ + "/qmk_entr.ini", Ini(lines));
    }

    std::string root_, data_;
};

// With no users in the file, LogIn succeeds whatever name and password it gets, and nobody becomes
// the enterprise user.
TEST_F(LoginTest, WithoutUsersNoDialogAndSettingsForNobody) {
    WriteEnterprise(false);
    // Starts filled to show that LogIn empties the contact on success too.
    std::string contact = "left over";
    EXPECT_EQ(CLogin::LogIn("Ann", "wrong", &contact), kStatusOk);
    EXPECT_EQ(Appl_GetEnterpriseUser(), nullptr);
    EXPECT_EQ(contact, "");
    // The layers of the run exist: the framework defaults are there.
    EXPECT_NE(Setting_GetString("Privacy", "Send User"), nullptr);
    // Ann's file exists and her name was passed, yet her settings must not be loaded, because she
    // was not logged in.
    EXPECT_STREQ(Probe(), "(absent)");
}

// A given user name means no dialog, even with an empty password. A refusal here returns
// kStatusUserAbort and no contact, whereas a mismatch typed into the dialog returns
// kStatusBadArgument. User names match in any letter case and come back as spelt in the file, so
// "aNN" gives "Ann"; "secret1" does not match "Secret1".
TEST_F(LoginTest, CommandLineLogInChecksWithoutDialog) {
    struct Row {
        const char* name;
        const char* user;
        const char* password;
        StatusCode expected;
        const char* user_after;  // null: nobody
        const char* probe;
    } rows[] = {
        {"hashed password, other letter case", "aNN", "Secret1", kStatusOk, "Ann", "ann"},
        {"old clear password", "BOB", "clear2", kStatusOk, "bob", "bob"},
        {"wrong password ends quietly", "Ann", "secret1", kStatusUserAbort, nullptr, "(absent)"},
        {"empty password is checked too", "Ann", "", kStatusUserAbort, nullptr, "(absent)"},
        {"unknown user", "Zed", "Secret1", kStatusUserAbort, nullptr, "(absent)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Forgets the user logged in by the row before, so each row starts with nobody.
        Appl_SetEnterpriseUser(nullptr);
        WriteEnterprise(true);
        std::string contact;
        EXPECT_EQ(CLogin::LogIn(row.user, row.password, &contact), row.expected);
        if (row.user_after) {
            EXPECT_STREQ(Appl_GetEnterpriseUser(), row.user_after);
        }
        // The wrong-password row directly follows bob's success with no clean-up of settings
        // between them, so "(absent)" there also shows that a refused log-in removes layers loaded
        // earlier.
        EXPECT_STREQ(Probe(), row.probe);
        EXPECT_EQ(contact, "");
        if (row.expected != kStatusOk) {
            // A refused log-in leaves no settings layers behind.
            EXPECT_EQ(Setting_GetString("Privacy", "Send User"), nullptr);
        }
    }
    EXPECT_TRUE(test::TakeFailures().empty());  // no dialog was opened
}

// The user field is filled from the stored profile name, or from the network user name if none is
// stored, cut to 16 characters. Focus goes to the password when a name is present and to the user
// field when the network name is empty.
TEST_F(LoginTest, DialogPresetsAndFocus) {
    struct Row {
        const char* name;
        const char* profile;  // null: none stored
        std::string expected_user;
        int focus_id;
    } rows[] = {
        {"last user from the profile", "Ann", "Ann", kLoginPassword},
        {"long profile user cut to 16", "abcdefghijklmnopqrstu", "abcdefghijklmnop",
         kLoginPassword},
        {"network user name", nullptr, std::string(Entr_GetNetworkUserName()).substr(0, 16),
         *Entr_GetNetworkUserName() ? kLoginPassword : kLoginUser},
    };
    WriteEnterprise(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The null of the last row removes the stored name, which is what makes the dialog fall
        // back to the network name.
        ASSERT_EQ(Reg_WriteProfileString("Enterprise", "User", row.profile), 1);
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Tolvane & Co Login");
            EXPECT_EQ(c.item(kLoginUser).text(), row.expected_user);
            EXPECT_EQ(c.item(kLoginPassword).text(), "");
            // focusWidget() reports the child that holds or would receive the focus, so the check
            // works even if the test window is not the active one.
            QWidget* focus = c.window->focusWidget();
            EXPECT_EQ(focus, c.item(row.focus_id).widget());
            c.item(IDCANCEL).click();
        });
        std::string contact;
        // Empty strings open the dialog just as null pointers do in the tests below. Cancel ends
        // the log-in with nobody set.
        EXPECT_EQ(CLogin::LogIn("", "", &contact), kStatusUserAbort);
        EXPECT_EQ(Appl_GetEnterpriseUser(), nullptr);
    }
    EXPECT_TRUE(test::TakeFailures().empty());
}

// One dialog is expected per call, so a mismatch goes back to the caller instead of asking again
// inside LogIn. The contact text joins the Admin and Contact values with " at ", and is the
// admin's name alone when Contact is empty.
TEST_F(LoginTest, TypedLogInAndMismatchWithContact) {
    struct Row {
        const char* name;
        std::string contact_setting;
        const char* user;
        const char* password;
        StatusCode expected;
        const char* contact;
    } rows[] = {
        {"mismatch names admin and contact", "help desk 555-0100", "Ann", "nope",
         kStatusBadArgument, "Pat Admin at help desk 555-0100"},
        {"mismatch without contact names the admin alone", "", "bob", "clear3", kStatusBadArgument,
         "Pat Admin"},
        {"match in other letter case", "", "ANN", "Secret1", kStatusOk, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteEnterprise(true, row.contact_setting);
        // Removes any stored name, so the preset does not depend on what an earlier test wrote to
        // the profile.
        ASSERT_EQ(Reg_WriteProfileString("Enterprise", "User", nullptr), 1);
        test::ExpectModal([&](test::ModalCtx& c) {
            // setText replaces the preset name, so the typed values alone decide the outcome.
            c.item(kLoginUser).setText(row.user);
            c.item(kLoginPassword).setText(row.password);
            c.item(IDOK).click();
        });
        // Filled beforehand because both outcomes must overwrite it: a mismatch with the
        // administrator's text, a match with an empty string.
        std::string contact = "stale";
        EXPECT_EQ(CLogin::LogIn(nullptr, nullptr, &contact), row.expected);
        EXPECT_EQ(contact, row.contact);
        // The expected user and probe are fixed to Ann, since hers is the one matching row. A
        // matching row for another user would need its own expected values.
        if (row.expected == kStatusOk) {
            EXPECT_STREQ(Appl_GetEnterpriseUser(), "Ann");
            EXPECT_STREQ(Probe(), "ann");
        } else {
            EXPECT_EQ(Appl_GetEnterpriseUser(), nullptr);
            // A null framework default shows that a mismatch leaves no settings layers loaded, not
            // just no user file.
            EXPECT_EQ(Setting_GetString("Privacy", "Send User"), nullptr);
        }
    }
    EXPECT_TRUE(test::TakeFailures().empty());
}

// type() is used where the field rules matter. From "a-n.n 1_!" the letters and the digit remain,
// giving "ann1"; 20 more letters would make 24, but the field stops at 16. The password stops at
// 32 of the 40 characters typed.
TEST_F(LoginTest, FieldsTakeOnlyLettersAndDigitsWithinTheirLengths) {
    WriteEnterprise(true);
    test::ExpectModal([&](test::ModalCtx& c) {
        // Clears the preset name first, or its characters would be part of the text compared
        // below.
        c.item(kLoginUser).setText("");
        c.item(kLoginUser).type("a-n.n 1_!");
        EXPECT_EQ(c.item(kLoginUser).text(), "ann1");
        c.item(kLoginUser).type("abcdefghijklmnopqrst");
        EXPECT_EQ(c.item(kLoginUser).text().size(), 16u);
        c.item(kLoginPassword).type(std::string(40, 'x'));
        EXPECT_EQ(c.item(kLoginPassword).text().size(), 32u);
        c.item(IDCANCEL).click();
    });
    // The contact pointer may be null when the caller has no use for the text.
    EXPECT_EQ(CLogin::LogIn(nullptr, nullptr, nullptr), kStatusUserAbort);
    EXPECT_TRUE(test::TakeFailures().empty());
}

// No log-in is made here, so Show() opens the message box in place of the identity dialog and
// returns kStatusBadArgument. The template id tells the two dialogs apart.
TEST_F(LoginTest, IdentityWithoutUserIsAnError) {
    WriteEnterprise(true);
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.template_id, kDlgInteraction);
        EXPECT_EQ(c.item(kInteractionText).text(),
                  "Tolvane && Co is not running in enterprise mode!");
        c.end(IDCANCEL);
    });
    EXPECT_EQ(CIdentity::Show(), kStatusBadArgument);
    // Reports each recorded failure with its text, which says more than a failed check for an
    // empty list.
    for (const std::string& f : test::TakeFailures()) ADD_FAILURE() << f;
}

// User and group appear as the display name followed by the section's own spelling in brackets:
// "ann" becomes "Ann Smith (Ann)", and the group stored as "sales" becomes "(Sales)". An '&' in a
// value arrives doubled in the control text.
TEST_F(LoginTest, IdentityShowsUserGroupAndInstallation) {
    struct Row {
        const char* name;
        std::string contact;
        bool contact_shown;
    } rows[] = {
        {"with contact", "Desk & Co", true},
        {"without contact", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteEnterprise(true, row.contact);
        // Has to succeed before the dialog is expected: without a user, Show() opens the message
        // box instead, and the handler would be looking for controls of the wrong dialog.
        ASSERT_EQ(CLogin::LogIn("ann", "Secret1", nullptr), kStatusOk);
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Identity");
            EXPECT_EQ(c.item(kIdentityUser).text(), "Ann Smith (Ann)");
            EXPECT_EQ(c.item(kIdentityGroup).text(), "Sales && Trading (Sales)");
            EXPECT_EQ(c.item(kIdentityInstall).text(), "Smith && Sons");
            EXPECT_EQ(c.item(kIdentityAdmin).text(), "Pat Admin");
            // The contact and its label are shown or hidden together, so an empty contact leaves
            // no lone label behind.
            EXPECT_EQ(c.item(kIdentityContact).isVisible(), row.contact_shown);
            EXPECT_EQ(c.item(kIdentityContactLabel).isVisible(), row.contact_shown);
            if (row.contact_shown) {
                EXPECT_EQ(c.item(kIdentityContact).text(), "Desk && Co");
            }
            c.item(IDOK).click();
        });
        EXPECT_EQ(CIdentity::Show(), kStatusOk);
    }
    EXPECT_TRUE(test::TakeFailures().empty());
}

}  // namespace
