/*
 * Reads the holdings lists of several trust banks into lots, by character columns or, for one of
 * them, by separated fields. Each reader walks job->lines to the end, passes over lines that are
 * not its own, shows the raw identifier and shares to Import_IsHoldingLine and only then hands the
 * cleaned texts to AddLot. A status other than kStatusOk ends the import at that line. Where a
 * format gives a name or date, it comes from a header line, from a holding line or from
 * job->estate. Two readers also ask for the new lot and fill in more of it.
 */
#include "reports/import_trust_banks.h"

#include <cstring>
#include <string>

#include "engine/portfolio.h"
#include "foundation/ident.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/strings.h"
#include "reports/import_columns.h"
#include "reports/import_formats.h"
#include "reports/import_support.h"

namespace {

// Characters first to last of the line, counted from 1 as the formats' layouts count them.
std::string Chars(const char* line, int first, int last) {
    // Characters 11 to 26 become start 10 and length 16.
    return Import_GetColumn(line, first - 1, last - first + 1);
}

std::string Trimmed(const char* line, int first, int last) {
    return Import_TrimRight(Chars(line, first, last));
}

// kStatusOk does not promise a lot: a line whose shares do not fit the field gives none. A caller
// that passes added must test it for null.
StatusCode AddLot(ImportJob* job, const std::string& identifier, const std::string& shares,
                  PortLot** added = nullptr) {
    return Import_AddLot(job, identifier.c_str(), shares.c_str(), added);
}

// Northern Unitrust's own numbers for holdings the pricing service does not know.
bool IsUnitrustReserved(const std::string& identifier) {
    if (Cusip_IsUserReserved(identifier.c_str()) == kStatusOk) return true;
    // rfind from position 0 can match only at the start, so this tests for a prefix without
    // searching the rest of the identifier.
    for (const char* prefix : {"66516281", "66516282", "66516283", "66516284", "66516285"})
        if (identifier.rfind(prefix, 0) == 0) return true;
    return false;
}

// The undated record of the identifier becomes a "Text and Shares" security of that name,
// marked as typed by the user.
StatusCode MakeTextAndShares(Portfolio* portfolio, const std::string& identifier,
                             const std::string& name) {
    const QsipPtr record = Qsip_Make();
    if (!record) return kStatusNoMemory;
    const StatusCode status =
        Qsip_Fetch(record.get(), portfolio->securities, identifier.c_str(), 0);
    // Leaves before the security is changed; the reader gets the status and stops.
    if (status != kStatusOk) return status;
    record->sec_type = kSecTypeTextAndShares;
    Str_Copy(record->name, name.c_str(), sizeof record->name);
    // The record is a separate object from Qsip_Make, so the new type and name have to be merged
    // back into the portfolio's securities.
    return Qsip_Merge(record.get(), portfolio->securities, kQsipMarkUser);
}

}  // namespace

// FSS:  123456789 1234567890123456
//       cusip     shares (11-26)
StatusCode Import_ReadFss(ImportJob* job) {
    // The first line is used up as date and name even when it has no blank. A file without lines
    // ends here with kStatusBadArgument.
    StatusCode status = Import_ReadDateName(job);
    if (status != kStatusOk) return status;
    while (const char* line = job->lines->Next()) {
        if (!Import_HasText(line)) continue;
        // The test gets the columns as the file has them; they are cleaned only for the lot.
        if (!Import_IsHoldingLine(job, Chars(line, 1, 9), Chars(line, 11, 26))) continue;
        status = AddLot(job, Import_MakeIdentifier(Chars(line, 1, 9).c_str(), false),
                        Import_MakeShares(Chars(line, 11, 26).c_str()));
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}

// Key Trust: account 1-8, name 12-36, date of death 38-43 (mmddyy), cusip 46-54, shares 59-69.
StatusCode Import_ReadKeyTrust(ImportJob* job) {
    Portfolio* portfolio = job->portfolio;
    // Set before any line is read, so the account is filled in even when no line matches.
    Str_Copy(portfolio->account, job->estate, sizeof portfolio->account);
    const std::string estate = job->estate;
    bool first = true;
    while (const char* line = job->lines->Next()) {
        // The file may hold other accounts. The column must equal the whole estate text, not just
        // begin with it.
        if (Trimmed(line, 1, 8) != estate) continue;
        // Name and date come from the first line of the account, and only while the portfolio has
        // no date; a date already there keeps the name as well.
        if (first && portfolio->date == 0) {
            Str_Copy(portfolio->name, Trimmed(line, 12, 36).c_str(), sizeof portfolio->name);
            portfolio->date = Import_ParseDate(Chars(line, 38, 43).c_str(), kDateMmddyy);
        }
        // Cleared even if that line gave no date, so later lines do not replace the name.
        first = false;
        if (!Import_IsHoldingLine(job, Chars(line, 46, 54), Chars(line, 59, 69))) continue;
        const StatusCode status =
            AddLot(job, Import_MakeIdentifier(Chars(line, 46, 54).c_str(), false),
                   Import_MakeShares(Chars(line, 59, 69).c_str()));
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}

// M & I: cusip 140-148 (validated), shares 149-162 with three implied decimals.
StatusCode Import_ReadMAndI(ImportJob* job) {
    while (const char* line = job->lines->Next()) {
        const std::string identifier = Import_MakeIdentifier(Chars(line, 140, 148).c_str(), false);
        // A line without a valid identifier in these columns is skipped, not reported as an error.
        if (!Import_IsValidIdentifier(identifier)) continue;
        if (!Import_IsHoldingLine(job, Chars(line, 140, 148), Chars(line, 149, 162))) continue;
        // The column "00000012345000" becomes "00000012345.000", which is 12345 shares. A number
        // with a point of its own is taken as written.
        const std::string shares = Import_ImpliedDecimals(Chars(line, 149, 162).c_str(), 3);
        const StatusCode status = AddLot(job, identifier, Import_MakeShares(shares.c_str()));
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}

// NCS11: "ACCOUNT " with the name in 9-48; holdings: cusip 1-9 (validated), shares 51-66.
StatusCode Import_ReadNcs11(ImportJob* job) {
    Portfolio* portfolio = job->portfolio;
    while (const char* line = job->lines->Next()) {
        // Applies while the name is empty: an ACCOUNT line with a blank name lets the next one
        // try, and once a name is set such lines go through the identifier test like the others.
        if (portfolio->name[0] == '\0' && std::strncmp(line, "ACCOUNT", 7) == 0) {
            Str_Copy(portfolio->name, Str_Trim(Chars(line, 9, 48).c_str()), sizeof portfolio->name);
            continue;
        }
        const std::string identifier = Import_MakeIdentifier(Chars(line, 1, 9).c_str(), false);
        if (!Import_IsValidIdentifier(identifier)) continue;
        if (!Import_IsHoldingLine(job, Chars(line, 1, 9), Chars(line, 51, 66))) continue;
        const StatusCode status =
            AddLot(job, identifier, Import_MakeShares(Chars(line, 51, 66).c_str()));
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}

// Northern Unitrust: fields split at commas or blanks: estate, -, cusip, shares, name.
StatusCode Import_ReadNorthernUnitrust(ImportJob* job) {
    Portfolio* portfolio = job->portfolio;
    // The lines carry no portfolio name, so the estate serves as one.
    Str_Copy(portfolio->name, job->estate, sizeof portfolio->name);
    const std::string estate = job->estate;
    while (char* line = job->lines->Next()) {
        // Fields count from 0: the estate is 0, the identifier 2, the shares 3 and the security's
        // name 4.
        if (Import_TrimRight(Import_GetField(line, 0, kImportCommaOrBlank)) != estate) continue;
        const std::string field = Import_GetField(line, 2, kImportCommaOrBlank);
        const std::string written = Import_SharesField(line, 3, kImportCommaOrBlank);
        if (!Import_IsHoldingLine(job, field, written)) continue;
        const std::string identifier = Import_MakeIdentifier(field.c_str(), false);
        const std::string shares = Import_MakeShares(written.c_str());
        const std::string name = Import_TrimRight(Import_GetField(line, 4, kImportCommaOrBlank));
        PortLot* lot = nullptr;
        StatusCode status = AddLot(job, identifier, shares, &lot);
        if (status != kStatusOk) return status;
        // Other holdings stay as AddLot made them; the name field is used only for the reserved
        // numbers.
        if (!lot || !IsUnitrustReserved(identifier)) continue;
        // Runs after AddLot and before the override: if it fails, the lot stays in the portfolio
        // without the marks for a value typed by hand.
        status = MakeTextAndShares(portfolio, identifier, name);
        if (status != kStatusOk) return status;
        // Valued by hand: the user types the value the service cannot give.
        lot->death.override.manual = 1;
        lot->death.override.value_basis = 1;
        lot->death.override.accrual_basis = 1;
        lot->death.override.value = 0;
        lot->death.override.accrual = 0;
    }
    return kStatusOk;
}

// PNC:  12123456789MM/DD/YYYY
//       key  cusip (3-11), date (12-21); exactly 21 characters
StatusCode Import_ReadPnc(ImportJob* job) {
    Portfolio* portfolio = job->portfolio;
    while (const char* line = job->lines->Next()) {
        const std::string text = Import_TrimRight(line);
        if (text.size() != 21) continue;
        // Tried again on each line of the right length until one gives a date. The appraisal date
        // is set along with it, so a date already there leaves both alone.
        if (portfolio->date == 0) {
            portfolio->date = Import_ParseDate(Chars(line, 12, 21).c_str(), kDateMDY);
            portfolio->appraisal_date = portfolio->date;
        }
        // The layout has no shares column: the test gets an empty text and the lot is added with 1
        // share.
        if (!Import_IsHoldingLine(job, Chars(line, 3, 11), "")) continue;
        PortLot* lot = nullptr;
        const StatusCode status =
            AddLot(job, Import_MakeIdentifier(Chars(line, 3, 11).c_str(), false), "1", &lot);
        if (status != kStatusOk) return status;
        // The two key characters are kept as the lot's description.
        if (lot) Str_Copy(lot->description, Chars(line, 1, 2).c_str(), sizeof lot->description);
    }
    return kStatusOk;
}
