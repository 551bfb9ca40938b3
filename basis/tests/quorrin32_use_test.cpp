// quorrin32 used as a user uses it: keys typed into the grid and the fields, the menus opened
// with their letters and File > Exit.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "basis/tv_app_cost.h"
#include "valuation/tests/program_use.h"

namespace {

using program_use::WithProgram;

TEST(Quorrin32Use, IdentifierAndSharesTypedKeyByKeyMakeWholeLots) {
    program_use::TypeLotsIntoTheGrid<CTvAppCost>("quorrin32-typed-lots");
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

TEST(Quorrin32Use, MenuTextsAndLetters) {
    WithProgram<CTvAppCost>("quorrin32-menu-texts", [](plat::FrameWindow& frame) {
        program_use::CheckTopLetters(frame);
        const std::vector<std::string> paths = program_use::MenuPaths(frame);
        for (const std::string& path : paths) std::printf("%s\n", path.c_str());
    });
}

}  // namespace
