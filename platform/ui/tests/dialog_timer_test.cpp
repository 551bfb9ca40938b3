// A modeless dialog whose window goes with its parent keeps no dangling timers.
#include "platform/ui/dialogs.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

using namespace plat::res;

const DialogTemplate kTimerDialog = {
    7450, "Timers", WS_POPUP | WS_CAPTION | DS_SETFONT, {"MS Shell Dlg", 8}, 100, 40, {}};

class TimerDialog : public plat::Dialog {
public:
    TimerDialog() : plat::Dialog(kTimerDialog) {}
    int fired = 0;

protected:
    void OnTimer(int id) override {
        ++fired;
        KillTimer(id);
    }
};

TEST(DialogTimers, WindowGoneWithItsParentLeavesNoDanglingTimer) {
    auto* parent = new QWidget;
    TimerDialog dialog;
    ASSERT_TRUE(dialog.Create(parent));
    dialog.SetTimer(1, 10000);
    dialog.SetTimer(2, 10000);
    delete parent;  // the dialog's window and its timers go with it
    EXPECT_FALSE(dialog.IsWindow());
    dialog.KillTimer(1);    // must not touch the deleted timer
    dialog.SetTimer(2, 5);  // no window: nothing
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.fired, 0);
}

}  // namespace
