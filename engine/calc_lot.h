// Lot valuation entries: one per report type, each filling a fresh CalcContext (engine/calc.h)
// with the value, the accrued income and the notes of one lot on the report's date.
//
// Report types: 0 date of death, 5 date of gift and 6 date of death with close (Calc_LotValue);
// the alternate date 1 in two contexts, the accruals as of the date of death (Calc_AltIncome)
// and the value on the alternate date (Calc_AltValue); 2 distribution; 3 appraisal and 4 cost
// basis from close prices; and rows built from values the user gave (Calc_LotBasis). No entry
// fails: a lot that cannot be valued keeps a zero value and the reason in "Price.Info" or the
// bond info. Records are the dated security records of the portfolio's security list (a fetch
// of the lot's identifier and date); some steps write back into them (see calc_accrual.h).
// Rate lists are the portfolio's CurrRate lists. Every entry returns 0 (-202 for a null
// context or record).
#pragma once

#include "engine/report_types.h"
#include "foundation/dates.h"
#include "foundation/status.h"

struct CalcContext;
struct CurrRate;
struct List;
struct PortOverride;
struct Qsip;

// Set-up of a lot, the first step of every entry: identifier and CUSIP (with its check digit),
// the record's note, shares times |split factor| (0 counts as 1) with the split note, the
// descriptions, names, bond and pool terms of the record.
[[nodiscard]] StatusCode Calc_InitLot(CalcContext* context, const Qsip* record, double shares,
                                      double split_factor, double cost, const char* lot_description,
                                      const char* action_description,
                                      const char* inventory_description);

// The gift program's set-up: as Calc_InitLot, but the shares are stored unchanged and no split
// note is added; |split factor| (0 counts as 1) is still stored as the split factor.
[[nodiscard]] StatusCode Calc_InitLotGift(CalcContext* context, const Qsip* record, double shares,
                                          double split_factor, double cost,
                                          const char* lot_description,
                                          const char* action_description,
                                          const char* inventory_description);

// The cost-basis program's set-up: as Calc_InitLotGift, and a factor other than 1 adds to the
// split notes "Price adjusted down for %s capital change" (below 1) or "... up ..." (above 1),
// %s the split text of the factor; the sign of the factor is not used.
[[nodiscard]] StatusCode Calc_InitLotCost(CalcContext* context, const Qsip* record, double shares,
                                          double split_factor, double cost,
                                          const char* lot_description,
                                          const char* action_description,
                                          const char* inventory_description);

// Report types 0, 5 and 6: price, dividends, paydowns and accruals on the record's date,
// converted at value_rate; the gift exclusions by the lot's gift accrual flag (0 default, 1
// include, 2 omit) for type 5; the lot basis (noted when basis_note is set; the caller sets the
// context's basis date); for type 6 also the close.
[[nodiscard]] StatusCode Calc_LotValue(CalcContext* context, ReportType report_type, Qsip* record,
                                       List* rates, const CurrRate* value_rate, double shares,
                                       double cost, DateSerial acquisition_date, double lot_basis,
                                       int basis_note, int gift_accrual,
                                       const char* lot_description, const char* action_description,
                                       const char* inventory_description, double comparison_accrual,
                                       double comparison_value, int convert);

// Report type 1, the accruals as of the date of death, converted at accrual_rate.
[[nodiscard]] StatusCode Calc_AltIncome(CalcContext* context, Qsip* death_record, List* rates,
                                        const CurrRate* accrual_rate, double shares, double cost,
                                        DateSerial acquisition_date, const char* lot_description,
                                        const char* action_description,
                                        const char* inventory_description,
                                        double comparison_accrual, int convert);

// Report type 1, the value on the alternate date. A lot transferred within the estate gets the
// row mark -1 and no value. value_rate is filled with the rate of the record's currency on the
// alternate date (a stock or fund quoted in another currency takes its price currency, which
// is written into alt_record). accrual_rate is not read.
[[nodiscard]] StatusCode Calc_AltValue(CalcContext* context, Qsip* death_record, Qsip* alt_record,
                                       const CurrRate* accrual_rate, CurrRate* value_rate,
                                       List* rates, double shares, double split_factor, double cost,
                                       DateSerial acquisition_date, const char* lot_description,
                                       const char* action_description,
                                       const char* inventory_description, double comparison_value,
                                       int convert);

// Report type 2: price without dividends, converted at value_rate.
[[nodiscard]] StatusCode Calc_DistributionValue(
    CalcContext* context, Qsip* record, const CurrRate* value_rate, List* rates, double shares,
    double split_factor, double cost, DateSerial acquisition_date, const char* lot_description,
    const char* action_description, const char* inventory_description, int convert);

// The entries run the set-up and close steps of the context's policy (engine/calc_policy.h).

// Report type 3: close value, the shares times the split factor.
[[nodiscard]] StatusCode Calc_AppraisalValue(
    CalcContext* context, Qsip* record, const CurrRate* value_rate, double shares,
    double split_factor, double cost, DateSerial acquisition_date, const char* lot_description,
    const char* action_description, const char* inventory_description, int convert);

// Report type 4: close value with the split factor applied once, to the close price; a policy
// that keeps the shares also hands the factor to its set-up (for its note).
[[nodiscard]] StatusCode Calc_BasisValue(CalcContext* context, Qsip* record,
                                         const CurrRate* value_rate, double shares,
                                         double split_factor, double cost,
                                         DateSerial acquisition_date, const char* lot_description,
                                         const char* action_description,
                                         const char* inventory_description, int convert);

// A row from the value and accrual the user gave (override): per share, per 100 of face or
// for the whole lot by the override's bases (0 by the record's security type), converted from
// the override's currency at its rate on the valuation date.
[[nodiscard]] StatusCode Calc_LotBasis(
    CalcContext* context, const Qsip* record, ReportType report_type, const char* identifier,
    double shares, DateSerial valuation_date, double cost, DateSerial acquisition_date,
    double lot_basis, int basis_note, const char* lot_description, const char* action_description,
    const char* inventory_description, const PortOverride* override, double comparison_accrual,
    double comparison_value, List* rates);
