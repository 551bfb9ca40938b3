/*
 * Reads a file whose field order comes from a layout: position n in a list of names tells what
 * field n of a record means. Import_ReadOnesource loads the layout, splits each line and sends it
 * to the header or transfer reader until the footer. The header sets the portfolio's names, dates
 * and report type, while transfers add lots or, through ReportList, update the lot that has the
 * same key. ReportList lives for one import and does nothing when the portfolio keeps no report
 * list.
 */
#include "reports/import_onesource.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/portfolio.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/paths.h"
#include "foundation/strings.h"
#include "reports/import_columns.h"
#include "reports/import_formats.h"
#include "reports/import_support.h"
#include "reports/zane_layout.h"

namespace {

bool Is(const std::string& text, const char* name) {
    return strcasecmp(text.c_str(), name) == 0;
}

StatusCode Fail(const char* message) {
    // The message goes in as an argument, so a percent sign in it is not read as a format.
    Status_SetMessage("%s", message);
    return kStatusAppError;
}

// The position of the field "HEADER" in the header list; -2 with its message when it has none.
StatusCode FindHeaderField(char** names, int* position) {
    for (int n = 0; names[n]; ++n)
        if (Is(names[n], "HEADER")) {
            *position = n;
            // The first match wins. The same position is then used in every record to tell whether
            // it is the header.
            return kStatusOk;
        }
    return Fail("Missing HEADER:FIELD# = HEADER definition");
}

// The first count fields of the line (comma or blank, quotes dropped).
std::vector<std::string> Split(char* line, int count) {
    // The strings are copies, so they do not depend on the line buffer, which the next read
    // overwrites.
    std::vector<std::string> fields;
    for (int n = 0; n < count; ++n)
        fields.emplace_back(Import_GetField(line, n, kImportCommaOrBlank));
    return fields;
}

int Count(char** list) {
    int n = 0;
    while (list[n]) ++n;
    return n;
}

// CLIENTID as a file name: the characters no file name of the exchange may hold become "_";
// the portfolio folder and the document extension come from Import_NamePortfolio.
std::string ClientFileName(const std::string& client) {
    // "A/B:1" becomes "A_B_1", so a client id cannot bring in a folder or drive of its own through
    // these characters.
    std::string name = client;
    for (char& c : name)
        if (std::strchr("\"*/:<>?\\|", c)) c = '_';
    return name;
}

// The layout may name the fields in any order, so type and dates are only gathered in the loop and
// checked against each other after it. The file name and portfolio name are set as they are met
// and stay set when a later check fails.
StatusCode ReadHeaderRecord(ImportJob* job, char** names, const std::vector<std::string>& fields) {
    Portfolio* p = job->portfolio;
    char type = '\0';
    DateSerial date1 = 0;
    DateSerial date2 = 0;
    for (int n = 0; names[n]; ++n) {
        const std::string& value = fields[static_cast<std::size_t>(n)];
        if (Is(names[n], "HEADER")) continue;
        if (Is(names[n], "CLIENTID")) {
            const StatusCode status = Import_NamePortfolio(p, ClientFileName(value).c_str());
            if (status != kStatusOk) return status;
        } else if (Is(names[n], "PORTFOLIOID")) {
            Str_Copy(p->name, value.c_str(), sizeof p->name);
        } else if (Is(names[n], "TYPE")) {
            // The whole value must be the one letter, in either case; the letter is stored in
            // upper case for the comparisons below.
            if (!Is(value, "D") && !Is(value, "A") && !Is(value, "C"))
                return Fail("Unknown evaluation type");
            type = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
        } else if (Is(names[n], "DATE1")) {
            date1 = Import_ParseDate(value.c_str(), kDateMDY);
        } else if (Is(names[n], "DATE2")) {
            date2 = Import_ParseDate(value.c_str(), kDateMDY);
        } else if (Is(names[n], "VALFLD")) {
            if (!Is(value, "I")) return Fail("Only 'I' VALFLD is supported");
        } else {
            return Fail("Unknown HEADER item");
        }
    }
    // Still empty when the layout has no TYPE field, which gets the same message as a wrong
    // letter.
    if (type == '\0') return Fail("Unknown evaluation type");
    // Zero stands for no date, so a layout without DATE1 fails here as well.
    if (date1 == 0) return Fail("Invalid DATE1");
    if (type == 'A' && date2 == 0) return Fail("Invalid DATE2 for TYPE A");
    // A second date belongs to type A alone: with D or C it fails the import rather than being
    // ignored.
    if (type != 'A' && date2 != 0) return Fail("DATE2 defined for TYPE D, C");
    p->date = date1;
    if (type == 'C') p->appraisal_date = date1;
    if (job->report_type)
        *job->report_type = type == 'A'   ? kReportAlternate
                            : type == 'C' ? kReportAppraisal
                                          : kReportDeath;
    return kStatusOk;
}

// The lots of the portfolio by record key, and the report list's lots, when it keeps one.
class ReportList {
public:
    // Lots already in the portfolio are indexed by description, which holds the record key. When
    // two share a key, emplace keeps the first. Lots without a description are left out, as no key
    // could find them.
    explicit ReportList(Portfolio* p) : p_(p) {
        if (!p->report_lots) return;
        for (PortLot* lot : List_Items<PortLot>(p->lots))
            if (lot->description[0] != '\0') by_key_.emplace(lot->description, lot);
        for (PortLot* lot : List_Items<PortLot>(p->report_lots)) reported_.insert(lot);
    }

    // The lot that already has the key; null without a report list.
    PortLot* Find(const std::string& key) const {
        // A record without a key matches no lot and so always goes on to add one.
        if (!p_->report_lots || key.empty()) return nullptr;
        const auto found = by_key_.find(key);
        return found == by_key_.end() ? nullptr : found->second;
    }

    // Adds the lot to the list once; a key repeated later in the file then updates it.
    StatusCode Add(PortLot* lot) {
        // The insert doubles as the test: it fails for a lot already listed, which then is not
        // appended again.
        if (!p_->report_lots || !reported_.insert(lot).second) return kStatusOk;
        if (lot->description[0] != '\0') by_key_.emplace(lot->description, lot);
        return List_Append(p_->report_lots, lot) == 1 ? kStatusOk : kStatusNoMemory;
    }

private:
    Portfolio* p_;
    std::unordered_map<std::string, PortLot*> by_key_;
    std::unordered_set<PortLot*> reported_;
};

// Keeps each value twice: as written for the report text and word tests, and converted for
// storing. A name the layout should not have fails the import at the first transfer record.
StatusCode ReadTransRecord(ImportJob* job, char** names, const std::vector<std::string>& fields,
                           ReportList* report) {
    std::string identifier;
    std::string shares;
    std::string key;
    std::string field;
    std::string written;
    for (int n = 0; names[n]; ++n) {
        const std::string& value = fields[static_cast<std::size_t>(n)];
        if (Is(names[n], "CUSIP")) {
            field = value;
            identifier = Import_MakeIdentifier(value.c_str(), true);
        } else if (Is(names[n], "PARSHARE")) {
            written = value;
            shares = Import_MakeShares(value.c_str());
        } else if (Is(names[n], "UKEY")) {
            key = value;
        } else {
            return Fail("Unknown TRANS item");
        }
    }
    if (!Import_IsHoldingLine(job, field, written)) return kStatusOk;
    PortLot* lot = report->Find(key);
    if (lot) {
        // A record without identifier updates nothing: the lot keeps the one it has.
        std::string exact;
        // False has already counted the line, so the import goes on and the lot stays unchanged.
        if (!Import_TakeHolding(job, identifier.c_str(), shares.c_str(), &exact)) return kStatusOk;
        Str_Copy(lot->identifier, identifier.c_str(), sizeof lot->identifier);
        Str_Copy(lot->death.shares, exact.c_str(), sizeof lot->death.shares);
        // An update bypasses Import_AddLot, so the holding is counted here. It uses no new lot
        // number and cannot meet the maximum.
        Import_CountHolding(job);
        return report->Add(lot);
    }
    const StatusCode status = Import_AddLot(job, identifier.c_str(), shares.c_str(), &lot);
    // A null lot with kStatusOk is a line that was skipped or refused, with nothing to describe or
    // list.
    if (status != kStatusOk || !lot) return status;
    // Must come before Add, which indexes the lot by its description; otherwise a later record
    // with this key would add a second lot.
    Str_Copy(lot->description, key.c_str(), sizeof lot->description);
    return report->Add(lot);
}

}  // namespace

StatusCode Import_ReadOnesource(ImportJob* job) {
    ZaneLayout layout;
    StatusCode status = Zane_LoadLayout(job->path, "TRANS", &layout);
    if (status != kStatusOk) return status;
    // Both lists belong to layout, which has to live as long as the loop uses them.
    char** header_names = layout.header_fields.get();
    char** trans_names = layout.record_fields.get();
    int header_position = 0;
    status = FindHeaderField(header_names, &header_position);
    if (status != kStatusOk) return status;
    // Records are split before their kind is known, so each gets enough fields for the longer
    // list: 7 header and 3 transfer names give 7 fields. This keeps the indexing by name position
    // in range.
    const int count = std::max(Count(header_names), Count(trans_names));
    ReportList report(job->portfolio);
    bool header_seen = false;
    while (char* line = job->lines->Next()) {
        if (!Import_HasText(line)) continue;
        const std::vector<std::string> fields = Split(line, count);
        // The header is recognised at the position of its HEADER field, the footer always at field
        // 0. Any other line with text is taken as a transfer record.
        if (Is(fields[static_cast<std::size_t>(header_position)], layout.header)) {
            if (header_seen) return Fail("Multiple header records");
            header_seen = true;
            status = ReadHeaderRecord(job, header_names, fields);
        } else if (Is(fields[0], layout.footer)) {
            break;
        } else {
            status = ReadTransRecord(job, trans_names, fields, &report);
        }
        if (status != kStatusOk) return status;
    }
    // Reaching the footer or the end of the file is not enough: without a header, the portfolio
    // has no date or type from this file.
    return header_seen ? kStatusOk : Fail("No header record found");
}
