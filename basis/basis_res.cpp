#include "basis/basis_res.h"

#include <QColor>

#include "basis/core/basis_identity.h"
#include "framework/app.h"

namespace {

constexpr uint16_t kCtrl = plat::res::FVIRTKEY | plat::res::FCONTROL;

}  // namespace

const TvResProfile& BasisRes_Profile() {
    static const TvResProfile profile = {
        .doc_string =
            "Quorrin\n\nQmkPort\nQMK Portfolio (*.qmk)\n.qmk\nQMK.Portfolio\nQMK Portfolio",
        .import_item = "To &Quorrin...",
        .export_from = "From &Quorrin",
        .export_program = {{1005, "&Basis Date..."}},
        .export_files = {{1015, "&Basis Date..."}},
        .research_menu = false,
        .evaluate = {{1304, "&Basis Date\tCtrl+E"}},
        .report_dates = {{1405, "&Basis Date"}},
        .web_item = "Quorrin on the &Web...",
        .about_item = "&About Quorrin",
        .date_keys = {{kCtrl, 'E', 1304}},
        .tool_dates = {1304, 1405},
        // No prompts for the import commands (1000, 1010, 1020).
        .texts = {{1304, "Evaluate the basis date\nEvaluate Basis Date"},
                  {1405, "Report the basis date\nReport Basis Date"},
                  {kCmdWebPage, "Visit QMK Systems' Web Site\nQuorrin on the Web"}},
        .date_marks = {{1304, "E", QColor(40, 120, 160)}, {1405, "P", QColor(170, 110, 30)}},
        .menu_bitmaps = kBasisMenuBitmaps,
    };
    return profile;
}
