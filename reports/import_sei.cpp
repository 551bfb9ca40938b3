#include "reports/import_sei.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/portfolio.h"
#include "foundation/numtext.h"
#include "foundation/strings.h"
#include "reports/import_columns.h"
#include "reports/import_formats.h"
#include "reports/import_support.h"

namespace {

constexpr char kAsOf[] = "AS OF ";

// The fixed cusip and shares columns of the Import settings.
struct FixedColumns {
    ImportFixedColumns columns = Import_GetFixedColumns();

    std::string Cusip(const char* line) const { return Import_FixedCusip(line, columns); }
    // The shares column without commas and blanks.
    std::string Shares(const char* line) const {
        return Import_Remove(
            Import_GetColumn(line, columns.shares_column - 1, columns.shares_length), ", ");
    }
};

// The text after "AS OF " while the portfolio has no date yet; null otherwise.
const char* AsOfText(const Portfolio* portfolio, const char* line) {
    if (portfolio->date != 0) return nullptr;
    const char* found = std::strstr(line, kAsOf);
    return found ? found + std::strlen(kAsOf) : nullptr;
}

// A shares column that is the shares: digits and points, or a fraction the import refuses.
bool IsSharesText(const std::string& shares) {
    return Import_IsDigitsAndPoints(shares) ||
           (shares.find('/') != std::string::npos &&
            shares.find_first_of("0123456789") != std::string::npos);
}

// The first word of the text, blanks before it skipped.
std::string FirstWord(const char* text) {
    while (*text == ' ') ++text;
    return std::string(text, std::strcspn(text, " "));
}

}  // namespace

StatusCode Import_ReadSeiAssets(ImportJob* job) {
    Portfolio* portfolio = job->portfolio;
    const FixedColumns columns;
    while (const char* line = job->lines->Next()) {
        if (const char* as_of = AsOfText(portfolio, line)) {
            portfolio->date = Import_ParseDate(FirstWord(as_of).c_str(), kDateMDY);
            portfolio->appraisal_date = portfolio->date;
            continue;
        }
        const std::string cusip = columns.Cusip(line);
        if (cusip.size() <= 2 || cusip.find_first_of(",. ") != std::string::npos) continue;
        const std::string identifier = Import_MakeIdentifier(cusip.c_str(), false);
        const std::string shares = columns.Shares(line);
        if (!Import_IsValidIdentifier(identifier) || !IsSharesText(shares)) continue;
        if (!Import_IsHoldingLine(job, cusip, shares)) continue;
        const StatusCode status =
            Import_AddLot(job, identifier.c_str(), Import_MakeShares(shares.c_str()).c_str());
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}

StatusCode Import_ReadSeiHoldings(ImportJob* job) {
    const FixedColumns columns;
    ImportOpenLot open;
    while (const char* line = job->lines->Next()) {
        const std::string cusip = columns.Cusip(line);
        const int starts = Import_StartsLot(job, cusip);
        if (starts < 0) continue;
        if (open.Active() && starts == 0) {
            // Description lines until the shares line.
            const std::string shares = columns.Shares(line);
            if (!IsSharesText(shares)) continue;
            const StatusCode status = open.Close(job, shares);
            if (status != kStatusOk) return status;
            continue;
        }
        // A lot whose shares line never came keeps 1 share; this identifier starts its own.
        StatusCode status = open.CloseWithoutShares(job);
        if (status != kStatusOk) return status;
        if (starts > 0) open.Open(job, Import_MakeIdentifier(cusip.c_str(), false));
    }
    return open.CloseWithoutShares(job);
}

// SunGard Global Plus:
//          1         2         3 ...     6         7
// 123456789012345678901234567890 ... 45678901234567890
// shares (1-21)                       cusip at 65-73 .. 69-77
StatusCode Import_ReadSunGardGlobalPlus(ImportJob* job) {
    Portfolio* portfolio = job->portfolio;
    while (const char* line = job->lines->Next()) {
        if (const char* as_of = AsOfText(portfolio, line)) {
            portfolio->date = Import_ParseDate(Import_GetColumn(as_of, 0, 10), kDateMmDdYyyy);
            continue;
        }
        std::string identifier;
        for (int start = 64; start <= 68 && identifier.empty(); ++start) {
            const std::string column =
                Import_MakeIdentifier(Import_GetColumn(line, start, 9), false);
            if (column.size() == 9 && Import_IsValidIdentifier(column)) identifier = column;
        }
        if (identifier.empty()) continue;
        const std::string number = Import_Remove(Import_GetColumn(line, 0, 21), ",");
        const double shares = Num_FromText(number.c_str());
        if (!std::isfinite(shares) || !(shares > 0)) continue;
        // The number as the file writes it, not as a double prints it; a fraction after it
        // stays, so the holding is refused rather than read as the whole number.
        const std::string written = number.find('/') == std::string::npos
                                        ? FirstWord(number.c_str())
                                        : Str_Trim(number.c_str());
        const StatusCode status = Import_AddLot(job, identifier.c_str(), written.c_str());
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}
