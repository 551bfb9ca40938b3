/*
 * Works out the income a lot has earned up to its accrual date, and the principal a mortgage pool
 * has paid back. Coupon schedules are not stored: StepForward and StepBack roll them from one
 * known date of the record. Calc_BondAccrual does this itself, while the three mortgage steps get
 * their current period from Calc_PrevCoupon through StartPool. The steps share the CalcContext,
 * whose dates, shares and cost must be set beforehand. They add to its accrual or value totals, so
 * running a step twice counts its amount twice. They return kStatusOk even when they add nothing.
 */
#include "engine/calc_accrual.h"

#include <cmath>
#include <string>

#include "engine/calc.h"
#include "engine/calc_price.h"
#include "engine/report_types.h"
#include "foundation/calendar.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"

namespace {

// Day-count bases of Cal_CountDays.
constexpr int kActual = 0;
constexpr int k30360 = 2;
constexpr int kActualNoLeap = 3;
constexpr int k30E360 = 4;

// DayCount codes of the record's accrual type.
enum DayCountCode : int {
    // Calc_BondAccrual replaces this code and kDayCountNotReported by a default basis;
    // kDayCountNone is kept and yields no interest.
    kDayCountUnset = 0,
    kDayCountNone = 1,
    kDayCountActualActual = 2,
    kDayCountActual365 = 3,
    kDayCountActualNL365 = 4,
    kDayCountActual365366 = 5,
    kDayCountActual360 = 6,
    kDayCount30360 = 7,
    kDayCount30365 = 8,
    kDayCount30E360 = 9,
    kDayCountNotReported = 10,
};

// A negative count moves back. StepForward and StepBack pass the whole offset from their fixed
// date rather than moving an already moved date, so a day clipped by a short month is not carried
// into later periods.
DateSerial AddPeriods(DateSerial date, int periods, int months) {
    return Date_AddMonths(date, periods * months, true);
}

// Numbers the months without a break at the year's end, so that a subtraction gives the distance:
// December 2023 is 24287 and January 2024 is 24288. A date without parts counts as 0.
int MonthIndex(DateSerial date) {
    const DateParts* p = Date_ToParts(date);
    return p == nullptr ? 0 : p->year * 12 + p->month - 1;
}

// Whole periods from a date to just before the first step that reaches the target: the loops
// below start there instead of walking every period of a long schedule.
int SkipPeriods(DateSerial from, DateSerial to, int months) {
    // Starts a step early so that the search cannot begin past its answer. January 2020 to April
    // 2023 in steps of 3 months gives 39 / 3 - 1 = 12.
    const int k = (MonthIndex(to) - MonthIndex(from)) / months - 1;
    // A target at or before the start must still test k = 0, the start date itself.
    return k > 0 ? k : 0;
}

// The first date from + k periods (k = 0, 1, ...) on or after target (strictly after when
// strict); 0 when the schedule leaves the calendar.
DateSerial StepForward(DateSerial from, DateSerial target, int months, bool strict) {
    // The loop needs no end condition: each k moves the date further on, until it reaches the
    // target or leaves the calendar.
    for (int k = SkipPeriods(from, target, months);; ++k) {
        const DateSerial d = AddPeriods(from, k, months);
        if (d == 0) return 0;
        if (strict ? d > target : d >= target) return d;
    }
}

// The first date from - k periods (k = 0, 1, ...) on or before target (strictly before when
// strict); 0 when the schedule leaves the calendar.
DateSerial StepBack(DateSerial from, DateSerial target, int months, bool strict) {
    // The arguments are swapped against StepForward because the distance now runs from the target
    // up to the start date.
    for (int k = SkipPeriods(target, from, months);; ++k) {
        const DateSerial d = AddPeriods(from, -k, months);
        if (d == 0) return 0;
        if (strict ? d < target : d <= target) return d;
    }
}

// 1 when a 29 February lies after start and on or before end, in any year between them.
bool ContainsLeapDay(DateSerial start, DateSerial end) {
    // This check has to come first, because the results of Date_ToParts are dereferenced right
    // below.
    if (start == 0 || end == 0 || end <= start) return false;
    const int first = Date_ToParts(start)->year;
    const int last = Date_ToParts(end)->year;
    for (int year = first; year <= last; ++year) {
        const DateParts feb29{2, 29, year};
        // Other years are passed over before a serial is built from a day they do not have.
        if (Date_DaysInMonth(year, 2) != 29) continue;
        const DateSerial day = Date_FromParts(&feb29);
        // The start day is left out and the end day counts: from 29 February 2024 to 1 March 2024
        // there is none, from 28 February to 29 February there is one.
        if (day > start && day <= end) return true;
    }
    return false;
}

// The format must hold exactly one %s, which receives the date as text.
void SetBondInfo(CalcContext* c, const char* format, DateSerial date) {
    char text[kCalcBondInfoMax + 64];
    std::snprintf(text, sizeof text, format, Date_Format(date, kDateMmDdYyyy).c_str());
    Calc_CopyText(c->bond_info, text);
}

bool IsBondType(int type) {
    return type == kSecTypeCorporateBond || type == kSecTypeMunicipalBond ||
           type == kSecTypeTreasuryBond || type == kSecTypeTreasuryBill ||
           type == kSecTypeLongTermCd;
}

// What the three mortgage steps share: the delay, the acquisition month, the current period
// and the face.
struct PoolStart {
    // Stays false when Calc_PrevCoupon finds no period. Callers test it before they read the other
    // fields, as start and end are then not filled.
    bool ok = false;
    int delay = 0;     // D: the payment delay less one
    int months = 1;    // months per period
    DateSerial first;  // F: first of the acquisition month
    DateSerial start;  // S
    DateSerial end;    // E
    double face = 0;   // shares, per original face with "Mortgage Input"
    DateSerial until;  // h: the accrual date, a day later with "Extra Day Accrual"
};

// The period is looked up with the accrual date itself and only the end of the day count moves
// with "Extra Day Accrual", so the extra day adds interest without pushing the pool into its next
// period.
PoolStart StartPool(const CalcContext* c, const Qsip* record, const CalcSettings& s) {
    PoolStart p;
    p.delay = Qsip_GetPaymentDelay(record);
    p.months = Calc_CouponMonths(record->frequency);
    // Periods are compared with the first of the month, so a lot bought on 17 May still gets the
    // period starting on 1 May. Without an acquisition date the 0 lets every period pass.
    p.first = c->acquisition_date != 0 ? Date_FirstOfMonth(c->acquisition_date) : 0;
    const DateSerial a = c->accrual_date;
    p.until = s.extra_day == 1 ? a + 1 : a;
    int days = 0;
    if (Calc_PrevCoupon(record, a, k30360, &p.start, &p.end, &days) != kStatusOk) return p;
    p.face = c->shares;
    if (s.mortgage_input == 1) {
        // Shares are the current face: without a factor there is no original face.
        const double factor = record->factors[0];
        // A current face of 50,000 at a factor of 0.5 becomes an original face of 100,000. The
        // interest formulas multiply by a period's factor again, so they need the original face.
        p.face = factor != 0 && std::isfinite(factor) ? p.face / factor : 0;
    }
    p.ok = true;
    return p;
}

// Period i of the pool: the current one moved back i periods.
void PoolPeriod(const PoolStart& p, int i, DateSerial* start, DateSerial* end) {
    *start = i == 0 ? p.start : AddPeriods(p.start, -i, p.months);
    *end = i == 0 ? p.end : AddPeriods(p.end, -i, p.months);
}

// Must run before StartPool, which takes the months per period from the frequency: an unknown code
// would otherwise give 6 months instead of 1. It changes the record it is given, so
// Calc_MbsAccrualCmo passes a copy.
void FixFrequency(Qsip* record) {
    if (record->frequency < 1 || record->frequency > 4) record->frequency = 4;
}

// Turns NaN and infinity from a record into 0, which the steps treat as a missing factor or rate,
// so that they cannot spread into the totals.
double Finite(double x) {
    return std::isfinite(x) ? x : 0;
}

}  // namespace

// The result is never 0, and callers rely on that when they divide by it. Code 2 shares the
// default with unknown codes.
int Calc_CouponMonths(int frequency) {
    switch (frequency) {
        case 1:
            return 12;
        case 3:
            return 3;
        case 4:
            return 1;
        default:
            return 6;
    }
}

// Rolls a schedule back to d, its last date on or before t, and ends the period a day before the
// next one. With a maturity of 15 November 2030, half-yearly coupons and t on 1 March 2024, d is
// 15 November 2023 and the end is 14 May 2024. If t is itself a coupon date, a new period opens on
// it.
StatusCode Calc_PrevCoupon(const Qsip* q, DateSerial t, int basis, DateSerial* start,
                           DateSerial* end, int* days) {
    if (q == nullptr || t == 0) return kStatusBadArgument;
    const int m = Calc_CouponMonths(q->frequency);
    const bool early = (q->issue_date != 0 && t < q->issue_date) ||
                       (q->first_coupon_date != 0 && t < q->first_coupon_date);
    if (early && q->maturity_date != 0 && t > q->maturity_date) return kStatusNotFound;
    // The call date itself still has a period here, whereas Calc_BondAccrual stops on that day.
    if (q->call_date != 0 && t > q->call_date) return kStatusNotFound;

    const int delay = Qsip_GetPaymentDelay(q);
    DateSerial d = 0;
    // A pool with a payment delay and a known previous coupon date uses that date as it stands; no
    // schedule is rolled to t.
    if (q->sec_type == kSecTypeMortgageBacked && delay > 0 && q->prev_coupon_date != 0) {
        d = q->prev_coupon_date;
    } else {
        DateSerial e = q->maturity_date;
        if (q->sec_type == kSecTypeMortgageBacked && delay > 0 && e != 0) {
            // Moves the maturity from the payment day back to the start of a period. For CMO and
            // SBA pools, a maturity of 25 June with a delay of 24 gives 1 June; other pools take
            // the first of the month.
            e = q->pool_type == kMbsTypeCmo || q->pool_type == kMbsTypeSba ? e - delay
                                                                           : Date_FirstOfMonth(e);
        }
        if (e == 0) {
            if (q->issue_date == 0) return kStatusBadArgument;
            // Without a maturity the issue date is rolled forward to t or beyond, which gives
            // StepBack an anchor it can walk back from.
            e = StepForward(q->issue_date, t, m, false);
            if (e == 0) return kStatusBadArgument;
        }
        d = StepBack(e, t, m, false);
        if (d == 0) return kStatusBadArgument;
    }

    DateSerial s = q->issue_date;
    // Accrual counts from the first coupon date only if that lies less than 18 months after the
    // issue. Issued on 15 January 2020, a first coupon on 15 July 2020 is used, one on 15 January
    // 2022 is not.
    if (q->first_coupon_date > q->issue_date &&
        q->first_coupon_date < Date_AddMonths(q->issue_date, 18, true)) {
        s = q->first_coupon_date;
    }
    // Only the reported start may move away from d. The end and the day count below keep to the
    // schedule.
    DateSerial period_start = d;
    if (s != 0) {
        if (s > d) {
            period_start = s;
        } else if (Cal_CountDays(q, d, s, kActual) < Calc_ReadSettings().coupon_short) {
            period_start = s;
        }
    }
    const DateSerial next = AddPeriods(d, 1, m);
    if (next == 0) return kStatusBadArgument;
    const DateSerial period_end = next - 1;
    // Outputs are written only after the last failure return, so a failed call leaves the caller's
    // variables as they were. A null pointer skips that output.
    if (start != nullptr) *start = period_start;
    if (end != nullptr) *end = period_end;
    // The end is the last day inside the period, hence the + 1: 1 May to 31 May differ by 30 days
    // but make 31.
    if (days != nullptr) *days = Cal_CountDays(q, d, period_end, basis) + 1;
    return kStatusOk;
}

// Finds the coupon period around the accrual date, takes the share of it that has passed and
// applies that to one coupon. Issue, call and maturity are tested first, since outside them there
// is only a message to give and no interest.
StatusCode Calc_BondAccrual(CalcContext* c, const Qsip* q) {
    if (c == nullptr || q == nullptr || !IsBondType(q->sec_type)) return kStatusOk;
    const CalcSettings s = Calc_ReadSettings();
    const DateSerial a = c->accrual_date;
    if (a == 0) return kStatusOk;
    if (q->issue_date != 0 && q->issue_date > a) {
        SetBondInfo(c, "Bond did not begin accruing until %s", q->issue_date);
        return kStatusOk;
    }
    if (q->call_date != 0 && q->call_date <= a) {
        SetBondInfo(c, "Bond was called on %s", q->call_date);
        return kStatusOk;
    }
    if (q->maturity_date != 0 && q->maturity_date <= a) {
        // Par is filled in only if both conditions hold; otherwise the quotes stay and just the
        // message is set. Neither way adds interest.
        if (q->status == 1 && Calc_IsBondPriceCurrent(c) == kStatusOk) {
            SetBondInfo(c, "Bond matured on %s; valued at par", q->maturity_date);
            c->last.low = c->last.high = 100;
            c->next.low = c->next.high = 100;
            c->mean = 100;
            c->close_price = 100;
        } else {
            SetBondInfo(c, "Bond matured on %s", q->maturity_date);
        }
        return kStatusOk;
    }

    const int m = Calc_CouponMonths(q->frequency);
    // Any schedule date on or after the accrual date will do, since StepBack walks down from it.
    // The first coupon date is preferred, then the maturity, then the issue date.
    DateSerial anchor = 0;
    if (q->first_coupon_date != 0) {
        anchor = StepForward(q->first_coupon_date, a, m, false);
    } else if (q->maturity_date != 0) {
        anchor = q->maturity_date;
    } else if (q->issue_date != 0) {
        anchor = StepForward(q->issue_date, a, m, false);
    }
    if (anchor == 0) return kStatusOk;
    // Strictly before: on a coupon date of 15 May, p is 15 November and n is 15 May, so the period
    // just completed is measured, not a new one with no days.
    const DateSerial p = StepBack(anchor, a, m, true);
    if (p == 0) return kStatusOk;

    DateSerial g = 0;
    const DateSerial fc = q->first_coupon_date;
    if (fc != 0 && p < fc && fc < Date_AddMonths(q->issue_date, 18, true)) {
        // Before the first coupon, interest runs from the issue. Issued on 10 February with a
        // first coupon on 15 August, a bond valued on 1 June has p = 15 February but accrues from
        // 10 February.
        g = fc > a ? q->issue_date : fc;
    } else {
        g = p > q->issue_date ? p : q->issue_date;
    }
    const DateSerial n = AddPeriods(p, 1, m);
    // Set ahead of the rate and basis checks, so the period is reported even if no interest
    // follows.
    c->coupon_start = g;
    c->next_coupon = n;
    // With this setting the coupon due today counts as paid out, so it must not be accrued as
    // well.
    if (n > q->issue_date && n == a && s.full_coupon == 1) {
        SetBondInfo(c, "Full coupon paid on %s", n);
        return kStatusOk;
    }
    // Only the days earned run to h. The period's own length below still ends at n.
    const DateSerial h = s.extra_day == 1 ? a + 1 : a;
    if (q->rate == 0 || !std::isfinite(q->rate)) return kStatusOk;

    int basis = q->accrual_type;
    if (basis == kDayCountUnset || basis == kDayCountNotReported) {
        basis = q->sec_type == kSecTypeTreasuryBond ? kDayCountActualActual : kDayCount30360;
    }
    // Coupons per year, kept as a double so that 365 / r keeps its fraction: 182.5 for half-yearly
    // and about 30.42 for monthly coupons.
    const double r = 12.0 / m;
    int v = 0;
    double denominator = 0;
    switch (basis) {
        case kDayCountActualActual:
            v = Cal_CountDays(q, g, h, kActual);
            // Measures the real length from g to n, so a short first period is weighed against
            // itself. The other bases divide by a nominal period.
            denominator = Cal_CountDays(q, g, n, kActual);
            break;
        case kDayCountActual365:
            v = Cal_CountDays(q, g, h, kActual);
            denominator = 365 / r;
            break;
        case kDayCountActualNL365:
            v = Cal_CountDays(q, g, h, kActualNoLeap);
            denominator = 365 / r;
            break;
        case kDayCountActual365366:
            v = Cal_CountDays(q, g, h, kActual);
            // The leap day is looked for in the whole period up to n, even if the accrual date
            // comes before it. A half-yearly period then has 183 days instead of 182.5.
            denominator = (ContainsLeapDay(g, n) ? 366 : 365) / r;
            break;
        case kDayCountActual360:
            v = Cal_CountDays(q, g, h, kActual);
            denominator = 30.0 * m;
            break;
        case kDayCount30360:
            v = Cal_CountDays(q, g, h, k30360);
            denominator = 30.0 * m;
            break;
        case kDayCount30365:
            v = Cal_CountDays(q, g, h, k30360);
            denominator = 365 / r;
            break;
        case kDayCount30E360:
            v = Cal_CountDays(q, g, h, k30E360);
            denominator = 30.0 * m;
            break;
        default:  // "None" and codes outside the table accrue nothing
            return kStatusOk;
    }
    // A period of no days (g = n) has no fraction to take.
    if (denominator == 0) return kStatusOk;
    const double w = v / denominator;
    c->accrued_days = v;
    // The rate is in percent. 90 days of 180 at 5 percent on 100,000 with two coupons a year give
    // 0.5 * 0.025 * 100,000 = 1,250.00.
    c->bond_accrual = Calc_Round(w * (q->rate / 100 / r) * c->shares, "%.2f");
    c->accrual += c->bond_accrual;
    return kStatusOk;
}

// Adds interest for the days of the current period and for up to two earlier periods whose payment
// is still held back by the delay. The mbs fields are filled before the period is looked up, so
// they stay set if none is found.
StatusCode Calc_MbsAccrual(CalcContext* c, Qsip* q) {
    if (c == nullptr || q == nullptr || q->sec_type != kSecTypeMortgageBacked) return kStatusOk;
    if (q->pool_type < kMbsTypeGnma1 || q->pool_type > kMbsTypeFhlmc) return kStatusOk;
    const CalcSettings s = Calc_ReadSettings();
    FixFrequency(q);
    c->mbs_delay = Qsip_GetPaymentDelay(q);
    c->mbs_maturity = q->maturity_date;
    c->mbs_rate = q->rate;
    c->pool_type = q->pool_type;
    const PoolStart p = StartPool(c, q, s);
    if (!p.ok) return kStatusOk;
    const DateSerial a = c->accrual_date;
    const double rate = Finite(q->rate);

    const int days = Cal_CountDays(q, p.start, p.until, k30360);
    // Does not end the step, because earlier periods can still be unpaid. The current one then has
    // no days unless "Extra Day Accrual" adds one.
    if (p.start == a && s.full_coupon == 1) SetBondInfo(c, "Full coupon paid on %s", p.start);
    double total = 0;
    const double factor = Finite(q->factors[0]);
    if (factor != 0) {
        c->period_start[0] = p.start;
        c->period_end[0] = p.end;
        // A factor of 0.8 at 6 percent on a face of 100,000 for 10 days gives 133.33.
        c->mbs_accruals[0] = Calc_Round(factor * rate * p.face / 360 * days / 100, "%.2f");
        total += c->mbs_accruals[0];
    }
    for (int i = 1; i <= 2; ++i) {
        DateSerial start = 0;
        DateSerial end = 0;
        PoolPeriod(p, i, &start, &end);
        const double factor_i = Finite(q->factors[i]);
        if (start == 0 || end == 0) continue;
        // With a delay of 14, a period that ended on 30 April still counts on 10 May (10 days) and
        // is dropped on 20 May (20 days).
        if (Cal_CountDays(q, end, a, k30360) > p.delay) continue;
        if (start < p.first || factor_i == 0) continue;
        c->period_start[i] = start;
        c->period_end[i] = end;
        // An earlier period is complete, so it takes a flat 30 days whatever the calendar month
        // has.
        c->mbs_accruals[i] = Calc_Round(factor_i * rate * p.face / 360 * 30 / 100, "%.2f");
        total += c->mbs_accruals[i];
    }
    c->accrual += total;
    return kStatusOk;
}

StatusCode Calc_MbsAccrualCmo(CalcContext* c, const Qsip* record) {
    if (c == nullptr || record == nullptr || record->sec_type != kSecTypeMortgageBacked) {
        return kStatusOk;
    }
    if (record->pool_type != kMbsTypeCmo && record->pool_type != kMbsTypeSba) return kStatusOk;
    const CalcSettings s = Calc_ReadSettings();
    Qsip q = *record;  // a frequency outside 1-4 counts as monthly here without a write-back
    q.research = nullptr;
    FixFrequency(&q);
    c->mbs_delay = Qsip_GetPaymentDelay(&q);
    c->mbs_maturity = q.maturity_date;
    c->mbs_rate = q.rate;
    c->pool_type = q.pool_type;
    const PoolStart p = StartPool(c, &q, s);
    if (!p.ok) return kStatusOk;
    const DateSerial a = c->accrual_date;
    const double rate = Finite(q.rate);

    for (int i = 0; i <= 2; ++i) {
        DateSerial start = 0;
        DateSerial end = 0;
        PoolPeriod(p, i, &start, &end);
        const double factor_i = Finite(q.factors[i]);
        if (start == 0 || end == 0) continue;
        // The current period has not been paid yet and so is exempt from the delay test.
        if (i > 0 && p.delay < Cal_CountDays(&q, end, a, k30360)) continue;
        if (start < p.first || factor_i == 0) continue;
        c->period_start[i] = start;
        c->period_end[i] = end;
        // The current period keeps its dates but adds no interest; the loop goes on to the earlier
        // periods.
        if (i == 0 && p.start == a && s.full_coupon == 1) {
            SetBondInfo(c, "Full coupon paid on %s", p.start);
            continue;
        }
        const double face = p.face * factor_i;
        // A completed period counts 30 days for each of its months, so a quarterly pool gets 90.
        const int days = i == 0 ? Cal_CountDays(&q, p.start, p.until, k30360) : 30 * p.months;
        c->mbs_accruals[i] = Calc_Round(face * rate / 360 * days / 100, "%.2f");
        c->accrual += c->mbs_accruals[i];
    }
    return kStatusOk;
}

// Principal paid back is the drop in the factor times the face. The first part compares
// neighbouring factors within r1, where index 0 is the newest; the second compares the newest
// factors of the two records.
StatusCode Calc_MbsPaydown(CalcContext* c, Qsip* r1, Qsip* r2) {
    if (c == nullptr || r1 == nullptr || r2 == nullptr || r1->sec_type != kSecTypeMortgageBacked) {
        return kStatusOk;
    }
    const CalcSettings s = Calc_ReadSettings();
    FixFrequency(r1);
    FixFrequency(r2);
    c->mbs_delay = Qsip_GetPaymentDelay(r2);
    c->mbs_maturity = r2->maturity_date;
    c->mbs_rate = r2->rate;
    for (int i = 0; i < 3; ++i) c->factors[i] = r2->factors[i];
    const bool per_original = s.mortgage_input == 1;
    const double current = Finite(r1->factors[0]);

    const PoolStart p = StartPool(c, r1, s);
    if (p.ok) {
        const DateSerial a = c->accrual_date;
        for (int i = 0; i <= 2; ++i) {
            DateSerial start = 0;
            DateSerial end = 0;
            PoolPeriod(p, i, &start, &end);
            if (start == 0 || end == 0) continue;
            // The window is 30 days longer than for interest: a delay of 14 keeps periods that
            // ended up to 44 days ago.
            if (p.delay + 30 < Cal_CountDays(r1, end, a, k30360)) continue;
            if (start < p.first || Finite(r1->factors[i]) == 0) continue;
            c->period_start[i] = start;
            c->period_end[i] = end;
            if (i == 0) {
                // The current period has no newer factor to compare with, so it reports its dates
                // and a zero.
                c->paydown_values[0] = 0;
                continue;
            }
            double paydown = Calc_Multiply(r1->factors[i] - r1->factors[i - 1], c->shares);
            // Shares hold the current face here, so the drop is scaled by the newest factor: from
            // 0.82 to 0.80, 80,000 shares give 0.02 * 80,000 / 0.80 = 2,000.00.
            if (per_original) paydown = current != 0 ? paydown / current : 0;
            c->paydown_values[i] = Calc_Round(paydown, "%.2f");
            c->value += c->paydown_values[i];
        }
    }
    // Equal dates leave no time between the records in which principal could have been paid.
    if (r1->date != r2->date) {
        c->paydown_dates[0] = r1->date;
        c->paydown_dates[1] = r2->date;
        double paydown = Calc_Multiply(r1->factors[0] - r2->factors[0], c->shares);
        // Without a first factor there is no current face to scale by: the difference stands.
        if (per_original && current != 0) paydown /= current;
        c->paydown_value = Calc_Round(paydown, "%.2f");
        c->value += c->paydown_value;
    }
    return kStatusOk;
}

// Adds the amount the record itself quotes. A value of exactly -1 is a marker only for mutual
// funds and unit trusts, where it hides the accrual; other types treat it as an amount.
StatusCode Calc_FundAccrual(CalcContext* c, const Qsip* q) {
    if (c == nullptr || q == nullptr) return kStatusOk;
    const double x = Finite(q->generic_accrual);
    std::string description = q->generic_accrual_text;
    c->accrual_shown = 1;
    const int t = q->sec_type;
    if (t == kSecTypeUnitTrust && x == -1) {
        c->accrual_shown = 0;
        return kStatusOk;
    }
    if (t == kSecTypeMutualFund || t == kSecTypeUnitTrust) {
        if (x > 0 && description.empty() && q->date != 0) {
            description = "Daily div. accrual as of " + Date_Format(q->date, kDateMmDdYyyy);
        }
        if (x == -1) {
            c->accrual_shown = 0;
            return kStatusOk;
        }
    }
    double amount = 0;
    switch (t) {
        case kSecTypeMutualFund:
        case kSecTypeShortTermCd:
        case kSecTypeGenericAccrualBond:
        case kSecTypeCommonTrustFund:
        case kSecTypeUnitTrust:
        case kSecTypeTextAndShares:
            amount = Calc_Round(Calc_Multiply(x, c->shares), "%.2f");
            break;
        case kSecTypeText:
            // The text type carries a total, so it is not multiplied by the shares.
            amount = Calc_Round(x, "%.2f");
            break;
        default:
            return kStatusOk;
    }
    c->fund_accrual = amount;
    Calc_CopyText(c->accrual_text, description.c_str());
    c->accrual += amount;
    return kStatusOk;
}

StatusCode Calc_UserPriceAccrual(CalcContext* c, const Qsip* q, List* rates) {
    if (c == nullptr || q == nullptr) return kStatusOk;
    const int t = q->sec_type;
    if (!((t >= kSecTypeTreasuryBill && t <= kSecTypeShortTermCd) || t == kSecTypeSavingsNote ||
          t == kSecTypeLongTermCd)) {
        return kStatusOk;
    }
    const CalcSettings s = Calc_ReadSettings();
    if (!s.use_price || c->cost == 0 || c->report_type == kReportDistribution) return kStatusOk;
    // Calc_Price works on a copy, so pricing at the accrual date does not overwrite the lot's own
    // quotes and mean.
    CalcContext copy = *c;
    copy.valuation_date = c->accrual_date;
    // Without a price on the accrual date the mean would be 0 and the whole cost would turn
    // into a negative accrual.
    if (Calc_Price(&copy, q, nullptr, rates, 1) != kStatusOk) return kStatusOk;
    const double m = Finite(copy.mean);
    // Prices are per 100 of face: a mean of 98.50 against a cost of 97.00 on 100,000 gives
    // 1,500.00.
    c->price_accrual = Calc_Round((m - c->cost) * c->shares / 100, "%.2f");
    c->accrual += c->price_accrual;
    c->price_accrual_date = q->issue_date;
    c->user_price = c->cost;
    c->mean_accrual = m - c->cost;
    return kStatusOk;
}
