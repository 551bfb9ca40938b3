#include "reports/field_fill.h"

#include <cstring>

#include "engine/calc.h"
#include "engine/calc_dividend.h"
#include "engine/report_types.h"
#include "foundation/dates.h"
#include "foundation/ident.h"
#include "foundation/numtext.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "foundation/strings.h"

namespace {

constexpr double kNudge = 1e-10;  // lifts x.xx4999... amounts before they are printed
constexpr int kDefaultLayout = kDateMmDdYyyy;
constexpr int kPriceKindMarket = 2;  // PriceKind "Mkt": one price, no high
constexpr int kBondInDefault = 2;    // AccrualStatus codes
constexpr int kBondInArrears = 3;

// Writes one context value into the row in its form; empty texts are left out.
class Filler {
public:
    Filler(FieldRow* row, const CalcContext* c, const char* format_name)
        : row_(row), c_(c), format_(format_name) {}

    void Text(int field, const char* text, int line = 0) {
        if (text != nullptr && text[0] != '\0') {
            (void)Field_SetValue(row_, format_, field, line, text);
        }
    }
    void Text(int field, const std::string& text, int line = 0) { Text(field, text.c_str(), line); }
    void Number(int field, double value, int line = 0) {
        (void)Field_SetNumber(row_, format_, field, line, value);
    }
    void Money(int field, double amount, int line = 0) {
        Text(field, Field_FormatNumber(amount + kNudge, "%.2f", row_->thousands), line);
    }
    void Date(int field, DateSerial date, int line = 0) {
        Text(field, Field_DefaultFormat(date, format_, field, kDefaultLayout), line);
    }

    const CalcContext& c() const { return *c_; }
    const FieldRow& row() const { return *row_; }

private:
    FieldRow* row_;
    const CalcContext* c_;
    const char* format_;
};

bool IsOneOf(int value, std::initializer_list<int> values) {
    for (int v : values) {
        if (v == value) return true;
    }
    return false;
}

bool MainDateReport(int report_type) {
    return IsOneOf(report_type, {kReportDeath, kReportAlternate, kReportGift, kReportDeathClose});
}

void FillIdentifiers(Filler& f) {
    const CalcContext& c = f.c();
    const bool own_cusip =
        std::strncmp(c.cusip, c.identifier, 20) != 0 && Cusip_IsValid(c.identifier) != kStatusOk;
    if (own_cusip) {
        f.Text(kFieldCusip, c.cusip);
        f.Text(kFieldSymbol, c.identifier);
    } else {
        f.Text(kFieldCusip, c.identifier);
    }
}

void FillPrice(Filler& f) {
    const CalcContext& c = f.c();
    if (c.price_value != 0) {
        f.Money(kFieldPriceVal, c.price_value);
    } else if (c.sec_type == kSecTypeText || c.sec_type == kSecTypeTextAndShares || c.given_basis) {
        f.Text(kFieldPriceVal, Field_GetZeroText());
    } else if (f.row().show_na) {
        f.Text(kFieldPriceVal, c.row_mark == -1 ? "--" : Field_GetNaText());
    }
    if (c.price_accrual_date != 0) {
        f.Date(kFieldPriceAccDate, c.price_accrual_date);
        f.Money(kFieldPriceAccAcc, c.price_accrual);
        f.Number(kFieldMeanAcc, c.mean_accrual);
        f.Number(kFieldMeanVal, c.mean - c.mean_accrual);
    }
}

struct QuoteFields {
    int date, high, low, type, adj;
};

void FillQuote(Filler& f, const CalcQuote& q, const QuoteFields& at) {
    const CalcContext& c = f.c();
    f.Date(at.date, q.date);
    if (q.kind != kPriceKindMarket && q.high > 0) f.Number(at.high, q.high);
    f.Number(at.low, q.low);
    if (!c.user_data && !c.given_basis) f.Text(at.type, PriceKind_GetName(q.kind));
    if (q.adjustment != 0) f.Number(at.adj, q.adjustment);
}

void FillQuotes(Filler& f) {
    const CalcContext& c = f.c();
    if (IsOneOf(c.sec_type, {kSecTypeNone, kSecTypeText, kSecTypeTextAndShares})) return;
    if (c.price_info[0] != '\0') {
        f.Text(kFieldPriceInfo, c.price_info);
    } else {
        if (c.last.date != 0) {
            f.Number(kFieldMeanMean, c.mean);
            f.Text(kFieldLastInfo, c.last_info);
            FillQuote(
                f, c.last,
                {kFieldLastDate, kFieldLastHigh, kFieldLastLow, kFieldLastType, kFieldLastAdj});
        }
        if (c.next.date != 0) {
            FillQuote(
                f, c.next,
                {kFieldNextDate, kFieldNextHigh, kFieldNextLow, kFieldNextType, kFieldNextAdj});
        }
        if (c.mean != 0) f.Number(kFieldMeanMean, c.mean);
    }
    if (c.close_date != 0) {
        f.Date(kFieldCloseDate, c.close_date);
        f.Number(kFieldCloseClose, c.close_price);
        f.Text(kFieldCloseInfo, c.close_info);
    }
}

struct DividendFields {
    int text, divi, ex, rec, pay, amount, note, curr_name, curr_rate;
};

enum class DividendList { kAdjusting, kAccruing, kValuing };

void FillDividends(Filler& f, const std::vector<DivItem>& items, DividendList list,
                   const DividendFields& at) {
    const bool trust = f.c().sec_type == kSecTypeUnitTrust;
    const char* text = "Div";
    if (trust) text = list == DividendList::kAccruing ? "Int" : "Prin";
    int line = 0;
    for (const DivItem& item : items) {
        if (item.amount == 0 && Calc_SkipZeroItem(&item) != kStatusOk) continue;
        f.Text(at.text, text, line);
        if (list == DividendList::kAdjusting) {
            f.Number(at.divi, item.amount, line);
        } else {
            f.Text(at.divi, Num_ToText(0, item.amount), line);
        }
        f.Date(at.ex, item.ex_date, line);
        f.Date(at.rec, item.record_date, line);
        f.Date(at.pay, item.pay_date, line);
        if (list == DividendList::kAdjusting) {
            // Per share, as added to the mean adjustment: it stands between the mean and the
            // adjusted mean.
            f.Number(at.amount, Calc_Round(item.amount, Setting_GetString("Calc", "Mean Round")),
                     line);
        } else {
            f.Money(at.amount, item.value, line);
        }
        f.Text(at.note, item.note, line);
        if (item.currency != 0) {
            f.Text(at.curr_name, Currency_GetIso(item.currency, ""));
            f.Number(at.curr_rate, item.ratio);
        }
        ++line;
    }
}

void FillIncome(Filler& f) {
    const CalcContext& c = f.c();
    if (c.income != 0) f.Money(kFieldIncomeIncome, c.income);
    if (!IsOneOf(c.sec_type, {kSecTypeStock, kSecTypeMutualFund, kSecTypeUnitTrust})) return;
    FillDividends(
        f, c.div_adjustments, DividendList::kAdjusting,
        {kFieldDiviAdjText, kFieldDiviAdjDivi, kFieldDiviAdjEx, kFieldDiviAdjRec, kFieldDiviAdjPay,
         kFieldDiviAdjAdj, kFieldDiviAdjNote, kFieldDiviAdjCurrName, kFieldDiviAdjCurrRate});
    FillDividends(
        f, c.div_accruals, DividendList::kAccruing,
        {kFieldDiviAccText, kFieldDiviAccDivi, kFieldDiviAccEx, kFieldDiviAccRec, kFieldDiviAccPay,
         kFieldDiviAccAcc, kFieldDiviAccNote, kFieldDiviAccCurrName, kFieldDiviAccCurrRate});
    FillDividends(
        f, c.div_values, DividendList::kValuing,
        {kFieldDiviValText, kFieldDiviValDivi, kFieldDiviValEx, kFieldDiviValRec, kFieldDiviValPay,
         kFieldDiviValVal, kFieldDiviValNote, kFieldDiviValCurrName, kFieldDiviValCurrRate});
    if (c.mean_adjustment != 0) f.Number(kFieldMeanAdj, c.mean + c.mean_adjustment);
    f.Text(kFieldDiviInfo, c.dividend_info);
}

void FillAccrual(Filler& f) {
    const CalcContext& c = f.c();
    if (c.accrual == 0) return;
    const int t = c.sec_type;
    bool shown =
        IsOneOf(t, {kSecTypeShortTermCd, kSecTypeGenericAccrualBond, kSecTypeCommonTrustFund,
                    kSecTypeText, kSecTypeTextAndShares, kSecTypeUserBasis});
    if (t == kSecTypeUnitTrust || t == kSecTypeMutualFund) shown = MainDateReport(c.report_type);
    if (!shown) return;
    const char* label = c.accrual_text;
    if (label[0] == '\0') {
        label = t == kSecTypeUnitTrust    ? "Carryover + Daily Interest"
                : t == kSecTypeMutualFund ? "Fund Accrual"
                                          : "Accrual";
    }
    f.Text(kFieldAccText, label);
    f.Money(kFieldAccAcc, c.accrual);
}

void FillBond(Filler& f) {
    const CalcContext& c = f.c();
    const int t = c.sec_type;
    if (t == kSecTypeUnitTrust && c.uit_value != 0) {
        f.Date(kFieldUitAdjAccDate, c.uit_accrual_date);
        f.Date(kFieldUitAdjValDate, c.uit_value_date);
        f.Money(kFieldUitAdjVal, c.uit_value);
    }
    const bool coupon_bond = IsOneOf(t, {kSecTypeCorporateBond, kSecTypeMunicipalBond,
                                         kSecTypeTreasuryBond, kSecTypeLongTermCd});
    if (coupon_bond ||
        IsOneOf(t, {kSecTypeTreasuryBill, kSecTypeSavingsBondEE, kSecTypeSavingsBondHH,
                    kSecTypeShortTermCd, kSecTypeSavingsNote})) {
        f.Text(kFieldBondInfo, c.bond_info);
        f.Date(kFieldBondIssue, c.issue_date);
        if (t != kSecTypeSavingsBondEE) f.Date(kFieldBondMaturity, c.maturity_date);
        if (coupon_bond) f.Text(kFieldBondRate, Num_ToText(6, c.rate));
        // The context keeps no status date: the texts without one.
        if (c.status == kBondInDefault) {
            f.Text(kFieldBondStatus, "Bond may be in default; verify payment");
        } else if (c.status == kBondInArrears) {
            f.Text(kFieldBondStatus, "Bond may be in arrears; verify payment");
        }
        if (coupon_bond && c.bond_accrual > 0) {
            f.Date(kFieldBondCoupon, c.coupon_start);
            f.Money(kFieldBondAcc, c.bond_accrual);
        }
        f.Text(kFieldBondComment, c.bond_comment);
    }
    if (t != kSecTypeMortgageBacked) return;
    f.Text(kFieldBondInfo, c.bond_info);
    f.Date(kFieldMbsMaturity, c.mbs_maturity);
    f.Number(kFieldMbsRate, c.mbs_rate);
    f.Text(kFieldMbsFactor, Num_ToText(0, c.factors[0]));
    f.Text(kFieldMbsInfo, c.mbs_info);
    if (c.mbs_accruals[0] != 0) {
        f.Date(kFieldMbsNowDate, c.period_start[0]);
        f.Money(kFieldMbsNowAcc, c.mbs_accruals[0]);
    }
    for (int line = 0; line < 2; ++line) {
        const int i = line + 1;  // the two periods before the current one
        if (c.period_start[i] == 0) continue;
        const std::string start = Date_Format(c.period_start[i], kDateMmDdYyyy);
        const std::string finish = Date_Format(c.period_end[i], kDateMmDdYyyy);
        const int stated = c.mbs_delay + 1;
        const DateSerial moved = Date_AddMonths(c.period_end[i], stated / 30, true);
        const std::string pay = Date_Format(moved == 0 ? 0 : moved + stated % 30, kDateMmDdYyyy);
        if (c.mbs_accruals[i] != 0) {
            f.Text(kFieldMbsAccDateStart, start, line);
            f.Text(kFieldMbsAccDateFinish, finish, line);
            f.Text(kFieldMbsAccPay, pay, line);
            f.Money(kFieldMbsAccAcc, c.mbs_accruals[i], line);
        }
        if (c.paydown_values[i] != 0) {
            f.Text(kFieldMbsValDateStart, start, line);
            f.Text(kFieldMbsValDateFinish, finish, line);
            f.Text(kFieldMbsValPay, pay, line);
            f.Money(kFieldMbsValVal, c.paydown_values[i], line);
        }
    }
    if (c.paydown_value != 0) {
        f.Date(kFieldMbsAdjAccDate, c.paydown_dates[0]);
        f.Date(kFieldMbsAdjValDate, c.paydown_dates[1]);
        f.Money(kFieldMbsAdjVal, c.paydown_value);
    }
}

enum class CurrencyState { kNone, kNoCurrency, kIndex, kNoRate, kAdjusted };

CurrencyState StateOf(bool present, int currency, double rate) {
    if (!present || currency == kCurrencyUsd) return CurrencyState::kNone;
    if (currency == 0) return CurrencyState::kNoCurrency;
    if (currency == kCurrencyIndex) return CurrencyState::kIndex;
    if (rate == 0) return CurrencyState::kNoRate;
    return CurrencyState::kAdjusted;
}

// One side's note when the two sides' states differ.
std::string SideNote(CurrencyState state, bool values, double rate, const char* name) {
    const char* what = values ? "Values" : "Accruals";
    const char* date = values ? "valuation" : "accrual";
    switch (state) {
        case CurrencyState::kAdjusted:
            return Str_Format("%s adjusted by %f for %s rate", what, rate, name);
        case CurrencyState::kNoCurrency:
            return Str_Format("No currency set for %s date", date);
        case CurrencyState::kNoRate:
            return Str_Format("No %s exchange rate on %s date", name, date);
        case CurrencyState::kNone:
        case CurrencyState::kIndex:
            break;
    }
    return std::string();
}

void FillNotes(Filler& f) {
    const CalcContext& c = f.c();
    const CurrencyNotes notes = Export_CurrencyNotes(&c);
    f.Text(kFieldCurrTextValu, notes.value);
    f.Text(kFieldCurrTextAccl, notes.accrual);
    f.Text(kFieldCurrName, Currency_GetIso(c.accrual_currency, ""));
    int line = 0;
    for (const std::string& note : c.split_notes) f.Text(kFieldSplit, note, line++);
    line = 0;
    for (const std::string& note : c.notes) f.Text(kFieldNote, note, line++);
    if (!MainDateReport(c.report_type) || !Setting_GetBool("Input", "IRS")) return;
    if (c.comparison_accrual != kCalcNoComparison) {
        f.Money(kFieldIrsAccAcc, c.comparison_accrual);
        f.Money(kFieldIrsAccDiff, c.accrual_difference);
    }
    if (c.comparison_value != kCalcNoComparison) {
        f.Money(kFieldIrsValVal, c.comparison_value);
        f.Money(kFieldIrsValDiff, c.value_difference);
    }
}

}  // namespace

CurrencyNotes Export_CurrencyNotes(const CalcContext* c) {
    CurrencyNotes notes;
    if (c == nullptr) return notes;
    const CurrencyState values = StateOf(c->value_converted != 0, c->value_currency, c->value_rate);
    const CurrencyState accruals =
        StateOf(c->accrual_converted != 0, c->accrual_currency, c->accrual_rate);
    const std::string value_name = Currency_GetName(c->value_currency, "");
    const std::string accrual_name = Currency_GetName(c->accrual_currency, "");
    const char* vn = value_name.c_str();
    const char* an = accrual_name.c_str();
    if (values != accruals) {
        notes.value = SideNote(values, true, c->value_rate, vn);
        notes.accrual = SideNote(accruals, false, c->accrual_rate, an);
        return notes;
    }
    const bool same_currency = c->value_currency == c->accrual_currency;
    const bool same_date = c->accrual_date == c->valuation_date;
    switch (values) {
        case CurrencyState::kAdjusted:
            if (!same_currency) {
                notes.value = Str_Format("Values adj'd by %f for %s rate, accruals by %f for %s",
                                         c->value_rate, vn, c->accrual_rate, an);
            } else if (same_date) {
                notes.value = Str_Format("Values adjusted by %f for %s rate", c->value_rate, vn);
            } else {
                notes.value = Str_Format("Values adjusted by %f, accruals by %f for %s rate",
                                         c->value_rate, c->accrual_rate, vn);
            }
            break;
        case CurrencyState::kNoCurrency:
            notes.value = same_date ? "No currency set for valuation date"
                                    : "No currency set for valuation or accrual dates";
            break;
        case CurrencyState::kNoRate:
            if (same_date) {
                notes.value = Str_Format("No %s exchange rate for valuation date", vn);
            } else if (same_currency) {
                notes.value = Str_Format("No %s exchange rate for valuation or accrual dates", vn);
            } else {
                notes.value = Str_Format(
                    "No %s rate for accrual date, or %s rate for valuation date", an, vn);
            }
            break;
        case CurrencyState::kNone:
        case CurrencyState::kIndex:
            break;
    }
    return notes;
}

StatusCode Field_FillRow(FieldRow* row, const CalcContext* c, const char* format_name) {
    if (row == nullptr || c == nullptr) return kStatusBadArgument;
    Filler f(row, c, format_name);
    f.Date(kFieldDateAcc, c->accrual_date);
    f.Date(kFieldDateVal, c->valuation_date);
    f.Text(kFieldName, c->name);
    FillIdentifiers(f);
    f.Text(kFieldDescLot, c->lot_description);
    f.Text(kFieldDescInv, c->inventory_description);
    f.Text(kFieldDescAct, c->action_description);
    if (c->acquisition_date != 0) f.Date(kFieldAcq, c->acquisition_date);
    f.Money(kFieldPurch, c->cost);
    if (c->sec_type != kSecTypeText) {
        if (c->shares == 0) {
            f.Text(kFieldPriceInfo, "No shares on valuation date");
            return kStatusOk;
        }
        f.Text(kFieldShares, Num_ToText(11, c->shares));
    }
    for (int i = 0; i < 3; ++i) f.Text(kFieldDescSec, c->descriptions[i], i);
    f.Text(kFieldSource, c->source);
    FillPrice(f);
    FillQuotes(f);
    FillIncome(f);
    FillAccrual(f);
    FillBond(f);
    FillNotes(f);
    return kStatusOk;
}
