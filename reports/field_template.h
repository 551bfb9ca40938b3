// Field rows as templates see them, and the template language that turns a row into lines.
//
// A FieldRow holds, per field (reports/field_formats.h), a list of text lines; a list that was
// never written is absent. Line n of a field is its n-th text. The row owns the CalcContext it
// was filled from and carries its own thousands flag, so rows built on different threads never
// share a switch. Field values are at most 1023 characters, templates and expanded lines at most
// 259: longer texts are cut.
//
// Template: literal text with references "{[format|]name[:modifier]}". The format is a printf
// format for one text (used only when Field_FormatFits it as a text); the modifier's first
// character decides: "+" printed even when empty, not counted; "!" printed even when empty,
// counted; "-" printed only when not empty, not counted; anything else printed only when not
// empty, counted. A line is given only when some counted reference was printed.
//
// Threads: no shared state; every result is a new string.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/calc.h"
#include "reports/field_formats.h"

inline constexpr int kFieldValueMax = 1023;
inline constexpr int kFieldLineMax = 259;

// One row of a lot. Create with the row builder (reports/field_rows.h) or directly for tests.
struct FieldRow {
    using Fields = std::array<std::optional<std::vector<std::string>>, kFieldCount>;
    // Made by the first field stored: a row that carries only its context stays small.
    std::unique_ptr<Fields> fields;
    CalcContextPtr context;           // the context the row was filled from; may be null
    std::int32_t show_na = 1;         // a zero price prints the "NA" text while set
    std::int32_t shares_changed = 0;  // the lot's shares after its actions differ
    int thousands = 0;                // money texts get ',' between groups of three digits
    int sub_index = 0;                // where in its lot the row stands (reports/field_rows.h)
};

// The text at line of the field; null when the list is absent or shorter.
const std::string* Field_GetLine(const FieldRow& row, int field, int line);

// The number of lines of the field (0 when absent).
int Field_LineCount(const FieldRow& row, int field);

// Stores the text printed through the field's text format (format name, then "Format.Default",
// then "%s") as that line of the field: the list is made when absent and padded with empty
// texts. 0; -202 for a null row, a field outside 0..106 or a negative line.
[[nodiscard]] StatusCode Field_SetValue(FieldRow* row, const char* format_name, int field, int line,
                                        const char* text);
// The same for a number printed through the field's number format ("%g" when none fits).
[[nodiscard]] StatusCode Field_SetNumber(FieldRow* row, const char* format_name, int field,
                                         int line, double value);

// The absolute value printed through format (one floating conversion), ".00" added when the
// result has no '.', with ',' between groups of three integer digits when thousands is set, and
// '-' in front of a negative value. "" when the format is not one floating conversion.
std::string Field_FormatNumber(double value, const char* format, int thousands);

// "<long action name> on <mm/dd/yyyy>" for kinds other than 14 ("Other"); for 14 "<text> on
// <date>" when the text is not empty, else "Valued on <date>".
std::string Field_ValuedOnText(int kind, const char* text, DateSerial date);

// The template expanded against line of the row; nullopt for a null template or a line that
// holds no counted reference. Each flag pointer may be null; when given it is cleared (unless
// the template is null) and set to 1 by a counted value field (26, 28, 50) or accrual field
// (42, 54, 64, 75, 79).
std::optional<std::string> Field_Expand(const FieldRow& row, const char* templ, int line,
                                        int* value_flag, int* accrual_flag);

// A template read once: its plain texts and its references with their field numbers, so that
// expanding it for every row and line neither parses it again nor looks names up.
struct ParsedTemplate {
    struct Piece {
        std::string text;           // the plain text before the reference
        std::string format = "%s";  // the reference's format (refused ones already "%s")
        int field = -1;             // -1: plain text only (the template's tail)
        char modifier = '\0';
        bool refused = false;  // its format did not fit one text and is "%s" instead
    };
    std::string source;  // the template as read (cut to a line), for the log
    std::vector<Piece> pieces;
};
ParsedTemplate Field_ParseTemplate(const char* templ);

// Field_Expand of a template parsed before.
std::optional<std::string> Field_ExpandParsed(const FieldRow& row, const ParsedTemplate& templ,
                                              int line, int* value_flag, int* accrual_flag);
