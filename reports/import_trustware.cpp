/*
 * These three readers turn trust-accounting lists into lots of the job's portfolio. Each pulls
 * lines from job->lines until they run out, cuts columns counted from 0 and lets a shared test
 * decide which lines are holdings. Two of them find identifier and shares on one line and add the
 * lot at once, while the 98a reader carries an open lot from line to line. A failing lot ends the
 * reading with its status.
 */
#include "reports/import_trustware.h"

#include <cstring>
#include <string>

#include "engine/portfolio.h"
#include "foundation/dates.h"
#include "foundation/strings.h"
#include "reports/import_columns.h"
#include "reports/import_formats.h"
#include "reports/import_support.h"

// The first line is used up for the name, so a holding written on it is not read.
StatusCode Import_ReadTrustRite(ImportJob* job) {
    const char* first = job->lines->Next();
    if (!first) return kStatusBadArgument;
    Str_Copy(job->portfolio->name, Import_Slice(first, 9, 40).c_str(), sizeof job->portfolio->name);
    // Fetched once before the loop, so one file is cut by the same column settings throughout.
    const ImportFixedColumns columns = Import_GetFixedColumns();
    while (const char* line = job->lines->Next()) {
        if (!Import_HasText(line)) continue;
        const std::string field = Import_FixedCusip(line, columns);
        const std::string written = Import_FixedShares(line, columns);
        // The raw texts are judged before anything is built from them; a line that fails is
        // skipped without an error.
        if (!Import_IsHoldingLine(job, field, written)) continue;
        const std::string identifier = Import_MakeIdentifier(field.c_str(), false);
        const std::string shares = Import_MakeShares(written.c_str());
        const StatusCode status = Import_AddLot(job, identifier.c_str(), shares.c_str());
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}

// Works as a small state machine: an identifier line opens a lot, a later line closes it with its
// shares. The open lot lives outside the loop because the two halves arrive in different passes.
StatusCode Import_ReadTrustware98a(ImportJob* job) {
    Portfolio* p = job->portfolio;
    ImportOpenLot open;
    while (const char* line = job->lines->Next()) {
        // Columns (from 0): account 8-47; identifier 0-8; shares 55-70 of the next line.
        if (!open.Active() && p->account[0] == '\0' && std::strncmp(line, "ACCOUNT", 7) == 0) {
            // Taken only while no lot is open and the account is still empty, so a second ACCOUNT
            // line goes on to the identifier test instead.
            Str_Copy(p->account, Import_Slice(line, 8, 40).c_str(), sizeof p->account);
            continue;
        }
        const std::string field = Import_GetColumn(line, 0, 9);
        const int starts = Import_StartsLot(job, field);
        // A negative result passes the line over and leaves an open lot waiting for its shares.
        if (starts < 0) continue;
        if (open.Active() && starts == 0) {
            const StatusCode status = open.Close(job, Import_GetColumn(line, 55, 16));
            if (status != kStatusOk) return status;
            continue;
        }
        // A lot whose shares line never came keeps 1 share; this identifier starts its own.
        StatusCode status = open.CloseWithoutShares(job);
        if (status != kStatusOk) return status;
        // A result of 0 with no lot open also gets here and opens nothing.
        if (starts > 0) open.Open(job, Import_MakeIdentifier(field.c_str(), false));
    }
    // The last identifier may still be waiting when the lines end; without this call its lot would
    // be lost.
    return open.CloseWithoutShares(job);
}

StatusCode Import_ReadTrustware98b(ImportJob* job) {
    const char* first = job->lines->Next();
    if (!first || first[0] != '1') return kStatusBadArgument;
    // Record 1, columns from 0: 2-9 date of death, 10-17 second date, 18-49 name, 50-64 account,
    // 65-96, 97-128, 129-160 titles, 161-192 and 193-224 the note.
    Portfolio* p = job->portfolio;
    // Record 1 is read only here, before the loop, which skips every line that does not begin with
    // 2.
    p->date = Import_ParseDate(Import_GetColumn(first, 2, 8), kDateMmddyyyy);
    p->distribution_date = Import_ParseDate(Import_GetColumn(first, 10, 8), kDateMmddyyyy);
    // The one second date serves both distribution and appraisal reports.
    p->appraisal_date = p->distribution_date;
    Str_Copy(p->name, Import_Slice(first, 18, 32).c_str(), sizeof p->name);
    Str_Copy(p->account, Import_Slice(first, 50, 15).c_str(), sizeof p->account);
    // Title n starts at 65 + 32 * n, so the third (n = 2) starts at column 129.
    for (int n = 0; n < kPortTitleLines; ++n)
        Str_Copy(p->titles[n], Import_Slice(first, 65 + 32 * n, 32).c_str(), sizeof p->titles[n]);
    const std::string note = Import_Slice(first, 161, 32) + Import_Slice(first, 193, 32);
    Str_Copy(p->note, note.c_str(), sizeof p->note);
    while (const char* line = job->lines->Next()) {
        if (line[0] != '2') continue;
        const std::string field = Import_GetColumn(line, 1, 9);
        // Record 2, columns from 0: identifier 1-9, shares 10-23.
        const std::string shares = Str_Trim(Import_GetColumn(line, 10, 14));
        if (!Import_IsHoldingLine(job, field, shares)) continue;
        const std::string identifier = Import_MakeIdentifier(field.c_str(), false);
        const StatusCode status = Import_AddLot(job, identifier.c_str(), shares.c_str());
        if (status != kStatusOk) return status;
    }
    return kStatusOk;
}
