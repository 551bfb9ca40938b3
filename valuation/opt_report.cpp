/*
 * Binds the Report page's rows to the Report section and handles one of them, the print layout
 * list, by itself. The base page fills and stores the other rows from the table. The layout names
 * are only known at run time, so OnInitDialog lists them after the base has run, and OnOK saves
 * the choice after the base has saved the rest. The flag driver_filled_ links the two steps:
 * without a successful Bind, nothing is read from the list.
 */
#include "valuation/opt_report.h"

#include "engine/product_options.h"
#include "foundation/settings.h"
#include "reports/report_layout.h"
#include "reports/report_pages.h"
#include "valuation/opt_report_res.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kReport = "Report";

// The row that uses these names has the form kText, so changing their wording affects how a stored
// value is matched.
const char* const* ResearchStyleNames() {
    static const char* const kNames[] = {"136 Columns, Portrait", "136 Columns, Landscape",
                                         nullptr};
    return kNames;
}

constexpr OptRow Text(int id, const char* key, int length) {
    return {.id = id,
            .section = kReport,
            .key = key,
            .form = OptForm::kString,
            .max_length = length,
            .kind_flags = kStringText};
}

constexpr OptRow YesNo(int id, const char* key) {
    return {.id = id, .section = kReport, .key = key, .form = OptForm::kBool};
}

// The "Print Driver" row is kCustom because its names come from a list built at run time;
// OnInitDialog and OnOK below do the work for it. "Whole Dollars" is the only row marked unlocked.
const OptRow kRows[] = {
    Text(kOptReportName, "Name Text", 40),
    Text(kOptReportTitle0, "Title Default.0", 64),
    Text(kOptReportTitle1, "Title Default.1", 64),
    Text(kOptReportTitle2, "Title Default.2", 64),
    YesNo(kOptReportTitleAll, "Title All"),
    YesNo(kOptReportType, "Include Report Type"),
    YesNo(kOptReportFilename, "Include Filename"),
    {.id = kOptReportWeight,
     .section = kReport,
     .key = "Font Weight",
     .form = OptForm::kText,
     .names = Report_GetFontWeightNames},
    {.id = kOptReportCover, .section = kReport, .key = "PDF Prepend", .form = OptForm::kFile},
    {.id = kOptReportDriver, .section = kReport, .key = "Print Driver", .form = OptForm::kCustom},
    YesNo(kOptReportNoteFeed, "Note Feed"),
    YesNo(kOptReportZero, "Show Zero Shares"),
    YesNo(kOptReportDividends, "Note Excluded Dividends"),
    YesNo(kOptReportAccruals, "Note Excluded Accruals"),
    {.id = kOptReportWhole,
     .section = kReport,
     .key = "Whole Dollars",
     .form = OptForm::kBool,
     .unlocked = true},
    YesNo(kOptReportHistorical, "Research Historical"),
    YesNo(kOptReportAdditional, "Research Additional"),
    {.id = kOptReportStyle,
     .section = kReport,
     .key = "Research Style",
     .form = OptForm::kText,
     .names = ResearchStyleNames},
};

}  // namespace

COptReport::COptReport() : COptProfilePage(kDlgOptReport, kRows, "/help/tv/options/report.html") {
    OptReportRes_Register();
}

COptReport::~COptReport() {
    // The window goes while the layout list bound to it still exists.
    DestroyWindow();
}

std::span<const OptRow> COptReport::Rows() {
    return kRows;
}

const OptionPageProfile& COptReport::Profile() const {
    // Labels and fields are hidden by separate ids, so two rows take four entries. No key list is
    // set, so OK still writes the hidden rows too.
    static const OptionPageProfile kEstate = {
        .hidden = {kOptReportDividendsLabel, kOptReportDividends, kOptReportAccrualsLabel,
                   kOptReportAccruals},
    };
    return kEstate;
}

bool COptReport::OnInitDialog() {
    const bool result = COptProfilePage::OnInitDialog();
    driver_filled_ = Bind(driver_, kOptReportDriver);
    if (driver_filled_) {
        const std::vector<std::string> layouts = Opt_ListReportDrivers();
        std::vector<const char*> names;
        // The pointers refer to the strings in layouts, which must stay unchanged while names is
        // in use. The nullptr added afterwards ends the list.
        for (const std::string& name : layouts) names.push_back(name.c_str());
        names.push_back(nullptr);
        driver_.SetItems(names.data());
        const char* driver = Report_GetPrintDriver();
        // A stored name that is no longer listed leaves the list without a selection, and OnOK
        // then keeps that name instead of replacing it. The qualified call goes straight to
        // ComboCtl's SetCurSel, past any version in CControlSpin.
        if (!driver_.SelectText(driver ? driver : "")) driver_.plat::ComboCtl::SetCurSel(-1);
    }
    return result;
}

void COptReport::OnOK() {
    COptProfilePage::OnOK();
    // Nothing chosen (no layout listed): the stored name stays.
    if (driver_filled_ && driver_.GetCurSel() >= 0)
        (void)Setting_SetString(kReport, "Print Driver", driver_.GetSelectedText());
}
