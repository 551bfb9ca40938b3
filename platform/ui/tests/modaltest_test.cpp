// The modal test hook itself: unexpected modals, the watchdog, nesting, popups, key state.
#include "platform/ui/modaltest.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/popup.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace plat;
using namespace plat::res;

namespace {

// Exercises the modal hook with one small dialog template and one edit menu. A test queues a
// script or an answer first, then calls DoModal or TrackPopup, which uses it up and returns the
// result. Whatever goes wrong is recorded in a failure list that outlives the single call, so
// tests that provoke failures empty it with TakeFailures before they end. The watchdog time and
// the key override are shared in the same way and are put back after use.
const DialogTemplate kAsk = {7000,
                             "Ask",
                             WS_POPUP | WS_CAPTION | DS_SETFONT,
                             {"MS Shell Dlg", 8},
                             120,
                             40,
                             {{Kind::LText, IDC_STATIC, "Are you sure?", 5, 5, 100, 10},
                              {Kind::DefPush, IDOK, "OK", 5, 20, 50, 14, WS_TABSTOP},
                              {Kind::PushButton, IDCANCEL, "Cancel", 60, 20, 50, 14, WS_TABSTOP},
                              {Kind::PushButton, 7001, "More...", 5, 35, 50, 14, WS_TABSTOP}}};

// Opens a second dialog from its "More..." button.
class Outer : public Dialog {
public:
    Outer() : Dialog(kAsk) {}
    int inner_result = 0;

protected:
    // The inner dialog runs to its end inside this call, so inner_result is set before the click
    // on "More..." returns. OK and Cancel must reach the base class, which ends the dialog with
    // their id.
    bool OnCommand(int id, int code) override {
        if (id == 7001) {
            Dialog inner(kAsk);
            inner_result = inner.DoModal();
            return true;
        }
        return Dialog::OnCommand(id, code);
    }
};

TEST(ModalHook, UnexpectedModalIsRecordedAndCancelled) {
    Dialog dlg(kAsk);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    const auto failures = test::TakeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("unexpected modal: dialog 7000 \"Ask\""), std::string::npos)
        << failures[0];
}

TEST(ModalHook, WatchdogEndsAModalTheScriptLeftOpen) {
    // Short enough to keep the test quick; the setting is global, so it is put back to 3000 at the
    // end.
    test::SetWatchdogMs(150);
    Dialog dlg(kAsk);
    test::ExpectModal([](test::ModalCtx&) {});  // forgets to end it
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The lower bound leaves 10 ms for a timer that fires a little early. The upper bound lies
    // below 3000, so passing it shows that the short setting was used.
    EXPECT_GE(clock.elapsed(), 140);
    EXPECT_LT(clock.elapsed(), 2500);
    const auto failures = test::TakeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("watchdog"), std::string::npos) << failures[0];
    test::SetWatchdogMs(3000);
}

TEST(ModalHook, NestedModalTakesTheNextScript) {
    Outer outer;
    std::vector<std::string> order;
    test::ExpectModal([&](test::ModalCtx& c) {
        order.push_back("outer");
        c.item(7001).click();  // runs the inner dialog to its end
        order.push_back("outer again");
        c.item(IDOK).click();
    });
    // Scripts are taken in the order they were queued: the outer dialog uses the first, and the
    // dialog opened by its click gets this one.
    test::ExpectModal([&](test::ModalCtx& c) {
        order.push_back("inner");
        c.item(IDCANCEL).click();
    });
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_EQ(outer.inner_result, IDCANCEL);
    // "outer again" coming after "inner" proves that the click returned only once the inner dialog
    // had closed.
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "outer again"}));
    EXPECT_TRUE(test::Failures().empty());
}

TEST(ModalHook, ExpectMessageMatchesAnyTextOfTheWindow) {
    Dialog dlg(kAsk);
    test::ExpectMessage("Are you sure", IDOK);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    Dialog again(kAsk);
    // This text is nowhere in the window, so the requested IDOK is not given: the dialog is
    // cancelled and one failure is recorded.
    test::ExpectMessage("Delete the lot", IDOK);
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(test::TakeFailures().size(), 1u);
}

TEST(ModalHook, ProbeOnAMissingControlIsRecorded) {
    Dialog dlg(kAsk);
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_FALSE(c.item(4711).exists());
        // A click on a missing control records a failure but does not stop the script, so the end
        // call below still runs and decides the result.
        c.item(4711).click();
        c.end(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(test::TakeFailures().size(), 1u);
}

constexpr CommandId kSelectAll{32771};
// "&More" has no command of its own and holds a submenu, so choosing kSelectAll tests that nested
// entries are searched too.
const std::vector<MenuItem> kEditMenu = {
    {ID_EDIT_UNDO, "&Undo"},   {ID_SEPARATOR, nullptr},
    {ID_EDIT_CUT, "Cu&t"},     {ID_EDIT_COPY, "&Copy"},
    {ID_EDIT_PASTE, "&Paste"}, {kNoCommand, "&More", 0, {{kSelectAll, "&Select All"}}},
};

TEST(Popup, AnswerIsTheChosenEnabledCommand) {
    auto update = [](CmdUI& ui) {
        if (ui.Id() == ID_EDIT_PASTE) ui.Enable(false);  // nothing to paste
    };
    // A kNoCommand answer means the menu was dismissed, which is no failure. The disabled Paste
    // and the unlisted 4242 give the same result, so just the failure count tells a refusal from a
    // dismissal.
    struct Row {
        CommandId answer;
        CommandId result;
        size_t failures;
    } rows[] = {{ID_EDIT_COPY, ID_EDIT_COPY, 0},
                {kSelectAll, kSelectAll, 0},
                {kNoCommand, kNoCommand, 0},
                {ID_EDIT_PASTE, kNoCommand, 1},
                {CommandId{4242}, kNoCommand, 1}};
    for (const Row& row : rows) {
        test::AnswerPopupMenu(row.answer);
        EXPECT_EQ(TrackPopup(kEditMenu, QPoint(10, 10), nullptr, update), row.result)
            << "answer " << row.answer;
        EXPECT_EQ(test::TakeFailures().size(), row.failures) << "answer " << row.answer;
    }
}

TEST(Popup, PopupWithoutAnAnswerIsRecorded) {
    EXPECT_EQ(TrackPopup(kEditMenu, QPoint(0, 0), nullptr), kNoCommand);
    EXPECT_EQ(test::TakeFailures().size(), 1u);
}

TEST(Popup, AnswerQueuedForAPopupIsNotTakenByADialog) {
    test::AnswerPopupMenu(ID_EDIT_COPY);
    Dialog dlg(kAsk);
    // The dialog finds no script of its own and is cancelled as unexpected, leaving the menu
    // answer for the popup below.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(test::TakeFailures().size(), 1u);
    EXPECT_EQ(TrackPopup(kEditMenu, QPoint(0, 0), nullptr), ID_EDIT_COPY) << "still queued";
}

TEST(Keys, OverrideAndCodeTables) {
    test::SetKeyDown(Key::Control, true);
    EXPECT_TRUE(IsKeyDown(Key::Control));
    test::SetKeyDown(Key::Control, false);
    EXPECT_FALSE(IsKeyDown(Key::Control));
    EXPECT_FALSE(IsKeyDown(Key::Shift)) << "offscreen: nothing held";
    struct Row {
        int vk;
        int qt;
    } rows[] = {{0x0D, Qt::Key_Return}, {0x1B, Qt::Key_Escape}, {0x2E, Qt::Key_Delete},
                {0x70, Qt::Key_F1},     {0x77, Qt::Key_F8},     {'A', Qt::Key_A},
                {'7', Qt::Key_7},       {0x25, Qt::Key_Left},   {0x22, Qt::Key_PageDown}};
    // Each pair must convert both ways, so the table holds one-to-one codes only.
    for (const Row& row : rows) {
        EXPECT_EQ(QtKeyFromKey(row.vk), row.qt) << "vk " << row.vk;
        EXPECT_EQ(KeyFromQtKey(row.qt), row.vk) << "qt " << row.qt;
    }
    // This one works in a single direction: 0x0D converts back to Key_Return, which is why it is
    // not a row above.
    EXPECT_EQ(KeyFromQtKey(Qt::Key_Enter), 0x0D) << "keypad Enter is Return";
    EXPECT_EQ(QtKeyFromKey(0xFF), 0);
}

}  // namespace
