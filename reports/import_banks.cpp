/*
 * Reads three banks' holding lists into the job's portfolio. Each reader takes lines until there
 * are none, passes over those that are not holdings, makes an identifier and a share count and
 * adds a lot, stopping at the first failed add. The two fixed-column readers set the portfolio's
 * name before reading and keep only the lines of the job's estate. The U.S. Trust reader takes
 * holdings whatever their account and names the portfolio at the end, from the account it found.
 */
#include "reports/import_banks.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/portfolio.h"
#include "foundation/dates.h"
#include "foundation/paths.h"
#include "foundation/strings.h"
#include "reports/import_columns.h"
#include "reports/import_formats.h"
#include "reports/import_support.h"

namespace {

// The number is padded to at least four digits, not cut to four: 7 gives "USB0007", 12345 gives
// "USB12345".
std::string Numbered(const char* prefix, int number) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%04d", prefix, number);
    return text;
}

// Field index (from 0) of a U.S. Trust line: tabs (quotes honoured) or plain ";".
std::string UsTrustField(char* line, int index, bool tabs) {
    if (tabs) return Import_GetField(line, index, kImportTab);
    const char* start = line;
    // Steps over index separators: in "A;2001-02-03;X;5" index 2 stops after the second ';' and
    // gives "X". A line with too few fields gives "", which the reader passes over when it is the
    // date, identifier or shares.
    for (int n = 0; n < index; ++n) {
        start = std::strchr(start, ';');
        if (!start) return "";
        ++start;
    }
    const char* end = std::strchr(start, ';');
    return end ? std::string(start, end) : std::string(start);
}

}  // namespace

// The limit keeps the search out of the date that starts at position 41, and also holds for
// shorter lines. Only the first blank separates: "0042 ESTATE A" gives "ESTATE A", while a second
// blank right after it would stay in front of the name.
std::string Import_UsBankName(const char* line) {
    const std::string head(line, strnlen(line, 41));
    const std::size_t blank = head.find(' ');
    return blank == std::string::npos ? "" : Import_TrimRight(head.substr(blank + 1));
}

StatusCode Import_ReadUsBank(ImportJob* job) {
    Portfolio* p = job->portfolio;
    const std::string estate = job->estate ? job->estate : "";
    Str_Copy(p->name, estate.c_str(), sizeof p->name);
    const ImportFixedColumns columns = Import_GetFixedColumns();
    int matches = 0;
    while (const char* line = job->lines->Next()) {
        if (Import_UsBankName(line) != estate) continue;
        // Counted before the holding test, so the number follows the estate's lines, not its lots:
        // if the second line is no holding, an empty cusip on the third still gives "USB0003".
        ++matches;
        const std::string field = Import_FixedCusip(line, columns);
        const std::string written = Import_FixedShares(line, columns);
        if (!Import_IsHoldingLine(job, field, written)) continue;
        std::string identifier = Import_MakeIdentifier(field.c_str(), false);
        if (identifier.empty()) identifier = Numbered("USB", matches);
        const std::string shares = Import_MakeShares(written.c_str());
        // Columns (from 0): the date 41-48.
        if (p->date == 0) p->date = Import_ParseDate(Import_GetColumn(line, 41, 8), kDateMmddyyyy);
        const StatusCode status = Import_AddLot(job, identifier.c_str(), shares.c_str());
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}

StatusCode Import_ReadUsTrust(ImportJob* job) {
    Portfolio* p = job->portfolio;
    const bool tabs = strcasecmp(Path_GetExtension(job->path), "txt") == 0;
    StatusCode status = kStatusOk;
    while (char* line = job->lines->Next()) {
        char account[kPortAccountMax + 1];
        char identifier_text[kPortIdentifierMax + 1];
        Str_Copy(account, Str_Trim(UsTrustField(line, 0, tabs).c_str()), sizeof account);
        const DateSerial date =
            Import_ParseDate(Str_Trim(UsTrustField(line, 1, tabs).c_str()), kDateYyyyMmDdAny);
        Str_Copy(identifier_text, Str_Trim(UsTrustField(line, 2, tabs).c_str()),
                 sizeof identifier_text);
        const std::string shares_text = Str_Trim(UsTrustField(line, 3, tabs).c_str());
        const std::string identifier = Import_MakeIdentifier(identifier_text, false);
        // Lines lacking a date, identifier or shares, such as blank ones, are dropped before
        // Import_IsHoldingLine sees them, and can't set the account or the date below.
        if (date == 0 || identifier.empty() || shares_text.empty()) continue;
        if (!Import_IsHoldingLine(job, identifier_text, shares_text)) continue;
        if (p->account[0] == '\0') Str_Copy(p->account, account, sizeof p->account);
        if (p->date == 0) p->date = date;
        status =
            Import_AddLot(job, identifier.c_str(), Import_MakeShares(shares_text.c_str()).c_str());
        if (status != kStatusOk) break;
    }
    // Named after the account also when the lot maximum stopped the reading: those lots stay.
    if (p->account[0] != '\0') {
        const StatusCode named = Import_NamePortfolio(p, p->account);
        // A failure while reading takes precedence; the naming status is returned only when every
        // add succeeded.
        if (status == kStatusOk) status = named;
    }
    return status;
}

StatusCode Import_ReadNbd(ImportJob* job) {
    const std::string estate = job->estate ? job->estate : "";
    Str_Copy(job->portfolio->name, estate.c_str(), sizeof job->portfolio->name);
    const ImportFixedColumns columns = Import_GetFixedColumns();
    while (const char* line = job->lines->Next()) {
        // Columns (from 0): the estate 11-42.
        if (Import_Slice(line, 11, 32) != estate) continue;
        const std::string field = Import_FixedCusip(line, columns);
        const std::string written = Import_FixedShares(line, columns);
        if (!Import_IsHoldingLine(job, field, written)) continue;
        std::string identifier = Import_MakeIdentifier(field.c_str(), false);
        // The test is on the identifier as made, not on the column text. Unlike the U.S. Bank
        // numbering, the number comes from the job: a next_number of 12 gives "NBD0012".
        if (identifier.empty() || identifier == "99999NBD")
            identifier = Numbered("NBD", job->next_number);
        const std::string shares = Import_MakeShares(written.c_str());
        const StatusCode status = Import_AddLot(job, identifier.c_str(), shares.c_str());
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}
