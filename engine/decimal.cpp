/*
 * Computes products, rescaled values and sums in decimal rather than binary floating point, so
 * that a text such as 2.675 rounds as written. Texts are parsed to decimal64 or decimal128, worked
 * on there, then written as text again; the product and the rescaled value are read from that text
 * as a double, while the sum becomes plain digits. Results are set only on success, apart from the
 * count of bad texts.
 */
#include "engine/decimal.h"

#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" {
#include <bid_conf.h>
#include <bid_functions.h>
}

namespace {

// Half up in the decimal sense: ties go away from zero (BID_ROUNDING_UP would round toward +inf).
constexpr int kRounding = BID_ROUNDING_TIES_AWAY;

// Parses a text; false for null or anything the library reads as NaN or infinity.
bool Parse(const char* text, BID_UINT64* out) {
    if (text == nullptr) return false;
    std::string copy(text);  // the library takes a writable pointer
    _IDEC_flags flags = 0;
    const BID_UINT64 value = bid64_from_string(copy.data(), kRounding, &flags);
    if (bid64_isNaN(value) || bid64_isInf(value)) return false;
    *out = value;
    return true;
}

// The double nearest to the decimal value's text; false for NaN or infinity.
bool ToDouble(BID_UINT64 value, double* out) {
    if (bid64_isNaN(value) || bid64_isInf(value)) return false;
    char text[64] = {};
    _IDEC_flags flags = 0;
    bid64_to_string(text, value, &flags);
    // A fixed C locale makes strtod_l accept the point even when the process locale uses a comma;
    // it is created once and kept.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    char* end = nullptr;
    const double result = strtod_l(text, &end, c_locale);
    if (end == text) return false;
    *out = result;
    return true;
}

}  // namespace

bool Decimal_Multiply(const char* a, const char* b, double* out) {
    BID_UINT64 x = 0;
    BID_UINT64 y = 0;
    if (!Parse(a, &x) || !Parse(b, &y)) return false;
    _IDEC_flags flags = 0;
    const BID_UINT64 product = bid64_mul(x, y, kRounding, &flags);
    return ToDouble(product, out);
}

bool Decimal_Rescale(const char* text, int places, double* out) {
    if (places < 0 || places > 15) return false;
    BID_UINT64 x = 0;
    if (!Parse(text, &x)) return false;
    char unit_text[8];
    std::snprintf(unit_text, sizeof unit_text, "1E-%d", places);
    _IDEC_flags flags = 0;
    const BID_UINT64 unit = bid64_from_string(unit_text, kRounding, &flags);
    // Cleared so that the test below sees only what the quantize raises, not what reading the unit
    // left.
    flags = 0;
    // The result takes the unit's exponent: 2.675 with places 2 has the unit 1E-2 and becomes
    // 2.68, the tie going away from zero.
    const BID_UINT64 result = bid64_quantize(x, unit, kRounding, &flags);
    if ((flags & BID_INVALID_EXCEPTION) != 0) return false;
    return ToDouble(result, out);
}

namespace {

// "[+-]digitsE[+-]exp" as the library writes it, in plain digits.
std::string PlainDigits(const std::string& text) {
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    const size_t e = text.find('E', pos);
    std::string digits = text.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
    const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
    std::string plain;
    if (exponent >= 0) {
        plain = digits + std::string(static_cast<size_t>(exponent), '0');
    } else {
        const size_t places = static_cast<size_t>(-exponent);
        // Pads so that one digit stays before the point: 5 with exponent -3 becomes 0005, then
        // 0.005.
        if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
        // Trailing zeros are trimmed only once there is a point; those of a whole number carry its
        // size.
        plain =
            digits.substr(0, digits.size() - places) + "." + digits.substr(digits.size() - places);
        while (plain.back() == '0') plain.pop_back();
        if (plain.back() == '.') plain.pop_back();
    }
    const size_t first = plain.find_first_not_of('0');
    if (first == std::string::npos || plain[first] == '.')
        plain = "0" + (first == std::string::npos ? std::string() : plain.substr(first));
    else
        plain = plain.substr(first);
    // A zero loses its sign: -0E-2 gives 0.
    if (plain == "0") negative = false;
    return negative ? "-" + plain : plain;
}

}  // namespace

bool Decimal_SumTexts(const std::vector<std::string>& texts, std::string* out, int* not_numbers) {
    _IDEC_flags flags = 0;
    char zero[] = "0";
    BID_UINT128 sum = bid128_from_string(zero, kRounding, &flags);
    int bad = 0;
    for (const std::string& text : texts) {
        // Skipped before parsing so that it is not counted as a bad text.
        if (text.empty()) continue;
        std::string copy(text);  // the library takes a writable pointer
        const BID_UINT128 value = bid128_from_string(copy.data(), kRounding, &flags);
        if (bid128_isNaN(value) || bid128_isInf(value)) {
            ++bad;
            continue;
        }
        sum = bid128_add(sum, value, kRounding, &flags);
    }
    // Set before the finiteness test, so the count is valid on a false return too.
    if (not_numbers) *not_numbers = bad;
    if (bid128_isNaN(sum) || bid128_isInf(sum)) return false;
    char text[128] = {};
    bid128_to_string(text, sum, &flags);
    *out = PlainDigits(text);
    return true;
}
