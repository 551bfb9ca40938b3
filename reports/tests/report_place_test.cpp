// Placing layout items into blocks: columns, rows, formats that do not fit, word wrap and the
// research placer's alignments.
#include "reports/report_place.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/settings.h"
#include "foundation/text_page.h"

namespace {

// Items are described by settings in the section "Report.Tiny", which matches layout_.driver; a
// test sets them, places texts or numbers into block_, and compares the block's rows with the
// expected lines.
class ReportPlace : public ::testing::Test {
protected:
    // Table tests also call this by hand after TearDown for each row, so it has to build
    // everything anew: empty settings, the page measures and a new block.
    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        // A 40-column page with one-column margins: 38 usable columns.
        Set("Page.Width", "40");
        Set("Margin.Left", "1");
        Set("Margin.Right", "1");
        layout_.driver = "Tiny";
        layout_.type = kReportDeath;
        ASSERT_EQ(TextBlock_Create(&block_, 0), kStatusOk);
    }
    void TearDown() override {
        (void)TextBlock_Free(&block_);
        Setting_FreeAll();
    }
    // A failed ASSERT_EQ in a helper returns from the helper alone; the test is marked failed but
    // goes on.
    static void Set(const char* key, const char* value) {
        ASSERT_EQ(Setting_SetString("Report.Tiny", key, value), 1);
    }
    // A null argument leaves that setting out altogether, which is how a test gets a key with no
    // column or no format.
    static void Item(const char* key, const char* x, const char* y, const char* format) {
        const std::string k = key;
        if (x) Set((k + ".X").c_str(), x);
        if (y) Set((k + ".Y").c_str(), y);
        if (format) Set((k + ".Format").c_str(), format);
    }
    // The block's lines, row by row.
    std::vector<std::string> Lines() const {
        // Flattening drops the row boundaries, so this shows the order of lines but not which row
        // holds them; a test that cares about rows compares block_->rows itself.
        std::vector<std::string> out;
        for (const auto& row : block_->rows)
            for (const std::string& line : row) out.push_back(line);
        return out;
    }

    ReportLayout layout_;
    TextBlock* block_ = nullptr;
};

// Alignment works on the 38 usable columns: "abcd" centred starts at (38 - 4) / 2 = 17 and
// right-aligned at 38 - 4 = 34. The words are accepted in mixed case. Texts of 42 and 40
// characters would get a negative start, so they begin at column 0 and are not cut.
TEST_F(ReportPlace, ColumnsByNumberCenterAndRight) {
    struct Row {
        const char* x;
        const char* text;
        std::string line;
    } rows[] = {
        {"3", "abc", "   abc"},
        {"Center", "abcd", std::string(17, ' ') + "abcd"},
        {"right", "abcd", std::string(34, ' ') + "abcd"},
        // Wider than the usable width: from column 0, whole.
        {"center", "0123456789012345678901234567890123456789xy",
         "0123456789012345678901234567890123456789xy"},
        {"RIGHT", "0123456789012345678901234567890123456789",
         "0123456789012345678901234567890123456789"},
    };
    for (const Row& row : rows) {
        // A new block per row keeps the line of the previous row out of the comparison.
        TearDown();
        SetUp();
        Item("K", row.x, "0", nullptr);
        ASSERT_EQ(Report_PlaceField(block_, layout_, "K", 0, {row.text}), kStatusOk);
        EXPECT_EQ(Lines(), std::vector<std::string>{row.line}) << row.x;
    }
}

// An item is hidden by the column "None" or by having no column setting, even with a valid row and
// format. That is a normal outcome: the status stays kStatusOk and the block gets no line, for
// numbers as for texts.
TEST_F(ReportPlace, NoneOrMissingColumnPlacesNothing) {
    Item("A", "None", "0", "%s");
    Item("B", nullptr, "0", "%s");
    EXPECT_EQ(Report_PlaceField(block_, layout_, "A", 0, {"x"}), kStatusOk);
    EXPECT_EQ(Report_PlaceField(block_, layout_, "B", 0, {"x"}), kStatusOk);
    EXPECT_EQ(Report_PlaceNumber(block_, layout_, "A", 0, 7), kStatusOk);
    EXPECT_TRUE(Lines().empty());
}

// Rows are kept in tenths so that an item can go between two lines: "1", "1.5" and "2" become 10,
// 15 and 20. "val" and "acc" stand for rows held in the layout, here 30 for the value. The keys
// are placed out of order on purpose, because the row decides the position and not the order of
// the calls.
TEST_F(ReportPlace, RowsInTenthsOrderTheItems) {
    Item("One", "0", "1", nullptr);
    Item("Two", "0", "2", nullptr);
    Item("Half", "0", "1.5", nullptr);
    Item("Value", "0", "Val", nullptr);
    Item("Accrual", "0", "acc", nullptr);
    layout_.value_row = 30;
    for (const char* key : {"Accrual", "Two", "Value", "Half", "One"})
        ASSERT_EQ(Report_PlaceField(block_, layout_, key, 0, {key}), kStatusOk);
    // No accrual row yet: one line below the value row.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"One", "Half", "Two", "Value", "Accrual"}));

    TearDown();
    SetUp();
    Item("Value", "0", "val", nullptr);
    Item("Accrual", "0", "ACC", nullptr);
    layout_.value_row = 30;
    // With an accrual row of its own, 20, the accrual line sorts above the value at 30 although it
    // is placed second.
    layout_.accrual_row = 20;
    ASSERT_EQ(Report_PlaceField(block_, layout_, "Value", 0, {"v"}), kStatusOk);
    ASSERT_EQ(Report_PlaceField(block_, layout_, "Accrual", 0, {"a"}), kStatusOk);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "v"}));
}

// A format is used when its conversions can be served by the arguments. A number needs exactly one
// %d, with a width allowed; a second %d, %ld, %n or no conversion at all prints the bare 12. Texts
// may use fewer conversions than arguments, as "<%-3s>" does, but three %s for two texts, or %*
// which takes an int, print the first text alone.
TEST_F(ReportPlace, FormatsThatDoNotFitTheirArgumentsArePrintedPlain) {
    struct Row {
        const char* format;
        bool number;
        std::string line;
    } rows[] = {
        {"%4d)", true, "  12)"},    {"%s", true, "12"},       {"%d %d", true, "12"},
        {"%ld", true, "12"},        {"%n", true, "12"},       {"Page", true, "12"},
        {"%s: %s", false, "a: b"},  {"%s %s %s", false, "a"}, {"%d", false, "a"},
        {"<%-3s>", false, "<a  >"}, {"%*s", false, "a"},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        Item("K", "0", "0", row.format);
        if (row.number)
            ASSERT_EQ(Report_PlaceNumber(block_, layout_, "K", 0, 12), kStatusOk);
        else
            ASSERT_EQ(Report_PlaceField(block_, layout_, "K", 0, {"a", "b"}), kStatusOk);
        EXPECT_EQ(Lines(), std::vector<std::string>{row.line}) << row.format;
    }
}

// The cut falls on the last blank at or before the width, and that blank is dropped: in "ab cd
// efgh" with width 6 it is index 5, giving "ab cd" and "efgh". Without such a blank the word is
// split after width characters, so "abcdefghij k" with width 4 gives "abcd", "efgh" and "ij k". A
// newline starts a new line before any wrapping.
TEST_F(ReportPlace, WrapCutsAtTheLastBlankOrAfterTheWidth) {
    Item("T", "0", "0", nullptr);
    struct Row {
        const char* name;
        int width;
        const char* text;
        std::vector<std::string> lines;
    } rows[] = {
        {"blank at the width", 5, "abcde fgh", {"abcde", "fgh"}},
        {"last blank inside", 6, "ab cd efgh", {"ab cd", "efgh"}},
        {"word longer than the width", 4, "abcdefghij k", {"abcd", "efgh", "ij k"}},
        {"a leading blank is not a cut", 3, " abcdef", {" ab", "cde", "f"}},
        {"paragraphs", 10, "one\ntwo three four", {"one", "two three", "four"}},
        {"width below 1 counts as 1", 0, "ab", {"a", "b"}},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        Item("T", "0", "0", nullptr);
        // The result is the number of lines placed, which tells a caller how far the text reaches.
        EXPECT_EQ(Report_PlaceText(block_, layout_, "T", 0, row.width, row.text),
                  static_cast<int>(row.lines.size()))
            << row.name;
        EXPECT_EQ(Lines(), row.lines) << row.name;
    }
    // A null text counts as no lines, not as an error.
    EXPECT_EQ(Report_PlaceText(block_, layout_, "T", 0, 5, nullptr), 0);
}

// The number after the semicolon is the width to align in: "ab" centred in 10 starts at (10 - 2) /
// 2 = 4, "abc" right-aligned at 10 - 3 = 7. Lines are aligned one by one after the text is
// formatted and split, and a leading newline keeps its empty line.
TEST_F(ReportPlace, PutLinesAlignsAndWrapsCentredLines) {
    ASSERT_EQ(Report_PutLines(block_, "center;10", 0, "\n%s", "ab"), kStatusOk);
    ASSERT_EQ(Report_PutLines(block_, "right;10", 1, "%s\n%s", "abc", "x"), kStatusOk);
    ASSERT_EQ(Report_PutLines(block_, "4", 2, "%d", 42), kStatusOk);
    // Wrapping comes before centring, so the pieces get different starts: "aaaa bbbb" 0, "cccc" 3,
    // and the twelve letters split into ten at 0 and two at 4.
    ASSERT_EQ(Report_PutLines(block_, "center;10", 3, "%s", "aaaa bbbb cccc dddddddddddd"),
              kStatusOk);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"", "    ab", "       abc", "         x", "    42",
                                                 "aaaa bbbb", "   cccc", "dddddddddd", "    dd"}));
    EXPECT_EQ(Report_PutLines(nullptr, "0", 0, "%s", "x"), kStatusBadArgument);
}

}  // namespace

namespace {

// An amount is never cut or overprinted: wider than its place (or than the room to the right
// margin) it grows to the left over blanks; where text stands there it shows a run of "#" over
// its place; laid over a text it clears its place. A text that is no amount stays as placed.
TEST_F(ReportPlace, AmountsStayWholeAndApartFromWhatTheLineHolds) {
    // The room is the width of the amount's place, 0 when none is given. A 17-character amount at
    // column 20 with room 12 keeps its right edge at 32 and starts at 15; one of 14 at column 30
    // would pass the margin at 38, so it starts at 24. If text is in the way, the amount goes one
    // blank after it, and if it would not fit there before 38, onto a line below at its own
    // column.
    const struct Row {
        const char* name;
        const char* before;  // already on the line, from column 0
        const char* x;
        const char* text;
        int room;
        std::vector<std::string> lines;
    } rows[] = {
        {"fits its place", "", "20", "    1,234.50", 12, {std::string(24, ' ') + "1,234.50"}},
        {"wider than its place: grows left",
         "",
         "20",
         "12,345,678,901.23",
         12,
         {std::string(15, ' ') + "12,345,678,901.23"}},
        {"past the right margin: ends at it",
         "",
         "30",
         "374,375,000.00",
         0,
         {std::string(24, ' ') + "374,375,000.00"}},
        {"no blanks to grow over and no room after: a line of its own below",
         "abcdefghijklmnopqrstuv",
         "20",
         "12,345,678,901.23",
         12,
         {"abcdefghijklmnopqrstuv", std::string(15, ' ') + "12,345,678,901.23"}},
        {"over a text: the amount moves to the next free place",
         "P 03/20/24",
         "2",
         "+0.690000",
         9,
         {"P 03/20/24 +0.690000"}},
        {"touching a text: one blank kept", "P 03/20/24", "10", "5.00", 0, {"P 03/20/24 5.00"}},
        {"the close runs into the income: the close moves on, the date stays",
         "                 1,000,000,000.00",
         "0",
         "01/02/2024     246.68910",
         0,
         {"01/02/2024       1,000,000,000.00", "               246.68910"}},
        {"an amount of a padded template moves alone",
         "            99",
         "0",
         "Fact: 0.5    12.25",
         0,
         {"Fact: 0.5   99 12.25"}},
        {"a sign stays with its amount",
         "P 03/20/24",
         "2",
         "+    0.69",
         9,
         {"P 03/20/24 +    0.69"}},
        {"a text wider than its place stays",
         "",
         "30",
         "Bond matured; valued at par",
         0,
         {std::string(30, ' ') + "Bond matured; valued at par"}},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        Item("K", row.x, "0", "%s");
        Item("B", "0", "0", "%s");
        // The earlier text goes in first, because the later call is the one that has to find a
        // free place around what the line already holds.
        if (*row.before) {
            ASSERT_EQ(Report_PlaceField(block_, layout_, "B", 0, {row.before}), kStatusOk);
        }
        ASSERT_EQ(Report_PlaceField(block_, layout_, "K", 0, {row.text}, row.room), kStatusOk);
        EXPECT_EQ(Lines(), row.lines) << row.name;
    }
    // A template's room counts its literal characters too: "+" and an 11-wide field make 12. With
    // a second field that has no width the result is 0, as for a text without a place of its own.
    EXPECT_EQ(Report_TemplateRoom("+{%11s|Divi.Adj.Adj}"), 12);
    EXPECT_EQ(Report_TemplateRoom("{%13s|Price.Val}"), 13);
    EXPECT_EQ(Report_TemplateRoom("{Last.Date} {%11s|Last.Low}"), 0);
}

// A key read once (and the page width read once) places every text as the key named each time:
// columns, rows by tenths, the value and accrual lines, formats that fit or not, and amounts.
TEST_F(ReportPlace, KeyReadOncePlacesAsTheNamedKey) {
    // The rows pair column words, row words and fitting or unfitting formats, so that a difference
    // between the two ways of reading a key shows up in at least one of them.
    const struct Row {
        const char* x;
        const char* y;
        const char* format;  // null: none
        const char* text;
        int room;
    } rows[] = {
        {"3", "0", nullptr, "abc", 0},
        {"center", "1.5", "%s", "abcd", 0},
        {"right", "2", "<%-6s>", "ab", 0},
        {"0", "val", "%s %s", "two", 0},
        {"4", "ACC", "%d", "plain", 0},
        {"20", "0", "%s", "12,345,678,901.23", 12},
        {"30", "0", "%12s", "374,375,000.00", 0},
        {"none", "0", "%s", "hidden", 0},
        {"2", "0", nullptr, "+0.690000", 9},
    };
    // With the value at 30, the accrual row lies once far below it (400) and once above it (20),
    // covering both orders.
    for (const int accrual_row : {400, 20}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.x) + " " + row.y + " " + row.text);
            std::vector<std::vector<std::string>> placed[2];
            for (int way = 0; way < 2; ++way) {
                TearDown();
                SetUp();
                Item("K", row.x, row.y, row.format);
                Item("B", "0", "0", "%s");
                layout_.value_row = 30;
                layout_.accrual_row = accrual_row;
                // This text sits on row 0, so items that share the row also go through the search
                // for a free place.
                ASSERT_EQ(Report_PlaceField(block_, layout_, "B", 0, {"P 03/20/24"}), kStatusOk);
                if (way == 0) {
                    ASSERT_EQ(Report_PlaceField(block_, layout_, "K", 0, {row.text}, row.room),
                              kStatusOk);
                } else {
                    // The width is read into a copy, which leaves layout_ as the named calls use
                    // it. The settings must be in place by now, since the key takes its column,
                    // row and format here.
                    ReportLayout read = layout_;
                    Report_ReadPageWidth(&read);
                    const ReportKey key = Report_ReadKey(read, "K");
                    ASSERT_EQ(Report_PlaceAtKey(block_, read, key, 0, row.text, row.room),
                              kStatusOk);
                }
                placed[way] = block_->rows;
            }
            // Whole rows are compared, so a right text on a wrong row fails too. The check for
            // content below keeps two empty blocks from passing as equal.
            EXPECT_EQ(placed[1], placed[0]);
            EXPECT_FALSE(placed[0].empty());
        }
    }
    // A whole number at a key read once, by Report_PlaceNumber's format rule.
    for (const char* format : {"%4d)", "%s", "%d %d", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(format ? format : "(none)");
        std::vector<std::vector<std::string>> placed[2];
        for (int way = 0; way < 2; ++way) {
            TearDown();
            SetUp();
            Item("N", "right", "1", format);
            if (way == 0) {
                ASSERT_EQ(Report_PlaceNumber(block_, layout_, "N", 0, 12), kStatusOk);
            } else {
                ReportLayout read = layout_;
                Report_ReadPageWidth(&read);
                // The last argument marks the key as one for a number, to go with
                // Report_PlaceNumberAtKey; the text keys above leave it out.
                const ReportKey key = Report_ReadKey(read, "N", true);
                ASSERT_EQ(Report_PlaceNumberAtKey(block_, read, key, 0, 12), kStatusOk);
            }
            placed[way] = block_->rows;
        }
        EXPECT_EQ(placed[1], placed[0]);
        EXPECT_FALSE(placed[0].empty());
    }
}

}  // namespace
