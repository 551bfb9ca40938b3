// Valuation context and the decimal arithmetic of the valuation.
//
// A CalcContext values one lot of one security for one report row: created by Calc_Create,
// filled by exactly one entry of engine/calc_lot.h, read by the row, freed by Calc_Destroy.
// Money amounts are doubles; every amount the steps store is rounded to cents by Calc_Round
// with "%.2f" (decimal, half away from zero) unless a field says otherwise, and products of a
// price and a quantity go through Calc_Multiply. Dates are DateSerial values (0 = none). Texts
// are NUL-terminated arrays of the stated capacity; copies into them are cut to fit. The five
// lists (split notes, three dividend lists, notes) belong to the context.
//
// No value that is NaN or infinite is ever stored: the arithmetic gives 0 for such operands
// and every division is guarded.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/calc_policy.h"
#include "foundation/dates.h"
#include "foundation/status.h"

struct List;
struct Qsip;
struct QsipDividend;
struct CurrRate;

// Text capacities, without the terminator.
inline constexpr int kCalcIdentifierMax = 21;
inline constexpr int kCalcNameMax = 64;
inline constexpr int kCalcSourceMax = 48;
inline constexpr int kCalcQuoteInfoMax = 47;
inline constexpr int kCalcInfoMax = 135;
inline constexpr int kCalcDividendInfoMax = 139;
inline constexpr int kCalcBondInfoMax = 128;
inline constexpr int kCalcDivNoteMax = 128;

// "No value to compare with" for the comparison value and accrual.
inline constexpr double kCalcNoComparison = DBL_MIN;

// One dividend filed in a context list.
struct DivItem {
    DateSerial ex_date;
    DateSerial record_date;
    DateSerial pay_date;
    double amount;          // per share, after split and currency adjustment
    std::int32_t currency;  // CurrencyTable code of a conversion, 0 = none
    double ratio;           // the conversion's ratio
    double value;           // amount times shares, rounded
    std::int32_t flag;      // the slot's flag
    char note[kCalcDivNoteMax + 1];
    std::int32_t kind;  // DivKind
};

// A quote as the valuation used it.
struct CalcQuote {
    DateSerial date;
    double low;
    double high;
    std::int32_t kind;  // PriceKind
    std::int32_t mode;  // HiloMode
    double mean;
    double adjustment;  // dividends taken out of (last) or put into (next) the quote
};

struct CalcContext {
    std::int32_t user_data;    // 1 when a field marker of the record is 2 (entered by the user)
    std::int32_t given_basis;  // 1 for a row built from values the user gave (Calc_LotBasis)
    std::int32_t report_type;  // ReportType
    std::int32_t row_mark;     // -1 for a skipped alternate row
    char identifier[kCalcIdentifierMax + 1];
    char cusip[kCalcIdentifierMax + 1];  // with its check digit
    double shares;                       // quantity times split factor (face for bonds)
    double cost;                         // acquisition price per unit
    std::int32_t sec_type;               // SecType; -1 in a row from a given basis
    char name[kCalcNameMax + 1];
    char descriptions[3][kCalcNameMax + 1];
    char lot_description[kCalcNameMax + 1];
    char inventory_description[kCalcNameMax + 1];
    char action_description[kCalcNameMax + 1];
    char source[kCalcSourceMax + 1];
    double income;
    double split_factor;  // as used for the shares; 1 when none
    std::int32_t exclude_earlier;
    std::int32_t exclude_later;
    std::int32_t note_excluded_dividends;
    std::int32_t note_excluded_accruals;
    DateSerial acquisition_date;
    DateSerial accrual_date;
    DateSerial valuation_date;
    DateSerial basis_date;  // set by the caller
    double value;           // total value of the lot
    double accrual;         // total accruals of the lot
    double income_total;
    double basis_total;
    std::int32_t value_converted;
    std::int32_t accrual_converted;
    double comparison_value;  // kCalcNoComparison = none
    double comparison_accrual;
    double value_difference;
    double accrual_difference;
    CalcQuote last;
    char last_info[kCalcQuoteInfoMax + 1];
    CalcQuote next;
    double mean;
    double mean_adjustment;
    double mean_accrual;  // price accrual per unit (not rounded)
    double user_price;
    DateSerial close_date;
    double close_price;
    char close_info[kCalcQuoteInfoMax + 1];
    double price_accrual;
    DateSerial price_accrual_date;
    double price_value;
    char price_info[kCalcInfoMax + 1];
    std::vector<std::string> split_notes;
    char accrual_text[kCalcInfoMax + 1];
    double fund_accrual;
    std::int32_t accrual_shown;
    double generic_value;
    std::vector<DivItem> div_adjustments;
    std::vector<DivItem> div_accruals;
    std::vector<DivItem> div_values;
    char dividend_info[kCalcDividendInfoMax + 1];
    // Bond block.
    DateSerial issue_date;
    DateSerial maturity_date;
    DateSerial call_date;
    DateSerial coupon_start;
    DateSerial next_coupon;
    double rate;
    std::int32_t status;  // AccrualStatus
    std::int32_t accrued_days;
    char bond_info[kCalcBondInfoMax + 1];
    char bond_comment[kCalcBondInfoMax + 1];
    double bond_accrual;
    // Mortgage block; index 0 is the current period, 1 and 2 the ones before it.
    DateSerial mbs_maturity;
    double mbs_rate;
    std::int32_t mbs_delay;
    std::int32_t pool_type;
    DateSerial period_start[3];
    DateSerial period_end[3];
    double factors[3];
    double mbs_accruals[3];
    double paydown_values[3];
    DateSerial paydown_dates[2];
    double paydown_value;
    char mbs_info[kCalcBondInfoMax + 1];
    // Unit investment trust paydown.
    DateSerial uit_accrual_date;
    DateSerial uit_value_date;
    double uit_value;
    std::int32_t set_up;       // 1 once a lot was set up
    std::int32_t source_flag;  // 1 when the source is "stanger" (any case)
    std::int32_t accrual_currency;
    double accrual_rate;
    std::int32_t value_currency;
    double value_rate;
    std::int32_t country;
    std::vector<std::string> notes;
    // The program's variant steps (engine/calc_policy.h); the estate program's by default.
    CalcPolicy policy;
};

// The settings the valuation reads ("Calc" unless named), with the built-in defaults for keys
// that no layer holds.
struct CalcSettings {
    int stale_count;               // "Stale Count", 30
    int coupon_short;              // "Coupon Short", 60
    int full_coupon;               // "Full Coupon", 1
    int extra_day;                 // "Extra Day Accrual", 0
    int mortgage_input;            // "Mortgage Input", 0
    int trust_fund_days;           // "Trust Fund Days", 0
    bool use_price;                // "Use Price", TRUE
    std::string mean_round;        // "Mean Round", "%.6f"
    bool note_excluded_dividends;  // "Report"/"Note Excluded Dividends", FALSE
    bool note_excluded_accruals;   // "Report"/"Note Excluded Accruals", FALSE
};

// The current settings; inside a CalcSettingsScope of the calling thread, the scope's copy.
CalcSettings Calc_ReadSettings();

// Reads the settings once and answers Calc_ReadSettings from that copy on the calling thread
// while it lives: a run that values thousands of lots with settings that do not change on the
// way (an export) reads them once. Scopes nest; the inner one holds until it ends.
class CalcSettingsScope {
public:
    CalcSettingsScope();
    ~CalcSettingsScope();
    CalcSettingsScope(const CalcSettingsScope&) = delete;
    CalcSettingsScope& operator=(const CalcSettingsScope&) = delete;

private:
    CalcSettings settings_;
    const CalcSettings* outer_;
};

// A new context in *context: zero-filled, comparison value and accrual kCalcNoComparison, the
// lists empty, the policy of the running program's kind (Appl_GetKind). 0; -202 for a null
// address. Free with Calc_Destroy.
[[nodiscard]] StatusCode Calc_Create(CalcContext** context);
// Frees the context with its lists and nulls *context; 0 (also for null).
[[nodiscard]] StatusCode Calc_Destroy(CalcContext** context);

// Owns a context: frees it with Calc_Destroy.
struct CalcContextFree {
    void operator()(CalcContext* context) const { (void)Calc_Destroy(&context); }
};
using CalcContextPtr = std::unique_ptr<CalcContext, CalcContextFree>;

// The comparison differences: value difference = Calc_Round(value - comparison value) when a
// comparison value is given, accrual difference = accrual - comparison accrual (not rounded)
// when a comparison accrual is given; either is 0 when the value total is 0.
void Calc_Differences(CalcContext* context);

// The decimal product of a and b, each first written with 11 decimals; 0 for a NaN or
// infinite operand or a product out of range. -0 comes back as 0.
double Calc_Multiply(double a, double b);

// x rounded by a format. "%.Nf" (one digit N) rounds the 11-decimal text of x to N decimals,
// half away from zero, in decimal; when that needs more than 16 digits, and for every other
// format that is one floating conversion, x + 1e-10 is printed with the format and read back.
// A null or other format (anything but one floating conversion) leaves x unchanged. NaN and
// infinity give 0; -0 comes back as 0.
double Calc_Round(double x, const char* format);

// Formats a note and appends it to the list unless the list holds the same text. 0 when
// added or the format is null or empty (nothing added); -203 for a duplicate.
[[nodiscard]] StatusCode Calc_AddNote(std::vector<std::string>* list, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The split text of a ratio: "1-for-n" when the ratio is 1/n to five decimals (n 2 to 20),
// else "<ratio to 3 decimals>-for-1" (0.5 "1-for-2", 2 "2-for-1", 1.5 "1.5-for-1").
std::string Calc_SplitText(double ratio);

// The value printed with format (one floating conversion, e.g. "%.2f") with ',' between the
// integer digits' groups of three; "" for another format.
std::string Calc_GroupThousands(double value, const char* format);

// Converts the value fields by the rate (see engine/calc.cpp for the field list); convert
// also converts the per-unit prices and the other value-side amounts. Amounts are rounded to
// cents, per-unit prices are not. Types 10, 11, 12, 14, 15, 16 and 17 keep USD at rate 1.
void Calc_ConvertValues(CalcContext* context, const CurrRate* rate, int convert);

// The same for the accrual fields with the accrual currency and rate.
void Calc_ConvertAccruals(CalcContext* context, const CurrRate* rate, int convert);

// The factor that turns a dividend amount into the record's price currency (else its currency)
// on the date: 1 when the currencies agree or either rate is 0.
double Calc_CurrencyRatio(const QsipDividend* dividend, const Qsip* record, List* rates,
                          DateSerial date);

// Copies text into a context array, cut to fit; null counts as "".
template <std::size_t N>
inline void Calc_CopyText(char (&destination)[N], const char* text) {
    if (text == nullptr) text = "";
    std::size_t n = std::strlen(text);
    if (n > N - 1) n = N - 1;
    std::memcpy(destination, text, n);
    destination[n] = '\0';
}
