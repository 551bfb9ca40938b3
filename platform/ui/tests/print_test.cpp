// Printers and print jobs: the always-present PDF printer, and jobs that write PDF files
// only when they finish.
#include "platform/ui/print.h"

#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/child_process.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <dirent.h>

#include <string>
#include <vector>

namespace {

// "Pages:" of pdfinfo, or -1.
int PdfPages(const std::string& path) {
    qmk_test::ChildProcess info;
    // A pdfinfo that cannot be started gives -1, which matches no page count a test expects.
    if (!info.Start({"pdfinfo", path})) return -1;
    int pages = -1;
    // The first empty string ends the reading, whether or not a page count was seen.
    for (std::string line = info.ReadLine(120000); !line.empty(); line = info.ReadLine(120000)) {
        // Searching backwards from position 0 tests for a prefix, and stoi skips the blanks before
        // the number.
        if (line.rfind("Pages:", 0) == 0) pages = std::stoi(line.substr(6));
    }
    info.Wait(120000);
    return pages;
}

// A folder that cannot be opened gives the same empty list as an empty one. The order is whatever
// readdir delivers, which does not matter to callers expecting a single name.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    for (dirent* entry = readdir(dir); entry; entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

// Starts from the device the lookup fills in, then sets the target file and orientation. An empty
// file name is accepted here; a job on such a device fails to start.
plat::PrinterDevice PdfDevice(const std::string& file, bool landscape = false) {
    plat::PrinterDevice device;
    EXPECT_EQ(plat::Printer_GetDevice(plat::kPdfPrinterName, &device), 1);
    device.output_file = file;
    device.landscape = landscape;
    return device;
}

TEST(Printers, ThePdfPrinterIsAlwaysListedFirst) {
    const std::vector<std::string> names = plat::Printer_List();
    // Stops the test here, because front on an empty vector is undefined.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), plat::kPdfPrinterName);
    EXPECT_FALSE(plat::Printer_DefaultName().empty());
}

TEST(Printers, DevicesByName) {
    struct Row {
        const char* name;
        int found;
        bool pdf;
    } rows[] = {
        {"Print to PDF", 1, true},
        {"Microsoft Print to PDF", 1, true},
        {"No Such Printer 4711", 0, false},
        {"", 0, false},
    };
    for (const Row& row : rows) {
        plat::PrinterDevice device;
        // A marker value: after a failed lookup it must still be there, showing that the device
        // was not touched.
        device.name = "untouched";
        EXPECT_EQ(plat::Printer_GetDevice(row.name, &device), row.found) << row.name;
        if (row.found) {
            EXPECT_EQ(device.virtual_pdf, row.pdf) << row.name;
            // Both accepted names lead to the same device, which reports the one canonical name
            // and not the name asked for.
            EXPECT_EQ(device.name, plat::kPdfPrinterName) << row.name;
            EXPECT_FALSE(device.landscape) << row.name;
        } else {
            EXPECT_EQ(device.name, "untouched") << row.name;
        }
    }
}

TEST(Printers, PrintableAreaFollowsTheOrientation) {
    const QSize portrait = plat::Printer_PrintableSize(PdfDevice(""));
    const QSize landscape = plat::Printer_PrintableSize(PdfDevice("", true));
    // Letter less a quarter inch all round, at 600 dots per inch.
    EXPECT_EQ(portrait, QSize(8 * 600, 10 * 600 + 300));
    // Turning the page swaps the sides, so 4800 by 6300 becomes 6300 by 4800.
    EXPECT_EQ(landscape, QSize(portrait.height(), portrait.width()));
    EXPECT_EQ(plat::Printer_Resolution(PdfDevice("")), 600);
}

TEST(PrintJobs, PdfJobWritesItsPagesAtTheEnd) {
    const std::string dir = qmk_test::MakeTempDir("job");
    const std::string file = dir + "/out.pdf";
    plat::PrintJob job;
    // The job must have started before anything is drawn, since Painter is null on one that has
    // not.
    ASSERT_TRUE(job.Start(PdfDevice(file), "Smith Estate")) << job.Error();
    EXPECT_EQ(job.PrintableSize(), QSize(4800, 6300));
    job.Painter()->drawText(100, 100, "one");
    // Start already provides the first page, so one NewPage between the two texts makes the two
    // pages counted below.
    ASSERT_TRUE(job.NewPage());
    job.Painter()->drawText(100, 100, "two");
    // Just the final name is ruled out, so a job may keep a temporary file in the folder while it
    // runs. The exact listing after End then requires that nothing else is left.
    for (const std::string& name : Names(dir)) {
        EXPECT_NE(name, "out.pdf") << "the file appears only when the job ends";
    }
    ASSERT_TRUE(job.End()) << job.Error();
    EXPECT_EQ(PdfPages(file), 2);
    const std::vector<std::string> expected = {"out.pdf"};
    EXPECT_EQ(Names(dir), expected);
}

TEST(PrintJobs, AbortedJobKeepsTheOldFile) {
    const std::string dir = qmk_test::MakeTempDir("abort");
    const std::string file = dir + "/out.pdf";
    qmk_test::WriteFile(file, "previous");
    {
        // Each job has its own scope so that its destructor has run before the old file and the
        // folder are checked.
        plat::PrintJob job;
        ASSERT_TRUE(job.Start(PdfDevice(file), "x"));
        job.Painter()->drawText(10, 10, "never");
        job.Abort();
    }
    {
        plat::PrintJob job;  // dropped without End: the same as an abort
        ASSERT_TRUE(job.Start(PdfDevice(file), "x"));
    }
    EXPECT_EQ(qmk_test::ReadFile(file), "previous");
    const std::vector<std::string> expected = {"out.pdf"};
    EXPECT_EQ(Names(dir), expected);
}

TEST(PrintJobs, JobsThatCannotStart) {
    const std::string dir = qmk_test::MakeTempDir("nostart");
    // The first row has no target at all, the second a folder that does not exist and that Start
    // must not create.
    struct Row {
        const char* name;
        std::string file;
    } rows[] = {
        {"PDF printer without a file", ""},
        {"folder missing", dir + "/missing/out.pdf"},
    };
    for (const Row& row : rows) {
        plat::PrintJob job;
        // A job that failed to start can still be asked: it has an error text, a null painter, and
        // End reports false.
        EXPECT_FALSE(job.Start(PdfDevice(row.file), "x")) << row.name;
        EXPECT_FALSE(job.Error().empty()) << row.name;
        EXPECT_EQ(job.Painter(), nullptr) << row.name;
        EXPECT_FALSE(job.End()) << row.name;
    }
}

TEST(PrintDialog, ChoicesComeBackClamped) {
    struct Row {
        const char* name;
        bool pages;
        const char* from;
        const char* to;
        const char* copies;
        bool to_file;
        // Expected values for pages 1 to 5. Without the range option the typed 2 and 3 are ignored
        // and the result is 1 to 5. With it, 0 and 99 are pulled in to 1 and 5, a range of 4 to 2
        // becomes 4 to 4, and 0 copies become 1.
        int want_from, want_to, want_copies;
    } rows[] = {
        {"all pages", false, "2", "3", "2", false, 1, 5, 2},
        {"a range", true, "2", "3", "1", true, 2, 3, 1},
        {"range beyond the pages", true, "0", "99", "0", false, 1, 5, 1},
        {"to before from", true, "4", "2", "3", false, 4, 4, 3},
    };
    for (const Row& row : rows) {
        plat::PrintRequest request;
        request.device = PdfDevice("");
        // The script never touches the orientation, so this value has to survive the dialog's
        // rewriting of the device.
        request.device.landscape = true;
        request.min_page = 1;
        request.max_page = 5;
        // Queued before PrintDialog_Run, which blocks until the script has clicked OK.
        plat::test::ExpectModal([&](plat::test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Print");
            EXPECT_EQ(c.item(plat::kPrintPrinter).text(), plat::kPdfPrinterName);
            // The end of the range starts out at max_page, before the script types over it.
            EXPECT_EQ(c.item(plat::kPrintTo).text(), "5");
            // Selects the range option; the first row skips this yet still fills the fields, to
            // show that they then do not count.
            if (row.pages) c.item(plat::kPrintPages).click();
            c.item(plat::kPrintFrom).setText(row.from);
            c.item(plat::kPrintTo).setText(row.to);
            c.item(plat::kPrintCopies).setText(row.copies);
            c.item(plat::kPrintToFile).check(row.to_file);
            c.item(plat::res::IDOK).click();
        });
        ASSERT_TRUE(plat::PrintDialog_Run(request)) << row.name;
        EXPECT_EQ(request.from_page, row.want_from) << row.name;
        EXPECT_EQ(request.to_page, row.want_to) << row.name;
        EXPECT_EQ(request.device.copies, row.want_copies) << row.name;
        EXPECT_EQ(request.print_to_file, row.to_file) << row.name;
        EXPECT_TRUE(request.device.virtual_pdf) << row.name;
        EXPECT_TRUE(request.device.landscape) << row.name << ": orientation kept";
    }
}

TEST(PrintDialog, CancelLeavesTheRequest) {
    plat::PrintRequest request;
    request.device = PdfDevice("");
    request.max_page = 3;
    // Lies above max_page on purpose: if Cancel clamped or wrote back the range, 7 would not
    // survive.
    request.from_page = 7;
    plat::test::ExpectModal([](plat::test::ModalCtx& c) { c.item(plat::res::IDCANCEL).click(); });
    EXPECT_FALSE(plat::PrintDialog_Run(request));
    EXPECT_EQ(request.from_page, 7);
}

}  // namespace
