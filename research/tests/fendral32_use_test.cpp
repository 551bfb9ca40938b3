// fendral32 used as a user uses it: its menus opened with their letters and File > Exit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/appl.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/testing/frame_input.h"
#include "research/fd_app.h"
#include "testsupport/test_env.h"

namespace {

// The program with its folder moved to a temporary one. The folder is set before the base class's
// InitIdentity runs, so the start-up works with it from that step on.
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
    // Starts the program, runs act on its active main window and shuts it down again. A failed
    // ASSERT here leaves this function at once, so act never sees a missing frame.
    TestFdApp app(folder);
    ASSERT_TRUE(app.InitInstance());
    plat::FrameWindow* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    plat::test::ActivateFrame(*frame);
    act(*frame);
    // The action may have closed the window itself, as File > Exit does, so it is closed here only
    // if it still exists. ExitInstance follows in both cases.
    if (frame->IsWindow()) frame->Close();
    app.ExitInstance(0);
    // Failures gathered by the modal test hook are fetched last, so those from the shutdown count
    // too.
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

TEST(Fendral32Use, EveryMenuItemHasAHandlerAndOnlyItsRuleDisablesIt) {
    // The items a fresh start may show disabled, with the rule that enables each.
    const auto never = [] { return false; };
    // The key is the item's full menu path. The text says when the item is enabled and serves as
    // the failure message; the function tells whether that holds now. For most rules it can't hold
    // on a fresh start, while two ask the running program.
    const std::map<std::string, std::pair<std::string, std::function<bool()>>> rules = {
        {"&Edit > &Undo\tCtrl+Z", {"nothing to undo in a focused field", never}},
        {"&Edit > Cu&t\tCtrl+X", {"no selection in a focused field", never}},
        {"&Edit > &Copy\tCtrl+C", {"no selection in a focused field", never}},
        {"&Edit > &Paste\tCtrl+V", {"a focused field and text on the clipboard", never}},
        {"&Tools > &Identity...",
         {"an enterprise user is logged in", [] { return Appl_GetEnterpriseUser() != nullptr; }}},
        {"&Tools > Update User...", {"the status service offered the user information", never}},
        {"&Help > Fendral on the &Web...",
         {"a browser command exists", [] { return *Appl_GetBrowserCommand(nullptr) != 0; }}},
    };
    WithFendral("fendral32-menus", [&](plat::FrameWindow& frame) {
        std::vector<std::string> paths;
        for (const plat::test::MenuItemState& item : plat::test::WalkMenus(frame)) {
            paths.push_back(item.path);
            EXPECT_TRUE(item.handled) << item.path << " has no handler";
            const auto rule = rules.find(item.path);
            // An item without a rule must be enabled: "&File > E&xit" isn't in the table, so true
            // is expected. Undo is in it with never, so false is expected.
            EXPECT_EQ(item.enabled, rule == rules.end() || rule->second.second())
                << item.path << (rule == rules.end() ? "" : ": " + rule->second.first);
        }
        // The menus' texts, as the program's menu table gives them.
        const std::vector<std::string> expected = {
            "&File > E&xit",
            "&Edit > &Undo\tCtrl+Z",
            "&Edit > Cu&t\tCtrl+X",
            "&Edit > &Copy\tCtrl+C",
            "&Edit > &Paste\tCtrl+V",
            "&View > &Toolbar",
            "&View > &Status Bar",
            "&Connection > &Connect",
            "&Billing > &View Record...",
            "&Billing > &Print Month...",
            "&Billing > &Export Month...",
            "&Tools > &Options...",
            "&Tools > &Identity...",
            "&Tools > Update User...",
            "&Help > Disclaimer...",
            "&Help > Fendral on the &Web...",
            "&Help > &Contact Us",
            "&Help > &About Fendral",
        };
        // The paths are compared in the order of the walk, so an item that is added, removed,
        // renamed or moved fails the test.
        EXPECT_EQ(paths, expected);
    });
}

TEST(Fendral32Use, FileExitEndsTheProgram) {
    WithFendral("fendral32-exit", [](plat::FrameWindow& frame) {
        QMenu* file = plat::test::OpenMenuByKey(frame, 'f');
        ASSERT_NE(file, nullptr);
        QAction* exit = frame.MenuAction(plat::ID_APP_EXIT);
        ASSERT_NE(exit, nullptr);
        EXPECT_TRUE(exit->isEnabled());
        // The x is the marked letter of E&xit, typed into the open File menu as a user would.
        plat::test::Probe(file).type("x");
        // Closing may need more than one round of events. Five rounds are the limit, and the loop
        // stops as soon as the window is gone.
        for (int i = 0; i < 5 && frame.IsWindow(); ++i) QCoreApplication::processEvents();
        EXPECT_FALSE(frame.IsWindow());
    });
}

}  // namespace
