/*
 * Holds the gift program's menu, key, tool-bar and prompt differences as one constant table. A
 * date command's id is a base plus the report kind, and that same id ties its menu item to its
 * key, button, prompt and mark.
 */
#include "gift/gift_res.h"

#include <QColor>

#include "engine/report_types.h"
#include "framework/app.h"
#include "gift/core/gift_identity.h"

namespace {

// FVIRTKEY makes the 'E' of date_keys a virtual key code instead of a character; FCONTROL requires
// Ctrl to be held.
constexpr uint16_t kCtrl = plat::res::FVIRTKEY | plat::res::FCONTROL;

}  // namespace

const TvResProfile& GiftRes_Profile() {
    // Built on the first call and shared by later ones, so the returned reference stays valid. The
    // "Ctrl+E" in the evaluate label is only text: the key is bound in date_keys, and the two must
    // be changed together. The start test expects 1305 for both the key and the first date button.
    static const TvResProfile profile = {
        .doc_string =
            "Brismel\n\nQmkPort\nQMK Portfolio (*.qmk)\n.qmk\nQMK.Portfolio\nQMK Portfolio",
        .import_item = "To &Brismel...",
        .export_from = "From &Brismel",
        .export_program = {{ID_EXPORT_FIRST + kReportGift, "&Date of Gift..."},
                           {ID_EXPORT_FIRST + kReportAppraisal, "A&ppraisal Date..."}},
        .export_files = {{ID_EXPORT_FILES_FIRST + kReportGift, "&Date of Gift..."},
                         {ID_EXPORT_FILES_FIRST + kReportAppraisal, "A&ppraisal Date..."}},
        .research_menu = false,
        .evaluate = {{ID_EVALUATE_FIRST + kReportGift, "&Date of Gift\tCtrl+E"},
                     {ID_EVALUATE_FIRST + kReportAppraisal, "&Appraisal"}},
        .report_dates = {{ID_REPORT_FIRST + kReportGift, "&Date of Gift"},
                         {ID_REPORT_FIRST + kReportAppraisal, "&Appraisal"}},
        .web_item = "Brismel on the &Web...",
        .about_item = "&About Brismel",
        .date_keys = {{kCtrl, 'E', ID_EVALUATE_FIRST + kReportGift}},
        .tool_dates = {ID_EVALUATE_FIRST + kReportGift, ID_REPORT_FIRST + kReportGift},
        // No prompts for the import, export and merge commands.
        .texts = {{ID_EVALUATE_FIRST + kReportGift,
                   "Evaluate the date of gift\nEvaluate Date of Gift"},
                  {ID_REPORT_FIRST + kReportGift, "Report the date of gift\nReport Date of Gift"},
                  {kCmdWebPage, "Visit QMK Systems' Web Site\nBrismel on the Web"}},
        .date_marks = {{ID_EVALUATE_FIRST + kReportGift, "E", QColor(40, 120, 160)},
                       {ID_REPORT_FIRST + kReportGift, "P", QColor(170, 110, 30)}},
        .menu_bitmaps = kGiftMenuBitmaps,
    };
    return profile;
}
