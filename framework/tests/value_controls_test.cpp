// Value-keeping controls: values handed in before the dialog shows, values read after it has
// closed, the kinds of the combo box, completion, the list's double-click.
#include "framework/control_button.h"
#include "framework/control_dialog.h"
#include "framework/control_list.h"
#include "framework/control_spin.h"
#include "framework/control_static.h"
#include "framework/dpi.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListView>

#include <string>

using namespace plat::res;

namespace test = plat::test;

namespace {

// Tests the value-keeping controls in a small registered dialog. Choose binds five controls in
// DoDataExchange and hands its own members to them in OnInitDialog, so an owner sets the members
// before DoModal and reads the controls' kept values after the window is gone. Tests that open a
// dialog queue their callback first, because DoModal returns only when the dialog has ended. The
// ids 30601 to 30605 tie together the template, the bindings and the lookups in the tests. Some
// tests use unattached controls, a bare window or controls made at run time instead.
const DialogTemplate kChoose = {
    30600,
    "Choose",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    220,
    120,
    {{Kind::LText, 30601, "", 7, 7, 200, 10},
     {Kind::CheckBox, 30602, "&Round prices", 7, 20, 100, 10, WS_TABSTOP},
     {Kind::ComboBox, 30603, "", 7, 34, 100, 60, CBS_DROPDOWNLIST | WS_TABSTOP},
     {Kind::ComboBox, 30604, "", 110, 34, 100, 60, CBS_DROPDOWN | WS_TABSTOP},
     {Kind::ListBox, 30605, "", 7, 52, 203, 40, WS_VSCROLL | WS_TABSTOP},
     {Kind::DefPush, IDOK, "OK", 105, 98, 50, 14, WS_TABSTOP},
     {Kind::PushButton, IDCANCEL, "Cancel", 160, 98, 50, 14, WS_TABSTOP}}};

// The null entry ends the array. John stands before Joan, so typing "Jo" completes to "John" and
// "Joa" is needed to reach "Joan"; the completion test depends on this order.
const char* const kNames[] = {"John", "Joan", "Mary", nullptr};
// Null ends this array too; the valid indexes are 0 to 2.
const char* const kRows[] = {"Stock", "Bond", "Fund", nullptr};

// A dialog whose owner hands values in before DoModal and reads them after.
class Choose : public CControlDialog {
public:
    // The id must be that of kChoose, which the fixture registers before a dialog is opened.
    Choose() : CControlDialog(30600) {}
    std::string title = "Pick one";
    int round = 1;
    int kind = CControlSpin::kKindNoYes;
    // Outside 0 and 1 on purpose of the default case: a positive value counts as true, so 5
    // selects "Yes", index 1.
    int bool_value = 5;
    // Beyond the three rows, so the list clamps it to the last one, index 2.
    int row = 7;
    // The command a double-click on a row stands for; -1 means none.
    int double_click = IDOK;
    CControlStatic text;
    CControlButton check;
    CControlSpin yes_no, names;
    CControlList list;

protected:
    void DoDataExchange() override {
        Bind(text, 30601);
        Bind(check, 30602);
        Bind(yes_no, 30603);
        Bind(names, 30604);
        Bind(list, 30605);
    }
    bool OnInitDialog() override {
        // The base call goes first because the setters below work on bound controls; a selection
        // made without a window fails.
        CControlDialog::OnInitDialog();
        text.SetText(title.c_str());
        check.SetCheck(round);
        yes_no.SetBool(kind, bool_value);
        names.SetItems(kNames);
        // The double-click command comes before the row. Both are plain integers, so swapping them
        // would still compile.
        list.SetRows(kRows, double_click, row);
        return true;
    }
};

class ValueControls : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        Register(kChoose);
    }
};

TEST_F(ValueControls, ValuesGoInBeforeShowAndComeOutAfterClose) {
    Choose dlg;
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.item(30601).text(), "Pick one");
        EXPECT_TRUE(c.item(30602).isChecked());
        EXPECT_EQ(c.item(30603).text(), "Yes") << "kind 1 given 5";
        // The box starts checked because round is 1, so one click clears it.
        c.item(30602).click();    // unchecked
        c.item(30603).select(0);  // No
        c.item(30605).select(1);  // Bond
        c.item(IDOK).click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The window no longer exists here, so the values read below are those the controls kept.
    EXPECT_FALSE(dlg.check.IsWindow());
    EXPECT_EQ(dlg.check.GetCheck(), 0);
    EXPECT_EQ(dlg.yes_no.GetCurSel(), 0);
    EXPECT_STREQ(dlg.yes_no.GetSelectedText(), "No");
    EXPECT_EQ(dlg.list.GetCurSel(), 1);
    EXPECT_EQ(dlg.list.GetSelectedText(), "Bond");
    EXPECT_EQ(dlg.text.GetText(), "Pick one");
}

TEST_F(ValueControls, CheckedBoxReportsOneAfterDoModal) {
    Choose dlg;
    // Starts from the opposite state, so the 1 read at the end can only come from the check made
    // in the dialog.
    dlg.round = 0;
    test::ExpectModal([](test::ModalCtx& c) {
        c.item(30602).check(true);
        c.item(IDOK).click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.check.GetCheck(), 1);
}

TEST_F(ValueControls, BeforeAnyWindowTheCachesHoldTheirStart) {
    CControlButton button;
    CControlSpin spin;
    CControlList list;
    CControlStatic text;
    EXPECT_EQ(button.GetCheck(), 0);
    EXPECT_EQ(spin.GetCurSel(), -1);
    EXPECT_STREQ(spin.GetSelectedText(), "");
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_EQ(list.GetSelectedText(), "");
    EXPECT_EQ(text.GetText(), "");
    spin.SetBoolKind(CControlSpin::kKindFalseTrue);  // no window: only the kind is kept
    EXPECT_EQ(spin.GetKind(), CControlSpin::kKindFalseTrue);
    // SetCurSel answers success or failure, not an index: the 0 here is a failure, not the first
    // item.
    EXPECT_EQ(spin.SetCurSel(1), 0) << "no window: the selection fails";
}

// The No/Yes and False/True kinds turn a positive index into 1 and a negative one into 0, so 5
// gives "Yes" and -3 gives "No". The list kind also raises -3 to 0 but keeps a valid index such as
// 2.
TEST_F(ValueControls, IndexNormalisationByKind) {
    struct Row {
        const char* name;
        int kind;
        int index;
        int sel;
        const char* text;
    } rows[] = {
        {"No/Yes given 5", CControlSpin::kKindNoYes, 5, 1, "Yes"},
        {"No/Yes given -3", CControlSpin::kKindNoYes, -3, 0, "No"},
        {"No/Yes given 0", CControlSpin::kKindNoYes, 0, 0, "No"},
        {"False/True given 1", CControlSpin::kKindFalseTrue, 1, 1, "True"},
        {"list given -3", CControlSpin::kKindList, -3, 0, "Stock"},
        {"list given 2", CControlSpin::kKindList, 2, 2, "Fund"},
    };
    for (const Row& r : rows) {
        Choose dlg;
        CControlSpin* spin = &dlg.yes_no;
        test::ExpectModal([&](test::ModalCtx& c) {
            // OnInitDialog has already set the control up as No/Yes, so a list row must switch the
            // kind before it fills in its own items.
            if (r.kind == CControlSpin::kKindList) {
                spin->SetBoolKind(CControlSpin::kKindList);
                EXPECT_EQ(spin->SetItemsAndSelect(kRows, r.index), 1) << r.name;
            } else {
                spin->SetBool(r.kind, r.index);
            }
            EXPECT_EQ(spin->GetCurSel(), r.sel) << r.name;
            EXPECT_STREQ(spin->GetSelectedText(), r.text) << r.name;
            c.end(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // The same index and text must be readable once the window is gone, so each row is checked
        // a second time.
        EXPECT_EQ(spin->GetCurSel(), r.sel) << r.name << " after the end";
        EXPECT_STREQ(spin->GetSelectedText(), r.text) << r.name << " after the end";
    }
}

TEST_F(ValueControls, SpinFindsTextsAndKnowsNoneForKindMinusOne) {
    Choose dlg;
    test::ExpectModal([&](test::ModalCtx& c) {
        dlg.yes_no.SetBoolKind(CControlSpin::kKindList);
        // The search ignores case, so "FUND" finds "Fund".
        EXPECT_EQ(dlg.yes_no.SetItemsAndFind(kRows, "FUND"), 1);
        EXPECT_STREQ(dlg.yes_no.GetSelectedText(), "Fund");
        // The answer tells a hit from a miss. The selection alone cannot, since a miss leaves the
        // first item selected.
        EXPECT_EQ(dlg.yes_no.SetItemsAndFind(kRows, "Option"), 0);
        EXPECT_EQ(dlg.yes_no.GetCurSel(), 0) << "the first item stays selected";
        EXPECT_EQ(dlg.yes_no.SelectText("bond"), 1);
        EXPECT_EQ(dlg.yes_no.GetCurSel(), 1);
        EXPECT_EQ(dlg.yes_no.SetCurSel(9), 0) << "beyond the list";
        dlg.yes_no.SetBoolKind(CControlSpin::kKindNone);
        // This kind answers a null pointer, not an empty string, so a caller has to test for it
        // before using the text.
        EXPECT_EQ(dlg.yes_no.GetSelectedText(), nullptr);
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.yes_no.GetSelectedText(), nullptr) << "also after destruction";
}

TEST_F(ValueControls, EditableSpinCompletesFromItsItems) {
    Choose dlg;
    test::ExpectModal([&](test::ModalCtx& c) {
        QComboBox* combo = qobject_cast<QComboBox*>(c.item(30604).widget());
        // The field needs the keyboard focus before keys are sent to it.
        combo->setFocus();
        c.item(30604).setText("");
        c.item(30604).type("Jo");
        EXPECT_EQ(dlg.names.GetText(), "John");
        // The completed part runs from the end of the typed text, position 2, to the end of
        // "John", position 4. Being selected, it is replaced by the next key.
        EXPECT_EQ(dlg.names.GetEditSel(), (std::pair<int, int>(2, 4))) << "hn selected";
        c.item(30604).key(Qt::Key_Backspace);  // removes the completed part
        EXPECT_EQ(dlg.names.GetText(), "Jo");
        c.item(30604).type("a");  // a key other than Delete and Backspace: completes again
        EXPECT_EQ(dlg.names.GetText(), "Joan");
        // "Joan" was completed from "Joa", so the first Backspace removes the selected "n" and the
        // second removes the "a", leaving "Jo".
        c.item(30604).key(Qt::Key_Backspace);
        c.item(30604).key(Qt::Key_Backspace);
        EXPECT_EQ(dlg.names.GetText(), "Jo") << "after Backspace no completion";
        c.item(30604).type("x");
        EXPECT_EQ(dlg.names.GetText(), "Jox") << "no item begins so";
        EXPECT_EQ(dlg.names.GetCurSel(), -1);
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // No item matches, so the index stays -1 while the text is kept on its own.
    EXPECT_EQ(dlg.names.GetCurSel(), -1);
    EXPECT_STREQ(dlg.names.GetSelectedText(), "Jox") << "the typed text is kept";
}

TEST_F(ValueControls, DropDownWidensToTheWidestItemAndNeverNarrows) {
    Choose dlg;
    test::ExpectModal([&](test::ModalCtx& c) {
        const char* const wide[] = {"A", "International Business Machines Corporation", nullptr};
        dlg.names.SetItems(wide);
        const QFontMetrics m(Dpi_GetDialogFont());
        // The expected width is that of the longest text in the shared dialog font plus the width
        // of one "0" as a margin.
        const int wanted = m.horizontalAdvance("International Business Machines Corporation") +
                           m.horizontalAdvance("0");
        // The closed field must be narrower than the text, or the list would be wide enough
        // without any widening.
        ASSERT_LT(c.item(30604).widget()->width(), wanted);
        dlg.names.ShowDropDown(true);
        EXPECT_EQ(dlg.names.GetDroppedWidth(), wanted);
        dlg.names.ShowDropDown(false);
        const char* const narrow[] = {"A", nullptr};
        // The long item is gone now, yet the width reached before must remain.
        dlg.names.SetItems(narrow);
        dlg.names.ShowDropDown(true);
        EXPECT_EQ(dlg.names.GetDroppedWidth(), wanted);
        dlg.names.ShowDropDown(false);
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(ValueControls, ListClampsRowsAndEmptyListHasNoSelection) {
    // With three rows, 7 is cut to 2, -4 is raised to 0 and 1 is kept.
    struct Row {
        int row;
        int sel;
    } rows[] = {{7, 2}, {-4, 0}, {1, 1}};
    for (const Row& r : rows) {
        Choose dlg;
        dlg.row = r.row;
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(dlg.list.GetCurSel(), r.sel) << "row " << r.row;
            c.end(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.list.GetCurSel(), r.sel) << "row " << r.row << " after the end";
    }
    Choose empty;
    test::ExpectModal([&](test::ModalCtx& c) {
        // Takes away the rows that OnInitDialog put in. A null array and one holding only its end
        // mark both mean an empty list, and then no row is selected, whatever row is asked for.
        empty.list.SetRows(nullptr, -1, 0);
        EXPECT_EQ(empty.list.GetCurSel(), -1);
        EXPECT_EQ(empty.list.GetSelectedText(), "");
        const char* const none[] = {nullptr};
        empty.list.SetRows(none, -1, 3);
        EXPECT_EQ(empty.list.GetCurSel(), -1);
        c.end(IDOK);
    });
    EXPECT_EQ(empty.DoModal(), IDOK);
    EXPECT_EQ(empty.list.GetCurSel(), -1);
}

TEST_F(ValueControls, DoubleClickOnAListRowActsAsItsCommand) {
    Choose pick;
    // The callback does not end the dialog itself; the double-click has to do that, or DoModal
    // would not return IDOK.
    test::ExpectModal([](test::ModalCtx& c) { c.item(30605).doubleClick(2); });
    EXPECT_EQ(pick.DoModal(), IDOK) << "IDOK given as the double-click command";
    EXPECT_EQ(pick.list.GetSelectedText(), "Fund");

    Choose none;
    none.double_click = -1;
    test::ExpectModal([](test::ModalCtx& c) {
        c.item(30605).doubleClick(0);
        EXPECT_TRUE(c.window->isVisible()) << "no command, nothing happens";
        // Without a command the dialog stays open, so the callback must end it.
        c.end(IDCANCEL);
    });
    EXPECT_EQ(none.DoModal(), IDCANCEL);
}

TEST_F(ValueControls, StaticKeepsTheTextSetThroughItNotOthers) {
    Choose dlg;
    test::ExpectModal([&](test::ModalCtx& c) {
        dlg.text.Format("%d lots, %s", 3, "priced");
        EXPECT_EQ(dlg.text.GetText(), "3 lots, priced");
        // Writes to the window through a separate wrapper, so the text kept by the control is not
        // updated.
        plat::Wnd(c.item(30601).widget()).SetText("changed by other code");
        EXPECT_EQ(dlg.text.GetText(), "changed by other code") << "the window's text meanwhile";
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // While the window lived its own text was answered; afterwards the last text set through the
    // control counts again.
    EXPECT_EQ(dlg.text.GetText(), "3 lots, priced");
}

TEST_F(ValueControls, FormatCutsLongTextsInsteadOfOverrunning) {
    Choose dlg;
    const std::string long_text(3000, 'x');
    test::ExpectModal([&](test::ModalCtx& c) {
        dlg.text.Format("%s", long_text.c_str());
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Of the 3000 characters the first 1023 are kept, in the window's place as well as after it
    // has closed.
    EXPECT_EQ(dlg.text.GetText(), std::string(1023, 'x'));
}

TEST_F(ValueControls, ControlsShowTheSharedDialogFontUntilTheDpiLayout) {
    QWidget window;
    plat::DialogBuilder::Build(&window, kChoose, plat::DialogBuilder::TemplateFont(kChoose, 96));
    CControlButton check;
    // The window was built in the template's font, so finding the shared font afterwards shows
    // that attaching the control applied it.
    check.Attach(plat::Wnd(&window).Item(30602).widget(), nullptr);
    EXPECT_EQ(check.widget()->font(), Dpi_GetDialogFont());
    EXPECT_EQ(check.widget()->font().pixelSize(), 11);
}

TEST_F(ValueControls, ButtonsMadeAtRunTime) {
    static const DialogTemplate kEmpty = {30700, "Empty", DS_SETFONT, {"MS Shell Dlg", 8},
                                          100,   60,      {}};
    // The template has no controls of its own; OnInitDialog creates both of them.
    Register(kEmpty);
    struct Dlg : CControlDialog {
        Dlg() : CControlDialog(30700) {}
        CControlButton made;
        CControlSpin spin;
        bool OnInitDialog() override {
            CControlDialog::OnInitDialog();
            made.Create(widget(), 30701, 3 /* auto check box */, "Made", 5, 5, 90, 20);
            spin.Create(widget(), 30702, 5, 30, 90);
            spin.SetItems(kRows);
            return true;
        }
    } dlg;
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.item(30701).widget()->font(), Dpi_GetDialogFont());
        // An automatic check box changes its own state, so this click checks it without any
        // handler.
        c.item(30701).click();
        EXPECT_EQ(c.item(30702).widget()->height(), 18) << "a 12-pixel field in its frame";
        EXPECT_EQ(dlg.made.SetTextAndCheck("Renamed", 0), 0);
        EXPECT_EQ(c.item(30701).text(), "Renamed");
        // A null text leaves the caption alone and sets only the check, which is the 1 read after
        // the dialog has closed.
        EXPECT_EQ(dlg.made.SetTextAndCheck(nullptr, 1), 0);
        EXPECT_EQ(c.item(30701).text(), "Renamed");
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.made.GetCheck(), 1);
    // No selection was asked for, so this is the first item, which SetItems selects by itself.
    EXPECT_EQ(dlg.spin.GetCurSel(), 0);
}

}  // namespace
