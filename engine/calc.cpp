/*
 * Does the valuation's money arithmetic, note and split texts, settings look-up and currency
 * conversion. Multiplication and simple rounding write doubles as 11-decimal text and let the
 * decimal routines work on that text, so binary fractions such as 0.1 act as the decimals they
 * stand for. The conversion functions build on both and rewrite a CalcContext in place, so a
 * second call would convert twice. Settings come from the layers or from the copy that a
 * thread-local pointer finds in the innermost live scope.
 */
#include "engine/calc.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/decimal.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "foundation/strings.h"

namespace {

constexpr const char* kSection = "Calc";

locale_t CLocale() {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c_locale;
}

// The existence check keeps a stored 0 apart from a missing key: "Full Coupon" set to 0 stays 0,
// an absent key gives 1.
int IntSetting(const char* section, const char* key, int fallback) {
    return Setting_Exists(section, key) ? Setting_GetInt(section, key) : fallback;
}

bool BoolSetting(const char* section, const char* key, bool fallback) {
    return Setting_Exists(section, key) ? Setting_GetBool(section, key) != 0 : fallback;
}

// x with 11 decimals, correctly rounded, independent of the locale.
std::string ElevenDecimals(double x) {
    // The largest double has 309 integer digits, so 322 characters hold it with sign, point and
    // decimals. NaN and infinity would come out as words, so callers test for finite values first.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 11);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

// The 11-decimal text without trailing zeros and point: the operand form of Calc_Multiply.
std::string OperandText(double x) {
    // The 11 decimals guarantee a point, where the zero stripping stops and leaves integer zeros
    // alone: 100 becomes "100." and then "100".
    std::string text = ElevenDecimals(x);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

double NoNegativeZero(double x) {
    return x == 0 ? 0.0 : x;
}

// True when format is exactly one floating conversion without '*' or a length other than 'l':
// the only formats that may be handed to printf with one double.
bool IsFloatFormat(const char* format) {
    if (format == nullptr || format[0] != '%') return false;
    const char* p = format + 1;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') ++p;
    }
    if (*p == 'l') ++p;
    // strchr also finds the terminator of its list, so the end of the format has to be tested
    // first; otherwise "%.2" would get past this check.
    if (*p == '\0' || std::strchr("fFeEgG", *p) == nullptr) return false;
    return p[1] == '\0';
}

// printf of one double into a string of any length; format is checked by IsFloatFormat.
std::string PrintDouble(const char* format, double x) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return Str_Format(format, x);
#pragma GCC diagnostic pop
}

// Amounts are rounded to cents after conversion; per-unit prices keep their digits.
double ConvertAmount(double amount, double rate) {
    return Calc_Round(Calc_Multiply(amount, rate), "%.2f");
}

double ConvertPrice(double price, double rate) {
    return Calc_Multiply(price, rate);
}

void ConvertItems(std::vector<DivItem>* items, double rate, bool values, bool amounts) {
    for (DivItem& item : *items) {
        if (values) item.value = ConvertAmount(item.value, rate);
        if (amounts) item.amount = ConvertPrice(item.amount, rate);
    }
}

void ConvertQuote(CalcQuote* quote, double rate) {
    quote->low = ConvertPrice(quote->low, rate);
    quote->high = ConvertPrice(quote->high, rate);
    quote->mean = ConvertPrice(quote->mean, rate);
    quote->adjustment = ConvertPrice(quote->adjustment, rate);
}

// Security types whose amounts are always in US dollars.
bool KeepsDollars(int type) {
    switch (type) {
        case kSecTypeShortTermCd:
        case kSecTypeGenericAccrualBond:
        case kSecTypeCommonTrustFund:
        case kSecTypeLimitedPartnership:
        case kSecTypeText:
        case kSecTypeTextAndShares:
        case kSecTypeSavingsNote:
            return true;
        default:
            return false;
    }
}

// The settings of the calling thread's innermost CalcSettingsScope; null outside one.
thread_local const CalcSettings* t_scoped_settings = nullptr;

}  // namespace

// The thread's pointer refers to settings_ inside this object, so scopes have to end on the thread
// that made them, in reverse order of creation.
CalcSettingsScope::CalcSettingsScope() : outer_(t_scoped_settings) {
    t_scoped_settings = nullptr;  // an inner scope reads the settings as they stand now
    settings_ = Calc_ReadSettings();
    t_scoped_settings = &settings_;
}

CalcSettingsScope::~CalcSettingsScope() {
    t_scoped_settings = outer_;
}

CalcSettings Calc_ReadSettings() {
    if (t_scoped_settings != nullptr) return *t_scoped_settings;
    CalcSettings s;
    s.stale_count = IntSetting(kSection, "Stale Count", 30);
    s.coupon_short = IntSetting(kSection, "Coupon Short", 60);
    s.full_coupon = IntSetting(kSection, "Full Coupon", 1);
    s.extra_day = IntSetting(kSection, "Extra Day Accrual", 0);
    s.mortgage_input = IntSetting(kSection, "Mortgage Input", 0);
    s.trust_fund_days = IntSetting(kSection, "Trust Fund Days", 0);
    s.use_price = BoolSetting(kSection, "Use Price", true);
    const char* mean_round = Setting_GetString(kSection, "Mean Round");
    s.mean_round = mean_round != nullptr ? mean_round : "%.6f";
    s.note_excluded_dividends = BoolSetting("Report", "Note Excluded Dividends", false);
    s.note_excluded_accruals = BoolSetting("Report", "Note Excluded Accruals", false);
    return s;
}

StatusCode Calc_Create(CalcContext** context) {
    if (context == nullptr) return kStatusBadArgument;
    auto* c = new CalcContext{};
    // Zero-filling is not enough here, as 0 is a real amount to compare with. Calc_Differences
    // tests for this marker by exact equality, so it must be assigned as it stands and not
    // computed.
    c->comparison_value = kCalcNoComparison;
    c->comparison_accrual = kCalcNoComparison;
    c->policy = Calc_PolicyFor(Appl_GetKind());
    *context = c;
    return kStatusOk;
}

StatusCode Calc_Destroy(CalcContext** context) {
    if (context == nullptr) return kStatusOk;
    delete *context;
    *context = nullptr;
    return kStatusOk;
}

void Calc_Differences(CalcContext* c) {
    if (c == nullptr) return;
    if (c->comparison_value != kCalcNoComparison) {
        c->value_difference =
            c->value == 0 ? 0 : Calc_Round(c->value - c->comparison_value, "%.2f");
    }
    if (c->comparison_accrual != kCalcNoComparison) {
        // The value total, not the accrual, decides: a lot with value 0 and accrual 12.50 gets
        // difference 0. Without a comparison accrual the field keeps what it held.
        c->accrual_difference = c->value == 0 ? 0 : c->accrual - c->comparison_accrual;
    }
}

double Calc_Multiply(double a, double b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return 0;
    double product = 0;
    if (!Decimal_Multiply(OperandText(a).c_str(), OperandText(b).c_str(), &product)) return 0;
    return NoNegativeZero(product);
}

double Calc_Round(double x, const char* format) {
    if (!std::isfinite(x)) return 0;
    if (!IsFloatFormat(format)) {
        // Formats come from settings: only one floating conversion is safe to hand to printf.
        Log_Write(3, "CALC: Rounding format \"%s\" ignored", format != nullptr ? format : "");
        return x;
    }
    // The length test comes first, so the index checks stay inside the string. 1.005 is held in
    // binary slightly below that value, but its text is "1.00500000000", so "%.2f" yields 1.01.
    if (std::strlen(format) == 4 && format[1] == '.' && format[2] >= '0' && format[2] <= '9' &&
        format[3] == 'f') {
        double rounded = 0;
        if (Decimal_Rescale(ElevenDecimals(x).c_str(), format[2] - '0', &rounded)) {
            return NoNegativeZero(rounded);
        }
    }
    // Reached by formats such as "%8.2f" or "%.10f", and when the decimal rescale fails. The small
    // addend lifts a positive value stored just under a half: 1.005 prints as 1.01 and not 1.00.
    const std::string text = PrintDouble(format, x + 1e-10);
    const double read = strtod_l(text.c_str(), nullptr, CLocale());
    return std::isfinite(read) ? NoNegativeZero(read) : 0;
}

StatusCode Calc_AddNote(std::vector<std::string>* list, const char* format, ...) {
    if (list == nullptr || format == nullptr || format[0] == '\0') return kStatusOk;
    va_list args;
    va_start(args, format);
    // Formatting comes first because duplicates are judged by the finished text: one format with
    // different arguments can add several notes.
    std::string text = Str_FormatV(format, args);
    va_end(args);
    for (const std::string& held : *list) {
        if (held == text) return kStatusNotFound;
    }
    list->push_back(std::move(text));
    return kStatusOk;
}

std::string Calc_SplitText(double ratio) {
    int n = 1;
    for (int k = 2; k <= 20; ++k) {
        char text[32];
        std::snprintf(text, sizeof text, "%.5f", 1.0 / k);
        // The comparison is exact, so the ratio itself has to be held to five decimals: 0.33333
        // matches k = 3, whereas 1.0 / 3 in full precision matches nothing and leaves n at 1.
        if (strtod_l(text, nullptr, CLocale()) == ratio) {
            n = k;
            break;
        }
    }
    // For 0.33333 and n = 3 this is 0.99999 + 0.00005 = 1.00004, rounded to 1, hence "1-for-3".
    const double head = Calc_Round(n * ratio + 5e-5, "%.3f");
    std::string out = Num_ToText(0, head);
    out += "-for-";
    out += std::to_string(n);
    return out;
}

std::string Calc_GroupThousands(double value, const char* format) {
    if (!IsFloatFormat(format)) return std::string();
    return Num_FormatMoney(value, format);
}

void Calc_ConvertValues(CalcContext* c, const CurrRate* rate, int convert) {
    if (c == nullptr || rate == nullptr) return;
    if (KeepsDollars(c->sec_type)) {
        c->value_currency = kCurrencyUsd;
        c->value_rate = 1;
    } else {
        c->value_currency = rate->currency;
        c->value_rate = std::isfinite(rate->rate) ? rate->rate : 0;
    }
    // Set before the total is converted, so it tells whether there was an amount to convert: 0.01
    // at rate 0.1 rounds to 0.00 and is still marked 1.
    c->value_converted = c->value != 0 ? 1 : 0;
    const double r = c->value_rate;
    c->price_value = ConvertAmount(c->price_value, r);
    c->generic_value = ConvertAmount(c->generic_value, r);
    for (double& paydown : c->paydown_values) paydown = ConvertAmount(paydown, r);
    // Each dividend's lot value is converted in both modes, its per-share amount only with convert
    // set; without it the two can be in different currencies.
    ConvertItems(&c->div_values, r, true, convert != 0);
    // The total is converted by itself and not summed from the converted parts, so cents can
    // differ: two items of 0.05 at 0.5 become 0.03 each, while their total of 0.10 becomes 0.05.
    c->value = ConvertAmount(c->value, r);
    if (convert == 0) return;
    ConvertItems(&c->div_adjustments, r, true, true);
    c->income = ConvertAmount(c->income, r);
    ConvertQuote(&c->last, r);
    ConvertQuote(&c->next, r);
    c->mean = ConvertPrice(c->mean, r);
    c->mean_adjustment = ConvertPrice(c->mean_adjustment, r);
    c->user_price = ConvertPrice(c->user_price, r);
    c->close_price = ConvertPrice(c->close_price, r);
    c->paydown_value = ConvertAmount(c->paydown_value, r);
    c->uit_value = ConvertAmount(c->uit_value, r);
}

// Writes none of the fields that Calc_ConvertValues writes, so the two can run in either order and
// with different rates.
void Calc_ConvertAccruals(CalcContext* c, const CurrRate* rate, int convert) {
    if (c == nullptr || rate == nullptr) return;
    if (KeepsDollars(c->sec_type)) {
        c->accrual_currency = kCurrencyUsd;
        c->accrual_rate = 1;
    } else {
        c->accrual_currency = rate->currency;
        c->accrual_rate = std::isfinite(rate->rate) ? rate->rate : 0;
    }
    c->accrual_converted = c->accrual != 0 ? 1 : 0;
    const double r = c->accrual_rate;
    c->price_accrual = ConvertAmount(c->price_accrual, r);
    c->fund_accrual = ConvertAmount(c->fund_accrual, r);
    c->bond_accrual = ConvertAmount(c->bond_accrual, r);
    for (double& accrual : c->mbs_accruals) accrual = ConvertAmount(accrual, r);
    ConvertItems(&c->div_accruals, r, true, convert != 0);
    c->accrual = ConvertAmount(c->accrual, r);
    if (convert == 0) return;
    c->mean_accrual = ConvertPrice(c->mean_accrual, r);
}

double Calc_CurrencyRatio(const QsipDividend* dividend, const Qsip* record, List* rates,
                          DateSerial date) {
    if (dividend == nullptr || record == nullptr) return 1;
    const int target = record->price.currency != 0 ? record->price.currency : record->currency;
    if (dividend->currency == target) return 1;
    CurrRate from{};
    CurrRate to{};
    // A failed look-up gives factor 1, so the dividend amount is used unconverted, and the result
    // alone does not tell this from equal currencies.
    if (CurrRate_Find(&from, rates, dividend->currency, date) != kStatusOk) return 1;
    if (CurrRate_Find(&to, rates, target, date) != kStatusOk) return 1;
    if (from.rate == 0 || to.rate == 0 || !std::isfinite(from.rate) || !std::isfinite(to.rate)) {
        return 1;
    }
    // The currency that both rates refer to cancels out: 1.25 over 0.5 gives 2.5, so a dividend of
    // 2 becomes 5.
    return from.rate / to.rate;
}
