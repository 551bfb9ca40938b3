/*
 * Builds text blocks, places them on fixed-size pages and compares the resulting lines character
 * by character. A block holds rows of lines and is filled by printing at a column, row and line;
 * Page_PutBlock then copies its lines into the area inside the page's margins and advances a
 * position that the next block continues from. The cases cover overprinting, reuse after clearing,
 * merging, clamped sizes and blocks that do not fit. Pages and blocks come from create functions
 * and are held by owning pointers, except where freeing itself is tested.
 */
#include "foundation/text_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Takes ownership of the new page at once, so a failing assertion in a test does not leak it.
// EXPECT is used because ASSERT needs a function returning void; a failed creation therefore shows
// up at the caller as a null pointer. The fixed 0 is the landscape flag.
TextPagePtr MakePage(int width, int lines, int left, int right, int top, int bottom,
                     const char* watermark = nullptr) {
    TextPage* page = nullptr;
    EXPECT_EQ(Page_Create(&page, width, lines, 0, left, right, top, bottom, watermark), kStatusOk);
    return TextPagePtr(page);
}

// Like MakePage: the block is owned from here on, and a failed creation leaves the caller a null
// pointer after the reported failure.
TextBlockPtr MakeBlock(int spacing) {
    TextBlock* block = nullptr;
    EXPECT_EQ(TextBlock_Create(&block, spacing), kStatusOk);
    return TextBlockPtr(block);
}

// The page as one text, lines ended by '\n', so a failure shows the whole layout.
std::string PageText(const TextPage& page) {
    std::string out;
    for (const std::string& line : page.lines) out += line + "\n";
    return out;
}

TEST(TextBlock, OverprintKeepsWhatBlanksCover) {
    struct Row {
        const char* name;
        int first_column;
        const char* first;
        int second_column;
        const char* second;
        const char* expected;
    };
    // Blanks in a later text are transparent. "X  Y  Z" over "abcdefgh" replaces columns 0, 3 and
    // 6 and gives "XbcYefZh". A negative column moves the whole text to column 0 instead of
    // cutting off its start.
    const Row rows[] = {
        {"label and amount share a line", 0, "Total", 10, "$ 12.50", "Total     $ 12.50"},
        {"amount first, label after", 10, "$ 12.50", 0, "Total", "Total     $ 12.50"},
        {"blanks of the later text keep the earlier", 0, "abcdefgh", 0, "X  Y  Z", "XbcYefZh"},
        {"later text wins where it is not blank", 0, "aaaa", 1, "bb", "abba"},
        {"negative column counts as 0", 0, "....", -5, "xy", "xy.."},
        {"gap is filled with blanks", 0, "a", 4, "b", "a   b"},
    };
    for (const Row& row : rows) {
        auto block = MakeBlock(0);
        // The arguments after the block are column, row and line within the row. The text goes
        // through "%s" so that a '%' in it would not be taken as a format.
        ASSERT_EQ(TextBlock_Print(block.get(), row.first_column, 0, 0, "%s", row.first), 0);
        ASSERT_EQ(TextBlock_Print(block.get(), row.second_column, 0, 0, "%s", row.second), 0);
        ASSERT_EQ(block->rows.size(), 1u) << row.name;
        EXPECT_EQ(block->rows[0][0], row.expected) << row.name;
    }

    auto block = MakeBlock(0);
    ASSERT_EQ(TextBlock_Print(block.get(), 40, 0, 0, "$%9.2f", 1234.5), 0);
    ASSERT_EQ(TextBlock_Print(block.get(), 0, 0, 0, "%s", "Cost of sales"), 0);
    // The label has 13 characters, so 27 blanks lead up to column 40. There "%9.2f" pads the seven
    // characters of 1234.50 to nine, leaving two blanks behind the '$'.
    EXPECT_EQ(block->rows[0][0], "Cost of sales" + std::string(27, ' ') + "$  1234.50");
}

TEST(TextBlock, PrintIntoLaterRowCreatesEmptyRowsAndLines) {
    auto block = MakeBlock(2);
    ASSERT_EQ(TextBlock_Print(block.get(), 3, 2, 1, "x%d", 7), 0);
    ASSERT_EQ(block->rows.size(), 3u);
    EXPECT_TRUE(block->rows[0].empty());
    EXPECT_TRUE(block->rows[1].empty());
    ASSERT_EQ(block->rows[2].size(), 2u);
    EXPECT_EQ(block->rows[2][0], "");
    EXPECT_EQ(block->rows[2][1], "   x7");
    // Empty rows take no lines, but an empty line in front of a used one does: two lines in row 2,
    // plus the spacing of 2.
    EXPECT_EQ(TextBlock_LineCount(block.get()), 2 + 2);

    ASSERT_EQ(TextBlock_Print(block.get(), 0, 0, 0, "%s", "head"), 0);
    // The text in row 0 adds one line; row 1 is still empty and adds none.
    EXPECT_EQ(TextBlock_LineCount(block.get()), 3 + 2);
    // An empty text still reaches its column, so later placing sees the same width.
    ASSERT_EQ(TextBlock_Print(block.get(), 6, 1, 0, "%s", ""), 0);
    EXPECT_EQ(block->rows[1][0], std::string(6, ' '));
}

// A block emptied for its next row holds nothing of the last one: printed again it equals a new
// block printed the same way, its spacing kept.
TEST(TextBlock, ClearedBlockIsFilledAsANewOne) {
    auto used = MakeBlock(2);
    // Uses a far row and a later line, so that the block has plenty to forget when it is cleared.
    ASSERT_EQ(TextBlock_Print(used.get(), 0, 30, 2, "%s", "long gone"), 0);
    ASSERT_EQ(TextBlock_Print(used.get(), 4, 1, 0, "%s", "old"), 0);
    TextBlock_Clear(used.get());
    EXPECT_TRUE(used->rows.empty());
    // Without rows the spacing alone is left to count, which also shows that clearing did not
    // reset it.
    EXPECT_EQ(TextBlock_LineCount(used.get()), 2);
    auto fresh = MakeBlock(2);
    for (TextBlock* block : {used.get(), fresh.get()}) {
        ASSERT_EQ(TextBlock_Print(block, 2, 3, 1, "%s", "new"), 0);
        ASSERT_EQ(TextBlock_Print(block, 0, 0, 0, "%s", "a"), 0);
    }
    EXPECT_EQ(used->rows, fresh->rows);
    EXPECT_EQ(TextBlock_LineCount(used.get()), TextBlock_LineCount(fresh.get()));
    // Clearing a null block is allowed and does nothing.
    TextBlock_Clear(nullptr);
}

// Lines longer than a short text's room, cleared and filled again, again and again: each fill
// reads as in a new block, nothing of the lines before showing through.
TEST(TextBlock, RefilledBlockShowsNothingOfItsOldLines) {
    auto used = MakeBlock(0);
    for (int round = 0; round < 3; ++round) {
        TextBlock_Clear(used.get());
        auto fresh = MakeBlock(0);
        for (TextBlock* block : {used.get(), fresh.get()}) {
            // Each round uses a longer line, 40, 50 and then 60 characters, of another letter, so
            // a leftover can be traced to its round.
            const std::string wide(40 + 10 * round, static_cast<char>('a' + round));
            // The last row moves up from 39 to 38 to 37, so a row left over from the round before
            // would make the row counts differ.
            ASSERT_EQ(TextBlock_Print(block, 0, 39 - round, 0, "%s", wide.c_str()), 0);
            // The blank between x and y would let an old character show through if the line were
            // reused without being emptied.
            ASSERT_EQ(TextBlock_Print(block, 3, round, 2 - round, "%s", "x y"), 0);
            ASSERT_EQ(TextBlock_Print(block, 5, 39 - round, 1, "%s", "under"), 0);
        }
        EXPECT_EQ(used->rows, fresh->rows) << round;
        EXPECT_EQ(TextBlock_LineCount(used.get()), TextBlock_LineCount(fresh.get())) << round;
    }
}

TEST(TextBlock, PrintCutsAt511AndRefusesImpossiblePlaces) {
    auto block = MakeBlock(0);
    const std::string long_text(2000, 'z');
    ASSERT_EQ(TextBlock_Print(block.get(), 0, 0, 0, "%s", long_text.c_str()), 0);
    // The formatted text is cut without an error: the call returned 0 although most of the 2000
    // characters are gone.
    EXPECT_EQ(block->rows[0][0].size(), static_cast<std::size_t>(kBlockPrintMax));

    struct Row {
        const char* name;
        int column, row, line;
        StatusCode expected;
    };
    // The limits apply to the end of the text, not just its start: one character at kBlockLineMax
    // - 1 fills the line exactly, and at kBlockLineMax it is refused. For the huge column, adding
    // the length in an int would overflow, so the check must not depend on such a sum.
    const Row rows[] = {
        {"negative row", 0, -1, 0, kStatusBadArgument},
        {"negative line", 0, 0, -1, kStatusBadArgument},
        {"row far beyond any page", 0, kBlockIndexMax + 1, 0, kStatusBadArgument},
        {"line far beyond any page", 0, 0, kBlockIndexMax + 1, kStatusBadArgument},
        {"column past the longest line", kBlockLineMax, 0, 0, kStatusBadArgument},
        {"largest column that still fits", kBlockLineMax - 1, 0, 1, kStatusOk},
        {"huge column does not wrap", 2147483647, 0, 0, kStatusBadArgument},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TextBlock_Print(block.get(), row.column, row.row, row.line, "%s", "x"),
                  row.expected)
            << row.name;
    }
    // The accepted prints went to row 0, so a second row could only come from a refused one that
    // had created its place before failing.
    EXPECT_EQ(block->rows.size(), 1u) << "refused prints add no rows";
    EXPECT_EQ(block->rows[0][1].size(), static_cast<std::size_t>(kBlockLineMax));
    EXPECT_EQ(TextBlock_Print(nullptr, 0, 0, 0, "%s", "x"), kStatusBadArgument);
}

TEST(TextBlock, MergeStacksNonEmptyRowsFromTheTop) {
    // Left group: rows 0 and 2 hold text, row 1 is empty and takes no row.
    auto left = MakeBlock(0);
    // In the merge rows are matched by their order among the non-empty ones, not by their index:
    // row 2 of this block lands in row 1 of the head.
    ASSERT_EQ(TextBlock_Print(left.get(), 0, 0, 0, "%s", "Date of Death:"), 0);
    ASSERT_EQ(TextBlock_Print(left.get(), 0, 2, 0, "%s", "Printed:"), 0);
    ASSERT_EQ(TextBlock_Print(left.get(), 0, 2, 1, "%s", "By:"), 0);
    // Right group, already at its columns; blanks must not erase the left group.
    auto right = MakeBlock(0);
    // Merging does not shift columns, so a group that belongs on the right has to be printed at
    // its final column beforehand.
    ASSERT_EQ(TextBlock_Print(right.get(), 20, 0, 0, "%s", "Report: Estate"), 0);
    ASSERT_EQ(TextBlock_Print(right.get(), 20, 1, 0, "%s", "Page 1"), 0);
    ASSERT_EQ(TextBlock_Print(right.get(), 20, 1, 1, "%s", "of 3"), 0);

    auto head = MakeBlock(1);
    ASSERT_EQ(TextBlock_Merge(head.get(), left.get()), 0);
    ASSERT_EQ(TextBlock_Merge(head.get(), right.get()), 0);
    ASSERT_EQ(head->rows.size(), 2u);
    ASSERT_EQ(head->rows[0].size(), 1u);
    ASSERT_EQ(head->rows[1].size(), 2u);
    // "Date of Death:" has 14 characters; the blanks up to column 20 in the right group leave it
    // standing.
    EXPECT_EQ(head->rows[0][0], "Date of Death:      Report: Estate");
    EXPECT_EQ(head->rows[1][0], "Printed:            Page 1");
    EXPECT_EQ(head->rows[1][1], "By:                 of 3");
    // One line in the first row and two in the second, plus the head's own spacing of 1. The
    // merged blocks bring no spacing along.
    EXPECT_EQ(TextBlock_LineCount(head.get()), 3 + 1);

    // Merging a block into itself overprints each line with itself.
    ASSERT_EQ(TextBlock_Merge(head.get(), head.get()), 0);
    EXPECT_EQ(head->rows[1][1], "By:                 of 3");
}

TEST(TextPage, CreateClampsSizesAndMargins) {
    struct Row {
        const char* name;
        int width, lines, left, right, top, bottom;
        int want_width, want_lines, want_left, want_right, want_top, want_bottom;
    };
    // The left and top margins are clamped first, and the right and bottom ones get what remains.
    // With a width of 20 and margins of 15 and 15, the left keeps 15 and the right shrinks to 5;
    // with 10 lines and margins of 8 and 8, the bottom shrinks to 2.
    const Row rows[] = {
        {"bill page", 80, 66, 4, 4, 4, 4, 80, 66, 4, 4, 4, 4},
        {"too wide", 600, 10, 0, 0, 0, 0, 512, 10, 0, 0, 0, 0},
        {"widest allowed", 512, 1, 0, 0, 0, 0, 512, 1, 0, 0, 0, 0},
        {"margins wider than page", 20, 10, 15, 15, 0, 0, 20, 10, 15, 5, 0, 0},
        {"left margin beyond page", 20, 10, 30, 2, 0, 0, 20, 10, 20, 0, 0, 0},
        {"margins taller than page", 20, 10, 0, 0, 8, 8, 20, 10, 0, 0, 8, 2},
        {"negative values", -5, -3, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        auto page = MakePage(row.width, row.lines, row.left, row.right, row.top, row.bottom);
        ASSERT_TRUE(page) << row.name;
        EXPECT_EQ(page->width, row.want_width) << row.name;
        EXPECT_EQ(page->line_count, row.want_lines) << row.name;
        EXPECT_EQ(page->left_margin, row.want_left) << row.name;
        EXPECT_EQ(page->right_margin, row.want_right) << row.name;
        EXPECT_EQ(page->top_margin, row.want_top) << row.name;
        EXPECT_EQ(page->bottom_margin, row.want_bottom) << row.name;
        ASSERT_EQ(page->lines.size(), static_cast<std::size_t>(row.want_lines)) << row.name;
        // A new page consists of full-width blank lines, so placing text can replace characters
        // without lengthening a line.
        for (const std::string& line : page->lines) {
            EXPECT_EQ(line, std::string(static_cast<std::size_t>(row.want_width), ' ')) << row.name;
        }
        // The rule spans the usable width, 80 - 4 - 4 = 72 for the bill page, and is empty when
        // the margins take up the whole width.
        const std::string rule = Page_RuleLine(page.get());
        EXPECT_EQ(rule.size(),
                  static_cast<std::size_t>(row.want_width - row.want_left - row.want_right))
            << row.name;
        EXPECT_EQ(rule.find_first_not_of('-'), std::string::npos) << row.name;
    }
    EXPECT_EQ(Page_Create(nullptr, 80, 66, 0, 4, 4, 4, 4, nullptr), kStatusBadArgument);
    EXPECT_STREQ(Page_RuleLine(nullptr), "");
}

TEST(TextPage, SeventyLineBlockFillsTheFiftyEightUsableLines) {
    // 66 lines less two margins of 4 leave 58 usable lines, so 12 of the 70 lines printed below
    // have no place.
    auto page = MakePage(80, 66, 4, 4, 4, 4);
    auto block = MakeBlock(3);
    for (int i = 0; i < 70; ++i) ASSERT_EQ(TextBlock_Print(block.get(), 0, 0, i, "L%02d", i), 0);
    int position = 0;
    // A limit of -1 means no limit. Lines that do not fit are dropped, and the call still reports
    // success.
    ASSERT_EQ(Page_PutBlock(page.get(), &position, block.get(), -1), 0);
    EXPECT_EQ(position, 58 + 3) << "58 lines placed, then the spacing";
    const std::string blank(80, ' ');
    for (int i = 0; i < 66; ++i) {
        std::string expected = blank;
        if (i >= 4 && i < 62) {
            char label[16];
            std::snprintf(label, sizeof label, "L%02d", i - 4);
            expected.replace(4, 3, label);
        }
        EXPECT_EQ(page->lines[static_cast<std::size_t>(i)], expected) << "page line " << i;
    }
}

TEST(TextPage, PutBlockHonoursLimitPositionAndWidth) {
    struct Row {
        const char* name;
        int start;
        int limit;
        int want_position;
        std::vector<std::string> want_usable;  // the 4 usable lines' 6 usable characters
    };
    // A block of three lines, spacing 1, the middle one longer than the usable width.
    const Row rows[] = {
        {"all lines", 0, -1, 4, {"one   ", "twotwo", "3     ", "      "}},
        {"limit two", 0, 2, 3, {"one   ", "twotwo", "      ", "      "}},
        {"limit zero places nothing", 1, 0, 2, {"      ", "      ", "      ", "      "}},
        {"runs off the bottom", 2, -1, 5, {"      ", "      ", "one   ", "twotwo"}},
        {"start below the area skips all", 9, -1, 10, {"      ", "      ", "      ", "      "}},
        {"negative start skips all", -1, -1, 0, {"      ", "      ", "      ", "      "}},
    };
    for (const Row& row : rows) {
        // Ten columns less margins of 2 and 2 leave 6 usable characters, and six lines less 1 and
        // 1 leave 4. "twotwoTWO" is therefore cut after its sixth character.
        auto page = MakePage(10, 6, 2, 2, 1, 1);
        auto block = MakeBlock(1);
        ASSERT_EQ(TextBlock_Print(block.get(), 0, 0, 0, "%s", "one"), 0);
        ASSERT_EQ(TextBlock_Print(block.get(), 0, 0, 1, "%s", "twotwoTWO"), 0);
        ASSERT_EQ(TextBlock_Print(block.get(), 0, 1, 0, "%s", "3"), 0);
        int position = row.start;
        ASSERT_EQ(Page_PutBlock(page.get(), &position, block.get(), row.limit), 0) << row.name;
        EXPECT_EQ(position, row.want_position) << row.name;
        // Both margins stay blank even for a start above or below the usable area; nothing spills
        // into them.
        EXPECT_EQ(page->lines[0], std::string(10, ' ')) << row.name << ": top margin";
        EXPECT_EQ(page->lines[5], std::string(10, ' ')) << row.name << ": bottom margin";
        for (int i = 0; i < 4; ++i) {
            const std::string expected = "  " + row.want_usable[static_cast<std::size_t>(i)] + "  ";
            EXPECT_EQ(page->lines[static_cast<std::size_t>(i + 1)], expected)
                << row.name << ": usable line " << i;
        }
    }
}

TEST(TextPage, GoldenPageWithHeadingBodyAndFooter) {
    auto page = MakePage(24, 9, 2, 2, 1, 1, "DRAFT");
    auto heading = MakeBlock(1);
    ASSERT_EQ(TextBlock_Print(heading.get(), 5, 0, 0, "%s", "Holdings"), 0);
    ASSERT_EQ(TextBlock_Print(heading.get(), 5, 0, 1, "%s", "--------"), 0);
    auto body = MakeBlock(0);
    ASSERT_EQ(TextBlock_Print(body.get(), 0, 0, 0, "%s", "ABC Corp"), 0);
    ASSERT_EQ(TextBlock_Print(body.get(), 12, 0, 0, "$%7.2f", 12.5), 0);
    auto footer = MakeBlock(0);
    ASSERT_EQ(TextBlock_Print(footer.get(), 7, 0, 0, "Page %d", 1), 0);

    int position = 0;
    ASSERT_EQ(Page_PutBlock(page.get(), &position, heading.get(), -1), 0);
    ASSERT_EQ(Page_PutBlock(page.get(), &position, body.get(), -1), 0);
    // The heading takes two lines and one of spacing, and the body one line without spacing: 3 + 1
    // = 4.
    EXPECT_EQ(position, 4);
    int bottom = 9 - 1 - 1 - TextBlock_LineCount(footer.get());
    ASSERT_EQ(Page_PutBlock(page.get(), &bottom, footer.get(), -1), 0);

    // Block columns are shifted by the left margin of 2: the heading printed at column 5 starts at
    // 7, and the amount at column 12 starts at 14.
    const std::string expected =
        "                        \n"
        "       Holdings         \n"
        "       --------         \n"
        "                        \n"
        "  ABC Corp    $  12.50  \n"
        "                        \n"
        "                        \n"
        "         Page 1         \n"
        "                        \n";
    EXPECT_EQ(PageText(*page), expected);
    EXPECT_STREQ(page->watermark, "DRAFT");

    TextPage* copy = nullptr;
    ASSERT_EQ(Page_Copy(&copy, page.get()), 0);
    TextPagePtr owned_copy(copy);
    // Changes the original after copying, so a copy that shared its lines would show the '#'
    // characters.
    page->lines[4].assign(24, '#');
    EXPECT_EQ(PageText(*owned_copy), expected) << "a copy owns its lines";
    // This compares addresses, not texts: the copy takes over the pointer itself, so the watermark
    // text has to outlive both pages.
    EXPECT_EQ(owned_copy->watermark, page->watermark) << "the watermark pointer is shared";
}

TEST(TextPage, FreeNullsThePointers) {
    TextPage* page = nullptr;
    // Uses raw pointers because the free functions take the pointer's address in order to null it.
    ASSERT_EQ(Page_Create(&page, 10, 2, 1, 0, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(page->landscape, 1);
    EXPECT_EQ(Page_Free(&page), 0);
    EXPECT_EQ(page, nullptr);
    // Freeing an already nulled pointer succeeds and does nothing, so cleanup code may run twice.
    EXPECT_EQ(Page_Free(&page), 0);
    TextBlock* block = nullptr;
    ASSERT_EQ(TextBlock_Create(&block, -4), 0);
    EXPECT_EQ(TextBlock_LineCount(block), 0) << "negative spacing counts as 0";
    EXPECT_EQ(TextBlock_Free(&block), 0);
    EXPECT_EQ(block, nullptr);
}

}  // namespace
