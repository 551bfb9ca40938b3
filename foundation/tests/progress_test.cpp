/*
 * Drives a stack of progress levels through its free functions and watches what reaches the
 * attached window. A push shows the level, arms a timer and then takes the frame. Popping a nested
 * level shows the enclosing one again, unless that one was hidden, and popping the last one
 * releases the frame and hides the window. A recorder checks the exact order of these calls,
 * BusyWindowState checks the state they add up to, and the stderr sink checks the printed lines.
 * No real timer runs: the tests call OnTimer themselves.
 */
#include "foundation/progress.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Writes down what the stack asks of the window, in order.
class RecordingSink : public ProgressSink {
public:
    // The words written by these overrides are the vocabulary of the expected strings further
    // down, so a changed wording has to change in both places.
    void SetBusyModal(bool on) override { calls.push_back(on ? "modal on" : "modal off"); }
    void ArmTimer(int delay_ms) override { calls.push_back("arm " + std::to_string(delay_ms)); }
    void HideWindow() override { calls.push_back("hide"); }
    // The text comes before the percent, and an unknown percent stays visible as -1: a push of 40
    // with "Outer" is recorded as "show Outer 40".
    void ShowLevel(const ProgressLevel& level) override {
        calls.push_back("show " + level.text + " " + std::to_string(level.percent));
    }
    void SetCaption(const char* caption) override {
        calls.push_back(std::string("caption ") + caption);
    }
    std::vector<std::string> calls;
};

// The separator goes in only once something is there, so "arm 5" and "hide" give "arm 5 | hide",
// and no calls give the empty string that one case expects.
std::string Join(const std::vector<std::string>& calls) {
    std::string out;
    for (const std::string& c : calls) out += (out.empty() ? "" : " | ") + c;
    return out;
}

// The stack outlives a single test, so a level left open, for instance by a failed ASSERT, would
// shift the depth and percent seen by the next one. Levels refused at the limit count in the depth
// too, so popping until it is 0 removes those as well.
class ProgressTest : public ::testing::Test {
protected:
    // The test's sink is gone by now: unhook it before closing what the test left open.
    void TearDown() override {
        (void)Progress_SetWindow(nullptr);
        while (Progress_GetDepth() > 0) (void)Progress_Pop();
    }
};

// Compares whole call sequences, so an extra, missing or swapped call fails. A push with delay 0
// arms 250 while 5 and 1000 pass through unchanged; updates, Progress_Show and the return to an
// outer level arm 0.
TEST_F(ProgressTest, LevelsTellTheWindowWhatToDo) {
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* expected;
    };
    // In the nested row the inner level keeps the percent and so shows the outer 40, and its pop
    // leaves the frame held because a level remains. With nothing to inherit from, the same
    // request gives 0 and not -1. Where the outer level was hidden, the inner pop releases and
    // hides instead of showing Outer.
    const Case cases[] = {
        {"push and pop",
         [] {
             (void)Progress_Push(-1, 0, "Querying...");
             (void)Progress_Pop();
         },
         "show Querying... -1 | arm 250 | modal on | modal off | hide"},
        {"nested percent comes back",
         [] {
             (void)Progress_Push(40, 0, "Outer");
             (void)Progress_Push(kProgressKeepPercent, 1000, "Inner %d", 2);
             (void)Progress_Pop();
             (void)Progress_Pop();
         },
         "show Outer 40 | arm 250 | modal on | show Inner 2 40 | arm 1000 | modal on | "
         "show Outer 40 | arm 0 | modal off | hide"},
        {"outermost keep-percent is 0",
         [] {
             (void)Progress_Push(kProgressKeepPercent, 5, "A");
             (void)Progress_Pop();
         },
         "show A 0 | arm 5 | modal on | modal off | hide"},
        {"updates change text and percent",
         [] {
             (void)Progress_Push(-1, 0, "A");
             (void)Progress_Update(kProgressKeepPercent, "%s", "B");
             (void)Progress_Update(55, nullptr);
             (void)Progress_Update(-1, nullptr);
             (void)Progress_Pop();
         },
         "show A -1 | arm 250 | modal on | show B -1 | arm 0 | show B 55 | arm 0 | "
         "show B -1 | arm 0 | modal off | hide"},
        {"hide and show around a question",
         [] {
             (void)Progress_Push(-1, 0, "A");
             (void)Progress_Hide();
             (void)Progress_Show();
             (void)Progress_Pop();
         },
         "show A -1 | arm 250 | modal on | modal off | hide | arm 0 | modal on | modal off | "
         "hide"},
        {"a hidden enclosing level stays hidden",
         [] {
             (void)Progress_Push(-1, 0, "Outer");
             (void)Progress_Hide();
             (void)Progress_Push(-1, 0, "Inner");
             (void)Progress_Pop();
             (void)Progress_Pop();
         },
         "show Outer -1 | arm 250 | modal on | modal off | hide | show Inner -1 | arm 250 | "
         "modal on | modal off | hide | modal off | hide"},
        {"hide and show without a level do nothing",
         [] {
             (void)Progress_Hide();
             (void)Progress_Show();
         },
         ""},
        {"caption", [] { (void)Progress_SetCaption("Printing"); }, "caption Printing"},
    };
    for (const Case& c : cases) {
        // A new recorder for each row keeps one row's calls out of the next. The checks below are
        // EXPECT and not ASSERT, so a failing row still gets to the unhooking before its recorder
        // goes out of scope.
        RecordingSink sink;
        (void)Progress_SetWindow(&sink);
        c.run();
        EXPECT_EQ(Join(sink.calls), c.expected) << c.name;
        // A level left over here would become the parent of the next row's first push, and the
        // outermost keep-percent row would no longer see 0.
        EXPECT_EQ(Progress_GetDepth(), 0) << c.name;
        (void)Progress_SetWindow(nullptr);
    }
}

// No OnTimer comes between push and pop, which stands for work that ends before its delay has
// passed.
TEST_F(ProgressTest, ShortOperationNeverShowsTheWindowButHoldsTheFrame) {
    BusyWindowState window;
    (void)Progress_SetWindow(&window);
    (void)Progress_Push(-1, 0, "Saving...");
    // The frame is taken by the push itself, not by the window appearing, so input is already held
    // off during the delay.
    EXPECT_TRUE(window.modal());
    EXPECT_TRUE(window.armed());
    EXPECT_EQ(window.timer_delay(), kProgressDefaultDelayMs);
    (void)Progress_Pop();
    // A timer can still fire after the pop. It has to find nothing to show and answer false, or an
    // empty window would stay on the screen.
    EXPECT_FALSE(window.OnTimer()) << "the timer fires after the level has closed";
    EXPECT_FALSE(window.visible());
    EXPECT_FALSE(window.modal());
}

TEST_F(ProgressTest, WindowShowsOnlyWhenTheDelayHasPassed) {
    BusyWindowState window;
    (void)Progress_SetWindow(&window);
    (void)Progress_Push(-1, 1000, "Checking news...");
    EXPECT_EQ(window.timer_delay(), 1000);
    EXPECT_FALSE(window.visible());
    (void)Progress_Update(10, nullptr);
    // The update asks for a timer with delay 0, but the one from the push is still running, so the
    // count stays at 1.
    EXPECT_EQ(window.timers_started(), 1) << "an armed window starts no second timer";
    EXPECT_TRUE(window.OnTimer());
    EXPECT_TRUE(window.visible());
    // The 10 arrived while the window was still hidden, so state has to be kept then and not just
    // when it is visible.
    EXPECT_EQ(window.bar(), 10);
    (void)Progress_Pop();
    EXPECT_FALSE(window.visible());
}

TEST_F(ProgressTest, HideThenPopReleasesTheFrameOnce) {
    BusyWindowState window;
    (void)Progress_SetWindow(&window);
    (void)Progress_Push(-1, 0, "Evaluating...");
    // The window has to be up first, otherwise the hide below would have nothing to take down.
    ASSERT_TRUE(window.OnTimer());
    (void)Progress_Hide();
    EXPECT_FALSE(window.visible());
    EXPECT_FALSE(window.modal());
    (void)Progress_Pop();
    EXPECT_FALSE(window.visible());
    // The push takes the frame and the hide gives it back. The pop sends "modal off" once more, as
    // the recorded sequences show, and this must not count as a third change.
    EXPECT_EQ(window.modal_changes(), 2) << "entered once, released once";
}

TEST_F(ProgressTest, UpdateShowsAHiddenWindowAtOnce) {
    BusyWindowState window;
    (void)Progress_SetWindow(&window);
    (void)Progress_Push(-1, 0, "Step");
    ASSERT_TRUE(window.OnTimer());
    (void)Progress_Hide();
    (void)Progress_Update(kProgressKeepPercent, "Step %d", 2);
    // The first OnTimer used up the timer of the push, so the update arms a new one, this time
    // without a wait.
    EXPECT_EQ(window.timer_delay(), 0);
    EXPECT_TRUE(window.OnTimer());
    EXPECT_EQ(window.text(), "Step 2");
}

TEST_F(ProgressTest, BarAndTextFollowTheInnermostLevel) {
    BusyWindowState window;
    (void)Progress_SetWindow(&window);
    (void)Progress_Push(40, 0, "Outer");
    (void)Progress_Push(kProgressKeepPercent, 0, "Inner");
    EXPECT_EQ(window.bar(), 40);
    (void)Progress_Update(-1, nullptr);
    EXPECT_EQ(window.bar(), -1) << "a negative percent hides the bar";
    (void)Progress_Update(55, nullptr);
    EXPECT_EQ(window.bar(), 55);
    // Taken as a starting value, so the check does not depend on how often the pushes and updates
    // before it set the text.
    const int changes = window.text_changes();
    (void)Progress_Update(60, "Inner");
    EXPECT_EQ(window.text_changes(), changes) << "the same text is not set again";
    (void)Progress_Pop();
    EXPECT_EQ(window.text(), "Outer");
    // The inner level's -1, 55 and 60 were its own; the outer level comes back with the percent it
    // was pushed with.
    EXPECT_EQ(window.bar(), 40);
    (void)Progress_SetCaption("Printing");
    EXPECT_EQ(window.caption(), "Printing");
}

TEST_F(ProgressTest, TextsLoseCharacterReferencesAndStayInTheirCapacity) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::string long_text(300, 'x');
    // The last row fixes the order of the two steps: 256 letters and "&amp;" make 261 characters,
    // the cut to 259 leaves "&am", and that is no reference any more. Resolving first would have
    // given 257 characters ending in "&".
    const Case cases[] = {
        {"ampersand", "Smith &amp; Sons", "Smith & Sons"},
        {"quote and number", "&quot;A&#66;C&quot;", "\"ABC\""},
        {"other references stay", "a &lt; b", "a &lt; b"},
        {"cut to 259", long_text, std::string(kProgressTextCapacity, 'x')},
        {"reference cut at the limit is kept as text", std::string(256, 'y') + "&amp;",
         std::string(256, 'y') + "&am"},
    };
    for (const Case& c : cases) {
        (void)Progress_Push(-1, 0, "%s", c.text.c_str());
        EXPECT_EQ(Progress_GetLevel().text, c.expected) << c.name;
        (void)Progress_Pop();
    }
}

TEST_F(ProgressTest, NestingBeyondTheLimitIsRefusedAndStaysBalanced) {
    RecordingSink sink;
    (void)Progress_SetWindow(&sink);
    for (int i = 1; i <= kProgressMaxLevels; ++i) {
        ASSERT_EQ(Progress_Push(-1, 0, "Level %d", i), kStatusOk) << i;
    }
    // Drops the calls made while filling the stack, so the emptiness check below covers just the
    // refused push, its update and its pop.
    sink.calls.clear();
    EXPECT_EQ(Progress_Push(-1, 0, "Level 21"), kStatusBadArgument);
    // A refused push still counts in the depth. A caller that ignores the status and pops anyway
    // therefore removes its own refused level and not somebody else's.
    EXPECT_EQ(Progress_GetDepth(), kProgressMaxLevels + 1);
    EXPECT_EQ(Progress_Update(50, "changed"), kStatusOk);
    EXPECT_EQ(Progress_GetLevel().text, "Level 20") << "the refused level's update changes nothing";
    EXPECT_EQ(Progress_Pop(), kStatusOk) << "the refused level's own pop";
    EXPECT_TRUE(sink.calls.empty()) << Join(sink.calls);
    EXPECT_EQ(Progress_GetLevel().text, "Level 20");
    EXPECT_EQ(Progress_Pop(), kStatusOk);
    EXPECT_EQ(Progress_GetLevel().text, "Level 19");
    while (Progress_GetDepth() > 0) ASSERT_EQ(Progress_Pop(), kStatusOk);
    // With no level open the stack answers with a placeholder text and percent -1.
    EXPECT_EQ(Progress_GetLevel().text, "[No message.]");
    EXPECT_EQ(Progress_GetLevel().percent, -1);
}

TEST_F(ProgressTest, PopAndUpdateWithoutALevelAreRefused) {
    RecordingSink sink;
    (void)Progress_SetWindow(&sink);
    EXPECT_EQ(Progress_Pop(), kStatusBadArgument);
    EXPECT_EQ(Progress_Update(10, "x"), kStatusBadArgument);
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_EQ(Progress_GetDepth(), 0);
    EXPECT_EQ(Progress_Push(-1, 0, "works after"), kStatusOk);
    // Had the refused pop taken the depth to -1, this push would only have brought it back to 0.
    EXPECT_EQ(Progress_GetDepth(), 1);
}

TEST_F(ProgressTest, StderrSinkWritesEachChange) {
    (void)Progress_SetWindow(Progress_GetStderrSink());
    testing::internal::CaptureStderr();
    (void)Progress_Push(-1, 0, "Querying...");
    (void)Progress_Update(kProgressKeepPercent, "Querying...");
    (void)Progress_Update(40, nullptr);
    (void)Progress_Push(kProgressKeepPercent, 0, "Logging-off...");
    (void)Progress_Pop();
    (void)Progress_Pop();
    // Six calls give four lines. The second repeats text and percent and prints nothing, and the
    // last pop leaves no level to print. A percent of -1 is left out, and the inner level inherits
    // the 40.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "progress: Querying...\n"
              "progress: Querying... (40%)\n"
              "progress: Logging-off... (40%)\n"
              "progress: Querying... (40%)\n");
}

}  // namespace
