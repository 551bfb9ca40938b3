// The rules of the security dialog that need no widgets: which groups of fields a security type
// shows, the mortgage-backed security's factor labels and factor rows, the dividend type list and
// the normalisation of the quotes when the dialog is confirmed.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/dates.h"

struct Qsip;

// The groups of fields that come and go with the security type.
enum SecGroup : int {
    kSecGroupCurrencyCountry = 0,
    kSecGroupValue,
    kSecGroupIncome,     // income and dividends 1 and 2
    kSecGroupDividends,  // dividends 3 and 4
    kSecGroupLastQuote,  // the last quote with the close, price currency and mode
    kSecGroupNextQuote,
    kSecGroupDatedMaturity,
    kSecGroupFirstCouponStatus,
    kSecGroupCurrentCouponRate,
    kSecGroupCallAccrualType,
    kSecGroupFrequency,
    kSecGroupMbsType,
    kSecGroupDelayFactor0,
    kSecGroupFactor1,
    kSecGroupFactor2,
    kSecGroupPaydown,
    kSecGroupGeneric,  // generic description and accrual
    kSecGroupPutOption,
    kSecGroupCount
};

using SecGroups = std::array<bool, kSecGroupCount>;

// What the mortgage-backed rules read of the dialog besides the type.
struct SecTypeFields {
    int type = 0;  // SecType
    DateSerial record_date = 0;
    DateSerial maturity_date = 0;
    DateSerial issue_date = 0;
    DateSerial first_coupon_date = 0;
    DateSerial current_coupon_date = 0;
    int pool_type = 0;  // MbsType, 0 "[TBD]"
    int delay = 0;
    int frequency = 0;  // CouponFrequency
    std::string name;
};

// The groups the type shows (all hidden for 0 and unknown types). For type 6 the frequency,
// delay and factor rows follow the pool type and SecRules_FactorShown.
SecGroups SecRules_Groups(const SecTypeFields& fields);

// Factor n (1 or 2) of a mortgage-backed security with a pool type: shown when the previous
// coupon date as of the record's date exists and the 30/360 days from the record's date to
// that coupon moved back n periods (month ends kept) are at most the pool's payment delay.
bool SecRules_FactorShown(const SecTypeFields& fields, int n);

// The three factor labels of a mortgage-backed security: the record's date and that date moved
// back one and two coupon periods (month ends not kept), each as "mm/dd/yyyy: ".
std::array<std::string, 3> SecRules_FactorLabels(DateSerial record_date, int frequency);
// The template's labels of the other types.
inline constexpr const char* kSecFactorLabels[3] = {"[Fac. 0]: ", "[Fac. 1]: ", "[Fac. 2]: "};

// The dialog's own lists, null-terminated, in code order.
inline constexpr const char* kSecAccrualTypeNames[] = {
    "TBD",        "None",   "Actual/Actual", "Actual/365", "Actual/NL365", "Actual/365366",
    "Actual/360", "30/360", "30/365",        "30E360",     "NotReported",  nullptr};
inline constexpr const char* kSecFrequencyNames[] = {"[TBD]",     "Annual",  "Semi-Ann'l",
                                                     "Quarterly", "Monthly", nullptr};
inline constexpr const char* kSecStatusNames[] = {"[TBD]", "Active", "Default", "Arrears", nullptr};
inline constexpr const char* kSecMbsTypeNames[] = {"[TBD]", "GNMA I", "GNMA II", "FNMA",
                                                   "FHLMC", "CMO",    "SBA",     nullptr};

// The dividend type list: the numbers "0" to "317".
inline constexpr int kSecDividendTypes = 318;
std::vector<std::string> SecRules_DividendTypes();

// The last-quote date the dialog shows: the last quote's, else the close's, else the record's.
DateSerial SecRules_ShownLastDate(const Qsip& record);

// What OK does to the quotes after the fields were written back: the close date becomes the
// last quote date; without that date the last high and low become 0; without a close date the
// close becomes 0; high and low both 0 clear the last quote date; a zero close clears its date.
void SecRules_NormaliseQuotes(Qsip* record);
