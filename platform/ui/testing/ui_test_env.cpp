// Shared by every Qt test executable: one application object per test process on the
// offscreen platform, with the modal test hook installed. Failures the hook recorded and
// expectations no modal took fail the run.
#include "platform/ui/app.h"
#include "platform/ui/modaltest.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <cstdlib>

namespace {

class UiEnvironment : public testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app_ = new plat::Application(argc_, argv_);
        plat::test::Install();
    }

    void TearDown() override {
        for (const std::string& failure : plat::test::TakeFailures())
            ADD_FAILURE() << "modal test hook: " << failure;
        const int left = plat::test::PendingExpectations();
        if (left != 0) ADD_FAILURE() << "modal test hook: " << left << " expectation(s) never met";
        plat::test::Uninstall();
        delete app_;
        app_ = nullptr;
    }

private:
    int argc_ = 1;
    char arg0_[16] = "qmk_ui_test";
    char* argv_[2] = {arg0_, nullptr};
    plat::Application* app_ = nullptr;
};

testing::Environment* const g_env = testing::AddGlobalTestEnvironment(new UiEnvironment);

// A case that ends the application (a quit) leaves it ended for every later case of the
// process, what a case queued for the modal hook and never used would answer a later case's
// dialog, and what a case put on the clipboard a later case's paste would take: each case ends
// with its leftovers reported, and the next starts with an application that runs, an empty
// hook and an empty clipboard.
class CaseReset : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        // End events reach the listeners last to first: these failures still show under the
        // case that left them.
        for (const std::string& failure : plat::test::TakeFailures())
            ADD_FAILURE() << "modal test hook: " << failure;
        const int left = plat::test::PendingExpectations();
        if (left != 0) ADD_FAILURE() << "modal test hook: " << left << " expectation(s) never met";
        plat::test::Uninstall();
        plat::test::Install();
        if (plat::Application* app = plat::Application::Instance()) app->ForgetQuit();
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->clear();
    }
};

const bool g_case_reset = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new CaseReset);
    return true;
}();

}  // namespace
