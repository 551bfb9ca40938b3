// quorrin32 used as a user uses it: keys typed into the grid and the fields, the menus opened
// with their letters and File > Exit.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "basis/tv_app_cost.h"
#include "valuation/tests/grid_cell_keys.h"
#include "valuation/tests/program_use.h"

namespace {

using program_use::WithProgram;

TEST(Quorrin32Use, IdentifierAndSharesTypedKeyByKeyMakeWholeLots) {
    program_use::TypeLotsIntoTheGrid<CTvAppCost>("quorrin32-typed-lots");
}

TEST(Quorrin32Use, CtrlVOfNumbersIntoTheSharesReadsThemAndRefusesADecimalComma) {
    program_use::PasteNumbersIntoTheShares<CTvAppCost>("quorrin32-paste-numbers");
}

TEST(Quorrin32Use, EveryMenuItemHasAHandlerAndOnlyItsRuleDisablesIt) {
    WithProgram<CTvAppCost>("quorrin32-menus", [](plat::FrameWindow& frame) {
        QGuiApplication::clipboard()->clear();
        program_use::CheckEveryMenuItem(frame,
                                        program_use::ValuationMenuRules("Quorrin on the &Web..."));
    });
}

TEST(Quorrin32Use, FileExitAsksToSaveAndEndsTheProgram) {
    WithProgram<CTvAppCost>("quorrin32-exit", program_use::ExitThroughTheFileMenu);
}

TEST(Quorrin32Use, AcceleratorsGoBeforeTheFocusedControl) {
    WithProgram<CTvAppCost>("quorrin32-keys", program_use::CheckAcceleratorsEverywhere);
}

TEST(Quorrin32Use, CtrlASelectsAllInAField) {
    WithProgram<CTvAppCost>("quorrin32-ctrl-a", program_use::CtrlASelectsAllInAField);
}

TEST(Quorrin32Use, MenuTextsAndLetters) {
    WithProgram<CTvAppCost>("quorrin32-menu-texts", [](plat::FrameWindow& frame) {
        program_use::CheckTopLetters(frame);
        const std::vector<std::string> expected = {
            "&File > &New\tCtrl+N",
            "&File > &Open...\tCtrl+O",
            "&File > &Close...",
            "&File > &Save\tCtrl+S",
            "&File > Save &As...",
            "&File > &Merge...",
            "&File > &Import > To &Quorrin...",
            "&File > &Import > To &Files...",
            "&File > &Export > From &Quorrin > &Basis Date...",
            "&File > &Export > From &Files > &Basis Date...",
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
            "Ev&aluate > &Basis Date\tCtrl+E",
            "Re&port > &Basis Date",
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
            "&Help > Quorrin on the &Web...",
            "&Help > &Contact Us",
            "&Help > &About Quorrin",
        };
        EXPECT_EQ(program_use::MenuPaths(frame), expected);
    });
}

// Typed keys change the current cell only: the identifier, shares and basis date fields take
// them as their typing, the name and icon cells take none.
TEST(Quorrin32Use, TypedKeysChangeOnlyTheCurrentCellOfEveryCellType) {
    grid_cell_keys::CheckKeysChangeOnlyTheCurrentCell<CTvAppCost>(
        "quorrin32-grid-cell-keys",
        grid_cell_keys::Cells({{4, grid_cell_keys::CellKind::kField, "pricing date"}}));
}

}  // namespace
