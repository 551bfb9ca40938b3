// The print preview offscreen: zoom states, page navigation, the bar's state, and the outputs
// (text files, PDF read back by pdftotext, the cover merged in front) through the modal hook.
#include "framework/preview.h"

#include "foundation/list.h"
#include "foundation/report_write.h"
#include "foundation/settings.h"
#include "foundation/text_page.h"
#include "framework/framework_res.h"
#include "framework/interaction.h"
#include "framework/page_print.h"
#include "framework/tests/dpi_override.h"
#include "platform/pdf/pdf_merge.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/print.h"
#include "platform/ui/resources.h"
#include "testsupport/child_process.h"
#include "testsupport/pdf_text.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

#include <functional>
#include <string>
#include <vector>

using namespace plat::res;
namespace test = plat::test;

namespace {

// The export callback is a plain function pointer and cannot carry state, so it leaves its traces
// in these globals. SetUp resets the count, and a test that loops must do so itself.
int g_export_calls = 0;
std::string g_export_path;

// Writes no file. Its answer is the host's export data passed straight through: 0 stands for
// success, and the tests use 5 as a failure.
int FakeExport(List* pages, const char* path, int data) {
    ++g_export_calls;
    g_export_path = path;
    return data;  // the test's chosen answer
}

// A view stand-in: owns a page list and prints it to PDF as the view does.
class FakeHost : public CPreviewHost {
public:
    // Uses an expectation because a fatal assertion returns from its function, which a constructor
    // does not allow.
    FakeHost() { EXPECT_EQ(List_Create(&pages_), 1); }
    // Frees the pages first and then the list, which does not free them itself. The walk reads the
    // list's own links and never the freed page.
    ~FakeHost() override {
        void* data = nullptr;
        if (List_First(pages_, &data)) {
            do {
                TextPage* page = static_cast<TextPage*>(data);
                (void)Page_Free(&page);
            } while (List_Next(pages_, &data));
        }
        List_Free(&pages_);
    }
    // A page of width x lines with the text on line 2 (from the left margin).
    void AddPage(const std::string& text, int width = 80, int lines = 66, int landscape = 0) {
        TextPage* page = nullptr;
        // On failure this returns from AddPage alone, and the test goes on without the page.
        ASSERT_EQ(Page_Create(&page, width, lines, landscape, 4, 4, 2, 2, nullptr), 0);
        // Overwrites as many characters as the text has, so the line keeps its width provided the
        // text fits: at 80 columns, at most 76 characters from column 4.
        page->lines[2].replace(4, text.size(), text);
        List_Append(pages_, page);
    }

    List* HostPages() override { return pages_; }
    std::string HostTitle() const override { return title; }
    void HostSetTitle(const std::string& text) override { title = text; }
    std::string HostDocumentTitle() const override { return "Smith Estate"; }
    int HostPreviewMode() const override { return mode; }
    int HostPrintWeight() const override { return 0; }
    PreviewExportFn HostExportFn() const override { return export_fn; }
    int HostExportData() const override { return export_answer; }
    void HostSetPdfMode(bool on) override { pdf_mode = on; }
    void HostSetPreviewActive(bool on) override { active = on; }
    // Plays the view's part in saving a PDF. The preview must have switched PDF mode on and set
    // the title to the target path beforehand, because the title is used here as the output file.
    // The mode is cleared at the end, so another print needs it switched on again.
    int HostPrintPages() override {
        ++prints;
        plat::PrinterDevice device;
        EXPECT_EQ(plat::Printer_GetDevice(plat::kPdfPrinterName, &device), 1);
        EXPECT_TRUE(pdf_mode);
        device.output_file = title;
        CPagePrinter printer;
        const int result = PagePrint_Run(pages_, device, "Smith Estate", printer, nullptr);
        pdf_mode = false;
        return result;
    }
    // Counted apart from prints: this one is the command sent after the Print button, the other a
    // job run for a PDF.
    void HostPrintCommand() override { ++print_commands; }

    std::string title;
    // -1 leaves the choice of zoom to the preview; 0 and above ask for that state.
    int mode = -1;
    PreviewExportFn export_fn = nullptr;
    int export_answer = 0;
    bool pdf_mode = false;
    bool active = true;
    int prints = 0;
    int print_commands = 0;

private:
    List* pages_ = nullptr;
};

class PreviewTest : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        FrameworkRes_Register();
        ASSERT_EQ(Setting_Create(), 1);
        dir_ = qmk_test::MakeTempDir("preview");
        // Printing and merging run inside the modal: give them time on a loaded machine.
        test::SetWatchdogMs(30000);
        // Reset here because the count outlives the fixture of the previous test.
        g_export_calls = 0;
    }
    void TearDown() override {
        // An expected window that never opened is still pending, and would otherwise be met by the
        // next test's first window.
        EXPECT_EQ(test::PendingExpectations(), 0);
        // Turns the failures gathered inside the modal scripts into failures of this test.
        for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
        // The limit is shared by the whole test program, so the longer one must not stay behind.
        test::SetWatchdogMs(3000);
        Setting_FreeAll();
    }
    // Runs the preview with a script inside it; returns the end code.
    int RunPreview(FakeHost& host, std::function<void(CPreview&, test::ModalCtx&)> script) {
        // Registered before Run, which opens the window and returns after it has closed. The
        // script must therefore end the preview itself, usually with kPreviewClose.
        test::ExpectModal([script](test::ModalCtx& c) {
            // The hook knows the window by its base type; a different dialog opening here gives
            // null and stops the script.
            auto* preview = dynamic_cast<CPreview*>(c.dialog);
            ASSERT_NE(preview, nullptr);
            script(*preview, c);
        });
        CPreview preview(host);
        return preview.Run();
    }
    std::string dir_;
};

// Expects the framework's message box with exactly this text (its line breaks ignored) and
// answers OK.
void ExpectBox(const std::string& expected) {
    // The text is captured by value because the box opens later, when this function has already
    // returned.
    test::ExpectModal([expected](test::ModalCtx& c) {
        auto* label = qobject_cast<QLabel*>(c.item(kInteractionText).widget());
        ASSERT_NE(label, nullptr);
        QString text = label->text();
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
        EXPECT_EQ(text.toStdString(), expected);
        c.item(IDCANCEL).click();  // the single OK of a notice
    });
}

// Count of pixels darker than mid-grey: how much text an image shows.
int DarkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        // The comparison yields 0 or 1, which is added to the count.
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
    }
    return dark;
}

TEST_F(PreviewTest, ZoomStatesStepAndStopAtTheEnds) {
    FakeHost host;
    host.AddPage("FIRST PAGE");
    // Differs from the preview's own start state of 0, so the first check shows that the host's
    // wish is followed.
    host.mode = 1;
    RunPreview(host, [](CPreview& p, test::ModalCtx& c) {
        EXPECT_EQ(p.ZoomState(), 1) << "the view's preview mode";
        // The steps go 1, 2, 2, 1, 0, 0, 1. Repeating the command at either end must change
        // nothing, because a command can be sent even while its button is disabled.
        struct Step {
            int command;
            int zoom;
            bool in_enabled, out_enabled;
        } steps[] = {
            {kPreviewZoomIn, 2, false, true},  {kPreviewZoomIn, 2, false, true},
            {kPreviewZoomOut, 1, true, true},  {kPreviewZoomOut, 0, true, false},
            {kPreviewZoomOut, 0, true, false}, {kPreviewZoomIn, 1, true, true},
        };
        for (const Step& step : steps) {
            c.command(step.command);
            EXPECT_EQ(p.ZoomState(), step.zoom) << "after " << step.command;
            EXPECT_EQ(c.item(kPreviewZoomIn).isEnabled(), step.in_enabled) << step.zoom;
            EXPECT_EQ(c.item(kPreviewZoomOut).isEnabled(), step.out_enabled) << step.zoom;
        }
        // State 0 fits the whole page, state 2 draws at full size, and state 1 lies strictly
        // between them.
        p.SetZoomState(0);
        const double whole = p.Scale();
        p.SetZoomState(1);
        const double middle = p.Scale();
        p.SetZoomState(2);
        EXPECT_DOUBLE_EQ(p.Scale(), 1.0);
        EXPECT_LT(whole, middle);
        EXPECT_LT(middle, 1.0);
        c.command(kPreviewClose);
    });
}

TEST_F(PreviewTest, PageAreaGrowsWithTheWindow) {
    FakeHost host;
    host.AddPage("GROWING");
    RunPreview(host, [](CPreview& p, test::ModalCtx& c) {
        // The host's mode is left at -1, so the preview is in state 0, where the scale depends on
        // the size of this area.
        auto* pane = c.window->findChild<QScrollArea*>();
        ASSERT_NE(pane, nullptr);
        const QSize window_before = c.window->size();
        const QSize pane_before = pane->size();
        const double scale_before = p.Scale();
        const QSize page_before = pane->widget()->size();
        c.window->resize(window_before + QSize(300, 240));
        // The new layout is worked out while events are handled; sizes read before that would
        // still be the old ones.
        QApplication::processEvents();
        // The area takes the whole gain of 300 by 240, so the button bar keeps its height.
        EXPECT_EQ(pane->width(), pane_before.width() + 300);
        EXPECT_EQ(pane->height(), pane_before.height() + 240);
        // The whole page is fitted to the larger area.
        EXPECT_GT(p.Scale(), scale_before);
        EXPECT_GT(pane->widget()->height(), page_before.height());
        const QString dir = QStringLiteral(QMK_BUILD_DIR "/ui-demo");
        // Saving an image does not create its folder, so the path is made first.
        QDir().mkpath(dir);
        EXPECT_TRUE(c.window->grab().save(dir + "/preview-grown.png"));
        // And back: the area shrinks with the window again.
        c.window->resize(window_before);
        QApplication::processEvents();
        // Exact equality catches sizes that creep: a pixel lost on the way out and back would show
        // here.
        EXPECT_EQ(pane->size(), pane_before);
        EXPECT_DOUBLE_EQ(p.Scale(), scale_before);
        c.command(kPreviewClose);
    });
}

TEST_F(PreviewTest, ClicksCycleTheZoomBothWays) {
    FakeHost host;
    host.AddPage("CLICK");
    RunPreview(host, [](CPreview& p, test::ModalCtx& c) {
        EXPECT_EQ(p.ZoomState(), 0) << "mode -1 keeps the preview's own";
        // A left click goes up and wraps from 2 to 0, a right click goes down and wraps from 0 to
        // 2.
        const std::vector<int> left = {1, 2, 0};
        const std::vector<int> right = {2, 1, 0};
        std::vector<int> got_left, got_right;
        for (int i = 0; i < 3; ++i) {
            p.ClickPage(QPoint(10, 10), true);
            got_left.push_back(p.ZoomState());
        }
        // The first loop ends at state 0, which is where the right-hand sequence has to start.
        for (int i = 0; i < 3; ++i) {
            p.ClickPage(QPoint(10, 10), false);
            got_right.push_back(p.ZoomState());
        }
        EXPECT_EQ(got_left, left);
        EXPECT_EQ(got_right, right);
        c.command(kPreviewClose);
    });
}

TEST_F(PreviewTest, PageNavigationAndButtonStates) {
    FakeHost host;
    host.AddPage("PAGE ONE");
    host.AddPage("PAGE TWO, A LONGER LINE OF TEXT THAN THE FIRST");
    host.AddPage("PAGE THREE");
    RunPreview(host, [](CPreview& p, test::ModalCtx& c) {
        // Command 0 sends nothing and checks the opening state. Pages count from 1. Next on page 3
        // and Previous on page 1 are sent although their buttons are disabled, and must leave the
        // page where it is.
        struct Step {
            int command;
            int page;
            bool first, prev, next, last;
        } steps[] = {
            {0, 1, false, false, true, true},
            {kPreviewNext, 2, true, true, true, true},
            {kPreviewLast, 3, true, true, false, false},
            {kPreviewNext, 3, true, true, false, false},
            {kPreviewPrev, 2, true, true, true, true},
            {kPreviewFirst, 1, false, false, true, true},
            {kPreviewPrev, 1, false, false, true, true},
        };
        for (const Step& step : steps) {
            if (step.command) c.command(step.command);
            EXPECT_EQ(p.CurrentPage(), step.page) << "after " << step.command;
            EXPECT_EQ(c.item(kPreviewFirst).isEnabled(), step.first) << step.page;
            EXPECT_EQ(c.item(kPreviewPrev).isEnabled(), step.prev) << step.page;
            EXPECT_EQ(c.item(kPreviewNext).isEnabled(), step.next) << step.page;
            EXPECT_EQ(c.item(kPreviewLast).isEnabled(), step.last) << step.page;
        }
        EXPECT_EQ(p.PageCount(), 3);
        // Page two was given a longer text for this: more ink proves that the image follows the
        // page and is not merely redrawn.
        const int first_ink = DarkPixels(p.PageImage());
        c.command(kPreviewNext);
        const int second_ink = DarkPixels(p.PageImage());
        EXPECT_GT(first_ink, 0);
        EXPECT_GT(second_ink, first_ink) << "page two has the longer text";
        // The host's export function is null by default, and the Excel button is disabled to
        // match.
        EXPECT_FALSE(c.item(kPreviewExcel).isEnabled()) << "no export callback";
        c.command(kPreviewClose);
    });
    // Closing the preview in the ordinary way must not print.
    EXPECT_EQ(host.print_commands, 0);
}

TEST_F(PreviewTest, PrintClosesThenSendsThePrintCommand) {
    FakeHost host;
    host.AddPage("X");
    // The host is checked once while the preview is open and once after it has ended. The button
    // closes the window with its own id as the result, and the host gets its command after that.
    const int code = RunPreview(host, [&](CPreview&, test::ModalCtx& c) {
        EXPECT_EQ(host.print_commands, 0);
        c.command(kPreviewPrint);
    });
    EXPECT_EQ(code, kPreviewPrint);
    EXPECT_EQ(host.print_commands, 1);
}

// The two buttons take turns: an empty setting shows the plain one, a named cover the one that
// merges. The cover file does not exist here, so the name alone decides.
TEST_F(PreviewTest, PdfButtonsFollowTheCoverSetting) {
    struct Row {
        const char* name;
        const char* cover;
        bool report_only, merged;
    } rows[] = {{"no cover", "", true, false}, {"cover named", "/x/cover.pdf", false, true}};
    for (const Row& row : rows) {
        ASSERT_EQ(Setting_SetString("Report", "PDF Prepend", row.cover), 1);
        FakeHost host;
        host.AddPage("X");
        RunPreview(host, [&](CPreview&, test::ModalCtx& c) {
            EXPECT_EQ(c.item(kPreviewPdf).isVisible(), row.report_only) << row.name;
            EXPECT_EQ(c.item(kPreviewPdfCover).isVisible(), row.merged) << row.name;
            c.command(kPreviewClose);
        });
    }
}

TEST_F(PreviewTest, WriteChoosesRichOrPlainTextByExtension) {
    struct Row {
        const char* name;
        const char* file;
        // Expected format, also used to choose the filter entry the dialog answers with.
        bool rich;
    } rows[] = {
        {"rtf", "out.rtf", true}, {"upper case RTF", "OUT2.RTF", true}, {"txt", "out.txt", false}};
    for (const Row& row : rows) {
        FakeHost host;
        // Braces have a meaning in rich text, so this line comes out differently in the two
        // formats.
        host.AddPage("WRITE {ME}");
        host.AddPage("SECOND");
        const std::string path = dir_ + "/" + row.file;
        RunPreview(host, [&](CPreview&, test::ModalCtx& c) {
            // The answer has to be in place before the Write command, which opens the file dialog.
            test::AnswerFileDialog([&](const test::FileDialogRequest& request) {
                EXPECT_EQ(request.title, "Write");
                EXPECT_EQ(request.ok_text, "&Write");
                EXPECT_EQ(request.default_ext, "rtf");
                EXPECT_EQ(request.filter,
                          "Rich Text Files (*.rtf)|*.rtf|Text Files (*.txt)|*.txt|");
                // Filter entries count from 1 in the order of the filter text: rich text is 1,
                // plain text 2.
                return test::FileDialogAnswer{true, {path}, row.rich ? 1 : 2};
            });
            c.command(kPreviewWrite);
            c.command(kPreviewClose);
        });
        std::string expected;
        // The same pages go through the report writer directly, so the test checks the choice of
        // format and the saving, not the writer's own output.
        ASSERT_EQ(Report_WriteText(host.HostPages(), &expected, row.rich ? 1 : 0), 0);
        EXPECT_EQ(qmk_test::ReadFile(path), expected) << row.name;
    }
}

TEST_F(PreviewTest, PdfOfTwoPagesReadsBackPageByPage) {
    FakeHost host;
    host.AddPage("Estate of John Smith");
    host.AddPage("Schedule B Page Two");
    const std::string path = dir_ + "/report.pdf";
    RunPreview(host, [&](CPreview&, test::ModalCtx& c) {
        test::AnswerFileDialog([&](const test::FileDialogRequest& request) {
            EXPECT_EQ(request.title, "Save PDF");
            EXPECT_EQ(request.ok_text, "&Save");
            EXPECT_EQ(request.filter, "PDF Files (*.pdf)|*.pdf|");
            EXPECT_EQ(request.default_ext, "pdf");
            return test::FileDialogAnswer{true, {path}, 0};
        });
        c.command(kPreviewPdf);
        // Saving is no way out of the preview, unlike printing; it needs its own close command.
        EXPECT_TRUE(c.window->isVisible()) << "the preview stays open";
        c.command(kPreviewClose);
    });
    // One job for the whole document, not one for each page.
    EXPECT_EQ(host.prints, 1);
    // The chosen path was handed over as the title, and the host prints to it.
    EXPECT_EQ(host.title, path);
    EXPECT_TRUE(host.active);
    const std::vector<std::string> expected = {"Estate of John Smith", "Schedule B Page Two"};
    // Comparing page by page catches pages that are merged, missing or in the wrong order.
    EXPECT_EQ(qmk_test::PdfPageTexts(path), expected);
}

TEST_F(PreviewTest, CoverPageGoesInFront) {
    // The cover: a one-page PDF of its own.
    const std::string cover = dir_ + "/cover.pdf";
    {
        // The fake host doubles as a PDF maker. The preview is not involved, so the path and the
        // PDF mode it would set are set by hand.
        FakeHost cover_host;
        cover_host.AddPage("COVER LETTER");
        cover_host.title = cover;
        cover_host.pdf_mode = true;
        ASSERT_EQ(cover_host.HostPrintPages(), 0);
    }
    ASSERT_EQ(Setting_SetString("Report", "PDF Prepend", cover.c_str()), 1);
    FakeHost host;
    host.AddPage("Report Page One");
    host.AddPage("Report Page Two");
    const std::string path = dir_ + "/merged.pdf";
    RunPreview(host, [&](CPreview&, test::ModalCtx& c) {
        test::AnswerFileDialog({path});
        c.command(kPreviewPdfCover);
        c.command(kPreviewClose);
    });
    // One cover page and two report pages.
    EXPECT_EQ(plat::Pdf_CountPages(path), 3);
    const std::vector<std::string> expected = {"COVER LETTER", "Report Page One",
                                               "Report Page Two"};
    EXPECT_EQ(qmk_test::PdfPageTexts(path), expected);
    // The host is left with the path the user chose, whatever the merge did in between.
    EXPECT_EQ(host.title, path);
}

TEST_F(PreviewTest, BrokenCoverStillGivesTheReport) {
    const std::string cover = dir_ + "/broken.pdf";
    // The file exists but cannot be read as a PDF, so the failure comes from loading it and not
    // from a missing name.
    qmk_test::WriteFile(cover, "not a pdf");
    ASSERT_EQ(Setting_SetString("Report", "PDF Prepend", cover.c_str()), 1);
    FakeHost host;
    host.AddPage("Only The Report");
    const std::string path = dir_ + "/alone.pdf";
    RunPreview(host, [&](CPreview&, test::ModalCtx& c) {
        test::AnswerFileDialog({path});
        // Registered before the command, because the notice opens while the command is still
        // running. The message promises a report without its cover, and the final comparison holds
        // it to that.
        ExpectBox("PDF merger failed: Could not load cover page \"" + cover +
                  "\" for merge; report PDF created without merge! ");
        c.command(kPreviewPdfCover);
        c.command(kPreviewClose);
    });
    const std::vector<std::string> expected = {"Only The Report"};
    EXPECT_EQ(qmk_test::PdfPageTexts(path), expected);
}

TEST_F(PreviewTest, DropDownChoosesReportOnly) {
    // Naming a cover that does not exist makes a mistaken merge visible: it would open a failure
    // box for which no answer is waiting.
    ASSERT_EQ(Setting_SetString("Report", "PDF Prepend", "/no/cover.pdf"), 1);
    FakeHost host;
    host.AddPage("Dropped");
    const std::string path = dir_ + "/only.pdf";
    RunPreview(host, [&](CPreview&, test::ModalCtx& c) {
        // The menu opens first and the file dialog follows from the choice, so both answers are
        // laid ready before the command.
        test::AnswerPopupMenu(plat::CommandId{kPreviewPdf});
        test::AnswerFileDialog({path});
        c.command(kPreviewPdfDrop);
        c.command(kPreviewClose);
    });
    EXPECT_EQ(plat::Pdf_CountPages(path), 1) << "no cover, no merge failure";
}

TEST_F(PreviewTest, ExcelCallsTheExportCallback) {
    struct Row {
        const char* name;
        int answer;
        bool error;
    } rows[] = {{"written", 0, false}, {"failed", 5, true}};
    for (const Row& row : rows) {
        FakeHost host;
        host.AddPage("X");
        // Setting the function is what enables the button; the answer below reaches it as its data
        // argument.
        host.export_fn = &FakeExport;
        host.export_answer = row.answer;
        const std::string path = dir_ + "/book.xlsx";
        RunPreview(host, [&](CPreview&, test::ModalCtx& c) {
            EXPECT_TRUE(c.item(kPreviewExcel).isEnabled());
            test::AnswerFileDialog([&](const test::FileDialogRequest& request) {
                EXPECT_EQ(request.title, "Save as Excel");
                EXPECT_EQ(request.filter, "Excel Files (*.xlsx)|*.xlsx|");
                return test::FileDialogAnswer{true, {path}, 0};
            });
            // The box is expected for the failing row only. An unexpected box in the other row, or
            // a missing one in this, shows up in TearDown.
            if (row.error) ExpectBox("Could not write to '" + path + "'!");
            c.command(kPreviewExcel);
            c.command(kPreviewClose);
        });
        EXPECT_EQ(g_export_calls, 1) << row.name;
        EXPECT_EQ(g_export_path, path) << row.name;
        // SetUp runs once for the whole table, so the second row would otherwise count two calls.
        g_export_calls = 0;
    }
}

TEST(PreviewName, SuggestedNames) {
    const std::string desktop = qmk_test::TempRoot();
    // The extension is dropped and a folder in the title is kept: /data/out/report.pdf suggests
    // /data/out/report. A name without a folder gets one in front, so just the ending is compared.
    struct Row {
        const char* name;
        std::string title, document, expected_suffix;
    } rows[] = {
        {"no title: document title", "", "Smith Estate", "/Smith Estate"},
        {"title with a folder", "/data/out/report.pdf", "doc", "/data/out/report"},
        {"plain title", "Tolvane Billing Record", "doc", "/Tolvane Billing Record"},
    };
    for (const Row& row : rows) {
        const std::string got = CPreview::SuggestedName(row.title, row.document);
        // Guards the subtraction below, which is unsigned: a result shorter than the suffix would
        // wrap round and make substr throw.
        ASSERT_GE(got.size(), row.expected_suffix.size()) << row.name;
        EXPECT_EQ(got.substr(got.size() - row.expected_suffix.size()), row.expected_suffix)
            << row.name << ": " << got;
    }
    // Compared in full, as the title brings its own folder and nothing may be put before it.
    EXPECT_EQ(CPreview::SuggestedName("/data/out/report.pdf", "x"), "/data/out/report");
}

TEST(PreviewWait, FileThatNeverAppearsGivesUp) {
    const std::string dir = qmk_test::MakeTempDir("wait");
    qmk_test::WriteFile(dir + "/there.pdf", "x");
    // A file that is already there gives 0; one that has not appeared by the limit gives -1, so
    // the caller is not left waiting for ever.
    EXPECT_EQ(CPreview::WaitForFile(dir + "/there.pdf", 200), 0);
    EXPECT_EQ(CPreview::WaitForFile(dir + "/never.pdf", 200), -1);
}

}  // namespace
