/*
 * Drives a progress window that appears only after a delay. ArmTimer starts the delay and sets
 * armed_, HideWindow cancels both, and OnTimer shows the window if armed_ is still set; ShowLevel
 * and SetCaption fill it whether or not it is visible. The sink methods go through InvokeOnUiSync,
 * so they change the flag and the controls on the UI thread.
 */
#include "framework/busy.h"

#include "framework/framework_res.h"
#include "platform/core/threads.h"
#include "platform/ui/app.h"
#include "platform/ui/text.h"

namespace {
constexpr int kShowTimer = 1;
}

CBusy::CBusy() : CControlDialog(kDlgBusy) {}

CBusy::~CBusy() {
    // A hold still on is lifted before the window goes, or the main window would go on refusing
    // input.
    if (plat::IsBusyModal()) plat::SetBusyModal(false);
    DestroyWindow();
}

bool CBusy::CreateWindow(QWidget* parent) {
    if (!Create(parent)) return false;
    bar_.SetRange(0, 100);
    return true;
}

void CBusy::DoDataExchange() {
    Bind(bar_, kBusyBar);
    Bind(text_, kBusyText);
}

void CBusy::SetBusyModal(bool on) {
    plat::InvokeOnUiSync([&] {
        if (busy_modal_hook_)
            busy_modal_hook_(on);
        else
            plat::SetBusyModal(on, widget());
    });
}

void CBusy::ArmTimer(int delay_ms) {
    plat::InvokeOnUiSync([&] {
        // A call while armed leaves the running delay alone: armed for 500 ms and called again
        // after 400, the timer still fires at 500.
        if (armed_) return;
        SetTimer(kShowTimer, delay_ms);
        armed_ = true;
    });
}

void CBusy::HideWindow() {
    plat::InvokeOnUiSync([&] {
        KillTimer(kShowTimer);
        Window().Show(false);
        armed_ = false;
    });
}

void CBusy::ShowLevel(const ProgressLevel& level) {
    plat::InvokeOnUiSync([&] {
        // Only a changed text is set, so frequent equal updates cost nothing on the screen.
        if (text_.GetText() != level.text) text_.SetText(level.text.c_str());
        // A negative percent means there is no position to show, so the bar is hidden.
        if (level.percent < 0) {
            bar_.Window().Show(false);
        } else {
            bar_.Window().Show(true);
            bar_.SetPos(level.percent);
        }
    });
}

void CBusy::SetCaption(const char* caption) {
    plat::InvokeOnUiSync([&] {
        const std::string text = caption ? caption : "";
        if (Caption() != text) plat::Dialog::SetCaption(text);
    });
}

void CBusy::OnTimer(int id) {
    if (id != kShowTimer) return;
    KillTimer(kShowTimer);
    // Still armed: the level outlived its delay. The flag stays set while the window shows.
    if (!armed_ || !widget()) return;
    Window().Center();
    Window().Show(true);
}

std::string CBusy::Text() const {
    return text_.GetText();
}

int CBusy::BarPos() const {
    return bar_.GetPos();
}

bool CBusy::BarVisible() const {
    return bar_.Window().IsVisible();
}
