// tolvane32 used as a user uses it: keys typed into the grid and the fields, the menus opened
// with their letters, the recent files, the Notes' paste and File > Exit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "framework/app.h"
#include "platform/ui/clipboard.h"
#include "valuation/tests/program_use.h"
#include "valuation/tests/tv_fixture.h"

namespace {

using program_use::WithProgram;

TEST(Tolvane32Use, IdentifierAndSharesTypedKeyByKeyMakeWholeLots) {
    program_use::TypeLotsIntoTheGrid<CTvApp>("tolvane32-typed-lots");
}

TEST(Tolvane32Use, EveryMenuItemHasAHandlerAndOnlyItsRuleDisablesIt) {
    WithProgram<CTvApp>("tolvane32-menus", [](plat::FrameWindow& frame) {
        QGuiApplication::clipboard()->clear();
        program_use::CheckEveryMenuItem(frame,
                                        program_use::ValuationMenuRules("Tolvane on the & Web..."));
    });
}

TEST(Tolvane32Use, FileExitAsksToSaveAndEndsTheProgram) {
    WithProgram<CTvApp>("tolvane32-exit", program_use::ExitThroughTheFileMenu);
}

TEST(Tolvane32Use, AcceleratorsGoBeforeTheFocusedControl) {
    WithProgram<CTvApp>("tolvane32-keys", program_use::CheckAcceleratorsEverywhere);
}

TEST(Tolvane32Use, MenuTextsAndLetters) {
    WithProgram<CTvApp>("tolvane32-menu-texts", [](plat::FrameWindow& frame) {
        program_use::CheckTopLetters(frame);
        const std::vector<std::string> paths = program_use::MenuPaths(frame);
        for (const std::string& path : paths) std::printf("%s\n", path.c_str());
    });
}

}  // namespace
