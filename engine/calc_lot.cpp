/*
 * Builds one report entry for one lot of a security: a CalcContext goes through a set-up step that
 * copies the record and the share count, then through pricing, dividend, paydown and accrual steps
 * that each leave their amounts in it. The context is the shared state, so the order counts: dates
 * and flags come before the steps that read them, and currency conversion comes after the amounts
 * it covers. The entry points differ in which steps they run and which record supplies each date,
 * while Calc_LotBasis skips the steps and works from amounts the user gave. An entry whose price
 * step fails still answers kStatusOk and holds what the set-up left.
 */
#include "engine/calc_lot.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/calc.h"
#include "engine/calc_accrual.h"
#include "engine/calc_dividend.h"
#include "engine/calc_price.h"
#include "engine/portfolio.h"
#include "engine/shortcuts.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"

namespace {

constexpr int kKindLiquidating = 104;

std::string Money(double amount) {
    return Calc_GroupThousands(amount, "%.2f");
}

// Replaces NaN and infinity by 0, so that one bad figure in a record cannot spread through the
// products and sums built on it.
double Finite(double x) {
    return std::isfinite(x) ? x : 0;
}

// The last guard: whatever a record held, no total leaves an entry as NaN or infinity.
void KeepFinite(CalcContext* c) {
    // These seven fields are the whole coverage. A new total has to be added to the list, and
    // other figures, such as shares or close_price, pass through Finite where they are stored.
    for (double* x : {&c->value, &c->accrual, &c->income_total, &c->basis_total, &c->price_value,
                      &c->mean, &c->income}) {
        *x = Finite(*x);
    }
}

// The flags decide whether a dropped amount leaves a note, not whether it is dropped. They have to
// be set before the dividend steps and ExcludeAccruals run.
void SetSettingsFlags(CalcContext* c) {
    const CalcSettings s = Calc_ReadSettings();
    c->note_excluded_dividends = s.note_excluded_dividends ? 1 : 0;
    c->note_excluded_accruals = s.note_excluded_accruals ? 1 : 0;
}

// Gift accrual flag: 0 (default) drops what was of record on or before the date of gift,
// 2 (omit) drops everything, 1 (include) nothing.
void SetGiftFlags(CalcContext* c, int gift_accrual) {
    // Omit sets both flags, which together cover every date. A code other than default and omit
    // leaves both at 0, so it acts like include.
    c->exclude_earlier =
        gift_accrual == kGiftAccrualDefault || gift_accrual == kGiftAccrualOmit ? 1 : 0;
    c->exclude_later = gift_accrual == kGiftAccrualOmit ? 1 : 0;
}

// The date a pool pays a period's interest: the period end plus the stated delay.
DateSerial Payable(DateSerial period_end, int delay) {
    // The delay plus one is split into months of 30 and days left over: a delay of 14 gives 15, so
    // no month and 15 days, and a period ending June 30 is payable July 15. A delay of 44 gives
    // 45, so one month and 15 days.
    const int stated = delay + 1;
    const DateSerial moved = Date_AddMonths(period_end, stated / 30, true);
    // A 0 stands for no date and is passed on as 0; adding the days to it would turn it into a
    // false early date.
    return moved == 0 ? 0 : moved + stated % 30;
}

// Takes out the accruals that the gift flags drop. The flags are set here for gift reports alone,
// and with both at 0 nothing changes. Each dropped amount leaves its total and is then set to 0
// itself, so that the part and the total do not disagree. It works on amounts already converted,
// so the notes show the same figures that are subtracted.
void ExcludeAccruals(CalcContext* c) {
    const bool note = c->note_excluded_accruals != 0;
    const DateSerial a = c->accrual_date;
    // The accruals in this block run up to the accrual date itself, so the default choice, which
    // drops earlier periods, keeps them. They go only when everything is omitted.
    if (c->exclude_later) {
        if (c->price_accrual > 0) {
            if (note) {
                const std::string head = "Int " + Money(c->price_accrual) + ": " +
                                         Date_Format(c->price_accrual_date, kDateMmDdYyyy) + " to ";
                (void)Calc_AddNote(&c->notes, "Omitted: %s%s", head.c_str(),
                                   Date_Format(a, kDateMmDdYyyy).c_str());
            }
            c->accrual -= c->price_accrual;
            c->price_accrual = 0;
        }
        if (c->fund_accrual > 0) {
            if (note) {
                (void)Calc_AddNote(&c->notes, "Omitted: Int %s: %s", Money(c->fund_accrual).c_str(),
                                   c->accrual_text);
            }
            c->accrual -= c->fund_accrual;
            c->fund_accrual = 0;
        }
        // Tested for being nonzero, unlike the price and fund accruals above, which must be
        // positive. A negative bond accrual is therefore taken out too, which raises the total.
        if (c->bond_accrual != 0) {
            if (note) {
                const std::string head = "Int " + Money(c->bond_accrual) + ": " +
                                         Date_Format(c->coupon_start, kDateMmDdYyyy) + " to ";
                (void)Calc_AddNote(&c->notes, "Omitted: %s%s", head.c_str(),
                                   Date_Format(a, kDateMmDdYyyy).c_str());
            }
            c->accrual -= c->bond_accrual;
            c->bond_accrual = 0;
        }
        if (c->mean_accrual != 0) {
            if (note) {
                const std::string head = "Int " + Money(c->mean_accrual);
                (void)Calc_AddNote(&c->notes, "Omitted: %s", head.c_str());
            }
            // A per-unit figure: the price accrual above already left the total.
            c->mean_accrual = 0;
        }
        // Slot 0 is dropped on the flag alone, without the date test that slots 1 and 2 get in the
        // loop below.
        if (c->mbs_accruals[0] != 0) {
            if (note) {
                const std::string head = "Int " + Money(c->mbs_accruals[0]) + ": " +
                                         Date_Format(c->period_start[0], kDateMmDdYyyy) + " to ";
                (void)Calc_AddNote(&c->notes, "Omitted: %s %s", head.c_str(),
                                   Date_Format(c->paydown_dates[0], kDateMmDdYyyy).c_str());
            }
            c->accrual -= c->mbs_accruals[0];
            c->mbs_accruals[0] = 0;
        }
    }
    // Slots 1 and 2 are judged by when their period ended, since either may lie before or after
    // the accrual date.
    for (int i = 1; i <= 2; ++i) {
        const DateSerial end = c->period_end[i];
        // With an accrual date of June 10, a period that ended May 31 is dropped by
        // exclude_earlier and one that ends June 30 by exclude_later. A period that ends on the
        // accrual date itself counts as later, so the default choice keeps it.
        const bool dropped = (c->exclude_earlier && end < a) || (c->exclude_later && end >= a);
        // A start date of 0 marks a slot that is not in use.
        if (!dropped || c->period_start[i] == 0) continue;
        if (note) {
            const std::string start = Date_Format(c->period_start[i], kDateMmDdYyyy);
            const std::string finish = Date_Format(end, kDateMmDdYyyy);
            const std::string payable = Date_Format(Payable(end, c->mbs_delay), kDateMmDdYyyy);
            // A slot may hold interest, principal or both, and each gets its own note because the
            // two leave different totals.
            if (c->mbs_accruals[i] != 0) {
                (void)Calc_AddNote(&c->notes, "Omitted: Int %s: %s to %s, payable %s",
                                   Money(c->mbs_accruals[i]).c_str(), start.c_str(), finish.c_str(),
                                   payable.c_str());
            }
            if (c->paydown_values[i] != 0) {
                (void)Calc_AddNote(&c->notes, "Omitted: Prin %s: %s to %s, payable %s",
                                   Money(c->paydown_values[i]).c_str(), start.c_str(),
                                   finish.c_str(), payable.c_str());
            }
        }
        // Interest is counted in the accrual total and principal in the value total, so each is
        // subtracted from its own. An amount of 0 changes nothing, so no test is needed here.
        c->accrual -= c->mbs_accruals[i];
        c->value -= c->paydown_values[i];
        c->mbs_accruals[i] = 0;
        c->paydown_values[i] = 0;
    }
}

// Adds the user's basis to the basis total. When basis_note is set, c->basis_date must already be
// filled, because the note prints it.
void AddLotBasis(CalcContext* c, double basis, int basis_note) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // amounts; the second test stops infinity.
    if (!(basis > 0) || !std::isfinite(basis)) return;
    if (basis_note) {
        (void)Calc_AddNote(&c->notes, "Lot basis: $%s as-of %s", Money(basis).c_str(),
                           Date_Format(c->basis_date, kDateMmDdYyyy).c_str());
    }
    // Rounded to cents before it is added, so that the total is the sum of the figures shown: two
    // lots of 10.004 add up to 20.00, not 20.008.
    c->basis_total += Calc_Round(basis, "%.2f");
}

// Looks for a liquidating distribution in a slot with an ex-date. The dates are not compared with
// the valuation date, so one outside the valuation period counts as well. Calc_AltValue uses the
// answer to decide whether the second record's dividends are filed.
bool HoldsLiquidation(const Qsip* r) {
    for (const QsipDividend& d : r->dividends) {
        if (d.ex_date != 0 && d.kind == kKindLiquidating) return true;
    }
    return false;
}

// UserDefaultBasis of a given amount: kind 0 means per share for the types before corporate
// bonds, after long-term CDs and from common trust funds to text and shares, per 100 of face for
// the others; codes outside 0-3 mean the whole lot.
int ResolveBasis(int kind, int sec_type) {
    // The result is 1 for per share, 2 for per 100 of face and 3 for the whole lot, which
    // GivenAmount relies on. A code such as 7 or -1 ends up as 3.
    if (kind == 0) {
        const bool per_share =
            sec_type < kSecTypeCorporateBond || sec_type > kSecTypeLongTermCd ||
            (sec_type >= kSecTypeCommonTrustFund && sec_type <= kSecTypeTextAndShares);
        return per_share ? 1 : 2;
    }
    return kind >= 1 && kind <= 3 ? kind : 3;
}

// A given amount for the lot: the whole lot as given, else per share or per 100 of face.
double GivenAmount(double given, int kind, double shares) {
    // Expects a kind that has been through ResolveBasis; a raw 0 would be taken as per share. For
    // example, 98.5 per 100 of face on 10,000 of face gives 985,000, then 9,850.00, while 25.5 per
    // share on 40 shares gives 1,020.00.
    if (kind == 3) return Calc_Round(given, "%.2f");
    double amount = Calc_Multiply(given, shares);
    if (kind == 2) amount /= 100;  // before rounding, so that the cents are right
    return Calc_Round(amount, "%.2f");
}

// The rate is the value of one foreign unit, so the amount is multiplied: 1,020.00 at 1.1 gives
// 1,122.00. A rate of 0 turns the amount into 0.
double Converted(double amount, double rate) {
    return Calc_Round(Calc_Multiply(amount, rate), "%.2f");
}

}  // namespace

namespace {

// The set-up step of every policy; only the handling of the split factor differs.
StatusCode InitLot(CalcContext* c, const Qsip* r, double shares, double split_factor, double cost,
                   const char* lot_description, const char* action_description,
                   const char* inventory_description, CalcSplitMode mode) {
    if (c == nullptr || r == nullptr) return kStatusBadArgument;
    Calc_CopyText(c->identifier, r->identifier);
    // A record without a cusip lends its identifier. The check digit goes on this copy alone, so
    // c->identifier stays as the record has it.
    Calc_CopyText(c->cusip, r->cusip[0] != '\0' ? r->cusip : r->identifier);
    Port_AddCheckDigit(c->cusip, 1);
    if (r->note[0] != '\0') (void)Calc_AddNote(&c->notes, "%s", r->note);

    // The sign only says that the split was reversed, so the size is used for the arithmetic. A
    // factor of 0, NaN or infinity counts as 1, meaning no split, which also keeps the division in
    // the note below away from zero.
    double factor = std::fabs(Finite(split_factor));
    if (factor == 0) factor = 1;
    switch (mode) {
        case CalcSplitMode::AdjustShares:
            if (factor != 1) {
                // A reversed split is named by its inverse: -0.5 gives a factor of 0.5, and the
                // note shows the split text for 2.
                if (split_factor < 0) {
                    (void)Calc_AddNote(&c->split_notes,
                                       "Shares on valuation date adjusted for %s split, reversed",
                                       Calc_SplitText(1 / factor).c_str());
                } else {
                    (void)Calc_AddNote(&c->split_notes,
                                       "Shares on valuation date adjusted for %s split",
                                       Calc_SplitText(factor).c_str());
                }
            }
            // The size of the factor applies whether or not the split was reversed: 100 shares
            // become 200 at 2 and 50 at -0.5.
            c->shares = Calc_Multiply(shares, factor);
            break;
        // The share count stays as given and the note speaks of the price instead; a factor below
        // 1 reads as down.
        case CalcSplitMode::KeepSharesNotePrice:
            if (factor != 1) {
                (void)Calc_AddNote(&c->split_notes, "Price adjusted %s for %s capital change",
                                   factor < 1 ? "down" : "up", Calc_SplitText(factor).c_str());
            }
            c->shares = Finite(shares);
            break;
        case CalcSplitMode::KeepShares:
            c->shares = Finite(shares);
            break;
    }
    // Kept in every mode, even where the shares were not changed. It is the positive size, so the
    // direction of a reversed split survives only in the note.
    c->split_factor = factor;
    c->cost = Finite(cost);

    Calc_CopyText(c->lot_description, lot_description);
    Calc_CopyText(c->inventory_description, inventory_description);
    Calc_CopyText(c->action_description, action_description);
    c->sec_type = r->sec_type;
    Calc_CopyText(c->name, r->name);
    for (int i = 0; i < 3; ++i) Calc_CopyText(c->descriptions[i], r->description[i]);
    Calc_CopyText(c->source, r->source);
    c->source_flag = strcasecmp(r->source, "stanger") == 0 ? 1 : 0;
    c->set_up = 1;
    // Cleared first, because the loop below can only set it; one matching marker among the
    // record's markers is enough.
    c->user_data = 0;
    for (const std::int32_t marker : r->markers) {
        if (marker == kQsipMarkUser) c->user_data = 1;
    }

    c->issue_date = r->issue_date;
    c->maturity_date = r->maturity_date;
    c->call_date = r->call_date;
    c->rate = Finite(r->rate);
    c->status = r->status;
    // Maturity and rate are held twice, so the mbs fields start out equal to the general ones.
    c->mbs_maturity = r->maturity_date;
    c->mbs_rate = Finite(r->rate);
    for (int i = 0; i < 3; ++i) c->factors[i] = Finite(r->factors[i]);
    c->country = r->country;
    return kStatusOk;
}

// The set-up step of the context's policy.
StatusCode SetUpLot(CalcContext* c, const Qsip* r, double shares, double split_factor, double cost,
                    const char* lot_description, const char* action_description,
                    const char* inventory_description) {
    // Tested here because c->policy is read for the call, before InitLot can make its own test; r
    // is left to InitLot.
    if (c == nullptr) return kStatusBadArgument;
    return InitLot(c, r, shares, split_factor, cost, lot_description, action_description,
                   inventory_description, c->policy.split_mode);
}

// The close step of the context's policy.
StatusCode CloseLot(CalcContext* c, const Qsip* r, double factor) {
    // Reads c->policy without a null test, so the caller must have checked c, as CloseEntry does.
    return c->policy.closeAddsIncome ? Calc_CloseValue(c, r, factor)
                                     : Calc_CloseValueGift(c, r, factor);
}

}  // namespace

// Sets up the lot with a fixed split mode, whatever c->policy says. With 100 shares and a factor
// of 2 it stores 200 shares, where the two set-ups below store 100.
StatusCode Calc_InitLot(CalcContext* c, const Qsip* r, double shares, double split_factor,
                        double cost, const char* lot_description, const char* action_description,
                        const char* inventory_description) {
    return InitLot(c, r, shares, split_factor, cost, lot_description, action_description,
                   inventory_description, CalcSplitMode::AdjustShares);
}

// Keeps the shares as given and writes no split note; the factor is still stored in the context.
StatusCode Calc_InitLotGift(CalcContext* c, const Qsip* r, double shares, double split_factor,
                            double cost, const char* lot_description,
                            const char* action_description, const char* inventory_description) {
    return InitLot(c, r, shares, split_factor, cost, lot_description, action_description,
                   inventory_description, CalcSplitMode::KeepShares);
}

// Keeps the shares as given, but notes a factor other than 1 as a price adjustment.
StatusCode Calc_InitLotCost(CalcContext* c, const Qsip* r, double shares, double split_factor,
                            double cost, const char* lot_description,
                            const char* action_description, const char* inventory_description) {
    return InitLot(c, r, shares, split_factor, cost, lot_description, action_description,
                   inventory_description, CalcSplitMode::KeepSharesNotePrice);
}

// Values one lot from a single record, whose date serves for both value and accrual. The shares
// are taken as already adjusted, since the set-up gets a split factor of 1.
StatusCode Calc_LotValue(CalcContext* c, ReportType report_type, Qsip* r, List* rates,
                         const CurrRate* value_rate, double shares, double cost,
                         DateSerial acquisition_date, double lot_basis, int basis_note,
                         int gift_accrual, const char* lot_description,
                         const char* action_description, const char* inventory_description,
                         double comparison_accrual, double comparison_value, int convert) {
    if (c == nullptr || r == nullptr) return kStatusBadArgument;
    c->report_type = report_type;
    c->acquisition_date = acquisition_date;
    c->valuation_date = r->date;
    c->accrual_date = r->date;
    c->comparison_value = comparison_value;
    c->comparison_accrual = comparison_accrual;
    SetSettingsFlags(c);
    // Set before the steps, because the dividend steps read the gift flags as well as
    // ExcludeAccruals.
    if (report_type == kReportGift) SetGiftFlags(c, gift_accrual);
    // The steps answer 0 and leave in the context whatever applies to the record.
    (void)SetUpLot(c, r, shares, 1, cost, lot_description, action_description,
                   inventory_description);
    // The last argument is the dividend flag, which has the quotes adjusted for dividends going ex
    // between them. If no price is found, the value and accrual steps are all skipped.
    if (Calc_Price(c, r, nullptr, rates, 1) == kStatusOk) {
        if (r->sec_type == kSecTypeLongTermCd && r->put_option == 1) {
            Calc_CopyText(c->bond_info, "Note: Put Option on DOD");
        }
        (void)Calc_DividendValues(c, r, rates);
        (void)Calc_MbsPaydown(c, r, r);
        // Converts once, after the last step that adds to the value. A value step placed below
        // this line would leave its amount unconverted.
        Calc_ConvertValues(c, value_rate, convert);
        (void)Calc_UserPriceAccrual(c, r, rates);
        (void)Calc_DividendAccruals(c, r, rates);
        (void)Calc_MbsAccrual(c, r);
        (void)Calc_MbsAccrualCmo(c, r);
        (void)Calc_FundAccrual(c, r);
        (void)Calc_BondAccrual(c, r);
        // The accruals have their own conversion after the last accrual step, at the same rate as
        // the value because both fall on one date.
        Calc_ConvertAccruals(c, value_rate, convert);
    }
    // Has to follow the conversion, so that what is subtracted is in the same currency as the
    // total.
    ExcludeAccruals(c);
    AddLotBasis(c, lot_basis, basis_note);
    const int t = r->sec_type;
    // The close is stored beside the value and does not change it. Text entries and records
    // without a close leave the fields untouched.
    if (report_type == kReportDeathClose && t != kSecTypeNone && t != kSecTypeText &&
        t != kSecTypeTextAndShares && Qsip_HasClose(&r->close) == kStatusOk) {
        c->close_date = r->close.date;
        c->close_price = Finite(r->close.price);
    }
    KeepFinite(c);
    return kStatusOk;
}

// Works out only the income accrued at the date in the dod record. There is no price step, so the
// accrual steps run unconditionally, unlike in Calc_LotValue, and neither a value nor a valuation
// date is set.
StatusCode Calc_AltIncome(CalcContext* c, Qsip* dod, List* rates, const CurrRate* accrual_rate,
                          double shares, double cost, DateSerial acquisition_date,
                          const char* lot_description, const char* action_description,
                          const char* inventory_description, double comparison_accrual,
                          int convert) {
    if (c == nullptr || dod == nullptr) return kStatusBadArgument;
    c->report_type = kReportAlternate;
    c->acquisition_date = acquisition_date;
    c->accrual_date = dod->date;
    c->comparison_accrual = comparison_accrual;
    SetSettingsFlags(c);
    (void)SetUpLot(c, dod, shares, 1, cost, lot_description, action_description,
                   inventory_description);
    (void)Calc_UserPriceAccrual(c, dod, rates);
    (void)Calc_DividendAccruals(c, dod, rates);
    (void)Calc_MbsAccrual(c, dod);
    (void)Calc_MbsAccrualCmo(c, dod);
    (void)Calc_FundAccrual(c, dod);
    (void)Calc_BondAccrual(c, dod);
    Calc_ConvertAccruals(c, accrual_rate, convert);
    KeepFinite(c);
    return kStatusOk;
}

// Values a lot at a second date: dod supplies the accrual date and alt the price, the shares'
// description and the valuation date. It writes to its arguments too: alt->currency may change,
// and value_rate, if given, receives the rate that was found.
StatusCode Calc_AltValue(CalcContext* c, Qsip* dod, Qsip* alt, const CurrRate* accrual_rate,
                         CurrRate* value_rate, List* rates, double shares, double split_factor,
                         double cost, DateSerial acquisition_date, const char* lot_description,
                         const char* action_description, const char* inventory_description,
                         double comparison_value, int convert) {
    if (c == nullptr || dod == nullptr || alt == nullptr) return kStatusBadArgument;
    c->report_type = kReportAlternate;
    c->acquisition_date = acquisition_date;
    c->accrual_date = dod->date;
    c->valuation_date = alt->date;
    c->comparison_value = comparison_value;
    SetSettingsFlags(c);
    (void)SetUpLot(c, alt, shares, split_factor, cost, lot_description, action_description,
                   inventory_description);
    const char* within = Port_ActionName(kActionTransferredWithin, 1);
    // Compares only as many characters as the action name has, so a description that goes on after
    // the name matches as well.
    if (action_description != nullptr &&
        std::strncmp(action_description, within, std::strlen(within)) == 0) {
        // Such a row is listed without a value: the source is blanked, the row is marked, and the
        // price and dividend steps are not run.
        c->source[0] = '\0';
        c->row_mark = -1;
        return kStatusOk;
    }
    if (Calc_Price(c, alt, dod, rates, 1) == kStatusOk) {
        if (alt->sec_type == kSecTypeUnitTrust) {
            (void)Calc_DividendValues(c, dod, rates);
            // For a unit trust the dividends of both records are filed, dod first. When dod holds
            // a liquidating distribution, those of alt are left out.
            if (!HoldsLiquidation(dod)) (void)Calc_DividendValues(c, alt, rates);
            c->uit_accrual_date = dod->date;
            c->uit_value_date = alt->date;
            // The paydown is an amount per unit and uses c->shares, the count after the set-up's
            // split handling: 0.1234 on 1,000 units gives 123.40. It joins the value before the
            // conversion below, so the converted total includes it.
            c->uit_value = Calc_Round(Calc_Multiply(alt->paydown, c->shares), "%.2f");
            c->value += c->uit_value;
        } else {
            (void)Calc_DividendValues(c, alt, rates);
        }
        (void)Calc_MbsPaydown(c, dod, alt);
        const int t = alt->sec_type;
        // A stock or fund quoted in another currency takes the currency of its quote, where 0
        // means none is stated. This must come before the rate lookup, which goes by
        // alt->currency, and the caller's record keeps the change.
        if ((t == kSecTypeStock || t == kSecTypeMutualFund) && alt->price.currency != 0 &&
            alt->price.currency != alt->currency) {
            alt->currency = alt->price.currency;
        }
        CurrRate found{};
        // A rate that cannot be read converts at 0, as a missing one does.
        (void)CurrRate_Find(&found, rates, alt->currency, c->valuation_date);
        // Handed back even when the rate is 0. If the price step failed, this is not reached and
        // the caller's rate stays as it was.
        if (value_rate != nullptr) *value_rate = found;
        Calc_ConvertValues(c, &found, convert);
    }
    KeepFinite(c);
    return kStatusOk;
}

// Prices the lot and nothing more: no dividends, paydowns or accruals are added.
StatusCode Calc_DistributionValue(CalcContext* c, Qsip* r, const CurrRate* value_rate, List* rates,
                                  double shares, double split_factor, double cost,
                                  DateSerial acquisition_date, const char* lot_description,
                                  const char* action_description, const char* inventory_description,
                                  int convert) {
    if (c == nullptr || r == nullptr) return kStatusBadArgument;
    c->report_type = kReportDistribution;
    c->acquisition_date = acquisition_date;
    c->valuation_date = r->date;
    c->accrual_date = r->date;
    SetSettingsFlags(c);
    (void)SetUpLot(c, r, shares, split_factor, cost, lot_description, action_description,
                   inventory_description);
    // The dividend flag is 0 here, so the quotes are used without the dividend adjustment.
    if (Calc_Price(c, r, nullptr, rates, 0) == kStatusOk) {
        Calc_ConvertValues(c, value_rate, convert);
    }
    KeepFinite(c);
    return kStatusOk;
}

namespace {

// Common path of the appraisal and basis reports, which value a lot at the close price. The two
// factors are separate because setup_factor goes to the share count or its note, and close_factor
// to the price.
StatusCode CloseEntry(CalcContext* c, ReportType report_type, Qsip* r, const CurrRate* value_rate,
                      double shares, double setup_factor, double close_factor, double cost,
                      DateSerial acquisition_date, const char* lot_description,
                      const char* action_description, const char* inventory_description,
                      int convert) {
    if (c == nullptr || r == nullptr) return kStatusBadArgument;
    c->report_type = report_type;
    c->acquisition_date = acquisition_date;
    c->valuation_date = r->date;
    c->accrual_date = r->date;
    SetSettingsFlags(c);
    (void)SetUpLot(c, r, shares, setup_factor, cost, lot_description, action_description,
                   inventory_description);
    if (CloseLot(c, r, close_factor) == kStatusOk) {
        Calc_ConvertValues(c, value_rate, convert);
    }
    KeepFinite(c);
    return kStatusOk;
}

}  // namespace

StatusCode Calc_AppraisalValue(CalcContext* c, Qsip* r, const CurrRate* value_rate, double shares,
                               double split_factor, double cost, DateSerial acquisition_date,
                               const char* lot_description, const char* action_description,
                               const char* inventory_description, int convert) {
    // The split goes to the set-up alone, and the fixed close factor of 1 leaves the price as
    // recorded.
    return CloseEntry(c, kReportAppraisal, r, value_rate, shares, split_factor, 1, cost,
                      acquisition_date, lot_description, action_description, inventory_description,
                      convert);
}

StatusCode Calc_BasisValue(CalcContext* c, Qsip* r, const CurrRate* value_rate, double shares,
                           double split_factor, double cost, DateSerial acquisition_date,
                           const char* lot_description, const char* action_description,
                           const char* inventory_description, int convert) {
    // The split factor adjusts the close price; the estate set-up would multiply the shares by
    // it as well and count it twice, the set-ups that keep the shares need it for their note.
    const bool adjusts_shares = c != nullptr && c->policy.split_mode == CalcSplitMode::AdjustShares;
    // With 100 shares and a factor of 2, the mode that adjusts shares gets 1 here and keeps 100
    // shares, while the close step still receives 2.
    const double setup_factor = adjusts_shares ? 1 : split_factor;
    return CloseEntry(c, kReportBasis, r, value_rate, shares, setup_factor, split_factor, cost,
                      acquisition_date, lot_description, action_description, inventory_description,
                      convert);
}

// Fills the entry from amounts the user gave in o instead of pricing the security. The record
// supplies only the name, the descriptions and the security type, and the usual set-up step is not
// run, so fields it would fill stay as they were.
StatusCode Calc_LotBasis(CalcContext* c, const Qsip* r, ReportType report_type,
                         const char* identifier, double shares, DateSerial valuation_date,
                         double cost, DateSerial acquisition_date, double lot_basis, int basis_note,
                         const char* lot_description, const char* action_description,
                         const char* inventory_description, const PortOverride* o,
                         double comparison_accrual, double comparison_value, List* rates) {
    if (c == nullptr || r == nullptr || o == nullptr) return kStatusBadArgument;
    c->given_basis = 1;
    // The entry is marked as user-given, while the record's own type still decides below what a
    // basis code of 0 means.
    c->sec_type = kSecTypeUserBasis;
    c->report_type = report_type;
    Calc_CopyText(c->identifier, identifier);
    Calc_CopyText(c->cusip, identifier);
    Calc_CopyText(c->name, r->name);
    for (int i = 0; i < 3; ++i) Calc_CopyText(c->descriptions[i], r->description[i]);
    c->shares = Finite(shares);
    c->valuation_date = valuation_date;
    c->cost = Finite(cost);
    c->acquisition_date = acquisition_date;
    Calc_CopyText(c->lot_description, lot_description);
    Calc_CopyText(c->action_description, action_description);
    Calc_CopyText(c->inventory_description, inventory_description);
    c->comparison_accrual = comparison_accrual;
    c->comparison_value = comparison_value;

    // An entry without shares gets no value or accrual, not even when the amount was given for the
    // whole lot. The lot basis further down is still added.
    if (c->shares != 0) {
        const int t = r->sec_type;
        const double given_value = Finite(o->value);
        const int value_kind = ResolveBasis(o->value_basis, t);
        const double value = GivenAmount(given_value, value_kind, c->shares);
        c->value = value;
        c->price_value = value;
        if (value_kind == 3) c->generic_value = value;
        // The comparison depends on the order of the report types, so a new type's place among
        // them decides whether it gets a mean.
        if (report_type <= kReportDistribution || report_type == kReportDeathClose) {
            c->last.date = valuation_date;
            // The quote fields take the figure as entered, not the lot's total: 25.5 per share on
            // 40 shares gives a mean of 25.5 beside a value of 1,020.00.
            c->mean = given_value;
            c->last.mean = given_value;
            c->last.low = given_value;
        }
        if (report_type == kReportAppraisal || report_type == kReportDeathClose) {
            c->close_date = valuation_date;
            c->close_price = given_value;
        }

        // Resolved apart from the value's code, so the value may be given for the whole lot and
        // the accrual per share.
        const int accrual_kind = ResolveBasis(o->accrual_basis, t);
        const double accrual = GivenAmount(Finite(o->accrual), accrual_kind, c->shares);
        bool to_accrual = false;
        bool to_income = false;
        // The reports that take an accrual depend on how it was given. On a distribution report,
        // 0.50 per share on 100 shares adds an accrual of 50.00, but 50.00 given for the whole lot
        // is left out. A report that sets neither flag shows no accrual.
        if (accrual_kind == 3) {
            to_income = report_type == kReportAppraisal;
            to_accrual = report_type != kReportDistribution && report_type != kReportAppraisal &&
                         report_type != kReportBasis;
        } else {
            to_income = report_type == kReportAppraisal;
            to_accrual = report_type <= kReportDistribution || report_type == kReportDeathClose;
        }
        if (to_accrual) {
            c->accrual = accrual;
            c->fund_accrual = accrual;
        } else if (to_income) {
            c->income = accrual;
            c->income_total += accrual;
        }

        // No currency, or US dollars, means that the amounts are final as they stand.
        if (o->currency != 0 && o->currency != kCurrencyUsd) {
            CurrRate rate{};
            (void)CurrRate_Find(&rate, rates, o->currency, valuation_date);
            // The rate starts at 0 and the lookup's answer is ignored, so without a rate the
            // converted amounts below become 0 instead of passing as dollars.
            const double x = Finite(rate.rate);
            c->value = Converted(c->value, x);
            c->price_value = Converted(c->price_value, x);
            c->generic_value = Converted(c->generic_value, x);
            // The currency and rate are recorded only when there was a rate to apply.
            if (x > 0) {
                c->value_currency = o->currency;
                c->value_rate = x;
            }
            c->accrual = Converted(c->accrual, x);
            c->fund_accrual = Converted(c->fund_accrual, x);
            if (x > 0) {
                c->accrual_currency = o->currency;
                c->accrual_rate = x;
                c->accrual_date = valuation_date;
            }
        }
    }
    // Comes after the conversion and outside the test for shares, so the basis is added as given,
    // whatever the currency or the share count.
    AddLotBasis(c, lot_basis, basis_note);
    KeepFinite(c);
    return kStatusOk;
}
