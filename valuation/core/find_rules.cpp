/*
 * Walks the grid's rows from the current one, wraps round at the end and returns the first lot
 * that meets the request's criterion, with a line of text saying why. Find_Search arranges the
 * lots by row and hands each to a Search object, which answers with a reason or with an empty
 * string for no match. The reason comes from the lot's texts, its warnings, its price statuses,
 * its extraction state or the count of its identifier. Nothing is kept between calls except what
 * the caller holds: the current row and the restart flag.
 */
#include "valuation/core/find_rules.h"

#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/strings.h"
#include "valuation/core/lot_check.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The position of a text is its FindCriterion value, so the list and the enum must change
// together. The indented entries are the parts that "any problem" combines.
const char* const kCriteria[] = {"Lot matching Identifier or Name",
                                 "Lot that's user-priced",
                                 "Lot with any problem",
                                 "  Lot with a warning",
                                 "  Lot that hasn't been priced",
                                 "  Lot that failed to price",
                                 "  Lot that has an old price",
                                 "  Lot that has a failed extraction",
                                 "  Lot that has dupliate identifier",
                                 nullptr};

const char* const kScopes[] = {"DOD or Alt", "DOD Report", "Alt Report", nullptr};

// A wanted status that does not apply; no lot has it.
constexpr int kNoStatus = -1;

// The status that criteria 1, 4, 5 and 6 look for, by criterion.
constexpr int kWantedStatus[] = {
    0, kPriceUser, 0, 0, kPriceNotEvaluated, kPriceNotPriced, kPriceOffTradingDays};

// An empty part is found in a text that has characters, but not in an empty one, because the
// search then ends where it began.
bool ContainsNoCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               // tolower is undefined for negative values, which a plain char above 127 can have,
               // hence the casts.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

const char* StatusText(int status) {
    switch (status) {
        case kPriceNotEvaluated:
            return "Unpriced";
        case kPriceNotPriced:
            return "Failed price";
        case kPriceOffTradingDays:
            return "Old price";
        case kPriceUser:
            return "User price";
        default:
            return "Match";
    }
}

std::string StatusText(int status, const char* date) {
    const std::string text = StatusText(status);
    return text == "Match" ? text : text + " for " + date;
}

// The static records (date 0) by their list key, the first of each key winning as in
// Qsip_Find; built once per press, so the walk stays linear in the rows.
std::unordered_map<std::string, const Qsip*> StaticRecords(const Portfolio* portfolio) {
    // The pointers belong to the portfolio, so the map must not outlive its list of securities.
    std::unordered_map<std::string, const Qsip*> records;
    for (const Qsip* record : List_Items<const Qsip>(portfolio->securities))
        if (record->date == 0) records.emplace(Qsip_MakeKey(record->identifier, 0), record);
    return records;
}

// Judges one lot at a time for a single press. It keeps references to the counts and the request,
// so both must outlive it.
class Search {
public:
    Search(const Portfolio* portfolio, const IdentifierCountTable& counts,
           const FindRequest& request)
        : portfolio_(portfolio), counts_(counts), request_(request) {
        // Only the text criterion reads the records, so the other searches skip the walk over the
        // securities.
        if (request.criterion == kFindText) records_ = StaticRecords(portfolio);
    }

    // The result text for the lot; empty when it does not match.
    std::string Test(const PortLot& lot) const {
        const int c = request_.criterion;
        if (c == kFindText) return TextTest(lot);
        // For "any problem" the reasons build up in a fixed order. A warning hides the price
        // status, while extraction and duplicates are appended: an old price on a duplicated lot
        // whose extraction failed gives "Old price, failed extraction, duplicate identifier" if
        // the statuses of both dates are old.
        std::string found;
        if (c == kFindAnyProblem || c == kFindWarning)
            found = !lot.inventory_warning.empty() ? lot.inventory_warning : lot.par_warning;
        if (found.empty() && (c == kFindUserPriced || c == kFindAnyProblem ||
                              (c >= kFindUnpriced && c <= kFindOldPrice)))
            found = StatusTest(lot);
        if ((c == kFindAnyProblem || c == kFindFailedExtraction) &&
            lot.extraction == kExtractionFailed)
            found += found.empty() ? "Failed extraction" : ", failed extraction";
        // The count includes this lot, so 2 is the first value that means a duplicate.
        if ((c == kFindAnyProblem || c == kFindDuplicate) && counts_.Get(lot.identifier) > 1)
            found += found.empty() ? "Duplicate identifier" : ", duplicate identifier";
        return found;
    }

private:
    std::string TextTest(const PortLot& lot) const {
        // The static record's identifier and name are preferred. Without a record the lot's own
        // identifier is used, cut to the length limit of a record's. The first of identifier,
        // record name and lot name that holds the text becomes the result.
        std::string record_id = lot.identifier;
        std::string record_name;
        const auto it = records_.find(Qsip_MakeKey(lot.identifier, 0));
        if (it != records_.end()) {
            record_id = it->second->identifier;
            record_name = it->second->name;
        } else {
            record_id = record_id.substr(0, kQsipIdentifierMax);
        }
        for (const std::string& text : {record_id, record_name, std::string(lot.name)})
            if (ContainsNoCase(text, request_.text))
                return "\"" + Find_DoubleAmpersands(text) + "\"";
        return {};
    }

    std::string StatusTest(const PortLot& lot) const {
        if (request_.one_status) return OneStatusTest(lot.price_status_death);
        const bool death = request_.scope != kFindScopeAlternate;
        const bool alternate = request_.scope != kFindScopeDeath;
        // A date outside the scope keeps kNoStatus and so cannot match. With criterion 6 and both
        // dates in scope, old prices on both give "Old price", on the first alone "Old price for
        // DOD", on the second alone "Old price for Alt".
        int want_death = kNoStatus;
        int want_alternate = kNoStatus;
        if (request_.criterion == kFindAnyProblem) {
            const auto problem = [](int status) {
                return status == kPriceNotEvaluated || status == kPriceOffTradingDays ||
                               status == kPriceNotPriced
                           ? status
                           : kNoStatus;
            };
            if (death) want_death = problem(lot.price_status_death);
            if (alternate) want_alternate = problem(lot.price_status_alternate);
        } else {
            // The table ends at criterion 6. Test calls this only for criteria 1, 2 and 4 to 6,
            // and 2 took the other branch.
            const int wanted = kWantedStatus[request_.criterion];
            if (death) want_death = wanted;
            if (alternate) want_alternate = wanted;
        }
        if (lot.price_status_death == want_death) {
            if (lot.price_status_alternate == want_alternate) return StatusText(want_death);
            return StatusText(want_death, "DOD");
        }
        if (lot.price_status_alternate == want_alternate) return StatusText(want_alternate, "Alt");
        return {};
    }

    // The lot's one status: the wanted one gives its text alone.
    std::string OneStatusTest(int status) const {
        int wanted = kNoStatus;
        if (request_.criterion == kFindAnyProblem) {
            if (status == kPriceNotEvaluated || status == kPriceOffTradingDays ||
                status == kPriceNotPriced)
                wanted = status;
        } else {
            wanted = kWantedStatus[request_.criterion];
        }
        return status == wanted ? StatusText(wanted) : std::string();
    }

    const Portfolio* portfolio_;
    const IdentifierCountTable& counts_;
    const FindRequest& request_;
    std::unordered_map<std::string, const Qsip*> records_;
};

}  // namespace

const char* const* Find_CriterionNames() {
    return kCriteria;
}

const char* const* Find_ScopeNames() {
    return kScopes;
}

const FindProfile& Find_EstateProfile() {
    static const FindProfile profile = {.scopes = kScopes, .one_status = false};
    return profile;
}

// For example, "A&B" becomes "A&&B".
std::string Find_DoubleAmpersands(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        out += ch;
        if (ch == '&') out += '&';
    }
    return out;
}

FindResult Find_Search(const Portfolio* portfolio, const IdentifierCountTable& counts,
                       const FindRequest& request, int current_row, bool* restart) {
    FindResult result;
    result.line = "Nothing found...";
    int row = current_row;
    if (restart && *restart) {
        *restart = false;
        // The loop steps before it looks. From row 5 a plain search begins at 6 and ends with 5,
        // while a restart steps back to 4 and so begins at 5.
        --row;
    }
    const int rows = request.rows;
    if (!portfolio || rows <= 0) return result;

    // The lots by row, so each row is one look-up.
    std::vector<const PortLot*> by_row(rows, nullptr);
    // Lot numbers count from 1 and rows from 0. Lots numbered beyond the walked rows are left out,
    // which also keeps the index inside the vector.
    for (const PortLot* lot : List_Items<const PortLot>(portfolio->lots))
        if (lot->number >= 1 && lot->number <= rows) by_row[lot->number - 1] = lot;

    const Search search(portfolio, counts, request);
    for (int i = 0; i < rows; ++i) {
        // With 10 rows, row 9 is followed by row 0. Exactly as many steps as rows visit each row
        // once.
        row = row + 1 >= rows ? 0 : row + 1;
        const PortLot* lot = by_row[row];
        if (!lot) continue;
        const std::string found = search.Test(*lot);
        if (found.empty()) continue;
        result.row = row;
        result.line = Str_Format("Found at Lot %d: %s", lot->number, found.c_str());
        return result;
    }
    return result;
}
