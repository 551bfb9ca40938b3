// The export and import formats: their codes, display names, default extensions and option
// flags, and the name lists of the import settings.
//
// Export codes 0 to 19 are the formats a user chooses ("Export"/"Type" holds the display name);
// 100 to 103 are reached only from the vendor exchange. Import codes 0 to 23 are the formats a
// user chooses ("Import"/"Type"); -1 to -5 and 101 to 104 come from older files and the vendor
// exchange. Name lists are constant and null-terminated; a name's position is its code.
#pragma once

inline constexpr int kExportTypeCount = 20;
inline constexpr int kImportTypeCount = 24;

// The export codes other modules single out.
inline constexpr int kExportXlsx = 4;        // "Excel (XLSX)"
inline constexpr int kExportXlsxSimple = 5;  // "Excel (XLSX, Simple)"
inline constexpr int kExportTrustware = 17;  // "Trustware 11", named for the account

// The 20 display names of export codes 0 to 19.
const char* const* Export_GetTypeNames();
// The export formats the gift and cost-basis programs offer: "Excel (XLSX)", "Excel (XLSX,
// Simple)" (codes 4 and 5), null-terminated.
const char* const* Export_GetTypeNamesGift();
// The display name: codes 0 to 19 from the list, 100 "Lackner", 101 "EPScom", 102 "ONESOURCE",
// 103 "GEMS"; "" for any other code.
const char* Export_GetTypeName(int code);
// The export code whose display name equals the text exactly (0 to 19 only); -1 when none.
int Export_FindType(const char* name);
// The default file extension (no point) of codes 0 to 19; "" for any other code.
const char* Export_GetExtension(int code);

// The import codes; the table of their names, options and readers is reports/import_types.cpp.
enum ImportCode : int {
    kImportCusipShares = 0,
    kImportCustomFixed = 1,
    kImportCustomField = 2,
    kImportFasterV8 = 3,
    kImportFasterAsp = 4,
    kImportFidelity = 5,
    kImportFss = 6,
    kImportKeyTrust = 7,
    kImportMAndI = 8,
    kImportNcas = 9,
    kImportNcs11 = 10,
    kImportNorthernUnitrust = 11,
    kImportPnc = 12,
    kImportSeiAssets = 13,
    kImportSeiHoldings = 14,
    kImportSunGard = 15,
    kImportSunGardGlobalPlus = 16,
    kImportTedec = 17,
    kImportTrustRite = 18,
    kImportTrustware98a = 19,
    kImportTrustware98b = 20,
    kImportUsBank = 21,
    kImportUsTrust = 22,
    kImportReserved = 23,  // named, without a reader
    // From older files and the vendor exchange.
    kImportDbCams = -1,
    kImportTolvane4 = -2,
    kImportNbd = -3,
    kImportZaneDos = -4,
    kImportAppraise = -5,
    kImportGemsDodAlt = 101,
    kImportGemsAppraisal = 102,
    kImportLackner = 103,
    kImportOnesource = 104,
};

// The names and options below read the import format table (reports/import_types.h).
// The 24 display names of import codes 0 to 23.
const char* const* Import_GetTypeNames();
// The display name: for 1 and 2 the setting "Import"/"Name" when it is not empty; the table's
// name for 0 to 23, -1 to -5 and 101 to 104; "" for any other code. The setting's text is
// valid until that setting is written.
const char* Import_GetTypeName(int code);
// The import code whose table name equals the text exactly (0 to 23 only); -1 when none.
int Import_FindType(const char* name);
// Which import settings the format uses: custom (1, 2: "Name", "Header"), fixed columns
// (1, 13, 14, 18, 21, -3) and fields (2, 15); each out flag set to 0 or 1 (null skipped). 0.
int Import_GetTypeOptions(int code, int* custom, int* fixed_columns, int* fields);
// "Import"/"Extension", or "*" when it is missing or empty: the filter of the import dialog.
const char* Import_GetExtension();

// "Import"/"Field Delimiter" names: "Comma", "Tab", "Space", "Comma or Space".
const char* const* Import_GetDelimiterNames();
// "Import"/"Header" names: "None", "Skip", "Date & Name", "File & Name", "Date, File & Name".
const char* const* Import_GetHeaderNames();
