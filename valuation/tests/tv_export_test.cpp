// The document's Export, Export from Files and Merge commands, driven through the modal test
// hook: the dialogs they ask with, the files they write and the messages they end with.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/dates.h"
#include "foundation/framework_settings.h"
#include "foundation/list.h"
#include "foundation/path_files.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "framework/framework_res.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"
#include "valuation/tests/tv_fixture.h"
#include "valuation/tests/viewform_host.h"

namespace {

using namespace tv_test;
using plat::res::IDCANCEL;
using plat::res::IDOK;
namespace test = plat::test;

// The file names in the folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
    // Directory iteration comes in no fixed order, so the names are sorted before a test compares
    // them with a literal list. A folder that does not exist makes the iterator throw.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A portfolio file in the folder: lots numbered 1, 2, ... per identifier.
std::string WritePortfolio(const std::string& dir, const std::string& name, const char* date,
                           const std::vector<std::string>& identifiers, const char* shares = "7") {
    // EXPECT is used throughout because gtest's ASSERT macros cannot appear in a function that
    // returns a value. A failed step is therefore recorded and the function goes on to the next
    // one.
    Portfolio* raw = nullptr;
    EXPECT_EQ(Port_Create(&raw), kStatusOk);
    PortfolioPtr p(raw);
    Str_Copy(p->name, name.c_str(), sizeof p->name);
    p->date = Date_Parse(date, kDateYyyyMmDdAny);
    int number = 0;
    for (const std::string& identifier : identifiers) {
        PortLot* lot = nullptr;
        EXPECT_EQ(Lot_Create(&lot), kStatusOk);
        // The counter is raised before it is assigned, so {"XOM", "MSFT"} gives XOM number 1 and
        // MSFT number 2. The merge tests rely on these numbers clashing with those of the open
        // portfolio.
        lot->number = ++number;
        Str_Copy(lot->identifier, identifier.c_str(), sizeof lot->identifier);
        Str_Copy(lot->death.shares, shares, sizeof lot->death.shares);
        // The lot is handed over to the portfolio here and is not freed by this function.
        EXPECT_EQ(Port_AddLot(p.get(), lot), kStatusOk);
    }
    // The save call receives only the portfolio, so the path has to be stored in it first. The
    // name doubles as the file stem, which is why a portfolio called "First" is later expected as
    // First.txt.
    const std::string path = dir + "/" + name + ".qmk";
    Str_Copy(p->path, path.c_str(), sizeof p->path);
    EXPECT_EQ(Port_Save(p.get()), kStatusOk);
    return path;
}

// Every test starts with an empty export folder and the Cusip/Shares type. A test that needs
// another type overwrites the setting after SetUp and before it sends the command.
class TvExport : public TvTest {
protected:
    void SetUp() override {
        TvTest::SetUp();
        // The exports get a folder of their own below dir. The .qmk sources are written to dir
        // itself, so a listing of exports shows exported files and nothing else. The base SetUp
        // has to run first because dir is used here.
        exports = dir + "/exports";
        ASSERT_EQ(mkdir(exports.c_str(), 0700), 0);
        ASSERT_EQ(Setting_SetExportPath(exports.c_str()), 1);
        ASSERT_EQ(Setting_SetFilePath(dir.c_str()), 1);
        ASSERT_EQ(Setting_SetString("Export", "Type", "Cusip/Shares"), 1);
    }

    // "number identifier shares" of the open portfolio's lots.
    std::vector<std::string> Lots() {
        // The three values are joined into one string per lot, in list order, so a single
        // comparison checks numbering, order and which side a lot came from: the tests' open lots
        // hold 100 shares, those from WritePortfolio hold 7 by default.
        std::vector<std::string> out;
        for (PortLot* lot : List_Items<PortLot>(P()->lots))
            out.push_back(std::to_string(lot->number) + " " + lot->identifier + " " +
                          lot->death.shares);
        return out;
    }

    std::string exports;
};

TEST_F(TvExport, TrainingPortfolioIsRefusedAndNothingIsWritten) {
    OpenPortfolio("Trainee", "2024-03-05", kPortKindTraining, {"IBM"});
    // The box is modal, so its expected text and answer must be registered before the command that
    // raises it.
    ExpectBox(
        "Tolvane cannot export data when it is in Training Mode, to prevent that data from "
        "accidentally being used in real-world situations.",
        IDCANCEL, "tv_export_training_refused");
    ASSERT_TRUE(doc->OnCmdMsg(ID_EXPORT_FIRST, nullptr));
    EXPECT_TRUE(Names(exports).empty());
    EXPECT_EQ(form.Count("pause"), 1);
    // No file dialog was given an answer, so one that opened would be reported among the failures.
    // The empty list shows that the refusal comes before the file is asked for.
    EXPECT_TRUE(test::TakeFailures().empty()) << "no file dialog";
}

TEST_F(TvExport, ExportAsksForTheFileAndWritesIt) {
    OpenPortfolio("Estate of Doe", "2024-03-05", kPortKindNormal, {"IBM", "MSFT"});
    const std::string chosen = exports + "/chosen.txt";
    // The answer is queued before the command because the dialog runs inside it. The chosen name
    // differs from the suggested one, which shows that the answer decides where the file goes.
    test::AnswerFileDialog({chosen});
    ExpectBox("The portfolio has been exported.", IDCANCEL, "tv_export_done");
    ASSERT_TRUE(doc->OnCmdMsg(ID_EXPORT_FIRST, nullptr));
    const test::FileDialogRequest request = test::LastFileDialogRequest();
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.title, "Export Date of Death Evaluation");
    EXPECT_EQ(request.ok_text, "&Export");
    EXPECT_EQ(request.filter, "Cusip/Shares (*.txt)|*.txt|");
    EXPECT_EQ(request.default_ext, "txt");
    // Only the name part is searched for, so a folder in front of it is accepted as well.
    EXPECT_NE(request.initial_name.find("Estate of Doe.txt"), std::string::npos)
        << request.initial_name;
    // The raw bytes are compared, which pins the CRLF after each line, the last one included, and
    // the absence of a heading line.
    EXPECT_EQ(FileBytes(chosen), "IBM,100\r\nMSFT,100\r\n");
    EXPECT_EQ(form.Count("save"), 1) << "the form is copied first";

    // A type the format does not take, and Cancel.
    test::AnswerFileDialog({exports + "/alternate.txt"});
    // The second command of the export range, ID_EXPORT_FIRST + 1, selects the alternate date.
    // Here the refusal comes after the file has been chosen, unlike the training and account
    // refusals.
    ExpectBox("Exporting Alternate Date Evaluations to Cusip/Shares is not supported!", IDCANCEL,
              "tv_export_unsupported");
    ASSERT_TRUE(doc->OnCmdMsg(ID_EXPORT_FIRST + 1, nullptr));
    // An empty list of paths stands for Cancel. No box is expected, so the command has to end
    // silently, and the listing below must still hold the first export alone.
    test::AnswerFileDialog(std::vector<std::string>{});
    ASSERT_TRUE(doc->OnCmdMsg(ID_EXPORT_FIRST, nullptr));
    EXPECT_EQ(Names(exports), std::vector<std::string>{"chosen.txt"});
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(TvExport, TrustwareOfFourteenDigitsIsRefusedWithoutADialog) {
    OpenPortfolio("Trust", "2024-03-05", kPortKindNormal, {"IBM"});
    ASSERT_EQ(Setting_SetString("Export", "Type", "Trustware 11"), 1);
    // Fourteen digits are one short of the required fifteen, the nearest length that must fail. No
    // dialog answer is queued, so the account has to be checked before a file is asked for.
    Str_Copy(P()->account, "12345678901234", sizeof P()->account);
    ExpectBox("Could not export portfolio!\r\rAccount Number must be fifteen digits long!",
              IDCANCEL, "tv_export_trustware_account");
    ASSERT_TRUE(doc->OnCmdMsg(ID_EXPORT_FIRST, nullptr));
    EXPECT_TRUE(Names(exports).empty());
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(TvExport, UnknownExportTypeIsRefusedWithoutADialog) {
    OpenPortfolio("Estate of Doe", "2024-03-05", kPortKindNormal, {"IBM"});
    // The setting is free text, so a type that no format matches can be stored. The message must
    // quote it back as it stands.
    ASSERT_EQ(Setting_SetString("Export", "Type", "Lotus 1-2-3"), 1);
    ExpectBox("Could not export portfolio!\r\rThe export type \"Lotus 1-2-3\" is not known!",
              IDCANCEL, "tv_export_unknown_type");
    ASSERT_TRUE(doc->OnCmdMsg(ID_EXPORT_FIRST, nullptr));
    EXPECT_TRUE(Names(exports).empty());
    EXPECT_TRUE(test::TakeFailures().empty()) << "no file dialog";
}

TEST_F(TvExport, ExportFromFilesOfTwoFilesReportsBoth) {
    OpenPortfolio("Open One", "2024-03-05", kPortKindNormal, {"GE"});
    // The files hold 7 shares per lot and the open portfolio holds other identifiers, so the
    // exported bytes show that the data came from the chosen files.
    const std::string first = WritePortfolio(dir, "First", "2024-01-02", {"IBM"});
    const std::string second = WritePortfolio(dir, "Second", "2024-01-03", {"XOM", "MSFT"});
    test::AnswerFileDialog({first, second});
    ExpectBox("2 portfolios have been exported.", IDCANCEL, "tv_export_files_two");
    ASSERT_TRUE(doc->OnCmdMsg(ID_EXPORT_FILES_FIRST, nullptr));
    const test::FileDialogRequest request = test::LastFileDialogRequest();
    EXPECT_TRUE(request.open);
    EXPECT_TRUE(request.multi);
    EXPECT_EQ(request.title, "Export Date of Death Evaluations from Files");
    EXPECT_EQ(request.ok_text, "&Export");
    EXPECT_EQ(request.filter, "QMK Portfolio (*.qmk)|*.qmk|");
    EXPECT_EQ(FileBytes(exports + "/First.txt"), "IBM,7\r\n");
    EXPECT_EQ(FileBytes(exports + "/Second.txt"), "XOM,7\r\nMSFT,7\r\n");
    EXPECT_FALSE(File_Exists((exports + "/Open One.txt").c_str())) << "the open one is not";

    // The first failure stops; files before it stay written.
    const std::string broken = dir + "/Broken.qmk";
    qmk_test::WriteFile(broken, "not a portfolio\n");
    // First.txt is left over from the run above. It has to go, or its presence after the failing
    // run would not prove that it was written again before Broken stopped the export.
    ASSERT_EQ(std::remove((exports + "/First.txt").c_str()), 0);
    test::AnswerFileDialog({first, broken, second});
    ExpectBox("Could not open Broken!", IDCANCEL, "tv_export_files_failed");
    ASSERT_TRUE(doc->OnCmdMsg(ID_EXPORT_FILES_FIRST, nullptr));
    EXPECT_TRUE(File_Exists((exports + "/First.txt").c_str()));

    test::AnswerFileDialog(std::vector<std::string>{});  // Cancel: silently nothing
    ASSERT_TRUE(doc->OnCmdMsg(ID_EXPORT_FILES_FIRST, nullptr));
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(TvExport, MergeWithRepeatedSkipAppendsOnlyTheNewLots) {
    OpenPortfolio("Current", "2024-03-05", kPortKindNormal, {"IBM", "MSFT"});
    const std::string other = WritePortfolio(dir, "Other", "2024-03-05", {"IBM", "XOM", "MSFT"});
    test::AnswerFileDialog({other});
    // The third button skips the lot, and the ticked check box extends that answer to later
    // duplicates. Only one box is registered: IBM asks, XOM is new and is appended, and MSFT must
    // be skipped without a second box.
    ExpectBox(
        "Security \"IBM\" is present in both portfolios.\r\rDo you want the merging lot to "
        "replace the one in the current portfolio, append to the end of the portfoio, or "
        "skip merging entirely?",
        kInteractionButton3, "tv_merge_duplicate",
        [](test::ModalCtx& ctx) { ctx.item(kInteractionCheck).check(true); });
    ASSERT_TRUE(doc->OnCmdMsg(ID_MERGE, nullptr));
    const test::FileDialogRequest request = test::LastFileDialogRequest();
    EXPECT_EQ(request.title, "Merge Portfolio");
    EXPECT_EQ(request.ok_text, "&Merge");
    EXPECT_EQ(request.filter, "QMK Portfolio (*.qmk)|*.qmk|");
    // XOM was number 2 in its own file but becomes 3 here, because appended lots continue the
    // numbering of the open portfolio. The existing lots keep their 100 shares.
    EXPECT_EQ(Lots(), (std::vector<std::string>{"1 IBM 100", "2 MSFT 100", "3 XOM 7"}));
    EXPECT_EQ(form.Count("refresh"), 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(test::TakeFailures().empty()) << "MSFT was skipped without a question";
}

TEST_F(TvExport, MergePastThePortfolioMaximumIsRefusedAndChangesNothing) {
    OpenPortfolio("Current", "2024-03-05", kPortKindNormal, {"IBM", "MSFT"});
    const std::string other = WritePortfolio(dir, "Other", "2024-03-05", {"XOM", "GE"});
    // Two open lots and two merging ones make 4, one above the limit of 3. The merge is refused as
    // a whole: XOM is not taken in to fill the last free place, and the form is not refreshed.
    ASSERT_EQ(Setting_SetString("Input", "Portfolio Maximum", "3"), 1);
    test::AnswerFileDialog({other});
    ExpectBox("higher than the Portfolio Maximum of 3", IDCANCEL, "tv_merge_maximum");
    ASSERT_TRUE(doc->OnCmdMsg(ID_MERGE, nullptr));
    EXPECT_EQ(Lots(), (std::vector<std::string>{"1 IBM 100", "2 MSFT 100"}));
    EXPECT_EQ(form.Count("refresh"), 0);
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(TvExport, MergeOfAnotherDateOfDeathAsksAndNoChangesNothing) {
    OpenPortfolio("Current", "2024-03-05", kPortKindNormal, {"IBM"});
    const std::string other = WritePortfolio(dir, "Other", "2024-04-01", {"XOM"});
    test::AnswerFileDialog({other});
    ExpectBox(
        "The portfolios do not have the same Date of Death. Do you want to continue the "
        "merge?",
        IDCANCEL, "tv_merge_other_date");
    ASSERT_TRUE(doc->OnCmdMsg(ID_MERGE, nullptr));
    EXPECT_EQ(Lots(), (std::vector<std::string>{"1 IBM 100"}));

    // Yes: merged, with the advice to evaluate again.
    test::AnswerFileDialog({other});
    // Two boxes are queued for one command, first the question about the dates and then the advice
    // once the merge is done. Both are matched by a fragment of their text.
    ExpectBox("do not have the same Date of Death", IDOK, "tv_merge_other_date_yes");
    ExpectBox("from either portfoilo.", IDCANCEL, "tv_merge_advice");
    ASSERT_TRUE(doc->OnCmdMsg(ID_MERGE, nullptr));
    // XOM was number 1 in its file, which IBM already holds, so it is renumbered to 2.
    EXPECT_EQ(Lots(), (std::vector<std::string>{"1 IBM 100", "2 XOM 7"}));
    EXPECT_TRUE(test::TakeFailures().empty());
}

// The same merges on the form's own grid: its count of lots per identifier (the duplicate
// marks) follows appended and replacing lots.
class TvMergeGrid : public ViewformTest {};

TEST_F(TvMergeGrid, AppendCountsTheIdentifierAgainAndReplaceReleasesTheOldOne) {
    ASSERT_EQ(Setting_SetFilePath(dir.c_str()), 1);
    OpenPortfolio("Current", "2024-03-05", kPortKindNormal, {"IBM", "AAPL"});
    // This record ties AAPL to its CUSIP. Without it the merging lot 037833100 would share no text
    // with the open AAPL lot, and the second merge would have no duplicate to ask about.
    QsipPtr record = Qsip_Make();
    Str_Copy(record->identifier, "AAPL", sizeof record->identifier);
    Str_Copy(record->cusip, "037833100", sizeof record->cusip);
    // release() gives the record up to the list, so the smart pointer no longer frees it.
    ASSERT_EQ(List_Append(P()->securities, record.release()), 1);
    const std::string first = WritePortfolio(dir, "First", "2024-03-05", {"IBM", "XOM"});
    const std::string second = WritePortfolio(dir, "Second", "2024-03-05", {"037833100"}, "9");
    RunWithGrid([&](CTvViewform&, TvGridOnForm& grid) {
        // The table is held by reference, so the later checks read the counts as each merge leaves
        // them.
        const IdentifierCountTable& counts = grid.Grid().Model().Counts();
        EXPECT_EQ(counts.Get("IBM"), 1);
        test::AnswerFileDialog({first});
        // In this box IDCANCEL is the append answer, not a way out of the merge. IBM then stands
        // twice and counts 2, and the open rows 0 and 1 are followed by IBM in row 2 and XOM in
        // row 3.
        ExpectBox("Security \"IBM\" is present in both portfolios.", IDCANCEL,
                  "tv_merge_grid_append");
        ASSERT_TRUE(doc->OnCmdMsg(ID_MERGE, nullptr));
        EXPECT_EQ(counts.Get("IBM"), 2);
        EXPECT_EQ(counts.Get("XOM"), 1);
        EXPECT_EQ(grid.Grid().GetCellText(0, 2), "IBM");
        EXPECT_EQ(grid.Grid().GetCellText(0, 3), "XOM");

        test::AnswerFileDialog({second});
        // IDOK replaces the lot in place. Row 1 changes from AAPL to the CUSIP, so the count for
        // AAPL must drop from 1 to 0 while the one for 037833100 rises to 1.
        ExpectBox("Security \"AAPL / 037833100\"", IDOK, "tv_merge_grid_replace");
        ASSERT_TRUE(doc->OnCmdMsg(ID_MERGE, nullptr));
        EXPECT_EQ(counts.Get("AAPL"), 0);
        EXPECT_EQ(counts.Get("037833100"), 1);
        EXPECT_EQ(grid.Grid().GetCellText(0, 1), "037833100");
    });
    EXPECT_TRUE(test::TakeFailures().empty());
}

}  // namespace
