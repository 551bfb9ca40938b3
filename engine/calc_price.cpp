/*
 * Turns a record's quotes or its close price into the price value of one lot and adds it to the
 * running value in the context. The quote route adjusts for splits, weights two quotes by days and
 * multiplies by the shares; the close route multiplies the close by a factor. Both end in
 * AddPriceValue followed by Calc_CheckStale, which may swap the amount just added for par or zero
 * it. The steps share state only through the context, so its type, shares, dates and report type
 * must be set beforehand.
 */
#include "engine/calc_price.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/calc.h"
#include "engine/calc_dividend.h"
#include "engine/report_types.h"
#include "foundation/calendar.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"

namespace {

constexpr int kPriceKindMarket = 2;
constexpr int kDaysActual = 0;
constexpr int kDaysTrading = 1;

// Turns NaN and infinity into 0, so a bad figure in a record cannot spread into the running
// totals.
double Finite(double x) {
    return std::isfinite(x) ? x : 0;
}

// Priced per 100 of face: corporate bonds to long-term CDs, except common trust funds to text
// and shares.
bool PerHundred(int type) {
    return type >= kSecTypeCorporateBond && type <= kSecTypeLongTermCd &&
           !(type >= kSecTypeCommonTrustFund && type <= kSecTypeTextAndShares);
}

// Types whose call and maturity dates Calc_CheckStale looks at; Calc_IsBondPriceCurrent tests a
// wider set that also holds short-term CDs and savings notes.
bool IsBond(int type) {
    return (type >= kSecTypeCorporateBond && type <= kSecTypeTreasuryBill) ||
           type == kSecTypeLongTermCd;
}

bool UsesClose(const CalcContext* c) {
    return c->report_type == kReportAppraisal || c->report_type == kReportBasis;
}

// The format must hold exactly one %s, which receives the date.
template <std::size_t N>
void SetInfo(char (&field)[N], const char* format, DateSerial date) {
    char text[N + 64];
    std::snprintf(text, sizeof text, format, Date_Format(date, kDateMmDdYyyy).c_str());
    Calc_CopyText(field, text);
}

// Copies a record's quote; the high of a market quote is not used.
void TakeQuote(CalcQuote* out, const QsipQuote& q) {
    // Leaves the mean unset: the caller computes it after the split adjustment, which changes low
    // and high.
    out->date = q.date;
    out->low = Finite(q.low);
    out->kind = q.kind;
    out->mode = q.mode;
    out->high = q.kind != kPriceKindMarket ? Finite(q.high) : 0;
    out->adjustment = 0;
}

// A quote with low 50 and high 52 gives 51; with no high, or for a market quote, the low alone
// counts.
double QuoteMean(const CalcQuote& q) {
    return q.kind != kPriceKindMarket && q.high > 0 ? (q.high + q.low) / 2 : q.low;
}

// Generic values of text securities: text as given, text and shares per share.
void GenericValue(CalcContext* c, const Qsip* r) {
    if (r->sec_type == kSecTypeText) {
        c->generic_value = Finite(r->generic_value);
    } else {
        c->generic_value = Calc_Multiply(r->generic_value, c->shares);
    }
    c->price_value = c->generic_value;
}

// Keeps price_value equal to the amount last added to the total, which Calc_MaturedAtPar relies on
// when it subtracts it again. A second call for the same lot would count it twice.
void AddPriceValue(CalcContext* c, double value) {
    c->price_value = Calc_Round(value, "%.2f");
    c->value += c->price_value;
}

}  // namespace

StatusCode Calc_Price(CalcContext* c, const Qsip* r, const Qsip* o, List* rates,
                      int dividend_flag) {
    if (c == nullptr || r == nullptr) return kStatusBadArgument;
    const CalcSettings s = Calc_ReadSettings();
    const int t = r->sec_type;
    const DateSerial v = c->valuation_date;
    double value = 0;
    if (t == kSecTypeText || t == kSecTypeTextAndShares) {
        GenericValue(c, r);
        value = c->price_value;
    } else if (t != kSecTypeNone) {
        if (Qsip_HasPrice(&r->price) != kStatusOk) {
            // A matured bond not yet called ends here with 0 and its bond info; otherwise the
            // missing price is reported and nothing is added to the value.
            if ((c->call_date == 0 || v < c->call_date) &&
                Calc_MaturedAtPar(c) == kStatusNotFound) {
                return kStatusOk;
            }
            Calc_CopyText(c->price_info, "No pricing information");
            return kStatusBadArgument;
        }
        const int basis =
            t == kSecTypeCommonTrustFund && s.trust_fund_days == 0 ? kDaysActual : kDaysTrading;

        TakeQuote(&c->last, r->price.last);
        // Both quotes are brought to the share basis of the valuation date: a factor of 2 turns an
        // earlier quote of 100 into 50, while a later quote of 50 is multiplied back to 100.
        const double last_split = Calc_SplitFactor(r, c->last.date, v);
        if (last_split != 1) {
            c->last.low /= last_split;
            c->last.high /= last_split;
            (void)Calc_AddNote(&c->split_notes, "Prices for %s adjusted %s for %s split",
                               Date_Format(c->last.date, kDateMmDdYyyy).c_str(),
                               last_split > 1 ? "down" : "up", Calc_SplitText(last_split).c_str());
        }
        c->last.mean = QuoteMean(c->last);

        // A zero date in next means there is no second quote, so it is cleared first and stays so
        // when the record repeats the last quote's date.
        c->next = CalcQuote{};
        if (r->price.next.date != 0 && r->price.next.date != c->last.date) {
            TakeQuote(&c->next, r->price.next);
            const double next_split = Calc_SplitFactor(r, v, c->next.date);
            if (next_split != 1) {
                c->next.low *= next_split;
                c->next.high *= next_split;
                (void)Calc_AddNote(&c->split_notes, "Prices for %s adjusted up for %s split",
                                   Date_Format(c->next.date, kDateMmDdYyyy).c_str(),
                                   Calc_SplitText(next_split).c_str());
            }
            c->next.mean = QuoteMean(c->next);
        }

        // Runs before the weighting, which reads the means of both quotes from the context.
        if (dividend_flag) (void)Calc_AdjustQuotes(c, r, rates);

        double mean = c->last.mean;
        if (c->next.date != 0) {
            // The weights are crossed so that the nearer quote counts more: last 100 two days
            // before and next 106 one day after give (2 * 106 + 1 * 100) / 3 = 104. The floor of 1
            // keeps the divisor above zero.
            int w = Cal_CountDays(r, c->last.date, v, basis);
            int a = Cal_CountDays(r, c->next.date, v, basis);
            if (w < 1) w = 1;
            if (a < 1) a = 1;
            mean = (w * c->next.mean + a * c->last.mean) / (w + a);
        }
        // The value is built from the rounded mean, so the rounding setting affects the amount as
        // well as the price.
        c->mean = Calc_Round(mean, s.mean_round.c_str());

        value = Calc_Multiply(c->mean, c->shares);
        if (t == kSecTypeMortgageBacked) {
            if (s.mortgage_input == 1) {
                // Shares are the current face at the other record's date (or this one's).
                const double entered = Finite(o != nullptr ? o->factors[0] : r->factors[0]);
                // Dividing by the entered factor restores original face before the record's own
                // factor applies: 50,000 entered at 0.5 is 100,000 original, and 40,000 at a
                // factor of 0.4. An entered factor of 0 gives no value.
                value = entered != 0 ? value / entered : 0;
            }
            value *= Finite(r->factors[0]);
        } else if (((t >= kSecTypeTreasuryBill && t <= kSecTypeShortTermCd) ||
                    t == kSecTypeSavingsNote) &&
                   s.use_price && c->cost != 0 && c->report_type != kReportDistribution) {
            // The cost stands in for the price here, so it is also divided by 100 for types priced
            // per 100; c->mean keeps the quoted mean.
            value = Calc_Multiply(c->cost, c->shares);
        }
        if (PerHundred(t)) value /= 100;
    }
    AddPriceValue(c, value);
    (void)Calc_CheckStale(c);
    return kStatusOk;
}

namespace {

// The first stage of the estate close step: the lot's income by security type, added to the
// running income total.
void AddCloseIncome(CalcContext* c, const Qsip* r) {
    const int t = r->sec_type;
    double income = 0;
    bool has_income = true;
    switch (t) {
        case kSecTypeStock:
        case kSecTypeMutualFund:
        case kSecTypeUnitTrust:
            income = Calc_Round(Calc_Multiply(r->income, c->shares), "%.2f");
            break;
        case kSecTypeCorporateBond:
        case kSecTypeMunicipalBond:
        case kSecTypeTreasuryBond:
        case kSecTypeMortgageBacked:
        case kSecTypeSavingsBondEE:
        case kSecTypeShortTermCd:
        case kSecTypeLongTermCd:
            // The rate is a percentage of face: 10,000 at 5 gives 500.00.
            income = Calc_Round(Calc_Multiply(r->rate, c->shares) / 100, "%.2f");
            break;
        default:
            has_income = false;
            break;
    }
    if (has_income) {
        // Types without income here leave both fields as they were, rather than setting the income
        // to 0.
        c->income = income;
        c->income_total += income;
    }
}

// The close step after the income stage.
StatusCode CloseValueOnly(CalcContext* c, const Qsip* r, double factor) {
    const CalcSettings s = Calc_ReadSettings();
    const int t = r->sec_type;
    double value = 0;
    if (t == kSecTypeText || t == kSecTypeTextAndShares) {
        GenericValue(c, r);
        value = c->price_value;
    } else if (t != kSecTypeNone) {
        if (Qsip_HasClose(&r->close) != kStatusOk) {
            Calc_CopyText(c->price_info, "No close information");
            return kStatusBadArgument;
        }
        c->close_date = r->close.date;
        // The factor goes into the price, so the shares must not carry it too: a close of 80 with
        // factor 0.5 gives 40. The sign is dropped, and a factor of 0 gives a price of 0.
        c->close_price = Calc_Multiply(r->close.price, std::fabs(Finite(factor)));
        value = Calc_Multiply(c->close_price, c->shares);
        // With mortgage_input 1 the shares are already current face, so the pool factor must not
        // be applied again.
        if (t == kSecTypeMortgageBacked && s.mortgage_input != 1) value *= Finite(r->factors[0]);
        if (PerHundred(t)) value /= 100;
    }
    AddPriceValue(c, value);
    (void)Calc_CheckStale(c);
    return kStatusOk;
}

}  // namespace

StatusCode Calc_CloseValue(CalcContext* c, const Qsip* r, double factor) {
    if (c == nullptr || r == nullptr) return kStatusBadArgument;
    // Income is added before the close is checked, so it stays in the total even when a missing
    // close returns -202.
    AddCloseIncome(c, r);
    return CloseValueOnly(c, r, factor);
}

StatusCode Calc_CloseValueGift(CalcContext* c, const Qsip* r, double factor) {
    if (c == nullptr || r == nullptr) return kStatusBadArgument;
    return CloseValueOnly(c, r, factor);
}

StatusCode Calc_CheckStale(CalcContext* c) {
    if (c == nullptr) return kStatusOk;
    const CalcSettings s = Calc_ReadSettings();
    const DateSerial v = c->valuation_date;
    if (IsBond(c->sec_type)) {
        if (c->call_date != 0 && v >= c->call_date) {
            SetInfo(c->bond_info, "Bond was called on %s", c->call_date);
            return kStatusOk;
        }
        // Valuing at par sets a price that passes the second test, so the stale test below cannot
        // zero a bond that matured long ago. A matured bond whose price is not current falls
        // through to that test.
        if (Calc_MaturedAtPar(c) == kStatusNotFound && Calc_IsBondPriceCurrent(c) == kStatusOk) {
            return kStatusOk;
        }
    }
    const DateSerial price_date = UsesClose(c) ? c->close_date : c->last.date;
    // A date of 0 means no price was taken, as for text types, and skips the test. With a count of
    // 5 and valuation day 1000, day 995 still passes and day 994 is stale.
    if (price_date != 0 && price_date < v - s.stale_count) {
        c->price_value = 0;
        c->value = 0;
        if (UsesClose(c)) {
            SetInfo(c->close_info, "Last price available on %s", price_date);
        } else {
            SetInfo(c->last_info, "Last price available on %s", price_date);
        }
    }
    return kStatusOk;
}

StatusCode Calc_MaturedAtPar(CalcContext* c) {
    if (c == nullptr || c->sec_type == kSecTypeMortgageBacked) return kStatusOk;
    const DateSerial maturity = c->maturity_date;
    if (maturity == 0 || c->valuation_date < maturity) return kStatusOk;
    const int t = c->sec_type;
    // Only these three types must have status 1 to be valued at par; other bonds depend on the
    // price test alone.
    const bool inactive_bond =
        c->status != 1 &&
        (t == kSecTypeCorporateBond || t == kSecTypeMunicipalBond || t == kSecTypeLongTermCd);
    if (inactive_bond || Calc_IsBondPriceCurrent(c) != kStatusOk) {
        SetInfo(c->bond_info, "Bond matured on %s", maturity);
        return kStatusNotFound;
    }
    // Replaces the price part and keeps the rest of the total: value 10,350 with price value 9,850
    // and 10,000 shares becomes 500 + 10,000 = 10,500.
    c->value -= c->price_value;
    c->price_value = Calc_Round(c->shares, "%.2f");
    c->value += c->price_value;
    SetInfo(c->bond_info, "Bond matured on %s; valued at par", maturity);
    c->mean = 100;
    c->last.low = 100;
    c->last.high = 100;
    c->close_price = 100;
    c->last.kind = kPriceKindMarket;
    c->next = CalcQuote{};
    if (c->report_type == kReportAppraisal) {
        c->close_date = maturity;
    } else {
        c->last.date = maturity;
    }
    return kStatusNotFound;
}

StatusCode Calc_IsBondPriceCurrent(const CalcContext* c) {
    if (c == nullptr) return kStatusOk;
    const int t = c->sec_type;
    if (!((t >= kSecTypeCorporateBond && t <= kSecTypeShortTermCd) || t == kSecTypeSavingsNote ||
          t == kSecTypeLongTermCd)) {
        return kStatusOk;
    }
    const int stale_count = Calc_ReadSettings().stale_count;
    // On close-price reports the close is the price: the last quote is never filled there.
    const DateSerial price_date = UsesClose(c) ? c->close_date : c->last.date;
    const double price = UsesClose(c) ? c->close_price : c->last.low;
    // The limit is counted from maturity, not from the valuation date, so a bond long matured can
    // still pass on a quote from around its maturity.
    if (price_date < c->maturity_date - stale_count || price < 10) return kStatusBadArgument;
    return kStatusOk;
}
