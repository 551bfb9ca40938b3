/*
 * Runs one evaluation job. The report type picks tables of phases; each phase collects identifiers
 * from the portfolio's lots or actions for one date, cuts them into batches and puts every batch
 * through a list of data passes. Query_Evaluate creates the gather list, lets Run work through the
 * phases and, after a successful run that is no estimate, calls Eval_BillingPass. The gather list
 * links the two halves: phases note what to bill, and stored replies mark what was priced. The
 * first failure that counts ends the run and is its result.
 */
#include "engine/query_evaluate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "comm/mesg.h"
#include "engine/charge_gather.h"
#include "engine/eval_passes.h"
#include "engine/eval_requests.h"
#include "engine/lot_values.h"
#include "engine/portfolio.h"
#include "engine/shortcuts.h"
#include "foundation/bill_record.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/progress.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"

namespace {

// ---- The passes -------------------------------------------------------------------------------

enum class Pass {
    // A new pass needs a case in both PassName and CallRealPass; neither switch has a default
    // branch to catch it.
    kBase,
    kBond,
    kCrnt,
    kFact,
    kPric,
    kClos,
    kDivi,
    kValu,
    kAccl,
    kMilAccl,
    kCurr,
    kIncm,
    kPayd,
    kSplt,
    kCurrPric,
    kCurrData,
    kCurrDivi,
    kCurrPaid,
    kCurrList,
};

// The name goes into the log when a pass fails and is what a hook receives, so hooks that tell
// passes apart depend on the spelling.
const char* PassName(Pass pass) {
    switch (pass) {
        case Pass::kBase:
            return "GetQsipBase";
        case Pass::kBond:
            return "GetQsipBond";
        case Pass::kCrnt:
            return "GetQsipCrnt";
        case Pass::kFact:
            return "GetQsipFact";
        case Pass::kPric:
            return "GetQsipPric";
        case Pass::kClos:
            return "GetQsipClos";
        case Pass::kDivi:
            return "GetQsipDivi";
        case Pass::kValu:
            return "GetQsipValu";
        case Pass::kAccl:
            return "GetQsipAccl";
        case Pass::kMilAccl:
            return "GetQsipMilAccl";
        case Pass::kCurr:
            return "GetQsipCurr";
        case Pass::kIncm:
            return "GetQsipIncm";
        case Pass::kPayd:
            return "GetQsipPayd";
        case Pass::kSplt:
            return "GetQsipSplt";
        case Pass::kCurrPric:
            return "GetCurrPric";
        case Pass::kCurrData:
            return "GetCurrData";
        case Pass::kCurrDivi:
            return "GetCurrDivi";
        case Pass::kCurrPaid:
            return "GetCurrPaid";
        case Pass::kCurrList:
            return "GetCurrList";
    }
    return "";
}

// The exchange-rate passes after price, value and currency passes never stop a run.
bool ResultIgnored(Pass pass) {
    // GetCurrList is not among them, so a failing currency list phase does stop the run.
    return pass == Pass::kCurrPric || pass == Pass::kCurrData || pass == Pass::kCurrDivi ||
           pass == Pass::kCurrPaid;
}

// Shared by all runs and read at each pass; while the hook is null the real passes are called.
EvalPassHook g_hook = nullptr;
void* g_hook_context = nullptr;

// Each pass gets only the extra fields it takes: periods for fact and dividend, flag for dividend,
// estimate for price and close. Values set for other passes have no effect.
StatusCode CallRealPass(Pass pass, const EvalPassCall& c) {
    switch (pass) {
        case Pass::kBase:
            return GetQsipBase(c.identifiers, c.date, c.portfolio);
        case Pass::kBond:
            return GetQsipBond(c.identifiers, c.date, c.portfolio);
        case Pass::kCrnt:
            return GetQsipCrnt(c.identifiers, c.date, c.portfolio);
        case Pass::kFact:
            return GetQsipFact(c.identifiers, c.date, c.portfolio, c.periods);
        case Pass::kPric:
            return GetQsipPric(c.identifiers, c.date, c.portfolio, c.estimate);
        case Pass::kClos:
            return GetQsipClos(c.identifiers, c.date, c.portfolio, c.estimate);
        case Pass::kDivi:
            return GetQsipDivi(c.identifiers, c.date, c.portfolio, c.periods, c.flag);
        case Pass::kValu:
            return GetQsipValu(c.identifiers, c.date, c.portfolio);
        case Pass::kAccl:
            return GetQsipAccl(c.identifiers, c.date, c.portfolio);
        case Pass::kMilAccl:
            return GetQsipMilAccl(c.identifiers, c.date, c.portfolio);
        case Pass::kCurr:
            return GetQsipCurr(c.identifiers, c.date, c.portfolio);
        case Pass::kIncm:
            return GetQsipIncm(c.identifiers, c.date, c.portfolio);
        case Pass::kPayd:
            return GetQsipPayd(c.identifiers, c.date, c.portfolio);
        case Pass::kSplt:
            return GetQsipSplt(c.identifiers, c.date, c.portfolio, nullptr);
        case Pass::kCurrPric:
            return GetCurrPric(c.identifiers, c.date, c.portfolio);
        case Pass::kCurrData:
            return GetCurrData(c.identifiers, c.date, c.portfolio);
        case Pass::kCurrDivi:
            return GetCurrDivi(c.identifiers, c.date, c.portfolio);
        case Pass::kCurrPaid:
            return GetCurrPaid(c.identifiers, c.date, c.portfolio);
        case Pass::kCurrList:
            return GetCurrList(c.identifiers, c.date, c.portfolio);
    }
    return kStatusBadArgument;
}

// ---- The phase tables ---------------------------------------------------------------------------

enum class DateOf { kDate1, kDate2, kDay, kLotBasis };

// What a phase collects: security identifiers, or currency codes for the two manual currency
// values. Run::Collect sends the action values to SelectActions, the two single-lot values to
// SelectLot and the rest to SelectFromLot, so a new value has to be routed there too.
enum class Select {
    kEveryLot,
    kHeldLots,
    kManualLotCurrencies,
    kBillLots,               // held at the date of death, bills and savings bonds (alternate date)
    kLotsWithEmptyShares,    // the inventory's shares empty, override not manual
    kTheLot,                 // the basis-date run's current lot
    kTheLotWithDeathShares,  // ... when its date-of-death shares are above 0
    kActions,                // the inventory's actions of the phase's day (or undated)
    kHeldActions,
    kManualActionCurrencies,
};

// What a phase notes for billing, which can be more than it collects: the last two values also
// note lots that the phase then leaves out, such as lots without shares.
enum class Note {
    kNone,
    kSelected,         // each selected lot, with its extraction flag
    kSelectedActions,  // each selected action, no extraction flag
    kEveryLotNotBill,  // every lot not a bill (IsBillType), with its extraction flag
    kEveryBillLot,     // every lot that is a bill (IsBillType), with its extraction flag
};

// One pass of a phase. The percent is how much of the batch is shown as done when the pass starts,
// not when it ends.
struct Step {
    Pass pass;
    int percent;
    int periods = 0;  // GetQsipFact periods, GetQsipDivi dividends
    int flag = 0;     // GetQsipDivi unquoted-only
};

using Steps = std::vector<Step>;

// A phase's part of the progress bar, in percent.
struct Band {
    // For the death types, phase A covers 0 to 5, B 5 to 95 and C 95 to 100.
    int start;
    int width;
};

// One row of a run's table. The tables name the members in their initializers, and C++ requires
// those names to follow the order declared here.
struct Phase {
    char name;
    DateOf date;
    Select select;
    Note note = Note::kNone;
    bool not_bills = false;     // leave out bills and savings bonds (IsBillType)
    bool undated = false;       // action phases: the actions without a date instead of the day's
    bool dates_differ = false;  // only when the run's two first dates differ
    Steps steps;
    Band band;
};

Steps Only(Pass pass) {
    return {{pass, 100}};
}
Steps Base() {
    return Only(Pass::kBase);
}
// Goes with the manual currency selections, whose lists hold currency codes instead of securities.
Steps Rates() {
    return Only(Pass::kCurrList);
}
Steps Splits() {
    return Only(Pass::kSplt);
}

// Built in parts so that the close can stand between price and dividends: the percents run 40, 50,
// 60 with it and 40, 60 without.
Steps DeathSteps(bool with_close) {
    Steps s = {{Pass::kBond, 10}, {Pass::kCrnt, 20}, {Pass::kFact, 30, 3}, {Pass::kPric, 40}};
    if (with_close) s.push_back({Pass::kClos, 50});
    const Steps rest = {{Pass::kDivi, 60, 4, 0}, {Pass::kValu, 70},     {Pass::kAccl, 75},
                        {Pass::kMilAccl, 80},    {Pass::kCurr, 85},     {Pass::kCurrPric, 90},
                        {Pass::kCurrData, 90},   {Pass::kCurrDivi, 95}, {Pass::kCurrPaid, 100}};
    s.insert(s.end(), rest.begin(), rest.end());
    return s;
}

// Report types 0, 5 and 6.
std::vector<Phase> DeathPhases(bool with_close) {
    using enum DateOf;
    using enum Select;
    using enum Note;
    // clang-format off
    return {
        {.name = 'A', .date = kDate1, .select = kEveryLot,            .note = kSelected, .steps = Base(),                 .band = {0, 5}},
        {.name = 'B', .date = kDate1, .select = kHeldLots,                               .steps = DeathSteps(with_close), .band = {5, 90}},
        {.name = 'C', .date = kDate1, .select = kManualLotCurrencies,                    .steps = Rates(),                .band = {95, 5}},
    };
    // clang-format on
}

// Report type 1 before the per-day phases.
std::vector<Phase> AlternateLeadPhases() {
    using enum DateOf;
    using enum Select;
    using enum Note;
    const Steps bills = {
        {Pass::kPric, 33}, {Pass::kCurr, 66}, {Pass::kCurrPric, 100}, {Pass::kCurrData, 100}};
    // Has no price pass: phase C has asked for the prices of bills, and the other lots get theirs
    // at date 2 in phase E. The dividend pass runs with its unquoted-only flag on.
    const Steps death = {{Pass::kFact, 15, 3},  {Pass::kDivi, 30, 4, 1}, {Pass::kSplt, 45},
                         {Pass::kAccl, 60},     {Pass::kMilAccl, 70},    {Pass::kCurr, 75},
                         {Pass::kCurrPric, 90}, {Pass::kCurrData, 90},   {Pass::kCurrDivi, 95},
                         {Pass::kCurrPaid, 100}};
    // Asks for one factor period and one dividend, where the list for date 1 asks for three and
    // four.
    const Steps alternate = {{Pass::kCrnt, 11},     {Pass::kFact, 22, 1},    {Pass::kPayd, 33},
                             {Pass::kPric, 44},     {Pass::kDivi, 55, 1, 0}, {Pass::kValu, 66},
                             {Pass::kSplt, 77},     {Pass::kCurr, 88},       {Pass::kCurrPric, 90},
                             {Pass::kCurrData, 90}, {Pass::kCurrDivi, 100}};
    // clang-format off
    return {
        {.name = 'A', .date = kDate1, .select = kEveryLot,                                                         .steps = Base(),            .band = {0, 10}},
        {.name = 'B', .date = kDate1, .select = kHeldLots,                                                         .steps = Only(Pass::kBond), .band = {10, 10}},
        {.name = 'C', .date = kDate1, .select = kBillLots,            .note = kEveryBillLot,                       .steps = bills,             .band = {20, 5}},
        {.name = 'D', .date = kDate1, .select = kHeldLots,                                                         .steps = death,             .band = {25, 10}},
        {.name = 'E', .date = kDate2, .select = kHeldLots,            .note = kEveryLotNotBill, .not_bills = true, .steps = alternate,         .band = {40, 45}},
        {.name = 'F', .date = kDate2, .select = kManualLotCurrencies,                           .not_bills = true, .steps = Rates(),           .band = {85, 5}},
    };
    // clang-format on
}

// Dated actions run with the base pass in front, undated ones without it. The other ten passes and
// their order are the same in both lists; only the percents differ, in steps of 10 or 11.
Steps AlternateActionSteps(bool with_base) {
    Steps s;
    if (with_base) {
        s = {{Pass::kBase, 10},      {Pass::kBond, 20},     {Pass::kCrnt, 30},
             {Pass::kFact, 40, 1},   {Pass::kPric, 50},     {Pass::kDivi, 60, 1, 0},
             {Pass::kValu, 70},      {Pass::kSplt, 80},     {Pass::kCurr, 90},
             {Pass::kCurrPric, 100}, {Pass::kCurrData, 100}};
    } else {
        s = {{Pass::kBond, 11},     {Pass::kCrnt, 22},       {Pass::kFact, 33, 1},
             {Pass::kPric, 44},     {Pass::kDivi, 55, 1, 0}, {Pass::kValu, 66},
             {Pass::kSplt, 77},     {Pass::kCurr, 88},       {Pass::kCurrPric, 100},
             {Pass::kCurrData, 100}};
    }
    return s;
}

// The pass set of the distribution (2) and appraisal (3) types; phase H of type 2 has its
// currency pass at 80.
Steps InventorySteps(ReportType type, char phase) {
    // The appraisal asks for close and income where the distribution asks for a price. Having no
    // price pass, it relies on Run::Runs letting the close through in an estimate.
    if (type == kReportAppraisal) {
        return {{Pass::kBond, 12}, {Pass::kCrnt, 24},      {Pass::kFact, 36, 3},
                {Pass::kClos, 50}, {Pass::kIncm, 62},      {Pass::kValu, 74},
                {Pass::kCurr, 86}, {Pass::kCurrPric, 100}, {Pass::kCurrData, 100}};
    }
    // Callers pass 'B', 'H' or 'K'; the undated 'K' gets 90 just as 'B' does.
    return {{Pass::kBond, 15},      {Pass::kCrnt, 30},     {Pass::kFact, 45, 3},
            {Pass::kPric, 60},      {Pass::kValu, 75},     {Pass::kCurr, phase == 'H' ? 80 : 90},
            {Pass::kCurrPric, 100}, {Pass::kCurrData, 100}};
}

// Report types 2 and 3 before the per-day phases.
std::vector<Phase> InventoryLeadPhases(ReportType type) {
    using enum DateOf;
    using enum Select;
    using enum Note;
    // clang-format off
    return {
        {.name = 'A', .date = kDate2, .select = kEveryLot,            .note = kSelected,                       .steps = Base(),                    .band = {0, 10}},
        {.name = 'B', .date = kDate2, .select = kHeldLots,                                                     .steps = InventorySteps(type, 'B'), .band = {10, 65}},
        {.name = 'C', .date = kDate2, .select = kManualLotCurrencies,                                          .steps = Rates(),                   .band = {75, 5}},
        {.name = 'D', .date = kDate1, .select = kLotsWithEmptyShares,                    .dates_differ = true, .steps = Splits(),                  .band = {80, 5}},
        {.name = 'E', .date = kDate2, .select = kLotsWithEmptyShares,                    .dates_differ = true, .steps = Splits(),                  .band = {85, 5}},
    };
    // clang-format on
}

// The action phases of types 1, 2 and 3: G to I on each day for that day's actions, J to L
// (undated) once for the actions without a date.
std::vector<Phase> ActionPhases(ReportType type, bool undated) {
    using enum Select;
    using enum Note;
    const bool alt = type == kReportAlternate;
    const char g = undated ? 'J' : 'G';
    const auto h = static_cast<char>(g + 1);
    const auto i = static_cast<char>(g + 2);
    // Undated actions are evaluated as of date 2, dated ones as of their own day.
    const DateOf date = undated ? DateOf::kDate2 : DateOf::kDay;
    // Three bands of 1, 3 and 1 follow from here, so the dated phases cover 90 to 95, again for
    // each day, and the undated ones 95 to 100.
    const int band = undated ? 95 : 90;
    Steps held = alt ? AlternateActionSteps(!undated) : InventorySteps(type, h);
    // clang-format off
    return {
        {.name = g, .date = date, .select = kActions,                .note = kSelectedActions, .not_bills = alt, .undated = undated, .steps = Base(),          .band = {band, 1}},
        {.name = h, .date = date, .select = kHeldActions,                                      .not_bills = alt, .undated = undated, .steps = std::move(held), .band = {band + 1, 3}},
        {.name = i, .date = date, .select = kManualActionCurrencies,                                             .undated = undated, .steps = Rates(),         .band = {band + 4, 1}},
    };
    // clang-format on
}

// Report type 4, for each lot; C and D only when the lot's basis date differs from date1.
std::vector<Phase> BasisPhases() {
    using enum DateOf;
    using enum Select;
    using enum Note;
    // Runs for one lot at a time, so a batch here holds a single identifier.
    const Steps basis = {{Pass::kBond, 15},      {Pass::kCrnt, 30},     {Pass::kFact, 45, 3},
                         {Pass::kClos, 60},      {Pass::kValu, 75},     {Pass::kCurr, 90},
                         {Pass::kCurrPric, 100}, {Pass::kCurrData, 100}};
    // clang-format off
    return {
        {.name = 'A', .date = kLotBasis, .select = kTheLot,                .note = kSelected,                       .steps = Base(),   .band = {0, 5}},
        {.name = 'B', .date = kLotBasis, .select = kTheLotWithDeathShares,                                          .steps = basis,    .band = {5, 90}},
        {.name = 'C', .date = kDate1,    .select = kTheLot,                                   .dates_differ = true, .steps = Splits(), .band = {95, 2}},
        {.name = 'D', .date = kLotBasis, .select = kTheLot,                                   .dates_differ = true, .steps = Splits(), .band = {97, 3}},
    };
    // clang-format on
}

// ---- Helpers ------------------------------------------------------------------------------------

ListPtr NewList() {
    // The list comes back under an owning pointer; null means it could not be created, which
    // callers report as kStatusNoMemory.
    List* list = nullptr;
    if (List_Create(&list) != 1) return nullptr;
    return ListPtr(list);
}

// Treasury bills and savings bonds, which an alternate-date run prices at the date of death only.
bool IsBillType(int sec_type) {
    // A range test: it holds only while the type codes between these two all belong to bills and
    // savings bonds.
    return sec_type >= kSecTypeTreasuryBill && sec_type <= kSecTypeSavingsBondHH;
}

// Gives an empty fallback text, unlike HeldLot, which can fall back on the date-of-death shares.
bool SharesAbove0(const char* shares) {
    return Eval_SharesPositive(shares, "") == kStatusOk;
}

// The run of one job: its gather list, its result and the progress formula's inputs.
class Run {
public:
    // Keeps plain pointers, so job, estimate and gather list must outlive the run. A constructor
    // cannot return a status, so when the record cannot be made record_ stays null and Evaluate
    // reports it.
    Run(QueryJob* job, QueryEstimate* estimate, ChargeGatherList* gather)
        : job_(job),
          portfolio_(job->portfolio),
          type_(static_cast<ReportType>(job->report_type)),
          estimate_(estimate),
          gather_(gather) {
        batch_size_ = Setting_GetInt("Request", "Security Count");
        lots_ = List_Count(portfolio_->lots);
        Qsip* record = nullptr;
        if (Qsip_New(&record) == kStatusOk) record_.reset(record);
    }

    StatusCode result() const { return result_; }

    // Picks the tables for the report type. Types 1 to 3 run in three parts: the lead phases, the
    // dated actions day by day, then the undated actions once. After a failure in one part the
    // later ones do nothing, because each tests failed() before it starts work.
    void Evaluate() {
        if (!record_) {
            result_ = kStatusNoMemory;
            return;
        }
        switch (type_) {
            case kReportDeath:
            case kReportGift:
            case kReportDeathClose:
                RunPhases(DeathPhases(type_ == kReportDeathClose), nullptr, 0);
                break;
            case kReportAlternate:
            case kReportDistribution:
            case kReportAppraisal:
                RunPhases(
                    type_ == kReportAlternate ? AlternateLeadPhases() : InventoryLeadPhases(type_),
                    nullptr, 0);
                RunDays();
                RunPhases(ActionPhases(type_, true), nullptr, 0);
                break;
            case kReportBasis:
                RunBasis();
                break;
            // An unknown type runs no phase and leaves the result at kStatusOk; the range test in
            // Query_Evaluate keeps it from being billed.
            default:
                break;
        }
    }

private:
    bool failed() const { return result_ < 0; }

    void RunDays() {
        const DateSerial d1 = job_->date1;
        const DateSerial d2 = job_->date2;
        // Without this test a first date of 0 would walk through every day serial up to the second
        // date.
        if (d1 == 0 || d2 == 0) return;
        const std::vector<Phase> phases = ActionPhases(type_, false);
        // Both ends count: serials 100 to 102 give three rounds, and a first date after the second
        // gives none. A day without actions collects an empty list and calls no pass.
        for (DateSerial day = d1; day <= d2 && !failed(); ++day) RunPhases(phases, nullptr, day);
    }

    void RunBasis() {
        const std::vector<PortLot*> lots = List_Items<PortLot>(portfolio_->lots);
        const std::vector<Phase> phases = BasisPhases();
        const int count = static_cast<int>(lots.size());
        // Each lot is a round of its own with one identifier, so the divisor of the progress
        // formula is 1 and that identifier can fill the whole band.
        lots_ = 1;
        // With no lots the loop is not entered, so the division by count below never meets 0.
        for (int done = 0; done < count && !failed(); ++done) {
            (void)Progress_Update(100 * done / count, nullptr);
            RunPhases(phases, lots[done], 0);
        }
    }

    // The day is used for kDay and the lot for kLotBasis only; callers pass 0 or null where they
    // have none.
    DateSerial PhaseDate(const Phase& phase, const PortLot* lot, DateSerial day) const {
        switch (phase.date) {
            case DateOf::kDate1:
                return job_->date1;
            case DateOf::kDate2:
                return job_->date2;
            case DateOf::kDay:
                return day;
            case DateOf::kLotBasis:
                return lot != nullptr ? lot->basis_date : 0;
        }
        return 0;
    }

    void RunPhases(const std::vector<Phase>& phases, PortLot* basis_lot, DateSerial day) {
        for (const Phase& phase : phases) {
            if (failed()) return;
            const DateSerial date = PhaseDate(phase, basis_lot, day);
            // Types 2 and 3 compare date 1 with date 2, type 4 the lot's basis date with date 1.
            // When they are equal, both split phases would ask about the same day, so they are
            // skipped. Serials 100 and 100 skip them, 100 and 101 run them.
            if (phase.dates_differ) {
                const DateSerial other = type_ == kReportBasis ? job_->date1 : job_->date2;
                const DateSerial first = type_ == kReportBasis
                                             ? (basis_lot != nullptr ? basis_lot->basis_date : 0)
                                             : job_->date1;
                if (first == other) continue;
            }
            ListPtr items = NewList();
            if (!items) {
                result_ = kStatusNoMemory;
                return;
            }
            if (!Collect(phase, date, basis_lot, items.get())) {
                result_ = kStatusNoMemory;
                return;
            }
            // Only the alternate date's Treasury-bill phase lets a first low of a mortgage pool
            // pass unmarked.
            gather_->excluded_type =
                phase.select == Select::kBillLots ? kSecTypeMortgageBacked : kSecTypeNone;
            // SetQsip tests excluded_type as replies are stored, so it has to be set before the
            // batches run and cleared after them, or the exception would carry over to later
            // phases.
            RunBatches(phase, date, items.get());
            gather_->excluded_type = 0;
        }
    }

    // Reads the type from the static record (date 0) into a scratch record that the next call
    // overwrites. The answer depends on what the security list holds by then; in the alternate
    // date's lead table the phases that sort out bills come after base phase A.
    int TypeOf(const char* identifier) {
        (void)Qsip_Fetch(record_.get(), portfolio_->securities, identifier, 0);
        return record_->sec_type;
    }

    // The length includes the closing null, because the items are read back as C strings.
    bool Append(List* items, const char* text) {
        return List_AppendCopy(items, text, std::strlen(text) + 1) == 1;
    }

    // Only a pending extraction sets the flag. Eval_BillingPass turns pending into billed, so a
    // later run notes the lot without it.
    void NoteCharge(const char* identifier, DateSerial date, int extraction) {
        (void)Eval_NoteCharge(gather_, identifier, date,
                              extraction == kExtractionPending ? kChargeExtraction : 0);
    }

    // A lot is held when its shares are above 0, its value is not set by hand and its identifier
    // is no error code; Ident_IsErrorCode answers kStatusOk for yes, hence the test for unequal.
    bool HeldLot(const PortLot* lot) const {
        const LotInventory& inventory = InventoryOf(lot, type_);
        // Compares addresses, not contents: if InventoryOf returned the date-of-death inventory
        // itself there is nothing to fall back on, otherwise that inventory's shares are the
        // fallback.
        const char* fallback = &inventory == &lot->death ? "" : lot->death.shares;
        return Eval_SharesPositive(inventory.shares, fallback) == kStatusOk &&
               !inventory.override.manual && Ident_IsErrorCode(lot->identifier) != kStatusOk;
    }

    static bool HeldAction(const PortAction* action) {
        return SharesAbove0(action->shares) && !action->override.manual &&
               Ident_IsErrorCode(action->identifier) != kStatusOk;
    }

    static const char* CurrencyText(PortOverride* override) {
        // Changes the portfolio: an override without a currency is set to US dollars and stays so
        // after the run.
        if (override->currency == 0) override->currency = kCurrencyUsd;
        return Currency_GetIso(override->currency, "");
    }

    // Builds the phase's list in lot order (actions in their order) and notes for billing.
    // False when memory ran out.
    bool Collect(const Phase& phase, DateSerial date, PortLot* basis_lot, List* items) {
        // These two take the one lot handed in by RunBasis; the others walk the whole portfolio.
        if (phase.select == Select::kTheLot || phase.select == Select::kTheLotWithDeathShares) {
            return SelectLot(phase, date, basis_lot, items);
        }
        for (PortLot* each : List_Items<PortLot>(portfolio_->lots)) {
            const bool ok = phase.select == Select::kActions ||
                                    phase.select == Select::kHeldActions ||
                                    phase.select == Select::kManualActionCurrencies
                                ? SelectActions(phase, date, each, items)
                                : SelectFromLot(phase, date, each, items);
            if (!ok) return false;
        }
        return true;
    }

    bool SelectLot(const Phase& phase, DateSerial date, PortLot* lot, List* items) {
        // Having no lot is not an error; the phase just stays empty.
        if (lot == nullptr) return true;
        (void)Port_ExpandShortcut(lot->identifier);
        // The shortcut is expanded first, so the charge is noted under the same identifier that is
        // requested.
        if (phase.note == Note::kSelected) NoteCharge(lot->identifier, date, lot->extraction);
        if (phase.select == Select::kTheLotWithDeathShares &&
            (!SharesAbove0(lot->death.shares) || Ident_IsErrorCode(lot->identifier) == kStatusOk)) {
            return true;
        }
        return Append(items, lot->identifier);
    }

    bool SelectFromLot(const Phase& phase, DateSerial date, PortLot* lot, List* items) {
        LotInventory& inventory = InventoryOf(lot, type_);
        // Handled before the rest because it yields a currency code, not the lot's identifier, and
        // ends here without noting a charge.
        if (phase.select == Select::kManualLotCurrencies) {
            if (!inventory.override.manual) return true;
            if (phase.not_bills && IsBillType(TypeOf(lot->identifier))) return true;
            return Append(items, CurrencyText(&inventory.override));
        }
        (void)Port_ExpandShortcut(lot->identifier);
        const bool bill = IsBillType(TypeOf(lot->identifier));
        // Noted before the selection is decided: in phase E a lot that is no bill is noted even
        // when it has no shares and so is not requested.
        if (phase.note == Note::kSelected || (phase.note == Note::kEveryLotNotBill && !bill) ||
            (phase.note == Note::kEveryBillLot && bill)) {
            NoteCharge(lot->identifier, date, lot->extraction);
        }
        bool take = false;
        switch (phase.select) {
            case Select::kEveryLot:
                take = true;
                break;
            case Select::kHeldLots:
                take = HeldLot(lot) && !(phase.not_bills && bill);
                break;
            case Select::kBillLots:
                // Shares come from the date-of-death inventory but the manual override from the
                // alternate one, so a bill with a manual alternate value is not requested.
                take = bill && SharesAbove0(lot->death.shares) && !lot->alternate.override.manual &&
                       Ident_IsErrorCode(lot->identifier) != kStatusOk;
                break;
            case Select::kLotsWithEmptyShares:
                // Only a really empty text counts; shares of "0" are not empty.
                take = inventory.shares[0] == '\0' && !inventory.override.manual;
                break;
            default:
                break;
        }
        // A lot that is not taken still returns true, since false is reserved for a failed append.
        return !take || Append(items, lot->identifier);
    }

    bool SelectActions(const Phase& phase, DateSerial date, PortLot* lot, List* items) {
        List* actions = InventoryOf(lot, type_).actions;
        if (actions == nullptr) return true;
        // Undated actions are found by their date of 0, but their charges are noted and their
        // passes run with the phase's own date, date 2.
        const DateSerial wanted = phase.undated ? 0 : date;
        for (PortAction* each : List_Items<PortAction>(actions)) {
            if (each->date != wanted) continue;
            if (phase.select == Select::kManualActionCurrencies) {
                if (each->override.manual && !Append(items, CurrencyText(&each->override))) {
                    return false;
                }
                continue;
            }
            (void)Port_ExpandShortcut(each->identifier);
            // Bills and actions not held are dropped before the note below, so unlike lots in
            // SelectFromLot, an action that is passed over is not noted.
            if (phase.not_bills && IsBillType(TypeOf(each->identifier))) continue;
            if (phase.select == Select::kHeldActions && !HeldAction(each)) continue;
            if (phase.note == Note::kSelectedActions) NoteCharge(each->identifier, date, 0);
            if (!Append(items, each->identifier)) return false;
        }
        return true;
    }

    // An estimate runs only the pass that would ask for prices: the price pass, or the close for
    // types 3 and 4, whose tables have no price pass. Type 6 has both, and there the close is left
    // out.
    bool Runs(Pass pass) const {
        if (estimate_ == nullptr) return true;
        return pass == Pass::kPric ||
               (pass == Pass::kClos && (type_ == kReportAppraisal || type_ == kReportBasis));
    }

    void RunBatches(const Phase& phase, DateSerial date, List* items) {
        const int total = List_Count(items);
        // A setting below 1 means one batch for everything. An empty list then gives a size of 0,
        // which is harmless because the loop below is not entered.
        const int size = batch_size_ < 1 ? total : batch_size_;
        const std::vector<char*> texts = List_Items<char>(items);
        for (int done = 0; done < total && !failed(); done += size) {
            // The last batch takes the rest: 250 identifiers at a size of 100 give 100, 100 and
            // 50.
            const int count = std::min(size, total - done);
            ListPtr batch = NewList();
            bool ok = batch != nullptr;
            for (int i = 0; ok && i < count; ++i) ok = Append(batch.get(), texts[done + i]);
            if (!ok) {
                result_ = kStatusNoMemory;
                return;
            }
            // All passes run on one batch before the next batch starts, and a failure in one pass
            // stops the remaining passes and batches.
            for (const Step& step : phase.steps) {
                if (failed()) return;
                if (!Runs(step.pass)) continue;
                const double lots = lots_ > 0 ? lots_ : 1;
                // With a band of 5 and 90, ten lots, nothing done and a batch of 4 at a step of 50
                // percent, this is 5 + 90 * 2 / 10 = 23. The divisor is the number of lots and not
                // of collected items, so a phase that selects few lots fills only part of its
                // band.
                const int percent = static_cast<int>(
                    phase.band.start +
                    phase.band.width * (done + count * step.percent / 100.0) / lots);
                (void)Progress_Update(percent, nullptr);
                const StatusCode status = CallPass(step, batch.get(), date);
                // Only negative results are failures. Those of the ignored rate passes are dropped
                // without a log line.
                if (status < 0 && !ResultIgnored(step.pass)) {
                    Log_Write(3, "EVAL: %s failed: %d", PassName(step.pass), status);
                    result_ = status;
                }
            }
        }
    }

    StatusCode CallPass(const Step& step, List* batch, DateSerial date) {
        EvalPassCall call{};
        call.pass = PassName(step.pass);
        call.identifiers = batch;
        call.date = date;
        call.portfolio = portfolio_;
        call.periods = step.periods;
        call.flag = step.flag;
        // The other passes keep the null from the initialization above, even in an estimate.
        if (step.pass == Pass::kPric || step.pass == Pass::kClos) call.estimate = estimate_;
        // A hook replaces the real pass entirely, and its result is judged by the same rule.
        if (g_hook != nullptr) return g_hook(call, g_hook_context);
        return CallRealPass(step.pass, call);
    }

    QueryJob* job_;
    Portfolio* portfolio_;
    ReportType type_;
    QueryEstimate* estimate_;
    ChargeGatherList* gather_;
    QsipPtr record_;
    int batch_size_ = 0;
    // Divisor of the progress formula: the number of lots, or 1 in a basis run.
    int lots_ = 0;
    StatusCode result_ = kStatusOk;
};

// No currency (0) does not count as foreign, nor do US and Canadian dollars.
bool IsForeign(int currency) {
    return currency != 0 && currency != kCurrencyUsd && currency != kCurrencyCad;
}

// Sends the charge message of one billing line; failures are only logged.
void SendCharge(Portfolio* portfolio, DateSerial date, const char* identifier, int code,
                int flags) {
    Mesg* message = nullptr;
    if (Mesg_Create(&message) != 1) return;
    // Each step runs only if the ones before it worked, so a half-filled message is never sent,
    // and the message is destroyed in either case.
    bool ok = Mesg_PutShort(message, MESG_TAG_TYPE, MESG_TYPE_BILL) == 1;
    // A date of 0 is left out of the message, not sent as 0.
    if (ok && date != 0)
        ok = Mesg_PutLong(message, MESG_TAG_DATE, static_cast<uint32_t>(date)) == 1;
    if (ok) ok = Mesg_PutString(message, MESG_TAG_SYMBOL, identifier) == 1;
    if (ok) ok = Mesg_PutShort(message, MESG_TAG_CODE, static_cast<uint16_t>(code)) == 1;
    if (ok) ok = Mesg_PutShort(message, MESG_TAG_FLAGS, static_cast<uint16_t>(flags)) == 1;
    if (ok) {
        const StatusCode sent = Eval_Send(message, portfolio);
        if (sent != kStatusOk) Log_Write(3, "EVAL: Bill send failed: %d", sent);
    }
    Mesg_Destroy(message);
}

}  // namespace

int Eval_ChargeCode(ReportType report_type, int sec_type, int pool_type) {
    // Indexed by report type, so type 0 gives 16 and type 5 gives 34. The range test below has to
    // come before the lookup.
    static constexpr int kByType[] = {16, 17, 18, 19, 23, 34, 35};
    if (report_type < kReportDeath || report_type > kReportDeathClose) return 0;
    // The security's type goes before the report type: such a pool gives 22 under each of the
    // seven report types.
    if (sec_type == kSecTypeMortgageBacked && pool_type == kMbsTypeCmo) return 22;
    if (sec_type == kSecTypeLimitedPartnership) return 21;
    // A code of 0 means no charge code, and Eval_BillingPass then leaves out the foreign flag too.
    if (sec_type == kSecTypeSavingsBondHH) return 0;
    return kByType[report_type];
}

std::string Eval_BillLine(int number, DateSerial date, const char* identifier) {
    char line[128];
    // The fixed widths, 10 for the date and 21 for the identifier, keep the columns aligned. A
    // line over 127 characters is cut instead of overrunning the buffer.
    std::snprintf(line, sizeof line, "%d) %10s  %*s", number,
                  Date_Format(date, kDateMmDdYyyy).c_str(), 21,
                  identifier != nullptr ? identifier : "");
    return line;
}

// Sends one charge message for each gathered entry and, if the job has a bill, adds one line to
// it. The numbering runs on across the dates: two entries on the first day and one on the next are
// 1, 2 and 3.
StatusCode Eval_BillingPass(QueryJob* job, const ChargeGatherList* gather) {
    if (job == nullptr || job->portfolio == nullptr || gather == nullptr) {
        return kStatusBadArgument;
    }
    Portfolio* portfolio = job->portfolio;
    Qsip* record = nullptr;
    if (Qsip_New(&record) != kStatusOk) return kStatusNoMemory;
    QsipPtr owned(record);
    StatusCode result = kStatusOk;
    int number = 0;
    for (const ChargeDate& day : gather->dates) {
        bool first = true;
        for (const ChargeEntry& entry : day.entries) {
            ++number;
            (void)Qsip_Fetch(record, portfolio->securities, entry.identifier, day.date);
            int code = 0;
            int flags = 0;
            // An entry that was never marked as priced keeps code 0 but is still sent and listed.
            if (entry.priced != 0) {
                code = Eval_ChargeCode(static_cast<ReportType>(job->report_type), record->sec_type,
                                       record->pool_type);
                if (code != 0 && IsForeign(Qsip_GetPriceCurrency(record, portfolio->securities))) {
                    flags |= kBillForeign;
                }
            }
            if (entry.extraction != 0) flags |= kBillExtraction;
            SendCharge(portfolio, day.date, entry.identifier, code, flags);
            // The date is printed on a day's first line only; the message and the bill entry carry
            // the real date for each line.
            const std::string line = Eval_BillLine(number, first ? day.date : 0, entry.identifier);
            first = false;
            if (job->bill != nullptr) {
                const StatusCode added = Bill_AddCharge(job->bill, code, flags, line.c_str(),
                                                        day.date, entry.identifier);
                // Keeps the first failure and goes on, so one bad line does not stop the remaining
                // charges.
                if (added != kStatusOk && result == kStatusOk) result = added;
            }
        }
    }
    // Done for all lots, also when a bill line could not be added, because the charge messages
    // have been sent by then and the next run must not flag the extraction again.
    for (PortLot* lot : List_Items<PortLot>(portfolio->lots)) {
        if (lot->extraction == kExtractionPending) lot->extraction = kExtractionBilled;
    }
    return result;
}

StatusCode Query_Evaluate(QueryJob* job, QueryEstimate* estimate) {
    if (job == nullptr || job->portfolio == nullptr) return kStatusBadArgument;
    const auto type = static_cast<ReportType>(job->report_type);
    Log_Write(3, "EVAL: Start");
    // The gather list lives for this call only, also when a pass throws.
    struct GatherScope {
        // While this scope lasts, the list is the one that the portfolio form of SetQsip marks
        // into.
        ChargeGatherList* list = Eval_CreateGatherList();
        ~GatherScope() { Eval_DiscardGatherList(); }
    } gather;
    Log_Write(3, "EVAL: Starting %d", static_cast<int>(type));
    // Declared after gather and therefore destroyed before it, so its pointer never outlives the
    // list.
    Run run(job, estimate, gather.list);
    run.Evaluate();
    StatusCode result = run.result();
    Log_Write(3, "EVAL: Done %d", result);
    Log_Write(3, "EVAL: Bill %d", result);
    // An estimate is never billed, nor is a run that failed or had an unknown report type.
    if (result == kStatusOk && estimate == nullptr && type >= kReportDeath &&
        type <= kReportDeathClose) {
        // The billing result replaces that of the run, so a bill line that could not be added
        // makes the whole call report a failure.
        result = Eval_BillingPass(job, gather.list);
    }
    Log_Write(3, "EVAL: Bill done");
    (void)Progress_SetCaption("Progress");
    return result;
}

// Stays in force for every later evaluation until it is set again; null brings back the real
// passes. The two values are stored one after the other without a lock, so set them while no
// evaluation is running.
void Eval_SetPassHook(EvalPassHook hook, void* context) {
    g_hook = hook;
    g_hook_context = context;
}
