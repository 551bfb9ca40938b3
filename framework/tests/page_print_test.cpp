// Drawing text pages: the print font fills the printable area, lines go where the pitch puts
// them, and a watermark runs up to the right in light red; whole jobs end in PDF files.
#include "framework/page_print.h"

#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/text_page.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/print.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

namespace {

class PagePrintTest : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        ASSERT_EQ(Setting_Create(), 1);
        // The expected cell widths and ink positions depend on the font, so it is fixed here.
        ASSERT_EQ(Setting_SetString("Windows", "Font.Fixed.Name", "Courier New"), 1);
    }
    void TearDown() override {
        // The pages belong to the fixture, even those that a test also puts in a list. Page_Free
        // takes the address of the loop's copy; the vector is not read again afterwards.
        for (TextPage* page : pages_) (void)Page_Free(&page);
        Setting_FreeAll();
    }
    TextPage* Page(int width, int lines, const char* watermark = nullptr) {
        TextPage* page = nullptr;
        EXPECT_EQ(Page_Create(&page, width, lines, 0, 0, 0, 0, 0, watermark), 0);
        // Recorded so that TearDown can free the page even if the test ends early.
        pages_.push_back(page);
        return page;
    }
    std::vector<TextPage*> pages_;
};

TEST_F(PagePrintTest, FontFillsThePrintableArea) {
    // First row: 4800 / 80 gives a cell of 60, and 6400 / 66 a pitch of 96.97, cut to a height of
    // 96. Landscape: 6300 / 136 is cut to 46, so a line measures 136 * 46 = 6256, and half of the
    // 44 left over gives the offset 22. In the second row the spare 50 likewise gives 25.
    struct Row {
        const char* name;
        int width, lines, area_w, area_h;
        int height, cell, measured, left;
        double pitch;
    } rows[] = {
        {"80 x 66 on 4800 x 6400", 80, 66, 4800, 6400, 96, 60, 4800, 0, 96.97},
        {"wider area centres the lines", 80, 66, 4850, 6400, 96, 60, 4800, 25, 96.97},
        {"136 x 55 landscape", 136, 55, 6300, 4800, 87, 46, 6256, 22, 87.27},
    };
    // The painter merely needs some device to work on; the area to fill is passed as numbers and
    // has nothing to do with these 8 pixels.
    QImage device(8, 8, QImage::Format_RGB32);
    for (const Row& row : rows) {
        TextPage* page = Page(row.width, row.lines);
        // Gives the page a line that uses its full width.
        page->lines[0].assign(row.width, 'W');
        QPainter painter(&device);
        CPagePrinter printer;
        printer.MakeFont(painter, row.area_w, row.area_h, *page);
        EXPECT_EQ(printer.FontHeight(), row.height) << row.name;
        EXPECT_EQ(printer.FontCellWidth(), row.cell) << row.name;
        EXPECT_EQ(printer.MeasuredWidth(), row.measured) << row.name;
        EXPECT_EQ(printer.LeftOffset(), row.left) << row.name;
        EXPECT_EQ(printer.TopOffset(), 0) << row.name;
        // The pitch keeps its fraction, unlike the font height. Stepping by 96 instead of 96.97
        // would leave the 66 lines about 64 units short of the area's foot.
        EXPECT_NEAR(printer.LinePitch(), row.pitch, 0.01) << row.name;
    }
}

// Dark (text) and light-red (watermark) pixels of a drawn page.
struct Ink {
    std::vector<int> dark_rows;  // rows with black text
    int red = 0;
    QPoint lowest_red{-1, -1};
    // The start values lie outside any image, so the first red pixel found replaces both this and
    // the one above.
    QPoint highest_red{-1, 1 << 30};
};

// Rows are read from the top and pixels from the left, and comparisons are strict. Each red
// extreme is therefore the leftmost red pixel of its row.
Ink Scan(const QImage& image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        bool dark_row = false;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 100 && c.green() < 100 && c.blue() < 100) dark_row = true;
            // Light red means strong red with green and blue in the middle and nearly equal. A
            // pixel of 255, 160, 160 counts; white fails on green at 255, and black and mid-grey
            // fail on red.
            if (c.red() > 230 && c.green() > 130 && c.green() < 200 &&
                std::abs(c.green() - c.blue()) < 12) {
                ++ink.red;
                if (y > ink.lowest_red.y()) ink.lowest_red = QPoint(x, y);
                if (y < ink.highest_red.y()) ink.highest_red = QPoint(x, y);
            }
        }
        if (dark_row) ink.dark_rows.push_back(y);
    }
    return ink;
}

QImage Draw(const TextPage& page, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has undefined contents, and stray dark pixels would be counted as ink.
    image.fill(Qt::white);
    QPainter painter(&image);
    CPagePrinter printer;
    printer.DrawPage(painter, w, h, page, page);
    return image;
}

TEST_F(PagePrintTest, LinesGoWhereThePitchPutsThem) {
    TextPage* page = Page(20, 10);
    page->lines[0].replace(0, 5, "XXXXX");
    page->lines[9].replace(0, 5, "XXXXX");
    const Ink ink = Scan(Draw(*page, 400, 1000));  // pitch 100
    ASSERT_FALSE(ink.dark_rows.empty());
    EXPECT_LT(ink.dark_rows.front(), 100) << "line 0 in the first band";
    EXPECT_GE(ink.dark_rows.back(), 900) << "line 9 in the last band";
    for (int y : ink.dark_rows) EXPECT_TRUE(y < 100 || y >= 900) << "ink at row " << y;
    EXPECT_EQ(ink.red, 0) << "no watermark without its text";
}

TEST_F(PagePrintTest, WatermarkRunsUpToTheRightFromFourSeventhsDown) {
    TextPage* page = Page(20, 10, "DRAFT COPY");
    const int w = 800;
    const int h = 1000;
    const Ink ink = Scan(Draw(*page, w, h));
    // Without any red the extremes would keep their start values and the checks below would mean
    // nothing.
    ASSERT_GT(ink.red, 100);
    EXPECT_LT(ink.highest_red.y(), ink.lowest_red.y());
    EXPECT_GT(ink.highest_red.x(), ink.lowest_red.x()) << "rises to the right";
    // The text starts at y = h / 1.75 (its top-left corner), so its lowest ink lies just below.
    EXPECT_NEAR(ink.lowest_red.y(), h / 1.75, h / 20.0 * 1.5);
    EXPECT_LT(ink.highest_red.y(), h / 1.75);
}

TEST_F(PagePrintTest, JobsOnThePdfPrinter) {
    const std::string dir = qmk_test::MakeTempDir("pdfjob");
    List* list = nullptr;
    ASSERT_EQ(List_Create(&list), 1);
    plat::PrinterDevice device;
    ASSERT_EQ(plat::Printer_GetDevice(plat::kPdfPrinterName, &device), 1);
    CPagePrinter printer;
    std::string error;
    device.output_file = dir + "/empty.pdf";
    // An empty list has an answer of its own, -202, although the output path is usable.
    EXPECT_EQ(PagePrint_Run(list, device, "doc", printer, &error), -202);
    List_Append(list, Page(80, 66));
    device.output_file = dir + "/missing/folder.pdf";
    // The folder does not exist, so the job cannot start; this failure also fills in the error
    // text.
    EXPECT_EQ(PagePrint_Run(list, device, "doc", printer, &error), -2);
    EXPECT_FALSE(error.empty());
    device.output_file = dir + "/one.pdf";
    // The same printer object is used after two failed runs, so neither may leave it in a state
    // that stops a later job.
    EXPECT_EQ(PagePrint_Run(list, device, "doc", printer, &error), 0);
    EXPECT_FALSE(qmk_test::ReadFile(dir + "/one.pdf").empty());
    EXPECT_FALSE(printer.HasFont()) << "the font ends with the job";
    // Frees the list alone; its page is still in pages_ and goes in TearDown.
    List_Free(&list);
}

}  // namespace
