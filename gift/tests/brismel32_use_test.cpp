// brismel32 used as a user uses it: keys typed into the grid and the fields, the menus opened
// with their letters and File > Exit (the valuation programs' use tests, over its traits), and
// a pending cell edit on every change of portfolio.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/settings.h"
#include "framework/app_hooks.h"
#include "gift/tv_app_gift.h"
#include "testsupport/test_env.h"
#include "valuation/tests/grid_cell_keys.h"
#include "valuation/tests/program_use_suite.h"
#include "valuation/tests/tv_fixture.h"

namespace {

using program_use::WithProgram;

struct Brismel32Traits {
    using App = CTvAppGift;
    static constexpr const char* kPrefix = "brismel32";
    static constexpr const char* kWebItem = "Brismel on the &Web...";

    static std::vector<std::string> MenuPaths() {
        return {
            "&File > &New\tCtrl+N",
            "&File > &Open...\tCtrl+O",
            "&File > &Close...",
            "&File > &Save\tCtrl+S",
            "&File > Save &As...",
            "&File > &Merge...",
            "&File > &Import > To &Brismel...",
            "&File > &Import > To &Files...",
            "&File > &Export > From &Brismel > &Date of Gift...",
            "&File > &Export > From &Brismel > A&ppraisal Date...",
            "&File > &Export > From &Files > &Date of Gift...",
            "&File > &Export > From &Files > A&ppraisal Date...",
            "&File > &Print...\tCtrl+P",
            "&File > Recent File",
            "&File > E&xit",
            "&Edit > &Undo\tCtrl+Z",
            "&Edit > Cu&t\tCtrl+X",
            "&Edit > &Copy\tCtrl+C",
            "&Edit > &Paste\tCtrl+V",
            "&Edit > &Insert Row\tCtrl+I",
            "&Edit > &Delete Row\tCtrl+D",
            "&Edit > Shift &Row Up\tCtrl+Up",
            "&Edit > Shift R&ow Down\tCtrl+Down",
            "&Edit > &Find...\tCtrl+F",
            "&Edit > &Sort > By &Identifier",
            "&Edit > &Sort > By &CUSIP/SEDOL/ISIN",
            "&Edit > &Sort > By &Name",
            "&Edit > &Sort > By &Type",
            "&Edit > &Notes > Note 1\tAlt+F1",
            "&Edit > &Notes > Note 2\tAlt+F2",
            "&Edit > &Notes > Note 3\tAlt+F3",
            "&Edit > &Notes > Note 4\tAlt+F4",
            "&Edit > &Notes > Note 5\tAlt+F5",
            "&Edit > &Notes > Note 6\tAlt+F6",
            "&Edit > &Notes > Note 7\tAlt+F7",
            "&Edit > &Notes > Note 8\tAlt+F8",
            "&Lookup > &Put/Call Identifier...\tCtrl+L",
            "&Lookup > C&urrency Identifier...\tCtrl+U",
            "&Lookup > C&ryptocurrency Identifier...\tCtrl+R",
            "&Lookup > Co&mmodity Identifier...\tCtrl+M",
            "&Lookup > &Extract from File...\tShift+Ctrl+X",
            "&Lookup > Read from &Grid\tCtrl+G",
            "Ev&aluate > &Date of Gift\tCtrl+E",
            "Ev&aluate > &Appraisal",
            "Re&port > &Date of Gift",
            "Re&port > &Appraisal",
            "Re&port > &List...",
            "&Tools > &Options...",
            "&Tools > &Training Mode",
            "&Tools > &Billing > &View Record...",
            "&Tools > &Billing > &Print Month...",
            "&Tools > &Billing > &Export Month...",
            "&Tools > &Identity...",
            "&Tools > Update User...",
            "&View > &Toolbar",
            "&View > &Status Bar",
            "&Help > Brismel on the &Web...",
            "&Help > &Contact Us",
            "&Help > &About Brismel",
        };
    }

    // Any character steps the Payments choice as Space does and never starts an identifier
    // edit; the basis value and basis date fields take keys as their typing.
    static std::vector<grid_cell_keys::CellCase> OwnCells() {
        return {{2, grid_cell_keys::CellKind::kDrop, "payments"},
                {3, grid_cell_keys::CellKind::kField, "basis value"},
                {4, grid_cell_keys::CellKind::kField, "basis date"}};
    }
};

// The paths that put another portfolio under the grid.
enum class PortfolioChange { kOpen, kNew, kFailedOpen, kTrainingSwitch };

// The Payments choices of the lots shown, in row order.
std::vector<int> Choices(plat::FrameWindow& frame) {
    std::vector<int> choices;
    for (const auto& [cell, value] : grid_cell_keys::Values(frame))
        if (cell.second == 2) choices.push_back(std::stoi(value));
    return choices;
}

// What a lot keeps: an empty basis value or return text reads as 0.
std::map<std::pair<int, int>, std::string> Kept(std::map<std::pair<int, int>, std::string> values) {
    for (auto& [cell, value] : values)
        if (value.empty() && (cell.second == 3 || cell.second == 5 || cell.second == 6))
            value = "0";
    return values;
}

void PressOnFocus(int key, int modifiers = 0) {
    program_use::Press(key, modifiers);
}

// Tools > Training Mode; ask_save: the portfolio shown changed, and the user declines to
// save it.
void SwitchTrainingMode(plat::FrameWindow& frame, bool ask_save) {
    // Going into Training Mode asks first; leaving it asks nothing.
    const char* kind = Setting_GetString("Input", "Portfolio Kind");
    if (!(kind && std::string(kind) == "training"))
        tv_test::ExpectBox("Training Mode allows", plat::res::IDOK, "brismel32-training-question");
    if (ask_save) plat::test::ExpectMessage(kQuerySaveQuestion, plat::res::IDNO);
    QMenu* tools = plat::test::OpenMenuByKey(frame, 't');
    ASSERT_NE(tools, nullptr);
    plat::test::Probe(tools).type("t");
    QCoreApplication::processEvents();
}

// A cell's pending edit, Payments stepped by a typed key or a Basis Value typed, ends into
// the portfolio it was showing (which the user then declines to save), never into the one
// that comes next: an opened file shows and keeps its own choices, and the next New leaves it
// on disk as it was.
TEST(Brismel32Use, AnEditEndsIntoItsOwnPortfolioOnEveryPortfolioChange) {
    WithProgram<CTvAppGift>("brismel32-edit-own-portfolio", [](plat::FrameWindow& frame) {
        const std::string dir = qmk_test::MakeTempDir("edit-own-portfolio");
        const std::string other = dir + "/other.qmk";
        const std::string damaged = dir + "/damaged.qmk";
        qmk_test::WriteFile(damaged, "not a portfolio\n");
        using program_use::ClickCell;
        using program_use::TypeSlowly;
        // other.qmk: lot 1 Default, lot 2 Omit (Space twice on its Payments).
        ClickCell(frame, 0, 0);
        TypeSlowly("459200101");
        PressOnFocus(Qt::Key_Return);
        TypeSlowly("10");
        for (int i = 0; i < 4; ++i) PressOnFocus(Qt::Key_Return);
        TypeSlowly("037833100");
        PressOnFocus(Qt::Key_Return);
        TypeSlowly("20");
        PressOnFocus(Qt::Key_Return);
        ASSERT_EQ(program_use::LotGrid(frame)->GetCurrentCol(), 2);
        PressOnFocus(Qt::Key_Space);
        PressOnFocus(Qt::Key_Space);
        ASSERT_EQ(Choices(frame), (std::vector<int>{0, 2}));
        plat::test::AnswerFileDialog({other});
        PressOnFocus(Qt::Key_S, Qt::ControlModifier);
        const std::string saved = qmk_test::ReadFile(other);
        ASSERT_FALSE(saved.empty());
        // The file as it opens with no cell pending.
        PressOnFocus(Qt::Key_N, Qt::ControlModifier);
        plat::test::AnswerFileDialog({other});
        PressOnFocus(Qt::Key_O, Qt::ControlModifier);
        plat::test::ActivateFrame(frame);
        const auto opened = grid_cell_keys::Values(frame);
        ASSERT_EQ(Choices(frame), (std::vector<int>{0, 2}));

        const struct {
            PortfolioChange change;
            const char* name;
        } changes[] = {{PortfolioChange::kOpen, "open"},
                       {PortfolioChange::kNew, "new"},
                       {PortfolioChange::kFailedOpen, "failed open"},
                       {PortfolioChange::kTrainingSwitch, "training switch"}};
        for (const auto& change : changes) {
            for (const bool payments : {true, false}) {
                SCOPED_TRACE(std::string(change.name) +
                             (payments ? ", Payments" : ", Basis Value"));
                PressOnFocus(Qt::Key_N, Qt::ControlModifier);
                ASSERT_TRUE(grid_cell_keys::Values(frame).empty());
                ClickCell(frame, 0, 1);
                TypeSlowly("ABC");
                PressOnFocus(Qt::Key_Tab);
                TypeSlowly("100");
                PressOnFocus(Qt::Key_Return);
                if (payments) {
                    // Include, where the file's second lot is Omit.
                    grid_cell_keys::TypeKey(QApplication::focusWidget(), {Qt::Key_7, 0, "7"});
                    ASSERT_EQ(Choices(frame), (std::vector<int>{1}));
                } else {
                    PressOnFocus(Qt::Key_Return);
                    TypeSlowly("777");
                }
                switch (change.change) {
                    case PortfolioChange::kOpen:
                        plat::test::AnswerFileDialog({other});
                        plat::test::ExpectMessage(kQuerySaveQuestion, plat::res::IDNO);
                        PressOnFocus(Qt::Key_O, Qt::ControlModifier);
                        break;
                    case PortfolioChange::kFailedOpen:
                        plat::test::AnswerFileDialog({damaged});
                        plat::test::ExpectMessage(kQuerySaveQuestion, plat::res::IDNO);
                        plat::test::ExpectMessage("Could not open", plat::res::IDOK);
                        PressOnFocus(Qt::Key_O, Qt::ControlModifier);
                        break;
                    case PortfolioChange::kNew:
                        plat::test::ExpectMessage(kQuerySaveQuestion, plat::res::IDNO);
                        PressOnFocus(Qt::Key_N, Qt::ControlModifier);
                        break;
                    case PortfolioChange::kTrainingSwitch:
                        SwitchTrainingMode(frame, true);
                        break;
                }
                QCoreApplication::processEvents();
                // The window comes back to the front as the user's click on it would bring it.
                plat::test::ActivateFrame(frame);
                EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
                if (change.change == PortfolioChange::kOpen) {
                    EXPECT_EQ(Kept(grid_cell_keys::Values(frame)), Kept(opened));
                } else {
                    EXPECT_TRUE(grid_cell_keys::Values(frame).empty());
                }
                if (change.change == PortfolioChange::kTrainingSwitch) {
                    SwitchTrainingMode(frame, false);
                    plat::test::ActivateFrame(frame);
                }
                // Leaving the shown portfolio saves it only when it changed.
                PressOnFocus(Qt::Key_N, Qt::ControlModifier);
                EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
                EXPECT_EQ(qmk_test::ReadFile(other), saved);
            }
        }
        ui_checks::SaveShot(frame.widget(), "brismel32-edit-own-portfolio");
    });
}

}  // namespace

namespace program_use {

INSTANTIATE_TYPED_TEST_SUITE_P(Brismel32, ProgramUse, Brismel32Traits);
INSTANTIATE_TYPED_TEST_SUITE_P(Brismel32, ProgramWithoutCtrlACommand, Brismel32Traits);

}  // namespace program_use
