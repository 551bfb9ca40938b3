/*
 * Maps field numbers to template names and back, and fetches a field's print format and date
 * layout from the settings. The name table ties this together: a field's number is its index
 * there, and its name is the settings key. Field_GetFormat and Field_GetDateLayout both go through
 * LookUp, which tries the named section first and then the default one. They differ in the filter:
 * a print format must pass Field_FormatFits for the kind of value asked for, while a layout text
 * of any form is taken and turned into a number.
 */
#include "reports/field_formats.h"

#include <cstdlib>
#include <string>

#include "foundation/log.h"
#include "foundation/settings.h"

namespace {

// The order must match FieldId, since the enum value is the index. A missing entry would still
// compile and leave a null at the end, which Field_FindName would then read through. Renaming an
// entry also changes the settings key its format is read from.
constexpr const char* kFieldNames[kFieldCount] = {
    "Name",
    "Shares",
    "Symbol",
    "Cusip",
    "Desc.Sec",
    "Desc.Lot",
    "Desc.Inv",
    "Desc.Act",
    "Acq",
    "Purch",
    "Source",
    "Price.Val",
    "Price.Acc.Date",
    "Price.Acc.Acc",
    "Price.Info",
    "Last.Date",
    "Last.Info",
    "Last.High",
    "Last.Low",
    "Last.Type",
    "Last.Adj",
    "Next.Date",
    "Next.High",
    "Next.Low",
    "Next.Type",
    "Next.Adj",
    "Mean.Mean",
    "Close.Date",
    "Close.Close",
    "Close.Info",
    "Income.Income",
    "Divi.Adj.Text",
    "Divi.Adj.Divi",
    "Divi.Adj.Ex",
    "Divi.Adj.Rec",
    "Divi.Adj.Pay",
    "Divi.Adj.Adj",
    "Divi.Acc.Text",
    "Divi.Acc.Divi",
    "Divi.Acc.Ex",
    "Divi.Acc.Rec",
    "Divi.Acc.Pay",
    "Divi.Acc.Acc",
    "Divi.Val.Text",
    "Divi.Val.Divi",
    "Divi.Val.Ex",
    "Divi.Val.Rec",
    "Divi.Val.Pay",
    "Divi.Val.Val",
    "Divi.Info",
    "Mean.Adj",
    "Mean.Acc",
    "Mean.Val",
    "Acc.Text",
    "Acc.Acc",
    "Uit.Adj.Acc.Date",
    "Uit.Adj.Val.Date",
    "Uit.Adj.Val",
    "Bond.Info",
    "Bond.Issue",
    "Bond.Maturity",
    "Bond.Rate",
    "Bond.Status",
    "Bond.Coupon",
    "Bond.Acc",
    "Bond.Comment",
    "Nation.Name",
    "Nation.Acc.Rate",
    "Nation.Val.Rate",
    "Mbs.Maturity",
    "Mbs.Rate",
    "Mbs.Factor",
    "Mbs.Info",
    "Mbs.Now.Date",
    "Mbs.Now.Pay",
    "Mbs.Now.Acc",
    "Mbs.Acc.Date.Start",
    "Mbs.Acc.Date.Finish",
    "Mbs.Acc.Pay",
    "Mbs.Acc.Acc",
    "Mbs.Val.Date.Start",
    "Mbs.Val.Date.Finish",
    "Mbs.Val.Pay",
    "Mbs.Val.Val",
    "Mbs.Adj.Acc.Date",
    "Mbs.Adj.Val.Date",
    "Mbs.Adj.Val",
    "Date.Acc",
    "Date.Val",
    "Split",
    "Irs.Acc.Acc",
    "Irs.Acc.Diff",
    "Irs.Val.Val",
    "Irs.Val.Diff",
    "Curr.Text.Valu",
    "Curr.Text.Accl",
    "Note",
    "Divi.Adj.Curr.Name",
    "Divi.Adj.Curr.Rate",
    "Divi.Acc.Curr.Name",
    "Divi.Acc.Curr.Rate",
    "Divi.Val.Curr.Name",
    "Divi.Val.Curr.Rate",
    "Curr.Name",
    "Divi.Adj.Note",
    "Divi.Acc.Note",
    "Divi.Val.Note",
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips up to four digits; false when there are more.
bool SkipNumber(const char*& p) {
    int digits = 0;
    while (IsDigit(*p)) {
        ++p;
        if (++digits > 4) return false;
    }
    return true;
}

// Folds only A to Z, so the result does not depend on the locale. Texts of different length part
// at the shorter one's terminator: "Acq" against "Acquired" ends in 0 against 'u'.
bool EqualNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = (*a >= 'A' && *a <= 'Z') ? *a + ('a' - 'A') : *a;
        const int cb = (*b >= 'A' && *b <= 'Z') ? *b + ('a' - 'A') : *b;
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

// The value of the key in "Format." + name, else in "Format.Default"; null when neither holds
// it (or only values the filter refuses).
template <typename Accept>
const char* LookUp(const char* format_name, const std::string& key, Accept accept) {
    if (format_name && *format_name) {
        const std::string section = std::string("Format.") + format_name;
        const char* value = Setting_GetString(section.c_str(), key.c_str());
        if (value && accept(value)) return value;
        // A value that is present but refused is logged before the default section is tried; a
        // missing one falls through silently.
        if (value) Log_Write(3, "FORMAT: %s/%s passed over", section.c_str(), key.c_str());
    }
    const char* value = Setting_GetString("Format.Default", key.c_str());
    if (value && accept(value)) return value;
    if (value) Log_Write(3, "FORMAT: Format.Default/%s passed over", key.c_str());
    return nullptr;
}

}  // namespace

const char* Field_GetName(int field) {
    return field >= 0 && field < kFieldCount ? kFieldNames[field] : "";
}

int Field_FindName(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < kFieldCount; ++i) {
        if (EqualNoCase(kFieldNames[i], name)) return i;
    }
    return -1;
}

// Walks the text in printf order: flags, width, precision, modifier, conversion. "%-12.2f" passes
// for a number; "%*d" fails for an integer because the star stands where the conversion letter is
// expected, and "%12345d" fails on its five-digit width. A format without a conversion passes for
// a text or a number.
int Field_FormatFits(const char* format, FieldValueKind kind, int max_texts) {
    if (!format) return 0;
    const int most = kind == FieldValueKind::kText ? max_texts : 1;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        // "%%" prints a percent sign and takes no argument, so it is not counted.
        if (*p == '%') continue;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
        if (!SkipNumber(p)) return 0;
        if (*p == '.') {
            ++p;
            if (!SkipNumber(p)) return 0;
        }
        // "%lf" prints the same double as "%f", so numbers allow the modifier. With "s" or "d" it
        // would ask for a wide string or a long.
        const bool long_modifier = *p == 'l';
        if (long_modifier) ++p;
        const char conversion = *p;
        if (conversion == '\0') return 0;
        bool fits = false;
        switch (kind) {
            case FieldValueKind::kText:
                fits = conversion == 's' && !long_modifier;
                break;
            case FieldValueKind::kNumber:
                fits = std::string("fFeEgGaA").find(conversion) != std::string::npos;
                break;
            case FieldValueKind::kInteger:
                fits = (conversion == 'd' || conversion == 'i') && !long_modifier;
                break;
        }
        if (!fits || ++conversions > most) return 0;
    }
    // More than one conversion was refused in the loop, so this catches the integer format that
    // has none.
    return kind == FieldValueKind::kInteger && conversions != 1 ? 0 : 1;
}

const char* Field_GetFormat(const char* format_name, int field, FieldValueKind kind) {
    const char* fallback = kind == FieldValueKind::kText ? "%s" : "%g";
    if (field < 0 || field >= kFieldCount) return fallback;
    const char* value = LookUp(format_name, kFieldNames[field],
                               [kind](const char* v) { return Field_FormatFits(v, kind) == 1; });
    return value ? value : fallback;
}

int Field_GetDateLayout(const char* format_name, int field, int default_layout) {
    if (field < 0 || field >= kFieldCount) return default_layout;
    const std::string key = std::string(kFieldNames[field]) + ".Option";
    const char* value = LookUp(format_name, key, [](const char*) { return true; });
    if (!value) return default_layout;
    const long code = std::strtol(value, nullptr, 10);
    // A text that does not start with a number reads as 0, not as default_layout. "12" gives 12
    // and "5000" gives -1.
    return code < -1000 || code > 1000 ? -1 : static_cast<int>(code);
}

std::string Field_DefaultFormat(DateSerial date, const char* format_name, int field,
                                int default_layout) {
    return Date_Format(date, Field_GetDateLayout(format_name, field, default_layout));
}

const char* Field_GetZeroText() {
    const char* text = Setting_GetString("Format", "Zero");
    return text ? text : "0.00";
}

const char* Field_GetNaText() {
    const char* text = Setting_GetString("Format", "NA");
    return text ? text : "N/A";
}
