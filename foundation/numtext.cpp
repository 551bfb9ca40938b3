#include "foundation/numtext.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "foundation/strings.h"

namespace {

// Places beyond this are cut as if it were given.
constexpr int kMaxPlaces = 64;

thread_local std::string t_text;
thread_local std::string t_grouped;
thread_local std::string t_money;
thread_local std::string t_group_text;
thread_local std::string t_short;
thread_local std::string t_int;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void DropTrailingZeros(std::string* s) {
    if (s->find('.') != std::string::npos) {
        while (!s->empty() && s->back() == '0') s->pop_back();
    }
    if (!s->empty() && s->back() == '.') s->pop_back();
}

// Values this close to zero are formatted as 1 + value, then the leading 1 becomes 0, so that
// they keep fixed notation.
struct TinyShift {
    bool negative = false;
    bool shifted = false;
    double magnitude = 0;

    explicit TinyShift(double value) {
        negative = value < 0;
        magnitude = std::fabs(value);
        if (magnitude <= 0.00001) {
            magnitude += 1;
            shifted = true;
        }
    }

    void Undo(std::string* s) const {
        const std::size_t first = negative ? 1 : 0;
        if (shifted && first < s->size() && IsDigit((*s)[first])) (*s)[first] = '0';
    }
};

// Inserts ',' between groups of three digits of the run just before the point (or the end).
void GroupThousands(std::string* s) {
    const std::size_t point = s->find('.');
    const std::size_t end = point == std::string::npos ? s->size() : point;
    std::size_t start = end;
    while (start > 0 && IsDigit((*s)[start - 1])) --start;
    for (std::size_t at = end; at >= start + 4; at -= 3) s->insert(at - 3, 1, ',');
}

// True when format holds exactly one conversion and it takes one double.
bool IsOneDoubleFormat(const char* format) {
    int conversions = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
        while (IsDigit(*p)) ++p;
        if (*p == '.') {
            ++p;
            while (IsDigit(*p)) ++p;
        }
        if (*p == 'l') ++p;
        if (*p == '\0' || std::strchr("fFeEgGaA", *p) == nullptr) return false;
        ++conversions;
    }
    return conversions == 1;
}

bool IsNegativeNumber(const char* text) {
    return Num_FromText(text) < 0;
}

// Room for a text of the number's characters (see kNumTextMax).
constexpr std::size_t kTextRoom = kNumTextMax;

// Powers of ten that a double holds exactly.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// ShortestText for the values files mostly hold, a few decimals below 2^50: the fewest decimals
// k for which the magnitude times 10^k, rounded to an integer n, gives the magnitude back as
// n / 10^k. Below 2^50 at most one integer lies within half a unit in the last place of the
// product, so no other text of k decimals reads back, and none of fewer; n / 10^k is the correctly
// rounded quotient of two exact doubles, which is what reading the text gives. 0 when the value
// needs more decimals than the table has (ShortestText then asks std::to_chars).
std::size_t FewDecimalsText(double magnitude, char* out) {
    constexpr double kExactBelow = 1125899906842624.0;  // 2^50
    for (std::size_t k = 0; k < std::size(kPowersOfTen); ++k) {
        const double scaled = magnitude * kPowersOfTen[k];
        if (!(scaled < kExactBelow)) return 0;
        const double n = std::nearbyint(scaled);
        if (n / kPowersOfTen[k] != magnitude) continue;
        char digits[24];
        const std::to_chars_result end =
            std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(n));
        auto count = static_cast<std::size_t>(end.ptr - digits);
        std::size_t size = 0;
        if (count <= k) {  // "0." and leading zeros of the decimals
            out[size++] = '0';
            out[size++] = '.';
            for (std::size_t zeros = k - count; zeros > 0; --zeros) out[size++] = '0';
            std::memcpy(out + size, digits, count);
            return size + count;
        }
        std::memcpy(out, digits, count - k);
        size = count - k;
        if (k > 0) {
            out[size++] = '.';
            std::memcpy(out + size, digits + count - k, k);
            size += k;
        }
        return size;
    }
    return 0;
}

// The shortest fixed-notation text of the magnitude that reads back to it; 0 when it fails.
std::size_t ShortestText(double magnitude, char* out) {
    if (const std::size_t size = FewDecimalsText(magnitude, out)) return size;
    const std::to_chars_result end =
        std::to_chars(out, out + kTextRoom, magnitude, std::chars_format::fixed);
    return end.ec == std::errc() ? static_cast<std::size_t>(end.ptr - out) : 0;
}

bool ReadsBackAs(std::string_view text, double value) {
    const bool negative = !text.empty() && text.front() == '-';
    const char* first = text.data() + (negative ? 1 : 0);
    const char* last = text.data() + text.size();
    double read = 0;
    const std::from_chars_result end = std::from_chars(first, last, read);
    if (end.ec != std::errc() || end.ptr != last) return false;
    return (negative ? -read : read) == value;
}

std::size_t Decimals(std::string_view text) {
    const std::size_t point = text.find('.');
    return point == std::string_view::npos ? 0 : text.size() - point - 1;
}

// The text "%.*f" gives in the C locale, rounding the exact binary value as printf does.
std::size_t FixedText(double magnitude, int places, char* out) {
    const std::to_chars_result end =
        std::to_chars(out, out + kTextRoom, magnitude, std::chars_format::fixed, places);
    return end.ec == std::errc() ? static_cast<std::size_t>(end.ptr - out) : 0;
}

}  // namespace

// Texts of at most this many characters: two different ones never read back to the same double
// (14 significant digits are finer than a double's 2^-52 only by a factor above 20).
constexpr int kDistinctPlaces = 14;

std::size_t Num_WriteText(char* out, int places, double value) {
    const int p = std::min(places, kMaxPlaces);
    const double exact = value;
    // The nudge and the cut below work on the binary value: above 2^24 the nudge is lost and
    // the cut can land on ...98 for a value typed as ...99. Where a text within the limits reads
    // back to the very number, the shortest such text is the one written.
    char shortest[kTextRoom + 1];
    std::size_t length = 0;
    std::size_t digits = 0;
    if (std::isfinite(exact)) {
        if (exact < 0) shortest[length++] = '-';
        digits = ShortestText(std::fabs(exact), shortest + length);
        length += digits;
        // Within 14 characters the cut text, when it reads back and is no longer, is that very
        // text: the common case ends here without the cut text.
        if (p >= 1 && p <= kDistinctPlaces && digits > 0 && length <= static_cast<std::size_t>(p)) {
            std::memcpy(out, shortest, length);
            return length;
        }
    }
    // The cut below truncates: values such as 1234.565, stored a little below, go up first.
    if (value > 100 && p > 9) value += 0.000000001;
    const TinyShift shift(value);
    // Built in place: writers of large files call this for every number they hold.
    char text[kTextRoom + 1];
    std::size_t size = 0;
    if (shift.negative) text[size++] = '-';
    // No cut without places: huge values keep every digit.
    size += FixedText(shift.magnitude, p >= 1 ? p : 8, text + size);
    if (p >= 1) size = std::min(size, static_cast<std::size_t>(p));
    if (std::string_view(text, size).find('.') != std::string_view::npos) {
        while (size > 0 && text[size - 1] == '0') --size;
    }
    if (size > 0 && text[size - 1] == '.') --size;
    const std::size_t first = shift.negative ? 1 : 0;
    if (shift.shifted && first < size && IsDigit(text[first])) text[first] = '0';
    if (digits > 0) {
        const std::string_view candidate(shortest, length);
        const bool fits = p >= 1 ? length <= static_cast<std::size_t>(p) : Decimals(candidate) <= 8;
        if (fits && (length < size || !ReadsBackAs(std::string_view(text, size), exact))) {
            std::memcpy(out, shortest, length);
            return length;
        }
    }
    std::memcpy(out, text, size);
    return size;
}

void Num_AppendText(std::string* out, int places, double value) {
    if (out == nullptr) return;
    char text[kNumTextMax];
    out->append(text, Num_WriteText(text, places, value));
}

const char* Num_ToText(int places, double value) {
    t_text.clear();
    Num_AppendText(&t_text, places, value);
    return t_text.c_str();
}

const char* Num_ToTextGrouped(int places, double value) {
    t_grouped = Num_ToText(places, std::fabs(value));
    GroupThousands(&t_grouped);
    if (value < 0) t_grouped.insert(0, 1, '-');
    return t_grouped.c_str();
}

const char* Num_FormatMoney(double value, const char* format) {
    t_money.clear();
    // The format comes from the caller; anything but one double conversion could read or write
    // beyond the one argument.
    if (format == nullptr || !IsOneDoubleFormat(format)) return t_money.c_str();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    t_money = Str_Format(format, std::fabs(value));
#pragma GCC diagnostic pop
    if (t_money.find('.') == std::string::npos) t_money += ".00";
    GroupThousands(&t_money);
    if (value < 0) t_money.insert(0, 1, '-');
    return t_money.c_str();
}

const char* Num_GroupText(const char* text) {
    if (text == nullptr) return nullptr;
    const bool negative = IsNegativeNumber(text);
    t_group_text = negative && text[0] != '\0' ? text + 1 : text;
    if (t_group_text.find('.') == std::string::npos) t_group_text += ".00";
    GroupThousands(&t_group_text);
    DropTrailingZeros(&t_group_text);
    if (negative) t_group_text.insert(0, 1, '-');
    return t_group_text.c_str();
}

const char* Num_ToShortText(int digits, double value) {
    const TinyShift shift(value);
    const char* sign = shift.negative ? "-" : "";
    if (digits >= 1) {
        // A double has no more than about 770 significant digits to show.
        t_short = Str_Format("%s%.*g", sign, std::min(digits, 1100), shift.magnitude);
        if (t_short.size() > static_cast<std::size_t>(digits)) {
            t_short.resize(static_cast<std::size_t>(digits));
        }
    } else {
        t_short = Str_Format("%s%.16f", sign, shift.magnitude);
        DropTrailingZeros(&t_short);
    }
    shift.Undo(&t_short);
    return t_short.c_str();
}

const char* Num_IntToText(int value) {
    t_int = std::to_string(value);
    return t_int.c_str();
}

double Num_FromText(const char* text) {
    if (text == nullptr) return 0;
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(text, nullptr, c_locale);
}
