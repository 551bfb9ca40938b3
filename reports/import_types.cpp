/*
 * One constant table ties each import code to its name, its option flags and its reader, and the
 * functions below answer from it. Lookups by code scan the rows, while the name list uses a row's
 * index as its code, so compile-time checks hold the order and the uniqueness of the codes. Where
 * a reader needs an extra argument, a lambda without captures supplies it and still fits the plain
 * function pointer. To run an import, the row is found and its reader called, and the reader's
 * status is passed on unchanged.
 */
#include "reports/import_types.h"

#include <array>
#include <cstring>

#include "foundation/settings.h"
#include "reports/import_banks.h"
#include "reports/import_custom.h"
#include "reports/import_dos.h"
#include "reports/import_faster.h"
#include "reports/import_formats.h"
#include "reports/import_gems.h"
#include "reports/import_onesource.h"
#include "reports/import_pipe_header.h"
#include "reports/import_sei.h"
#include "reports/import_trust_banks.h"
#include "reports/import_trustware.h"

namespace {

constexpr bool kCustom = true;
constexpr bool kFixed = true;
constexpr bool kFields = true;

// Codes 0 to 23 first, each at its own position (the settings' name list), then the codes of
// older files and the vendor exchange.
constexpr ImportFormat kImportFormats[] = {
    {kImportCusipShares, "Cusip/Shares", false, false, false, Import_ReadCommaFields},
    {kImportCustomFixed, "Custom (Fixed)", kCustom, kFixed, false, Import_ReadCustomFixed},
    {kImportCustomField, "Custom (Field)", kCustom, false, kFields, Import_ReadCustomField},
    {kImportFasterV8, "FASTER V8", false, false, false,
     [](ImportJob* job) { return Import_ReadFaster(job, kImportFasterV8); }},
    {kImportFasterAsp, "FASTER ASP", false, false, false,
     [](ImportJob* job) { return Import_ReadFaster(job, kImportFasterAsp); }},
    {kImportFidelity, "Fidelity", false, false, false, Import_ReadFidelity},
    {kImportFss, "FSS", false, false, false, Import_ReadFss},
    {kImportKeyTrust, "Key Trust", false, false, false, Import_ReadKeyTrust},
    {kImportMAndI, "M & I", false, false, false, Import_ReadMAndI},
    {kImportNcas, "NCAS", false, false, false, Import_ReadCommaFields},
    {kImportNcs11, "NCS11", false, false, false, Import_ReadNcs11},
    {kImportNorthernUnitrust, "Northern Unitrust", false, false, false,
     Import_ReadNorthernUnitrust},
    {kImportPnc, "PNC", false, false, false, Import_ReadPnc},
    {kImportSeiAssets, "SEI Assets", false, kFixed, false, Import_ReadSeiAssets},
    {kImportSeiHoldings, "SEI Holdings", false, kFixed, false, Import_ReadSeiHoldings},
    {kImportSunGard, "SunGard", false, false, kFields, Import_ReadSunGard},
    {kImportSunGardGlobalPlus, "SunGard Global Plus", false, false, false,
     Import_ReadSunGardGlobalPlus},
    {kImportTedec, "TEdec", false, false, false, Import_ReadPipeHeader},
    {kImportTrustRite, "Trust/Rite", false, kFixed, false, Import_ReadTrustRite},
    {kImportTrustware98a, "Trustware 11/98a", false, false, false, Import_ReadTrustware98a},
    {kImportTrustware98b, "Trustware 11/98b", false, false, false, Import_ReadTrustware98b},
    {kImportUsBank, "U.S. Bank", false, kFixed, false, Import_ReadUsBank},
    {kImportUsTrust, "U.S. Trust", false, false, false, Import_ReadUsTrust},
    {kImportReserved, "[Reserved]", false, false, false, nullptr},
    {kImportDbCams, "dbCAMS", false, false, false, Import_ReadPipeHeader},
    {kImportTolvane4, "Tolvane 4", false, false, false, Import_ReadPipeHeader},
    {kImportNbd, "NBD", false, kFixed, false, Import_ReadNbd},
    {kImportZaneDos, "Zane DOS", false, false, false, Import_ReadZaneDos},
    {kImportAppraise, "Appraise", false, false, false, Import_ReadAppraise},
    {kImportGemsDodAlt, "GEMS (DOD/Alt)", false, false, false,
     [](ImportJob* job) { return Import_ReadGems(job, false); }},
    {kImportGemsAppraisal, "GEMS (Appraisal)", false, false, false,
     [](ImportJob* job) { return Import_ReadGems(job, true); }},
    {kImportLackner, "Lackner", false, false, false,
     [](ImportJob* job) { return Import_ReadFaster(job, kImportLackner); }},
    {kImportOnesource, "ONESOURCE", false, false, false, Import_ReadOnesource},
};

// The name list and Import_FindType treat the row index as the code. Swapping two of these rows
// would attach names to the wrong codes, so the build stops instead. For example, the row at index
// 5 must carry code 5.
constexpr bool CodesAtTheirPositions() {
    for (int code = 0; code < kImportTypeCount; ++code)
        if (kImportFormats[code].code != code) return false;
    return true;
}
static_assert(CodesAtTheirPositions(), "codes 0 to 23 stand at their own positions");

// Compares each row with the whole table, itself included, so a unique code counts exactly 1. This
// also covers the rows after the listed codes, which the position check does not reach. A repeated
// code would leave its second row out of reach, since the lookup returns the first match.
constexpr bool CodesOnce() {
    for (const ImportFormat& a : kImportFormats) {
        int count = 0;
        for (const ImportFormat& b : kImportFormats) count += a.code == b.code;
        if (count != 1) return false;
    }
    return true;
}
static_assert(CodesOnce(), "each code has one row");

// Filled at compile time. The array has one element more than there are listed codes, and that
// last one stays null to mark the end for callers that walk the list.
constexpr auto kImportNames = [] {
    std::array<const char*, kImportTypeCount + 1> names{};
    for (int code = 0; code < kImportTypeCount; ++code) names[code] = kImportFormats[code].name;
    return names;
}();

}  // namespace

// Scans instead of indexing, because the codes after the listed ones need not match their
// positions. The result points into the constant table and must not be freed.
const ImportFormat* Import_FindFormat(int code) {
    for (const ImportFormat& format : kImportFormats)
        if (format.code == code) return &format;
    return nullptr;
}

const char* const* Import_GetTypeNames() {
    return kImportNames.data();
}

// An unknown code gives an empty text, not null. A custom format shows the name from the settings,
// and falls back to the table's name when that setting is missing or empty.
const char* Import_GetTypeName(int code) {
    const ImportFormat* format = Import_FindFormat(code);
    if (!format) return "";
    if (format->custom) {
        const char* custom = Setting_GetString("Import", "Name");
        if (custom && *custom) return custom;
    }
    return format->name;
}

// Compares exactly, including case, and only with the listed codes' table names. A name the user
// gave a custom format is not found, nor is one from a later row such as "dbCAMS"; both give -1.
int Import_FindType(const char* name) {
    if (!name) return -1;
    for (int code = 0; code < kImportTypeCount; ++code)
        if (std::strcmp(kImportNames[code], name) == 0) return code;
    return -1;
}

// Each output may be null and is then left out. An unknown code sets the flags to 0 and still
// returns 0, so the result does not tell it from a format without options.
int Import_GetTypeOptions(int code, int* custom, int* fixed_columns, int* fields) {
    const ImportFormat* format = Import_FindFormat(code);
    if (custom) *custom = format && format->custom;
    if (fixed_columns) *fixed_columns = format && format->fixed_columns;
    if (fields) *fields = format && format->fields;
    return 0;
}

// Tests the same condition as Import_RunReader, so true here means that the call will reach a
// reader.
bool Import_HasReader(int code) {
    const ImportFormat* format = Import_FindFormat(code);
    return format && format->read;
}

StatusCode Import_RunReader(ImportJob* job, int code) {
    const ImportFormat* format = Import_FindFormat(code);
    // The reserved code has a row but a null reader, so finding the row is not enough before the
    // call.
    if (!format || !format->read) return kStatusBadArgument;
    return format->read(job);
}
