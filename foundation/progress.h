// Progress of long operations: a stack of nested levels that any module may open, change and
// close without knowing about windows, and the busy window's rules that the levels drive.
//
// At most kProgressMaxLevels levels are open; the innermost one is what the busy window shows.
// Each level has a text (cut to 259 characters, XML character references replaced), a percent
// (0 to 100 shows the bar, negative hides it) and a shown flag (cleared by Progress_Hide). The
// stack tells a ProgressSink what to do; the user interface installs the busy window as the
// sink at start, a headless program may install the standard-error sink, and without a sink the
// levels are only kept. The stack is process-wide: the user-interface thread opens the outer
// level before a worker runs and closes it after the worker has ended, so one thread drives it at
// a time; the sink is called without any lock held.
//
// Calls that break the nesting (a level beyond the limit, a pop or an update with no level open)
// are refused with -202 and a debug-log line, and the stack stays consistent: a refused push
// still needs its pop, which then closes nothing.
#pragma once

#include <string>

#include "foundation/status.h"

inline constexpr int kProgressMaxLevels = 20;
inline constexpr int kProgressTextCapacity = 259;
// Percent argument: the enclosing level's percent (push) or unchanged (update).
inline constexpr int kProgressKeepPercent = -2;
// Delay of a push given 0, in milliseconds.
inline constexpr int kProgressDefaultDelayMs = 250;

struct ProgressLevel {
    std::string text;  // the line shown, at most kProgressTextCapacity characters
    int percent = -1;  // 0 to 100 shows the bar there; negative hides it
    int shown = 0;     // 1 while the level wants the busy window visible
};

// What the busy window does for the stack. Each call returns after the window has acted.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // Holds (on) or releases (off) the main window: no user input, wait cursor.
    virtual void SetBusyModal(bool on) = 0;
    // Shows the window after delay_ms unless a show is already pending or the window is visible.
    virtual void ArmTimer(int delay_ms) = 0;
    // Hides the window and drops a pending show.
    virtual void HideWindow() = 0;
    // Shows the level's text and bar.
    virtual void ShowLevel(const ProgressLevel& level) = 0;
    // Sets the window's caption ("Progress" is the usual one).
    virtual void SetCaption(const char* caption) = 0;
};

// Opens a new innermost level: percent (kProgressKeepPercent: the enclosing level's, 0 for the
// outermost), delay before the window shows (0: 250 ms), printf format and values. 0, or -202
// when kProgressMaxLevels levels are open already (the level is counted but not shown).
[[nodiscard]] StatusCode Progress_Push(int percent, int delay_ms, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Changes the innermost level: percent (kProgressKeepPercent: unchanged), format (null: text
// unchanged); shows a hidden window again at once. 0, or -202 with no level open. An update
// while refused levels are open changes nothing.
[[nodiscard]] StatusCode Progress_Update(int percent, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Closes the innermost level; the enclosing level's text and percent come back, or the window
// hides and the main window is released when none is left (or the one left was hidden). 0, or
// -202 with no level open.
[[nodiscard]] StatusCode Progress_Pop();

// Hides the window and releases the main window while the innermost level stays open (before
// asking the user something). 0; nothing with no level open.
[[nodiscard]] StatusCode Progress_Hide();

// Shows the innermost level again after Progress_Hide. 0; nothing with no level open.
[[nodiscard]] StatusCode Progress_Show();

// Sets the busy window's caption. 0.
[[nodiscard]] StatusCode Progress_SetCaption(const char* caption);

// Installs the sink (null: none). The sink must outlive its installation. 0.
[[nodiscard]] StatusCode Progress_SetWindow(ProgressSink* sink);

// Number of open levels (refused ones included).
int Progress_GetDepth();

// A copy of the innermost level; a level with text "[No message.]" and percent -1 when none is
// open.
ProgressLevel Progress_GetLevel();

// A sink for headless runs: writes "progress: <text>" (with " (<percent>%)" when the bar shows)
// to standard error whenever the shown text or percent changes. Process-wide, never freed.
ProgressSink* Progress_GetStderrSink();

// The busy window's rules without a window: the timer-armed flag, visibility, the bar, the
// caption and the main window's busy-modal flag. The window that implements the sink keeps one
// and asks it what to do; the timer's owner calls OnTimer when the delay has passed.
class BusyWindowState : public ProgressSink {
public:
    void SetBusyModal(bool on) override;
    void ArmTimer(int delay_ms) override;
    void HideWindow() override;
    void ShowLevel(const ProgressLevel& level) override;
    void SetCaption(const char* caption) override;

    // The timer fired: the window becomes visible when a show is still pending (it stays armed
    // while visible). Returns true when the window was made visible by this call.
    bool OnTimer();

    bool armed() const { return armed_; }
    bool visible() const { return visible_; }
    bool modal() const { return modal_; }
    int timer_delay() const { return timer_delay_; }   // delay of the last timer started
    const std::string& text() const { return text_; }  // the text control
    int bar() const { return bar_; }                   // bar position, -1 when hidden
    const std::string& caption() const { return caption_; }
    int modal_changes() const { return modal_changes_; }  // times the frame entered or left
    int text_changes() const { return text_changes_; }    // times the text control was set
    int timers_started() const { return timers_started_; }

private:
    bool armed_ = false;
    bool visible_ = false;
    bool modal_ = false;
    int timer_delay_ = 0;
    std::string text_;
    int bar_ = -1;
    std::string caption_ = "Progress";
    int modal_changes_ = 0;
    int text_changes_ = 0;
    int timers_started_ = 0;
};
