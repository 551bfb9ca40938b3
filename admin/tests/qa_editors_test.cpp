// The Group and User dialogs over a temporary installation: adding, editing and removing groups
// and users, the refusals, what Cancel keeps, which options files a deletion removes and when,
// the password field of Edit User and the refusal of a user-specific data path.
#include "admin/qa_group.h"
#include "admin/qa_user.h"

#include "admin/admin_res.h"
#include "admin/core/admin_app.h"
#include "admin/core/entr_files.h"
#include "admin/tests/admin_ui.h"
#include "foundation/appl.h"
#include "foundation/entr.h"
#include "foundation/password.h"
#include "framework/framework_res.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace plat::res;
namespace test = plat::test;

namespace {

using admin_test::AdminUi;
using admin_test::BoxText;
using admin_test::ListRows;
using qmk_test::ReadFile;
using Rows = std::vector<std::string>;

// Two facts the tests lean on: bob belongs to Sales, so that group cannot be deleted, and the
// sections stand in the exact bytes a save produces, so an OK without edits can be compared with
// this text.
const std::string kSalesFile =
    "[Enterprise.Group.Sales]\r\nSave = TRUE\r\nName = Sales Team\r\n\r\n"
    "[Enterprise.User.bob]\r\nName = Bob Jones\r\nSave = TRUE\r\nGroup = Sales\r\n";

// Gives -2 when the item is not a QListWidget, so a wrong control is not mistaken for Qt's own -1,
// which means that no row is current.
int CurrentRow(const test::ModalCtx& c, int list) {
    auto* widget = qobject_cast<QListWidget*>(c.item(list).widget());
    return widget ? widget->currentRow() : -2;
}

// The error box of a refusal: its text, then OK.
void ExpectError(const std::string& text) {
    // The text is captured by value because the handler runs later, when the box opens, and by
    // then this function has returned. The tests' own handlers may capture by reference, since
    // their locals outlive dialog.Run().
    test::ExpectModal([text](test::ModalCtx& c) {
        EXPECT_EQ(c.template_id, kDlgInteraction);
        EXPECT_EQ(BoxText(c), text);
        c.command(IDOK);
    });
}

// Adds nothing to AdminUi but a suite name of its own. The installation folder and the path of the
// enterprise file come from the base.
class GroupDialog : public AdminUi {};

// The expected modals are queued in the order they open, not in the order their dialogs close. The
// first handler drives the main dialog, and each click in it runs the next handlers before the
// click returns. Moving one of the blocks below would hand its script to the wrong dialog.
TEST_F(GroupDialog, AddEditAndRefusalsKeepTheTypedTexts) {
    qmk_test::WriteFile(EntrFile(), kSalesFile);
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Group Information");
        // ListRows joins the columns of a row with tabs, so this is the group's id followed by its
        // name.
        EXPECT_EQ(ListRows(c.item(kGroupList).widget()), Rows{"Sales\tSales Team"});
        EXPECT_TRUE(c.item(kGroupEdit).isEnabled());
        admin_test::CheckLayoutAndSave(c.window, "qmkadmin-groups");
        // This one click consumes five handlers: the add with "sales", its refusal, the add with
        // an empty id, its refusal, and the add of Alpha that succeeds.
        c.item(kGroupAdd).click();
        EXPECT_EQ(ListRows(c.item(kGroupList).widget()),
                  (Rows{"Alpha\tAlpha Team", "Sales\tSales Team"}));
        // Alpha sorts before Sales, so the new group lands in row 0 and Sales moves to row 1. The
        // selections below count on these positions.
        EXPECT_EQ(CurrentRow(c, kGroupList), 0) << "the new group is selected";
        // A group with a user cannot go.
        test::Probe(c.item(kGroupList).widget()).select(1);
        // The refusal box expected further down answers this click. Both rows stay, so row 0 is
        // still Alpha for the double click.
        c.item(kGroupDelete).click();
        // A double click edits the row.
        test::Probe(c.item(kGroupList).widget()).doubleClick(0);
        // The edit changed the name only. The id is the section's key, and the edit dialog's
        // caption shows it.
        EXPECT_EQ(ListRows(c.item(kGroupList).widget())[0], "Alpha\tAlphas");
        c.command(IDOK);
    });
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Add Group");
        admin_test::CheckLayoutAndSave(c.window, "qmkadmin-group-add");
        // Differs from the existing "Sales" in case alone, which shows that ids are compared
        // without regard to case. The error quotes the id as typed, not as stored.
        c.item(kGroupAddId).setText("sales");
        c.item(kGroupAddName).setText("Second Sales");
        c.command(IDOK);
    });
    ExpectError("A group named \"sales\" already exists!");
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.item(kGroupAddId).text(), "sales") << "reopened with the texts kept";
        EXPECT_EQ(c.item(kGroupAddName).text(), "Second Sales");
        // Only the id is emptied while the name stays filled, so the refusal that follows is about
        // the missing id.
        c.item(kGroupAddId).setText("");
        c.command(IDOK);
    });
    ExpectError("Each group requires a Group!");
    test::ExpectModal([&](test::ModalCtx& c) {
        // The dialog has opened for the third time, since each refusal brings it back instead of
        // dropping the add.
        c.item(kGroupAddId).setText("Alpha");
        c.item(kGroupAddName).setText("Alpha Team");
        c.command(IDOK);
    });
    ExpectError("The group \"Sales\" has 1 user!  You cannot delete a group that has users.");
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Edit Group \"Alpha\"");
        EXPECT_EQ(c.item(kGroupEditName).text(), "Alpha Team");
        EXPECT_EQ(c.item(kGroupEditProgram).text(), "Tolvane");
        admin_test::CheckLayoutAndSave(c.window, "qmkadmin-group-edit");
        c.item(kGroupEditName).setText("Alphas");
        c.command(IDOK);
    });
    // Nothing above has run yet: Run() opens the main dialog, and the queued handlers play out
    // inside this call.
    CQaGroup dialog;
    EXPECT_EQ(dialog.Run(), kStatusOk);
    const std::string file = ReadFile(EntrFile());
    // The whole start of the section is compared, so the order of its keys counts as well as the
    // edited name.
    EXPECT_NE(file.find("[Enterprise.Group.Alpha]\r\nSave = TRUE\r\nName = Alphas\r\n"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("[Enterprise.Group.Sales]"), std::string::npos);
    // Problems the modal harness noted are collected apart from gtest's own results. Without this
    // loop a dialog that nobody expected would not fail the test.
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

// After the editor that Add or Edit opened closes, the focus is back in the list, and Enter
// there presses OK, not the button that opened the editor (each dialog, each button).
TEST_F(GroupDialog, EnterAfterAnEditorPressesOkNotTheEditorsButtonAgain) {
    // Written once for all four cases, because an OK without edits must leave the file as it was.
    // The comparison after the loop covers every pass together.
    qmk_test::WriteFile(EntrFile(), kSalesFile);
    struct Case {
        const char* dialog;
        int button;
        int list;
    };
    // Both dialogs with both buttons that open an editor. The list is the control that must hold
    // the focus after the editor has closed.
    const Case cases[] = {{"groups", kGroupAdd, kGroupList},
                          {"groups", kGroupEdit, kGroupList},
                          {"users", kUserAdd, kUserList},
                          {"users", kUserEdit, kUserList}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.dialog) + " " + std::to_string(k.button));
        test::ExpectModal([&](test::ModalCtx& c) {
            // Queued from inside the outer handler, just before the key that opens the editor.
            // Exactly one editor is expected, so a second one would find no handler and be noted
            // as a failure.
            test::ExpectModal([](test::ModalCtx& editor) { editor.command(IDCANCEL); });
            // The button takes the focus as a click gives it, and Space presses it.
            QWidget* opener = c.item(k.button).widget();
            // A programmatic click() would not move the focus to the button, and the test would
            // then pass without showing that the focus returns to the list.
            opener->setFocus(Qt::MouseFocusReason);
            test::Probe(opener).key(Qt::Key_Space);
            // Active again once the editor has gone, as the window manager makes it.
            c.window->activateWindow();
            // Delivers the pending activation and focus events. Reading the focus widget before
            // that could still give the state from before the editor closed.
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), c.item(k.list).widget());
            // The key goes to the dialog window. If the opener were still the button that Enter
            // presses, the editor would open again and Run() would not end with kStatusOk from
            // this key.
            test::Probe(c.window).key(Qt::Key_Return);
        });
        // The same handler serves both dialog classes, so only the object that is run differs.
        if (std::string(k.dialog) == "groups") {
            CQaGroup dialog;
            EXPECT_EQ(dialog.Run(), kStatusOk) << "Enter pressed OK";
        } else {
            CQaUser dialog;
            EXPECT_EQ(dialog.Run(), kStatusOk) << "Enter pressed OK";
        }
        // Taken inside the loop so that a failure is reported under the trace of the case that
        // caused it.
        EXPECT_EQ(test::TakeFailures(), std::vector<std::string>()) << "no editor opened again";
    }
    EXPECT_EQ(ReadFile(EntrFile()), kSalesFile);
}

// The options file may go only once the enterprise file without the group has been saved. Removing
// it at the click would lose the options of a group that Cancel then keeps.
TEST_F(GroupDialog, DeleteAsksWithTheNameAndRemovesTheFileOnlyAfterOk) {
    qmk_test::WriteFile(EntrFile(),
                        "[Enterprise.Group.Empty]\r\nSave = TRUE\r\nName = Nobody Here\r\n");
    // Options files are named by the group's id plus an extension that differs by product. Product
    // 0 is the one whose files this dialog removes, and product 1 stands for another program
    // sharing the folder.
    const std::string own = prog_ + "/Empty." + Entr_GetProductPrefFiles(0)->group_ext;
    const std::string other = prog_ + "/Empty." + Entr_GetProductPrefFiles(1)->group_ext;
    qmk_test::WriteFile(own, "[Input]\r\nIRS = TRUE\r\n");
    qmk_test::WriteFile(other, "[Input]\r\nIRS = TRUE\r\n");
    test::ExpectModal([&](test::ModalCtx& c) {
        // The confirmation expected below is answered within this click, so the checks that follow
        // see the list after the deletion.
        c.item(kGroupDelete).click();
        EXPECT_EQ(ListRows(c.item(kGroupList).widget()), Rows{});
        // With no row left there is nothing to edit or delete, so both buttons must be off.
        EXPECT_FALSE(c.item(kGroupEdit).isEnabled());
        EXPECT_FALSE(c.item(kGroupDelete).isEnabled());
        EXPECT_EQ(access(own.c_str(), F_OK), 0) << "kept until the file without it is saved";
        c.command(IDOK);
    });
    test::ExpectModal([&](test::ModalCtx& c) {
        // The question shows the group's name, "Nobody Here", and not its id, "Empty".
        EXPECT_EQ(BoxText(c), "Are you sure you want to delete \"Nobody Here\"?");
        c.command(IDOK);
    });
    CQaGroup dialog;
    EXPECT_EQ(dialog.Run(), kStatusOk);
    // The group was the only section, so the saved file has nothing left in it.
    EXPECT_EQ(ReadFile(EntrFile()), "");
    EXPECT_NE(access(own.c_str(), F_OK), 0);
    EXPECT_EQ(access(other.c_str(), F_OK), 0) << "another program's file stays";
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

// Gives the user tests a suite of their own over the same temporary installation as the group
// tests.
class UserDialog : public AdminUi {};

// The add succeeds and shows in the list before Cancel, so the test proves that accepted edits
// stay in memory until the main dialog's OK.
TEST_F(UserDialog, CancelAfterAddLeavesTheFileByteIdentical) {
    // ann names the group "Gone", which has no section. The file is therefore slightly
    // inconsistent on purpose, and Cancel must not tidy it.
    qmk_test::WriteFile(EntrFile(), kSalesFile +
                                        "\r\n[Enterprise.User.ann]\r\nSave = TRUE\r\n"
                                        "Group = Gone\r\n");
    const std::string before = ReadFile(EntrFile());
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "User Information");
        // A group without its section shows as none.
        EXPECT_EQ(ListRows(c.item(kUserList).widget()),
                  (Rows{"ann\t\t[None]", "bob\tBob Jones\tSales"}));
        admin_test::CheckLayoutAndSave(c.window, "qmkadmin-users");
        // Runs three handlers: the add refused for "BOB", its error box, and the add of carl in
        // the reopened dialog.
        c.item(kUserAdd).click();
        EXPECT_EQ(ListRows(c.item(kUserList).widget()),
                  (Rows{"ann\t\t[None]", "bob\tBob Jones\tSales", "carl\tCarl Diaz\tSales"}));
        // Rows are sorted by login, ann, bob, carl, so the new user is selected at row 2.
        EXPECT_EQ(CurrentRow(c, kUserList), 2);
        c.command(IDCANCEL);
    });
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Add User");
        // bob exists in lower case, so this shows that logins too are compared without regard to
        // case.
        c.item(kUserAddLogin).setText("BOB");
        c.command(IDOK);
    });
    ExpectError("A user with the Login \"BOB\" already exists!");
    test::ExpectModal([&](test::ModalCtx& c) {
        // Replaces the "BOB" left in the reopened dialog; the other fields are filled here for the
        // first time.
        c.item(kUserAddLogin).setText("carl");
        c.item(kUserAddName).setText("Carl Diaz");
        c.item(kUserAddPass).setText("Secret9");
        test::Probe(c.item(kUserAddGroup).widget()).select("Sales");
        admin_test::CheckLayoutAndSave(c.window, "qmkadmin-user-add");
        c.command(IDOK);
    });
    CQaUser dialog;
    // The status reports the main dialog's Cancel, even though the nested Add User ended with OK.
    EXPECT_EQ(dialog.Run(), kStatusUserAbort);
    EXPECT_EQ(ReadFile(EntrFile()), before);
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

// The user counterpart of the group deletion: the file goes after OK, and only the one with this
// program's extension.
TEST_F(UserDialog, DeleteRemovesOnlyThisProgramsUserFileAfterOk) {
    qmk_test::WriteFile(EntrFile(), kSalesFile);
    // The other file uses product 2 here, where the group test uses product 1.
    const std::string own = prog_ + "/bob." + Entr_GetProductPrefFiles(0)->user_ext;
    const std::string other = prog_ + "/bob." + Entr_GetProductPrefFiles(2)->user_ext;
    qmk_test::WriteFile(own, "[Input]\r\nIRS = TRUE\r\n");
    qmk_test::WriteFile(other, "[Input]\r\nIRS = TRUE\r\n");
    test::ExpectModal([&](test::ModalCtx& c) {
        c.item(kUserDelete).click();
        EXPECT_EQ(ListRows(c.item(kUserList).widget()), Rows{});
        // The deletion is confirmed by now but not yet saved, so the options file must still be
        // there.
        EXPECT_EQ(access(own.c_str(), F_OK), 0);
        c.command(IDOK);
    });
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(BoxText(c), "Are you sure you want to delete \"Bob Jones\"?");
        c.command(IDOK);
    });
    CQaUser dialog;
    EXPECT_EQ(dialog.Run(), kStatusOk);
    // The blank line that parted the two sections goes with bob's section, leaving the file to end
    // right after the group's name.
    EXPECT_EQ(ReadFile(EntrFile()),
              "[Enterprise.Group.Sales]\r\nSave = TRUE\r\nName = Sales Team\r\n");
    EXPECT_NE(access(own.c_str(), F_OK), 0);
    EXPECT_EQ(access(other.c_str(), F_OK), 0);
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

// The stored password of a user file, read back.
std::string StoredPass(const std::string& file) {
    // Finds the first "Pass = " only, so the file must hold a single user with a password. An
    // empty result means no such key, which the caller reads as a removed password.
    const size_t at = file.find("Pass = ");
    if (at == std::string::npos) return "";
    // Skips the 7 characters of "Pass = " and stops before the line's carriage return. For "Pass =
    // Secret1\r\n" at offset 0 the return is at 14, so 14 - 0 - 7 = 7 characters are taken:
    // "Secret1".
    return file.substr(at + 7, file.find('\r', at) - at - 7);
}

// Tells a field nobody touched from one the user typed in. What the field shows is a placeholder,
// so comparing texts alone could not separate "left alone" from "typed the same thing".
TEST_F(UserDialog, EditUserKeepsEmptiesOrReplacesThePassword) {
    struct Case {
        const char* name;
        // An empty string is not the same as nullopt: it means the user erased the field, which
        // removes the password.
        std::optional<std::string> typed;  // nullopt: the placeholder left as it is
        bool kept;
        bool removed;
    } cases[] = {
        {"left as shown keeps the stored hash", std::nullopt, true, false},
        {"emptied removes it", "", false, true},
        {"typed stores a new hash", "Fresh42", false, false},
        {"typing what the field showed stores it", "Unchanged0000", false, false},
    };
    // Each case starts from an empty file and runs two dialogs in turn: one adds bob with a known
    // password, the other edits him.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        qmk_test::WriteFile(EntrFile(), "");
        test::ExpectModal([&](test::ModalCtx& c) {
            c.item(kUserAdd).click();
            c.command(IDOK);
        });
        test::ExpectModal([&](test::ModalCtx& c) {
            c.item(kUserAddLogin).setText("bob");
            c.item(kUserAddPass).setText("Secret1");
            c.command(IDOK);
        });
        CQaUser add;
        ASSERT_EQ(add.Run(), kStatusOk);
        // Kept as the reference for the edit: hashing the same password again need not give the
        // same string, so equality with this value shows that the stored hash was left alone.
        const std::string hash = StoredPass(ReadFile(EntrFile()));
        // rfind with position 0 can match only at the start, so this is a test for the prefix.
        ASSERT_EQ(hash.rfind("$pbkdf2", 0), 0u) << "stored hashed";

        test::ExpectModal([&](test::ModalCtx& c) {
            test::Probe(c.item(kUserList).widget()).doubleClick(0);
            c.command(IDOK);
        });
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Edit User \"bob\"");
            // The field never shows the stored hash, only a fixed text standing for "a password is
            // set".
            EXPECT_EQ(c.item(kUserEditPass).text(), kAdminPasswordPlaceholder);
            admin_test::CheckLayoutAndSave(c.window, "qmkadmin-user-edit");
            // Changing the name makes the save do real work in every case, including the one where
            // the password must stay as it is.
            c.item(kUserEditName).setText("Bob Jones");
            if (row.typed) {
                // Through the field's own keys: select all, erase, type.
                const test::Probe field(c.item(kUserEditPass).widget());
                // Erasing first matters for the last case, whose text equals what was shown: the
                // field ends up looking the same, yet it has been edited and must be stored.
                field.key(Qt::Key_A, Qt::ControlModifier);
                field.key(Qt::Key_Backspace);
                // In the "emptied" case this types nothing, and the erased field is the whole
                // edit.
                field.type(*row.typed);
                EXPECT_EQ(c.item(kUserEditPass).text(), *row.typed);
            }
            c.command(IDOK);
        });
        CQaUser edit;
        ASSERT_EQ(edit.Run(), kStatusOk);
        const std::string file = ReadFile(EntrFile());
        EXPECT_NE(file.find("Name = Bob Jones"), std::string::npos);
        const std::string now = StoredPass(file);
        // For the emptied case now is "" and differs from the hash, so kept is false there as
        // well; the check on removed below tells it from a replaced password.
        EXPECT_EQ(now == hash, row.kept) << file;
        if (row.typed && !row.typed->empty()) {
            // A new hash cannot be predicted, so it is checked by matching the typed password
            // against it.
            EXPECT_EQ(Password_Matches(now.c_str(), row.typed->c_str()), 1) << file;
        }
        EXPECT_EQ(now.empty(), row.removed) << file;
    }
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

// Another administrator saves while this one's dialog is open: OK is refused with a box that
// names the file, and the dialog comes back over the file as it is now.
TEST_F(UserDialog, FileChangedMeanwhileIsRefusedAndShownAgain) {
    // The dialog loads this version. The other administrator's version differs from it by one
    // added user.
    qmk_test::WriteFile(EntrFile(), kSalesFile);
    const std::string theirs =
        kSalesFile + "\r\n[Enterprise.User.cat]\r\nName = Cat\r\nSave = TRUE\r\n";
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(ListRows(c.item(kUserList).widget()), Rows{"bob\tBob Jones\tSales"});
        // Written after the list was filled and before OK, so the dialog works on a stale copy
        // when it tries to save.
        qmk_test::WriteFile(EntrFile(), theirs);
        // The deletion gives this administrator a change of their own, which the refused save must
        // not merge into the file.
        c.item(kUserDelete).click();
        c.command(IDOK);
    });
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(BoxText(c), "Are you sure you want to delete \"Bob Jones\"?");
        c.command(IDOK);
    });
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.template_id, kDlgInteraction);
        const std::string text = BoxText(c);
        EXPECT_NE(text.find("Another administrator changed"), std::string::npos) << text;
        EXPECT_NE(text.find(EntrFile()), std::string::npos) << text;
        admin_test::CheckLayoutAndSave(c.window, "qmkadmin-changed-meanwhile");
        c.command(IDOK);
    });
    test::ExpectModal([&](test::ModalCtx& c) {
        // bob is back because the refused deletion was dropped, and cat has come in from the file
        // as the other administrator left it.
        EXPECT_EQ(ListRows(c.item(kUserList).widget()),
                  (Rows{"bob\tBob Jones\tSales", "cat\tCat\t[None]"}));
        c.command(IDCANCEL);
    });
    CQaUser dialog;
    // One Run() covers both showings of the dialog, and its status comes from the Cancel in the
    // second.
    EXPECT_EQ(dialog.Run(), kStatusUserAbort);
    EXPECT_EQ(ReadFile(EntrFile()), theirs);
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

TEST_F(UserDialog, UserSpecificDataPathRefusesEditUser) {
    // The data path starts with an alias that expands differently for each user, so the
    // administrator's process cannot reach bob's folder through it.
    qmk_test::WriteFile(
        EntrFile(),
        "[Enterprise.Install]\r\nData = <Application Data>/QMK Systems\r\n\r\n" + kSalesFile);
    const std::string before = ReadFile(EntrFile());
    test::ExpectModal([&](test::ModalCtx& c) {
        // The error box takes the place of the edit dialog: the next handler expects the box, and
        // no handler is queued for an editor.
        test::Probe(c.item(kUserList).widget()).doubleClick(0);
        c.command(IDOK);
    });
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.template_id, kDlgInteraction);
        EXPECT_EQ(BoxText(c),
                  "The \"User Options Path\" (in Installation Information) is set to a "
                  "user-specific path, so you cannot edit the settings for that user from QMK "
                  "Administrator. Either change the option to a generally accessible path or edit "
                  "the settings directly from applications on the the user's computer.");
        admin_test::CheckLayoutAndSave(c.window, "qmkadmin-user-specific-path");
        c.command(IDOK);
    });
    CQaUser dialog;
    // The refusal ends only the edit. The main dialog stays open and its OK still succeeds.
    EXPECT_EQ(dialog.Run(), kStatusOk);
    EXPECT_EQ(ReadFile(EntrFile()), before);
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

// With such a path, bob's options file name resolves to a file in the administrator's own folder.
// Deleting bob must leave that file alone, though it carries the name and extension that would
// otherwise be removed.
TEST_F(UserDialog, DeleteWithUserSpecificDataPathLeavesTheAdministratorsOwnFiles) {
    // The aliases expand to this process's own folders, as they do for the administrator.
    static const bool registered = (Appl_RegisterFolderAliases(), true);
    (void)registered;
    // The folder the test expects the <Application Data> alias to expand to. It is checked before
    // use because a std::string cannot be built from a null pointer.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const std::string folder = std::string(config) + "/QMK Systems";
    std::filesystem::create_directories(folder);
    const std::string own = folder + "/bob." + Entr_GetProductPrefFiles(0)->user_ext;
    qmk_test::WriteFile(own, "[Input]\r\nIRS = TRUE\r\n");
    qmk_test::WriteFile(
        EntrFile(),
        "[Enterprise.Install]\r\nData = <Application Data>/QMK Systems\r\n\r\n" + kSalesFile);
    test::ExpectModal([&](test::ModalCtx& c) {
        c.item(kUserDelete).click();
        c.command(IDOK);
    });
    // Only the start of the question is given, as its full wording is checked in
    // DeleteRemovesOnlyThisProgramsUserFileAfterOk.
    test::ExpectMessage("Are you sure you want to delete", IDOK);
    CQaUser dialog;
    EXPECT_EQ(dialog.Run(), kStatusOk);
    // The user is really deleted, so the surviving options file is not just the result of a
    // refused deletion.
    EXPECT_EQ(ReadFile(EntrFile()).find("Enterprise.User.bob"), std::string::npos);
    EXPECT_EQ(access(own.c_str(), F_OK), 0) << "the administrator's own file is no user's";
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

}  // namespace
