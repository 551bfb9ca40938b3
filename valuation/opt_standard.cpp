/*
 * Ties the controls of the Standard page to their settings through one table, which the base page
 * uses to fill and store them. Most rows belong to the Input section; the file path and the
 * control scale name sections of their own. The constructor hands over the table and registers the
 * template.
 */
#include "valuation/opt_standard.h"

#include "engine/product_options.h"
#include "foundation/framework_settings.h"
#include "valuation/opt_standard_res.h"

namespace {

constexpr const char* kInput = "Input";

constexpr OptRow YesNo(int id, const char* key) {
    return {.id = id, .section = kInput, .key = key, .form = OptForm::kBool};
}

// A bell row is kIndex, so the order of Opt_BellNames matters; all bell rows share that one list.
constexpr OptRow Bell(int id, const char* key) {
    return {
        .id = id, .section = kInput, .key = key, .form = OptForm::kIndex, .names = Opt_BellNames};
}

// The folder row goes through a getter and setter pair. The scale row is kept under "Controls" but
// names "Interface" as its lock section, so the two must not be merged.
const OptRow kRows[] = {
    {.id = kOptPath,
     .section = "File",
     .key = "Path",
     .form = OptForm::kFolder,
     .get_path = Setting_GetFilePath,
     .set_path = Setting_SetFilePath,
     .folders = OptRow_DocumentFolders},
    {.id = kOptMaximum,
     .section = kInput,
     .key = "Portfolio Maximum",
     .form = OptForm::kInteger,
     .minimum = 50,
     .maximum = 9999,
     .max_length = 4,
     .default_text = "0"},
    YesNo(kOptCheckDigit, "Check Digit"),
    Bell(kOptBadBell, "Bad Cusip Bell"),
    YesNo(kOptBadAlert, "Bad Cusip Dialog"),
    Bell(kOptDuplicateBell, "Duplicate Cusip Bell"),
    YesNo(kOptDuplicateVisual, "Duplicate Cusip Color"),
    Bell(kOptUserBell, "User Cusip Bell"),
    YesNo(kOptUserAlert, "User Cusip Dialog"),
    YesNo(kOptAdvance, "Cusip Advance"),
    YesNo(kOptStatus, "Show Status"),
    YesNo(kOptName, "Show Name"),
    {.id = kOptReadField,
     .section = kInput,
     .key = "Read Field",
     .form = OptForm::kText,
     .names = Opt_ReadFieldNames},
    {.id = kOptReadSpeed,
     .section = kInput,
     .key = "Read Speed",
     .form = OptForm::kText,
     .names = Opt_ReadSpeedNames},
    {.id = kOptScale,
     .section = "Controls",
     .key = "Scale",
     .form = OptForm::kScale,
     .lock_section = "Interface"},
    YesNo(kOptIrs, "IRS"),
};

}  // namespace

COptStandard::COptStandard()
    : COptProfilePage(kDlgOptStandard, kRows, "/help/tv/options/standard.html") {
    OptStandardRes_Register();
}

COptStandard::~COptStandard() = default;

std::span<const OptRow> COptStandard::Rows() {
    return kRows;
}

const OptionPageProfile& COptStandard::Profile() const {
    // An empty profile leaves every row visible, in its template position and written on OK. Being
    // static, it outlives the reference returned.
    static const OptionPageProfile kEstate;
    return kEstate;
}
