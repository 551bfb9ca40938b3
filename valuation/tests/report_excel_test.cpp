// The print preview's Excel button over a Date of Death report: the file the user names is
// written as a workbook through the document's report-export callback.
#include <gtest/gtest.h>

#include <string>

#include "engine/query_job.h"
#include "foundation/list.h"
#include "foundation/text_page.h"
#include "framework/preview.h"
#include "platform/ui/modaltest.h"
#include "valuation/tests/tv_fixture.h"

namespace {

using namespace tv_test;
namespace test = plat::test;

// The document's callback and the job of the report being previewed (the preview's export
// function carries only an int).
ReportExportFn g_callback;
const QueryJob* g_job = nullptr;

int ExportThroughTheDocument(List*, const char* path, int) {
    return g_callback ? g_callback(path, g_job) : -1;
}

// A preview host with one report page and the document's export callback.
class ReportHost : public CPreviewHost {
public:
    ReportHost() {
        EXPECT_EQ(List_Create(&pages_), 1);
        TextPage* page = nullptr;
        EXPECT_EQ(Page_Create(&page, 80, 66, 0, 4, 4, 2, 2, nullptr), 0);
        page->lines[2].replace(4, 22, "Date of Death Report  ");
        List_Append(pages_, page);
    }
    ~ReportHost() override {
        for (TextPage* page : List_Items<TextPage>(pages_)) (void)Page_Free(&page);
        List_Free(&pages_);
    }
    List* HostPages() override { return pages_; }
    std::string HostTitle() const override { return "Excel Estate (Date of Death)"; }
    void HostSetTitle(const std::string&) override {}
    std::string HostDocumentTitle() const override { return "Excel Estate"; }
    int HostPreviewMode() const override { return -1; }
    int HostPrintWeight() const override { return 0; }
    PreviewExportFn HostExportFn() const override { return &ExportThroughTheDocument; }
    int HostExportData() const override { return 0; }
    void HostSetPdfMode(bool) override {}
    void HostSetPreviewActive(bool) override {}
    int HostPrintPages() override { return 0; }
    void HostPrintCommand() override {}

private:
    List* pages_ = nullptr;
};

class ReportExcel : public TvTest {};

TEST_F(ReportExcel, ExcelButtonOfADateOfDeathPreviewWritesTheWorkbook) {
    OpenPortfolio("Excel Estate", "2024-03-05", kPortKindNormal, {"IBM", "MSFT"});
    QueryJob job{};
    job.report_type = kReportDeath;
    job.portfolio = P();
    g_callback = doc->ExportCallback();
    g_job = &job;
    const std::string path = dir + "/Excel Estate.xlsx";
    test::ExpectModal([&](test::ModalCtx& c) {
        SaveDemo(c.window, "tv_report_preview_excel");
        ASSERT_TRUE(c.item(kPreviewExcel).isEnabled());
        test::AnswerFileDialog({path});
        c.command(kPreviewExcel);
        c.command(kPreviewClose);
    });
    ReportHost host;
    CPreview preview(host);
    (void)preview.Run();
    g_callback = nullptr;
    g_job = nullptr;
    const std::string bytes = FileBytes(path);
    ASSERT_GE(bytes.size(), 4u) << "no workbook at " << path;
    EXPECT_EQ(bytes.substr(0, 2), "PK");
    EXPECT_NE(bytes.find("xl/worksheets/sheet1.xml"), std::string::npos);
    EXPECT_TRUE(test::TakeFailures().empty());
}

}  // namespace
