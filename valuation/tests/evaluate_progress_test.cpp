// The busy window around Evaluate in tolvane32 started in this process: a question asked on
// the way hides it, and whichever way the answer ends the command, the window is shown again
// before the command closes its level.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/portfolio.h"
#include "foundation/progress.h"
#include "foundation/settings.h"
#include "framework/app.h"
#include "framework/busy.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/frame_input.h"
#include "testsupport/test_env.h"
#include "valuation/tests/program_use.h"
#include "valuation/tests/tv_fixture.h"
#include "valuation/tv_app.h"
#include "valuation/tv_viewform.h"

namespace {

// Passes every call on to the program's busy window and notes it; Mark notes a step of the
// test between the calls.
class RecordingSink : public ProgressSink {
public:
    explicit RecordingSink(ProgressSink* window) : window_(window) {}
    void SetBusyModal(bool on) override {
        calls.push_back(on ? "modal on" : "modal off");
        if (window_) window_->SetBusyModal(on);
    }
    void ArmTimer(int delay_ms) override {
        calls.push_back("arm");
        if (window_) window_->ArmTimer(delay_ms);
    }
    void HideWindow() override {
        calls.push_back("hide");
        if (window_) window_->HideWindow();
    }
    void ShowLevel(const ProgressLevel& level) override {
        calls.push_back("level " + level.text);
        if (window_) window_->ShowLevel(level);
    }
    void SetCaption(const char* caption) override {
        if (window_) window_->SetCaption(caption);
    }
    void Mark(const std::string& step) { calls.push_back("-- " + step); }

    std::vector<std::string> calls;

private:
    ProgressSink* window_;
};

// The program's sample as a Training Mode portfolio (no server is asked).
std::string TrainingSample() {
    std::string bytes = qmk_test::ReadFile(std::string(QMK_BUILD_DIR) + "/bin/sample.qmk");
    const std::string tag = "<portfolio ";
    const size_t at = bytes.find(tag);
    if (at != std::string::npos) bytes.insert(at + tag.size(), "kind=\"training\" ");
    return bytes;
}

// A question on the road of Evaluate, and how the case gets it asked.
struct Question {
    const char* name;
    bool ask_cost;  // Interaction/"Query Evaluation" off
    std::function<void(Portfolio*, const std::string&)> prepare;  // after the portfolio opened
    const char* text;                                             // part of the question
    const char* then;                                             // a notice after it, or null
};

// Opens the sample with Ctrl+O and gets the case's question asked by Ctrl+E, answered with
// Cancel (No): the calls the busy window got, with "-- asked" where the question came.
std::vector<std::string> EvaluateUntilTheQuestion(plat::FrameWindow& frame, const Question& q,
                                                  const std::string& path) {
    qmk_test::WriteFile(path, TrainingSample());
    EXPECT_EQ(Setting_SetString("Input", "Portfolio Kind", "training"), 1);
    EXPECT_EQ(Setting_SetBool("Popups", "Old Date", 0), 1);
    EXPECT_EQ(Setting_SetBool("Interaction", "Query Evaluation", q.ask_cost ? 0 : 1), 1);
    plat::test::AnswerFileDialog({path});
    plat::test::Probe(frame.widget()).key(Qt::Key_O, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>()) << "opened without a box";
    CTvViewform* view = program_use::View(frame);
    Portfolio* portfolio = view ? view->GetPortfolio() : nullptr;
    if (!portfolio || std::string(portfolio->path).find("estate.qmk") == std::string::npos) {
        ADD_FAILURE() << "the sample did not open";
        return {};
    }
    if (q.prepare) q.prepare(portfolio, path);
    const std::string before = qmk_test::ReadFile(path);

    RecordingSink sink(CApp::Instance()->Busy());
    EXPECT_EQ(Progress_SetWindow(&sink), kStatusOk);
    tv_test::ExpectBox(q.text, plat::res::IDCANCEL, std::string("evaluate-progress-") + q.name,
                       [&sink](plat::test::ModalCtx&) { sink.Mark("asked"); });
    if (q.then) tv_test::ExpectBox(q.then, plat::res::IDCANCEL, "evaluate-progress-notice");
    // The accelerator's command is posted: a few rounds of events run it to its end.
    plat::test::ActivateFrame(frame);
    plat::test::Probe(frame.widget()).key(Qt::Key_E, Qt::ControlModifier);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    (void)Progress_SetWindow(CApp::Instance()->Busy());

    EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
    EXPECT_EQ(Progress_GetDepth(), 0) << "the command closed its level";
    EXPECT_EQ(qmk_test::ReadFile(path), before) << "nothing evaluated, nothing saved";
    return sink.calls;
}

TEST(EvaluateProgress, BusyWindowShowsAgainWhenAQuestionEndsTheCommand) {
    const Question questions[] = {
        {"revalue", false,
         [](Portfolio* portfolio, const std::string&) {
             ASSERT_EQ(History_Add(kReportDeath, portfolio->date, 0, portfolio->date, portfolio),
                       kStatusOk);
             ASSERT_EQ(Port_Save(portfolio), kStatusOk);
         },
         "has already valued the Date of Death Evaluation Report", nullptr},
        {"cost", true, nullptr, "is about to generate a Date of Death Evaluation Report",
         "The evaluation has been cancelled."},
        {"replaced-file", false,
         [](Portfolio*, const std::string& path) {
             const std::string other = path + ".other";
             qmk_test::WriteFile(other, "another program's version\n");
             ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
         },
         "was changed by another program", nullptr},
    };
    for (const Question& q : questions) {
        SCOPED_TRACE(q.name);
        program_use::WithProgram<CTvApp>(
            std::string("evaluate-progress-") + q.name, [&q](plat::FrameWindow& frame) {
                const std::string dir = qmk_test::MakeTempDir("evaluate-progress");
                const std::vector<std::string> calls =
                    EvaluateUntilTheQuestion(frame, q, dir + "/estate.qmk");
                const auto asked = std::find(calls.begin(), calls.end(), "-- asked");
                ASSERT_NE(asked, calls.end()) << testing::PrintToString(calls);
                // While the question was up, the window was hidden and the main window free.
                ASSERT_GE(asked - calls.begin(), 2);
                const std::vector<std::string> hidden = {"modal off", "hide"};
                EXPECT_EQ(std::vector<std::string>(asked - 2, asked), hidden)
                    << testing::PrintToString(calls);
                // Cancel ends the command: the window is shown again, then the level closes
                // and hides it.
                const std::vector<std::string> after = {"arm", "modal on", "modal off", "hide"};
                EXPECT_EQ(std::vector<std::string>(asked + 1, calls.end()), after)
                    << testing::PrintToString(calls);
            });
    }
}

}  // namespace
