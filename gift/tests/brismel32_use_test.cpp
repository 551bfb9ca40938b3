// brismel32 used as a user uses it: keys typed into the grid and the fields, the menus opened
// with their letters and File > Exit.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "gift/tv_app_gift.h"
#include "valuation/tests/program_use.h"

namespace {

using program_use::WithProgram;

TEST(Brismel32Use, IdentifierAndSharesTypedKeyByKeyMakeWholeLots) {
    program_use::TypeLotsIntoTheGrid<CTvAppGift>("brismel32-typed-lots");
}

TEST(Brismel32Use, CtrlVOfNumbersIntoTheSharesReadsThemAndRefusesADecimalComma) {
    program_use::PasteNumbersIntoTheShares<CTvAppGift>("brismel32-paste-numbers");
}

TEST(Brismel32Use, EveryMenuItemHasAHandlerAndOnlyItsRuleDisablesIt) {
    WithProgram<CTvAppGift>("brismel32-menus", [](plat::FrameWindow& frame) {
        QGuiApplication::clipboard()->clear();
        program_use::CheckEveryMenuItem(frame,
                                        program_use::ValuationMenuRules("Brismel on the &Web..."));
    });
}

TEST(Brismel32Use, FileExitAsksToSaveAndEndsTheProgram) {
    WithProgram<CTvAppGift>("brismel32-exit", program_use::ExitThroughTheFileMenu);
}

TEST(Brismel32Use, AcceleratorsGoBeforeTheFocusedControl) {
    WithProgram<CTvAppGift>("brismel32-keys", program_use::CheckAcceleratorsEverywhere);
}

TEST(Brismel32Use, CtrlASelectsAllInAField) {
    WithProgram<CTvAppGift>("brismel32-ctrl-a", program_use::CtrlASelectsAllInAField);
}

TEST(Brismel32Use, MenuTextsAndLetters) {
    WithProgram<CTvAppGift>("brismel32-menu-texts", [](plat::FrameWindow& frame) {
        program_use::CheckTopLetters(frame);
        const std::vector<std::string> expected = {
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
        EXPECT_EQ(program_use::MenuPaths(frame), expected);
    });
}

}  // namespace
