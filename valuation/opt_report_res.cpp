/*
 * Holds the Report page's layout as one constant template and registers it. Rows are placed by
 * explicit y values, with the shared helpers supplying the label and field columns.
 */
#include "valuation/opt_report_res.h"

#include "valuation/opt_page_items.h"

namespace {

using namespace plat::res;
using namespace opt_items;

// Most rows are 15 units apart, but the three title fields are only 14 apart and share one label.
// Three rows lie on y 200: the two end-note rows are hidden by COptReport's profile, which leaves
// the whole-dollar row visible there. A profile that shows more than one of them has to move them
// apart. The group boxes end at 144 + 74 = 218 and 222 + 60 = 282, within the page height of 286,
// so a further row needs a taller box and page.
const DialogTemplate kReport = {
    kDlgOptReport,
    "Report",
    kPageStyle,
    {"MS Shell Dlg", 8},
    320,
    286,
    {
        Label(0, "Name Label: ", 7),
        Edit(kOptReportName, 7, 200),
        Label(0, "Default Report Titles: ", 22),
        Edit(kOptReportTitle0, 22, 200),
        Edit(kOptReportTitle1, 36, 200),
        Edit(kOptReportTitle2, 50, 200),
        Label(0, "Report Title on All Pages: ", 67),
        List(kOptReportTitleAll, 67, 50),
        Label(0, "Include Report Type: ", 82),
        List(kOptReportType, 82, 50),
        Label(0, "Include File ID: ", 97),
        List(kOptReportFilename, 97, 50),
        Label(0, "Font Weight: ", 112),
        List(kOptReportWeight, 112, 50),
        Label(0, "Cover Page for PDF Reports: ", 127),
        {Kind::Placeholder, kOptReportCover, "[Cover]", kFieldX, 127, 200, 12},
        {Kind::GroupBox, kOptReportEvaluationGroup, "Evaluation", 5, 144, 310, 74},
        Label(0, "Report Style: ", 155),
        List(kOptReportDriver, 155, 200),
        Label(0, "Endnotes on Separate Page: ", 170),
        List(kOptReportNoteFeed, 170, 50),
        Label(kOptReportZeroLabel, "Show 0 Shares: ", 185),
        List(kOptReportZero, 185, 50),
        // Hidden rows: filled and stored unchanged.
        Label(kOptReportDividendsLabel, "Note for Omitted Dividends: ", 200),
        List(kOptReportDividends, 200, 50),
        Label(kOptReportAccrualsLabel, "Note for Omitted Accruals: ", 200),
        List(kOptReportAccruals, 200, 50),
        Label(kOptReportWholeLabel, "(X) Totals in Whole Dollars: ", 200),
        List(kOptReportWhole, 200, 50),
        {Kind::GroupBox, kOptReportResearchGroup, "Research", 5, 222, 310, 60},
        Label(kOptReportHistoricalLabel, "Show Historical Items: ", 233),
        List(kOptReportHistorical, 233, 50),
        Label(kOptReportAdditionalLabel, "Show Additional Items: ", 248),
        List(kOptReportAdditional, 248, 50),
        Label(kOptReportStyleLabel, "Report Style: ", 263),
        List(kOptReportStyle, 263, 130),
    },
};

}  // namespace

void OptReportRes_Register() {
    Register(kReport);
}
