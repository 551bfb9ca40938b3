/*
 * Turns the dividend slots of a security record into changes to a lot's quotes, value and accrued
 * income. The three public steps choose between routines for stocks and funds and routines for
 * unit trusts. Those routines filter the slots, place the valuation or accrual date among the ex,
 * record and pay dates, and file the result. Filing appends a DivItem to a list of the CalcContext
 * and adds its rounded value to the matching total, so a repeated step counts twice.
 * Calc_AdjustQuotes has to run before Calc_DividendValues, because TrustValues reads the
 * adjustments it leaves in the quotes.
 */
#include "engine/calc_dividend.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/calc.h"
#include "engine/report_types.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"

namespace {

constexpr int kKindNormal = 0;
constexpr int kKindNewShares = 6;
constexpr int kKindSplit = 11;
constexpr int kKindLiquidating = 104;
constexpr int kKindIgnored = 286;
constexpr int kPriceKindMarket = 2;

// An ex-date of 0 marks an empty slot.
bool InUse(const QsipDividend& d) {
    return d.ex_date != 0;
}

bool IsStockOrFund(int type) {
    return type == kSecTypeStock || type == kSecTypeMutualFund;
}

// Include flags of the four slots, duplicates cleared.
void IncludeFlags(const Qsip* q, int include[4]) {
    for (int k = 0; k < kQsipDividendSlots; ++k) {
        const QsipDividend& d = q->dividends[k];
        // Every flag gets its first value here, since Calc_DedupeDividends only clears flags and
        // never sets one.
        include[k] = InUse(d) && d.kind != kKindIgnored ? 1 : 0;
    }
    (void)Calc_DedupeDividends(q, include);
}

// StockValues lets omitted notices through so that they are listed even without an amount; quote
// changes and accruals take only the included cash kinds.
bool CashCounted(const QsipDividend& d, bool notices_count) {
    if (Div_IsCashKindIncluded(&d) == kStatusOk) return true;
    return notices_count && Div_IsOmittedNotice(&d) == kStatusOk;
}

// The gift flags: exclude later drops what has a record date after the valuation date,
// exclude earlier what has one on or before it.
bool Kept(const CalcContext* c, const QsipDividend& d) {
    const DateSerial v = c->valuation_date;
    // The two conditions split the dividends at the valuation date. With a valuation on 10 June, a
    // record date of 12 June is dropped by exclude later and kept by exclude earlier, and a record
    // date of 10 June the other way round. With both flags set nothing is kept.
    return (!c->exclude_later || v >= d.record_date) && (!c->exclude_earlier || v < d.record_date);
}

// Called where Kept has turned a dividend down, so the amount shows up in the notes but in no
// total. A zero amount is not worth a note.
void OmittedNote(CalcContext* c, const QsipDividend& d, double amount) {
    if (!c->note_excluded_dividends || amount == 0) return;
    const std::string first = "Div " + Calc_GroupThousands(amount, "%.2f") +
                              " Ex: " + Date_Format(d.ex_date, kDateMmDdYy) + " " +
                              "Rec: " + Date_Format(d.record_date, kDateMmDdYyyy) + " ";
    (void)Calc_AddNote(&c->notes, "Omitted: %s Pay: %s", first.c_str(),
                       Date_Format(d.pay_date, kDateMmDdYyyy).c_str());
}

// Copies what identifies the dividend. Amount and value are left to the File functions, currency
// and ratio to Convert.
DivItem MakeItem(const QsipDividend& d) {
    DivItem item{};
    item.ex_date = d.ex_date;
    item.record_date = d.record_date;
    item.pay_date = d.pay_date;
    item.flag = d.flag;
    Calc_CopyText(item.note, d.note);
    item.kind = d.kind;
    return item;
}

// A slot's amount and principal per share at a date, adjusted for splits since its ex-date;
// the note is filed only with the dividend.
struct Adjusted {
    double amount;
    double principal;
    std::string note;
};

// Changes neither the context nor the slot, so callers may run it before they know whether the
// dividend will be filed. New-share dividends compare the slot's own split factor with the
// record's; other kinds use the splits listed in the slots.
Adjusted SplitAdjust(const QsipDividend& d, const Qsip* q, DateSerial date) {
    Adjusted out{d.amount, d.principal, std::string()};
    char note[256];
    if (d.kind == kKindNewShares) {
        // Both factors must be positive for a ratio to mean anything; otherwise the amounts stay
        // as recorded.
        if (d.split_factor > 0 && q->split_factor > 0) {
            const double ratio = d.split_factor / q->split_factor;
            if (ratio != 1 && std::isfinite(ratio)) {
                out.amount *= ratio;
                out.principal *= ratio;
                std::snprintf(note, sizeof note, "Div for %s adjusted up for %s split",
                              Date_Format(d.ex_date, kDateMmDdYy).c_str(),
                              Calc_SplitText(ratio).c_str());
                out.note = note;
            }
        }
        return out;
    }
    const double ratio = Calc_SplitFactor(q, d.ex_date, date);
    if (ratio != 1) {
        // After a 2-for-1 split the ratio is 2, so 0.50 per old share becomes 0.25 per new share.
        out.amount /= ratio;
        out.principal /= ratio;
        std::snprintf(note, sizeof note, "Div for %s adjusted %s for %s split",
                      Date_Format(d.ex_date, kDateMmDdYy).c_str(), ratio > 1 ? "down" : "up",
                      Calc_SplitText(ratio).c_str());
        out.note = note;
    }
    return out;
}

void FileSplitNote(CalcContext* c, const Adjusted& adjusted) {
    if (!adjusted.note.empty()) (void)Calc_AddNote(&c->split_notes, "%s", adjusted.note.c_str());
}

// Converts an amount into the price currency on a date; the item keeps a ratio other than 1.
double Convert(double amount, const QsipDividend& d, const Qsip* q, List* rates, DateSerial date,
               DivItem* item) {
    // The ratio may make the result non-finite, so callers test what comes back before they file
    // it.
    const double ratio = Calc_CurrencyRatio(&d, q, rates, date);
    if (ratio != 1) {
        item->currency = d.currency;
        item->ratio = ratio;
    }
    return amount * ratio;
}

// A dividend between ex and record date: part of the value through the mean.
void FileAdjustment(CalcContext* c, const CalcSettings& s, DivItem item, double amount) {
    // The item is passed by value, so filling it in does not affect the caller's copy.
    item.amount = amount;
    item.value = Calc_Round(Calc_Multiply(amount, c->shares), "%.2f");
    c->div_adjustments.push_back(item);
    // The mean moves by the amount per share, rounded by the mean's own format, while the value is
    // rounded to cents for the whole lot: 0.25 on 1,000 shares adds 250.00. The two are rounded
    // separately.
    c->mean_adjustment += Calc_Round(amount, s.mean_round.c_str());
    c->price_value += item.value;
    c->value += item.value;
}

// A dividend between record and pay date: its principal is a receivable in the value.
void FileValue(CalcContext* c, DivItem item, double principal) {
    // Unlike FileAdjustment this leaves the mean and the price value alone, because the receivable
    // is held beside the price and not within it.
    item.amount = principal;
    item.value = Calc_Round(Calc_Multiply(principal, c->shares), "%.2f");
    c->div_values.push_back(item);
    c->value += item.value;
}

// Goes to the accrual total and not to the value, so it does not overlap with the two functions
// above.
void FileAccrual(CalcContext* c, DivItem item, double amount) {
    item.amount = amount;
    item.value = Calc_Round(Calc_Multiply(amount, c->shares), "%.2f");
    c->div_accruals.push_back(item);
    c->accrual += item.value;
}

// The last quote dates from before the ex-date and still contains the dividend, which a lot valued
// on or after that date no longer gets through the price. A high or low of 0 means there is none,
// so it stays 0 instead of turning negative.
void TakeFromLast(CalcQuote* last, double a) {
    if (last->high != 0) last->high -= a;
    if (last->low != 0) last->low -= a;
    last->mean -= a;
    last->adjustment += a;
}

// The mirror case: the next quote is already without the dividend, so the amount is added back for
// a valuation before the ex-date. In both functions the adjustment grows by the amount, whichever
// way the price moves.
void PutIntoNext(CalcQuote* next, double a) {
    if (next->high != 0) next->high += a;
    if (next->low != 0) next->low += a;
    next->mean += a;
    next->adjustment += a;
}

// Leaves a last quote dated on the valuation date with zero prices, and resets the next quote
// entirely.
void ClearQuotes(CalcContext* c) {
    c->last.date = c->valuation_date;
    c->last.low = c->last.high = c->last.mean = c->last.adjustment = 0;
    c->last.kind = kPriceKindMarket;
    c->next = CalcQuote{};
}

void SetDividendInfo(CalcContext* c, const char* format, DateSerial date) {
    char text[kCalcDividendInfoMax + 64];
    std::snprintf(text, sizeof text, format, Date_Format(date, kDateMmDdYyyy).c_str());
    Calc_CopyText(c->dividend_info, text);
}

void AdjustStockQuotes(CalcContext* c, const Qsip* q, List* rates) {
    const DateSerial l = c->last.date;
    const DateSerial n = c->next.date;
    const DateSerial v = c->valuation_date;
    int include[kQsipDividendSlots];
    IncludeFlags(q, include);
    for (int k = 0; k < kQsipDividendSlots; ++k) {
        const QsipDividend& d = q->dividends[k];
        if (!include[k] || !CashCounted(d, false)) continue;
        const DateSerial x = d.ex_date;
        // Only an ex-date between the two quotes makes them differ by the dividend. With quotes on
        // 3 and 7 June and an ex-date of 5 June, a valuation on 4 June adds to the next quote and
        // one on 6 June takes from the last.
        if (!(l < x && x <= n)) continue;
        double a = d.amount;
        if (d.kind == kKindNewShares) {
            if (d.split_factor > 0 && q->split_factor > 0) {
                const double ratio = d.split_factor / q->split_factor;
                if (ratio != 1 && std::isfinite(ratio)) {
                    a /= ratio;
                    (void)Calc_AddNote(&c->split_notes, "Div for %s adjusted %s for %s split",
                                       Date_Format(x, kDateMmDdYy).c_str(),
                                       ratio > 1 ? "down" : "up", Calc_SplitText(ratio).c_str());
                }
            }
        } else {
            // Looks for splits after the valuation date up to the ex-date. The dividend is then
            // stated per new share, so 0.25 with a factor of 2 is 0.50 per share held at the
            // valuation. For an ex-date on or before the valuation the range is empty and the
            // factor is 1.
            const double f = Calc_SplitFactor(q, v, x);
            if (f != 1) {
                a *= f;
                (void)Calc_AddNote(&c->split_notes, "Div for %s adjusted up for %s split",
                                   Date_Format(x, kDateMmDdYy).c_str(), Calc_SplitText(f).c_str());
            }
        }
        a *= Calc_CurrencyRatio(&d, q, rates, v);
        // Has to be tested before the quotes are touched, since they are changed in place and a
        // NaN would stay in them.
        if (!std::isfinite(a)) continue;
        if (v >= x) {
            TakeFromLast(&c->last, a);
        } else {
            PutIntoNext(&c->next, a);
        }
    }
}

// For trusts only the principal part moves the quotes; the income part is left to TrustAccruals.
void AdjustTrustQuotes(CalcContext* c, const Qsip* q) {
    const DateSerial l = c->last.date;
    const DateSerial n = c->next.date;
    const DateSerial v = c->valuation_date;
    for (int k = 0; k < kQsipDividendSlots; ++k) {
        const QsipDividend& d = q->dividends[k];
        if (!InUse(d)) continue;
        const DateSerial x = d.ex_date;
        const double principal = std::isfinite(d.principal) ? d.principal : 0;
        // A liquidating distribution replaces the quotes instead of shifting them, so it is
        // handled before the test on the quote dates and skips the rest of the loop.
        if (d.kind == kKindLiquidating) {
            if (!Kept(c, d)) {
                (void)Calc_AddNote(&c->notes, "Omitted: Liquidating distribution");
                ClearQuotes(c);
            } else if (v < x) {
                if (n >= x) {
                    SetDividendInfo(c, "Price for %s is liquidating distribution", x);
                    // ClearQuotes from an earlier slot may have wiped the next quote, so its date
                    // is taken from the record again.
                    c->next.date = q->price.next.date;
                    c->next.low = c->next.mean = principal;
                    c->next.high = c->next.adjustment = 0;
                    c->next.kind = kPriceKindMarket;
                }
            } else {
                SetDividendInfo(c, "%s is ex-date for liquidating distribution", x);
                ClearQuotes(c);
                // ClearQuotes resets the next quote as a whole, so its kind has to be set
                // afterwards.
                c->next.kind = kPriceKindMarket;
            }
            continue;
        }
        if (!(l < x && x <= n)) continue;
        if (v < x) {
            PutIntoNext(&c->next, principal);
        } else if (Kept(c, d)) {
            // The gift flags matter only for taking principal out of the last quote. If the
            // dividend is excluded, the quote keeps the principal and a note says so.
            TakeFromLast(&c->last, principal);
        } else {
            OmittedNote(c, d, principal);
        }
    }
}

// Between ex and record date the dividend's amount is filed as part of the price. Between record
// and pay date only its principal is filed, and the income is left to StockAccruals.
void StockValues(CalcContext* c, const Qsip* q, List* rates, const CalcSettings& s) {
    const DateSerial v = c->valuation_date;
    int include[kQsipDividendSlots];
    IncludeFlags(q, include);
    for (int k = 0; k < kQsipDividendSlots; ++k) {
        const QsipDividend& d = q->dividends[k];
        if (!include[k] || !CashCounted(d, true)) continue;
        // A lot acquired after the record date does not receive the dividend; one acquired on that
        // day does.
        if (d.record_date < c->acquisition_date) continue;
        const Adjusted adjusted = SplitAdjust(d, q, v);
        const bool notice = Div_IsOmittedNotice(&d) == kStatusOk;
        DivItem item = MakeItem(d);
        if (Div_IsBetweenExAndRecord(&d, v) == kStatusOk) {
            double a = adjusted.amount;
            // A notice is converted even at zero, so that its item still shows the currency.
            if (a != 0 || notice) a = Convert(a, d, q, rates, v, &item);
            if (!std::isfinite(a)) continue;
            if (Kept(c, d)) {
                FileAdjustment(c, s, item, a);
                FileSplitNote(c, adjusted);
            } else {
                OmittedNote(c, d, a);
            }
        } else if (Div_IsBetweenRecordAndPay(&d, v) == kStatusOk) {
            const double p = adjusted.principal;
            // An ordinary cash dividend without principal stops here, as there is no receivable to
            // add to the value.
            if ((p == 0 && !notice) || !std::isfinite(p)) continue;
            if (Kept(c, d)) {
                FileValue(c, item, p);
                FileSplitNote(c, adjusted);
            } else {
                OmittedNote(c, d, p);
            }
        }
    }
}

void TrustValues(CalcContext* c, const Qsip* q, List* rates, const CalcSettings& s) {
    const DateSerial v = c->valuation_date;
    const DateSerial a = c->accrual_date;
    // A lot acquired on or after the accrual date has no dividends to file.
    if (!(c->acquisition_date < a)) return;
    const int type = c->report_type;
    if (type != kReportDeath && type != kReportAlternate && type != kReportDeathClose) return;
    // With only a last quote, the price speaks for that quote's day, so the windows are measured
    // from it: a valuation on 9 June with a last quote of 7 June uses 7 June.
    const DateSerial w = c->last.date != 0 && c->next.date == 0 ? c->last.date : v;
    int include[kQsipDividendSlots];
    IncludeFlags(q, include);
    for (int k = 0; k < kQsipDividendSlots; ++k) {
        const QsipDividend& d = q->dividends[k];
        if (!include[k]) continue;
        const double p = std::isfinite(d.principal) ? d.principal : 0;
        DivItem item = MakeItem(d);
        if (Div_IsBetweenExAndRecord(&d, w) == kStatusOk) {
            // A non-zero adjustment shows that AdjustTrustQuotes has already worked principal into
            // the quotes; filing it here too would count it twice.
            if (c->last.adjustment != 0 || c->next.adjustment != 0) continue;
            double amount = p;
            if (amount != 0 || Div_IsOmittedNotice(&d) == kStatusOk) {
                amount = Convert(amount, d, q, rates, v, &item);
            }
            if (Kept(c, d)) {
                FileAdjustment(c, s, item, amount);
            } else {
                OmittedNote(c, d, amount);
            }
            continue;
        }
        // For the alternate report the receivable is judged at the accrual date, while the
        // ex-to-record test above keeps to w.
        const DateSerial pay_window = type == kReportAlternate ? a : w;
        if (Div_IsBetweenRecordAndPay(&d, pay_window) != kStatusOk) continue;
        if (p == 0 && Div_IsOmittedNotice(&d) != kStatusOk) continue;
        if (Kept(c, d)) {
            FileValue(c, item, p);
        } else {
            OmittedNote(c, d, p);
        }
    }
}

// Files the income part of trust distributions, chosen by report type; types other than the three
// named here accrue nothing. The windows reach from the ex-date because trust quotes and values
// carry only principal.
void TrustAccruals(CalcContext* c, const Qsip* q) {
    const DateSerial a = c->accrual_date;
    const DateSerial v = c->valuation_date;
    if (!(c->acquisition_date < a)) return;
    const int type = c->report_type;
    for (int k = 0; k < kQsipDividendSlots; ++k) {
        const QsipDividend& d = q->dividends[k];
        if (!InUse(d)) continue;
        bool counts = false;
        if (type == kReportDeath || type == kReportDeathClose) {
            counts = Div_IsBetweenExAndPay(&d, a) == kStatusOk;
        } else if (type == kReportAlternate) {
            // The alternate report has two dates to look at, so a distribution counts if either
            // one falls in its window. It is still filed once.
            counts = Div_IsBetweenExAndPay(&d, a) == kStatusOk ||
                     Div_IsBetweenExAndRecord(&d, v) == kStatusOk;
        }
        if (!counts) continue;
        // An unusable amount is filed as 0, so the distribution stays in the list without changing
        // the total.
        const double amount = std::isfinite(d.amount) ? d.amount : 0;
        if (Kept(c, d)) {
            FileAccrual(c, MakeItem(d), amount);
        } else {
            OmittedNote(c, d, amount);
        }
    }
}

void StockAccruals(CalcContext* c, const Qsip* q, List* rates) {
    const DateSerial a = c->accrual_date;
    // A fund's daily accrual already holds its ordinary dividends.
    const bool daily = q->sec_type == kSecTypeMutualFund && q->generic_accrual > 0;
    int include[kQsipDividendSlots];
    IncludeFlags(q, include);
    for (int k = 0; k < kQsipDividendSlots; ++k) {
        const QsipDividend& d = q->dividends[k];
        if (!include[k] || !CashCounted(d, false)) continue;
        // The daily accrual replaces only normal dividends. One whose ex, record and pay dates are
        // all the same day gets past this check.
        if (daily && d.kind == kKindNormal &&
            !(d.ex_date == d.record_date && d.record_date == d.pay_date)) {
            continue;
        }
        if (d.record_date < c->acquisition_date) continue;
        const Adjusted adjusted = SplitAdjust(d, q, a);
        // The ex-to-record stretch is left out, because StockValues covers it as part of the price
        // at the valuation date.
        if (Div_IsBetweenRecordAndPay(&d, a) != kStatusOk) continue;
        DivItem item = MakeItem(d);
        // Both the split range and the currency rate end at the accrual date here, not at the
        // valuation date as in StockValues.
        const double amount = Convert(adjusted.amount, d, q, rates, a, &item);
        if (!std::isfinite(amount)) continue;
        if (Kept(c, d)) {
            FileAccrual(c, item, amount);
            FileSplitNote(c, adjusted);
        } else {
            OmittedNote(c, d, amount);
        }
    }
}

}  // namespace

// Compares each flagged slot with the later ones and clears the flag of a later equal, so the
// first of a group survives. Three equal slots leave one.
StatusCode Calc_DedupeDividends(const Qsip* q, int include[4]) {
    if (q == nullptr || include == nullptr) return kStatusOk;
    static const DateParts kExceptionParts{5, 21, 2020};
    const DateSerial exception_ex = Date_FromParts(&kExceptionParts);
    for (int i = 0; i < kQsipDividendSlots - 1; ++i) {
        const QsipDividend& a = q->dividends[i];
        if (!include[i]) continue;
        // Two equal slots of this security on that day are two real dividends.
        if (std::strcmp(q->identifier, "23304Y10") == 0 && a.ex_date == exception_ex) continue;
        for (int j = i + 1; j < kQsipDividendSlots; ++j) {
            const QsipDividend& b = q->dividends[j];
            if (a.ex_date == 0 || b.ex_date == 0) continue;
            // The amounts must match exactly, while principal and note are not compared. Slots
            // differing only in those count as duplicates.
            if (a.ex_date == b.ex_date && a.record_date == b.record_date &&
                a.pay_date == b.pay_date && a.currency == b.currency && a.kind == b.kind &&
                a.amount == b.amount) {
                include[j] = 0;
            }
        }
    }
    return kStatusOk;
}

// Multiplies the splits with an ex-date after from and up to and including to. Splits of 2 and 3
// in the range give 6; a reversed or empty range gives 1.
double Calc_SplitFactor(const Qsip* q, DateSerial from, DateSerial to) {
    if (q == nullptr) return 1;
    double product = 1;
    bool any = false;
    for (const QsipDividend& d : q->dividends) {
        if (d.kind != kKindSplit || d.ex_date == 0) continue;
        if (from < d.ex_date && d.ex_date <= to) {
            product *= d.amount;
            any = true;
        }
    }
    // Never returns 0 or a non-finite number, so SplitAdjust can divide by the result without a
    // check of its own.
    if (!any || product == 0 || !std::isfinite(product)) return 1;
    return product;
}

// Changes the quotes in place, so a second call would shift them again. Security types other than
// stocks, funds and unit trusts are left alone.
StatusCode Calc_AdjustQuotes(CalcContext* c, const Qsip* q, List* rates) {
    if (c == nullptr || q == nullptr) return kStatusOk;
    if (IsStockOrFund(q->sec_type)) {
        AdjustStockQuotes(c, q, rates);
    } else if (q->sec_type == kSecTypeUnitTrust) {
        AdjustTrustQuotes(c, q);
    }
    return kStatusOk;
}

// Reads the settings once for all slots, so that every mean adjustment of a run is rounded by the
// same format.
StatusCode Calc_DividendValues(CalcContext* c, const Qsip* q, List* rates) {
    if (c == nullptr || q == nullptr) return kStatusOk;
    const CalcSettings s = Calc_ReadSettings();
    if (IsStockOrFund(q->sec_type)) {
        StockValues(c, q, rates, s);
    } else if (q->sec_type == kSecTypeUnitTrust) {
        TrustValues(c, q, rates, s);
    }
    return kStatusOk;
}

// Judges the dividends at the accrual date, with one exception: trusts in the alternate report are
// also tested at the valuation date.
StatusCode Calc_DividendAccruals(CalcContext* c, const Qsip* q, List* rates) {
    if (c == nullptr || q == nullptr) return kStatusOk;
    if (q->sec_type == kSecTypeUnitTrust) {
        TrustAccruals(c, q);
    } else if (IsStockOrFund(q->sec_type)) {
        StockAccruals(c, q, rates);
    }
    return kStatusOk;
}

// kStatusOk is the yes answer, given for kind 8 with a note that is not empty. A null item counts
// as a no, not as an error.
StatusCode Calc_SkipZeroItem(const DivItem* item) {
    if (item == nullptr) return kStatusNotFound;
    return item->kind == 8 && item->note[0] != '\0' ? kStatusOk : kStatusNotFound;
}
