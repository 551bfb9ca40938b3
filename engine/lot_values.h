// Lot values: the step from an evaluated portfolio to the value of each of its lots.
//
// For one lot and report type (0 to 6) the module picks the lot's inventory and shares, fetches
// the security records of the type's dates from the portfolio's security list, finds the
// exchange rates in its rate list and runs the valuation entry of the type (engine/calc_lot.h),
// or builds the row from the value the user gave when the inventory's override is manual.
// Nothing is asked of the pricing service: what the evaluation did not bring in values as
// missing ("No pricing information", rate 0).
//
// Ownership: a LotValue owns its contexts (freed with it); records and rates stay the
// portfolio's. The Alternate Date entries may write into the records they read, which are
// fetched copies: the portfolio's security list is never changed.
//
// Threads: the portfolio's thread (see engine/portfolio.h); the valuation steps share static
// buffers, so one thread at a time values lots.
// Results: 0 success, -100 when memory runs out, -202 for a null argument or a type outside
// 0..6, -203 as stated.
#pragma once

#include <string>

#include "engine/calc.h"
#include "engine/report_types.h"
#include "foundation/status.h"

struct List;
struct LotInventory;
struct PortLot;
struct PortOverride;
struct Portfolio;
struct Qsip;

// The inventory a report type reads: 1 the alternate, 2 the distribution, 3 the appraisal
// inventory; every other type (0, 4, 5, 6 and the research types) the date-of-death inventory.
// The lot's own; the lot must not be null.
const LotInventory& InventoryOf(const PortLot* lot, ReportType type);
LotInventory& InventoryOf(PortLot* lot, ReportType type);

// The shares of the type's inventory, or the date-of-death shares when its text is empty,
// read in the C locale; 0 for a null lot.
double LotValue_Shares(const PortLot* lot, ReportType type);

// The currency whose rate converts the values of a record for the type: the record's own
// currency (the undated record's when the dated one has none); for stocks and mutual funds a
// quote currency that is set and differs replaces it: the close's for the close-valued types 3
// and 4, the price's for the others. 0 when nothing names one.
int LotValue_RateCurrency(const Qsip* record, List* securities, ReportType type);

// One lot valued for one report type. value is the lot's row (on the Alternate Date the value
// on the alternate date); income, on the Alternate Date only, the accruals as of the date of
// death (null for every other type).
struct LotValue {
    CalcContextPtr value;
    CalcContextPtr income;
};

// Which entries the Alternate Date runs: the accruals as of the date of death and the value on
// the alternate date (in value and income), only the accruals, or only the value, or both
// into the one context value (a report row that shows income and value together).
enum class LotValueAltPart { kSeparate, kIncome, kValue, kTogether };

// What a caller varies of one valuation; the defaults value the lot as LotValue_Compute does.
struct LotValueArgs {
    const char* identifier = nullptr;  // null: the lot's
    bool has_shares = false;           // false: LotValue_Shares
    double shares = 0;
    DateSerial date = 0;           // 0: the type's date
    bool has_acquisition = false;  // a row from the user's value: false the lot's acquisition date
    DateSerial acquisition_date = 0;
    const PortOverride* override = nullptr;  // null: the inventory's; manual gives Calc_LotBasis
    bool price_factor = false;  // the factor between the date-of-death record and the date's
    bool round_factor = false;  // that factor rounded "%.5f" when the records differ
    double basis_value = 0;     // lot basis of Calc_LotValue and Calc_LotBasis (-1 none)
    int basis_note = 0;
    DateSerial basis_as_of = 0;    // the context's basis date
    int payment = -1;              // the gift accrual flag; -1 the lot's own
    const char* action = nullptr;  // null: the long name of "Held"
    double comparison_accrual = kCalcNoComparison;
    double comparison_value = kCalcNoComparison;
    int convert = 0;  // item conversion
    LotValueAltPart alt_part = LotValueAltPart::kSeparate;
};

// The price factor between record a of one date and record b of another: b's cumulative
// adjustment factor over a's when both are non-zero, else 1; negative when b is older than a.
// Rounded "%.5f" with round; equal factors give exactly 1.
double LotValue_PriceFactor(const Qsip* a, const Qsip* b, bool round);

// As LotValue_Compute, with the caller's arguments. -202 also for a null args.
[[nodiscard]] StatusCode LotValue_ComputeWith(Portfolio* portfolio, PortLot* lot, ReportType type,
                                              const LotValueArgs* args, LotValue* out);

// Values the lot for the type into *out (its contexts replaced): the date of the type
// (Port_ReportDate; the lot's basis date for type 4), the record of the lot's identifier on
// that date, the rate of LotValue_RateCurrency on that date, and the entry of the type; a
// manual override of the inventory gives the row of the user's value instead. 0; -202 for a
// null argument or a type outside 0..6; -203 when the portfolio has no date for the type.
[[nodiscard]] StatusCode LotValue_Compute(Portfolio* portfolio, PortLot* lot, ReportType type,
                                          LotValue* out);

// The lot's accrual: the accruals as of the date of death on the Alternate Date, else the
// row's; 0 when nothing was valued.
double LotValue_Accrual(const LotValue& value);

// Why the row has no value, as the reports show it first: "--" for a row marked skipped, else
// the first non-empty of the price, last quote, close, bond and dividend information; "" when
// there is none or for null.
std::string LotValue_Info(const CalcContext* context);
