#include "reports/report_place.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/log.h"
#include "foundation/strings.h"
#include "foundation/text_page.h"
#include "reports/field_formats.h"
#include "reports/report_layout.h"

namespace {

constexpr int kItemMax = 259;    // characters of one placed item
constexpr int kLinesMax = 8191;  // characters of one research placement

bool Is(const char* value, const char* word) {
    return value && strcasecmp(value, word) == 0;
}

std::string KeyOf(const char* key, const char* part) {
    return std::string(key) + part;
}

const char* Value(const ReportLayout& layout, const std::string& key) {
    return Report_GetLayoutValue(layout.driver, layout.type, key.c_str());
}

int UsableWidth(const ReportLayout& layout);

// The column of a text of that length by the key's ".X"; -1 when the key places nothing.
int Column(const ReportLayout& layout, const char* x, int length) {
    if (!x || Is(x, "none")) return -1;
    int column = 0;
    if (Is(x, "center") || Is(x, "right")) {
        const int room = UsableWidth(layout) - length;
        column = Is(x, "center") ? room / 2 : room;
    } else {
        column = std::atoi(x);
    }
    // A text wider than the usable width starts at the margin.
    return std::max(column, 0);
}

// The row by the key's ".Y" text: the lot's value or accrual line, else the key's own row.
int RowOf(const ReportLayout& layout, const char* y, int keyed_row) {
    if (Is(y, "val")) return layout.value_row;
    if (Is(y, "acc")) return layout.accrual_row == 400 ? layout.value_row + 10 : layout.accrual_row;
    return keyed_row;
}

int Row(const ReportLayout& layout, const char* key) {
    const char* y = Value(layout, KeyOf(key, ".Y"));
    if (Is(y, "val") || Is(y, "acc")) return RowOf(layout, y, 0);
    return Report_GetLayoutRow(layout.driver, layout.type, key);
}

int ReadUsableWidth(const ReportLayout& layout) {
    return Report_GetLayoutInt(layout, "Page.Width") - Report_GetLayoutInt(layout, "Margin.Left") -
           Report_GetLayoutInt(layout, "Margin.Right");
}

int UsableWidth(const ReportLayout& layout) {
    return layout.width_read ? layout.usable_width : ReadUsableWidth(layout);
}

// An amount as the report prints it: digits with separators, signs and a currency mark.
bool IsAmount(std::string_view text) {
    bool digit = false;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            digit = true;
        } else if (!std::strchr(" ,.$-+()%", ch)) {
            return false;
        }
    }
    return digit;
}

// The block's text from column first up to (not including) column end is all blanks.
bool BlankSpan(const TextBlock* block, int row, int line, int first, int end) {
    if (static_cast<std::size_t>(row) >= block->rows.size()) return true;
    const auto& lines = block->rows[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(line) >= lines.size()) return true;
    const std::string& text = lines[static_cast<std::size_t>(line)];
    for (int at = std::max(first, 0); at < end && static_cast<std::size_t>(at) < text.size();
         ++at) {
        if (text[static_cast<std::size_t>(at)] != ' ') return false;
    }
    return true;
}

// Where an amount goes that is wider than its place (room: the width its format pads to; 0 for
// none) or that would run past the right margin: it is never cut, so it grows to the left, to
// end where its place or the margin ends (Place then moves it on where that is taken). Only an
// amount wider than the whole line stays at its column, whole. Another text stays where it is.
void KeepWhole(const ReportLayout& layout, int room, int* column, std::string* text) {
    const std::size_t first = text->find_first_not_of(' ');
    if (first == std::string::npos || !IsAmount(*text)) return;
    const std::size_t last = text->find_last_not_of(' ');
    const int end = *column + static_cast<int>(last) + 1;
    int limit = end;
    if (room > 0 && static_cast<int>(text->size()) > room) limit = *column + room;
    const int usable = UsableWidth(layout);
    if (usable > 0) limit = std::min(limit, usable);
    if (limit >= end) return;
    const std::string visible = text->substr(first, last - first + 1);
    const int moved = limit - static_cast<int>(visible.size());
    if (moved < 0) return;  // wider than the page itself: placed whole from its column
    *column = moved;
    *text = visible;
}

// A run of the text between blanks of two or more (a padded field of a template), or the
// whole text; a sign alone ("+{%11s|Divi.Adj.Adj}") stays with the run after it.
struct Piece {
    std::size_t at;
    std::size_t size;
};

std::vector<Piece> Pieces(const std::string& text) {
    std::vector<Piece> pieces;
    std::size_t at = text.find_first_not_of(' ');
    bool sign = false;
    while (at != std::string::npos) {
        std::size_t end = text.find("  ", at);
        if (end == std::string::npos) end = text.size();
        end = text.find_last_not_of(' ', end - 1) + 1;
        if (sign) {
            pieces.back().size = end - pieces.back().at;
        } else {
            pieces.push_back({at, end - at});
        }
        sign = text.find_first_not_of("+-$", at) >= end;
        at = text.find_first_not_of(' ', end);
    }
    return pieces;
}

// Whether an amount from column start to end (not included) stands apart from what the line
// holds: a blank on either side and nothing under it.
bool Apart(const TextBlock* block, int row, int line, int start, int end) {
    return BlankSpan(block, row, line, start - 1, end + 1);
}

int LineLength(const TextBlock* block, int row, int line) {
    if (static_cast<std::size_t>(row) >= block->rows.size()) return 0;
    const auto& lines = block->rows[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(line) >= lines.size()) return 0;
    return static_cast<int>(lines[static_cast<std::size_t>(line)].size());
}

// An amount whose place is taken goes to the next free place on its line, else to a line of
// its own below the row's lines, from its own column (or as far left as it must to end at the
// margin).
StatusCode PlaceApart(TextBlock* block, const ReportLayout& layout, int row, int line, int start,
                      const std::string& amount) {
    const int size = static_cast<int>(amount.size());
    const int usable = UsableWidth(layout);
    const int last = usable > 0 ? usable - size : LineLength(block, row, line) + 1;
    for (int column = start + 1; column <= last; ++column) {
        if (Apart(block, row, line, column, column + size)) {
            return TextBlock_PutText(block, column, row, line, amount.c_str());
        }
    }
    const std::size_t lines = static_cast<std::size_t>(row) < block->rows.size()
                                  ? block->rows[static_cast<std::size_t>(row)].size()
                                  : 0;
    const int below = std::max(static_cast<int>(lines), line + 1);
    const int column = usable > 0 ? std::max(std::min(start, usable - size), 0) : start;
    return TextBlock_PutText(block, column, row, below, amount.c_str());
}

// The width a format pads its texts to: its length printed with empty texts, when it holds a
// field width; 0 when it does not.
int Room(const char* format) {
    bool width = false;
    for (const char* at = std::strchr(format, '%'); at; at = std::strchr(at + 1, '%')) {
        const char next = at[1];
        width = width || (next >= '1' && next <= '9');
    }
    if (!width) return 0;
    char buffer[kItemMax + 1];
    const int n = std::snprintf(buffer, sizeof buffer, format, "", "");
    return n > 0 ? n : 0;
}

StatusCode Place(TextBlock* block, const ReportLayout& layout, int keyed_row, int line,
                 const char* x, std::string shown, int room = 0) {
    int column = Column(layout, x, static_cast<int>(shown.size()));
    if (column < 0) return kStatusOk;
    const int row = std::max(keyed_row, 0);
    line = std::max(line, 0);
    KeepWhole(layout, room, &column, &shown);
    // An amount never runs into or over what the line holds ("246.689101,000,000,000.00"):
    // where its place is taken it moves on, the rest of the text stays.
    std::vector<Piece> moved;
    for (const Piece& piece : Pieces(shown)) {
        const int start = column + static_cast<int>(piece.at);
        if (!IsAmount(std::string_view(shown).substr(piece.at, piece.size)) ||
            Apart(block, row, line, start, start + static_cast<int>(piece.size)))
            continue;
        moved.push_back(piece);
    }
    StatusCode printed = kStatusOk;
    if (moved.empty()) {
        printed = TextBlock_PutText(block, column, row, line, shown.c_str());
    } else {
        std::string rest = shown;
        for (const Piece& piece : moved) rest.replace(piece.at, piece.size, piece.size, ' ');
        if (rest.find_first_not_of(' ') != std::string::npos)
            printed = TextBlock_PutText(block, column, row, line, rest.c_str());
    }
    for (const Piece& piece : moved) {
        if (printed != kStatusOk) break;
        printed = PlaceApart(block, layout, row, line, column + static_cast<int>(piece.at),
                             shown.substr(piece.at, piece.size));
    }
    return printed == kStatusBadArgument ? kStatusOk : printed;
}

std::string Cut(std::string text, std::size_t most) {
    if (text.size() > most) text.resize(most);
    return text;
}

}  // namespace

int Report_GetLayoutInt(const ReportLayout& layout, const char* key) {
    const char* value = Report_GetLayoutValue(layout.driver, layout.type, key);
    return value ? std::atoi(value) : 0;
}

int Report_TemplateRoom(const char* templ) {
    if (!templ) return 0;
    int room = 0;
    for (const char* at = templ; *at; ++at) {
        if (*at != '{') {
            ++room;
            continue;
        }
        // "{%Ns|Name}": the field's width N; any other field has none.
        const char* end = std::strchr(at, '}');
        if (!end || at[1] != '%') return 0;
        char* after = nullptr;
        const long width = std::strtol(at + 2, &after, 10);
        if (width <= 0 || after == at + 2 || *after != 's' || after[1] != '|' || after > end)
            return 0;
        room += static_cast<int>(width);
        at = end;
    }
    return room;
}

StatusCode Report_PlaceField(TextBlock* block, const ReportLayout& layout, const char* key,
                             int line, std::initializer_list<const char*> texts, int room) {
    if (!block || !key) return kStatusBadArgument;
    const char* x = Value(layout, KeyOf(key, ".X"));
    if (!x || Is(x, "none")) return kStatusOk;
    const char* format = Value(layout, KeyOf(key, ".Format"));
    // At most two texts are passed, so the format may use no more.
    const int count = std::min(static_cast<int>(texts.size()), 2);
    if (!format || !Field_FormatFits(format, FieldValueKind::kText, count)) {
        if (format) Log_Write(1, "REPORT: %s.Format does not fit its texts: %s", key, format);
        format = "%s";
    }
    const char* a[2] = {"", ""};
    int i = 0;
    for (const char* text : texts) {
        if (i < 2) a[i++] = text ? text : "";
    }
    char buffer[kItemMax + 1];
    std::snprintf(buffer, sizeof buffer, format, a[0], a[1]);
    const int format_room = Room(format);
    return Place(block, layout, Row(layout, key), line, x, buffer,
                 format_room > 0 ? format_room : room);
}

void Report_ReadPageWidth(ReportLayout* layout) {
    if (!layout) return;
    layout->usable_width = ReadUsableWidth(*layout);
    layout->width_read = true;
}

ReportKey Report_ReadKey(const ReportLayout& layout, const char* key, bool number) {
    ReportKey read;
    if (!key) return read;
    read.key = key;
    read.x = Value(layout, KeyOf(key, ".X"));
    const char* format = Value(layout, KeyOf(key, ".Format"));
    if (number) {
        read.format = "%d";
        if (Field_FormatFits(format, FieldValueKind::kInteger)) {
            read.format = format;
        } else if (format) {
            Log_Write(1, "REPORT: %s.Format is not one integer: %s", key, format);
        }
    } else if (format && Field_FormatFits(format, FieldValueKind::kText, 1)) {
        read.format = format;
    } else if (format) {
        Log_Write(1, "REPORT: %s.Format does not fit its texts: %s", key, format);
    }
    read.format_room = number ? 0 : Room(read.format);
    read.y = Value(layout, KeyOf(key, ".Y"));
    read.row = Report_GetLayoutRow(layout.driver, layout.type, key);
    return read;
}

StatusCode Report_PlaceAtKey(TextBlock* block, const ReportLayout& layout, const ReportKey& key,
                             int line, const char* text, int room) {
    if (!block) return kStatusBadArgument;
    if (!key.x || Is(key.x, "none")) return kStatusOk;
    char buffer[kItemMax + 1];
    if (std::strcmp(key.format, "%s") == 0) {
        Str_Copy(buffer, text ? text : "", sizeof buffer);
    } else {
        std::snprintf(buffer, sizeof buffer, key.format, text ? text : "", "");
    }
    return Place(block, layout, RowOf(layout, key.y, key.row), line, key.x, buffer,
                 key.format_room > 0 ? key.format_room : room);
}

StatusCode Report_PlaceNumberAtKey(TextBlock* block, const ReportLayout& layout,
                                   const ReportKey& key, int line, int number) {
    if (!block) return kStatusBadArgument;
    if (!key.x || Is(key.x, "none")) return kStatusOk;
    char buffer[kItemMax + 1];
    std::snprintf(buffer, sizeof buffer, key.format, number);
    return Place(block, layout, RowOf(layout, key.y, key.row), line, key.x, buffer);
}

StatusCode Report_PlaceNumber(TextBlock* block, const ReportLayout& layout, const char* key,
                              int line, int number) {
    if (!block || !key) return kStatusBadArgument;
    const char* x = Value(layout, KeyOf(key, ".X"));
    if (!x || Is(x, "none")) return kStatusOk;
    const char* format = Value(layout, KeyOf(key, ".Format"));
    if (!Field_FormatFits(format, FieldValueKind::kInteger)) {
        if (format) Log_Write(1, "REPORT: %s.Format is not one integer: %s", key, format);
        format = "%d";
    }
    char buffer[kItemMax + 1];
    std::snprintf(buffer, sizeof buffer, format, number);
    return Place(block, layout, Row(layout, key), line, x, buffer);
}

int Report_PlaceText(TextBlock* block, const ReportLayout& layout, const char* key, int first,
                     int width, const char* text) {
    if (!block || !key || !text) return 0;
    const std::size_t w = static_cast<std::size_t>(std::max(width, 1));
    const std::string all = Cut(text, 16384);
    int placed = 0;
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string_view rest(all.data() + start, end - start);
        while (rest.size() > w) {
            // The last blank among positions 1 to w; a blank at position 0 is not used.
            std::size_t cut = std::string_view::npos;
            for (std::size_t p = w; p >= 1; --p) {
                if (rest[p] == ' ') {
                    cut = p;
                    break;
                }
            }
            const std::size_t take = cut == std::string_view::npos ? w : cut;
            (void)Report_PlaceField(block, layout, key, first + placed++,
                                    {std::string(rest.substr(0, take)).c_str()});
            rest.remove_prefix(cut == std::string_view::npos ? w : cut + 1);
        }
        (void)Report_PlaceField(block, layout, key, first + placed++, {std::string(rest).c_str()});
        start = end + 1;
    }
    return placed;
}

StatusCode Report_PutLines(TextBlock* block, const char* alignment, int row, const char* format,
                           ...) {
    if (!block || !alignment || !format) return kStatusBadArgument;
    std::va_list args;
    va_start(args, format);
    std::string text = Str_FormatV(format, args);
    va_end(args);
    text = Cut(std::move(text), kLinesMax);

    const bool center = std::strncmp(alignment, "center;", 7) == 0;
    const bool right = std::strncmp(alignment, "right;", 6) == 0;
    const int number = std::atoi(alignment + (center ? 7 : right ? 6 : 0));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (center) {
            const std::size_t w = static_cast<std::size_t>(std::max(number, 1));
            while (line.size() > w) {
                // The last blank at or before position w, else after w characters.
                const std::size_t blank = line.rfind(' ', w);
                const bool at_blank = blank != std::string::npos && blank > 0;
                const std::size_t take = at_blank ? blank : w;
                lines.push_back(line.substr(0, take));
                line.erase(0, at_blank ? take + 1 : take);
            }
        }
        lines.push_back(line);
        start = end + 1;
    }
    int line_number = 0;
    for (const std::string& line : lines) {
        const int length = static_cast<int>(line.size());
        int column = center ? (number - length) / 2 : right ? number - length : number;
        if (line.empty()) column = 0;  // an empty line only makes room
        const StatusCode printed =
            TextBlock_Print(block, std::max(column, 0), row, line_number++, "%s", line.c_str());
        if (printed != kStatusOk) return printed;
    }
    return kStatusOk;
}
