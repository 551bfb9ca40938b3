/*
 * Describes the rows of two option pages as data tables and keeps their visible controls in step
 * with the chosen format. Each table pairs a control id with a settings section and key and goes
 * to the base page in the constructor; the base's OnInitDialog must finish before the type list is
 * read to decide what to show. A later change of type arrives through OnCommand and runs the same
 * update. Hiding touches only the controls, not the rows. The tables are constant and live as long
 * as the program, so the spans from Rows() stay valid.
 */
#include "valuation/opt_exchange.h"

#include <initializer_list>

#include "foundation/framework_settings.h"
#include "platform/ui/control.h"
#include "reports/exchange_types.h"
#include "valuation/opt_exchange_res.h"

namespace {

constexpr const char* kImport = "Import";
constexpr const char* kExport = "Export";

// An entry's position equals its number of decimal places: "3 Decimal Places" is at index 3, and
// index 0 is the explicit decimal. The row that uses the list has the form kIndex, so inserting or
// reordering entries would break that match. The nullptr ends the list.
const char* const* DecimalNames() {
    static const char* const names[] = {
        "Explicit Decimal", "1 Decimal Place",
        "2 Decimal Places", "3 Decimal Places",
        "4 Decimal Places", "5 Decimal Places",
        "6 Decimal Places", "7 Decimal Places",
        "8 Decimal Places", nullptr,
    };
    return names;
}

// Used by a kText row, so here the wording of an entry matters, not its position.
const char* const* ScheduleNames() {
    static const char* const names[] = {"B", "E1", "E2", "F", "G", "H", "I", nullptr};
    return names;
}

// Builds a whole-number row of the Import section with a range from 0 to maximum. Callers keep
// length equal to the digits of maximum: 99 goes with 2, 999 with 3.
constexpr OptRow Number(int id, const char* key, double maximum, int length,
                        const char* default_text = nullptr) {
    return {.id = id,
            .section = kImport,
            .key = key,
            .form = OptForm::kInteger,
            .minimum = 0,
            .maximum = maximum,
            .max_length = length,
            .default_text = default_text};
}

// names is a function, not an array, so the table holds only its address and needs no list while
// it is being built.
constexpr OptRow Text(int id, const char* section, const char* key, const char* const* (*names)()) {
    return {.id = id, .section = section, .key = key, .form = OptForm::kText, .names = names};
}

// Only "Field Cusip" passes a default text; the other number rows leave it null. Each id here must
// also be the id of an item in the Import template.
const OptRow kImportRows[] = {
    Text(kOptImportType, kImport, "Type", Import_GetTypeNames),
    {.id = kOptImportExtension,
     .section = kImport,
     .key = "Extension",
     .form = OptForm::kString,
     .max_length = 3,
     .kind_flags = kStringFileName},
    {.id = kOptImportPath,
     .section = kImport,
     .key = "Path",
     .form = OptForm::kFolder,
     .get_path = Setting_GetImportPath,
     .set_path = Setting_SetImportPath,
     .folders = OptRow_DocumentFolders},
    {.id = kOptImportName,
     .section = kImport,
     .key = "Name",
     .form = OptForm::kString,
     .max_length = 40,
     .kind_flags = kStringText},
    Text(kOptImportHeader, kImport, "Header", Import_GetHeaderNames),
    Text(kOptFieldDelimiter, kImport, "Field Delimiter", Import_GetDelimiterNames),
    Number(kOptFieldCusip, "Field Cusip", 99, 2, "0"),
    Number(kOptFieldShares, "Field Shares", 99, 2),
    Number(kOptFixedCusipColumn, "Fixed Cusip Column", 999, 3),
    Number(kOptFixedCusipLength, "Fixed Cusip Length", 99, 2),
    Number(kOptFixedSharesColumn, "Fixed Shares Column", 999, 3),
    Number(kOptFixedSharesLength, "Fixed Shares Length", 99, 2),
    {.id = kOptFixedSharesDecimal,
     .section = kImport,
     .key = "Fixed Shares Decimal",
     .form = OptForm::kIndex,
     .names = DecimalNames},
};

const OptRow kExportRows[] = {
    Text(kOptExportType, kExport, "Type", Export_GetTypeNames),
    {.id = kOptExportPath,
     .section = kExport,
     .key = "Path",
     .form = OptForm::kFolder,
     .get_path = Setting_GetExportPath,
     .set_path = Setting_SetExportPath,
     .folders = OptRow_DocumentFolders},
    Text(kOptSchedule, kExport, "Schedule", ScheduleNames),
    {.id = kOptUseVersion, .section = kExport, .key = "Use Version", .form = OptForm::kBool},
};

// Labels and fields are separate controls, so a caller has to list both ids of a row.
void ShowAll(const plat::Dialog& page, std::initializer_list<int> ids, bool show) {
    for (int id : ids) page.Item(id).Show(show);
}

// The selected text of a list row, "" when nothing is selected.
const char* Selected(COptionPage& page, int id) {
    const CControlSpin* spin = page.Binder().Spin(id);
    // Guards both a control that was not found and a negative selection, so callers can pass the
    // result on without testing for null.
    const char* text = spin && spin->GetCurSel() >= 0 ? spin->GetSelectedText() : nullptr;
    return text ? text : "";
}

}  // namespace

// ---- Import

COptImport::COptImport() : COptionPage(kDlgOptImport, kImportRows, "/help/tv/options/import.html") {
    OptExchangeRes_Register();
}

COptImport::~COptImport() = default;

std::span<const OptRow> COptImport::Rows() {
    return kImportRows;
}

// The three flags start at 0 and stay so when the type is not found, which hides all three groups;
// otherwise Import_GetTypeOptions sets them and any non-zero value shows its group. The groups are
// independent, so a type may show several at once. Type, Extension and Path are not touched and
// stay visible.
void COptImport::UpdateGroups() {
    int custom = 0;
    int fixed = 0;
    int fields = 0;
    const int code = Import_FindType(Selected(*this, kOptImportType));
    if (code >= 0) (void)Import_GetTypeOptions(code, &custom, &fixed, &fields);
    ShowAll(*this, {kOptImportNameLabel, kOptImportName, kOptImportHeaderLabel, kOptImportHeader},
            custom);
    ShowAll(*this,
            {kOptFieldDelimiterLabel, kOptFieldDelimiter, kOptFieldCusipLabel, kOptFieldCusip,
             kOptFieldSharesLabel, kOptFieldShares},
            fields);
    ShowAll(*this,
            {kOptFixedCusipColumnLabel, kOptFixedCusipColumn, kOptFixedCusipLengthLabel,
             kOptFixedCusipLength, kOptFixedSharesColumnLabel, kOptFixedSharesColumn,
             kOptFixedSharesLengthLabel, kOptFixedSharesLength, kOptFixedSharesDecimalLabel,
             kOptFixedSharesDecimal},
            fixed);
}

bool COptImport::OnInitDialog() {
    COptionPage::OnInitDialog();
    // Comes after the base call because the type list needs its stored selection before it can be
    // read.
    UpdateGroups();
    return true;
}

bool COptImport::OnCommand(int id, int code) {
    // Only a changed selection in the type list is handled here; other commands go on to the base
    // page.
    if (id == kOptImportType && code == plat::CBN_SELCHANGE) {
        UpdateGroups();
        return true;
    }
    return COptionPage::OnCommand(id, code);
}

// ---- Export

COptExport::COptExport()
    : COptProfilePage(kDlgOptExport, kExportRows, "/help/tv/options/export.html") {
    OptExchangeRes_Register();
}

COptExport::~COptExport() = default;

std::span<const OptRow> COptExport::Rows() {
    return kExportRows;
}

const OptionPageProfile& COptExport::Profile() const {
    // An empty profile: no lists replaced, no rows hidden or moved, and no list of keys to limit
    // what OK writes.
    static const OptionPageProfile kEstate;
    return kEstate;
}

// Compares positions, not texts, so the type list must keep the order that Export_FindType counts
// in. At most one of the two rows suits a given format.
void COptExport::OnTypeChange() {
    const CControlSpin* spin = Binder().Spin(kOptExportType);
    const int position = spin ? spin->GetCurSel() : -1;
    ShowAll(*this, {kOptScheduleLabel, kOptSchedule}, position == Export_FindType("GEMS"));
    ShowAll(*this, {kOptUseVersionLabel, kOptUseVersion},
            position == Export_FindType("Trustware 11"));
}

bool COptExport::OnInitDialog() {
    COptProfilePage::OnInitDialog();
    // Runs after the profile has been applied, so for the schedule and version rows this call has
    // the last word on visibility.
    OnTypeChange();
    return true;
}

bool COptExport::OnCommand(int id, int code) {
    if (id == kOptExportType && code == plat::CBN_SELCHANGE) {
        OnTypeChange();
        return true;
    }
    return COptProfilePage::OnCommand(id, code);
}
