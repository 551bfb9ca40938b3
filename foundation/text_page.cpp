/*
 * Builds pages of blank-filled character lines and composes blocks of text that are later placed
 * on them. Text enters a block through TextBlock_Print or TextBlock_PutText; LineAt makes the row
 * and line exist and Overprint lays the characters in. Page_PutBlock then copies the block's lines
 * onto the page, moving a position owned by the caller, so successive blocks follow each other
 * down the page. Cleared lines go to the block's spares, from which LineAt takes them back.
 */
#include "foundation/text_page.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Pages longer than this are clamped like over-wide ones; no printer page comes near it.
constexpr int kPageMaxLines = 65535;

int Clamp(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

// Writes text into the line from column on; a blank keeps what is under it. The line grows
// with blanks up to the text's end, also for an empty text.
void Overprint(std::string* line, std::size_t column, std::string_view text) {
    // Text "x y" at column 1 of "ab" first widens the line to 4 characters and gives "ax y".
    const std::size_t end = column + text.size();
    if (line->size() < end) line->resize(end, ' ');
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ') (*line)[column + i] = text[i];
    }
}

// The line `line` of row `row`, rows and lines added up to it. An added line is empty; one
// taken from the spares keeps only its room.
std::string* LineAt(TextBlock* block, int row, int line) {
    // Asking for row 2 of an empty block makes rows 0 and 1 as well, both without lines. The
    // returned pointer holds until the block next grows or is cleared.
    auto& rows = block->rows;
    if (rows.size() <= static_cast<std::size_t>(row))
        rows.resize(static_cast<std::size_t>(row) + 1);
    auto& lines = rows[static_cast<std::size_t>(row)];
    const auto size = static_cast<std::size_t>(line) + 1;
    if (lines.size() >= size) return &lines[static_cast<std::size_t>(line)];
    // The room is made first, so that without memory nothing changes.
    if (lines.capacity() < size) lines.reserve(std::max(size, 2 * lines.capacity()));
    auto& spares = block->spare_lines;
    while (lines.size() < size) {
        if (spares.empty()) {
            lines.emplace_back();
        } else {
            // Moves out the string with its capacity; TextBlock_Clear emptied it before storing
            // it, so no old text can show up here.
            lines.push_back(std::move(spares.back()));
            spares.pop_back();
        }
    }
    return &lines[static_cast<std::size_t>(line)];
}

thread_local std::string t_rule;

}  // namespace

StatusCode Page_Create(TextPage** page, int width, int line_count, int landscape, int left,
                       int right, int top, int bottom, const char* watermark) {
    if (page == nullptr) return kStatusBadArgument;
    *page = nullptr;
    TextPage* made = new (std::nothrow) TextPage;
    if (made == nullptr) return kStatusSystemError;
    made->width = Clamp(width, 0, kPageMaxWidth);
    made->line_count = Clamp(line_count, 0, kPageMaxLines);
    made->landscape = landscape;
    // Margins that do not fit would give a negative usable area: they shrink to the page.
    made->left_margin = Clamp(left, 0, made->width);
    // The left margin is served first and the right one gets what remains: width 80 with margins
    // 60 and 40 ends with 60 and 20. Top and bottom share the lines in the same way.
    made->right_margin = Clamp(right, 0, made->width - made->left_margin);
    made->top_margin = Clamp(top, 0, made->line_count);
    made->bottom_margin = Clamp(bottom, 0, made->line_count - made->top_margin);
    // The pointer is kept without copying the text, so the caller's string must outlive the page
    // and its copies.
    made->watermark = watermark;
    try {
        made->lines.assign(static_cast<std::size_t>(made->line_count),
                           std::string(static_cast<std::size_t>(made->width), ' '));
    } catch (const std::bad_alloc&) {
        delete made;
        return kStatusSystemError;
    }
    *page = made;
    return kStatusOk;
}

StatusCode Page_Copy(TextPage** copy, const TextPage* page) {
    if (copy == nullptr || page == nullptr) return kStatusBadArgument;
    *copy = nullptr;
    TextPage* made = nullptr;
    try {
        // Plain new is used because copying the lines can throw too; if it does, the new
        // expression releases the page's memory itself.
        made = new TextPage(*page);
    } catch (const std::bad_alloc&) {
        return kStatusSystemError;
    }
    *copy = made;
    return kStatusOk;
}

StatusCode Page_Free(TextPage** page) {
    if (page == nullptr) return kStatusOk;
    delete *page;
    *page = nullptr;
    return kStatusOk;
}

StatusCode Page_PutBlock(TextPage* page, int* position, const TextBlock* block, int limit) {
    if (page == nullptr || position == nullptr || block == nullptr) return kStatusBadArgument;
    const int usable_lines = page->line_count - page->top_margin - page->bottom_margin;
    const int usable_width = std::max(0, page->width - page->left_margin - page->right_margin);
    // The line count includes the spacing, so with -1 the budget is at least the number of text
    // lines.
    int left = limit == -1 ? TextBlock_LineCount(block) : limit;
    for (const auto& row : block->rows) {
        for (const std::string& text : row) {
            // Ends this row only; the rows after it stop at once too, as the budget stays used up.
            if (left <= 0) break;
            const int p = *position;
            // Neither the position nor the budget moves here, so once a line falls outside, the
            // rest are skipped too and just the spacing is added.
            if (p < 0 || p >= usable_lines) continue;
            const std::size_t index = static_cast<std::size_t>(page->top_margin + p);
            if (index < page->lines.size()) {
                // Starting from blanks wipes whatever the page line held. With width 80 and
                // margins of 5, up to 70 characters land from column 5 on.
                std::string line(static_cast<std::size_t>(page->width), ' ');
                const std::size_t n = std::min(text.size(), static_cast<std::size_t>(usable_width));
                line.replace(static_cast<std::size_t>(page->left_margin), n, text, 0, n);
                page->lines[index] = std::move(line);
            }
            ++*position;
            --left;
        }
    }
    *position += block->spacing;
    return kStatusOk;
}

const char* Page_RuleLine(const TextPage* page) {
    t_rule.clear();
    if (page != nullptr) {
        const int usable = page->width - page->left_margin - page->right_margin;
        if (usable > 0) t_rule.assign(static_cast<std::size_t>(usable), '-');
    }
    return t_rule.c_str();
}

StatusCode TextBlock_Create(TextBlock** block, int spacing) {
    if (block == nullptr) return kStatusBadArgument;
    *block = new (std::nothrow) TextBlock;
    if (*block == nullptr) return kStatusSystemError;
    (*block)->spacing = std::max(0, spacing);
    return kStatusOk;
}

TextBlockPtr TextBlock_Make(int spacing) {
    TextBlock* block = nullptr;
    if (TextBlock_Create(&block, spacing) != kStatusOk) return nullptr;
    return TextBlockPtr(block);
}

StatusCode TextBlock_Free(TextBlock** block) {
    if (block == nullptr) return kStatusOk;
    delete *block;
    *block = nullptr;
    return kStatusOk;
}

int TextBlock_LineCount(const TextBlock* block) {
    if (block == nullptr) return 0;
    std::size_t lines = 0;
    for (const auto& row : block->rows) lines += row.size();
    return static_cast<int>(lines) + block->spacing;
}

void TextBlock_Clear(TextBlock* block) {
    if (!block) return;
    for (auto& lines : block->rows) {
        for (std::string& line : lines) {
            // Clearing keeps the string's capacity, which is what the move into the spares passes
            // on.
            line.clear();
            try {
                block->spare_lines.push_back(std::move(line));
            } catch (const std::bad_alloc&) {
                // Only the line's room is lost.
            }
        }
    }
    block->rows.clear();
}

StatusCode TextBlock_Print(TextBlock* block, int column, int row, int line, const char* format,
                           ...) {
    if (block == nullptr || format == nullptr) return kStatusBadArgument;
    char buffer[kBlockPrintMax + 1];
    va_list args;
    va_start(args, format);
    const int formatted = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // After a formatting error an empty text is still put: it adds the row and line and blanks up
    // to the column.
    if (formatted < 0) buffer[0] = '\0';
    return TextBlock_PutText(block, column, row, line, buffer);
}

StatusCode TextBlock_PutText(TextBlock* block, int column, int row, int line, const char* text) {
    if (block == nullptr || text == nullptr) return kStatusBadArgument;
    if (row < 0 || line < 0 || row > kBlockIndexMax || line > kBlockIndexMax) {
        return kStatusBadArgument;
    }
    const std::string_view cut(text, strnlen(text, kBlockPrintMax));
    const int start = std::max(0, column);
    // The end may reach the limit exactly: one character at column 32766 passes, at 32767 it is
    // refused. Standing before LineAt, the checks leave the block untouched when they refuse.
    if (static_cast<long>(start) + static_cast<long>(cut.size()) > kBlockLineMax) {
        return kStatusBadArgument;
    }
    try {
        Overprint(LineAt(block, row, line), static_cast<std::size_t>(start), cut);
    } catch (const std::bad_alloc&) {
        return kStatusSystemError;
    }
    return kStatusOk;
}

StatusCode TextBlock_Merge(TextBlock* block, const TextBlock* other) {
    if (block == nullptr || other == nullptr) return kStatusBadArgument;
    try {
        // A copy, so that merging a block into itself reads what it held before.
        const std::vector<std::vector<std::string>> source = other->rows;
        // Counts non-empty rows alone: source rows of 0, 2 and 1 lines print over rows 0 and 1 of
        // the block.
        int target = 0;
        for (const auto& row : source) {
            if (row.empty()) continue;
            for (std::size_t n = 0; n < row.size(); ++n) {
                Overprint(LineAt(block, target, static_cast<int>(n)), 0, row[n]);
            }
            ++target;
        }
    } catch (const std::bad_alloc&) {
        // Lines merged before memory ran out stay merged.
        return kStatusSystemError;
    }
    return kStatusOk;
}
