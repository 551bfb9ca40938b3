/*
 * Builds a portfolio from a list whose first line carries the name, title and date and whose later
 * lines carry the holdings. The header line is taken from job->lines before the loop, so the loop
 * starts at the first holding. A line that Import_IsHoldingLine accepts passes its cleaned
 * identifier and shares to Import_AddLot, and the first failing status ends the read.
 */
#include "reports/import_pipe_header.h"

#include <cstring>
#include <string>

#include "engine/portfolio.h"
#include "foundation/dates.h"
#include "foundation/strings.h"
#include "reports/import_columns.h"
#include "reports/import_formats.h"
#include "reports/import_support.h"

namespace {

// Field 4 is "NAME" or "NAME|TITLE".
void ReadNameAndTitle(Portfolio* portfolio, const std::string& field) {
    // Only the first bar splits: "A|B|C" gives the name "A" and the title "B|C". Without a bar
    // titles[0] stays as it was.
    const std::size_t bar = field.find('|');
    if (bar == std::string::npos) {
        Str_Copy(portfolio->name, Import_TrimRight(field).c_str(), sizeof portfolio->name);
        return;
    }
    const std::string title = field.substr(bar + 1, kPortTitleMax);
    Str_Copy(portfolio->titles[0], Import_TrimRight(title).c_str(), sizeof portfolio->titles[0]);
    Str_Copy(portfolio->name, Import_TrimRight(field.substr(0, bar)).c_str(),
             sizeof portfolio->name);
}

}  // namespace

StatusCode Import_ReadPipeHeader(ImportJob* job) {
    char* first = job->lines->Next();
    if (!first) return kStatusBadArgument;
    // Field numbers count from 0, so 3 is the fourth field.
    ReadNameAndTitle(job->portfolio, Import_GetField(first, 3, kImportCommaOrBlank));
    job->portfolio->date =
        Import_ParseDate(Import_GetField(first, 2, kImportCommaOrBlank), kDateYymmdd);
    while (char* line = job->lines->Next()) {
        Sys_PumpMessages();
        if (!Import_HasText(line)) continue;
        const std::string field = Import_GetField(line, 0, kImportCommaOrBlank);
        const std::string written = Import_SharesField(line, 1, kImportCommaOrBlank);
        if (!Import_IsHoldingLine(job, field, written)) continue;
        const std::string identifier = Import_MakeIdentifier(field.c_str(), false);
        const std::string shares = Import_MakeShares(written.c_str());
        const StatusCode status = Import_AddLot(job, identifier.c_str(), shares.c_str());
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}
