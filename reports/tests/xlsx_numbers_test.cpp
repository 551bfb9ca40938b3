// The workbook's number pass: the shortest exact text of a number, and the sheet rewritten as it
// streams (a sheet of many chunks, cells cut between chunks) with every other cell and part kept.
#include "reports/xlsx_numbers.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "reports/tests/xlsx_reader.h"
#include "testsupport/test_env.h"

namespace {

// The text "%.*g" gives with the fewest of 15 to 17 digits that reads back as the value.
std::string PrintfShortest(double value) {
    // The longest result has 24 characters: a sign, 17 digits, a point and an exponent such as
    // e+308.
    char text[40];
    // 17 digits are enough to restore a finite double, so the loop ends with a text that reads
    // back. For 0.1 + 0.2, 15 and 16 digits both print 0.3, which is another double; 17 digits
    // give 0.30000000000000004.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

TEST(XlsxNumbers, ShortestTextIsTheFewestDigitsThatReadBack) {
    // The search starts at 15 digits, so 5e-324 comes out as 4.94065645841247e-324 although a
    // shorter text would read back. The rows also cover the change to exponent form, between
    // 0.0001 and 1e-05 and between 10000000000 and 1e+20.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.69, "0.69"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e10, "10000000000"},
        {1e20, "1e+20"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1234567890123456"},
        {-2.5, "-2.5"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {0.0, "0"},
        {1.0 / 3.0, "0.3333333333333333"},
        {5e-324, "4.94065645841247e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {10050.123456, "10050.123456"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Xlsx_ShortestText(c.value), c.text) << c.text;
        EXPECT_EQ(Xlsx_ShortestText(c.value), PrintfShortest(c.value)) << c.text;
    }
}

// A sheet of many chunks: numbers with 16-digit texts, strings, empty formatted cells.
std::string WriteBook(const std::string& path, int rows) {
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    for (int row = 0; row < rows; ++row) {
        const auto r = static_cast<lxw_row_t>(row);
        // Columns A and C hold the numbers, one without a format and one in bold; B holds strings
        // and D formatted blanks, which the rewrite must leave alone.
        worksheet_write_number(sheet, r, 0, 0.69 + row * 0.01, nullptr);
        worksheet_write_string(sheet, r, 1, ("lot " + std::to_string(row)).c_str(), nullptr);
        worksheet_write_number(sheet, r, 2, row / 7.0, bold);
        worksheet_write_blank(sheet, r, 3, bold);
    }
    // workbook_close writes the file and frees the workbook with its sheet and format, so none of
    // these pointers may be used afterwards. An empty path tells the caller that writing failed.
    return workbook_close(book) == LXW_NO_ERROR ? path : std::string();
}

TEST(XlsxNumbers, StreamedSheetShortensEveryNumberAndKeepsTheRest) {
    constexpr int kRows = 6000;  // about 600 kB of sheet XML: many chunks
    const std::string dir = qmk_test::MakeTempDir("xlsxnumbers");
    const std::string path = WriteBook(dir + "/book.xlsx", kRows);
    ASSERT_FALSE(path.empty());
    const xlsx_test::Book written = xlsx_test::ReadBook(path);
    ASSERT_TRUE(written.ok);
    // Guards the test's purpose: if WriteBook ever produced a small sheet, cells cut between
    // chunks would no longer be exercised.
    ASSERT_GT(written.sheet_xml.size(), 4u * 65536u);

    // Without shortening: the sheet passes through unchanged.
    ASSERT_TRUE(Xlsx_RewriteSheet(path, false));
    const xlsx_test::Book same = xlsx_test::ReadBook(path);
    ASSERT_TRUE(same.ok);
    EXPECT_EQ(same.sheet_xml, written.sheet_xml);
    EXPECT_EQ(same.workbook_xml, written.workbook_xml);

    // This works on the output of the pass above, which was just shown to be equal, so written
    // still serves as the baseline.
    ASSERT_TRUE(Xlsx_RewriteSheet(path, true));
    const xlsx_test::Book shortened = xlsx_test::ReadBook(path);
    ASSERT_TRUE(shortened.ok);
    EXPECT_EQ(shortened.workbook_xml, written.workbook_xml);
    // Equal counts, together with finding every old reference below, show that no cell was lost
    // and none was added.
    ASSERT_EQ(shortened.cells.size(), written.cells.size());
    int numbers = 0;
    for (const auto& [ref, cell] : written.cells) {
        const xlsx_test::Cell* now = shortened.At(ref);
        ASSERT_NE(now, nullptr) << ref;
        EXPECT_EQ(now->kind, cell.kind) << ref;
        EXPECT_EQ(now->format, cell.format) << ref;
        if (cell.kind != 'n') {
            EXPECT_EQ(now->text, cell.text) << ref;
            continue;
        }
        ++numbers;
        // The expected text starts from the number as the sheet held it, not from the double
        // computed in WriteBook, because writing may already have rounded it.
        const double value = std::strtod(cell.text.c_str(), nullptr);
        EXPECT_EQ(now->text, PrintfShortest(value)) << ref << " " << cell.text;
    }
    // Two number columns in 6000 rows make 12000; a lower count would mean that the reader took
    // numbers for another kind and skipped their check.
    EXPECT_EQ(numbers, 2 * kRows);
    EXPECT_EQ(shortened.At("A2")->text, "0.7");
}

TEST(XlsxNumbers, RewriteOfAMissingOrDamagedFileFailsAndKeepsIt) {
    const std::string dir = qmk_test::MakeTempDir("xlsxnumbersbad");
    EXPECT_FALSE(Xlsx_RewriteSheet(dir + "/missing.xlsx", true));
    const std::string bad = dir + "/bad.xlsx";
    qmk_test::WriteFile(bad, "not a workbook");
    // The rewrite replaces the file at the same path, so a failure must leave the original bytes
    // in place.
    EXPECT_FALSE(Xlsx_RewriteSheet(bad, true));
    EXPECT_EQ(qmk_test::ReadFile(bad), "not a workbook");
}

}  // namespace
