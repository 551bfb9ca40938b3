/*
 * Fills a row's field lists with formatted texts and turns templates into output lines. The two
 * setters look up a format, print the value and hand it to Store, which makes the lists on demand;
 * Field_GetLine reads them back. Field_Expand parses a template the first time a thread meets it
 * and keeps the result, then Field_ExpandParsed joins the pieces with the row's texts. Names are
 * resolved and formats checked while parsing, so expansion relies on pieces that
 * Field_ParseTemplate made.
 */
#include "reports/field_template.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/portfolio.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/strings.h"

namespace {

constexpr std::size_t kParsedTemplatesMax = 256;  // templates kept parsed per thread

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

// Splits at the first '|' and then at the first ':' of what follows, so a ':' inside the format is
// left alone. "%5s|Name:+" gives format "%5s", name "Name" and modifier '+'. The caller drops the
// reference when the name lookup gives a negative field.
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
        // A ':' with nothing after it leaves the modifier '\0', the same as no modifier: printed
        // when not empty, and counted.
        ref.modifier = colon + 1 < names.size() ? names[colon + 1] : '\0';
        names.resize(colon);
    }
    ref.field = Field_FindName(names.c_str());
    return ref;
}

}  // namespace

// The pointer leads into the row's own list, so a later store to the same field can move or
// replace the text behind it.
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

// A null text still goes through the format, so a format such as "[%s]" stores "[]", which a
// template then treats as not empty.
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
    // Printed without its sign so that the '-' goes in last, in front of the finished text: -1234
    // through "%.0f" becomes "1234", then "1234.00", then "-1234.00".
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

// Plain text gathers until a known reference takes it along as its leading text. An unknown
// reference vanishes and the texts around it join: "A {nope}B {Name}", with only Name known, gives
// one piece with the text "A B ". The cut comes first, so a reference that loses its '}' to it is
// read as plain text.
ParsedTemplate Field_ParseTemplate(const char* templ) {
    ParsedTemplate parsed;
    if (templ == nullptr) return parsed;
    parsed.source = Cut(templ, kFieldLineMax);
    const std::string& work = parsed.source;
    std::string text;
    std::size_t at = 0;
    while (at < work.size()) {
        const std::size_t open = work.find('{', at);
        if (open == std::string::npos) {
            text += work.substr(at);
            break;
        }
        text += work.substr(at, open - at);
        const std::size_t close = work.find('}', open + 1);
        if (close == std::string::npos) {
            at = open + 1;  // the '{' is dropped, the rest is plain text
            continue;
        }
        at = close + 1;
        const Reference ref = ParseReference(work.substr(open + 1, close - open - 1));
        if (ref.field < 0) continue;
        ParsedTemplate::Piece piece;
        piece.text = std::move(text);
        // A moved-from string has no guaranteed content; the next piece must start from an empty
        // one.
        text.clear();
        piece.field = ref.field;
        piece.modifier = ref.modifier;
        // Checked here because expansion passes the piece's format to PrintText unchecked. The
        // refusal is remembered so that it can be logged when the piece is printed.
        piece.refused = !Field_FormatFits(ref.format.c_str(), FieldValueKind::kText);
        piece.format = piece.refused ? "%s" : ref.format;
        parsed.pieces.push_back(std::move(piece));
    }
    if (!text.empty()) {
        ParsedTemplate::Piece tail;
        tail.text = std::move(text);
        parsed.pieces.push_back(std::move(tail));
    }
    return parsed;
}

// The plain text before a reference is printed even when the reference is not: "Price {X} Yield
// {Y}" with X absent and Y "5" gives "Price  Yield 5". A '!' reference counts even past the end of
// its list, so a loop over lines can't rely on nullopt to stop it.
std::optional<std::string> Field_ExpandParsed(const FieldRow& row, const ParsedTemplate& templ,
                                              int line, int* value_flag, int* accrual_flag) {
    if (value_flag) *value_flag = 0;
    if (accrual_flag) *accrual_flag = 0;
    std::string out;
    // A line is cut to kFieldLineMax: room for it at once, not grown piece by piece.
    out.reserve(kFieldLineMax + 1);
    int counted = 0;
    bool logged = false;
    for (const ParsedTemplate::Piece& piece : templ.pieces) {
        out += piece.text;
        if (piece.field < 0) continue;
        const std::string* found = Field_GetLine(row, piece.field, line);
        const bool always = piece.modifier == '+' || piece.modifier == '!';
        const bool counts = piece.modifier != '+' && piece.modifier != '-';
        if ((!found || found->empty()) && !always) continue;
        // Reached only for a reference that is printed, and logged once per expanded line however
        // many formats were refused.
        if (piece.refused && !logged) {
            Log_Write(3, "FIELD: format of %s refused", templ.source.c_str());
            logged = true;
        }
        const std::string& value = found ? *found : std::string();
        // The common case skips printf. Either way one value adds at most kFieldLineMax
        // characters, since the whole line is cut to that length anyway.
        if (piece.format == "%s") {
            out.append(value, 0, std::min(value.size(), static_cast<std::size_t>(kFieldLineMax)));
        } else {
            out += Cut(PrintText(piece.format.c_str(), value.c_str()), kFieldLineMax);
        }
        if (!counts) continue;
        ++counted;
        if (value_flag && IsValueField(piece.field)) *value_flag = 1;
        if (accrual_flag && IsAccrualField(piece.field)) *accrual_flag = 1;
    }
    // The count is taken before the cut, so a counted reference pushed past the last kept
    // character still yields a line and its flags.
    if (counted == 0) return std::nullopt;
    return Cut(std::move(out), kFieldLineMax);
}

std::optional<std::string> Field_Expand(const FieldRow& row, const char* templ, int line,
                                        int* value_flag, int* accrual_flag) {
    if (templ == nullptr) return std::nullopt;
    // The exports expand the same few templates for every row: each is parsed once.
    thread_local std::unordered_map<std::string, ParsedTemplate> parsed;
    // The whole cache is dropped at the limit, even when the template asked for is in it. This
    // must come before the lookup: clearing afterwards would invalidate the entry that the
    // expansion reads.
    if (parsed.size() >= kParsedTemplatesMax) parsed.clear();
    auto found = parsed.find(templ);
    if (found == parsed.end()) found = parsed.emplace(templ, Field_ParseTemplate(templ)).first;
    return Field_ExpandParsed(row, found->second, line, value_flag, accrual_flag);
}
