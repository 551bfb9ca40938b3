/*
 * Keeps one constant table of menu items, prompts, a shortcut key, tool-bar marks and menu
 * bitmaps, and hands out a reference to it. A command id is the first id of its family plus
 * kReportBasis, so a menu item, its prompt, key and tool button belong together only while they
 * use the same sum.
 */
#include "basis/basis_res.h"

#include <QColor>

#include "basis/core/basis_identity.h"
#include "engine/report_types.h"
#include "framework/app.h"

namespace {

// FVIRTKEY makes the 'E' of date_keys a virtual-key code and not a character.
constexpr uint16_t kCtrl = plat::res::FVIRTKEY | plat::res::FCONTROL;

}  // namespace

const TvResProfile& BasisRes_Profile() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. "\tCtrl+E" in the Evaluate item is only text, so it must change together with
    // date_keys.
    static const TvResProfile profile = {
        .doc_string =
            "Quorrin\n\nQmkPort\nQMK Portfolio (*.qmk)\n.qmk\nQMK.Portfolio\nQMK Portfolio",
        .import_item = "To &Quorrin...",
        .export_from = "From &Quorrin",
        .export_program = {{ID_EXPORT_FIRST + kReportBasis, "&Basis Date..."}},
        .export_files = {{ID_EXPORT_FILES_FIRST + kReportBasis, "&Basis Date..."}},
        .research_menu = false,
        .evaluate = {{ID_EVALUATE_FIRST + kReportBasis, "&Basis Date\tCtrl+E"}},
        .report_dates = {{ID_REPORT_FIRST + kReportBasis, "&Basis Date"}},
        .web_item = "Quorrin on the &Web...",
        .about_item = "&About Quorrin",
        .date_keys = {{kCtrl, 'E', ID_EVALUATE_FIRST + kReportBasis}},
        .tool_dates = {ID_EVALUATE_FIRST + kReportBasis, ID_REPORT_FIRST + kReportBasis},
        // No prompts for the import and merge commands.
        .texts = {{ID_EVALUATE_FIRST + kReportBasis,
                   "Evaluate the basis date\nEvaluate Basis Date"},
                  {ID_REPORT_FIRST + kReportBasis, "Report the basis date\nReport Basis Date"},
                  {kCmdWebPage, "Visit QMK Systems' Web Site\nQuorrin on the Web"}},
        .date_marks = {{ID_EVALUATE_FIRST + kReportBasis, "E", QColor(40, 120, 160)},
                       {ID_REPORT_FIRST + kReportBasis, "P", QColor(170, 110, 30)}},
        .menu_bitmaps = kBasisMenuBitmaps,
    };
    return profile;
}
