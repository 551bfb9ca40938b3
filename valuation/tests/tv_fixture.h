// The valuation document's test bench: the estate program's identity and defaults (or another
// valuation program's), a document
// with a form stand-in that records what the document asks of it, portfolios written to a
// temporary folder, the debug log's "QUERY" lines, and message boxes answered through the modal
// test hook with a picture of each under the build's ui-demo folder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/viewform.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/modaltest.h"
#include "valuation/core/program_identity.h"
#include "valuation/form_ops.h"
#include "valuation/tv_doc.h"

namespace tv_test {

// The form view of the tests: records each call as a word ("save", "pause", "resume",
// "stop", "refresh", "basis", "date", "tools", "preview <title>", "print bill",
// "preview bill"), keeps the text of each previewed report and takes the form fields from the
// portfolio.
class TestForm : public plat::View, public ValuationFormOps {
public:
    std::vector<std::string> calls;
    int pauses = 0;                     // open pauses of the look-up
    std::vector<int> bill_charges;      // the charges of each bill printed or previewed
    std::vector<std::string> reports;   // each previewed report's pages as plain text
    CViewform* preview_view = nullptr;  // when set, previews go to this real view

    void SaveToPortfolio() override { calls.push_back("save"); }
    InputFields FormFields() override;
    void SetLookupActive(bool active) override;
    void StopLookup() override { calls.push_back("stop"); }
    void RefreshGrid() override { calls.push_back("refresh"); }
    void ClearDefaultBasisDate() override { calls.push_back("basis"); }
    void SetDateFromPortfolio() override { calls.push_back("date"); }
    void CloseTools() override { calls.push_back("tools"); }
    void PreviewReport(List* pages, int preview_mode, int weight, const char* title,
                       PreviewExportFn fn, int data) override;
    void PrintBill(BillRecord* record) override;
    void PreviewBill(BillRecord* record) override;
    int Count(const std::string& call) const;
};

class TvTest : public testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // A portfolio written to the temporary folder and opened in the document: the name, date
    // of death (yyyy-mm-dd or ""), kind, and one lot per identifier with 100 shares.
    void OpenPortfolio(const std::string& name, const char* date, int kind,
                       const std::vector<std::string>& identifiers);
    Portfolio* P() const { return doc->GetPortfolio(); }
    std::string Path() const { return P()->path; }

    // The "QUERY" lines (the document's and the engine's) logged since the last call.
    std::vector<std::string> QueryLines();

    std::string dir;
    std::unique_ptr<CTvDoc> doc;
    TestForm form;
    // The program the bench runs as, with its kind, name, version and defaults; set before
    // SetUp (unset: the estate program).
    const ProgramIdentity* program = nullptr;
};

// The next modal must be a message box whose text holds contains (line ends ignored); it is
// saved as ui-demo/<png>.png, act runs on it, and the button with id button is clicked
// (res::IDOK the first button, res::IDCANCEL the second or the OK of a notice).
void ExpectBox(const std::string& contains, int button, const std::string& png,
               std::function<void(plat::test::ModalCtx&)> act = {});

// The window's picture as ui-demo/<name>.png beside the test executable's build folder.
void SaveDemo(QWidget* window, const std::string& name);

// The whole file; empty when it cannot be read.
std::string FileBytes(const std::string& path);

// The bill files in the billing folder.
std::vector<std::string> BillFiles();

}  // namespace tv_test
