// The control kinds: their Win32-shaped operations on the widgets a template makes.
#include "platform/ui/button_ctl.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/combo_ctl.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit_ctl.h"
#include "platform/ui/list_box_ctl.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/progress_ctl.h"
#include "platform/ui/report_list_ctl.h"
#include "platform/ui/text.h"
#include "platform/ui/tool_tip.h"
#include "platform/ui/tree_ctl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolTip>
#include <QTreeWidget>

#include <string>
#include <vector>

using namespace plat;
using namespace plat::res;

namespace {

// One template for all tests, each of which attaches to the ids it needs. The styles choose the
// behaviour under test: sorting on 1 and 3, free typing in 2, digits in 6, upper case in 7,
// several lines in 8. Item 12 starts hidden and disabled.
const DialogTemplate kAll = {
    100,
    "All",
    DS_SETFONT,
    {"MS Shell Dlg", 8},
    300,
    200,
    {{Kind::ComboBox, 1, "", 5, 5, 80, 60, CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP},
     {Kind::ComboBox, 2, "", 90, 5, 80, 60, CBS_DROPDOWN | WS_TABSTOP},
     {Kind::ListBox, 3, "", 5, 25, 80, 50, LBS_SORT | LBS_USETABSTOPS | WS_TABSTOP},
     {Kind::ListView, 4, "", 90, 25, 120, 60, WS_TABSTOP},
     {Kind::TreeView, 5, "", 215, 25, 80, 60, TVS_HASBUTTONS | WS_TABSTOP},
     {Kind::EditText, 6, "", 5, 90, 80, 12, ES_NUMBER | WS_TABSTOP},
     {Kind::EditText, 7, "", 90, 90, 80, 12, ES_UPPERCASE | WS_TABSTOP},
     {Kind::EditText, 8, "", 5, 105, 160, 40, ES_MULTILINE | WS_VSCROLL | WS_TABSTOP},
     {Kind::Progress, 9, "", 5, 150, 160, 8},
     {Kind::LText, 10, "Fish && &Chips", 5, 162, 100, 10, SS_NOPREFIX},
     {Kind::CheckBox, 11, "Check", 5, 175, 60, 10, WS_TABSTOP},
     {Kind::EditText, 12, "", 90, 175, 60, 12, WS_TABSTOP | WS_DISABLED, ITEM_HIDDEN}}};

// A window of every kind, built once per test.
struct Fixture {
    // The widgets belong to this window. Tests declare the Fixture before their controls, so the
    // controls are destroyed first, except where a test lets the window go early on purpose.
    QWidget window;
    Fixture() { DialogBuilder::Build(&window, kAll, MakePointFont(80, "MS Shell Dlg", 96)); }
    template <typename C>
    void Attach(C& control, int id) {
        // Looks the widget up by its template id and binds the control object to it. The control
        // then works on the widget that the builder made.
        control.Attach(Wnd(&window).Item(id).widget(), nullptr);
    }
};

TEST(ComboCtl, SortedAddFindAndSelection) {
    Fixture f;
    ComboCtl combo;
    f.Attach(combo, 1);
    // Sorting ignores case, so bond stands between Bill and Fund. Fund and fund differ only in
    // case, and the one added later comes second.
    for (const char* t : {"Stock", "bond", "Fund", "Bill", "fund"}) combo.AddString(t);
    std::vector<std::string> items;
    for (int i = 0; i < combo.GetCount(); ++i) items.push_back(combo.GetLBText(i));
    EXPECT_EQ(items, (std::vector<std::string>{"Bill", "bond", "Fund", "fund", "Stock"}));
    EXPECT_EQ(combo.GetCurSel(), -1) << "adding selects nothing";

    struct Find {
        // The search begins behind start, and -1 begins at the top. From 2, "fund" is found at 3;
        // from 3 it goes on at 4, wraps round and ends at 2. A start outside the list, such as 99,
        // still finds Stock at 4.
        int start;
        const char* text;
        bool whole;
        int want;
    } rows[] = {
        {-1, "FUND", true, 2}, {2, "fund", true, 3},   {3, "fund", true, 2},  // wraps round
        {-1, "Fun", true, -1}, {-1, "fun", false, 2},  {-1, "bo", false, 1},
        {4, "b", false, 0},    {-1, "zzz", false, -1}, {99, "stock", true, 4},
    };
    for (const Find& r : rows) {
        const int got =
            r.whole ? combo.FindStringExact(r.start, r.text) : combo.FindString(r.start, r.text);
        EXPECT_EQ(got, r.want) << (r.whole ? "exact " : "prefix ") << r.text << " from " << r.start;
    }
    EXPECT_EQ(combo.SetCurSel(4), 4);
    EXPECT_EQ(combo.GetText(), "Stock");
    // An index outside the list does not leave the old selection alone: it clears it, as the next
    // line shows.
    EXPECT_EQ(combo.SetCurSel(5), -1) << "outside the list";
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(combo.GetLBText(9), "");
    // Returns the number of items left, 4 of 5, or -1 when there is no such item.
    EXPECT_EQ(combo.DeleteString(0), 4);
    EXPECT_EQ(combo.DeleteString(7), -1);
    combo.SetItemData(1, 4711);
    EXPECT_EQ(combo.GetItemData(1), 4711);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
}

TEST(ComboCtl, EditableFieldTextAndSelection) {
    Fixture f;
    ComboCtl combo;
    f.Attach(combo, 2);
    EXPECT_TRUE(combo.IsEditable());
    combo.AddString("John");
    combo.AddString("Mary");
    // "Jo" is the beginning of an item, but setting it as text must not select or complete John.
    combo.SetText("Jo");
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(combo.GetText(), "Jo") << "adding items leaves the typed text";
    combo.SetCurSel(0);
    // An end of -1 stands for the end of the text, so in the four letters of John the selection is
    // 2 to 4.
    combo.SetEditSel(2, -1);
    EXPECT_EQ(combo.GetText(), "John");
    EXPECT_EQ(combo.GetEditSel(), (std::pair<int, int>(2, 4)));
    // A start of -1 removes the selection. Where the caret ends up is left open, so only the
    // equality of both ends is checked.
    combo.SetEditSel(-1, 0);
    EXPECT_EQ(combo.GetEditSel().first, combo.GetEditSel().second);
    // The user typing away from the item's text leaves no item selected.
    combo.SetEditSel(4, -1);
    // The selection from 4 to the end of John is empty and puts the caret behind the last letter,
    // so the x is appended.
    test::Probe(combo.widget()).type("x");
    EXPECT_EQ(combo.GetText(), "Johnx");
    EXPECT_EQ(combo.GetCurSel(), -1);
}

TEST(ListBoxCtl, SortedRowsSelectionAndTabStops) {
    Fixture f;
    ListBoxCtl list;
    f.Attach(list, 3);
    // The whole row is compared, tabs included and case ignored. IBM and ibm are therefore equal
    // up to the tab, and "100" before "5" decides, as text and not as numbers.
    for (const char* t : {"IBM\t100", "Apple\t20", "ibm\t5"}) list.AddString(t);
    EXPECT_EQ(list.GetText(0), "Apple\t20");
    EXPECT_EQ(list.GetText(1), "IBM\t100");
    EXPECT_EQ(list.GetText(2), "ibm\t5");
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_EQ(list.SetCurSel(2), 2);
    EXPECT_EQ(list.GetCurSel(), 2);
    // Passing -1 takes the selection away. The same -1 comes back as the result, so here it does
    // not mean a failure.
    EXPECT_EQ(list.SetCurSel(-1), -1);
    EXPECT_EQ(list.GetCurSel(), -1);
    // Exact means the full length of the row, not its case: "IBM\t5" finds "ibm\t5" in row 2 and
    // passes over "IBM\t100".
    EXPECT_EQ(list.FindStringExact(-1, "IBM\t5"), 2);
    list.SetTabStops({40, 80});
    QListWidget* w = qobject_cast<QListWidget*>(list.widget());
    // Painting a row that holds tabs after the stops are set is the point here. The picture itself
    // is measured in the next test.
    const QImage shot = w->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_EQ(list.DeleteString(0), 2);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
}

// A part longer than its column is cut there: the next part still starts at its stop.
TEST(ListBoxCtl, ALongPartKeepsTheNextColumnAtItsStop) {
    Fixture f;
    ListBoxCtl list;
    f.Attach(list, 3);
    QListWidget* w = qobject_cast<QListWidget*>(list.widget());
    // Made wide enough for the second stop and the text behind it to lie inside the picture. The
    // window is enlarged as well, to hold the list.
    w->resize(600, 60);
    f.window.resize(700, 300);
    f.window.show();
    list.SetTabStops({10, 60});
    // The forty letters start at stop 10 and are far wider than the room up to stop 60, so uncut
    // they would run over the G.
    list.AddString("a\t" + std::string(40, 'W') + "\tG");
    const BaseUnits base = MeasureBaseUnits(w->font());
    // Tab stops are given in dialog units. They are converted with the base units of the list's
    // own font to find the pixel column where the G should start.
    const int stop = DluToPixelsX(60, base);
    QApplication::processEvents();
    const QImage shot = w->viewport()->grab().toImage();
    const int middle = w->visualItemRect(w->item(0)).center().y();
    // Tells whether pixel column x holds anything dark, looking at nine pixel rows around the
    // middle of the item. Frame and background of the list stay out of it that way.
    auto ink = [&](int x) {
        for (int y = middle - 4; y <= middle + 4; ++y)
            if (qGray(shot.pixel(x, y)) < 128) return true;
        return false;
    };
    // Stays -1 if nothing dark is found from the stop to the right edge, and the first check below
    // then fails.
    int first_after = -1;
    for (int x = stop; x < shot.width() && first_after < 0; ++x)
        if (ink(x)) first_after = x;
    EXPECT_GE(first_after, stop);
    // A few pixels are allowed because a letter does not begin exactly at its drawing position.
    EXPECT_LT(first_after, stop + 6) << "the third part starts at its stop, not pushed on";
    EXPECT_FALSE(ink(stop - 2)) << "the long part is cut before the stop";
}

TEST(ReportListCtl, ColumnsRowsAndTheSelectionVeto) {
    Fixture f;
    // Records each row it is asked about and answers with allow, so the test can switch the veto
    // on between two selections.
    struct NoSelection : ReportListCtl {
        bool allow = true;
        std::vector<int> asked;
        bool OnItemChanging(int row) override {
            asked.push_back(row);
            return allow;
        }
    } list;
    f.Attach(list, 4);
    list.InsertColumn(0, "Date", 60);
    // The last argument of 1 aligns the column to the right, which the cell filled further down
    // has to take over.
    list.InsertColumn(1, "Shares", 50, 1);
    list.InsertColumn(1, "Action", 70);  // in the middle: Shares moves right
    ASSERT_EQ(list.GetColumnCount(), 3);
    auto* tree = qobject_cast<QTreeWidget*>(list.widget());
    EXPECT_EQ(tree->headerItem()->text(1), "Action");
    EXPECT_EQ(tree->headerItem()->text(2), "Shares");
    // The width moves along with its column: 50 was given to Shares when it still stood at index
    // 1.
    EXPECT_EQ(list.GetColumnWidth(2), 50);
    EXPECT_EQ(list.InsertItem(0, "01/02/2024"), 0);
    // Inserted at 0 again, this row pushes the first one down, so 01/02/2024 is row 1 from here
    // on.
    EXPECT_EQ(list.InsertItem(0, "12/31/2023"), 0);
    list.SetItemText(1, 2, "100");
    EXPECT_EQ(list.GetItemText(1, 0), "01/02/2024");
    EXPECT_EQ(list.GetItemText(1, 2), "100");
    EXPECT_TRUE(tree->topLevelItem(1)->textAlignment(2) & Qt::AlignRight) << "as its column";
    EXPECT_EQ(list.GetItemCount(), 2);
    list.SetSelectedRow(1);
    EXPECT_EQ(list.GetSelectedRow(), 1);
    list.allow = false;
    list.SetSelectedRow(0);
    EXPECT_EQ(list.GetSelectedRow(), 1) << "refused";
    // Selects through the widget as a user would, not through SetSelectedRow, so the veto has to
    // work on that path as well.
    test::Probe(list.widget()).select(0);
    EXPECT_EQ(list.GetSelectedRow(), 1) << "refused for the user too";
    EXPECT_FALSE(list.asked.empty());
    // The veto is still on here, yet emptying the list leaves no row selected.
    list.DeleteAllItems();
    EXPECT_EQ(list.GetSelectedRow(), -1);
}

TEST(TreeCtl, BuildWalkAndSelect) {
    Fixture f;
    TreeCtl tree;
    f.Attach(tree, 5);
    // Without a parent an item goes to the top level, behind those already there, so Stocks and
    // Bonds become neighbours although IBM was inserted between them.
    TreeCtl::Item stocks = tree.InsertItem("Stocks");
    TreeCtl::Item ibm = tree.InsertItem("IBM", stocks);
    TreeCtl::Item bonds = tree.InsertItem("Bonds");
    tree.SetItemData(ibm, 459200101);
    EXPECT_EQ(tree.GetCount(), 3);
    // Null stands for the invisible root, so this gives the first item of the top level.
    EXPECT_EQ(tree.GetChildItem(nullptr), stocks);
    // The walk stays on one level: the child IBM is not a sibling, and the last item answers null.
    EXPECT_EQ(tree.GetNextSiblingItem(stocks), bonds);
    EXPECT_EQ(tree.GetNextSiblingItem(bonds), nullptr);
    EXPECT_EQ(tree.GetChildItem(stocks), ibm);
    EXPECT_EQ(tree.GetParentItem(ibm), stocks);
    EXPECT_TRUE(tree.ItemHasChildren(stocks));
    EXPECT_FALSE(tree.ItemHasChildren(ibm));
    EXPECT_EQ(tree.GetItemData(ibm), 459200101);
    tree.SelectItem(ibm);
    EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem()), "IBM");
}

TEST(EditCtl, KindsSelectionAndUndo) {
    Fixture f;
    EditCtl number, upper, multi;
    f.Attach(number, 6);
    f.Attach(upper, 7);
    f.Attach(multi, 8);
    // The letter is dropped and typing goes on, so the 3 after it still arrives.
    test::Probe(number.widget()).type("12a3");
    EXPECT_EQ(number.GetText(), "123") << "digits only";
    test::Probe(upper.widget()).type("ab1c");
    EXPECT_EQ(upper.GetText(), "AB1C");
    EXPECT_TRUE(multi.IsMultiLine());
    multi.SetText("line one\r\nline two");
    // The line ends have to come back as CR LF, the form in which the program set them.
    EXPECT_EQ(multi.GetText(), "line one\r\nline two");
    number.SetText("123456");
    // The end is not included: 1 to 3 of "123456" covers "23", and replacing that with "9" gives
    // "19456".
    number.SetSel(1, 3);
    EXPECT_EQ(number.GetSel(), (std::pair<int, int>(1, 3)));
    number.ReplaceSel("9");
    EXPECT_EQ(number.GetText(), "19456");
    EXPECT_TRUE(number.CanUndo());
    number.Undo();
    EXPECT_EQ(number.GetText(), "123456");
    // From 0 to -1 selects everything, reported back with the real end, 6.
    number.SetSel(0, -1);
    EXPECT_EQ(number.GetSel(), (std::pair<int, int>(0, 6)));
    number.LimitText(4);
    EXPECT_EQ(number.GetLimitText(), 4);
    number.SetReadOnly(true);
    EXPECT_TRUE(number.IsReadOnly());
}

// The limit holds what the user types and pastes; text the program sets is never cut, also not
// when the focus passes through the field.
TEST(EditCtl, LengthLimitCutsTypingAndPastingButNotTheProgramsText) {
    Fixture f;
    EditCtl field;
    f.Attach(field, 6);  // digits only
    QLineEdit* line = qobject_cast<QLineEdit*>(field.widget());
    ASSERT_NE(line, nullptr);
    field.LimitText(12);
    const std::string whole = "123456789012345678901";  // 21 characters
    field.SetText(whole);
    EXPECT_EQ(field.GetText(), whole) << "set by the program";
    // The fixture's window is never shown in this test, so the focus events are sent by hand
    // instead of waiting for real ones.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(line, &in);
    test::Probe(line).key(Qt::Key_Tab);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(line, &out);
    EXPECT_EQ(field.GetText(), whole) << "after tabbing through";
    // The caret goes behind the last of the 21 characters, so that the typed 7 would be appended
    // and the Backspace removes the last digit.
    line->setCursorPosition(21);
    test::Probe(line).type("7");
    EXPECT_EQ(field.GetText(), whole) << "a full field takes no more typing";
    // Only one character goes, 21 to 20. A text still above the limit of 12 must not be cut down
    // to it on this occasion.
    test::Probe(line).key(Qt::Key_Backspace);
    EXPECT_EQ(field.GetText(), whole.substr(0, 20)) << "but deleting works";

    // Either typed or clip is set in each row. With "1234567890" in the field there is room for
    // two more, so of the pasted "555" only "55" goes in.
    struct Row {
        const char* name;
        const char* before;
        const char* typed;  // null: pasted
        const char* clip;
        const char* expected;
    } rows[] = {
        {"typing stops at the limit", "", "123456789012345", nullptr, "123456789012"},
        {"a paste keeps what fits", "", nullptr, "987654321098765432109", "987654321098"},
        {"a paste fills the rest", "1234567890", nullptr, "555", "123456789055"},
        {"letters still refused", "12", "a3", nullptr, "123"},
    };
    for (const Row& row : rows) {
        field.SetText(row.before);
        // Typing and pasting happen at the caret, so it is put at the end to add to the text that
        // is there.
        line->setCursorPosition(static_cast<int>(std::string(row.before).size()));
        if (row.typed) {
            test::Probe(line).type(row.typed);
        } else {
            ASSERT_TRUE(SetClipboardText(row.clip));
            test::Probe(line).key(Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(field.GetText(), row.expected) << row.name;
    }
    ASSERT_TRUE(SetClipboardText("4444444444444"));
    field.SetText("");
    // Paste is another way in than Ctrl+V and has to cut at the same limit.
    field.Paste();
    EXPECT_EQ(field.GetText(), "444444444444") << "the Paste command";
    // Zero lifts the limit, so it does not mean a field that takes nothing: all sixteen digits
    // stay.
    field.LimitText(0);
    field.SetText("");
    test::Probe(line).type("1234567890123456");
    EXPECT_EQ(field.GetText(), "1234567890123456") << "no limit";
}

TEST(Controls, StylesAndWin32Texts) {
    Fixture f;
    Wnd label = Wnd(&f.window).Item(10);
    EXPECT_EQ(label.Text(), "Fish && &Chips") << "the text as set";
    // The widget holds the text without mnemonic marks, && as one & and the single & dropped.
    // Text() must therefore not simply read it back from the label.
    EXPECT_EQ(qobject_cast<QLabel*>(label.widget())->text(), "Fish & Chips") << "as shown";
    // The template alone causes both states: ITEM_HIDDEN hides the field and WS_DISABLED disables
    // it.
    Wnd hidden = Wnd(&f.window).Item(12);
    EXPECT_FALSE(hidden.IsVisible());
    EXPECT_FALSE(hidden.IsEnabled());
    ButtonCtl check;
    f.Attach(check, 11);
    EXPECT_EQ(check.GetCheck(), 0);
    check.SetCheck(1);
    EXPECT_EQ(check.GetCheck(), 1);
    // In Win32 terms 2 is the indeterminate state. It has to come back as 2 and not as merely
    // checked.
    check.SetCheck(2);
    EXPECT_EQ(check.GetCheck(), 2);
    ProgressCtl bar;
    f.Attach(bar, 9);
    // Returns the position before the call: 0 at first, then 40. The 140 is held at 100, the upper
    // end of the range.
    EXPECT_EQ(bar.SetPos(40), 0);
    EXPECT_EQ(bar.SetPos(140), 40);
    EXPECT_EQ(bar.GetPos(), 100) << "kept in range";
}

TEST(Controls, WithoutAWindowEverythingAnswersEmpty) {
    // Nothing is attached to these controls, so each call has to answer with its empty or failure
    // value and not touch a widget.
    ComboCtl combo;
    ListBoxCtl list;
    EditCtl edit;
    ButtonCtl button;
    EXPECT_FALSE(combo.IsWindow());
    EXPECT_EQ(combo.AddString("x"), -1);
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(list.SetCurSel(0), -1);
    EXPECT_EQ(edit.GetText(), "");
    EXPECT_EQ(button.GetCheck(), 0);
    {
        // The inner block destroys the window while combo lives on. The control has to notice this
        // by itself, since nobody detaches it.
        Fixture f;
        f.Attach(combo, 1);
        EXPECT_TRUE(combo.IsWindow());
    }
    EXPECT_FALSE(combo.IsWindow()) << "the window went with its dialog";
    EXPECT_EQ(combo.GetCount(), 0);
}

TEST(Controls, ButtonMadeAtRunTimeBelongsToItsDialog) {
    // Static also because the local class below names it, and a local class cannot use an ordinary
    // local variable of its function that way.
    static const DialogTemplate kEmpty = {101, "Empty", DS_SETFONT, {"MS Shell Dlg", 8},
                                          100, 50,      {}};
    // Without a window GetCheck answers 0, and kept stays -1 if the call never comes. A 1 at the
    // end therefore proves that the control was told while its window still existed.
    struct Keeping : ButtonCtl {
        int kept = -1;
        void OnWindowDestroying() override { kept = GetCheck(); }
    };
    struct Dlg : Dialog {
        Dlg() : Dialog(kEmpty) {}
        Keeping made;
        int clicks = 0;
        // The base class goes first, then the button is added to the dialog's widget. It is not in
        // the template, so id 900 exists only from here on.
        bool OnInitDialog() override {
            Dialog::OnInitDialog();
            return made.Create(widget(), 900, Kind::CheckBox, 0, "Made", QRect(5, 5, 80, 20));
        }
        // Counts the click and still passes the command on, so that the base class handles it and
        // the commands of other controls as usual.
        bool OnCommand(int id, int code) override {
            if (id == 900 && code == BN_CLICKED) ++clicks;
            return Dialog::OnCommand(id, code);
        }
    } dlg;
    test::ExpectModal([](test::ModalCtx& c) {
        // One click does two things: it checks the box, which kept records later, and it sends
        // BN_CLICKED to the dialog.
        c.item(900).click();
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.clicks, 1);
    EXPECT_EQ(dlg.made.kept, 1) << "told before its window went, as bound controls are";
}

TEST(ToolTip, ActivateTakesTheTipsAwayAndBack) {
    Fixture f;
    ToolTip tips;
    Wnd edit = Wnd(&f.window).Item(6);
    tips.AddTool(edit, "Shares held");
    EXPECT_EQ(edit.widget()->toolTip(), "Shares held");
    tips.Activate(false);
    EXPECT_TRUE(edit.widget()->toolTip().isEmpty());
    // Changed while the tips are off, the new text is kept and appears with the next activation,
    // in place of the old one.
    tips.UpdateTipText(edit, "Whole shares only");
    tips.Activate(true);
    EXPECT_EQ(edit.widget()->toolTip(), "Whole shares only");
}

TEST(ToolTip, LongTipWrapsWithinTheMaximumWidth) {
    Fixture f;
    ToolTip tips;
    Wnd edit = Wnd(&f.window).Item(6);
    tips.SetMaxTipWidth(400);
    // Two hard cases: a long run of words that can break at spaces, and 120 letters without a
    // space that must be broken inside the word.
    const QString words =
        QString("The account must hold at least three letters and no digits. ").repeated(4);
    const QString unbroken = QString(120, QLatin1Char('W'));  // no word boundary at all
    for (const QString& text : {words, unbroken}) {
        tips.AddTool(edit, Ansi(text));
        const QString shown = edit.widget()->toolTip();
        EXPECT_GT(shown.count(QLatin1Char('\n')), 0) << "a long tip wraps";
        QString joined = shown;
        // A break may take the place of a space, so line breaks and spaces are removed from both
        // sides and only the other characters are compared.
        EXPECT_EQ(joined.remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
                  QString(text).remove(QLatin1Char(' ')))
            << "no letter lost";
        // The tip window Qt opens for it stays within the limit.
        QToolTip::showText(edit.widget()->mapToGlobal(QPoint(2, 2)), shown, edit.widget());
        // Qt offers no access to its tip window, so it is searched for by object name among the
        // top-level widgets. If none is visible the ASSERT below stops the test before the pointer
        // is used.
        QWidget* label = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "qtooltip_label" && top->isVisible()) label = top;
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->width(), 400);
        QToolTip::hideText();
    }
    // The tool still has the wrapped text of the last round, so this also shows that no line break
    // is left over from it.
    tips.UpdateTipText(edit, "Too short");
    EXPECT_EQ(edit.widget()->toolTip(), "Too short") << "a short tip stays one line";
}

TEST(Clipboard, TextRoundTripInTheCodePageWithCrLf) {
    // The bytes are in code page 1252: \xe9 is an accented e and \x80 the euro sign.
    const std::string text = "Caf\xe9 \x80 5\r\nsecond line";
    ASSERT_TRUE(SetClipboardText(text));
    ASSERT_TRUE(ClipboardHasText());
    // If the clipboard gives no text, value_or puts a readable word into the failure message where
    // reading an empty optional would go wrong.
    EXPECT_EQ(GetClipboardText().value_or("<none>"), text);
    ASSERT_TRUE(SetClipboardText("a\nb"));
    EXPECT_EQ(GetClipboardText().value_or("<none>"), "a\r\nb") << "lines end in CR LF";
}

TEST(Text, CodePageRoundTripAndMnemonics) {
    std::string all;
    // Zero is left out. The range includes bytes to which code page 1252 assigns no character,
    // such as 0x81, and they have to survive the round trip too.
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(Ansi(Qs(all)), all) << "every byte converts and back";
    // In Latin-1 the byte 0x80 would become U+0080. The euro sign U+20AC shows that the Windows
    // code page is used.
    EXPECT_EQ(Qs("\x80").at(0).unicode(), 0x20AC);
    // The Chinese character has no place in the code page and becomes a question mark, while the
    // euro sign before it turns into the single byte 0x80.
    EXPECT_EQ(Ansi(QString::fromUtf8("\xe2\x82\xac \xe4\xb8\xad")), "\x80 ?");
    // Pairs are read from the left: in "&&&A" the first two make one &, and the third marks the A
    // and disappears. A single & at the very end has nothing to mark and is dropped.
    struct Row {
        const char* in;
        const char* out;
    } rows[] = {{"&OK", "OK"},
                {"Fish && Chips", "Fish & Chips"},
                {"&&&A", "&A"},
                {"End&", "End"},
                {"", ""}};
    for (const Row& r : rows) EXPECT_EQ(MnemonicToPlain(r.in), r.out) << r.in;
}

}  // namespace
