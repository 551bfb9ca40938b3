// The form view's printing path offscreen: nothing to print, PDF through the preview and in
// PDF mode, the orientation of the first page, the PDF driver setting, the print dialog and
// print to file, the preview's Print, the edit and billing commands.
#include "framework/viewform.h"

#include "foundation/appl.h"
#include "foundation/framework_settings.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/text_page.h"
#include "framework/framework_res.h"
#include "framework/interaction.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/print.h"
#include "platform/ui/resources.h"
#include "testsupport/child_process.h"
#include "testsupport/pdf_text.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>

#include <string>
#include <vector>

using namespace plat::res;
namespace test = plat::test;

namespace {

// Expects the framework's message box with exactly this text (its line breaks ignored) and
// answers its OK.
void ExpectBox(const std::string& expected) {
    // The text is captured by value because the callback runs later, when the caller's string may
    // be gone.
    test::ExpectModal([expected](test::ModalCtx& c) {
        auto* label = qobject_cast<QLabel*>(c.item(kInteractionText).widget());
        ASSERT_NE(label, nullptr);
        QString text = label->text();
        // Line breaks are removed, not turned into spaces, so the expected text must contain just
        // the spaces of the message itself.
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
        EXPECT_EQ(text.toStdString(), expected);
        c.item(IDCANCEL).click();
    });
}

// "Page size:" of pdfinfo ("612 x 792 pts (letter)").
std::string PdfPageSize(const std::string& path) {
    qmk_test::ChildProcess info;
    // Without pdfinfo the answer is empty, and the caller's comparison then fails.
    if (!info.Start({"pdfinfo", path})) return {};
    std::string size;
    // Reads up to the first empty line and keeps what follows "Page size:", which is 10 characters
    // long.
    for (std::string line = info.ReadLine(120000); !line.empty(); line = info.ReadLine(120000)) {
        if (line.rfind("Page size:", 0) == 0) size = line.substr(10);
    }
    info.Wait(120000);
    // Drops the padding before the value; a size that was not found stays empty.
    const std::size_t first = size.find_first_not_of(' ');
    return first == std::string::npos ? size : size.substr(first);
}

// Makes a page with one recognisable line, by overwriting as many characters as the text has on
// the fourth line from column 4. The tests free the pages they put into a List themselves; those
// given to the view go with ClearPages.
TextPage* MakePage(const std::string& text, int landscape = 0) {
    TextPage* page = nullptr;
    EXPECT_EQ(Page_Create(&page, 80, 66, landscape, 4, 4, 2, 2, nullptr), 0);
    page->lines[3].replace(4, text.size(), text);
    return page;
}

class ViewformTest : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        FrameworkRes_Register();
        // The settings must exist before the values below can be stored.
        ASSERT_EQ(Setting_Create(), 1);
        ASSERT_EQ(Setting_SetString("Windows", "Font.Fixed.Name", "Courier New"), 1);
        // Every job starts on the PDF printer, whatever the machine has.
        ASSERT_EQ(plat::Printer_GetDevice(plat::kPdfPrinterName, &plat::Printer_AppDefaults()), 1);
        dir_ = qmk_test::MakeTempDir("viewform");
        // Printing and merging run inside the modal: give them time on a loaded machine.
        test::SetWatchdogMs(30000);
        Appl_SetProgramFolder(dir_.c_str());
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane", "Tolvane", "9.2.0", "9.2", "", nullptr,
                                   "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
                  kStatusOk);
        ASSERT_TRUE(view_.Create(nullptr));
    }
    void TearDown() override {
        // An expected dialog that did not appear would still be pending here and fails the test.
        EXPECT_EQ(test::PendingExpectations(), 0);
        // Harness failures become test failures here, so the tests need not collect them one by
        // one.
        for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
        // The watchdog time outlives the fixture, so the long limit from SetUp must not carry over
        // to later tests.
        test::SetWatchdogMs(3000);
        Setting_FreeAll();
    }
    std::string dir_;
    CViewform view_;
};

TEST_F(ViewformTest, NothingToPrintOrPreview) {
    // The box is queued before the call because PrintPages does not return while a message is
    // open.
    ExpectBox("There is nothing to print.");
    EXPECT_NE(view_.PrintPages(), 0);
    ExpectBox("There is nothing to preview.");
    view_.PreviewPages();
    EXPECT_FALSE(view_.IsPreviewActive());
}

TEST_F(ViewformTest, TwoPagesAsPdfFromThePreview) {
    List* mine = nullptr;
    ASSERT_EQ(List_Create(&mine), 1);
    TextPage* one = MakePage("Estate of John Smith");
    TextPage* two = MakePage("Schedule B Page Two");
    List_Append(mine, one);
    List_Append(mine, two);
    const std::string path = dir_ + "/report.pdf";
    test::ExpectModal([&](test::ModalCtx& c) {
        auto* preview = dynamic_cast<CPreview*>(c.dialog);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->ZoomState(), 2) << "the report's preview mode";
        EXPECT_EQ(view_.PageCount(), 2) << "copies of the caller's pages";
        EXPECT_TRUE(view_.IsPreviewActive());
        // The answer must be in place before the PDF command, which opens the file dialog.
        test::AnswerFileDialog([&](const test::FileDialogRequest& request) {
            // The proposed name is the title without ".pdf". With no slash in it, rfind gives
            // npos, and adding 1 wraps to 0, so the whole name is compared.
            EXPECT_EQ(request.initial_name.substr(request.initial_name.rfind('/') + 1),
                      "Smith Report");
            return test::FileDialogAnswer{true, {path}, 0};
        });
        c.command(kPreviewPdf);
        EXPECT_FALSE(view_.IsPdfMode()) << "PDF mode lasts one job";
        EXPECT_TRUE(view_.IsPreviewActive()) << "the preview stays open";
        c.command(kPreviewClose);
    });
    // Returns only after the callback has closed the preview, so the file is complete and the
    // view's copies are gone in the checks below.
    view_.PreviewReport(mine, 2, 0, "Smith Report.pdf", nullptr, 0);
    EXPECT_EQ(view_.PageCount(), 0);
    EXPECT_FALSE(view_.IsPreviewActive());
    EXPECT_EQ(List_Count(mine), 2) << "the caller keeps its pages";
    const std::vector<std::string> expected = {"Estate of John Smith", "Schedule B Page Two"};
    EXPECT_EQ(qmk_test::PdfPageTexts(path), expected);
    (void)Page_Free(&one);
    (void)Page_Free(&two);
    // The view printed copies, so the originals are still the test's to free: first the pages,
    // then the list.
    List_Free(&mine);
}

// Each job mixes both orientations, and the reported page size must follow the first page. A
// landscape first page gives "792 x 612", a portrait one "612 x 792".
TEST_F(ViewformTest, FirstPageDecidesTheOrientation) {
    struct Row {
        const char* name;
        int first, second;
        const char* size;
    } rows[] = {
        {"landscape first", 1, 0, "792 x 612"},
        {"portrait first", 0, 1, "612 x 792"},
    };
    for (const Row& row : rows) {
        const std::string path = dir_ + "/" + row.name + ".pdf";
        view_.AddPage(MakePage("first", row.first));
        view_.AddPage(MakePage("second", row.second));
        // In PDF mode the title serves as the output path, so no file dialog needs an answer.
        view_.SetPrintTitle(path.c_str());
        // Set again for every row, because the mode ends with each job.
        view_.HostSetPdfMode(true);
        EXPECT_EQ(view_.PrintPages(), 0) << row.name;
        view_.ClearPages();
        // Compares only the first nine characters, the length of "792 x 612", and leaves out the
        // unit and paper name.
        EXPECT_EQ(PdfPageSize(path).substr(0, 9), row.size) << row.name;
    }
}

TEST_F(ViewformTest, MissingPdfDriverGivesItsMessageAndNoFile) {
    // Names a driver that cannot be found, so the job must stop before anything is written.
    ASSERT_EQ(Setting_SetString("Driver", "PDF", "Acme PDF Maker"), 1);
    const std::string path = dir_ + "/never.pdf";
    view_.AddPage(MakePage("x"));
    view_.SetPrintTitle(path.c_str());
    view_.HostSetPdfMode(true);
    ExpectBox(
        "Tolvane could not find the \"Acme PDF Maker\" driver, so it could not create a PDF!");
    EXPECT_NE(view_.PrintPages(), 0);
    // PDF mode is dropped after a failed job too, so the next print does not inherit it.
    EXPECT_FALSE(view_.IsPdfMode());
    EXPECT_TRUE(qmk_test::ReadFile(path).empty());
    EXPECT_EQ(view_.PageCount(), 1) << "the pages stay with the caller";
    view_.ClearPages();
}

TEST_F(ViewformTest, PrintDialogRangeThenPrintToFile) {
    for (const char* text : {"Page One", "Page Two", "Page Three"}) view_.AddPage(MakePage(text));
    const std::string path = dir_ + "/printed.pdf";
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Print");
        // Choosing the page range comes before filling in its limits. Pages count from 1, so 2 to
        // 3 leaves out "Page One".
        c.item(plat::kPrintPages).click();
        c.item(plat::kPrintFrom).setText("2");
        c.item(plat::kPrintTo).setText("3");
        c.item(IDOK).click();
    });
    // Once the print dialog is accepted, the job asks for a file; this answer is queued ahead for
    // that second step.
    test::AnswerFileDialog([&](const test::FileDialogRequest& request) {
        EXPECT_EQ(request.title, "Print to File");
        return test::FileDialogAnswer{true, {path}, 0};
    });
    EXPECT_EQ(view_.PrintPages(), 0);
    const std::vector<std::string> expected = {"Page Two", "Page Three"};
    EXPECT_EQ(qmk_test::PdfPageTexts(path), expected);
    view_.ClearPages();
}

TEST_F(ViewformTest, CancelledPrintEndsQuietly) {
    view_.AddPage(MakePage("x"));
    test::ExpectModal([](test::ModalCtx& c) { c.item(IDCANCEL).click(); });
    // Cancelling has its own status and shows no message, so no further box is expected.
    EXPECT_EQ(view_.PrintPages(), kStatusUserAbort);
    view_.AddPage(MakePage("y"));
    test::ExpectModal([](test::ModalCtx& c) { c.item(IDOK).click(); });
    test::AnswerFileDialog(std::vector<std::string>{});  // print to file cancelled
    EXPECT_EQ(view_.PrintPages(), kStatusUserAbort);
    view_.ClearPages();
}

TEST_F(ViewformTest, PreviewPrintClosesAndPrintsThePagesStillThere) {
    view_.AddPage(MakePage("one"));
    view_.AddPage(MakePage("two"));
    // Two modals are queued and used in order: the preview, which the Print command closes, and
    // then the print dialog.
    test::ExpectModal([](test::ModalCtx& c) { c.command(kPreviewPrint); });
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Print");
        // Checked while the print dialog is open: closing the preview must not have discarded the
        // pages that are about to be printed.
        EXPECT_EQ(view_.PageCount(), 2);
        EXPECT_FALSE(view_.IsPreviewActive());
        c.item(IDCANCEL).click();
    });
    view_.PreviewPages();
    EXPECT_EQ(view_.PageCount(), 2);
    view_.ClearPages();
}

TEST_F(ViewformTest, TitleIsCutToItsCapacity) {
    const std::string longer(300, 't');
    view_.SetPrintTitle(longer.c_str());
    // Of the 300 characters the first 263 are kept. A null title, below, clears it.
    EXPECT_EQ(view_.PrintTitle(), longer.substr(0, 263));
    view_.SetPrintTitle(nullptr);
    EXPECT_EQ(view_.PrintTitle(), "");
}

TEST_F(ViewformTest, EditCommandsFollowTheFocusedField) {
    QLineEdit field;
    field.show();
    field.activateWindow();
    field.setFocus();
    QApplication::processEvents();
    // Without focus the commands have no field to act on, so the test is skipped instead of
    // failing.
    if (QApplication::focusWidget() != &field) GTEST_SKIP() << "no keyboard focus offscreen";
    field.setText("Smith");
    QApplication::clipboard()->clear();
    // The rows share one clipboard, and a null entry leaves it as it was. The row that fills it
    // must come last, or the rows expecting paste to be disabled would fail.
    struct Row {
        const char* name;
        bool select;
        const char* clipboard;
        bool copy, paste;
    } rows[] = {
        {"nothing selected, empty clipboard", false, nullptr, false, false},
        {"text selected", true, nullptr, true, false},
        {"clipboard holds text", false, "x", false, true},
    };
    for (const Row& row : rows) {
        if (row.select) {
            field.selectAll();
        } else {
            field.deselect();
        }
        if (row.clipboard) QApplication::clipboard()->setText(row.clipboard);
        // Passing a CmdUI only asks for the command's state; a null pointer, as used further down,
        // carries the command out.
        plat::CmdUI copy(ID_EDIT_COPY);
        plat::CmdUI cut(ID_EDIT_CUT);
        plat::CmdUI paste(ID_EDIT_PASTE);
        ASSERT_TRUE(view_.OnCmdMsg(ID_EDIT_COPY, &copy));
        ASSERT_TRUE(view_.OnCmdMsg(ID_EDIT_CUT, &cut));
        ASSERT_TRUE(view_.OnCmdMsg(ID_EDIT_PASTE, &paste));
        EXPECT_EQ(copy.enabled(), row.copy) << row.name;
        EXPECT_EQ(cut.enabled(), row.copy) << row.name;
        EXPECT_EQ(paste.enabled(), row.paste) << row.name;
    }
    // The last row left nothing selected, so the text is selected again before it is cut.
    field.selectAll();
    ASSERT_TRUE(view_.OnCmdMsg(ID_EDIT_CUT, nullptr));
    EXPECT_EQ(field.text(), "");
    plat::CmdUI undo(ID_EDIT_UNDO);
    ASSERT_TRUE(view_.OnCmdMsg(ID_EDIT_UNDO, &undo));
    EXPECT_TRUE(undo.enabled());
    // Undo must bring back the text that the cut removed.
    ASSERT_TRUE(view_.OnCmdMsg(ID_EDIT_UNDO, nullptr));
    EXPECT_EQ(field.text(), "Smith");
}

TEST_F(ViewformTest, BillingCommandsAreTheViews) {
    // The billing folder is the test's own temporary one, which holds no billing files, so each
    // command ends in the same message.
    ASSERT_EQ(Setting_SetBillingPath(dir_.c_str()), 1);
    for (plat::CommandId id :
         {kCmdBillingViewRecord, kCmdBillingPrintMonth, kCmdBillingExportMonth}) {
        EXPECT_TRUE(view_.HasCommand(id)) << id;
        // Queued once for each command, since every one of the three shows the message.
        test::ExpectMessage("No billing files found!", IDOK);
        EXPECT_TRUE(view_.OnCmdMsg(id, nullptr)) << id;
    }
}

}  // namespace
