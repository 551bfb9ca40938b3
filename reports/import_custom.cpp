#include "reports/import_custom.h"

#include <string>

#include "foundation/settings.h"
#include "reports/exchange_types.h"
#include "reports/import_columns.h"
#include "reports/import_formats.h"
#include "reports/import_support.h"

namespace {

// The setting's text, "" when it is missing.
std::string SettingText(const char* key) {
    const char* text = Setting_GetString("Import", key);
    return text ? text : "";
}

// Appends the lot of a line that is not blank (a line whose identifier text gives none, or a
// report line, is counted as skipped): written is the shares field as the file writes it,
// shares the number read from it.
StatusCode AddUnlessBlank(ImportJob* job, const char* line, const std::string& identifier_text,
                          const std::string& written, const std::string& shares) {
    if (!Import_HasText(line)) return kStatusOk;
    if (!Import_IsHoldingLine(job, identifier_text, written)) return kStatusOk;
    const std::string identifier = Import_MakeIdentifier(identifier_text.c_str(), false);
    return Import_AddLot(job, identifier.c_str(), Import_MakeShares(shares.c_str()).c_str());
}

// Lots from two fields (numbers from 1) of each line split by the delimiter.
StatusCode ReadFields(ImportJob* job, int delimiter) {
    const int cusip = Setting_GetInt("Import", "Field Cusip") - 1;
    const int shares = Setting_GetInt("Import", "Field Shares") - 1;
    while (char* line = job->lines->Next()) {
        // A missing field reads as an empty text, so a field number below 1 reads none.
        const std::string identifier = cusip < 0 ? "" : Import_GetField(line, cusip, delimiter);
        const std::string amount = shares < 0 ? "" : Import_SharesField(line, shares, delimiter);
        const StatusCode status = AddUnlessBlank(job, line, identifier, amount, amount);
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}

}  // namespace

StatusCode Import_ReadCustomFixed(ImportJob* job) {
    StatusCode status = Import_ReadHeader(job);
    if (status != kStatusOk) return status;
    // Columns count from 1 in the settings, from 0 in Import_GetColumn.
    const ImportFixedColumns columns = Import_GetFixedColumns();
    const int decimals = Setting_GetInt("Import", "Fixed Shares Decimal");
    while (const char* line = job->lines->Next()) {
        const std::string identifier =
            Import_GetColumn(line, columns.cusip_column - 1, columns.cusip_length);
        const std::string written =
            Import_GetColumn(line, columns.shares_column - 1, columns.shares_length);
        const std::string amount = Import_ImpliedDecimals(written.c_str(), decimals);
        status = AddUnlessBlank(job, line, identifier, written, amount);
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}

StatusCode Import_ReadCustomField(ImportJob* job) {
    const StatusCode status = Import_ReadHeader(job);
    if (status != kStatusOk) return status;
    const std::string name = SettingText("Field Delimiter");
    int delimiter = kImportComma;
    const char* const* names = Import_GetDelimiterNames();
    for (int n = 0; names[n]; ++n)
        if (name == names[n]) delimiter = n;
    return ReadFields(job, delimiter);
}

StatusCode Import_ReadSunGard(ImportJob* job) {
    return ReadFields(job, kImportCommaOrBlank);
}
