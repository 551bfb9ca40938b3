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
#include "foundation/log.h"
#include "foundation/strings.h"
#include "reports/exchange_types.h"
#include "reports/import_banks.h"
#include "reports/import_columns.h"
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

namespace {

// Control characters a text line does not hold: all but tab, vertical tab, form feed (page
// breaks of printed reports) and the DOS end-of-file mark.
bool IsBinaryByte(unsigned char byte) {
    if (byte == 0x7F) return true;
    return byte < 0x20 && byte != '\t' && byte != '\v' && byte != '\f' && byte != 0x1A;
}

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

}  // namespace

char* ImportLines::Next() {
    ssize_t length = getline(&raw_, &raw_size_, file_);
    if (length < 0) return nullptr;
    const char* text = raw_;
    // Spreadsheets begin their CSV files with the mark.
    if (number_ == 0 && length >= 3 && std::memcmp(text, kUtf8Mark, 3) == 0) {
        text += 3;
        length -= 3;
    }
    ++number_;
    if (length > 0 && text[length - 1] == '\n') --length;
    if (length > 0 && text[length - 1] == '\r') --length;
    if (length > kImportLineMax) length = kImportLineMax;
    const auto size = static_cast<std::size_t>(length);
    std::memcpy(line_, text, size);
    line_[length] = '\0';
    binary_ = false;
    for (std::size_t n = 0; n < size && !binary_; ++n)
        binary_ = IsBinaryByte(static_cast<unsigned char>(line_[n]));
    // The start for log lines, printable.
    std::size_t shown = 0;
    for (; shown < size && shown + 1 < sizeof start_; ++shown) {
        const auto byte = static_cast<unsigned char>(line_[shown]);
        start_[shown] = byte >= 0x20 && byte < 0x7F ? line_[shown] : '?';
    }
    start_[shown] = '\0';
    return line_;
}

const char* Import_MakeIdentifier(const char* text, bool with_check_digit) {
    thread_local char identifier[kPortIdentifierMax + 1];
    identifier[0] = '\0';
    std::string upper(text ? text : "");
    for (char& c : upper) {
        // A text with bytes outside ASCII names no security: random bytes would otherwise give
        // the letters and digits before them as a ticker.
        if (static_cast<unsigned char>(c) >= 0x80) return identifier;
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    while (!upper.empty() && upper.back() == ' ') upper.pop_back();
    Str_Copy(identifier, Ident_Normalize(upper.c_str()), sizeof identifier);
    if (with_check_digit) Port_AddCheckDigit(identifier, 1);
    return identifier;
}

void Import_SkipLine(ImportJob* job, const char* reason) {
    ++job->counts.skipped;
    Log_Write(3, "IMPORT: Line %d (%s): %s, skipped", job->lines->Number(), job->lines->Start(),
              reason);
}

bool Import_TakeHolding(ImportJob* job, const char* identifier, const char* text,
                        std::string* shares, bool allow_empty) {
    if (job->lines->Binary()) {
        Import_SkipLine(job, "not a line of text");
        return false;
    }
    if (!allow_empty && (!identifier || !*identifier)) {
        Import_SkipLine(job, "no identifier");
        return false;
    }
    if (!Import_ExactShares(text, shares)) {
        Import_SkipLine(job, "shares that the lot cannot hold exactly");
        return false;
    }
    return true;
}

StatusCode Import_AddLot(ImportJob* job, const char* identifier, const char* text, PortLot** added,
                         bool allow_empty) {
    if (added) *added = nullptr;
    std::string shares;
    if (!Import_TakeHolding(job, identifier, text, &shares, allow_empty)) return kStatusOk;
    if (job->next_number > job->maximum) {
        Status_SetMessage("Too many identifiers to import into the grid");
        return kStatusAppError;
    }
    PortLot* lot = nullptr;
    StatusCode status = Lot_Create(&lot);
    if (status != kStatusOk) return status;
    lot->number = job->next_number;
    Str_Copy(lot->identifier, identifier, sizeof lot->identifier);
    Str_Copy(lot->death.shares, shares.c_str(), sizeof lot->death.shares);
    // The number is above every lot's: appending skips Port_AddLot's search for it, which would
    // make a long file's import quadratic.
    status = List_Append(job->portfolio->lots, lot) == 1 ? kStatusOk : kStatusNoMemory;
    if (status != kStatusOk) {
        (void)Lot_Destroy(&lot);
        return status;
    }
    ++job->next_number;
    ++job->counts.holdings;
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
        if (!Import_HasText(line)) continue;
        if (!Import_IsValidIdentifier(identifier)) {
            Import_SkipLine(job, "no valid identifier");
            continue;
        }
        const std::string shares = Str_Trim(Import_GetField(line, 1, kImportComma));
        const StatusCode status = Import_AddLot(job, identifier.c_str(), shares.c_str());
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
        // The estate's own line and others without a CUSIP field name no security. A CUSIP
        // field too long to be one still gives a lot, without identifier, for the user to mend.
        if (!parts.cusip_given) continue;
        const std::string identifier = Import_MakeIdentifier(parts.cusip, false);
        const StatusCode status =
            Import_AddLot(job, identifier.c_str(), parts.shares, nullptr, parts.cusip[0] == '\0');
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}

}  // namespace

bool Import_HasReader(int code) {
    return *Import_GetTypeName(code) != '\0' && code != 23;
}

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
    if (!Import_HasReader(code)) return kStatusBadArgument;
    Status_SetMessage("Importing %s files is not yet available", Import_GetTypeName(code));
    return kStatusAppError;
}
