// The legacy text portfolio file (versions 1 to 7), read only. Lines "<n>:<kind>:<payload>" in
// the portfolio part, "<x>:<identifier>:<date>:<tag>:<marker>:<payload>" in the security part;
// numbers decimal, dates as day serials. Lines are read whole whatever their length and cut to
// the part's line capacity, so the rest of a long line never becomes a record of its own.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/lots.h"
#include "engine/maker_contact.h"
#include "engine/port_file.h"
#include "engine/portfolio.h"
#include "engine/report_types.h"
#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/strings.h"
#include "platform/core/files.h"

namespace {

// Both limits count bytes without the line end: Reader::Line cuts to the first, SplitSecurityLine
// to the second.
constexpr std::size_t kPortfolioLineMax = 2047;
constexpr std::size_t kSecurityLineMax = 1023;

// The capacity is deduced from the array type, so a plain pointer does not compile here instead of
// being cut to the size of a pointer.
template <std::size_t N>
void CopyText(char (&dest)[N], const std::string& source) {
    Str_Copy(dest, source.c_str(), N);
}

// The file's lines with the one-line lookahead.
class LineFile {
public:
    // Takes over the open stream, which must not be null: the destructor closes it on every way
    // out of the reader. Copying is deleted because two copies would close it twice.
    explicit LineFile(std::FILE* file) : file_(file) {}
    ~LineFile() { std::fclose(file_); }
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // The next non-empty line, whole, without its line end; false at the end of the file.
    bool Peek(std::string* line) {
        // A line already held is handed out again, so a caller that finds another kind than it
        // wanted leaves the line for the next one.
        if (!pending_) {
            std::string next;
            if (!ReadRaw(&next)) return false;
            pending_ = std::move(next);
        }
        *line = *pending_;
        return true;
    }
    // The stream already stands behind the held line, so dropping it is enough to move on.
    void Consume() { pending_.reset(); }
    bool Next(std::string* line) {
        if (!Peek(line)) return false;
        Consume();
        return true;
    }

private:
    // Reads byte by byte, so no length limit applies here, and skips empty lines: "a", an empty
    // line and "b" give "a", "b", then false. A last line without a line feed is still returned.
    bool ReadRaw(std::string* line) {
        for (;;) {
            line->clear();
            int c = 0;
            bool any = false;
            while ((c = std::fgetc(file_)) != EOF) {
                any = true;
                if (c == '\n') break;
                line->push_back(static_cast<char>(c));
            }
            if (!line->empty() && line->back() == '\r') line->pop_back();
            if (!line->empty()) return true;
            // An empty line that ended with a line feed goes round again. The test for EOF also
            // ends the search when the last bytes are a lone carriage return, which leaves nothing
            // to return.
            if (!any || c == EOF) return false;
        }
    }

    std::FILE* file_;
    // The line Peek has read and nobody has consumed yet; without one, the next Peek goes to the
    // stream.
    std::optional<std::string> pending_;
};

// The blank-separated fields of a payload, from a position on.
class Fields {
public:
    explicit Fields(std::string text) : text_(std::move(text)) {}
    // Skips blanks, then takes the text up to the next blank and stops on it, which Rest relies
    // on. Past the end it returns an empty text, so a missing field reads as 0 through Int and
    // Real.
    std::string Next() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ' ') ++pos_;
        return text_.substr(start, pos_ - start);
    }
    // atoi takes the leading number: "2.7" gives 2, and a text without one gives 0, just like a
    // missing field.
    int Int() { return std::atoi(Next().c_str()); }
    double Real() { return std::strtod(Next().c_str(), nullptr); }
    // Everything after the separator that follows the last field taken.
    std::string Rest() {
        // One blank is the separator, further ones belong to the text: after taking "3" from "3
        // ab" this gives "ab", and with two blanks between them the second one stays in front of
        // "ab".
        if (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        return pos_ < text_.size() ? text_.substr(pos_) : std::string();
    }

private:
    std::string text_;
    std::size_t pos_ = 0;
};

// Reads the portfolio part strictly in file order. Each method asks for the kind it expects next;
// a line of another kind stays pending and the field keeps its value, so an absent line does no
// harm unless the line after it has the same kind.
struct Reader {
    LineFile& file;
    // Set from the first line of the file before anything else is read, because Lot and Inventory
    // decide by it which lines to expect.
    int version = 0;

    // Port_ReadLegacyLine: 0 with the payload when the next line has the wanted kind; -203
    // (line kept) when it has another; -202 at the end of the file.
    StatusCode Line(int kind, std::string* payload, int* record_version = nullptr) {
        std::string line;
        if (!file.Peek(&line)) return kStatusBadArgument;
        if (line.size() > kPortfolioLineMax) line.resize(kPortfolioLineMax);
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        // The number before the first colon is the record's own version, the one after it the
        // kind: "4:55:1 AB 100" gives n 4, kind 55 and the payload "1 AB 100". A line without a
        // colon gets kind 0, which no caller asks for, so it stays pending.
        const int n = std::atoi(line.c_str());
        const int found = first == std::string::npos ? 0 : std::atoi(line.c_str() + first + 1);
        if (found != kind) return kStatusNotFound;
        file.Consume();
        // A null payload skips a line of the wanted kind. Further colons remain part of the
        // payload, as only the first two separate.
        if (payload) *payload = second == std::string::npos ? "" : line.substr(second + 1);
        if (record_version) *record_version = n;
        return kStatusOk;
    }
    // Texts of the portfolio itself have kind 2, those of a lot kind 51 (see LotText). An empty
    // payload empties the field, a missing line leaves it alone.
    template <std::size_t N>
    void Text(char (&dest)[N]) {
        std::string payload;
        if (Line(2, &payload) == kStatusOk) CopyText(dest, payload);
    }
    // Portfolio dates have kind 3, lot dates kind 54. The serial is stored as read; SettleDate
    // clears one that cannot be written once the whole file is in.
    void Date(int kind, DateSerial* date) {
        std::string payload;
        if (Line(kind, &payload) == kStatusOk) *date = std::atoi(payload.c_str());
    }
    template <std::size_t N>
    void LotText(char (&dest)[N]) {
        std::string payload;
        if (Line(51, &payload) == kStatusOk) CopyText(dest, payload);
    }

    // Port_ReadLegacyOverride.
    StatusCode Override(PortOverride* o) {
        std::string payload;
        const StatusCode status = Line(56, &payload);
        // The line is already consumed when its kind matched, so a null o skips the override.
        if (status != kStatusOk || !o) return status;
        Fields f(payload);
        const double value = f.Real();
        const double accrual = f.Real();
        const int manual = f.Int();
        // Three zeros mean no override, and the basis field behind them is not read: "0 0 0 1"
        // changes no basis.
        if (value == 0 && accrual == 0 && manual == 0) {
            o->value = o->accrual = 0;
            o->manual = 0;
            return kStatusOk;  // the bases stay
        }
        // One flag sets both bases: nonzero gives 1, zero or a missing field gives 3. "12.5 0 1"
        // therefore stores value 12.5, accrual 0, manual 1 and 3 for both bases.
        const int basis = f.Int() != 0 ? 1 : 3;
        o->value = value;
        o->accrual = accrual;
        o->manual = manual != 0 ? 1 : 0;
        o->value_basis = o->accrual_basis = basis;
        return kStatusOk;
    }

    // Port_ReadLegacyAction.
    StatusCode Action(PortAction* action) {
        std::string payload;
        // The version of this one record, not that of the file; the extra field and the override
        // below depend on it.
        int n = 0;
        const StatusCode status = Line(55, &payload, &n);
        if (status != kStatusOk) return status;
        Fields f(payload);
        // The fields must be taken in this order. "4:55:1 AB 100 36000 2 36500 Sold early" gives
        // number 1, identifier AB, shares "100", acquisition day 36000, kind sold, day 36500 and
        // the description "Sold early"; as its version is above 3, an override line may follow.
        action->number = f.Int();
        CopyText(action->identifier, f.Next());
        CopyText(action->shares, f.Next());
        action->acquisition_date = f.Int();
        const int code = f.Int();
        // Codes other than 2 and 3, a missing one included, count as held.
        action->kind = code == 2 ? kActionSold : code == 3 ? kActionDistributed : kActionHeld;
        action->date = f.Int();
        // Records of version 2 have one more field here; it is taken so that it does not end up in
        // the description.
        if (n == 2) (void)f.Next();
        // The description may contain blanks, so it is the rest of the line and not a single
        // field.
        CopyText(action->description, f.Rest());
        if (n > 3) (void)Override(&action->override);
        return kStatusOk;
    }

    // Reads one inventory: shares, a description from version 2, a line skipped in version 2
    // alone, an override from version 5, then actions. Nothing in the lines names the inventory,
    // so the caller's order decides which one is filled.
    void Inventory(LotInventory* inventory, bool is_alternate_kind) {
        LotText(inventory->shares);
        if (version >= 2) LotText(inventory->description);
        if (version == 2) (void)Line(52, nullptr);
        if (version >= 5) (void)Override(&inventory->override);
        (void)is_alternate_kind;
        // Ends at the first line that is not an action; Action leaves that line pending for
        // whoever reads next.
        for (;;) {
            // Zeroed for each record, so a field or override that one action lacks is not
            // inherited from the action before it.
            PortAction action{};
            if (Action(&action) != kStatusOk) break;
            // Without a list the action lines are still consumed, which keeps the reader in step
            // with the file.
            if (inventory->actions) List_AppendCopy(inventory->actions, &action, sizeof action);
        }
    }

    // Called after the identifier line of kind 50 has been taken. Several fields share a kind (51
    // for the texts, 53 for both number and legacy_code), so only the order of these calls tells
    // them apart.
    void Lot(PortLot* lot) {
        std::string payload;
        if (Line(53, &payload) == kStatusOk) lot->number = std::atoi(payload.c_str());
        Date(54, &lot->acquisition_date);
        LotText(lot->death.shares);
        if (version >= 2) LotText(lot->death.description);
        if (version >= 5) (void)Override(&lot->death.override);
        if (Line(52, &payload) == kStatusOk) lot->cost = std::strtod(payload.c_str(), nullptr);
        LotText(lot->description);
        if (Line(53, &payload) == kStatusOk) lot->legacy_code = std::atoi(payload.c_str());
        // Version 1 has these two values as numbers on lines of kind 52, while the lot's fields
        // are text, hence the conversion. From version 2 on they are text lines and are copied as
        // written.
        if (version == 1) {
            if (Line(52, &payload) == kStatusOk) {
                Str_Copy(lot->irs_value, Num_ToShortText(11, std::strtod(payload.c_str(), nullptr)),
                         sizeof lot->irs_value);
            }
            if (Line(52, &payload) == kStatusOk) {
                Str_Copy(lot->irs_accrual,
                         Num_ToShortText(11, std::strtod(payload.c_str(), nullptr)),
                         sizeof lot->irs_accrual);
            }
        } else {
            LotText(lot->irs_value);
            LotText(lot->irs_accrual);
        }
        // The three inventories consist of the same kinds of lines; swapping these calls would
        // fill the wrong ones without an error.
        Inventory(&lot->alternate, true);
        Inventory(&lot->distribution, true);
        Inventory(&lot->appraisal, true);
        // For files before version 6 the date stays 0, as Lot_Create left it.
        if (version >= 6) Date(54, &lot->basis_date);
    }
};

// The tags of the security part: what a line's payload fills in the record of its identifier and
// date.
enum LegacyTag : int {
    kLegacyFactor = 100,        // pool factor of age 0
    kLegacyCadRate = 101,       // CAD exchange rate of the date; the record is not touched
    kLegacySecType = 150,       // the next line is skipped
    kLegacyAccrualText = 151,   // generic accrual description
    kLegacyBondTerms = 152,     // dates, rate, frequency, status and pool type
    kLegacyDescription0 = 153,  // description lines
    kLegacyDescription1 = 154,
    kLegacyDescription2 = 155,
    kLegacyMarket = 156,  // market code, then name, source, income and CUSIP lines
    kLegacyLastQuote = 157,
    kLegacyNextQuote = 158,
    kLegacyClose = 159,
    kLegacyPaydown = 160,
    kLegacyGenericValue = 161,
    kLegacyGenericAccrual = 162,
    kLegacySplitDate = 163,
    kLegacySplitFactor = 164,
    kLegacyDividend0 = 165,  // dividend slots
    kLegacyDividend1 = 166,
    kLegacyDividend2 = 167,
    kLegacyDividend3 = 168,
};

// One line of the security part.
struct SecurityLine {
    std::string identifier;
    // 0 for the undated record of the identifier.
    DateSerial date = 0;
    int tag = 0;
    // Not interpreted here; it goes to Qsip_Merge with the record.
    int marker = 0;
    std::string payload;
};

// Cuts the line at its first five colons and drops the first part. "9:ABC:36000:159:1:36000 12.5"
// gives identifier ABC, date 36000, tag 159, marker 1 and the payload "36000 12.5"; colons in the
// payload stay.
SecurityLine SplitSecurityLine(std::string line) {
    if (line.size() > kSecurityLineMax) line.resize(kSecurityLineMax);
    SecurityLine out;
    std::string parts[5];
    std::size_t pos = 0;
    for (int i = 0; i < 5; ++i) {
        const std::size_t colon = line.find(':', pos);
        // With fewer than five colons the rest becomes the current part, and the later parts stay
        // empty and read as 0. Moving pos beyond the end tells the last step that there is no
        // payload.
        if (colon == std::string::npos) {
            parts[i] = line.substr(std::min(pos, line.size()));
            pos = line.size() + 1;
            break;
        }
        parts[i] = line.substr(pos, colon - pos);
        pos = colon + 1;
    }
    out.identifier = parts[1];
    out.date = std::atoi(parts[2].c_str());
    out.tag = std::atoi(parts[3].c_str());
    out.marker = std::atoi(parts[4].c_str());
    // pos equals the size when the line ends right after the fifth colon; substr accepts that and
    // gives an empty text.
    out.payload = pos <= line.size() ? line.substr(pos) : std::string();
    return out;
}

// Port_ReadLegacySecurities.
StatusCode ReadSecurities(List* securities, List* rates, LineFile& file, int version) {
    // One record serves as the work buffer for all lines and is freed by its holder on every
    // return.
    const QsipPtr holder = Qsip_Make();
    if (!holder) return kStatusNoMemory;
    Qsip* record = holder.get();
    // Currency and country set by the latest market line; 0 until the first one. Quotes, closes
    // and dividends do not state their currency and take it from here, so the order of the lines
    // matters.
    int default_currency = 0;
    int default_country = 0;
    std::string raw;
    // Takes a continuation line, of which only the payload counts: its identifier, date and tag
    // are not looked at.
    auto next_payload = [&file](std::string* payload) {
        std::string next;
        if (!file.Next(&next)) return false;
        *payload = SplitSecurityLine(next).payload;
        return true;
    };
    // A line goes through three steps: Qsip_Fetch with its identifier and date, the case of its
    // tag, which fills a few fields, and Qsip_Merge into the list. This lets one record be built
    // from many lines.
    while (file.Next(&raw)) {
        const SecurityLine line = SplitSecurityLine(raw);
        (void)Qsip_Fetch(record, securities, line.identifier.c_str(), line.date);
        if (record->currency == 0 && default_currency) record->currency = default_currency;
        if (record->country == 0 && default_country) record->country = default_country;
        Fields f(line.payload);
        std::string payload;
        switch (line.tag) {
            case kLegacyFactor:
                // Only age 0 comes from the file; the loop after the last line fills the older
                // ages from other records.
                record->factors[0] = f.Real();
                break;
            case kLegacyCadRate: {
                // The continue below leaves out Qsip_Merge, so a rate line does not create a
                // security record.
                const CurrRate rate{kCurrencyCad, line.date, f.Real()};
                (void)CurrRate_Store(&rate, rates);
                continue;
            }
            case kLegacySecType:
                record->sec_type = f.Int();
                (void)file.Next(&payload);
                break;
            case kLegacyAccrualText:
                Str_Copy(record->generic_accrual_text, line.payload.c_str(), 65);
                break;
            case kLegacyBondTerms:
                // The order of these calls is the order in the line; one field between frequency
                // and status is passed over.
                record->issue_date = f.Int();
                record->maturity_date = f.Int();
                record->call_date = f.Int();
                record->first_coupon_date = f.Int();
                record->rate = f.Real();
                record->frequency = f.Int();
                (void)f.Next();
                record->status = f.Int();
                record->pool_type = f.Int();
                break;
            case kLegacyDescription0:
            case kLegacyDescription1:
            case kLegacyDescription2:
                // The three tags are consecutive, so the difference is the index: tag 154 gives 1,
                // the second description line.
                CopyText(record->description[line.tag - kLegacyDescription0], line.payload);
                break;
            case kLegacyMarket: {
                const int code = f.Int();
                // These four codes select Canada and its dollar; any other code, also the 0 of an
                // empty payload, selects the United States.
                const bool canada = code == 14 || code == 19 || code == 30 || code == 31;
                default_currency = canada ? kCurrencyCad : kCurrencyUsd;
                default_country = canada ? kCountryCanada : kCountryUnitedStates;
                if (record->currency == 0) record->currency = default_currency;
                if (record->country == 0) record->country = default_country;
                (void)next_payload(&payload);
                // The lines after the market line are taken here by position, so the main loop
                // never sees them: one skipped, then name, source, income and possibly the CUSIP.
                // At the end of the file the remaining fields keep their values.
                if (next_payload(&payload)) CopyText(record->name, payload);
                if (next_payload(&payload)) CopyText(record->source, payload);
                if (next_payload(&payload)) record->income = std::strtod(payload.c_str(), nullptr);
                // The version has to be tested first: in an older file next_payload would swallow
                // a line that belongs to the next step of the main loop.
                if (version == 7 && next_payload(&payload)) CopyText(record->cusip, payload);
                break;
            }
            case kLegacyLastQuote:
            case kLegacyNextQuote: {
                QsipQuote& quote =
                    line.tag == kLegacyLastQuote ? record->price.last : record->price.next;
                quote.date = f.Int();
                quote.low = f.Real();
                quote.high = f.Real();
                quote.kind = f.Int();
                quote.split_factor = f.Real();
                quote.mode = 0;
                // Both quotes share this currency, and only a last-quote line sets it.
                if (line.tag == kLegacyLastQuote) record->price.currency = default_currency;
                break;
            }
            case kLegacyClose:
                record->close.date = f.Int();
                record->close.price = f.Real();
                record->close.currency = default_currency;
                break;
            case kLegacyPaydown:
                record->paydown = f.Real();
                break;
            case kLegacyGenericValue:
                record->generic_value = f.Real();
                break;
            case kLegacyGenericAccrual:
                record->generic_accrual = f.Real();
                // Works only when the type line of the security came earlier, since sec_type is
                // read from the record. A zero accrual of a unit trust becomes -1; other values
                // stay.
                if (record->sec_type == kSecTypeUnitTrust && record->generic_accrual == 0) {
                    record->generic_accrual = -1;
                }
                break;
            case kLegacySplitDate:
                record->split_date = f.Int();
                break;
            case kLegacySplitFactor:
                record->split_factor = f.Real();
                break;
            case kLegacyDividend0:
            case kLegacyDividend1:
            case kLegacyDividend2:
            case kLegacyDividend3: {
                // Tags 165 to 168 select slots 0 to 3, so tag 167 fills the third dividend.
                QsipDividend& d = record->dividends[line.tag - kLegacyDividend0];
                d.date = f.Int();
                d.ex_date = f.Int();
                d.record_date = f.Int();
                d.pay_date = f.Int();
                d.amount = f.Real();
                d.principal = f.Real();
                d.kind = f.Int();
                d.split_factor = f.Real();
                d.currency = default_currency;
                break;
            }
            // An unknown tag fills nothing, yet its record still goes through Qsip_Merge.
            default:
                break;
        }
        // Any failure of the merge is reported as lack of memory and ends the read; what earlier
        // lines added stays in the list.
        if (Qsip_Merge(record, securities, line.marker) != kStatusOk) return kStatusNoMemory;
    }

    // Old files kept one factor per month on a record dated the first of the month.
    for (Qsip* r : List_Items<Qsip>(securities)) {
        // An undated record has no month to count back from.
        if (r->date == 0) continue;
        for (int age = 0; age < 3; ++age) {
            if (r->factors[age] != 0) continue;
            // For a record of 15 March, age 0 looks at 1 March, age 1 at 1 February and age 2 at 1
            // January. A factor the record already has was skipped above, and only a positive one
            // is taken over, straight into the listed record.
            const DateSerial month = Date_FirstOfMonth(Date_AddMonths(r->date, -age, false));
            (void)Qsip_Fetch(record, securities, r->identifier, month);
            if (record->factors[0] > 0) r->factors[age] = record->factors[0];
        }
    }
    return kStatusOk;
}

// Lot_Destroy nulls just the loop's copy of the pointer, so the list must be cleared right after,
// before anyone follows its entries.
void FreeLots(Portfolio* p) {
    for (PortLot* lot : List_Items<PortLot>(p->lots)) (void)Lot_Destroy(&lot);
    List_Clear(p->lots);
}

// A lot number is at least 1, and the portfolio file reads a lower one as 1: a lot numbered
// below 1 takes the lowest number no other lot has, in file order, so that saving the portfolio
// keeps every number and gives no two lots the same one.
void NumberLotsBelowOne(Portfolio* p) {
    const std::vector<PortLot*> lots = List_Items<PortLot>(p->lots);
    std::unordered_set<int> used;
    // Numbers in use are collected over the whole list first, so that no lot is given a number
    // that a later lot already has.
    for (const PortLot* lot : lots) {
        if (lot->number >= 1) used.insert(lot->number);
    }
    // Never goes back, since everything below it is taken. Lots numbered 0, 2, 0, 1 become 3, 2,
    // 4, 1.
    int next = 1;
    for (PortLot* lot : lots) {
        if (lot->number >= 1) continue;
        while (used.contains(next)) ++next;
        // Logged before the assignment, while the lot still has its old number.
        Log_Write(3, "PORT READ: Lot %d of \"%s\" is numbered %d", lot->number, lot->identifier,
                  next);
        lot->number = next;
        used.insert(next);
    }
}

// ---------------------------------------------------------------------------------------------
// Values the portfolio file cannot carry as the legacy file holds them are settled when the legacy
// file is read, each with a log line: the portfolio as read is then the one every save keeps.

bool Writable(DateSerial date) {
    // 0 means no date and can be written; for any other day an empty text from Date_Format means
    // that it cannot.
    return date == 0 || !Date_Format(date, kDateYyyymmdd).empty();
}

// A date no file can write (a day serial outside years 1 to 9999) becomes no date.
void SettleDate(DateSerial* date, const char* what, const char* owner) {
    if (Writable(*date)) return;
    Log_Write(3, "PORT READ: %s: %s %d is no date, left out", owner, what, *date);
    *date = 0;
}

// Control characters other than tab, line feed and carriage return: no XML file can hold them.
bool DropUnwritable(char* text) {
    // Compacts the text in place: kept never passes n, so no byte is overwritten before it is
    // read. "A", the byte 1 and "B" become "AB" with kept 2 and n 3, and the result is true
    // because something was dropped.
    std::size_t kept = 0;
    std::size_t n = 0;
    for (; text[n]; ++n) {
        // As a signed char, a byte from 0x80 on would be negative and be dropped as a control
        // character.
        const auto byte = static_cast<unsigned char>(text[n]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') continue;
        text[kept++] = text[n];
    }
    text[kept] = '\0';
    return kept < n;
}

// The owner only appears in log lines. Texts are filtered before the shares are tested, so shares
// made of control characters alone also end up as "1".
void SettleActions(List* actions, const std::string& owner) {
    for (PortAction* action : List_Items<PortAction>(actions)) {
        DropUnwritable(action->identifier);
        DropUnwritable(action->shares);
        DropUnwritable(action->description);
        DropUnwritable(action->other);
        SettleDate(&action->date, "action date", owner.c_str());
        SettleDate(&action->acquisition_date, "action acquisition date", owner.c_str());
        // An action's shares are never empty: a file read back gives 1 for them.
        if (action->shares[0] == '\0') {
            Log_Write(3, "PORT READ: %s: an action without shares, 1 used", owner.c_str());
            CopyText(action->shares, "1");
        }
    }
}

void SettleLot(PortLot* lot) {
    if (DropUnwritable(lot->identifier))
        Log_Write(3, "PORT READ: Lot %d: control characters left out of its identifier",
                  lot->number);
    // Built after the identifier was filtered, because it goes into the log lines below. It also
    // contains the number, which is why lots are renumbered before they are settled.
    const std::string owner = "Lot " + std::to_string(lot->number) + " (" + lot->identifier + ")";
    SettleDate(&lot->acquisition_date, "acquisition date", owner.c_str());
    SettleDate(&lot->basis_date, "basis date", owner.c_str());
    // Texts keep what a file can hold: a text of control characters alone is empty at once,
    // not only after the first save.
    for (char* text : {lot->description, lot->gift_basis, lot->irs_value, lot->irs_accrual})
        DropUnwritable(text);
    for (LotInventory* inventory :
         {&lot->death, &lot->alternate, &lot->distribution, &lot->appraisal}) {
        DropUnwritable(inventory->shares);
        DropUnwritable(inventory->description);
    }
    // The date-of-death inventory is absent here because it has no action list.
    for (LotInventory* inventory : {&lot->alternate, &lot->distribution, &lot->appraisal})
        SettleActions(inventory->actions, owner);
    // Date-of-death shares are never empty: a file read back gives 1 for them.
    if (lot->death.shares[0] == '\0') {
        Log_Write(3, "PORT READ: %s: no date-of-death shares, 1 used", owner.c_str());
        CopyText(lot->death.shares, "1");
    }
}

// false for a record to drop: a dated record whose own date no file can write, or a second
// undated record of an identifier (the file has one security element per identifier).
bool SettleRecord(Qsip* r, std::unordered_set<std::string>* undated) {
    // Comes first: both the log texts and the search for a second undated record need the
    // identifier in its final form.
    if (DropUnwritable(r->identifier))
        Log_Write(3, "PORT READ: Security %s: control characters left out of its identifier",
                  r->identifier);
    for (char* text : {r->cusip, r->name, r->description[0], r->description[1], r->description[2],
                       r->source, r->note, r->generic_accrual_text})
        DropUnwritable(text);
    for (QsipDividend& d : r->dividends) DropUnwritable(d.note);
    for (QsipResearch* item : List_Items<QsipResearch>(r->research)) {
        // The type and text of a research item may be null.
        if (item->type) DropUnwritable(item->type);
        if (item->text) DropUnwritable(item->text);
    }
    const std::string owner = std::string("Security ") + r->identifier;
    // Two identifiers that differed only in control characters are equal by now. The insert fails
    // for one already present, so the first undated record in list order is kept.
    if (r->date == 0 && !undated->insert(r->identifier).second) {
        Log_Write(3, "PORT READ: %s: a second undated record, left out", owner.c_str());
        return false;
    }
    if (!Writable(r->date)) {
        Log_Write(3, "PORT READ: %s: a record of day %d, no date, left out", owner.c_str(),
                  r->date);
        return false;
    }
    // Unlike the record's own date, an unwritable date inside it does not cost the record; it is
    // just set to 0.
    for (DateSerial* date : {&r->issue_date, &r->maturity_date, &r->call_date,
                             &r->first_coupon_date, &r->prev_coupon_date, &r->split_date,
                             &r->price.last.date, &r->price.next.date, &r->close.date})
        SettleDate(date, "date", owner.c_str());
    for (QsipDividend& d : r->dividends)
        for (DateSerial* date : {&d.date, &d.ex_date, &d.record_date, &d.pay_date})
            SettleDate(date, "dividend date", owner.c_str());
    for (QsipResearch* item : List_Items<QsipResearch>(r->research))
        SettleDate(&item->date, "research date", owner.c_str());
    return true;
}

// Whether a history record of the type and dates reads back from a portfolio file.
bool HistoryKept(const PortHistory& h) {
    // The first group needs one date, the second both, and a type outside the two groups is not
    // kept. The run date has no say.
    switch (h.type) {
        case kReportDeath:
        case kReportBasis:
        case kReportGift:
        case kReportDeathClose:
            return h.date1 != 0;
        case kReportAlternate:
        case kReportDistribution:
        case kReportAppraisal:
        case kReportResearchDeath:
        case kReportResearchAlternate:
            return h.date1 != 0 && h.date2 != 0;
        default:
            return false;
    }
}

// Needs the finished portfolio: it may change identifiers and delete records, so it runs after the
// security part is read and the lots are numbered.
void SettleValues(Portfolio* p) {
    for (char* text : {p->name, p->account, p->extra, p->passthrough, p->note, p->titles[0],
                       p->titles[1], p->titles[2]})
        DropUnwritable(text);
    SettleDate(&p->date, "date of death", "Portfolio");
    SettleDate(&p->distribution_date, "distribution date", "Portfolio");
    SettleDate(&p->appraisal_date, "appraisal date", "Portfolio");
    for (PortLot* lot : List_Items<PortLot>(p->lots)) SettleLot(lot);
    void* item = nullptr;
    // Identifiers may change here: the records' index by key is built again at the next look-up.
    (void)List_SetHash(p->securities, nullptr);
    std::unordered_set<std::string> undated;
    // The loop advances in two ways: List_Next after a kept record, List_Current after a deleted
    // one, because the cursor then already stands on the following record and List_Next would skip
    // it. The loops over rates and history work the same way.
    for (int more = List_First(p->securities, &item); more == 1;) {
        auto* record = static_cast<Qsip*>(item);
        if (SettleRecord(record, &undated)) {
            more = List_Next(p->securities, &item);
            continue;
        }
        (void)Qsip_Free(&record);
        (void)List_DeleteCurrent(p->securities);
        more = List_Current(p->securities, &item);
    }
    for (int more = List_First(p->rates, &item); more == 1;) {
        const auto* rate = static_cast<const CurrRate*>(item);
        if (Writable(rate->date)) {
            more = List_Next(p->rates, &item);
            continue;
        }
        Log_Write(3, "PORT READ: A rate of day %d, no date, left out", rate->date);
        (void)List_DeleteCurrent(p->rates);
        more = List_Current(p->rates, &item);
    }
    // A record that became the same as an earlier one is kept once, as History_Add keeps it.
    std::unordered_set<std::string> seen;
    for (int more = List_First(p->history, &item); more == 1;) {
        auto* history = static_cast<PortHistory*>(item);
        // The dates are settled before the test, so a date that cannot be written counts as
        // missing there.
        SettleDate(&history->date1, "first date", "History");
        SettleDate(&history->date2, "second date", "History");
        SettleDate(&history->run_date, "run date", "History");
        // Type and both dates make the key, such as "1:36000:36180"; the colons keep neighbouring
        // numbers apart. The run date is left out, so a repeat with another run date is a
        // duplicate and the earlier record stays.
        const std::string key = std::to_string(history->type) + ":" +
                                std::to_string(history->date1) + ":" +
                                std::to_string(history->date2);
        if (HistoryKept(*history) && seen.insert(key).second) {
            more = List_Next(p->history, &item);
            continue;
        }
        Log_Write(3, "PORT READ: History of type %d without the dates it needs, left out",
                  history->type);
        (void)List_DeleteCurrent(p->history);
        more = List_Current(p->history, &item);
    }
}

}  // namespace

StatusCode Port_ReadLegacy(Portfolio* p, const char* path) {
    if (!p || !path) return kStatusBadArgument;
    std::FILE* stream = plat::OpenLockedForRead(path, plat::LockMode::kExclusive);
    // Called directly after the open, whose errno it still needs; true stands for the exclusive
    // lock requested above.
    if (!stream) return Port_OpenFailure(path, true);
    // Owns the stream from here on, so each return below closes the file and gives up its lock.
    LineFile file(stream);
    Reader r{file};

    std::string payload;
    // A first line of another kind gives -1, the case without version information; a payload that
    // is no number gives 0 and is refused as version 0.
    r.version = r.Line(1, &payload) == kStatusOk ? std::atoi(payload.c_str()) : -1;
    // The portfolio has not been touched yet, so a refused file leaves it as it was.
    if (r.version < 1 || r.version > 7) {
        if (r.version == -1) {
            Status_SetMessage("File has no version information");
        } else if (r.version == 99) {
            Status_SetMessage("File is corrupt!  Please contact %s at %s or %s for help",
                              kMakerCompany, kMakerPhone,
                              *kMakerMail ? kMakerMail : kMakerWebAddress);
        } else {
            Status_SetMessage("File is version %d, which this version of %s cannot open", r.version,
                              Appl_GetShortName());
        }
        return kStatusAppError;
    }
    Log_Write(3, "PORT READ: Old format version %d", r.version);

    r.Text(p->name);
    for (auto& title : p->titles) r.Text(title);
    if (r.version <= 3) {
        std::string note;
        // Up to version 3 the note takes 17 lines. Empty ones are dropped and the others each get
        // a line feed, so "a", an empty line and "b" become two lines.
        for (int i = 0; i < 17; ++i) {
            if (r.Line(2, &payload) == kStatusOk && !payload.empty()) note += payload + "\n";
        }
        CopyText(p->note, note);
    } else if (r.Line(2, &payload) == kStatusOk) {
        // From version 4 on the note is a single line, with "|" in place of each line feed.
        CopyText(p->note, Str_ReplaceAll(payload.c_str(), "|", "\n"));
    }
    if (r.version >= 5) r.Text(p->account);
    r.Date(3, &p->date);
    r.Date(3, &p->distribution_date);
    r.Date(3, &p->appraisal_date);
    // Holds for files before version 6 and for later ones without a line of kind 5.
    p->date_mode = kDateModePricing;
    if (r.version >= 6) {
        (void)r.Line(3, nullptr);
        if (r.Line(5, &payload) == kStatusOk) p->date_mode = std::atoi(payload.c_str());
    }
    while (r.Line(4, &payload) == kStatusOk) {
        // The file has the run date before the two dates, History_Add wants it after them. The
        // fields go into variables first because C++ does not fix the order in which call
        // arguments are evaluated.
        Fields f(payload);
        const auto type = static_cast<ReportType>(f.Int());
        const DateSerial run = f.Int();
        const DateSerial date1 = f.Int();
        const DateSerial date2 = f.Int();
        (void)History_Add(type, date1, date2, run, p);
    }

    // The lots of the file replace those the portfolio had.
    FreeLots(p);
    // Ends at the first line that does not start a lot, normally the beginning of the security
    // part, or at an empty identifier.
    while (r.Line(50, &payload) == kStatusOk && !payload.empty()) {
        PortLot* lot = nullptr;
        if (Lot_Create(&lot) != kStatusOk) return kStatusNoMemory;
        CopyText(lot->identifier, payload);
        r.Lot(lot);
        // List_Append reports success as 1, not 0. Port_AddLot would not do here, as it refuses a
        // number already present and the numbers are only put right after the last lot. Until the
        // append succeeds the lot belongs to this function, which must free it.
        if (List_Append(p->lots, lot) != 1) {
            (void)Lot_Destroy(&lot);
            return kStatusNoMemory;
        }
    }

    // Consumes the rest of the file, so it has to come after everything in the portfolio part. On
    // failure the portfolio keeps what was read so far, but not the new path.
    const StatusCode status = ReadSecurities(p->securities, p->rates, file, r.version);
    if (status != kStatusOk) return status;
    // Up to version 3 the numbers in the file are ignored and the lots are counted 1, 2, 3 in file
    // order; later versions keep theirs from 1 up.
    if (r.version <= 3) {
        int number = 1;
        for (PortLot* lot : List_Items<PortLot>(p->lots)) lot->number = number++;
    } else {
        NumberLotsBelowOne(p);
    }
    SettleValues(p);
    // Only a file read whole names the portfolio.
    Str_Copy(p->path, path, sizeof p->path);
    return kStatusOk;
}
