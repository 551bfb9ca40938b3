/*
 * Reads a date line and then one holding per line into the job's portfolio, splitting at commas or
 * blanks. The code passed in changes only which dates are set; the holdings take the same path for
 * each code.
 */
#include "reports/import_faster.h"

#include <string>

#include "engine/portfolio.h"
#include "reports/exchange_types.h"
#include "reports/import_columns.h"
#include "reports/import_formats.h"
#include "reports/import_support.h"

StatusCode Import_ReadFaster(ImportJob* job, int code) {
    const char* first = job->lines->Next();
    // Unlike the DOS readers, an empty file is a success here, so Import_ReadFile does not report
    // a missing first line.
    if (!first) return kStatusOk;
    Portfolio* portfolio = job->portfolio;
    portfolio->date = Import_ParseDate(first, kDateMDY);
    // For other codes the appraisal date keeps the value it had.
    if (code == kImportFasterV8 || code == kImportFasterAsp)
        portfolio->appraisal_date = portfolio->date;
    while (char* line = job->lines->Next()) {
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
