/*
 * Maps export codes to display names and file extensions, maps names back to codes, and supplies
 * the name lists of the import settings. One table holds the user formats with the code as its
 * index; the name list is built from it at compile time, and a name lookup walks that list to its
 * closing null. Vendor codes sit in a separate table that only the code-to-name direction
 * consults.
 */
#include "reports/exchange_types.h"

#include <cstring>

#include "foundation/settings.h"

namespace {

struct ExportType {
    const char* name;
    const char* extension;
};

// A row's position is its export code, so inserting or moving a row renumbers the formats after
// it.
constexpr ExportType kExportTypes[kExportTypeCount] = {
    {"BNA 706", "prn"},       {"Cusip/Shares", "txt"},
    {"EstateWorks", "prn"},   {"Excel (CSV)", "csv"},
    {"Excel (XLSX)", "xlsx"}, {"Excel (XLSX, Simple)", "xlsx"},
    {"FASTER V8", "fao"},     {"FASTER ASP", "prn"},
    {"GEMS", "out"},          {"Market Value", "prn"},
    {"Merrill Lynch", "csv"}, {"NCAS", "out"},
    {"ONESOURCE", "prn"},     {"PNC", "dat"},
    {"PNC Accrual", "prn"},   {"ProBATE", "prn"},
    {"TEdec", "rsp"},         {"Trustware 11", "dat"},
    {"XML Report", "xml"},    {"XML Report (Foreign Prices)", "xml"},
};

constexpr const char* kExportNames[kExportTypeCount + 1] = {
    kExportTypes[0].name,  kExportTypes[1].name,  kExportTypes[2].name,
    kExportTypes[3].name,  kExportTypes[4].name,  kExportTypes[5].name,
    kExportTypes[6].name,  kExportTypes[7].name,  kExportTypes[8].name,
    kExportTypes[9].name,  kExportTypes[10].name, kExportTypes[11].name,
    kExportTypes[12].name, kExportTypes[13].name, kExportTypes[14].name,
    kExportTypes[15].name, kExportTypes[16].name, kExportTypes[17].name,
    kExportTypes[18].name, kExportTypes[19].name, nullptr,
};

struct NamedCode {
    int code;
    const char* name;
};

constexpr NamedCode kVendorExports[] = {
    {100, "Lackner"}, {101, "EPScom"}, {102, "ONESOURCE"}, {103, "GEMS"}};

constexpr const char* kDelimiterNames[] = {"Comma", "Tab", "Space", "Comma or Space", nullptr};

constexpr const char* kHeaderNames[] = {
    "None", "Skip", "Date & Name", "File & Name", "Date, File & Name", nullptr};

// The match is case-sensitive and the first hit wins; null text answers -1, like an unknown name.
int FindName(const char* const* names, const char* text) {
    if (!text) return -1;
    for (int i = 0; names[i]; ++i) {
        if (std::strcmp(names[i], text) == 0) return i;
    }
    return -1;
}

}  // namespace

const char* const* Export_GetTypeNames() {
    return kExportNames;
}

const char* const* Export_GetTypeNamesGift() {
    // Positions here are not export codes: index 0 is code 4 and index 1 is code 5.
    static constexpr const char* kGiftNames[] = {kExportTypes[4].name, kExportTypes[5].name,
                                                 nullptr};
    return kGiftNames;
}

const char* Export_GetTypeName(int code) {
    if (code >= 0 && code < kExportTypeCount) return kExportTypes[code].name;
    for (const NamedCode& vendor : kVendorExports) {
        if (vendor.code == code) return vendor.name;
    }
    return "";
}

int Export_FindType(const char* name) {
    // Vendor names are not searched, so codes do not always survive a round trip: 102 gives
    // "ONESOURCE", which is found here as 12.
    return FindName(kExportNames, name);
}

const char* Export_GetExtension(int code) {
    return code >= 0 && code < kExportTypeCount ? kExportTypes[code].extension : "";
}

const char* Import_GetExtension() {
    const char* extension = Setting_GetString("Import", "Extension");
    return extension && *extension ? extension : "*";
}

const char* const* Import_GetDelimiterNames() {
    return kDelimiterNames;
}

const char* const* Import_GetHeaderNames() {
    return kHeaderNames;
}
