// The user-information forms: fields filled from and copied back to the contact data, the
// e-mail check that marks a malformed address and locks the lists, the lists shown by name,
// Cancel changing nothing.
#include "framework/user_dialogs.h"

#include "framework/framework_res.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPalette>
#include <QWidget>

#include <string>

using namespace plat::res;
namespace test = plat::test;

namespace {

// Drives the full and the short user-information form through modal runs. Each test queues an
// ExpectModal callback before it calls Run, which shows the form; the callback checks and edits
// the controls and ends the form with OK or Cancel, and the caller's contact is compared once Run
// has returned. Problems met by the modal harness are collected apart from the assertions, so each
// test closes by asserting that TakeFailures is empty. The fixture sets the DPI state and
// registers the form resources before each test.
class UserDialogsTest : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        FrameworkRes_Register();
    }
};

// Baseline contact whose first list alone is subscribed, so a value that a form loses or swaps
// shows up as a difference. The ampersand in the last name must come through as plain text, and
// the underscores in phone and zip are open mask positions that must survive the round trip.
UserContact Ann() {
    UserContact c;
    c.first_name = "Ann";
    c.last_name = "Smith & Sons";
    c.title = "Trustee";
    c.mail = "ann@example.com";
    c.phone = "(555) 123-4567 x12__";
    c.fax = "(555) 765-4321";
    c.addr1 = "1 Main St";
    c.addr2 = "Suite 2";
    c.city = "Springfield";
    c.state = "IL";
    c.zip = "62701-____";
    c.subscribed = {1, 0, 0, 0};
    return c;
}

// Reads the palette's Base role, the background colour of a line edit, and converts it so that it
// can be compared with the marker and system colours.
plat::ColorRef Back(const test::Probe& probe) {
    return plat::ToColorRef(probe.widget()->palette().color(QPalette::Base));
}

TEST_F(UserDialogsTest, FullFormShowsAndReturnsEveryField) {
    // The two empty names stand for lists that do not exist; ListsShownByName covers how such
    // lists are hidden.
    const UserListNames names = {"News", "Data Corrections", "", ""};
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "User Information");
        EXPECT_EQ(c.item(kUserFirstName).text(), "Ann");
        EXPECT_EQ(c.item(kUserLastName).text(), "Smith & Sons");
        EXPECT_EQ(c.item(kUserPhone).text(), "(555) 123-4567 x12__");
        EXPECT_EQ(c.item(kUserFax).text(), "(555) 765-4321");
        EXPECT_EQ(c.item(kUserZip).text(), "62701-____");
        auto* combo = qobject_cast<QComboBox*>(c.item(kUserState).widget());
        // Guards the uses of combo below. A fatal assertion returns from this callback only, not
        // from the test.
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), 60);
        EXPECT_EQ(combo->currentText().toStdString(), "IL");
        EXPECT_EQ(c.window->focusWidget(), c.item(kUserFirstName).widget());
        // Edit as a user would.
        c.item(kUserFirstName).setText("Anne");
        // An emptied field must overwrite "Trustee" in the contact instead of counting as
        // unchanged.
        c.item(kUserTitle).setText("");
        c.item(kUserCity).setText("Peoria");
        c.item(kUserState).select("WY");
        // The list check boxes have consecutive ids, so kUserList1 + 1 is the second list.
        // Clearing the first and checking the second turns {1, 0, 0, 0} into {0, 1, 0, 0}.
        c.item(kUserList1).check(false);
        c.item(kUserList1 + 1).check(true);
        c.item(IDOK).click();
    });
    UserContact contact = Ann();
    // Run answers 0 when the form ends with OK; CancelChangesNothing expects -4 for Cancel.
    ASSERT_EQ(CUser().Run(&contact, "<p>Intro</p>", names), 0);
    EXPECT_EQ(contact.first_name, "Anne");
    EXPECT_EQ(contact.last_name, "Smith & Sons");
    EXPECT_EQ(contact.title, "");
    EXPECT_EQ(contact.mail, "ann@example.com");
    EXPECT_EQ(contact.phone, "(555) 123-4567 x12__");
    EXPECT_EQ(contact.fax, "(555) 765-4321");
    EXPECT_EQ(contact.city, "Peoria");
    EXPECT_EQ(contact.state, "WY");
    EXPECT_EQ(contact.zip, "62701-____");
    EXPECT_EQ(contact.subscribed, (std::array<int, 4>{0, 1, 0, 0}));
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(UserDialogsTest, EmptyMaskedFieldsAreSentEmpty) {
    test::ExpectModal([&](test::ModalCtx& c) {
        // With no phone number the field still shows its mask, one underscore for each open
        // position.
        EXPECT_EQ(c.item(kUserPhone).text(), "(___) ___-____ x____");
        c.item(IDOK).click();
    });
    UserContact contact;
    ASSERT_EQ(CUser().Run(&contact, "", {}), 0);
    // A mask in which nothing was typed counts as no entry, so its brackets and underscores must
    // not reach the contact. A partly filled one keeps them, as "(555) 123-4567 x12__" does in the
    // full form test.
    EXPECT_EQ(contact.phone, "");
    EXPECT_EQ(contact.fax, "");
    EXPECT_EQ(contact.zip, "");
    EXPECT_EQ(contact.state, "");
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(UserDialogsTest, CancelChangesNothing) {
    struct Row {
        const char* name;
        bool full;
    } rows[] = {{"full form", true}, {"short form", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::ExpectModal([&](test::ModalCtx& c) {
            // The two forms have separate control ids, so each row picks the ids of the form it
            // opens. Both a text and a check box are changed, because they are copied back in
            // different ways.
            c.item(row.full ? kUserFirstName : kUserMailFirstName).setText("Bob");
            c.item(row.full ? kUserList1 : kUserMailList1).check(false);
            c.item(IDCANCEL).click();
        });
        UserContact contact = Ann();
        const UserListNames names = {"News", "", "", ""};
        const int rc =
            row.full ? CUser().Run(&contact, "", names) : CUserMail().Run(&contact, "", names);
        EXPECT_EQ(rc, -4);
        EXPECT_EQ(contact.first_name, "Ann");
        EXPECT_EQ(contact.subscribed[0], 1);
    }
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(UserDialogsTest, MailCheckMarksAndLocksTheLists) {
    struct Row {
        const char* name;
        const char* mail;
        bool marked;
        bool lists_enabled;
    } rows[] = {
        {"too short", "a@b", true, false},
        {"no dot after the at sign", "ann@example", true, false},
        {"empty", "", false, false},
        {"well formed", "ann@example.com", false, true},
    };
    // All four lists are named, so whether they are enabled depends on the address alone.
    const UserListNames names = {"News", "Data", "Tips", "Events"};
    for (bool full : {true, false}) {
        const int mail_id = full ? kUserMail : kUserMailMail;
        const int list1 = full ? kUserList1 : kUserMailList1;
        test::ExpectModal([&](test::ModalCtx& c) {
            const plat::ColorRef window = plat::SysColor(plat::COLOR_WINDOW);
            for (const Row& row : rows) {
                SCOPED_TRACE(std::string(row.name) + (full ? " (full)" : " (short)"));
                c.item(mail_id).setText(row.mail);
                EXPECT_EQ(Back(c.item(mail_id)), row.marked ? plat::kMarkerYellow : window);
                // The tool tip goes with the mark: present on a marked field, empty otherwise.
                EXPECT_EQ(c.item(mail_id).widget()->toolTip().isEmpty(), !row.marked);
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(c.item(list1 + i).isEnabled(), row.lists_enabled) << i;
            }
            c.item(IDOK).click();
        });
        UserContact contact = Ann();
        // This differs from every row, so the address found after OK must have come from the
        // field, which still holds the last row's text.
        contact.mail = "x@y";
        const int rc =
            full ? CUser().Run(&contact, "", names) : CUserMail().Run(&contact, "", names);
        EXPECT_EQ(rc, 0);
        // A malformed address is only marked: OK still takes it.
        EXPECT_EQ(contact.mail, "ann@example.com");
    }
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(UserDialogsTest, MalformedAddressAtOpeningIsMarkedAndStillAccepted) {
    test::ExpectModal([&](test::ModalCtx& c) {
        // Nothing has been typed yet, so the check must already have run when the form was filled
        // from the contact.
        EXPECT_EQ(Back(c.item(kUserMailMail)), plat::kMarkerYellow);
        EXPECT_FALSE(c.item(kUserMailList1).isEnabled());
        c.item(IDOK).click();
    });
    UserContact contact;
    contact.mail = "a@b";
    EXPECT_EQ(CUserMail().Run(&contact, "", {"News", "", "", ""}), 0);
    EXPECT_EQ(contact.mail, "a@b");
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(UserDialogsTest, ListsShownByName) {
    struct Row {
        const char* name;
        UserListNames names;
        std::array<bool, 4> shown;
        bool no_lists_shown;
    } rows[] = {
        {"no lists", {"", "", "", ""}, {false, false, false, false}, true},
        {"first and third", {"News", "", "Tips", ""}, {true, false, true, false}, false},
        {"all four", {"A", "B", "C", "D"}, {true, true, true, true}, false},
    };
    // Every set of names is tried on both forms, since each has its own list boxes and its own "no
    // lists" text.
    for (const Row& row : rows) {
        for (bool full : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (full ? " (full)" : " (short)"));
            const int list1 = full ? kUserList1 : kUserMailList1;
            const int no_lists = full ? kUserNoLists : kUserMailNoLists;
            test::ExpectModal([&](test::ModalCtx& c) {
                for (int i = 0; i < 4; ++i) {
                    EXPECT_EQ(c.item(list1 + i).isVisible(), row.shown[i]) << i;
                    // A hidden box has no name to show, so its text is compared only when the box
                    // is visible.
                    if (row.shown[i]) {
                        EXPECT_EQ(c.item(list1 + i).text(), row.names[i]);
                    }
                }
                EXPECT_EQ(c.item(no_lists).isVisible(), row.no_lists_shown);
                if (row.no_lists_shown) {
                    EXPECT_EQ(c.item(no_lists).text(), "No mailing lists are currently available.");
                }
                c.item(IDCANCEL).click();
            });
            UserContact contact = Ann();
            // The result is dropped because the callback always cancels; only what the open form
            // showed matters here.
            if (full)
                (void)CUser().Run(&contact, "", row.names);
            else
                (void)CUserMail().Run(&contact, "", row.names);
        }
    }
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(UserDialogsTest, ShortFormReturnsItsFieldsOnly) {
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.item(kUserMailLastName).text(), "Smith & Sons");
        EXPECT_EQ(c.window->focusWidget(), c.item(kUserMailFirstName).widget());
        c.item(kUserMailLastName).setText("Jones");
        c.item(kUserMailMail).setText("aj@example.org");
        // The first list is still checked from Ann's data, so adding the second gives {1, 1, 0,
        // 0}.
        c.item(kUserMailList1 + 1).check(true);
        c.item(IDOK).click();
    });
    UserContact contact = Ann();
    ASSERT_EQ(CUserMail().Run(&contact, "<p>Hi</p>", {"News", "Data", "", ""}), 0);
    // A field that is on the form but was not edited comes back as it went in.
    EXPECT_EQ(contact.first_name, "Ann");
    EXPECT_EQ(contact.last_name, "Jones");
    EXPECT_EQ(contact.mail, "aj@example.org");
    EXPECT_EQ(contact.title, "Trustee");  // not on this form
    EXPECT_EQ(contact.subscribed, (std::array<int, 4>{1, 1, 0, 0}));
    EXPECT_TRUE(test::TakeFailures().empty());
}

}  // namespace
