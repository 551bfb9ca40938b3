/*
 * Turns a list of text pages into one document, appended to the caller's string. Rich text starts
 * with a header computed from the first page alone, so later pages share its paper, margins and
 * font size. Both forms then go through the same loop, which picks the lines between the top and
 * bottom margins and trims them; they differ only in what is put around each line and between
 * pages.
 */
#include "foundation/report_write.h"

#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/progress.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "foundation/text_page.h"

#include <cstdio>
#include <string_view>

namespace {

// Font size (half points) and base margins (twips) of the page sizes reports are made in;
// any other size takes the last row.
struct RtfSize {
    int width, lines, font_size, base_x, base_y;
};
constexpr RtfSize kRtfSizes[] = {
    {80, 66, 21, 1000, 50},
    {136, 96, 14, 360, 242},
    {136, 55, 19, 90, 150},
};
constexpr RtfSize kRtfOther = {0, 0, 24, 720, 720};

// A twip is 1/1440 inch: 8.5 * 1440 = 12240 and 11 * 1440 = 15840.
constexpr int kLetterShort = 12240;  // 8.5 in in twips
constexpr int kLetterLong = 15840;   // 11 in

const char* const kCrLf = "\r\n";

std::string RtfEscape(std::string_view line) {
    std::string out;
    out.reserve(line.size() + 8);
    for (char c : line) {
        // These three characters are RTF syntax; unescaped, a brace in a report line would open or
        // close a group. "a{b}" becomes "a\{b\}".
        if (c == '\\' || c == '{' || c == '}') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

ReportRtfLayout Report_RtfLayout(const TextPage* first) {
    ReportRtfLayout layout;
    if (!first) return layout;
    RtfSize size = kRtfOther;
    for (const RtfSize& row : kRtfSizes) {
        // Both numbers must match, since width 136 stands in two rows that only the line count
        // tells apart.
        if (row.width == first->width && row.lines == first->line_count) size = row;
    }
    layout.landscape = first->landscape != 0;
    layout.paperw = layout.landscape ? kLetterLong : kLetterShort;
    layout.paperh = layout.landscape ? kLetterShort : kLetterLong;
    // A page without width or lines has no character cell: its margins are the bases alone.
    const int g = first->width > 0 ? (layout.paperw - 2 * size.base_x) / first->width : 0;
    // g and e are the width and height of one character cell in twips. An 80 by 66 portrait page
    // gives g = (12240 - 2000) / 80 = 128 and e = (15840 - 100) / 66 = 238, rounded down. A left
    // margin of 5 columns then makes margl = 128 * 5 + 1000 = 1640.
    const int e = first->line_count > 0 ? (layout.paperh - 2 * size.base_y) / first->line_count : 0;
    layout.font_size = size.font_size;
    layout.margl = g * first->left_margin + size.base_x;
    layout.margr = g * first->right_margin + size.base_x;
    layout.margt = e * first->top_margin + size.base_y;
    layout.margb = e * first->bottom_margin + size.base_y;
    return layout;
}

int Report_WriteText(List* pages, std::string* out, int rich_text) {
    if (!pages || !out) return kStatusBadArgument;
    Log_Write(3, "REPORT WRITE: Enter");
    void* data = nullptr;
    if (rich_text) {
        Log_Write(3, "REPORT WRITE: Write RTF header");
        // For an empty list first stays null, and the header carries the zeros of a default
        // layout.
        const TextPage* first = List_First(pages, &data) ? static_cast<TextPage*>(data) : nullptr;
        const ReportRtfLayout l = Report_RtfLayout(first);
        char header[512];
        std::snprintf(header, sizeof header,
                      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f1\\fmodern\\fprq1 Courier New;}}"
                      "\\margl%d\\margr%d\\margt%d\\margb%d\\paperw%d\\paperh%d%s"
                      "\\viewkind1\\viewscale100{\\f1\\fs%d",
                      l.margl, l.margr, l.margt, l.margb, l.paperw, l.paperh,
                      l.landscape ? "\\landscape" : "", l.font_size);
        *out += header;
    }
    Log_Write(3, "REPORT WRITE: Start loop");
    bool first_line = true;
    int number = 0;
    if (List_First(pages, &data)) {
        do {
            const TextPage* page = static_cast<const TextPage*>(data);
            ++number;
            Log_Write(3, "REPORT WRITE: Write page %d", number);
            (void)Progress_Update(-1, "Writing Page %d...", number);
            Sys_PumpMessages();
            // In a do-while, continue jumps to the List_Next condition, so a null entry is passed
            // over and the walk goes on. The entry has already been counted in number.
            if (!page) continue;
            if (!rich_text && number > 1) *out += std::string(Page_RuleLine(page)) + kCrLf;
            // The end is exclusive: 66 lines with margins of 3 at top and bottom write indexes 3
            // to 62. A page may hold fewer lines than line_count, hence the second bound in the
            // loop.
            const int end = page->line_count - page->bottom_margin;
            for (int i = page->top_margin; i < end && i < static_cast<int>(page->lines.size());
                 ++i) {
                Log_Write(3, "REPORT WRITE: Prep line %d", i);
                const std::string& whole = page->lines[i];
                const std::size_t from = static_cast<std::size_t>(page->left_margin);
                // A line shorter than the left margin becomes empty; substr would throw for a
                // start beyond the end.
                const std::string rest = from < whole.size() ? whole.substr(from) : std::string();
                const char* trimmed = Str_TrimRight(rest.c_str());
                const std::string line = trimmed ? trimmed : rest;
                Log_Write(3, "REPORT WRITE: Writing line: %s", line.c_str());
                // "\par" separates paragraphs, so it precedes every line except the first of the
                // whole document, not of each page. Lines A and B give "{A}" and then "\par{B}".
                if (rich_text) {
                    *out += (first_line ? "" : "\\par") + std::string("{") + RtfEscape(line) + "}";
                } else {
                    *out += line;
                }
                *out += kCrLf;
                first_line = false;
            }
        } while (List_Next(pages, &data));
    }
    // Closes the font group and then the document group, both left open by the header. An empty
    // list needs this too.
    if (rich_text) *out += "}}";
    Log_Write(3, "REPORT WRITE: Exit");
    return kStatusOk;
}
