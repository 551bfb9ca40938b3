#include "reports/field_template.h"

#include <cmath>

#include "engine/portfolio.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/strings.h"

namespace {

bool IsValueField(int field) {
    return field == kFieldMeanMean || field == kFieldCloseClose || field == kFieldMeanAdj;
}

bool IsAccrualField(int field) {
    return field == kFieldDiviAccAcc || field == kFieldAccAcc || field == kFieldBondAcc ||
           field == kFieldMbsNowAcc || field == kFieldMbsAccAcc;
}

std::string Cut(std::string text, std::size_t max) {
    if (text.size() > max) text.resize(max);
    return text;
}

// Formats come from settings and templates users edit; each caller has checked with
// Field_FormatFits that the format takes exactly the one argument it is given.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
std::string PrintText(const char* format, const char* text) {
    return Str_Format(format, text);
}
std::string PrintNumber(const char* format, double value) {
    return Str_Format(format, value);
}
#pragma GCC diagnostic pop

StatusCode Store(FieldRow* row, int field, int line, std::string text) {
    if (row == nullptr || field < 0 || field >= kFieldCount || line < 0) {
        return kStatusBadArgument;
    }
    if (!row->fields) row->fields = std::make_unique<FieldRow::Fields>();
    auto& list = (*row->fields)[field];
    if (!list) list.emplace();
    if (static_cast<int>(list->size()) <= line) list->resize(line + 1);
    (*list)[line] = Cut(std::move(text), kFieldValueMax);
    return kStatusOk;
}

// One reference (the text between the braces) expanded into out.
struct Reference {
    std::string format = "%s";
    int field = -1;
    char modifier = '\0';
};

Reference ParseReference(const std::string& inner) {
    Reference ref;
    std::string names = inner;
    const std::size_t bar = inner.find('|');
    if (bar != std::string::npos) {
        ref.format = inner.substr(0, bar);
        names = inner.substr(bar + 1);
    }
    const std::size_t colon = names.find(':');
    if (colon != std::string::npos) {
        ref.modifier = colon + 1 < names.size() ? names[colon + 1] : '\0';
        names.resize(colon);
    }
    ref.field = Field_FindName(names.c_str());
    return ref;
}

}  // namespace

const std::string* Field_GetLine(const FieldRow& row, int field, int line) {
    if (field < 0 || field >= kFieldCount || line < 0 || !row.fields) return nullptr;
    const auto& list = (*row.fields)[field];
    if (!list || static_cast<int>(list->size()) <= line) return nullptr;
    return &(*list)[line];
}

int Field_LineCount(const FieldRow& row, int field) {
    if (field < 0 || field >= kFieldCount || !row.fields || !(*row.fields)[field]) return 0;
    return static_cast<int>((*row.fields)[field]->size());
}

StatusCode Field_SetValue(FieldRow* row, const char* format_name, int field, int line,
                          const char* text) {
    const char* format = Field_GetFormat(format_name, field, FieldValueKind::kText);
    return Store(row, field, line, PrintText(format, text ? text : ""));
}

StatusCode Field_SetNumber(FieldRow* row, const char* format_name, int field, int line,
                           double value) {
    const char* format = Field_GetFormat(format_name, field, FieldValueKind::kNumber);
    return Store(row, field, line, PrintNumber(format, value));
}

std::string Field_FormatNumber(double value, const char* format, int thousands) {
    // Num_FormatMoney checks the format and is the grouped form.
    std::string grouped = Num_FormatMoney(value, format);
    if (grouped.empty() || thousands) return grouped;
    std::string text = PrintNumber(format, std::fabs(value));
    if (text.find('.') == std::string::npos) text += ".00";
    if (value < 0) text.insert(0, 1, '-');
    return text;
}

std::string Field_ValuedOnText(int kind, const char* text, DateSerial date) {
    const std::string on = Date_Format(date, kDateMmDdYyyy);
    if (kind != kActionOther) return Str_Format("%s on %s", Port_ActionName(kind, 1), on.c_str());
    if (text != nullptr && text[0] != '\0') return Str_Format("%s on %s", text, on.c_str());
    return "Valued on " + on;
}

std::optional<std::string> Field_Expand(const FieldRow& row, const char* templ, int line,
                                        int* value_flag, int* accrual_flag) {
    if (templ == nullptr) return std::nullopt;
    if (value_flag) *value_flag = 0;
    if (accrual_flag) *accrual_flag = 0;
    const std::string work = Cut(templ, kFieldLineMax);
    std::string out;
    int counted = 0;
    bool logged = false;
    std::size_t at = 0;
    while (at < work.size()) {
        const std::size_t open = work.find('{', at);
        if (open == std::string::npos) {
            out += work.substr(at);
            break;
        }
        out += work.substr(at, open - at);
        const std::size_t close = work.find('}', open + 1);
        if (close == std::string::npos) {
            at = open + 1;  // the '{' is dropped, the rest is plain text
            continue;
        }
        at = close + 1;
        Reference ref = ParseReference(work.substr(open + 1, close - open - 1));
        if (ref.field < 0) continue;
        const std::string* found = Field_GetLine(row, ref.field, line);
        const std::string value = found ? *found : std::string();
        const bool always = ref.modifier == '+' || ref.modifier == '!';
        const bool counts = ref.modifier != '+' && ref.modifier != '-';
        if (value.empty() && !always) continue;
        if (!Field_FormatFits(ref.format.c_str(), FieldValueKind::kText)) {
            if (!logged) Log_Write(3, "FIELD: format of %s refused", work.c_str());
            logged = true;
            ref.format = "%s";
        }
        out += Cut(PrintText(ref.format.c_str(), value.c_str()), kFieldLineMax);
        if (!counts) continue;
        ++counted;
        if (value_flag && IsValueField(ref.field)) *value_flag = 1;
        if (accrual_flag && IsAccrualField(ref.field)) *accrual_flag = 1;
    }
    if (counted == 0) return std::nullopt;
    return Cut(std::move(out), kFieldLineMax);
}
