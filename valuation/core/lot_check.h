// The lot check of the portfolio grid: price status per valuation date, inventory and par
// warnings, duplicate marks and the security name, and the summary of all lots.
//
// Statuses (LotPriceStatus): 0 nothing, 1 not evaluated, 2 value supplied by the user,
// 3 priced, 4 priced off the trading days around the date, 5 not priced.
#pragma once

#include "foundation/dates.h"
#include "foundation/status.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct Portfolio;
struct PortLot;
struct Qsip;

enum LotPriceStatus : int {
    kPriceNone = 0,
    kPriceNotEvaluated = 1,
    kPriceUser = 2,
    kPricePriced = 3,
    kPriceOffTradingDays = 4,
    kPriceNotPriced = 5,
};

// Keeps the more urgent of two statuses: 1, then 5, 2, 4, 3, 0.
int LotStatus_Merge(int current, int next);
// Keeps the more urgent of two extraction states: 3, then 1, 2, 0.
int Extraction_Merge(int current, int next);

// True for the names the pricing service gives securities it does not know.
bool IsUnknownSecurityName(std::string_view name);

// Lots per identifier: the basis of the duplicate marks.
class IdentifierCountTable {
public:
    // The new count; an empty identifier is ignored (0).
    int Add(std::string_view identifier);
    // The new count (an absent identifier counts 1 before); an empty identifier gives 0.
    int Release(std::string_view identifier);
    int Get(std::string_view identifier, int absent = 0) const;
    void Clear() { counts_.clear(); }

private:
    std::unordered_map<std::string, int> counts_;
};

// The summary of all lots that colours the grid's headings.
struct GridSummary {
    int death = 0;       // merged date-of-death status
    int alternate = 0;   // merged alternate-date status
    int extraction = 0;  // merged extraction state
    bool warnings = false;
    bool duplicates = false;
    bool unknown = false;
};

// What the check needs to know besides the lot; one per grid.
class LotChecker {
public:
    using NameSink = std::function<void(const std::string& request)>;

    explicit LotChecker(Portfolio* portfolio) : portfolio_(portfolio) {}
    virtual ~LotChecker() = default;

    void SetPortfolio(Portfolio* portfolio) { portfolio_ = portfolio; }
    Portfolio* portfolio() const { return portfolio_; }
    IdentifierCountTable& Counts() { return counts_; }
    // Rebuilds the counts from every lot.
    void CountIdentifiers();

    // Name requests (identifier-date texts) go to the sink; none is made without one.
    void SetNameSink(NameSink sink) { sink_ = std::move(sink); }
    // Forgets the last request, so the next check may queue the same text again.
    void ForgetLastRequest() { last_request_.clear(); }

    // Re-validates one lot.
    virtual void CheckLot(PortLot* lot);
    // Every lot, then the summary.
    void UpdateRows();
    // The lot numbered row + 1 only, then the summary.
    void UpdateLotRow(int row);
    virtual void SummarizeLots();
    const GridSummary& Summary() const { return summary_; }

protected:
    // The report type whose date the first status and the name request use: the date of
    // death (0); the gift program's date of gift (5).
    virtual int FirstStatusType() const { return 0; }
    // The steps of the check, each overridable by a product.
    virtual int DeathStatus(PortLot* lot);
    virtual int AlternateStatus(PortLot* lot);
    virtual std::string InventoryWarnings(PortLot* lot);
    virtual std::string ParWarnings(PortLot* lot, const Qsip& record);
    virtual void CheckName(PortLot* lot, const Qsip& record);

    // The status of a priced record around a date: 3 or 4 by the trading-day test.
    int QuoteStatus(const Qsip& record, DateSerial date);
    // A text type's status (15, 16): 5 unknown without value; else 3/2 by the cash test (16
    // only, when cash_test) or 2.
    static int TextStatus(const Qsip& record, bool cash_test);
    bool Evaluated(int type);
    // The two dates of a report type as the program reads them (Report_GetDates); asked once
    // per type while UpdateRows runs.
    virtual StatusCode ReportDates(int type, DateSerial* date1, DateSerial* date2);
    // The date a name request carries: the first status's date, 0 for today.
    virtual DateSerial NameRequestDate();
    // Whether the record's market trades on the day (cached while UpdateRows runs).
    bool TradingDay(const Qsip& record, DateSerial day);
    // The summary as SummarizeLots left it, for a product's summary to narrow.
    GridSummary& SummaryToChange() { return summary_; }

private:
    PortLot* NamedTwin(const PortLot* lot);

    Portfolio* portfolio_;
    IdentifierCountTable counts_;
    NameSink sink_;
    std::string last_request_;
    GridSummary summary_;

    // While UpdateRows runs: identifier -> a lot with a name; what was evaluated; the
    // calendar's answers.
    std::unordered_map<std::string, PortLot*>* named_ = nullptr;
    int evaluated_[2] = {-1, -1};
    std::unordered_map<std::string, bool>* trading_ = nullptr;
};
