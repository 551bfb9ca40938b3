// The document's Report command on the evaluated Training sample: the report's pages go to the
// print preview, whose PDF holds the lot lines and the totals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/settings.h"
#include "framework/preview.h"
#include "framework/viewform.h"
#include "platform/ui/modaltest.h"
#include "testsupport/clock_override.h"
#include "testsupport/pdf_text.h"
#include "valuation/tests/tv_fixture.h"

namespace {

using namespace tv_test;

class ReportPreview : public TvTest {};

// The line end after each page keeps the last word of one page from running into the first word of
// the next, which could hide or fake a match.
std::string Joined(const std::vector<std::string>& pages) {
    std::string all;
    for (const std::string& page : pages) all += page + "\n";
    return all;
}

TEST_F(ReportPreview, DateOfDeathReportOfTheTrainingSampleGoesToThePreviewAndItsPdf) {
    const DateParts day{6, 17, 2024};
    const DateParts epoch{1, 1, 1970};
    // Noon UTC on June 17, 2024: 19891 days after the epoch times 86400, plus 43200 seconds.
    // Midday leaves twelve hours on either side before a time zone offset could change the local
    // date.
    qmk_test::ScopedClock clock(
        static_cast<std::time_t>(Date_FromParts(&day) - Date_FromParts(&epoch)) * 86400 + 43200);
    plat::test::SetWatchdogMs(30000);  // printing runs inside the modal
    const std::string path = dir + "/Sample.qmk";
    std::filesystem::copy_file(QMK_SAMPLE_PORTFOLIO, path);
    ASSERT_EQ(Setting_SetString("Input", "Portfolio Kind", "training"), 1);
    ASSERT_EQ(doc->LoadFile(path.c_str()), kStatusOk) << Status_GetText(kStatusAppError);
    doc->SetPathName(path, false);
    // Without this the cost question would come up, and no answer is queued for it here.
    Setting_SetBool("Interaction", "Query Evaluation", 1);

    // The evaluation ends in its report.
    doc->RunQuery(P(), kReportDeath, 0, 0);
    ASSERT_EQ(form.reports.size(), 1u);
    EXPECT_NE(form.reports[0].find("Estate of A. Sample"), std::string::npos) << form.reports[0];

    // The Report command of the evaluated portfolio, into the real preview.
    CViewform view;
    // Set after the evaluation, so that the first report is just recorded by the form and the
    // second one goes into the real preview.
    form.preview_view = &view;
    const std::string pdf = dir + "/report.pdf";
    plat::test::ExpectModal([&](plat::test::ModalCtx& c) {
        ASSERT_NE(dynamic_cast<CPreview*>(c.dialog), nullptr);
        EXPECT_GE(view.PageCount(), 1);
        SaveDemo(c.window, "tv_report_preview");
        // The file name has to be queued before the PDF command, which asks for it while it runs.
        plat::test::AnswerFileDialog(std::vector<std::string>{pdf});
        c.command(kPreviewPdf);
        c.command(kPreviewClose);
    });
    ASSERT_TRUE(doc->OnCmdMsg(ID_REPORT_FIRST, nullptr));
    plat::test::SetWatchdogMs(3000);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
    ASSERT_EQ(form.reports.size(), 2u);
    EXPECT_EQ(form.reports[1], form.reports[0]) << "the same pages as after the evaluation";
    EXPECT_EQ(view.PageCount(), 0) << "the view frees its copies";

    const std::string text = Joined(qmk_test::PdfPageTexts(pdf));
    // The last amount is the sum of the two before it: 697.50 + 5,493,640.62 = 5,494,338.12.
    for (const char* wanted :
         {"Date of Death:", "03/15/2024", "Number of Securities: 10", "100 LFHOMN (IBM)",
          "25,852.44", "$697.50", "$5,493,640.62", "$5,494,338.12"}) {
        EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
    }
}

}  // namespace
