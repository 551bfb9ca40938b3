// brismel32 started in this process: its window, keys, tool bar, product page and defaults are
// the gift program's.
#include <gtest/gtest.h>

#include "framework/app.h"
#include "framework/frame.h"
#include "gift/tests/program_window.h"
#include "gift/tv_app_gift.h"
#include "platform/ui/frame_window.h"

namespace {

// Compares the started program with literal labels and ids instead of reading them from
// GiftRes_Profile, so an unintended change to that table makes the test fail.
TEST(Brismel32, StartsWithTheGiftProgramsWindowKeysAndDefaults) {
    // The order within each list is part of the expectation. In tool_bar a 0 separates groups:
    // 1305 and 1406 stand between two zeros as the date group, and 1305 is also the command
    // expected for Ctrl+E. In report and help "-" stands for a separator. A command added to the
    // gift profile's menus or tool bar has to be added here too.
    const program_test::ProgramLook look = {
        .name = "Brismel",
        .kind = kApplGift,
        .web_path = "//product/bm/index.html",
        .menus = {"&File", "&Edit", "&Lookup", "Ev&aluate", "Re&port", "&Tools", "&View", "&Help"},
        .import_items = {"To &Brismel...", "To &Files..."},
        .export_program = {"From &Brismel", "&Date of Gift...", "A&ppraisal Date..."},
        .evaluate = {"&Date of Gift\tCtrl+E", "&Appraisal"},
        .report = {"&Date of Gift", "&Appraisal", "-", "&List..."},
        .help = {"Brismel on the &Web...", "&Contact Us", "-", "&About Brismel"},
        .ctrl_e = 1305,
        .tool_bar = {57600,
                     57601,
                     57603,
                     0,
                     57635,
                     57634,
                     57637,
                     0,
                     1305,
                     1406,
                     0,
                     1521,
                     1522,
                     1523,
                     1524,
                     0,
                     19014,
                     19016,
                     0,
                     57643,
                     19013,
                     19100,
                     0,
                     plat::ToInt(kCmdMessageCenter),
                     plat::ToInt(kCmdUpgrade)},
        .no_prompts = {1000, 1004, 1010, 1014, 1020},
        .web_tip = "Visit QMK Systems' Web Site\nBrismel on the Web",
        .title_default = "Gift Valuation",
    };
    // The application class is the template argument, so it and look must describe the same
    // program.
    program_test::CheckProgram<CTvAppGift>(look, "brismel32_start");
}

}  // namespace
