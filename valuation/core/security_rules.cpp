/*
 * Answers the dialog's questions from plain values and keeps no state between calls.
 * SecRules_Groups starts from a constant table and, for a mortgage-backed security with a pool
 * type, asks SecRules_FactorShown about the two older factor rows. That check fills a temporary
 * record from the dialog's fields, because the engine's coupon and delay functions read a record.
 * SecRules_NormaliseQuotes is the one function here that changes its argument.
 */
#include "valuation/core/security_rules.h"

#include "engine/calc_accrual.h"
#include "foundation/calendar.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/strings.h"

#include <initializer_list>

namespace {

constexpr int kBasis30360 = 2;

struct TypeRow {
    int type;
    // The list refers to its elements without owning them. This works because kTypeRows lives as
    // long as the program; a row built inside a function and returned would refer to dead storage.
    std::initializer_list<SecGroup> groups;
};

// Per type the groups it shows; type 6's pool-dependent rows are added in SecRules_Groups.
const TypeRow kTypeRows[] = {
    {kSecTypeStock,
     {kSecGroupCurrencyCountry, kSecGroupIncome, kSecGroupDividends, kSecGroupLastQuote,
      kSecGroupNextQuote}},
    {kSecTypeMutualFund,
     {kSecGroupCurrencyCountry, kSecGroupIncome, kSecGroupDividends, kSecGroupLastQuote,
      kSecGroupGeneric}},
    {kSecTypeCorporateBond,
     {kSecGroupCurrencyCountry, kSecGroupLastQuote, kSecGroupNextQuote, kSecGroupDatedMaturity,
      kSecGroupFirstCouponStatus, kSecGroupCurrentCouponRate, kSecGroupCallAccrualType,
      kSecGroupFrequency}},
    {kSecTypeMunicipalBond,
     {kSecGroupCurrencyCountry, kSecGroupLastQuote, kSecGroupNextQuote, kSecGroupDatedMaturity,
      kSecGroupFirstCouponStatus, kSecGroupCurrentCouponRate, kSecGroupCallAccrualType,
      kSecGroupFrequency}},
    {kSecTypeTreasuryBond,
     {kSecGroupCurrencyCountry, kSecGroupLastQuote, kSecGroupNextQuote, kSecGroupDatedMaturity,
      kSecGroupCurrentCouponRate, kSecGroupCallAccrualType, kSecGroupFrequency}},
    {kSecTypeMortgageBacked,
     {kSecGroupCurrencyCountry, kSecGroupLastQuote, kSecGroupNextQuote, kSecGroupDatedMaturity,
      kSecGroupCurrentCouponRate, kSecGroupMbsType}},
    {kSecTypeTreasuryBill,
     {kSecGroupCurrencyCountry, kSecGroupLastQuote, kSecGroupNextQuote, kSecGroupDatedMaturity}},
    {kSecTypeSavingsBondEE,
     {kSecGroupCurrencyCountry, kSecGroupLastQuote, kSecGroupNextQuote, kSecGroupDatedMaturity}},
    {kSecTypeSavingsBondHH,
     {kSecGroupCurrencyCountry, kSecGroupLastQuote, kSecGroupNextQuote, kSecGroupDatedMaturity}},
    {kSecTypeShortTermCd,
     {kSecGroupLastQuote, kSecGroupNextQuote, kSecGroupDatedMaturity, kSecGroupCurrentCouponRate,
      kSecGroupGeneric}},
    {kSecTypeGenericAccrualBond, {kSecGroupLastQuote, kSecGroupNextQuote, kSecGroupGeneric}},
    {kSecTypeCommonTrustFund, {kSecGroupLastQuote, kSecGroupNextQuote, kSecGroupGeneric}},
    {kSecTypeUnitTrust,
     {kSecGroupCurrencyCountry, kSecGroupIncome, kSecGroupLastQuote, kSecGroupNextQuote,
      kSecGroupPaydown, kSecGroupGeneric}},
    {kSecTypeLimitedPartnership, {kSecGroupLastQuote}},
    {kSecTypeText, {kSecGroupValue, kSecGroupGeneric}},
    {kSecTypeTextAndShares, {kSecGroupValue, kSecGroupGeneric}},
    {kSecTypeSavingsNote, {kSecGroupLastQuote, kSecGroupNextQuote, kSecGroupDatedMaturity}},
    {kSecTypeLongTermCd,
     {kSecGroupCurrencyCountry, kSecGroupLastQuote, kSecGroupNextQuote, kSecGroupDatedMaturity,
      kSecGroupFirstCouponStatus, kSecGroupCurrentCouponRate, kSecGroupCallAccrualType,
      kSecGroupFrequency, kSecGroupPutOption}},
    {kSecTypeIndex, {kSecGroupCurrencyCountry, kSecGroupLastQuote, kSecGroupNextQuote}},
};

// The record Calc_PrevCoupon and Qsip_GetPaymentDelay read, made of the dialog's fields.
QsipPtr ScratchRecord(const SecTypeFields& f) {
    QsipPtr record = Qsip_Make();
    if (!record) return record;
    // Set whatever f.type says, so SecRules_FactorShown applies the mortgage-backed rules even
    // when called for another type.
    record->sec_type = kSecTypeMortgageBacked;
    record->maturity_date = f.maturity_date;
    record->issue_date = f.issue_date;
    record->first_coupon_date = f.first_coupon_date;
    record->prev_coupon_date = f.current_coupon_date;
    record->pool_type = f.pool_type;
    record->delay = f.delay;
    record->frequency = f.frequency;
    Str_Copy(record->name, f.name.c_str(), sizeof record->name);
    return record;
}

}  // namespace

SecGroups SecRules_Groups(const SecTypeFields& fields) {
    SecGroups shown{};
    for (const TypeRow& row : kTypeRows) {
        if (row.type != fields.type) continue;
        for (SecGroup g : row.groups) shown[g] = true;
    }
    // The table already shows the pool type field for this type, so a pool type can be chosen
    // while these rows are still hidden.
    if (fields.type == kSecTypeMortgageBacked && fields.pool_type != kMbsTypeNone) {
        shown[kSecGroupFrequency] = true;
        shown[kSecGroupDelayFactor0] = true;
        shown[kSecGroupFactor1] = SecRules_FactorShown(fields, 1);
        shown[kSecGroupFactor2] = SecRules_FactorShown(fields, 2);
    }
    return shown;
}

bool SecRules_FactorShown(const SecTypeFields& fields, int n) {
    QsipPtr scratch = ScratchRecord(fields);
    if (!scratch) return false;
    DateSerial coupon = 0;
    DateSerial end = 0;
    int days = 0;
    // Without a previous coupon date there is nothing to count from, so the factor row stays
    // hidden.
    if (Calc_PrevCoupon(scratch.get(), fields.record_date, kBasis30360, &coupon, &end, &days) !=
        kStatusOk)
        return false;
    const int months = Calc_CouponMonths(fields.frequency);
    // With a coupon every 3 months, n = 2 moves a coupon of 15 June back 6 months to 15 December.
    const DateSerial back = Date_AddMonths(coupon, -n * months, true);
    const int count = Cal_CountDays(nullptr, fields.record_date, back, kBasis30360);
    // The limit itself still counts: with a delay of 14, a count of 14 shows the row and 15 hides
    // it.
    return count <= Qsip_GetPaymentDelay(scratch.get());
}

// Works from the record's date, not from a coupon date as SecRules_FactorShown does. With 3 months
// between coupons, 05/15/2024 gives the labels 05/15/2024, 02/15/2024 and 11/15/2023.
std::array<std::string, 3> SecRules_FactorLabels(DateSerial record_date, int frequency) {
    const int months = Calc_CouponMonths(frequency);
    std::array<std::string, 3> labels;
    for (int n = 0; n < 3; ++n)
        labels[n] =
            Date_Format(Date_AddMonths(record_date, -n * months, false), kDateMmDdYyyy) + ": ";
    return labels;
}

std::vector<std::string> SecRules_DividendTypes() {
    std::vector<std::string> types;
    for (int n = 0; n < kSecDividendTypes; ++n) types.push_back(std::to_string(n));
    return types;
}

DateSerial SecRules_ShownLastDate(const Qsip& record) {
    if (record.price.last.date != 0) return record.price.last.date;
    if (record.close.date != 0) return record.close.date;
    return record.date;
}

// The order of the steps matters. With a last date, high and low 0 and a close of 50, the close
// takes the date first, then the last date is cleared, and the close keeps price and date.
// SecRules_ShownLastDate then falls back to the close's date. That date has to be written back to
// the last quote before another call, or the copied 0 clears the close.
void SecRules_NormaliseQuotes(Qsip* record) {
    QsipQuote& last = record->price.last;
    record->close.date = last.date;
    if (last.date == 0) {
        last.high = 0;
        last.low = 0;
    }
    if (record->close.date == 0) record->close.price = 0;
    // Both must be 0: a high of 10 with a low of 0 keeps the date.
    if (last.high == 0 && last.low == 0) last.date = 0;
    if (record->close.price == 0) record->close.date = 0;
}
