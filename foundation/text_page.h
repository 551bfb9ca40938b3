// Fixed-width text pages and the text blocks that are laid out on them.
//
// Everything printed (reports, bills, the print list) is first laid out as pages of character
// lines. A page is line_count lines of exactly `width` characters (blanks when empty), width at
// most kPageMaxWidth; its usable area is the lines from top_margin to line_count - bottom_margin
// and, in each line, the characters from left_margin to width - right_margin. Content is
// composed in blocks: rows of lines that grow as text is printed into them, followed by
// `spacing` blank lines when placed. A block's lines, in order, are those of row 0, then row 1,
// and so on.
//
// Results: 0 success, -1 out of memory, -202 (kStatusBadArgument) for a null object or a
// position that cannot be a place on a line. A page or block is used by one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"

// Widest page; wider requests are clamped to it.
inline constexpr int kPageMaxWidth = 512;
// Characters one TextBlock_Print writes at most (the rest of a longer text is cut).
inline constexpr int kBlockPrintMax = 511;
// Longest line a block may grow to; a print that would reach beyond it is refused.
inline constexpr int kBlockLineMax = 32767;
// Highest row or line number a print may name (far beyond any page).
inline constexpr int kBlockIndexMax = 65535;

struct TextPage {
    int line_count = 0;
    int width = 0;
    int landscape = 0;  // 1 landscape paper, 0 portrait (read by the printing code)
    int top_margin = 0;
    int bottom_margin = 0;
    int left_margin = 0;
    int right_margin = 0;
    const char* watermark = nullptr;  // borrowed from the caller (a constant), or null
    std::vector<std::string> lines;   // line_count lines of exactly width characters
};

struct TextBlock {
    int spacing = 0;                             // blank lines after the block when placed
    std::vector<std::vector<std::string>> rows;  // rows of lines of any length
    // The emptied lines of a cleared block, taken again as it grows: a block filled row after
    // row keeps the room its lines took. No part of the block's text.
    std::vector<std::string> spare_lines;
};

// A page of line_count lines of width blanks in *page (the old value is not looked at). A
// width above 512 becomes 512, negative sizes and margins become 0, and margins wider or
// taller than the page are cut so that the usable area is never negative. 0; -1 without
// memory (*page null); -202 for a null address. Free it with Page_Free.
[[nodiscard]] StatusCode Page_Create(TextPage** page, int width, int line_count, int landscape,
                                     int left, int right, int top, int bottom,
                                     const char* watermark);

// A new page in *copy with the same fields and copies of every line (the watermark pointer is
// shared). 0; -1 without memory; -202 for a null argument.
[[nodiscard]] StatusCode Page_Copy(TextPage** copy, const TextPage* page);

// Frees the page and its lines and nulls *page; 0 (also for a null page).
[[nodiscard]] StatusCode Page_Free(TextPage** page);

// Owns a page: frees it with Page_Free.
struct TextPageFree {
    void operator()(TextPage* page) const { (void)Page_Free(&page); }
};
using TextPagePtr = std::unique_ptr<TextPage, TextPageFree>;

// Places the block's lines from *position (counted from the top margin) on, each replacing the
// page line with blanks and the block line at the left margin, cut to the usable width. Lines
// whose position lies outside the usable lines are skipped without advancing; at most limit
// lines are placed (-1: every line), then *position advances by the block's spacing. 0; -202
// for a null argument.
[[nodiscard]] StatusCode Page_PutBlock(TextPage* page, int* position, const TextBlock* block,
                                       int limit);

// '-' characters as many as the page's usable width, in the calling thread's buffer (valid
// until its next call); "" for a null page.
const char* Page_RuleLine(const TextPage* page);

// An empty block in *block with that spacing (a negative spacing counts as 0). 0; -1 without
// memory; -202 for a null address. Free it with TextBlock_Free.
[[nodiscard]] StatusCode TextBlock_Create(TextBlock** block, int spacing);

// Frees the block with every row and line and nulls *block; 0 (also for a null block).
[[nodiscard]] StatusCode TextBlock_Free(TextBlock** block);

// Owns a block: frees it with TextBlock_Free.
struct TextBlockFree {
    void operator()(TextBlock* block) const { (void)TextBlock_Free(&block); }
};
using TextBlockPtr = std::unique_ptr<TextBlock, TextBlockFree>;
// A new empty block with that spacing, owned; null without memory.
TextBlockPtr TextBlock_Make(int spacing);

// TextBlock_Print of the text as it stands (its first 511 characters), without formatting.
[[nodiscard]] StatusCode TextBlock_PutText(TextBlock* block, int column, int row, int line,
                                           const char* text);

// Empties the block as a new one, keeping the room its rows took, so that a block filled again
// and again (a report's lot rows) does not make its rows anew each time. Nothing for null.
void TextBlock_Clear(TextBlock* block);

// The lines of every row plus the spacing; 0 for a null block.
int TextBlock_LineCount(const TextBlock* block);

// Formats by the printf rules (cut to 511 characters) and writes the text into line `line` of
// row `row` from column `column` (below 0 counts as 0), adding empty rows and lines up to them
// and blanks up to the text's end. A blank of the text leaves the character under it, so texts
// printed over each other combine. 0; -1 without memory; -202 for a null block or format, a
// row or line below 0 or above 65,535, or a text that would end beyond column 32,767.
[[nodiscard]] StatusCode TextBlock_Print(TextBlock* block, int column, int row, int line,
                                         const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// Prints every line of other's non-empty rows over the block at column 0, blanks transparent:
// other's first non-empty row goes to row 0 (same line numbers), its next one to row 1, and so
// on; rows without lines take no row. 0; -1 without memory; -202 for a null block.
[[nodiscard]] StatusCode TextBlock_Merge(TextBlock* block, const TextBlock* other);
