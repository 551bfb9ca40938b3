// The busy window as the sink of the progress stack: delayed showing, the busy-modal main
// window, nested levels, and a worker's progress while the UI thread waits.
#include "framework/busy.h"
#include "foundation/progress.h"
#include "framework/framework_res.h"
#include "framework/tests/dpi_override.h"
#include "platform/core/threads.h"
#include "platform/ui/app.h"
#include "platform/ui/modaltest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <thread>
#include <vector>

namespace test = plat::test;

namespace {

// Each test drives the Progress_* calls and reads the outcome from three places: the busy window
// itself, the platform's busy-modal state, and modal_calls, which the hook fills.
class BusyTest : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        FrameworkRes_Register();
        ASSERT_TRUE(busy.CreateWindow());
        // Records each change of the frame's state.
        busy.SetBusyModalHook([this](bool on) {
            // The comparison has to come before SetBusyModal, because it needs the state from
            // before the request. A repeated request is still passed on but leaves no entry.
            if (on != plat::IsBusyModal()) modal_calls.push_back(on);
            plat::SetBusyModal(on, busy.widget());
        });
        (void)Progress_SetWindow(&busy);
    }
    // TearDown runs before the fixture's members are destroyed, so the progress stack gives up its
    // pointer to busy while the object still exists.
    void TearDown() override { (void)Progress_SetWindow(nullptr); }

    // A window without a widget counts as not shown.
    bool Shown() const { return busy.widget() && busy.widget()->isVisible(); }

    CBusy busy;
    std::vector<bool> modal_calls;  // changes of the frame's state
};

TEST_F(BusyTest, ShortOperationNeverShowsTheWindowButHoldsTheFrame) {
    // A delay argument of 0 does not mean "show at once": 50 ms later the window must still be
    // hidden, while the frame is already held.
    ASSERT_EQ(Progress_Push(-1, 0, "Logging-off..."), 0);
    EXPECT_TRUE(plat::IsBusyModal());
    EXPECT_NE(QApplication::overrideCursor(), nullptr) << "wait cursor";
    plat::SleepPumping(50);
    EXPECT_FALSE(Shown());
    ASSERT_EQ(Progress_Pop(), 0);
    plat::SleepPumping(300);
    EXPECT_FALSE(Shown()) << "the delay passed after the pop";
    EXPECT_FALSE(plat::IsBusyModal());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(modal_calls, (std::vector<bool>{true, false}));
}

TEST_F(BusyTest, WindowAppearsOnlyAfterTheDelay) {
    // The delay is 1000 ms, so the two pumps of 600 ms look at the window on either side of it, at
    // about 600 and 1200 ms.
    ASSERT_EQ(Progress_Push(-1, 1000, "Checking news..."), 0);
    plat::SleepPumping(600);
    EXPECT_FALSE(Shown());
    plat::SleepPumping(600);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(busy.Caption(), "Progress");
    EXPECT_EQ(busy.Text(), "Checking news...");
    ASSERT_EQ(Progress_Pop(), 0);
    EXPECT_FALSE(Shown());
}

TEST_F(BusyTest, NestedLevelsGiveTheOuterTextAndPercentBack) {
    ASSERT_EQ(Progress_Push(40, 0, "Querying..."), 0);
    ASSERT_EQ(Progress_Push(-2, 0, "Logging-on..."), 0);
    EXPECT_EQ(busy.Text(), "Logging-on...");
    EXPECT_TRUE(busy.BarVisible());
    EXPECT_EQ(busy.BarPos(), 40) << "-2 takes the enclosing level's percent";
    // The text is a printf format, and the entity in the argument ends up decoded: "&amp;
    // checking" is shown as "& checking".
    ASSERT_EQ(Progress_Update(-1, "Logging-on %s", "&amp; checking"), 0);
    EXPECT_EQ(busy.Text(), "Logging-on & checking");
    EXPECT_FALSE(busy.BarVisible()) << "a negative percent hides the bar";
    // A null format updates the percent alone.
    ASSERT_EQ(Progress_Update(55, nullptr), 0);
    EXPECT_TRUE(busy.BarVisible());
    EXPECT_EQ(busy.BarPos(), 55);
    // The inner level's 55 and its text go with it; the outer level still has its own 40 and
    // "Querying...".
    ASSERT_EQ(Progress_Pop(), 0);
    EXPECT_EQ(busy.Text(), "Querying...");
    EXPECT_EQ(busy.BarPos(), 40);
    EXPECT_TRUE(plat::IsBusyModal()) << "the outer level still holds the frame";
    ASSERT_EQ(Progress_Pop(), 0);
    EXPECT_FALSE(plat::IsBusyModal());
}

TEST_F(BusyTest, HideThenPopReleasesTheFrameOnce) {
    ASSERT_EQ(Progress_Push(-1, 10, "Exporting..."), 0);
    plat::SleepPumping(60);
    EXPECT_TRUE(Shown());
    // Hiding takes the window away and frees the frame but leaves the level on the stack, so the
    // matching Progress_Pop is still due.
    ASSERT_EQ(Progress_Hide(), 0);  // before a question to the user
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(plat::IsBusyModal());
    ASSERT_EQ(Progress_Pop(), 0);
    plat::SleepPumping(20);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(modal_calls, (std::vector<bool>{true, false})) << "released once";
}

TEST_F(BusyTest, CaptionChanges) {
    ASSERT_EQ(Progress_SetCaption("Research"), 0);
    EXPECT_EQ(busy.Caption(), "Research");
    ASSERT_EQ(Progress_SetCaption("Progress"), 0);
    EXPECT_EQ(busy.Caption(), "Progress");
}

TEST_F(BusyTest, WorkerProgressWhileTheUiWaitsEndsOnTheLastText) {
    QWidget frame;
    auto* evaluate = new QPushButton("Evaluate", &frame);
    int clicks = 0;
    QObject::connect(evaluate, &QPushButton::clicked, [&] { ++clicks; });
    frame.show();
    ASSERT_EQ(Progress_Push(-1, 100, "Querying..."), 0);
    plat::Worker worker;
    ASSERT_TRUE(worker.Start([&] {
        // One hundred steps of at least 3 ms take 300 ms or more, which outlasts both the 100 ms
        // delay and the timers at 50 and 60 ms below.
        for (int i = 1; i <= 100; ++i) {
            (void)Progress_Update(i, "Security %d of 100", i);
            if (i == 50) plat::PostQuit(7);  // the user closes the program meanwhile
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return 0;
    }));
    // click() emits the signal without any mouse event, so an event filter has nothing to stop.
    QTimer::singleShot(50, [evaluate] { evaluate->click(); });  // not through the busy filter
    // This press and release would count as a second click if both reached the button.
    QTimer::singleShot(60, [evaluate] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(evaluate, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(evaluate, &release);
    });
    // The timers fire only while this wait pumps events. The worker's last update must have
    // reached the window by the time it returns.
    ASSERT_TRUE(plat::WaitPumping(worker));
    EXPECT_EQ(busy.Text(), "Security 100 of 100");
    EXPECT_EQ(busy.BarPos(), 100);
    EXPECT_TRUE(Shown()) << "the run outlived the delay";
    QDir().mkpath(QStringLiteral(QMK_BUILD_DIR "/ui-demo"));
    EXPECT_TRUE(busy.widget()->grab().save(QStringLiteral(QMK_BUILD_DIR "/ui-demo/busy.png")));
    EXPECT_EQ(clicks, 1) << "the user's click was swallowed, the program's own went through";
    ASSERT_EQ(Progress_Pop(), 0);
    EXPECT_FALSE(Shown());
    // Gives the event loop a turn, so that the quit posted with code 7 at step 50 can arrive
    // before it is asked for.
    QCoreApplication::processEvents();
    int code = 0;
    EXPECT_TRUE(plat::Application::Instance()->QuitDelivered(&code))
        << "the quit held back by the wait is issued once the run has ended";
    EXPECT_EQ(code, 7);
}

}  // namespace
