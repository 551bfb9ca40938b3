// The use tests every valuation program runs, written once over a program's traits: a struct
// with
//   using App = ...;                                the program's application class
//   static constexpr const char* kPrefix            its name in the screenshots ("tolvane32")
//   static constexpr const char* kWebItem           its Help menu's web-page item
//   static std::vector<std::string> MenuPaths()     every menu item as the user opens it
//   static std::vector<grid_cell_keys::CellCase> OwnCells()   its grid's own cells
// Include it in one test file of a program's tests and instantiate the suites there:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Tolvane32, ProgramUse, Tolvane32Traits);
// A program without a Ctrl+A command also instantiates ProgramWithoutCtrlACommand.
#pragma once

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <string>
#include <vector>

#include "valuation/tests/grid_cell_keys.h"
#include "valuation/tests/program_use.h"

namespace program_use {

template <class Program>
class ProgramUse : public ::testing::Test {
protected:
    using App = typename Program::App;
    // The screenshot's name: the program's prefix and what the test shows.
    static std::string Shot(const char* what) { return std::string(Program::kPrefix) + "-" + what; }
};

TYPED_TEST_SUITE_P(ProgramUse);

TYPED_TEST_P(ProgramUse, IdentifierAndSharesTypedKeyByKeyMakeWholeLots) {
    TypeLotsIntoTheGrid<typename TestFixture::App>(TestFixture::Shot("typed-lots"));
}

TYPED_TEST_P(ProgramUse, CtrlVOfNumbersIntoTheSharesReadsThemAndRefusesADecimalComma) {
    PasteNumbersIntoTheShares<typename TestFixture::App>(TestFixture::Shot("paste-numbers"));
}

TYPED_TEST_P(ProgramUse, EveryMenuItemHasAHandlerAndOnlyItsRuleDisablesIt) {
    WithProgram<typename TestFixture::App>(
        TestFixture::Shot("menus"), [](plat::FrameWindow& frame) {
            QGuiApplication::clipboard()->clear();
            program_use::CheckEveryMenuItem(frame,
                                            program_use::ValuationMenuRules(TypeParam::kWebItem));
        });
}

TYPED_TEST_P(ProgramUse, FileExitAsksToSaveAndEndsTheProgram) {
    WithProgram<typename TestFixture::App>(TestFixture::Shot("exit"), ExitThroughTheFileMenu);
}

TYPED_TEST_P(ProgramUse, AcceleratorsGoBeforeTheFocusedControl) {
    WithProgram<typename TestFixture::App>(TestFixture::Shot("keys"), CheckAcceleratorsEverywhere);
}

TYPED_TEST_P(ProgramUse, MenuTextsAndLetters) {
    WithProgram<typename TestFixture::App>(
        TestFixture::Shot("menu-texts"), [](plat::FrameWindow& frame) {
            program_use::CheckTopLetters(frame);
            EXPECT_EQ(program_use::MenuPaths(frame), TypeParam::MenuPaths());
        });
}

// Typed keys change the current cell only: the fields take them as their typing, a drop list
// steps its choice, the name and icon cells take none.
TYPED_TEST_P(ProgramUse, TypedKeysChangeOnlyTheCurrentCellOfEveryCellType) {
    grid_cell_keys::CheckKeysChangeOnlyTheCurrentCell<typename TestFixture::App>(
        TestFixture::Shot("grid-cell-keys"), grid_cell_keys::Cells(TypeParam::OwnCells()));
}

REGISTER_TYPED_TEST_SUITE_P(ProgramUse, IdentifierAndSharesTypedKeyByKeyMakeWholeLots,
                            CtrlVOfNumbersIntoTheSharesReadsThemAndRefusesADecimalComma,
                            EveryMenuItemHasAHandlerAndOnlyItsRuleDisablesIt,
                            FileExitAsksToSaveAndEndsTheProgram,
                            AcceleratorsGoBeforeTheFocusedControl, MenuTextsAndLetters,
                            TypedKeysChangeOnlyTheCurrentCellOfEveryCellType);

// The programs where Ctrl+A is no command of their own (tolvane32's evaluates the alternate
// date).
template <class Program>
class ProgramWithoutCtrlACommand : public ProgramUse<Program> {};

TYPED_TEST_SUITE_P(ProgramWithoutCtrlACommand);

TYPED_TEST_P(ProgramWithoutCtrlACommand, CtrlASelectsAllInAField) {
    WithProgram<typename TestFixture::App>(TestFixture::Shot("ctrl-a"),
                                           program_use::CtrlASelectsAllInAField);
}

REGISTER_TYPED_TEST_SUITE_P(ProgramWithoutCtrlACommand, CtrlASelectsAllInAField);

}  // namespace program_use
