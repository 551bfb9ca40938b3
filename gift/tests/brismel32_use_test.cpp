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

TEST(Brismel32Use, MenuTextsAndLetters) {
    WithProgram<CTvAppGift>("brismel32-menu-texts", [](plat::FrameWindow& frame) {
        program_use::CheckTopLetters(frame);
        const std::vector<std::string> paths = program_use::MenuPaths(frame);
        for (const std::string& path : paths) std::printf("%s\n", path.c_str());
    });
}

}  // namespace
