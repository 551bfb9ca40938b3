// Prices and values of a lot: the mean price from the last and next quotes, the close value,
// stale prices and matured bonds.
//
// The mean is the last quote's mean, or the last and next means weighted by the days from each
// quote to the valuation date (trading days; calendar days for common trust funds unless
// "Calc"/"Trust Fund Days" is set), rounded with "Calc"/"Mean Round". Types 3-18 except 12-16
// are priced per 100 of face. A price older than "Calc"/"Stale Count" days before the
// valuation date gives no value. Every step works on the context set up by Calc_InitLot.
#pragma once

#include "foundation/status.h"

struct CalcContext;
struct List;
struct Qsip;

// Mean price and value on the valuation date from record (other: the record whose pool factor
// the shares were entered at, or null), with the dividend adjustment of the quotes when
// dividend_flag is set; adds the value to the value total. 0; -202 with "Price.Info" "No
// pricing information" when the record has no price (a matured bond is valued at par instead).
[[nodiscard]] StatusCode Calc_Price(CalcContext* context, const Qsip* record, const Qsip* other,
                                    List* rates, int dividend_flag);

// Income and value from the record's close price times |factor|; adds both to their totals.
// 0; -202 with "Price.Info" "No close information" when a priced type has no close.
[[nodiscard]] StatusCode Calc_CloseValue(CalcContext* context, const Qsip* record, double factor);

// Calc_CloseValue without its income stage: the context's income and income total keep their
// values for every security type. Same results and "No close information".
[[nodiscard]] StatusCode Calc_CloseValueGift(CalcContext* context, const Qsip* record,
                                             double factor);

// Called and matured bonds, then the stale test: a price older than "Stale Count" days before
// the valuation date zeroes the price value and the value total and leaves "Last price
// available on <date>" in the last (or close) info. 0.
[[nodiscard]] StatusCode Calc_CheckStale(CalcContext* context);

// A bond (not type 6) on or after its maturity date: valued at par when active and its price
// is current, else only the bond info "Bond matured on <date>". -203 when it handled the lot,
// 0 when the bond has not matured.
[[nodiscard]] StatusCode Calc_MaturedAtPar(CalcContext* context);

// 0 when the price of a bond (types 3-10, 17, 18) is current: dated no earlier than "Stale
// Count" days before maturity and at least 10; else -202. 0 for other types.
[[nodiscard]] StatusCode Calc_IsBondPriceCurrent(const CalcContext* context);
