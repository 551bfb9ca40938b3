/*
 * Rates each lot of a portfolio for the grid: its pricing on two dates, doubtful entries, a
 * repeated identifier and a name still to be looked up. CheckLot stores the results in the lot
 * itself; UpdateRows runs it over the whole list with temporary caches, UpdateLotRow for one row,
 * and both end in SummarizeLots, which folds the stored results together. CountIdentifiers must
 * have filled its table beforehand, since the duplicate test only reads it. Name requests leave as
 * text through sink_.
 */
#include "valuation/core/lot_check.h"

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/calendar.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "reports/report_gate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kTypeTextShares = 16;
constexpr int kTypeText = 15;
constexpr int kTypeMortgage = 6;
constexpr const char* kUnknownNames[] = {
    "Unknown Identifier",  "Unknown Cryptocurrency", "Unknown Currency", "Unknown Commodity",
    "Unknown Pool Number", "Unknown ISIN",           "Unknown SEDOL",    "Unknown CUSIP"};

// Urgency ranks: higher wins.
int StatusRank(int status) {
    // The ranks are kept apart from the enum's own values so that merging does not depend on their
    // numbering; a status not listed ranks 0 and cannot displace a ranked one.
    switch (status) {
        case kPriceNotEvaluated:
            return 5;
        case kPriceNotPriced:
            return 4;
        case kPriceUser:
            return 3;
        case kPriceOffTradingDays:
            return 2;
        case kPricePriced:
            return 1;
        default:
            return 0;
    }
}

int ExtractionRank(int state) {
    switch (state) {
        case kExtractionFailed:
            return 3;
        case kExtractionPending:
            return 2;
        case kExtractionBilled:
            return 1;
        default:
            return 0;
    }
}

double SharesOf(const char* text) {
    // Null, empty and non-numeric text all give 0, which the callers treat as no shares.
    return text && *text ? std::strtod(text, nullptr) : 0.0;
}

// Fetches into a reused record (the record index makes each look-up one probe).
const Qsip& Fetch(Qsip* out, Portfolio* portfolio, const char* identifier, DateSerial date) {
    (void)Qsip_Fetch(out, portfolio->securities, identifier, date);
    return *out;
}

QsipPtr& Scratch() {
    // One record per thread is made on first use and reused. Each Fetch overwrites it, so a
    // reference from an earlier Fetch must not be used for the old contents.
    thread_local QsipPtr record = Qsip_Make();
    return record;
}

DateSerial ReportDate(const Portfolio* portfolio, int type) {
    DateSerial date = 0;
    // A failed look-up becomes 0, the same value as no date, and callers test for that where it
    // matters.
    if (Port_ReportDate(portfolio, static_cast<ReportType>(type), &date) != kStatusOk) return 0;
    return date;
}

void AppendOnce(std::string* text, const char* warning) {
    // Several entries of a lot can break the same rule; the substring test keeps a single copy of
    // its text.
    if (text->find(warning) == std::string::npos) text->append(warning);
}

}  // namespace

int LotStatus_Merge(int current, int next) {
    // kPriceNone means nothing gathered yet, so the first status is taken as it is. After that a
    // tie keeps the current one: priced merged with user gives user (3 over 1), and user merged
    // with priced stays user.
    if (current == kPriceNone) return next;
    return StatusRank(next) > StatusRank(current) ? next : current;
}

int Extraction_Merge(int current, int next) {
    return ExtractionRank(next) > ExtractionRank(current) ? next : current;
}

bool IsUnknownSecurityName(std::string_view name) {
    for (const char* unknown : kUnknownNames)
        if (name == unknown) return true;
    return false;
}

// ---- IdentifierCountTable -------------------------------------------------------------------

int IdentifierCountTable::Add(std::string_view identifier) {
    if (identifier.empty()) return 0;
    // A new identifier starts at 0, so the first call returns 1 and a result above 1 means a
    // duplicate. Empty identifiers are not counted, so blank rows are not each other's duplicates.
    return ++counts_[std::string(identifier)];
}

int IdentifierCountTable::Release(std::string_view identifier) {
    if (identifier.empty()) return 0;
    // An identifier not in the table is entered with 1 and drops to 0 at once. Entries that reach
    // 0 stay in the table, so Get then returns 0 and not its absent value.
    auto [it, added] = counts_.try_emplace(std::string(identifier), 1);
    return --it->second;
}

int IdentifierCountTable::Get(std::string_view identifier, int absent) const {
    auto it = counts_.find(std::string(identifier));
    return it == counts_.end() ? absent : it->second;
}

// ---- the check ------------------------------------------------------------------------------

void LotChecker::CountIdentifiers() {
    // The table is rebuilt from nothing, so counts of a previous portfolio or of removed lots do
    // not linger.
    counts_.Clear();
    if (!portfolio_) return;
    for (PortLot* lot : List_Items<PortLot>(portfolio_->lots)) counts_.Add(lot->identifier);
}

bool LotChecker::Evaluated(int type) {
    // UpdateRows asks once for the first status's type (slot 0) and the alternate date (1).
    const int slot = type == FirstStatusType() ? 0 : type == kReportAlternate ? 1 : -1;
    // A negative slot means no stored answer. UpdateRows fills both slots for its pass; outside
    // it, the history is searched on each call.
    if (slot >= 0 && evaluated_[slot] >= 0) return evaluated_[slot] != 0;
    DateSerial date1 = 0;
    DateSerial date2 = 0;
    // Without usable dates no evaluation can be searched for, so the type counts as not evaluated.
    if (ReportDates(type, &date1, &date2) != kStatusOk) return false;
    return History_Find(static_cast<ReportType>(type), date1, date2, portfolio_) == kStatusOk;
}

StatusCode LotChecker::ReportDates(int type, DateSerial* date1, DateSerial* date2) {
    return Report_GetDates(date1, date2, static_cast<ReportType>(type), portfolio_);
}

DateSerial LotChecker::NameRequestDate() {
    return ReportDate(portfolio_, FirstStatusType());
}

int LotChecker::TextStatus(const Qsip& record, bool cash_test) {
    // An unknown name alone is not enough: a generic value or accrual other than zero shows that
    // figures were supplied, and the record then goes on to the tests below.
    if (IsUnknownSecurityName(record.name) && record.generic_value == 0 &&
        record.generic_accrual == 0)
        return kPriceNotPriced;
    if (cash_test) return Ident_IsCash(record.cusip) == kStatusOk ? kPricePriced : kPriceUser;
    return kPriceUser;
}

bool LotChecker::TradingDay(const Qsip& record, DateSerial day) {
    if (!trading_) return Cal_IsTradingDay(&record, day) != 0;
    // Records that agree in type, country and source share one answer per day. If the calendar
    // test comes to depend on another field of the record, that field must join this key.
    std::string key = std::to_string(record.sec_type) + "/" + std::to_string(record.country) + "/" +
                      std::to_string(day) + "/" + record.source;
    auto it = trading_->find(key);
    if (it != trading_->end()) return it->second;
    const bool open = Cal_IsTradingDay(&record, day) != 0;
    trading_->emplace(std::move(key), open);
    return open;
}

int LotChecker::QuoteStatus(const Qsip& record, DateSerial date) {
    // The trading days around the date: the latest on or before it, the earliest on or after.
    DateSerial before = date;
    // The walk stops after 30 days, so a calendar without open days cannot loop forever; on a
    // trading day both walks stay on the date itself.
    for (int i = 0; i < 30 && !TradingDay(record, before); ++i) --before;
    DateSerial after = date;
    for (int i = 0; i < 30 && !TradingDay(record, after); ++i) ++after;
    // For a Sunday between an open Friday and an open Monday, a last quote of Friday and a next
    // one of Monday count as priced, while a last quote of Thursday is off the trading days. A
    // next date of 0 means there is none and is not held against the record.
    if (record.price.last.date < before ||
        (record.price.next.date != 0 && record.price.next.date > after))
        return kPriceOffTradingDays;
    return kPricePriced;
}

int LotChecker::DeathStatus(PortLot* lot) {
    // A manual price wins before anything is looked up, so it shows as user-priced even if the
    // report was not evaluated.
    if (lot->death.override.manual) return kPriceUser;
    if (!Evaluated(FirstStatusType())) return kPriceNotEvaluated;
    const DateSerial death = ReportDate(portfolio_, FirstStatusType());
    const Qsip& record = Fetch(Scratch().get(), portfolio_, lot->identifier, death);
    if (record.sec_type == kTypeTextShares) return TextStatus(record, true);
    if (record.sec_type == kTypeText) return TextStatus(record, false);
    // Type and currency must both be set before the price means anything: a zero low is then a
    // missing price, whereas without them the lot counts as not evaluated.
    if (record.sec_type != 0 && record.price.currency != 0) {
        if (record.price.last.low == 0) return kPriceNotPriced;
        return QuoteStatus(record, death);
    }
    return kPriceNotEvaluated;
}

int LotChecker::AlternateStatus(PortLot* lot) {
    const bool evaluated = Evaluated(kReportAlternate);
    const DateSerial death = ReportDate(portfolio_, kReportDeath);
    int status = kPriceNone;
    InventoryEdit entry{};
    // Entries are read by rising index until the call fails, and the most urgent status among them
    // becomes the lot's. Entries without a status, such as those with zero shares, do not take
    // part in the merge.
    for (int n = 0; Lot_GetInventory(lot, portfolio_, kReportAlternate, n, &entry) == kStatusOk;
         ++n) {
        int entry_status = kPriceNone;
        if (entry.override.manual) {
            entry_status = kPriceUser;
        } else if (evaluated) {
            Qsip* scratch = Scratch().get();
            Fetch(scratch, portfolio_, entry.identifier, entry.date);
            // The type is copied because the second Fetch below overwrites the same record.
            const int type = scratch->sec_type;
            if (type >= 7 && type <= 9) {
                // Bills and savings bonds: the first entry alone, priced at the date of death.
                if (n > 0) break;
                Fetch(scratch, portfolio_, entry.identifier, death);
            }
            const Qsip& record = *scratch;
            if (type == kTypeText || type == kTypeTextShares) {
                entry_status = TextStatus(record, false);
            } else if (type != 0 && SharesOf(entry.shares) != 0) {
                if (record.price.last.low == 0)
                    entry_status =
                        record.price.currency != 0 ? kPriceNotPriced : kPriceNotEvaluated;
                else
                    entry_status = QuoteStatus(record, entry.date);
            }
        }
        if (entry_status != kPriceNone) status = LotStatus_Merge(status, entry_status);
    }
    // If no entry produced a status, for instance because the report was not evaluated and nothing
    // is manual, the lot counts as not evaluated.
    return status == kPriceNone ? kPriceNotEvaluated : status;
}

// Gathers the warnings of the lot's entries on three pages into one text, each warning once
// however many entries raise it; the date rules apply to the alternate date alone.
std::string LotChecker::InventoryWarnings(PortLot* lot) {
    std::string text;
    const DateSerial death = ReportDate(portfolio_, kReportDeath);
    const DateSerial alternate = ReportDate(portfolio_, kReportAlternate);
    InventoryEdit entry{};
    for (int kind : {kReportAlternate, kReportAppraisal, kReportDistribution}) {
        for (int n = 0; Lot_GetInventory(lot, portfolio_, static_cast<ReportType>(kind), n,
                                         &entry) == kStatusOk;
             ++n) {
            if (SharesOf(entry.shares) == 0 && !Inv_IsHeldKind(entry.kind))
                AppendOnce(&text,
                           "An Adjusted Inventory item has shares/par of zero before the "
                           "valuation date.\r\n");
            // The date checks need a date of death to measure against.
            if (kind == kReportAlternate && death != 0) {
                // The limits themselves are allowed. An entry without a date holds 0 and so falls
                // before the date of death.
                if (entry.date < death || entry.date > alternate)
                    AppendOnce(&text, "An Adjusted Inventory item has an out-of-range date.\r\n");
                // Entry 0 must have been acquired by the date of death, and a missing date (0)
                // passes. Later entries must, when dated, lie between the date of death and the
                // alternate date.
                if (n == 0 && entry.acquisition_date > death)
                    AppendOnce(&text, "The lot has an out-of-range acquisition date.\r\n");
                if (n > 0 && entry.acquisition_date != 0 &&
                    (entry.acquisition_date < death || entry.acquisition_date > alternate))
                    AppendOnce(&text,
                               "An Adjusted Inventory item has an out-of-range acquisition "
                               "date.\r\n");
            }
            if (entry.override.manual && entry.override.value == 0 && entry.override.accrual == 0)
                AppendOnce(&text,
                           "An Adjusted Inventory item has a user-defined accraul and value both "
                           "set to zero.");
        }
    }
    return text;
}

std::string LotChecker::ParWarnings(PortLot* lot, const Qsip& record) {
    std::string text;
    const double shares = SharesOf(lot->death.shares);
    // An exact multiple of 1000 is taken as a face amount, anything else as remaining principal.
    // With the setting nonzero, 25000 draws the first warning; with it 0, 18342.17 draws the
    // second.
    const bool thousands = std::fmod(shares, 1000.0) == 0;
    if (record.sec_type == kTypeMortgage) {
        const int principal = Setting_GetInt("Calc", "Mortgage Input");
        if (thousands && principal != 0)
            text += "Par value is not remaining principal, as Methodogy option expects.\r\n";
        if (!thousands && principal == 0)
            text += "Par value is not face-amount, as Methodogy option expects.\r\n";
    }
    // Par has to be at least 1000 and a multiple of 100: 500 and 1050 both warn, 1100 does not.
    // This test is independent of the mortgage one, so both texts can appear.
    if (Qsip_IsFixedIncome(&record) == kStatusOk &&
        (shares < 1000 || std::fmod(shares, 100.0) != 0))
        text += "Fixed-income security entered as shares instead of par.\r\n";
    return text;
}

PortLot* LotChecker::NamedTwin(const PortLot* lot) {
    // During a full pass the index answers with one probe in place of a walk over all lots. It may
    // return the lot itself, which is why CheckName compares the two.
    if (named_) {
        auto it = named_->find(lot->identifier);
        return it == named_->end() ? nullptr : it->second;
    }
    for (PortLot* other : List_Items<PortLot>(portfolio_->lots))
        if (other != lot && other->name[0] && std::strcmp(other->identifier, lot->identifier) == 0)
            return other;
    return nullptr;
}

// Settles the lot's name in three steps: borrow it from a lot with the same identifier, else ask
// for a look-up when neither lot nor record has one, else take over the record's name.
// lookup_state guards the first two, so a lot already queued or settled is not asked for again.
void LotChecker::CheckName(PortLot* lot, const Qsip& record) {
    if (lot->lookup_state == kLookupIdle && !lot->name[0] && !record.name[0] &&
        lot->identifier[0]) {
        if (PortLot* twin = NamedTwin(lot); twin && twin != lot) {
            Str_Copy(lot->name, twin->name, sizeof lot->name);
            // Leaving the idle state here also keeps the next block from sending a request for the
            // borrowed name.
            lot->lookup_state = kLookupFromRecord;
        }
    }
    // Nothing is to be copied when the record has no name or the same one; what remains is whether
    // a request is needed.
    if (!record.name[0] || std::strcmp(record.name, lot->name) == 0) {
        if (lot->lookup_state != kLookupIdle || lot->name[0] || !lot->identifier[0]) return;
        if (!Setting_GetBool("Input", "Show Name")) return;
        // An error code in place of an identifier cannot be looked up, so it is marked unknown
        // without a request.
        if (Ident_IsErrorCode(lot->identifier) == kStatusOk) {
            lot->lookup_state = kLookupUnknownIdentifier;
            return;
        }
        lot->lookup_state = kLookupQueued;
        DateSerial date = NameRequestDate();
        if (date == 0) date = Date_Today();
        const std::string request = std::string(lot->identifier) + "-" + Date_Format(date, 2);
        // Only the latest request is remembered, so neighbouring rows with the same identifier
        // send one between them. The suppressed lot still counts as queued.
        if (request != last_request_) {
            if (sink_) sink_(request);
            last_request_ = request;
        }
        return;
    }
    if (IsUnknownSecurityName(record.name)) {
        lot->lookup_state = kLookupUnknownIdentifier;
        // The placeholder must not remain as a name, or other lots with this identifier could
        // borrow it.
        lot->name[0] = '\0';
    } else {
        lot->lookup_state = kLookupFromRecord;
        Str_Copy(lot->name, record.name, sizeof lot->name);
    }
    // Later lots of the same pass can then borrow this name. try_emplace keeps the first lot
    // entered for an identifier.
    if (named_ && lot->name[0]) named_->try_emplace(lot->identifier, lot);
}

void LotChecker::CheckLot(PortLot* lot) {
    if (!lot || !portfolio_) return;
    // All results are reset first, so a warning whose cause has gone does not survive from the
    // previous check.
    lot->price_status_death = kPriceNone;
    lot->price_status_alternate = kPriceNone;
    lot->inventory_warning.clear();
    lot->par_warning.clear();
    lot->duplicate.clear();
    lot->price_status_death = DeathStatus(lot);
    lot->price_status_alternate = AlternateStatus(lot);
    lot->inventory_warning = InventoryWarnings(lot);
    // The static record (date 0) serves the par rules and the name; read in place.
    static const Qsip kNoRecord{};
    const Qsip* found = Qsip_Find(portfolio_->securities, lot->identifier, 0);
    // A missing record is replaced by an empty one with type 0 and no name, which spares the rules
    // a null test and lets CheckName request the name.
    const Qsip* record = found ? found : &kNoRecord;
    lot->par_warning = ParWarnings(lot, *record);
    // Both lots of a pair are marked, as the count of 2 belongs to the identifier and not to a
    // row.
    if (counts_.Get(lot->identifier) > 1 && Setting_GetBool("Input", "Duplicate Cusip Color"))
        lot->duplicate = "Identifier appears multiple times.";
    CheckName(lot, *record);
}

void LotChecker::UpdateRows() {
    // Forgetting the last request lets this pass send one that equals the last of the previous
    // pass.
    ForgetLastRequest();
    if (portfolio_) {
        std::unordered_map<std::string, PortLot*> named;
        const std::vector<PortLot*> lots = List_Items<PortLot>(portfolio_->lots);
        for (PortLot* lot : lots)
            if (lot->name[0]) named.try_emplace(lot->identifier, lot);
        std::unordered_map<std::string, bool> trading;
        // The two maps live only in this block, so the members must point to them just for the
        // pass and be cleared before the block ends.
        named_ = &named;
        trading_ = &trading;
        // Both slots are still -1 here, so these calls really search; the lots then reuse the
        // answers.
        evaluated_[0] = Evaluated(FirstStatusType()) ? 1 : 0;
        evaluated_[1] = Evaluated(kReportAlternate) ? 1 : 0;
        for (PortLot* lot : lots) CheckLot(lot);
        named_ = nullptr;
        trading_ = nullptr;
        // Back to -1, so that a later single-row check sees a report evaluated in the meantime.
        evaluated_[0] = evaluated_[1] = -1;
    }
    SummarizeLots();
}

void LotChecker::UpdateLotRow(int row) {
    ForgetLastRequest();
    PortLot* lot = nullptr;
    // Rows count from 0 and lots from 1. Without the pass's maps, CheckLot searches the list and
    // asks the calendar directly.
    if (portfolio_ && Port_FindLot(portfolio_, row + 1, &lot) == kStatusOk) CheckLot(lot);
    SummarizeLots();
}

void LotChecker::SummarizeLots() {
    summary_ = GridSummary();
    // With no lots the summary keeps its defaults and does not claim that everything is priced.
    if (!portfolio_ || List_Count(portfolio_->lots) <= 0) return;
    // Priced is the lowest ranked status, so it stands only while no lot has a more urgent one:
    // priced, user and not priced together give not priced.
    summary_.death = kPricePriced;
    summary_.alternate = kPricePriced;
    for (PortLot* lot : List_Items<PortLot>(portfolio_->lots)) {
        summary_.death = LotStatus_Merge(summary_.death, lot->price_status_death);
        summary_.alternate = LotStatus_Merge(summary_.alternate, lot->price_status_alternate);
        summary_.extraction = Extraction_Merge(summary_.extraction, lot->extraction);
        if (!lot->inventory_warning.empty() || !lot->par_warning.empty()) summary_.warnings = true;
        if (!lot->duplicate.empty()) summary_.duplicates = true;
        if (lot->lookup_state == kLookupUnknownIdentifier) summary_.unknown = true;
    }
}
