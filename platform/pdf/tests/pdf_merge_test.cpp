/*
 * Checks the merge and the page count on small PDFs that MakePdf builds byte by byte, so no sample
 * files are needed. The fixture writes a one-page cover and a two-page report into a temporary
 * folder, and the tests read the results back through the page count and the text of each page.
 * The failure cases also compare the old output byte for byte.
 */
#include "platform/pdf/pdf_merge.h"

#include "testsupport/child_process.h"
#include "testsupport/pdf_text.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using qmk_test::ReadFile;
using qmk_test::WriteFile;

// A small but complete PDF: one page per text, each showing its text in Courier.
std::string MakePdf(const std::vector<std::string>& texts) {
    std::vector<std::string> objects;
    const int pages = static_cast<int>(texts.size());
    std::string kids;
    // Objects 1 to 3 are the catalog, the page tree and the font. Page i is then object 4 + 2i and
    // its content 5 + 2i, so two pages give "4 0 R 6 0 R ". The order of the push_back calls below
    // must match.
    for (int i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                      " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    for (int i = 0; i < pages; ++i) {
        // The text goes into a PDF string as it is, so it must not hold backslashes or unpaired
        // parentheses.
        const std::string content = "BT /F1 24 Tf 72 700 Td (" + texts[i] + ") Tj ET";
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << "
            "/Font << /F1 3 0 R >> >> /Contents " +
            std::to_string(5 + 2 * i) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                          content + "\nendstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so that it is the position of the object's "n 0
        // obj" line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[32];
        // A cross-reference entry must be exactly 20 bytes: ten digits, a space, five digits, a
        // space, the letter, and a space with the line break.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

class PdfMergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = qmk_test::MakeTempDir("pdf");
        cover_ = dir_ + "/cover.pdf";
        report_ = dir_ + "/report.pdf";
        WriteFile(cover_, MakePdf({"COVER"}));
        WriteFile(report_, MakePdf({"FIRST", "SECOND"}));
    }
    std::string dir_, cover_, report_;
};

TEST_F(PdfMergeTest, CoverComesFirstThenEveryReportPage) {
    const std::string out = dir_ + "/out.pdf";
    std::string message = "unchanged";
    ASSERT_EQ(plat::Pdf_MergeCover(cover_, report_, out, &message), 0);
    // A successful merge leaves the caller's message alone.
    EXPECT_EQ(message, "unchanged");
    EXPECT_EQ(plat::Pdf_CountPages(out), 3);
    const std::vector<std::string> expected = {"COVER", "FIRST", "SECOND"};
    EXPECT_EQ(qmk_test::PdfPageTexts(out), expected);
    // The inputs are read, not changed.
    EXPECT_EQ(plat::Pdf_CountPages(cover_), 1);
    EXPECT_EQ(plat::Pdf_CountPages(report_), 2);
}

TEST_F(PdfMergeTest, ReplacesAnExistingOutput) {
    const std::string out = dir_ + "/out.pdf";
    WriteFile(out, "old bytes");
    // Passing null for the message is allowed.
    ASSERT_EQ(plat::Pdf_MergeCover(cover_, report_, out, nullptr), 0);
    EXPECT_EQ(plat::Pdf_CountPages(out), 3);
}

TEST_F(PdfMergeTest, FailuresNameTheStepAndLeaveTheOldOutput) {
    const std::string damaged = dir_ + "/damaged.pdf";
    WriteFile(damaged, "this is not a PDF at all\n");
    struct Row {
        const char* name;
        std::string cover, report, out, message;
    } rows[] = {
        {"missing cover", dir_ + "/none.pdf", report_, dir_ + "/out.pdf",
         "Could not load cover page \"" + dir_ + "/none.pdf\" for merge"},
        {"damaged cover", damaged, report_, dir_ + "/out.pdf",
         "Could not load cover page \"" + damaged + "\" for merge"},
        {"missing report", cover_, dir_ + "/none.pdf", dir_ + "/out.pdf",
         "Could not load report for merge"},
        {"damaged report", cover_, damaged, dir_ + "/out.pdf", "Could not load report for merge"},
        {"no output folder", cover_, report_, dir_ + "/no/such/folder/out.pdf",
         "Could not save merged cover page and report"},
    };
    for (const Row& row : rows) {
        // Written anew for each row, so that one case cannot hide or cause the failure of the
        // next.
        WriteFile(dir_ + "/out.pdf", "previous report");
        std::string message;
        EXPECT_EQ(plat::Pdf_MergeCover(row.cover, row.report, row.out, &message), -2) << row.name;
        EXPECT_EQ(message, row.message) << row.name;
        EXPECT_EQ(ReadFile(dir_ + "/out.pdf"), "previous report") << row.name;
    }
}

TEST(PdfCountPages, UnreadableFilesCountMinusOne) {
    const std::string dir = qmk_test::MakeTempDir("count");
    WriteFile(dir + "/empty.pdf", "");
    WriteFile(dir + "/five.pdf", MakePdf({"a", "b", "c", "d", "e"}));
    // An empty file counts as unreadable, which gives -1 and not 0 pages.
    EXPECT_EQ(plat::Pdf_CountPages(dir + "/empty.pdf"), -1);
    EXPECT_EQ(plat::Pdf_CountPages(dir + "/missing.pdf"), -1);
    EXPECT_EQ(plat::Pdf_CountPages(dir + "/five.pdf"), 5);
}

}  // namespace
