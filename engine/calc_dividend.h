// Dividends in the valuation: where the valuation or accrual date falls between a dividend's
// ex-date (X), record date (R) and pay date (P) decides what it does. Between ex and record
// (X <= D < R) a stock's dividend is part of its value (an adjustment of the mean); between
// record and pay (R <= D < P) it is accrued income, and its principal part, if any, a
// receivable in the value. Unit investment trusts (type 13) use the principal for value and
// the amount for accruals.
//
// A record carries up to four dividend slots; a slot is in use when its ex-date is set and is
// included unless its kind is 286. Duplicate slots count once. Stocks and mutual funds (types
// 1 and 2) count a slot only when "Dividend"/"Cash.<kind>" is true. Amounts are adjusted for
// splits between the ex-date and the date looked at and converted into the price currency.
// The gift flags of the context drop dividends by record date; a dropped dividend leaves an
// "Omitted: ..." note when the context notes excluded dividends. Every step returns 0.
#pragma once

#include "foundation/dates.h"
#include "foundation/status.h"

struct CalcContext;
struct DivItem;
struct List;
struct Qsip;

// Clears include[j] of every slot j that repeats an earlier included slot i (same ex-, record
// and pay dates, currency, kind and amount, both ex-dates set). A slot i of the identifier
// "23304Y10" with the ex-date 2020-05-21 is not compared. 0.
[[nodiscard]] StatusCode Calc_DedupeDividends(const Qsip* record, int include[4]);

// The product of the amounts of the split slots (kind 11) whose ex-date X has from < X <= to;
// 1 when there is none or the product is 0 (or not finite).
double Calc_SplitFactor(const Qsip* record, DateSerial from, DateSerial to);

// The dividend adjustment of the quotes, run by Calc_Price with its dividend flag: dividends
// going ex between the last and the next quote are taken out of the last quote or put into
// the next one; a unit trust's liquidating distribution replaces or clears the quotes.
[[nodiscard]] StatusCode Calc_AdjustQuotes(CalcContext* context, const Qsip* record, List* rates);

// Files the dividends of the valuation date into the adjustment and value lists and adds them
// to the mean adjustment, the price value and the value total.
[[nodiscard]] StatusCode Calc_DividendValues(CalcContext* context, const Qsip* record, List* rates);

// Files the dividends accrued on the accrual date into the accrual list and the accrual total.
[[nodiscard]] StatusCode Calc_DividendAccruals(CalcContext* context, const Qsip* record,
                                               List* rates);

// 0 for an omitted-dividend notice (kind 8 with a note), else -203: reports leave out the
// zero-amount items for which this gives -203.
[[nodiscard]] StatusCode Calc_SkipZeroItem(const DivItem* item);
