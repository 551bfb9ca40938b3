/*
 * Reads a list with fixed columns: the header fills in the portfolio, then each line with text
 * goes through the shared holding test and becomes a lot. Shares are reduced to digits and points,
 * and scaled for debt, before Import_AddLot judges them.
 */
#include "reports/import_gems.h"

#include <cctype>
#include <string>

#include "engine/portfolio.h"
#include "foundation/ident.h"
#include "reports/import_columns.h"
#include "reports/import_formats.h"
#include "reports/import_support.h"

namespace {

// Drops thousands separators and padding: " 1,234.50" becomes "1234.50".
std::string DigitsAndPoints(const char* text) {
    std::string kept;
    for (const char* p = text; *p; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.') kept += *p;
    return kept;
}

}  // namespace

StatusCode Import_ReadGems(ImportJob* job, bool appraisal) {
    StatusCode status = Import_ReadDateFileName(job);
    if (status != kStatusOk) return status;
    // Must follow the header read, which supplies the date copied here.
    if (appraisal) job->portfolio->appraisal_date = job->portfolio->date;
    // Columns (from 0): identifier 0-8, shares 10-25.
    while (const char* line = job->lines->Next()) {
        if (!Import_HasText(line)) continue;
        const std::string field = Import_GetColumn(line, 0, 9);
        const std::string written = Import_GetColumn(line, 10, 16);
        if (!Import_IsHoldingLine(job, field, written)) continue;
        const std::string identifier = Import_MakeIdentifier(field.c_str(), false);
        // A fraction stays whole, so the shares rule refuses it rather than join its digits.
        std::string shares =
            written.find('/') == std::string::npos ? DigitsAndPoints(written.c_str()) : written;
        // Scaling needs the cleaned text: "1,000" of a debt CUSIP becomes 1000 and then 100000. A
        // fraction fails the first test and stays unscaled for the refusal.
        if (Import_IsDigitsAndPoints(shares) && Cusip_IsDebt(identifier.c_str()) == kStatusOk)
            shares = Import_TimesHundred(shares);
        status = Import_AddLot(job, identifier.c_str(), shares.c_str());
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}
