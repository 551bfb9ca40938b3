// CBusy: the busy window that shows the innermost progress level. It appears only when a
// level stays open longer than its delay, and holds the main window busy-modal (no input,
// wait cursor) while a level is open. Calls may come from any thread: each acts on the UI
// thread and returns after the window has acted (the UI thread serves them while it waits).
#pragma once

#include "foundation/progress.h"
#include "framework/control_dialog.h"
#include "framework/control_static.h"
#include "platform/ui/progress_ctl.h"

#include <functional>
#include <string>

class CBusy : public CControlDialog, public ProgressSink {
public:
    CBusy();
    ~CBusy() override;

    // Makes the (hidden) window, owned by the main window or parent.
    bool CreateWindow(QWidget* parent = nullptr);

    // What holds the main window while busy (the frame sets its own); by default all input
    // except to this window and modal dialogs is swallowed.
    void SetBusyModalHook(std::function<void(bool)> hook) { busy_modal_hook_ = std::move(hook); }

    // ProgressSink.
    void SetBusyModal(bool on) override;
    void ArmTimer(int delay_ms) override;
    void HideWindow() override;
    void ShowLevel(const ProgressLevel& level) override;
    void SetCaption(const char* caption) override;

    // For tests and the frame: what the window shows.
    std::string Text() const;
    int BarPos() const;
    bool BarVisible() const;
    bool IsArmed() const { return armed_; }

protected:
    void DoDataExchange() override;
    void OnTimer(int id) override;

private:
    plat::ProgressCtl bar_;
    CControlStatic text_;
    bool armed_ = false;
    std::function<void(bool)> busy_modal_hook_;
};
