// Printing the page list without the print dialog, as the command line's print switches do:
// the PDF printer writes the print title with ".pdf", an unknown printer is refused with an
// error and nothing is written, and no dialog of any kind opens on the way.
#include "framework/viewform.h"

#include "foundation/appl.h"
#include "foundation/settings.h"
#include "foundation/text_page.h"
#include "framework/framework_res.h"
#include "framework/interaction.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/print.h"
#include "platform/ui/resources.h"
#include "testsupport/pdf_text.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <string>
#include <vector>

namespace test = plat::test;

namespace {

// Gives every case a view with one page and a print title that is a path in its own temp folder,
// so a PDF, if one is written, lands where the case can look for it.
class PrintToTest : public testing::Test {
protected:
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        FrameworkRes_Register();
        ASSERT_EQ(Setting_Create(), 1);
        ASSERT_EQ(Setting_SetString("Windows", "Font.Fixed.Name", "Courier New"), 1);
        dir_ = qmk_test::MakeTempDir("printto");
        // Printing gets up to 30 seconds before the watchdog steps in; TearDown sets 3 seconds
        // again for the cases that follow.
        test::SetWatchdogMs(30000);
        Appl_SetProgramFolder(dir_.c_str());
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane", "Tolvane", "9.2.0", "9.2", "", nullptr,
                                   "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
                  kStatusOk);
        ASSERT_TRUE(view_.Create(nullptr));
        TextPage* page = nullptr;
        ASSERT_EQ(Page_Create(&page, 80, 66, 0, 4, 4, 2, 2, nullptr), 0);
        const std::string text = "Estate of John Smith";
        // Overwrites 20 characters from column 4 on, so the line keeps its length; the line must
        // already reach column 4, or replace throws.
        page->lines[3].replace(4, text.size(), text);
        view_.AddPage(page);
        // The title carries no extension: the PDF printer adds ".pdf" to it.
        view_.SetPrintTitle((dir_ + "/Smith (Holdings)").c_str());
    }
    void TearDown() override {
        view_.ClearPages();
        // An expectation still pending means that a box the case waited for never opened. Failures
        // noted by the modal hook become test failures here, which is how the PDF case, expecting
        // no box, proves that none appeared.
        EXPECT_EQ(test::PendingExpectations(), 0);
        for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
        test::SetWatchdogMs(3000);
        Setting_FreeAll();
    }
    std::string dir_;
    CViewform view_;
};

TEST_F(PrintToTest, PdfPrinterWritesTheTitleAsPdfWithoutAsking) {
    EXPECT_EQ(view_.PrintPagesTo(plat::kPdfPrinterName), 0);
    const std::vector<std::string> expected = {"Estate of John Smith"};
    EXPECT_EQ(qmk_test::PdfPageTexts(dir_ + "/Smith (Holdings).pdf"), expected);
}

TEST_F(PrintToTest, UnknownPrinterIsRefusedAndNothingIsWritten) {
    // Queued before the print call, because the box is modal and this runs while PrintPagesTo is
    // still waiting for it.
    test::ExpectModal([](test::ModalCtx& c) {
        auto* label = qobject_cast<QLabel*>(c.item(kInteractionText).widget());
        ASSERT_NE(label, nullptr);
        EXPECT_NE(label->text().toStdString().find("could not find the printer \"Nowhere 9\""),
                  std::string::npos)
            << label->text().toStdString();
        c.item(plat::res::IDCANCEL).click();
    });
    EXPECT_NE(view_.PrintPagesTo("Nowhere 9"), 0);
    EXPECT_TRUE(qmk_test::ReadFile(dir_ + "/Smith (Holdings).pdf").empty());
}

}  // namespace
