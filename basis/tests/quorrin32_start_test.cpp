// quorrin32 started in this process: its window, keys, tool bar, product page, defaults and
// portfolio form are the cost-basis program's.
#include <gtest/gtest.h>

#include "basis/tv_app_cost.h"
#include "framework/app.h"
#include "framework/frame.h"
#include "gift/tests/program_window.h"
#include "platform/ui/frame_window.h"

namespace {

// The body only builds a table of expected values and leaves the comparing to CheckProgram, so a
// changed caption, command number or default of this program has to be changed in the table as
// well.
TEST(Quorrin32, StartsWithTheCostBasisProgramsWindowKeysAndDefaults) {
    // The designated initializers have to keep the order in which ProgramLook declares its
    // members. Some values must agree with each other: 1304 stands in ctrl_e and again in
    // tool_bar, and the evaluate caption carries Ctrl+E after its tab. typed_at_start is bare
    // digits with the month first: 03152024 reads as 03/15/2024.
    const program_test::ProgramLook look = {
        .name = "Quorrin",
        .kind = kApplBasis,
        .web_path = "/product/qr/index.html",
        .menus = {"&File", "&Edit", "&Lookup", "Ev&aluate", "Re&port", "&Tools", "&View", "&Help"},
        .import_items = {"To &Quorrin...", "To &Files..."},
        .export_program = {"From &Quorrin", "&Basis Date..."},
        .evaluate = {"&Basis Date\tCtrl+E"},
        .report = {"&Basis Date", "-", "&List..."},
        .help = {"Quorrin on the &Web...", "&Contact Us", "-", "&About Quorrin"},
        .ctrl_e = 1304,
        .tool_bar = {57600,
                     57601,
                     57603,
                     0,
                     57635,
                     57634,
                     57637,
                     0,
                     1304,
                     1405,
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
        .no_prompts = {1000, 1010, 1020},
        .web_tip = "Visit QMK Systems' Web Site\nQuorrin on the Web",
        .title_default = "Basis Valuation",
        .form_label = "Inventory is as-of:",
        // Its form starts on the name: the date field stands hidden until as-of is chosen.
        .typed_at_start = "03152024",
    };
    // The template argument picks the application class, which keeps the table itself free of
    // program types.
    program_test::CheckProgram<CTvAppCost>(look, "quorrin32_start");
}

}  // namespace
