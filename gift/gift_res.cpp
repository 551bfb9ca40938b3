#include "gift/gift_res.h"

#include <QColor>

#include "framework/app.h"
#include "gift/core/gift_identity.h"

namespace {

constexpr uint16_t kCtrl = plat::res::FVIRTKEY | plat::res::FCONTROL;

}  // namespace

const TvResProfile& GiftRes_Profile() {
    static const TvResProfile profile = {
        .doc_string =
            "Brismel\n\nQmkPort\nQMK Portfolio (*.qmk)\n.qmk\nQMK.Portfolio\nQMK Portfolio",
        .import_item = "To &Brismel...",
        .export_from = "From &Brismel",
        .export_program = {{1006, "&Date of Gift..."}, {1004, "A&ppraisal Date..."}},
        .export_files = {{1016, "&Date of Gift..."}, {1014, "A&ppraisal Date..."}},
        .research_menu = false,
        .evaluate = {{1305, "&Date of Gift\tCtrl+E"}, {1303, "&Appraisal"}},
        .report_dates = {{1406, "&Date of Gift"}, {1404, "&Appraisal"}},
        .web_item = "Brismel on the &Web...",
        .about_item = "&About Brismel",
        .date_keys = {{kCtrl, 'E', 1305}},
        .tool_dates = {1305, 1406},
        // No prompts for the import and export commands (1000, 1004, 1010, 1014, 1020).
        .texts = {{1305, "Evaluate the date of gift\nEvaluate Date of Gift"},
                  {1406, "Report the date of gift\nReport Date of Gift"},
                  {kCmdWebPage, "Visit QMK Systems' Web Site\nBrismel on the Web"}},
        .date_marks = {{1305, "E", QColor(40, 120, 160)}, {1406, "P", QColor(170, 110, 30)}},
        .menu_bitmaps = kGiftMenuBitmaps,
    };
    return profile;
}
