/*
 * Turns two fixed list layouts into lots of the job's portfolio. In both, the header line must be
 * consumed first because it fills the portfolio's name and date; the loop then treats what is left
 * as holdings. One cuts lines by character position, the other by separators, and both pass the
 * pieces through the same holding test, identifier and shares conversion, and stop at the first
 * lot that cannot be added.
 */
#include "reports/import_dos.h"

#include <string>

#include "engine/portfolio.h"
#include "foundation/dates.h"
#include "foundation/numtext.h"
#include "foundation/strings.h"
#include "reports/import_columns.h"
#include "reports/import_formats.h"
#include "reports/import_support.h"

namespace {

// A date field of the header as a number; 0 for none or one no date part can be.
int DatePart(char* header, int index) {
    const double value = Num_FromText(Import_GetField(header, index, kImportCommaOrBlank));
    // The range is tested on the double, so the cast to int cannot overflow; a fraction is cut
    // off.
    return value >= 1 && value <= 9999 ? static_cast<int>(value) : 0;
}

}  // namespace

StatusCode Import_ReadZaneDos(ImportJob* job) {
    const char* first = job->lines->Next();
    if (!first) return kStatusBadArgument;
    const std::string header = first;
    // In "3/15/1995 JOHN SMITH" the blank is at 9: characters 0-8 are the date, the name starts at
    // 10. Without a blank the whole line is the date and the name stays untouched.
    const std::size_t blank = header.find(' ');
    Portfolio* p = job->portfolio;
    p->date = Import_ParseDate(header.substr(0, blank).c_str(), kDateMDY);
    p->distribution_date = p->date;
    p->appraisal_date = p->date;
    if (blank != std::string::npos)
        Str_Copy(p->name, Import_TrimRight(header.substr(blank + 1)).c_str(), sizeof p->name);
    // Columns (from 0): identifier 0-7, shares 10-25.
    while (const char* line = job->lines->Next()) {
        if (!Import_HasText(line)) continue;
        const std::string field = Import_GetColumn(line, 0, 8);
        const std::string written = Import_GetColumn(line, 10, 16);
        if (!Import_IsHoldingLine(job, field, written)) continue;
        const std::string identifier = Import_MakeIdentifier(field.c_str(), false);
        const std::string shares = Import_MakeShares(written.c_str());
        const StatusCode status = Import_AddLot(job, identifier.c_str(), shares.c_str());
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}

StatusCode Import_ReadAppraise(ImportJob* job) {
    char* first = job->lines->Next();
    if (!first) return kStatusBadArgument;
    Portfolio* p = job->portfolio;
    Str_Copy(p->name, Import_GetField(first, 2, kImportCommaOrBlank), sizeof p->name);
    // An unquoted blank inside the name would start a new field and shift the date parts.
    const int month = DatePart(first, 4);
    const int day = DatePart(first, 5);
    int year = DatePart(first, 6);
    // 95 becomes 1995 and 2003 stays; a missing year, 0, becomes 1900.
    if (year < 100) year += 1900;
    // Through the text, so a month or day out of range is refused like any other file date.
    const std::string date =
        std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year);
    p->date = Import_ParseDate(date.c_str(), kDateMDY);
    while (char* line = job->lines->Next()) {
        if (!Import_HasText(line)) continue;
        // Copied, because the returned buffer is reused by the next field call.
        const std::string field = Import_GetField(line, 0, kImportCommaOrBlank);
        const std::string written = Import_SharesField(line, 1, kImportCommaOrBlank);
        if (!Import_IsHoldingLine(job, field, written)) continue;
        const std::string identifier = Import_MakeIdentifier(field.c_str(), true);
        const std::string shares = Import_MakeShares(written.c_str());
        const StatusCode status = Import_AddLot(job, identifier.c_str(), shares.c_str());
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}
