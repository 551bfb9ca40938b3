// quorrin32 used as a user uses it: keys typed into the grid and the fields, the menus opened
// with their letters and File > Exit (the valuation programs' use tests, over its traits).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basis/tv_app_cost.h"
#include "valuation/tests/grid_cell_keys.h"
#include "valuation/tests/program_use_suite.h"

namespace {

// The typed suites take the type itself as their parameter, so each member is an alias or static
// and can be reached without an object.
struct Quorrin32Traits {
    using App = CTvAppCost;
    static constexpr const char* kPrefix = "quorrin32";
    // Same text, ampersand included, as the last part of a Help path in MenuPaths, so the two
    // change together.
    static constexpr const char* kWebItem = "Quorrin on the &Web...";

    // Each path runs from the menu bar down to one command, its levels split by " > ". An
    // ampersand stands before the access letter and a tab before the shortcut: "&File > &Export >
    // From &Quorrin > &Basis Date..." passes through three menus to its command.
    static std::vector<std::string> MenuPaths() {
        // Separators get no entry, so Report goes straight from Basis Date to List.
        return {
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
    }

    // The basis date field between the shares and the name, as the "Pricing Date".
    static std::vector<grid_cell_keys::CellCase> OwnCells() {
        // One case is enough because Pricing Date is the one lot column this grid shows.
        return {{4, grid_cell_keys::CellKind::kField, "pricing date"}};
    }
};

}  // namespace

namespace program_use {

// This has to stand in the namespace that defines ProgramUse, where GoogleTest finds the suite's
// registered tests. The traits from the unnamed namespace are still visible here, being in the
// same translation unit.
INSTANTIATE_TYPED_TEST_SUITE_P(Quorrin32, ProgramUse, Quorrin32Traits);
// The repeated prefix causes no clash, since the suite name is part of each generated test name.
// No path in MenuPaths carries Ctrl+A, as this suite's name asks.
INSTANTIATE_TYPED_TEST_SUITE_P(Quorrin32, ProgramWithoutCtrlACommand, Quorrin32Traits);

}  // namespace program_use
