/*
 * Keeps one process-wide stack of progress levels and turns changes to it into calls on the
 * installed sink. Push, update and pop follow one pattern: format any text first, change the stack
 * under g_mutex while copying out the level and the sink pointer, then call the sink after the
 * lock is released. A sink may therefore call back into these functions without deadlocking. Of
 * the two sinks here, one prints to standard error and BusyWindowState only records what a window
 * should do, turning visible when its owner reports the timer through OnTimer.
 */
#include "foundation/progress.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "foundation/log.h"
#include "foundation/strings.h"

namespace {

constexpr const char* kNoMessage = "[No message.]";

struct Stack {
    std::array<ProgressLevel, kProgressMaxLevels> levels;
    int index = -1;   // innermost open level; -1 when none
    int refused = 0;  // pushes beyond the limit still waiting for their pops
    ProgressSink* sink = nullptr;
};

std::mutex g_mutex;
Stack g_stack;

// Consumes args, so each caller pairs its own va_start and va_end around the call. Runs outside
// g_mutex.
std::string FormatText(const char* format, va_list args) {
    std::string text = Str_FormatV(format, args);
    if (text.size() > kProgressTextCapacity) text.resize(kProgressTextCapacity);
    // Texts often come from XML answers: "&amp;" must show as "&".
    const char* plain = Str_XmlUnescape(text.c_str());
    // A null result leaves the formatted text as it is; otherwise the text is copied into the
    // string at once.
    if (plain) text = plain;
    if (text.size() > kProgressTextCapacity) text.resize(kProgressTextCapacity);
    return text;
}

// Gives a closed slot the same content that Progress_GetLevel reports when nothing is open.
void ResetLevel(ProgressLevel* level) {
    level->text = kNoMessage;
    level->percent = -1;
    level->shown = 0;
}

// Only ShowLevel has an effect: without a window there is nothing to hold, delay or hide. It needs
// its own mutex because g_mutex is no longer held when a sink is called.
class StderrSink : public ProgressSink {
public:
    void SetBusyModal(bool) override {}
    void ArmTimer(int) override {}
    void HideWindow() override {}
    void SetCaption(const char*) override {}
    void ShowLevel(const ProgressLevel& level) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const int percent = level.percent < 0 ? -1 : std::min(level.percent, 100);
        // Compares the clamped percent, so going from 100 to 130 prints nothing new. printed_ lets
        // the first level through even when it equals the initial fields, an empty text with
        // percent -1.
        if (printed_ && level.text == text_ && percent == percent_) return;
        printed_ = true;
        text_ = level.text;
        percent_ = percent;
        if (percent < 0) {
            std::fprintf(stderr, "progress: %s\n", text_.c_str());
        } else {
            std::fprintf(stderr, "progress: %s (%d%%)\n", text_.c_str(), percent);
        }
        std::fflush(stderr);
    }

private:
    std::mutex mutex_;
    bool printed_ = false;
    std::string text_;
    int percent_ = -1;
};

}  // namespace

StatusCode Progress_Push(int percent, int delay_ms, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatText(format, args);
    va_end(args);

    ProgressLevel level;
    ProgressSink* sink = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Pops drain refused before index, so refused levels are always the innermost ones. With
        // 20 levels open, index is 19; the next push makes refused 1 and the log names level 19 +
        // 1 + 1 = 21.
        if (g_stack.refused > 0 || g_stack.index + 1 >= kProgressMaxLevels) {
            ++g_stack.refused;
            Log_Write(1, "PROGRESS: Refused level %d: at most %d levels may be open",
                      g_stack.index + 1 + g_stack.refused, kProgressMaxLevels);
            return kStatusBadArgument;
        }
        // Must be read before index moves on. With the enclosing level at 40, a push with
        // kProgressKeepPercent starts at 40; an outermost one starts at 0.
        const int enclosing = g_stack.index >= 0 ? g_stack.levels[g_stack.index].percent : 0;
        ProgressLevel& top = g_stack.levels[++g_stack.index];
        top.text = text;
        top.percent = percent == kProgressKeepPercent ? enclosing : percent;
        top.shown = 1;
        level = top;
        sink = g_stack.sink;
    }
    // The text goes first, so that the window already holds it when the timer shows it.
    if (sink) {
        sink->ShowLevel(level);
        sink->ArmTimer(delay_ms == 0 ? kProgressDefaultDelayMs : delay_ms);
        sink->SetBusyModal(true);
    }
    return kStatusOk;
}

StatusCode Progress_Update(int percent, const char* format, ...) {
    std::string text;
    if (format) {
        va_list args;
        va_start(args, format);
        text = FormatText(format, args);
        va_end(args);
    }
    ProgressLevel level;
    ProgressSink* sink = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_stack.refused > 0) return kStatusOk;  // the refused level's own update
        if (g_stack.index < 0) {
            Log_Write(1, "PROGRESS: Refused update: no level is open");
            return kStatusBadArgument;
        }
        ProgressLevel& top = g_stack.levels[g_stack.index];
        if (format) top.text = text;
        if (percent != kProgressKeepPercent) top.percent = percent;
        // Undoes an earlier Progress_Hide, so a later pop back to this level shows it again.
        top.shown = 1;
        level = top;
        sink = g_stack.sink;
    }
    if (sink) {
        sink->ShowLevel(level);
        // Here 0 is passed on as it stands, not replaced by the default delay as in a push.
        sink->ArmTimer(0);
    }
    return kStatusOk;
}

StatusCode Progress_Pop() {
    ProgressLevel level;
    bool back_to_enclosing = false;
    ProgressSink* sink = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Refused levels lie on top, so their pops are used up first and the accepted levels stay
        // untouched.
        if (g_stack.refused > 0) {
            --g_stack.refused;
            return kStatusOk;
        }
        if (g_stack.index < 0) {
            Log_Write(1, "PROGRESS: Refused pop: no level is open");
            return kStatusBadArgument;
        }
        ResetLevel(&g_stack.levels[g_stack.index]);
        --g_stack.index;
        // A level hidden by Progress_Hide stays hidden when an inner one closes: the window then
        // goes away as if no level were left.
        if (g_stack.index >= 0 && g_stack.levels[g_stack.index].shown) {
            back_to_enclosing = true;
            level = g_stack.levels[g_stack.index];
        }
        sink = g_stack.sink;
    }
    if (!sink) return kStatusOk;
    if (back_to_enclosing) {
        sink->ShowLevel(level);
        sink->ArmTimer(0);
    } else {
        sink->SetBusyModal(false);
        sink->HideWindow();
    }
    return kStatusOk;
}

StatusCode Progress_Hide() {
    ProgressSink* sink = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_stack.index < 0) return kStatusOk;
        g_stack.levels[g_stack.index].shown = 0;
        sink = g_stack.sink;
    }
    if (sink) {
        sink->SetBusyModal(false);
        sink->HideWindow();
    }
    return kStatusOk;
}

StatusCode Progress_Show() {
    ProgressSink* sink = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_stack.index < 0) return kStatusOk;
        g_stack.levels[g_stack.index].shown = 1;
        sink = g_stack.sink;
    }
    if (sink) {
        sink->ArmTimer(0);
        sink->SetBusyModal(true);
    }
    return kStatusOk;
}

StatusCode Progress_SetCaption(const char* caption) {
    ProgressSink* sink = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        sink = g_stack.sink;
    }
    if (sink) sink->SetCaption(caption ? caption : "");
    return kStatusOk;
}

// Levels already open are not replayed: a new sink first hears of them at the next call that
// drives it.
StatusCode Progress_SetWindow(ProgressSink* sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_stack.sink = sink;
    return kStatusOk;
}

int Progress_GetDepth() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_stack.index + 1 + g_stack.refused;
}

ProgressLevel Progress_GetLevel() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_stack.index < 0) {
        ProgressLevel none;
        ResetLevel(&none);
        return none;
    }
    // While refused levels are open, this is still the innermost accepted one.
    return g_stack.levels[g_stack.index];
}

ProgressSink* Progress_GetStderrSink() {
    static StderrSink* sink = new StderrSink;  // never freed: may be used until exit
    return sink;
}

// Nested pushes each ask for true, but only real transitions count: push, push, pop, pop gives two
// changes.
void BusyWindowState::SetBusyModal(bool on) {
    if (on == modal_) return;
    modal_ = on;
    ++modal_changes_;
}

void BusyWindowState::ArmTimer(int delay_ms) {
    // armed_ covers both a pending and a visible window. After a push with 250, an update's
    // ArmTimer(0) is ignored and timer_delay_ stays 250.
    if (armed_) return;
    armed_ = true;
    timer_delay_ = delay_ms;
    ++timers_started_;
}

// Clearing armed_ makes a timer that fires late do nothing in OnTimer, and lets the next ArmTimer
// start a new one.
void BusyWindowState::HideWindow() {
    visible_ = false;
    armed_ = false;
}

void BusyWindowState::ShowLevel(const ProgressLevel& level) {
    if (level.text != text_) {
        text_ = level.text;
        ++text_changes_;
    }
    // 150 becomes 100, and any negative percent becomes -1.
    bar_ = level.percent < 0 ? -1 : std::min(level.percent, 100);
}

void BusyWindowState::SetCaption(const char* caption) {
    caption_ = caption ? caption : "";
}

bool BusyWindowState::OnTimer() {
    if (!armed_ || visible_) return false;
    visible_ = true;
    return true;
}
