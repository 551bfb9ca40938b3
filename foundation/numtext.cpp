#include "foundation/numtext.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// The shortest fixed-notation text that reads back to value, '-' in front when negative.
std::string ShortestText(double value) {
    char buffer[400];
    const std::to_chars_result end =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    if (end.ec != std::errc()) return {};
    std::string text(buffer, end.ptr);
    if (value < 0) text.insert(0, 1, '-');
    return text;
}

bool ReadsBackAs(const std::string& text, double value) {
    double read = 0;
    const char* first = text.c_str();
    if (*first == '-') ++first;
    const std::from_chars_result end = std::from_chars(first, text.c_str() + text.size(), read);
    if (end.ec != std::errc() || end.ptr != text.c_str() + text.size()) return false;
    return (text[0] == '-' ? -read : read) == value;
}

std::size_t Decimals(const std::string& text) {
    const std::size_t point = text.find('.');
    return point == std::string::npos ? 0 : text.size() - point - 1;
}

}  // namespace

const char* Num_ToText(int places, double value) {
    const int p = std::min(places, kMaxPlaces);
    const double exact = value;
    // The cut below truncates: values such as 1234.565, stored a little below, go up first.
    if (value > 100 && p > 9) value += 0.000000001;
    const TinyShift shift(value);
    const char* sign = shift.negative ? "-" : "";
    if (p >= 1) {
        t_text = Str_Format("%s%.*f", sign, p, shift.magnitude);
        if (t_text.size() > static_cast<std::size_t>(p)) t_text.resize(static_cast<std::size_t>(p));
    } else {
        // No cut here: huge values keep every digit.
        t_text = Str_Format("%s%.8f", sign, shift.magnitude);
    }
    DropTrailingZeros(&t_text);
    shift.Undo(&t_text);
    // The nudge and the cut work on the binary value: above 2^24 the nudge is lost and the cut
    // can land on ...98 for a value typed as ...99. Where a text within the limits reads back to
    // the very number, the shortest such text is the one written.
    if (std::isfinite(exact)) {
        const std::string shortest = ShortestText(exact);
        const bool fits =
            p >= 1 ? shortest.size() <= static_cast<std::size_t>(p) : Decimals(shortest) <= 8;
        if (fits && !shortest.empty() &&
            (shortest.size() < t_text.size() || !ReadsBackAs(t_text, exact))) {
            t_text = shortest;
        }
    }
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
