// Placing report items into text blocks: an item is a key of a report layout (its ".X" column,
// ".Y" row and ".Format"), printed with its arguments and written into a block.
//
// Columns count from the left margin: a number, "center" or "right" (the text ends at the right
// margin), any letter case; "none" or a missing ".X" places nothing. Rows are tenths of lines
// ("1.5" is row 15) and only order the items of a block: a row without text takes no space.
// "val" and "acc" place an item on the row the lot's value or accrual line took.
//
// Formats come from settings users edit, so one is printed only when it fits its arguments
// (Field_FormatFits): up to as many "s" conversions as there are texts, or exactly one integer
// conversion for a number; else "%s" (or "%d") with a log line.
//
// Threads: a layout is used by the one report that runs.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/report_types.h"
#include "foundation/status.h"

struct TextBlock;

// The layout a report places with, and the two rows of the lot row being placed.
struct ReportLayout {
    const char* driver = nullptr;  // the driver name (Report_GetPrintDriver)
    ReportType type = kReportDeath;
    int value_row = 0;      // the row of the lot's value line, in tenths
    int accrual_row = 400;  // the row of its first accrual line; 400 while none was placed
    // Page.Width less the margins, once read for a page (Report_ReadPageWidth); until then
    // read from the layout on each use.
    bool width_read = false;
    int usable_width = 0;
};

// Reads the layout's usable page width into the layout once, for every placement after it.
void Report_ReadPageWidth(ReportLayout* layout);

// A key's placement read from the layout once, for placing one text at it on many rows:
// its ".X", its ".Format" (for one text; "%s" when it does not fit), its ".Y" and its row.
struct ReportKey {
    std::string key;
    const char* x = nullptr;
    const char* format = "%s";
    int format_room = 0;
    const char* y = nullptr;
    int row = 0;  // Report_GetLayoutRow of the key
};
// number: the key places a whole number (Report_PlaceNumber's format rule, "%d" when unfit).
ReportKey Report_ReadKey(const ReportLayout& layout, const char* key, bool number = false);
// Report_PlaceField of one text at a key read before.
StatusCode Report_PlaceAtKey(TextBlock* block, const ReportLayout& layout, const ReportKey& key,
                             int line, const char* text, int room = 0);
// Report_PlaceNumber at a key read (with number set) before.
StatusCode Report_PlaceNumberAtKey(TextBlock* block, const ReportLayout& layout,
                                   const ReportKey& key, int line, int number);

// The page key's integer value (0 when missing or not a number).
int Report_GetLayoutInt(const ReportLayout& layout, const char* key);

// Prints the key's item with texts as the format's arguments. 0 (also when the key places
// nothing); -202 for a null block or key.
// room: the width the caller's template pads the text to (0: none). An amount wider than its
// place, or one that would run past the right margin, grows to the left; it is never cut. An
// amount (a run of the text between blanks of two or more) never runs into or over what the
// line already holds: it keeps a blank on each side, moving to the next free place on its line,
// else to a line of its own below the row's lines; the rest of the text stays where it is.
StatusCode Report_PlaceField(TextBlock* block, const ReportLayout& layout, const char* key,
                             int line, std::initializer_list<const char*> texts, int room = 0);

// The width a field template pads its text to: its literal characters and the widths of its
// fields, when every field has one ("+{%11s|Divi.Adj.Adj}" 12); 0 when a field has none.
int Report_TemplateRoom(const char* templ);
// The same for an item whose one argument is a whole number ("Number", "Foot.Page",
// "Head.Count").
StatusCode Report_PlaceNumber(TextBlock* block, const ReportLayout& layout, const char* key,
                              int line, int number);

// Splits text at line feeds and wraps each paragraph at width (below 1 counts as 1): a line is
// cut at its last blank among positions 1 to width, the blank dropped, or after width
// characters when there is none. Each piece is placed at the key from line first on. The number
// of lines placed; 0 for a null text.
int Report_PlaceText(TextBlock* block, const ReportLayout& layout, const char* key, int first,
                     int width, const char* text);

// Prints the format (at most 8,191 characters) and places its lines, split at line feeds, into
// row `row` of the block on lines 0, 1, ... by the alignment: "center;W" centres each line in
// width W, wrapping a longer one at its last blank at or before W; "right;C" ends each line
// before column C; anything else is the column. 0; -202 for a null argument.
StatusCode Report_PutLines(TextBlock* block, const char* alignment, int row, const char* format,
                           ...) __attribute__((format(printf, 4, 5)));
