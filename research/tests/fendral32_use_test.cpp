// fendral32 used as a user uses it: its menus opened with their letters and File > Exit.
#include <gtest/gtest.h>

#include <QApplication>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/appl.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/testing/frame_input.h"
#include "research/fd_app.h"
#include "testsupport/test_env.h"

namespace {

class TestFdApp : public CFdApp {
public:
    explicit TestFdApp(std::string folder) : folder_(std::move(folder)) {}
    StatusCode InitIdentity(std::unique_ptr<CSwitch>* command_line) override {
        Appl_SetProgramFolder(folder_.c_str());
        return CFdApp::InitIdentity(command_line);
    }

private:
    std::string folder_;
};

template <class Act>
void WithFendral(const std::string& name, const Act& act) {
    const std::string folder = qmk_test::MakeTempDir(name);
    TestFdApp app(folder);
    ASSERT_TRUE(app.InitInstance());
    plat::FrameWindow* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    plat::test::ActivateFrame(*frame);
    act(*frame);
    if (frame->IsWindow()) frame->Close();
    app.ExitInstance(0);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

TEST(Fendral32Use, EveryMenuItemHasAHandlerAndOnlyItsRuleDisablesIt) {
    // The items a fresh start shows disabled, each with the rule that disables it.
    const std::map<std::string, std::string> disabled = {};
    WithFendral("fendral32-menus", [&](plat::FrameWindow& frame) {
        std::set<std::string> seen;
        for (const plat::test::MenuItemState& item : plat::test::WalkMenus(frame)) {
            std::printf("%s %d %d\n", item.path.c_str(), item.enabled, item.handled);
            seen.insert(item.path);
            EXPECT_TRUE(item.handled) << item.path << " has no handler";
            if (!item.enabled) EXPECT_TRUE(disabled.count(item.path)) << item.path;
        }
        for (const auto& [path, rule] : disabled) EXPECT_TRUE(seen.count(path)) << path;
    });
}

TEST(Fendral32Use, FileExitEndsTheProgram) {
    WithFendral("fendral32-exit", [](plat::FrameWindow& frame) {
        QMenu* file = plat::test::OpenMenuByKey(frame, 'f');
        ASSERT_NE(file, nullptr);
        QAction* exit = frame.MenuAction(plat::ID_APP_EXIT);
        ASSERT_NE(exit, nullptr);
        EXPECT_TRUE(exit->isEnabled());
        plat::test::Probe(file).type("x");
        for (int i = 0; i < 5 && frame.IsWindow(); ++i) QCoreApplication::processEvents();
        EXPECT_FALSE(frame.IsWindow());
    });
}

}  // namespace
