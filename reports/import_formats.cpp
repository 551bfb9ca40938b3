#include "reports/import_formats.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/shortcuts.h"
#include "foundation/dates.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/strings.h"
#include "reports/exchange_types.h"
#include "reports/import_banks.h"
#include "reports/import_custom.h"
#include "reports/import_dos.h"
#include "reports/import_faster.h"
#include "reports/import_gems.h"
#include "reports/import_onesource.h"
#include "reports/import_pipe_header.h"
#include "reports/import_sei.h"
#include "reports/import_support.h"
#include "reports/import_trust_banks.h"
#include "reports/import_trustware.h"

ImportLines::~ImportLines() {
    std::free(raw_);
}

char* ImportLines::Next() {
    ssize_t length = getline(&raw_, &raw_size_, file_);
    if (length < 0) return nullptr;
    if (length > 0 && raw_[length - 1] == '\n') --length;
    if (length > 0 && raw_[length - 1] == '\r') --length;
    if (length > kImportLineMax) length = kImportLineMax;
    std::memcpy(line_, raw_, static_cast<std::size_t>(length));
    line_[length] = '\0';
    return line_;
}

const char* Import_MakeIdentifier(const char* text, bool with_check_digit) {
    thread_local char identifier[kPortIdentifierMax + 1];
    std::string upper(text ? text : "");
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!upper.empty() && upper.back() == ' ') upper.pop_back();
    Str_Copy(identifier, Ident_Normalize(upper.c_str()), sizeof identifier);
    if (with_check_digit) Port_AddCheckDigit(identifier, 1);
    return identifier;
}

StatusCode Import_AddLot(ImportJob* job, const char* identifier, const char* shares,
                         PortLot** added) {
    if (job->next_number > job->maximum) {
        Status_SetMessage("Too many identifiers to import into the grid");
        return kStatusAppError;
    }
    PortLot* lot = nullptr;
    StatusCode status = Lot_Create(&lot);
    if (status != kStatusOk) return status;
    lot->number = job->next_number;
    Str_Copy(lot->identifier, identifier, sizeof lot->identifier);
    Str_Copy(lot->death.shares, shares, sizeof lot->death.shares);
    // The number is above every lot's: appending skips Port_AddLot's search for it, which would
    // make a long file's import quadratic.
    status = List_Append(job->portfolio->lots, lot) == 1 ? kStatusOk : kStatusNoMemory;
    if (status != kStatusOk) {
        (void)Lot_Destroy(&lot);
        return status;
    }
    ++job->next_number;
    if (added) *added = lot;
    return kStatusOk;
}

namespace {

// Codes 0 "Cusip/Shares" and 9 "NCAS": identifier, shares. Invalid identifiers are skipped.
StatusCode ReadCommaFields(ImportJob* job) {
    while (char* line = job->lines->Next()) {
        char cut[kPortIdentifierMax + 1];
        Str_Copy(cut, Import_GetField(line, 0, kImportComma), sizeof cut);
        const std::string identifier = Import_MakeIdentifier(cut, true);
        if (!Import_IsValidIdentifier(identifier)) continue;
        char shares[kPortSharesMax + 1];
        Str_Copy(shares, Str_Trim(Import_GetField(line, 1, kImportComma)), sizeof shares);
        const StatusCode status = Import_AddLot(job, identifier.c_str(), shares);
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}

// Code 5: the lines of the chosen estate, from its "******" line up to its "Total" line.
StatusCode ReadFidelity(ImportJob* job) {
    const std::string estate = job->estate ? job->estate : "";
    bool found = false;
    while (char* line = job->lines->Next()) {
        FidelityLine parts;
        if (!Import_ParseFidelityLine(line, &parts)) continue;
        if (!found) {
            if (std::strlen(parts.name) < 6 || estate != parts.name + 6) continue;
            found = true;
            job->portfolio->date = Import_ParseDate(parts.date, kDateMDY);
        }
        if (std::strstr(parts.name, "Total")) break;
        const std::string identifier = Import_MakeIdentifier(parts.cusip, false);
        // The estate's own line carries no holding when it names no security.
        if (identifier.empty()) continue;
        const StatusCode status = Import_AddLot(job, identifier.c_str(), parts.shares);
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}

bool HasReader(int code) {
    return *Import_GetTypeName(code) != '\0' && code != 23;
}

}  // namespace

StatusCode Import_RunReader(ImportJob* job, int code) {
    switch (code) {
        // Custom, FASTER, trust banks, SEI and SunGard.
        case 1:
            return Import_ReadCustomFixed(job);
        case 2:
            return Import_ReadCustomField(job);
        case 3:
        case 4:
            return Import_ReadFaster(job, code);
        case 6:
            return Import_ReadFss(job);
        case 7:
            return Import_ReadKeyTrust(job);
        case 8:
            return Import_ReadMAndI(job);
        case 10:
            return Import_ReadNcs11(job);
        case 11:
            return Import_ReadNorthernUnitrust(job);
        case 12:
            return Import_ReadPnc(job);
        case 13:
            return Import_ReadSeiAssets(job);
        case 14:
            return Import_ReadSeiHoldings(job);
        case 15:
            return Import_ReadSunGard(job);
        case 16:
            return Import_ReadSunGardGlobalPlus(job);
        case 103:
            return Import_ReadFaster(job, code);
        // The first readers.
        case 0:
        case 9:
            return ReadCommaFields(job);
        case 5:
            return ReadFidelity(job);
        // The header lists, trust and bank lists, GEMS and ONESOURCE.
        case -5:
            return Import_ReadAppraise(job);
        case -4:
            return Import_ReadZaneDos(job);
        case -3:
            return Import_ReadNbd(job);
        case -2:
        case -1:
        case 17:
            return Import_ReadPipeHeader(job);
        case 18:
            return Import_ReadTrustRite(job);
        case 19:
            return Import_ReadTrustware98a(job);
        case 20:
            return Import_ReadTrustware98b(job);
        case 21:
            return Import_ReadUsBank(job);
        case 22:
            return Import_ReadUsTrust(job);
        case 101:
        case 102:
            return Import_ReadGems(job, code == 102);
        case 104:
            return Import_ReadOnesource(job);
        default:
            break;
    }
    if (!HasReader(code)) return kStatusBadArgument;
    Status_SetMessage("Importing %s files is not yet available", Import_GetTypeName(code));
    return kStatusAppError;
}
