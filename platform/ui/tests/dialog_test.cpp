// Dialogs built from templates: layout in dialog units, ids, tab order, the modal run with its
// end codes, the destroy notification, modeless windows, placeholders, timers.
#include "platform/ui/combo_ctl.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit_ctl.h"
#include "platform/ui/list_box_ctl.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/testing/tab_walk.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <string>
#include <vector>

using namespace plat;
using namespace plat::res;

namespace {

// A lot-description style dialog: label, field, default button, a button placed left of the
// others but last in tab order.
const DialogTemplate kLot = {
    5500,
    "Lot Information",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    214,
    45,
    {
        {Kind::RText, IDC_STATIC, "Lot &Description: ", 7, 7, 70, 12, SS_CENTERIMAGE},
        {Kind::EditText, 5501, "", 77, 7, 130, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 102, 24, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 157, 24, 50, 14, WS_TABSTOP},
        {Kind::PushButton, 5502, "Advanced", 7, 24, 50, 14, WS_TABSTOP},
    }};

// The base units of a font by their definition, computed here on their own.
BaseUnits Expected(const QFont& font) {
    const QFontMetrics m(font);
    const int extent = m.horizontalAdvance("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Integer steps: dividing the width of 52 letters by 26 gives twice the average width, and
    // adding 1 before halving rounds it. An extent of 300 gives 11, then 12 / 2 = 6.
    return {(extent / 26 + 1) / 2, m.height()};
}

// A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the base
// height. Each of the four values is rounded half up by itself. With a base of 6x13 the edit at
// 77, 7 sized 130x12 becomes 116, 11 sized 195x20.
QRect ExpectedRect(const ItemTemplate& item, BaseUnits u) {
    auto px = [](int v, int base, double f) { return static_cast<int>(v * base * f + 0.5); };
    return QRect(px(item.x, u.x, 0.25), px(item.y, u.y, 0.125), px(item.cx, u.x, 0.25),
                 px(item.cy, u.y, 0.125));
}

// Checks every item's rectangle and the client size of a window laid out with font.
void CheckGeometry(QWidget* window, const DialogTemplate& tpl, const QFont& font) {
    const BaseUnits u = Expected(font);
    // With a zero base every expected x and width would be 0 and the comparison would mean
    // nothing. An ASSERT leaves only this helper; the calling test goes on.
    ASSERT_GT(u.x, 0);
    for (const ItemTemplate& item : tpl.items) {
        // Items are looked up by id, so a template checked here needs a different id on each item.
        // kLot qualifies: it has just one IDC_STATIC.
        QWidget* w = Wnd(window).Item(item.id).widget();
        ASSERT_NE(w, nullptr) << "item " << item.id;
        const QRect want = ExpectedRect(item, u);
        EXPECT_EQ(w->geometry(), want) << "item " << item.id << " base " << u.x << "x" << u.y;
        EXPECT_EQ(w->font().pixelSize(), font.pixelSize()) << "item " << item.id;
    }
    // The client size follows the same scale as the items: kLot's 214x45 units at a base of 6x13
    // give 321x73 pixels.
    EXPECT_EQ(window->size(), QSize(static_cast<int>(tpl.cx * u.x * 0.25 + 0.5),
                                    static_cast<int>(tpl.cy * u.y * 0.125 + 0.5)));
}

// Follows Qt's focus chain, which is a ring, from the window until it comes round to the window
// again, and returns the ids met on the way. The guard stops the walk after 100 steps if it does
// not come back.
std::vector<int> TabOrder(QWidget* window) {
    std::vector<int> ids;
    QWidget* w = window;
    for (int guard = 0; guard < 100; ++guard) {
        w = w->nextInFocusChain();
        if (w == window) break;
        // Takes only direct children of the window that accept Tab. Labels drop out, and so do
        // widgets nested inside another control; a compound control therefore needs test::TabWalk
        // instead.
        if ((w->focusPolicy() & Qt::TabFocus) && w->parentWidget() == window)
            ids.push_back(CtrlIdOf(w));
    }
    return ids;
}

// Keeps an edit's text across the window's end, as the framework's controls do.
class CachingEdit : public EditCtl {
public:
    // The text must be read here, while the control still has its window. saw_window records that
    // this was so, and the tests check it afterwards.
    void OnWindowDestroying() override {
        cached = GetText();
        saw_window = IsWindow();
    }
    // Reads the live text while the window exists and the kept copy afterwards. Before the first
    // window has ended the copy is empty.
    std::string Value() const { return IsWindow() ? GetText() : cached; }
    std::string cached;
    bool saw_window = false;
};

// Shows kLot and keeps a log: each command goes into events as "id:code", and the window's end
// adds a "destroy:" line. The caller sets description before DoModal and reads the edit's Value
// after it.
class LotDialog : public Dialog {
public:
    LotDialog() : Dialog(kLot) {}
    std::string description;  // handed in before DoModal
    CachingEdit edit;
    std::vector<std::string> events;

protected:
    void DoDataExchange() override { Bind(edit, 5501); }
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        // The text can go in only now that the edit has a window; description holds it until then.
        edit.SetText(description);
        return true;
    }
    bool OnCommand(int id, int code) override {
        events.push_back(std::to_string(id) + ":" + std::to_string(code));
        // The dialog ends with a code of its own that is no button id, and returning true keeps
        // the command from the base class. OK and Cancel are not handled here and go on to the
        // base.
        if (id == 5502 && code == BN_CLICKED) {
            EndDialog(20205);
            return true;
        }
        return Dialog::OnCommand(id, code);
    }
    void OnDestroy() override {
        // The suffix is "after-controls" only if the edit was told of the end before the dialog
        // was, so this line records the order of the two notifications.
        events.push_back("destroy:" + std::string(edit.saw_window ? "after-controls" : "?"));
    }
};

TEST(DialogLayout, ItemsSitAtTheirDialogUnitsAt96Dpi) {
    // The pixel numbers below hold at 96 dpi only, so on any other screen the test stops here.
    ASSERT_EQ(QApplication::primaryScreen()->logicalDotsPerInchX(), 96);
    LotDialog dlg;
    bool checked = false;
    // The callback runs inside DoModal, so it has to be queued first. The locals it captures by
    // reference are still alive then.
    test::ExpectModal([&](test::ModalCtx& ctx) {
        const QFont font = DialogBuilder::TemplateFont(kLot, 96);
        // 8 points are 8 * 96 / 72 = 10.67 pixels, rounded to 11.
        EXPECT_EQ(font.pixelSize(), 11) << "8 points at 96 dpi";
        CheckGeometry(ctx.window, kLot, font);
        EXPECT_EQ(ctx.caption, "Lot Information");
        // Without this flag the test could pass even if the callback, with all its checks, had not
        // run.
        checked = true;
        ctx.end(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(checked);
}

TEST(DialogLayout, RelayoutForAScaledScreenScalesEveryItem) {
    QWidget window;
    // The size is in tenths of a point: 90 is 9 points, which makes 9 * 96 / 72 = 12 pixels here
    // and 9 * 144 / 72 = 18 on the scaled screen.
    const QFont normal = MakePointFont(90, "MS Shell Dlg", 96);
    const QFont scaled = MakePointFont(90, "MS Shell Dlg", 144);
    ASSERT_EQ(normal.pixelSize(), 12);
    ASSERT_EQ(scaled.pixelSize(), 18);
    DialogBuilder::Build(&window, kLot, normal);
    CheckGeometry(&window, kLot, normal);
    // Taken before Relayout, which resizes the window; it is compared with the old size that
    // Relayout reports.
    const QSize before = window.size();
    const DialogBuilder::Layout layout = DialogBuilder::Relayout(&window, kLot, scaled);
    CheckGeometry(&window, kLot, scaled);
    EXPECT_EQ(layout.items_placed, static_cast<int>(kLot.items.size()));
    EXPECT_EQ(layout.old_client, before);
    EXPECT_EQ(layout.new_client, window.size());
    // A 1.5 times larger font gives a window about 1.5 times larger.
    EXPECT_NEAR(double(window.width()) / before.width(), 1.5, 0.12);
    // The ratio is not exactly 1.5 because base units are whole pixels: a height going from 15 to
    // 22 gives 1.47. The tolerance leaves room for that.
    EXPECT_NEAR(double(window.height()) / before.height(), 1.5, 0.12);
}

TEST(DialogLayout, RelayoutStopsAtTheFirstItemWithoutAWindow) {
    QWidget window;
    const QFont normal = MakePointFont(90, "MS Shell Dlg", 96);
    DialogBuilder::Build(&window, kLot, normal);
    const QRect cancel_before = Wnd(&window).Item(IDCANCEL).Rect();
    // Deleting a QWidget takes it out of its parent, so a lookup of IDOK finds nothing from here
    // on.
    delete Wnd(&window).Item(IDOK).widget();  // the third item has no window any more
    const DialogBuilder::Layout layout =
        DialogBuilder::Relayout(&window, kLot, MakePointFont(90, "MS Shell Dlg", 144));
    // The label and the edit come before OK in the template and are placed. Cancel and Advanced
    // come after it, so they keep their old place and the 12-pixel font, while the edit already
    // has 18.
    EXPECT_EQ(layout.items_placed, 2);
    EXPECT_EQ(Wnd(&window).Item(IDCANCEL).Rect(), cancel_before) << "items after the gap keep";
    EXPECT_EQ(Wnd(&window).Item(5501).widget()->font().pixelSize(), 18);
    EXPECT_EQ(Wnd(&window).Item(IDCANCEL).widget()->font().pixelSize(), 12);
}

TEST(DialogBuild, ControlsAreFoundByIdAndTabOrderIsTemplateOrder) {
    QWidget window;
    DialogBuilder::Build(&window, kLot, MakePointFont(80, "MS Shell Dlg", 96));
    struct Row {
        int id;
        const char* kind;
    } rows[] = {{5501, "QLineEdit"},
                {IDOK, "QPushButton"},
                {IDCANCEL, "QPushButton"},
                {5502, "QPushButton"},
                {IDC_STATIC, "QLabel"}};
    for (const Row& row : rows) {
        QWidget* w = Wnd(&window).Item(row.id).widget();
        ASSERT_NE(w, nullptr) << row.id;
        // This compares the exact class name, so a class derived from QPushButton with its own
        // Q_OBJECT would fail here.
        EXPECT_STREQ(w->metaObject()->className(), row.kind) << row.id;
    }
    // An unknown id gives an object without a window, which can still be asked.
    EXPECT_FALSE(Wnd(&window).Item(4242).IsWindow());
    EXPECT_TRUE(qobject_cast<QPushButton*>(Wnd(&window).Item(IDOK).widget())->isDefault());
    // "Advanced" is left of OK on screen but last in the template.
    EXPECT_EQ(TabOrder(&window), (std::vector<int>{5501, IDOK, IDCANCEL, 5502}));
    // The label's mnemonic leads to the next item that takes the focus; Win32 text kept.
    auto* label = qobject_cast<QLabel*>(Wnd(&window).Item(IDC_STATIC).widget());
    // The template has a single IDC_STATIC, so the lookup can only mean this label. Its buddy is
    // the edit, the item that follows it.
    EXPECT_EQ(label->buddy(), Wnd(&window).Item(5501).widget());
    EXPECT_EQ(Wnd(label).Text(), "Lot &Description: ");
}

TEST(DialogBuild, RadioGroupsFollowWsGroup) {
    static const DialogTemplate kRadios = {
        1,
        "Radios",
        DS_SETFONT,
        {"MS Shell Dlg", 8},
        100,
        80,
        {
            {Kind::Radio, 11, "A1", 5, 5, 40, 10, WS_GROUP | WS_TABSTOP},
            {Kind::Radio, 12, "A2", 5, 17, 40, 10},
            {Kind::LText, 13, "between", 5, 29, 40, 10, WS_GROUP},
            {Kind::Radio, 21, "B1", 50, 5, 40, 10, WS_GROUP | WS_TABSTOP},
            {Kind::Radio, 22, "B2", 50, 17, 40, 10},
        }};
    QWidget window;
    DialogBuilder::Build(&window, kRadios, MakePointFont(80, "MS Shell Dlg", 96));
    auto radio = [&](int id) {
        return qobject_cast<QRadioButton*>(Wnd(&window).Item(id).widget());
    };
    // A group runs from one WS_GROUP item to the next: 11 and 12, then the label 13, then 21 and
    // 22. All four radios share one parent, and Qt by default makes such radios exclude each
    // other, so without separate groups the click on 21 would clear 11.
    radio(11)->click();
    radio(21)->click();
    EXPECT_TRUE(radio(11)->isChecked()) << "another group's click leaves it";
    radio(12)->click();
    EXPECT_FALSE(radio(11)->isChecked());
    EXPECT_TRUE(radio(12)->isChecked());
    EXPECT_TRUE(radio(21)->isChecked());
    // Two radios without any group would both return null and compare equal, so this also shows
    // that real groups were made.
    EXPECT_NE(radio(11)->group(), radio(21)->group());
}

TEST(DialogModal, ValuesSetBeforeShowAndReadAfterClose) {
    LotDialog dlg;
    dlg.description = "Estate of J. Doe";
    test::ExpectModal([](test::ModalCtx& ctx) {
        // Shows that the description set before DoModal reached the field; the new text typed over
        // it is what must come back after the close.
        EXPECT_EQ(ctx.item(5501).text(), "Estate of J. Doe");
        ctx.item(5501).setText("Trust 2024");
        ctx.item(IDOK).click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(dlg.IsWindow());
    EXPECT_FALSE(dlg.edit.IsWindow());
    EXPECT_TRUE(dlg.edit.saw_window) << "controls hear of the end while their window exists";
    // The window is gone by now, so this is the copy the edit took in OnWindowDestroying.
    EXPECT_EQ(dlg.edit.Value(), "Trust 2024");
    // back() on an empty vector is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(dlg.events.empty());
    EXPECT_EQ(dlg.events.back(), "destroy:after-controls");
}

TEST(DialogModal, EndCodesOfButtonsKeysAndTheCloseBox) {
    struct Row {
        const char* name;
        std::function<void(test::ModalCtx&)> act;
        int code;
    } rows[] = {
        {"OK button", [](test::ModalCtx& c) { c.item(IDOK).click(); }, IDOK},
        {"Cancel button", [](test::ModalCtx& c) { c.item(IDCANCEL).click(); }, IDCANCEL},
        {"own end code", [](test::ModalCtx& c) { c.item(5502).click(); }, 20205},
        {"Esc", [](test::ModalCtx& c) { c.item(5501).key(Qt::Key_Escape); }, IDCANCEL},
        {"Enter in the field", [](test::ModalCtx& c) { c.item(5501).key(Qt::Key_Return); }, IDOK},
        {"close box", [](test::ModalCtx& c) { c.window->close(); }, IDCANCEL},
        {"Enter on a focused button",
         [](test::ModalCtx& c) {
             // With the focus on Advanced, Enter must press that button and not the default one:
             // the row expects 20205, where Enter in the field gives IDOK.
             c.item(5502).widget()->setFocus();
             c.item(5502).key(Qt::Key_Return);
         },
         20205},
    };
    for (const Row& row : rows) {
        // Each row gets a new dialog, so no text, focus or log carries over from the row before.
        LotDialog dlg;
        test::ExpectModal(row.act);
        EXPECT_EQ(dlg.DoModal(), row.code) << row.name;
    }
    EXPECT_TRUE(test::Failures().empty());
}

TEST(DialogModal, EnterWithoutADefaultButtonMeansOk) {
    static const DialogTemplate kNoDefault = {
        2,
        "Plain",
        DS_SETFONT,
        {"MS Shell Dlg", 8},
        100,
        40,
        {{Kind::EditText, 10, "", 5, 5, 60, 12, WS_TABSTOP},
         {Kind::PushButton, 11, "Other", 5, 20, 40, 14, WS_TABSTOP}}};
    Dialog dlg(kNoDefault);
    // Key_Enter is the key of the number pad, while the end-code table uses Key_Return. Neither
    // button nor template here has the id IDOK, so the code comes from the dialog itself.
    test::ExpectModal([](test::ModalCtx& c) { c.item(10).key(Qt::Key_Enter); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST(DialogModal, MissingTemplateFailsWithoutAWindow) {
    // This constructor takes a template id instead of a template, and this test registers nothing
    // under the number. DoModal reports the failure as -1.
    Dialog dlg(987654);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(test::PendingExpectations(), 0);
}

TEST(DialogModal, TemplateRegisteredByIdIsFound) {
    static const DialogTemplate kById = {64000,
                                         "By id",
                                         DS_SETFONT,
                                         {"MS Shell Dlg", 8},
                                         60,
                                         30,
                                         {{Kind::DefPush, IDOK, "OK", 5, 5, 40, 14, WS_TABSTOP}}};
    // The dialog is given only the number, so the template has to be registered before DoModal
    // looks for it.
    Register(kById);
    Dialog dlg(64000);
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.template_id, 64000);
        c.item(IDOK).click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST(DialogModal, TimerEndsTheDialogBeforeTheWatchdog) {
    class Ticking : public Dialog {
    public:
        Ticking() : Dialog(kLot) {}
        int ticks = 0;

    protected:
        bool OnInitDialog() override {
            // The timer is started before the base class call, so the window must already exist
            // when OnInitDialog is entered.
            SetTimer(1, 10);
            return Dialog::OnInitDialog();
        }
        void OnTimer(int id) override {
            // The test of the id comes first, so only ticks of timer 1 are counted. On the third
            // the timer is stopped and the dialog ends, which is why ticks is exactly 3
            // afterwards.
            if (id == 1 && ++ticks == 3) {
                KillTimer(1);
                EndDialog(77);
            }
        }
    } dlg;
    // The callback does nothing, but the modal run still has to be announced.
    test::ExpectModal([](test::ModalCtx&) {});  // the dialog ends itself
    EXPECT_EQ(dlg.DoModal(), 77);
    EXPECT_EQ(dlg.ticks, 3);
    EXPECT_TRUE(test::Failures().empty());
}

TEST(DialogModal, PostedCommandArrivesAfterTheCallerReturned) {
    class Posting : public Dialog {
    public:
        Posting() : Dialog(kLot) {}
        std::vector<std::string> order;

    protected:
        bool OnCommand(int id, int code) override {
            if (id == 5502) {
                PostCommand(IDOK);
                // Logged after the PostCommand call on purpose: if the command ran inside that
                // call, "ok" would come before "posted" and the final comparison would fail.
                order.push_back("posted");
                return true;
            }
            if (id == IDOK) order.push_back("ok");
            return Dialog::OnCommand(id, code);
        }
    } dlg;
    test::ExpectModal([](test::ModalCtx& c) { c.item(5502).click(); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.order, (std::vector<std::string>{"posted", "ok"}));
}

TEST(DialogModeless, CreatedHiddenEndHidesDestroyNotifies) {
    static const DialogTemplate kFind = {
        6108,
        "Find",
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
        {"MS Shell Dlg", 8},
        120,
        40,
        {{Kind::EditText, 30230, "", 5, 5, 80, 12, WS_TABSTOP},
         {Kind::PushButton, IDCANCEL, "Close", 90, 5, 25, 14, WS_TABSTOP}}};
    class Find : public Dialog {
    public:
        Find() : Dialog(kFind) {}
        CachingEdit text;

    protected:
        void DoDataExchange() override { Bind(text, 30230); }
    } find;
    // The lines below use the window directly, so the test cannot go on without it.
    ASSERT_TRUE(find.Create());
    EXPECT_FALSE(find.Create()) << "one window at a time";
    EXPECT_FALSE(find.widget()->isVisible()) << "no WS_VISIBLE in the template";
    find.widget()->show();
    find.text.SetText("IBM");
    // There is no modal run and so no ModalCtx; the probe is put straight on the button.
    test::Probe(find.Item(IDCANCEL).widget()).click();
    EXPECT_TRUE(find.IsWindow()) << "ending a modeless dialog only hides it";
    EXPECT_FALSE(find.widget()->isVisible());
    find.DestroyWindow();
    EXPECT_FALSE(find.IsWindow());
    // Hiding keeps the window and its text. DestroyWindow then tells the edit of the end, and
    // Value returns the copy made at that moment.
    EXPECT_EQ(find.text.Value(), "IBM");
}

TEST(DialogReplace, PlaceholderGivesItsPlaceToARunTimeControl) {
    static const DialogTemplate kHost = {
        3,
        "Host",
        DS_SETFONT,
        {"MS Shell Dlg", 8},
        200,
        100,
        {{Kind::EditText, 10, "", 5, 5, 60, 12, WS_TABSTOP},
         {Kind::Placeholder, 5021, "", 5, 20, 190, 60},
         {Kind::DefPush, IDOK, "OK", 145, 82, 50, 14, WS_TABSTOP}}};
    class Host : public Dialog {
    public:
        Host() : Dialog(kHost) {}
        // A QPointer turns null when its object is deleted. That lets the test see, after DoModal,
        // that the window took the control with it.
        QPointer<QLineEdit> grid;

    protected:
        bool OnInitDialog() override {
            Dialog::OnInitDialog();
            grid = new QLineEdit();
            grid->setFocusPolicy(Qt::StrongFocus);
            // The result of the replacement is also the result of OnInitDialog.
            return ReplaceItem(5021, grid);
        }
    } dlg;
    test::ExpectModal([&](test::ModalCtx& c) {
        QWidget* w = c.item(5021).widget();
        // The new control answers to the placeholder's id, so lookups and the tab order find it
        // under 5021.
        EXPECT_EQ(w, dlg.grid.data());
        const QFont font = DialogBuilder::TemplateFont(kHost, 96);
        // items[1] is the placeholder, so the control must have exactly the rectangle the template
        // gave to that item.
        EXPECT_EQ(w->geometry(), ExpectedRect(kHost.items[1], Expected(font)));
        EXPECT_EQ(TabOrder(c.window), (std::vector<int>{10, 5021, IDOK}));
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.grid.isNull()) << "the replacement belongs to the window";
}

TEST(DialogReplace, ACompoundControlMadeAfterItsPlaceIsReachedByTabInThatPlace) {
    // A path field with its "..." button, made inside its host after the host took the
    // placeholder's place, between the name above and the price below, OK before Cancel.
    static const DialogTemplate kPaths = {
        4,
        "Paths",
        DS_SETFONT,
        {"MS Shell Dlg", 8},
        200,
        100,
        {{Kind::LText, IDC_STATIC, "Name:", 5, 7, 40, 8},
         {Kind::EditText, 10, "", 50, 5, 140, 12, WS_TABSTOP},
         {Kind::LText, IDC_STATIC, "Path:", 5, 23, 40, 8},
         {Kind::Placeholder, 5022, "", 50, 21, 140, 14, WS_TABSTOP},
         {Kind::LText, IDC_STATIC, "Price:", 5, 41, 40, 8},
         {Kind::EditText, 11, "", 50, 39, 140, 12, WS_TABSTOP},
         {Kind::DefPush, IDOK, "OK", 85, 82, 50, 14, WS_TABSTOP},
         {Kind::PushButton, IDCANCEL, "Cancel", 140, 82, 50, 14, WS_TABSTOP}}};
    class Host : public Dialog {
    public:
        Host() : Dialog(kPaths) {}
        QPointer<QLineEdit> path;
        QPointer<QPushButton> browse;

    protected:
        bool OnInitDialog() override {
            Dialog::OnInitDialog();
            auto* host = new QWidget();
            // The host takes its place before it has children. Its size is then settled for the
            // geometry below, and the children are new to a focus chain that already holds the
            // other controls. By creation order alone they would come after Cancel.
            if (!ReplaceItem(5022, host)) return false;
            path = new QLineEdit(host);
            // The field ends 30 pixels before the right edge and the button takes the last 28,
            // which leaves a gap of 2.
            path->setGeometry(0, 0, host->width() - 30, host->height());
            browse = new QPushButton("...", host);
            browse->setGeometry(host->width() - 28, 0, 28, host->height());
            return true;
        }
    } dlg;
    test::ExpectModal([&](test::ModalCtx& c) {
        test::ExpectTabOrder(dlg, "the path dialog");
        // The expected walk begins at this field, so the focus is put there first.
        c.item(10).widget()->setFocus(Qt::TabFocusReason);
        // Widgets are compared, not ids, because the path field and its button are nested in the
        // host and have no template ids of their own.
        std::vector<QWidget*> expected = {c.item(10).widget(),   dlg.path.data(),
                                          dlg.browse.data(),     c.item(11).widget(),
                                          c.item(IDOK).widget(), c.item(IDCANCEL).widget()};
        EXPECT_EQ(test::TabWalk(c.window), expected);
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST(DialogBind, NotificationsReachTheControlFirstThenTheDialog) {
    static const DialogTemplate kTpl = {
        4,
        "Notify",
        DS_SETFONT,
        {"MS Shell Dlg", 8},
        160,
        80,
        {{Kind::EditText, 10, "", 5, 5, 60, 12, WS_TABSTOP},
         {Kind::ComboBox, 20, "", 5, 20, 60, 60, CBS_DROPDOWNLIST | WS_TABSTOP},
         {Kind::ListBox, 30, "", 70, 5, 60, 40, WS_TABSTOP},
         {Kind::CheckBox, 40, "Check", 5, 50, 60, 10, WS_TABSTOP}}};
    class Eater : public ComboCtl {
    public:
        // Records each code the combo is offered, then returns true for CBN_SELENDOK to keep it
        // from the dialog. That code must therefore appear in reflected but not in the dialog's
        // seen list.
        bool OnReflect(int code) override {
            reflected.push_back(code);
            return code == CBN_SELENDOK;  // eats one, lets the other through
        }
        std::vector<int> reflected;
    };
    class Dlg : public Dialog {
    public:
        Dlg() : Dialog(kTpl) {}
        EditCtl edit;
        Eater combo;
        ListBoxCtl list;
        std::vector<std::pair<int, int>> seen;

    protected:
        void DoDataExchange() override {
            Bind(edit, 10);
            Bind(combo, 20);
            Bind(list, 30);
        }
        bool OnInitDialog() override {
            Dialog::OnInitDialog();
            for (const char* t : {"Zero", "One", "Two"}) {
                combo.AddString(t);
                list.AddString(t);
            }
            combo.SetCurSel(0);  // programmatic: no notification
            list.SetCurSel(0);
            edit.SetText("x");  // programmatic edit change notifies, as in Win32
            return true;
        }
        bool OnCommand(int id, int code) override {
            // Recorded before the base class acts, so the list shows what reached the dialog,
            // whatever is done with it later.
            seen.emplace_back(id, code);
            return Dialog::OnCommand(id, code);
        }
    } dlg;
    test::ExpectModal([](test::ModalCtx& c) {
        c.item(20).select(2);
        c.item(30).select(1);
        c.item(40).click();
        // Two characters are typed, and each gives an EN_CHANGE of its own: the last two entries
        // of the expected list.
        c.item(10).type("ab");
        c.end(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Focus changes depend on the window system: left out of the comparison.
    auto focus = [](int id, int code) {
        // The id decides which names apply, because codes are unique only within one control
        // class: CBN_SELCHANGE and LBN_SELCHANGE are both 1 in Win32.
        return id == 10 ? (code == EN_SETFOCUS || code == EN_KILLFOCUS)
                        : (id == 20 && (code == CBN_SETFOCUS || code == CBN_KILLFOCUS));
    };
    // The first EN_CHANGE comes from SetText in OnInitDialog. The selections set there leave no
    // entry, so the list entries come from the callback alone.
    const std::vector<std::pair<int, int>> want = {{10, EN_CHANGE},     {20, CBN_SELCHANGE},
                                                   {30, LBN_SELCHANGE}, {40, BN_CLICKED},
                                                   {10, EN_CHANGE},     {10, EN_CHANGE}};
    std::vector<std::pair<int, int>> got;
    for (auto& s : dlg.seen)
        if (!focus(s.first, s.second)) got.push_back(s);
    EXPECT_EQ(got, want);
    std::vector<int> reflected;
    for (int code : dlg.combo.reflected)
        if (!focus(20, code)) reflected.push_back(code);
    EXPECT_EQ(reflected, (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK}));
}

TEST(DialogCaption, SetBeforeTheWindowAndReadAfter) {
    LotDialog dlg;
    // There is no window yet, so the caption comes from the template.
    EXPECT_EQ(dlg.Caption(), "Lot Information");
    dlg.SetCaption(" Options");
    test::ExpectModal([](test::ModalCtx& c) {
        // The leading space must survive, both here and after the window is gone.
        EXPECT_EQ(c.caption, " Options");
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Caption(), " Options");
}

}  // namespace
