// The valuation document's file hooks, close question, first-save name, stored-report lists,
// report commands and sorts; the frame's minimum size.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QLabel>

#include <QListWidget>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/lots.h"
#include "foundation/dates.h"
#include "foundation/framework_settings.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "framework/framework_res.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/resources.h"
#include "platform/ui/text.h"
#include "testsupport/test_env.h"
#include "valuation/core/sort_rules.h"
#include "valuation/tests/cut_texts.h"
#include "valuation/tests/tv_fixture.h"
#include "valuation/tv_frame.h"

namespace {

using namespace tv_test;
using plat::res::IDCANCEL;
using plat::res::IDOK;

// The empty subclass gives these tests a suite name of their own; doc, form, dir and helpers such
// as OpenPortfolio come from the shared fixture, of which gtest builds a fresh one for each test.
class TvDoc : public TvTest {};

// The renamed file has to be read as a portfolio: a case-sensitive look at the extension would
// take .QMK for a foreign type and try to import it.
TEST_F(TvDoc, LoadFileReadsThePortfolioExtensionInAnyCase) {
    OpenPortfolio("Read Me", "2024-03-05", kPortKindNormal, {"IBM", "MSFT"});
    const std::string upper = dir + "/UPPER.QMK";
    ASSERT_EQ(std::rename(Path().c_str(), upper.c_str()), 0);
    // Emptied before the load, so that the two lots and the name checked below can only come from
    // the renamed file.
    ASSERT_EQ(Port_Clear(P()), kStatusOk);
    ASSERT_EQ(doc->LoadFile(upper.c_str()), kStatusOk);
    EXPECT_EQ(List_Count(P()->lots), 2);
    EXPECT_STREQ(P()->name, "Read Me");
}

TEST_F(TvDoc, LoadFileOfAnotherTypeImportsItsOneEstateWithoutAsking) {
    const std::string other = dir + "/holdings.csv";
    // The second share count is quoted because its comma groups digits; split as a plain
    // separator, the line would give 1 share and a stray 250.
    qmk_test::WriteFile(other, "037833100,100\r\n594918104,\"1,250\"\r\n");
    ASSERT_EQ(Setting_SetString("Import", "Type", "Cusip/Shares"), 1);
    ASSERT_EQ(Setting_SetFilePath(dir.c_str()), 1);
    ASSERT_EQ(Port_Clear(P()), kStatusOk);
    ASSERT_EQ(doc->LoadFile(other.c_str()), kStatusOk);
    EXPECT_EQ(List_Count(P()->lots), 2);
    // The import derives the portfolio's file from its source, holdings.csv giving holdings.qmk,
    // so a later save cannot land on the csv.
    EXPECT_EQ(Path(), dir + "/holdings.qmk");
    PortLot* second = nullptr;
    // List_PeekAt counts from 0, so 1 is the second lot; its "1,250" is kept without the comma, as
    // 1250.
    ASSERT_EQ(List_PeekAt(P()->lots, 1, &second), 1);
    EXPECT_STREQ(second->death.shares, "1250");
    EXPECT_TRUE(plat::test::TakeFailures().empty()) << "no list for one estate";
}

TEST_F(TvDoc, LoadFileOfSeveralEstatesImportsTheOneChosenAndCancelLeavesAnEmptyPortfolio) {
    const std::string fidelity = dir + "/fidelity.csv";
    // Each estate opens with a starred heading line and closes with a starred Total line. The
    // second one has two holdings, one of them with 0 shares.
    qmk_test::WriteFile(fidelity,
                        "******SMITH JOHN,01/15/2024,,\n"
                        "SMITH JOHN,01/15/2024,037833100,100\n"
                        "******SMITH JOHN Total,,,\n"
                        "******DOE JANE,02/01/2024,,\n"
                        "DOE JANE,02/01/2024,594918104,25\n"
                        "DOE JANE,02/01/2024,459200101,0\n"
                        "******DOE JANE Total,,,\n");
    ASSERT_EQ(Setting_SetString("Import", "Type", "Fidelity"), 1);
    ASSERT_EQ(Setting_SetFilePath(dir.c_str()), 1);
    // The answer is queued before LoadFile, because the chooser opens and has to be answered
    // inside that call.
    plat::test::ExpectModal([](plat::test::ModalCtx& ctx) {
        EXPECT_EQ(ctx.caption, "Import");
        EXPECT_EQ(ctx.item(kSelectInstructions).text(), "Select estate to import:");
        SaveDemo(ctx.window, "tv_import_select_estate");
        // Rows count from 0, so row 1 is the second estate in the file.
        ctx.item(kSelectList).select(1);
        ctx.item(IDOK).click();
    });
    ASSERT_EQ(doc->LoadFile(fidelity.c_str()), kStatusOk);
    // With several estates in one source the path comes from the chosen estate's name, not from
    // fidelity.csv.
    EXPECT_EQ(Path(), dir + "/DOE JANE.qmk");
    // Two lots, not one: a holding with 0 shares is imported like the others, and the heading and
    // Total lines make no lots.
    EXPECT_EQ(List_Count(P()->lots), 2);
    EXPECT_EQ(Date_Format(P()->date, kDateIso), "2024-02-01");

    // The same file once more, now cancelled: the caller gets kStatusUserAbort, and the portfolio
    // cleared beforehand must still have no lots.
    plat::test::ExpectModal([](plat::test::ModalCtx& ctx) { ctx.item(IDCANCEL).click(); });
    ASSERT_EQ(Port_Clear(P()), kStatusOk);
    EXPECT_EQ(doc->LoadFile(fidelity.c_str()), kStatusUserAbort);
    EXPECT_EQ(List_Count(P()->lots), 0);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

TEST_F(TvDoc, LoadFileWithoutAnEstateGivesTheScansReason) {
    const std::string other = dir + "/empty.csv";
    // The line carries none of the starred headings seen in a Fidelity file, so the scan ends
    // without an estate to offer.
    qmk_test::WriteFile(other, "no estate lines\n");
    ASSERT_EQ(Setting_SetString("Import", "Type", "Fidelity"), 1);
    ASSERT_EQ(Port_Clear(P()), kStatusOk);
    EXPECT_EQ(doc->LoadFile(other.c_str()), kStatusAppError);
    // The general error code carries the scan's reason as its text, which is what a caller can
    // show to the user.
    EXPECT_STREQ(Status_GetText(kStatusAppError), "Nothing found to import");
    EXPECT_EQ(List_Count(P()->lots), 0);
}

TEST_F(TvDoc, DamagedFileGivesTheReadersStatusAndAnEmptyPortfolio) {
    const std::string damaged = dir + "/damaged.qmk";
    // The XML breaks off inside the portfolio tag, before any lot.
    qmk_test::WriteFile(damaged,
                        "<?xml version=\"1.0\"?><kdr version=\"1.18\"><portfolio name=\"x\"");
    // Any failure status will do here; what counts is that a read that failed leaves no lots
    // behind.
    EXPECT_NE(doc->LoadFile(damaged.c_str()), kStatusOk);
    EXPECT_EQ(List_Count(P()->lots), 0);
}

// A file that fails to open must not stay the portfolio's file: Evaluate then asks for a name
// instead of writing the user's new lots over the damaged file.
TEST_F(TvDoc, FailedOpenLeavesNoPathSoEvaluateCannotOverwriteTheDamagedFile) {
    struct Case {
        const char* name;
        // The bytes are kept in the table so that the file can be compared with them after the
        // evaluation.
        std::string bytes;
    };
    // Three ways to fail: XML cut off inside a tag, a file without a byte, and text that is no XML
    // at all.
    const Case cases[] = {
        {"half.qmk", "<?xml version=\"1.0\"?><kdr version=\"1.18\"><portfolio name=\"x\""},
        {"empty.qmk", ""},
        {"garbage.qmk", "not a portfolio\n"},
    };
    ASSERT_EQ(Setting_SetBool("Interaction", "Query Evaluation", 1), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string damaged = dir + "/" + c.name;
        qmk_test::WriteFile(damaged, c.bytes);
        ExpectBox("Could not open '" + damaged + "'!", IDCANCEL, "tv_doc_open_damaged");
        EXPECT_FALSE(doc->OnOpenDocument(damaged));
        // OnOpenDocument has returned false, and the path must be gone with it; a path left here
        // is what a later save would write to.
        EXPECT_EQ(Path(), "") << "the cleared empty portfolio has no file";
        EXPECT_EQ(List_Count(P()->lots), 0);

        // The user types a date of death and a lot (Training Mode: nothing is charged).
        P()->kind = kPortKindTraining;
        P()->date = Date_Parse("2024-03-05", kDateYyyyMmDdAny);
        PortLot* lot = nullptr;
        ASSERT_EQ(Lot_Create(&lot), kStatusOk);
        lot->number = 1;
        Str_Copy(lot->identifier, "IBM", sizeof lot->identifier);
        Str_Copy(lot->death.shares, "100", sizeof lot->death.shares);
        // From here the lot belongs to the portfolio, so the test does not destroy it; the
        // Port_Clear at the end of the round empties the portfolio again.
        ASSERT_EQ(Port_AddLot(P(), lot), kStatusOk);

        ExpectBox(
            "The current portfolio must be given a file name before a Date of Death Evaluation "
            "Report can be generated.",
            IDCANCEL, "tv_doc_open_damaged_evaluate");
        // An empty list of paths stands for a cancelled file dialog, so the evaluation still has
        // no file name and must stop.
        plat::test::AnswerFileDialog(std::vector<std::string>{});
        EXPECT_TRUE(doc->OnCmdMsg(ID_EVALUATE_FIRST, nullptr));
        // Byte for byte the table's content, also for empty.qmk, where any write at all would
        // show.
        EXPECT_EQ(FileBytes(damaged), c.bytes) << "the damaged file is left as it was";
        EXPECT_TRUE(form.reports.empty());
        const std::vector<std::string> failures = plat::test::TakeFailures();
        EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures[0]);
        // Each round starts from an empty portfolio; without this the lot typed here would still
        // be there when the next file is opened.
        ASSERT_EQ(Port_Clear(P()), kStatusOk);
    }
}

// Import > To Tolvane of an estate that already has a portfolio: the import takes the next
// free name, so Save asks for a name instead of replacing that portfolio.
TEST_F(TvDoc, ImportOverAnExistingPortfolioOfTheEstateAsksBeforeSaving) {
    ASSERT_EQ(Setting_SetString("Import", "Type", "Cusip/Shares"), 1);
    ASSERT_EQ(Setting_SetFilePath(dir.c_str()), 1);
    const std::string existing = dir + "/holdings.qmk";
    // The fixture writes this portfolio to holdings.qmk, the very name an import of holdings.csv
    // would take. Its three lots tell it apart from the import's single one.
    OpenPortfolio("holdings", "2024-03-05", kPortKindNormal, {"IBM", "MSFT", "GE"});
    const std::string kept = FileBytes(existing);
    ASSERT_FALSE(kept.empty());
    ASSERT_EQ(Port_Clear(P()), kStatusOk);
    // Port_Clear empties the portfolio, but the document holds a path name too; both must let go
    // of holdings.qmk before the import.
    doc->ClearPathName();

    const std::string other = dir + "/holdings.csv";
    qmk_test::WriteFile(other, "037833100,100\r\n");
    ASSERT_TRUE(doc->OnOpenDocument(other));
    // The document is handed the csv's path after the open, yet has to go on showing the
    // portfolio's own path, the free name found by the import.
    doc->SetPathName(other, false);
    EXPECT_EQ(Path(), dir + "/holdings (2).qmk");
    EXPECT_EQ(doc->GetTitle(), "holdings (2)");

    // Save: the new name is asked for (cancelled here), the existing portfolio stays.
    plat::test::AnswerFileDialog(std::vector<std::string>{});
    // True means that the command was handled, not that anything was saved: the cancelled dialog
    // gives true as well.
    EXPECT_TRUE(doc->OnCmdMsg(plat::ID_FILE_SAVE, nullptr));
    const plat::test::FileDialogRequest asked = plat::test::LastFileDialogRequest();
    EXPECT_EQ(asked.title, "Save Portfolio");
    EXPECT_EQ(FileBytes(existing), kept);
    // A file that does not exist reads as an empty string here, so this shows that the cancelled
    // save made none.
    EXPECT_EQ(FileBytes(dir + "/holdings (2).qmk"), "");

    // Saved under the name offered: a new file beside the old one.
    plat::test::AnswerFileDialog({dir + "/holdings (2).qmk"});
    EXPECT_TRUE(doc->OnCmdMsg(plat::ID_FILE_SAVE, nullptr));
    EXPECT_EQ(FileBytes(existing), kept);
    EXPECT_EQ(Path(), dir + "/holdings (2).qmk");
    ASSERT_EQ(Port_Clear(P()), kStatusOk);  // lets go of the file
    // A second portfolio reads the file back, so the count tests what is on disk and not what the
    // document still held in memory. One lot is the import; the old portfolio had three.
    Portfolio* saved = nullptr;
    ASSERT_EQ(Port_Create(&saved), kStatusOk);
    EXPECT_EQ(Port_Read(saved, (dir + "/holdings (2).qmk").c_str()), kStatusOk);
    EXPECT_EQ(List_Count(saved->lots), 1);
    (void)Port_Destroy(&saved);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

// QuerySave reports its decision as a status: kStatusNotFound when there is nothing to save,
// kStatusOk when a save is due, kStatusUserAbort when the user says No. It does not ask for a file
// name; that is left to DoFileSave.
TEST_F(TvDoc, QuerySaveTable) {
    // Untouched: closes without a question.
    EXPECT_EQ(doc->QuerySave(), kStatusNotFound);
    EXPECT_EQ(form.Count("save"), 1) << "the form is copied first";

    // A name typed, no path: asks; No goes on without saving.
    Str_Copy(P()->name, "Smith", sizeof P()->name);
    // In these question boxes IDCANCEL is the No button and IDOK the Yes button.
    ExpectBox("Do you want to save the current portfolio?", IDCANCEL, "tv_query_save");
    EXPECT_EQ(doc->QuerySave(), kStatusUserAbort);
    ExpectBox("Do you want to save the current portfolio?", IDOK, "tv_query_save");
    EXPECT_EQ(doc->QuerySave(), kStatusOk);

    // A path: closes as it is while nothing changed since its file was written, and saves a
    // change on close without a question.
    OpenPortfolio("Has Path", "2024-03-05", kPortKindNormal, {"IBM"});
    EXPECT_EQ(doc->QuerySave(), kStatusNotFound);
    // One changed text is enough: with a path the status turns from kStatusNotFound to kStatusOk,
    // and no box is expected because none may appear.
    Str_Copy(P()->account, "A-1", sizeof P()->account);
    EXPECT_EQ(doc->QuerySave(), kStatusOk);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

// Whatever changes the portfolio makes the close save it, and only that: the texts, a lot's
// fields, a sort, a lot removed; an imported portfolio counts as changed.
TEST_F(TvDoc, CloseSavesOnlyAChangedPortfolio) {
    // Each entry makes one kind of change to a freshly opened portfolio. An ASSERT that fails
    // inside a lambda leaves only that lambda, and the loop then still runs its QuerySave check.
    const std::vector<std::pair<const char*, std::function<void(Portfolio*)>>> changes = {
        {"name", [](Portfolio* p) { Str_Copy(p->name, "Other", sizeof p->name); }},
        {"note", [](Portfolio* p) { Str_Copy(p->note, "typed", sizeof p->note); }},
        {"shares",
         [](Portfolio* p) {
             PortLot* lot = nullptr;
             ASSERT_EQ(List_First(p->lots, &lot), 1);
             Str_Copy(lot->death.shares, "7", sizeof lot->death.shares);
         }},
        {"order",
         [](Portfolio* p) { ASSERT_EQ(Valuation_Sort(p, LotSortKey::kIdentifier), kStatusOk); }},
        {"a lot removed",
         [](Portfolio* p) {
             PortLot* lot = nullptr;
             // Lots are found by their number, which starts at 1, so 2 is the second lot. The
             // pointer is fetched before the removal because Port_RemoveLot only takes the lot
             // out, and the caller still has to destroy it.
             ASSERT_EQ(Port_FindLot(p, 2, &lot), kStatusOk);
             ASSERT_EQ(Port_RemoveLot(p, 2), kStatusOk);
             (void)Lot_Destroy(&lot);
         }},
        {"appraisal date",
         [](Portfolio* p) { p->appraisal_date = Date_Parse("2024-06-01", kDateYyyyMmDdAny); }},
    };
    for (const auto& [what, change] : changes) {
        // Reopened for each entry, so every change is measured alone against a file just written.
        OpenPortfolio("Changed", "2024-03-05", kPortKindNormal, {"MSFT", "IBM"});
        // The check before the change matters as much as the one after it: without it, a QuerySave
        // that called everything changed would pass.
        EXPECT_EQ(doc->QuerySave(), kStatusNotFound) << what;
        change(P());
        EXPECT_EQ(doc->QuerySave(), kStatusOk) << what;
    }
    // Imported: named after the estate, never written, so the close saves it.
    const std::string other = dir + "/holdings.csv";
    qmk_test::WriteFile(other, "037833100,100\r\n");
    ASSERT_EQ(Setting_SetString("Import", "Type", "Cusip/Shares"), 1);
    ASSERT_EQ(Setting_SetFilePath(dir.c_str()), 1);
    ASSERT_EQ(Port_Clear(P()), kStatusOk);
    ASSERT_EQ(doc->LoadFile(other.c_str()), kStatusOk);
    EXPECT_EQ(doc->QuerySave(), kStatusOk) << "imported";
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

// A file whose texts the portfolio cannot keep as they are: the open names them once and
// leaves the portfolio without its path, the untouched close leaves the file byte for byte, and
// a change is saved only under a new name.
TEST_F(TvDoc, OpenOfTextsItCannotKeepNamesThemAndNeverOverwritesTheFile) {
    const std::string path = dir + "/cut.qmk";
    // The bytes are kept to compare the file after each step that could have written it: the open,
    // the close and the cancelled save.
    const std::string bytes = tv_test::CutTextsPortfolio(2);
    qmk_test::WriteFile(path, bytes);
    // The box is expected by its first entry; the callback then looks through the whole notice for
    // the lot's entry.
    ExpectBox("Portfolio: Name", IDCANCEL, "tv_doc_open_cut_texts", [](plat::test::ModalCtx& ctx) {
        std::string shown;
        for (QLabel* label : ctx.window->findChildren<QLabel*>())
            shown += plat::Ansi(label->text());
        // Line breaks become spaces, since a notice wrapped in the middle of the phrase would
        // otherwise hide it from the search.
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        EXPECT_NE(shown.find("Lot 2: Shares, Identifier"), std::string::npos) << shown;
    });
    ASSERT_TRUE(doc->OnOpenDocument(path));
    // Giving the document the path after the open must not bring it back, or the next save would
    // write the shortened texts over the file.
    doc->SetPathName(path, true);
    EXPECT_TRUE(plat::test::TakeFailures().empty()) << "one notice";
    EXPECT_EQ(doc->GetPathName(), "");
    EXPECT_STREQ(P()->path, "");
    EXPECT_EQ(doc->QuerySave(), kStatusNotFound) << "untouched: closes without a word";
    EXPECT_EQ(FileBytes(path), bytes);
    // A change asks as for a new portfolio, and Save asks for a name.
    Str_Copy(P()->account, "A-1", sizeof P()->account);
    // Without a path the portfolio is treated like a new one: a change is asked about, where one
    // with a path would be saved silently.
    ExpectBox("Do you want to save the current portfolio?", IDOK, "tv_query_save_cut");
    EXPECT_EQ(doc->QuerySave(), kStatusOk);
    plat::test::AnswerFileDialog(std::vector<std::string>{});
    // DoFileSave returns false when its file dialog is cancelled, and the original must still be
    // untouched.
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_EQ(FileBytes(path), bytes);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

// The form records the calls it gets by name, so the counts show that clearing the document
// reaches it as "basis" and destroying the contents as "stop".
TEST_F(TvDoc, ClearAndDestroyReachTheForm) {
    Str_Copy(P()->name, "Smith", sizeof P()->name);
    doc->ClearContents();
    EXPECT_STREQ(P()->name, "");
    EXPECT_EQ(form.Count("basis"), 1);
    doc->DestroyContents();
    EXPECT_EQ(form.Count("stop"), 1);
    EXPECT_EQ(doc->GetPortfolio(), nullptr);
    // DestroyContents has left the document without a portfolio, so a new one is made before the
    // test ends.
    ASSERT_EQ(doc->CreateContents(), kStatusOk);
}

TEST_F(TvDoc, FirstSaveProposesTheTemplateNameInTheFileFolder) {
    // The template has no separator of its own: the expansion puts " - " between the parts and
    // writes the date as year-month-day, so Smith and 2024-03-05 give "Smith - 2024-03-05".
    Setting_SetString("Output", "Default Filename", "{{NAME}}{{DATE}}");
    Setting_SetFilePath(dir.c_str());
    Str_Copy(P()->name, "Smith", sizeof P()->name);
    P()->date = Date_Parse("2024-03-05", kDateYyyyMmDdAny);
    // The callback runs inside DoFileSave below, while dir is still alive, so capturing by
    // reference holds. The proposed name has no extension; the answer gives the full path with
    // one.
    plat::test::AnswerFileDialog([&](const plat::test::FileDialogRequest& request) {
        EXPECT_EQ(request.title, "Save Portfolio");
        EXPECT_EQ(request.initial_name, "Smith - 2024-03-05");
        plat::test::FileDialogAnswer answer;
        answer.paths = {dir + "/Smith - 2024-03-05.qmk"};
        return answer;
    });
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_EQ(doc->GetPathName(), dir + "/Smith - 2024-03-05.qmk");
    // The document and the portfolio each hold the path, and a first save has to set both.
    EXPECT_STREQ(P()->path, (dir + "/Smith - 2024-03-05.qmk").c_str());
    struct stat st {};
    EXPECT_EQ(stat(P()->path, &st), 0);

    // With the path the next save asks nothing.
    Str_Copy(P()->name, "Smith Jr", sizeof P()->name);
    // No dialog answer is queued this time, so the save has to go straight to the known path. The
    // new name changes the content only, and the file keeps the name it was first saved under.
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_NE(FileBytes(P()->path).find("Smith Jr"), std::string::npos);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

TEST_F(TvDoc, ReadOnlyFileIsSavedUnderANewName) {
    OpenPortfolio("Locked", "2024-03-05", kPortKindNormal, {"IBM"});
    // Only write permission is taken away; the file can still be read for the comparison.
    ASSERT_EQ(chmod(Path().c_str(), 0444), 0);
    const std::string before = FileBytes(Path());
    plat::test::AnswerFileDialog(std::vector<std::string>{dir + "/Unlocked.qmk"});
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_EQ(doc->GetPathName(), dir + "/Unlocked.qmk");
    // The old name is spelled out because Path() now gives the new file.
    EXPECT_EQ(FileBytes(dir + "/Locked.qmk"), before) << "the read-only file stays as it was";
}

TEST_F(TvDoc, TitleShowsThePortfoliosOwnPath) {
    OpenPortfolio("Own", "2024-03-05", kPortKindNormal, {"IBM"});
    // The path offered here differs from the portfolio's own, and the document must answer with
    // the portfolio's.
    doc->SetPathName(dir + "/elsewhere.qmk", false);
    EXPECT_EQ(doc->GetPathName(), Path());
}

TEST_F(TvDoc, PreviewExcelCommandWritesThroughTheExportEntry) {
    OpenPortfolio("Excel", "2024-03-05", kPortKindNormal, {"IBM"});
    QueryJob job{};
    job.report_type = kReportDeath;
    job.portfolio = P();
    const std::string path = dir + "/report.xlsx";
    // An older file is put in place first, so the test also shows that an export replaces what it
    // finds.
    qmk_test::WriteFile(path, "an older workbook");
    EXPECT_EQ(doc->ExportReportExcel(path.c_str(), &job), kStatusOk);
    const std::string written = FileBytes(path);
    // An xlsx workbook is a zip archive, and those begin with the letters PK.
    EXPECT_EQ(written.substr(0, 2), "PK") << "a workbook replaced the file";
    // The research type is refused as a bad argument, and this must happen before the target is
    // touched: the workbook written a moment ago has to survive.
    job.report_type = kReportResearchDeath;
    EXPECT_EQ(doc->ExportReportExcel(path.c_str(), &job), kStatusBadArgument);
    EXPECT_EQ(FileBytes(path), written) << "a refused export keeps the file";
    EXPECT_EQ(doc->ExportReportExcel(path.c_str(), nullptr), kStatusBadArgument);
}

TEST_F(TvDoc, ReportOfAnUnvaluedTypeSaysSoAndBuildsNothing) {
    OpenPortfolio("Unvalued", "2024-03-05", kPortKindNormal, {"IBM"});
    ExpectBox("The Date of Death Evaluation Report for this portfolio has not been evaluated!",
              IDCANCEL, "tv_report_not_evaluated");
    ASSERT_TRUE(doc->OnCmdMsg(ID_REPORT_FIRST, nullptr));
    // One pause and one resume: even when no report is built the command must undo its pause, or
    // the form would stay paused.
    EXPECT_EQ(form.Count("pause"), 1);
    EXPECT_EQ(form.Count("resume"), 1);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

TEST_F(TvDoc, ReportListsWithoutRecords) {
    OpenPortfolio("Nothing", "2024-03-05", kPortKindNormal, {"IBM"});
    ExpectBox("No Tolvane Evaluation Reports are currently available!", IDCANCEL,
              "tv_no_evaluation_reports");
    ASSERT_TRUE(doc->OnCmdMsg(ID_REPORT_LIST, nullptr));
    ExpectBox("No Research Reports are currently available!", IDCANCEL, "tv_no_research_reports");
    ASSERT_TRUE(doc->OnCmdMsg(ID_RESEARCH_LIST, nullptr));
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

TEST_F(TvDoc, ChooserShowsTheChosenStoredReport) {
    OpenPortfolio("Stored", "2024-03-05", kPortKindNormal, {"IBM"});
    const DateSerial death = P()->date;
    // The dates in a record are the date of death, a second date, which is 0 for the types here
    // that have none, and a later one. The three types let the choosers below filter.
    ASSERT_EQ(History_Add(kReportDeath, death, 0, death + 5, P()), kStatusOk);
    ASSERT_EQ(History_Add(kReportAppraisal, death, death + 30, death + 40, P()), kStatusOk);
    ASSERT_EQ(History_Add(kReportGift, death, 0, death + 40, P()), kStatusOk);
    plat::test::ExpectModal([](plat::test::ModalCtx& ctx) {
        EXPECT_EQ(ctx.caption, "Report List");
        EXPECT_EQ(ctx.item(kSelectInstructions).text(),
                  "The current portfolio has the following Reports available:");
        SaveDemo(ctx.window, "tv_report_list");
        ctx.item(kSelectList).select(1);
        ctx.item(IDOK).click();
    });
    // The list of wanted report types ends with -1. The gift record is type 5 and not in it, so
    // the chooser offers two of the three records.
    const int estate[] = {0, 1, 2, 3, -1};
    EXPECT_EQ(doc->ChooseReport(P(), estate), kStatusOk);
    ASSERT_EQ(form.reports.size(), 1u) << "the chosen report is previewed";
    EXPECT_NE(form.reports[0].find("Number of Securities: 1"), std::string::npos);

    // A sibling program's record: named, not shown.
    plat::test::ExpectModal([](plat::test::ModalCtx& ctx) {
        ctx.item(kSelectList).select(0);
        ctx.item(IDOK).click();
    });
    ExpectBox("The selected report was produced with Brismel, another product of QMK Systems.",
              IDCANCEL, "tv_sibling_report");
    const int gift[] = {5, -1};
    // A refused report comes back as kStatusUserAbort, while cancelling the list below counts as
    // kStatusOk.
    EXPECT_EQ(doc->ChooseReport(P(), gift), kStatusUserAbort);

    // Cancelled: nothing more.
    plat::test::ExpectModal([](plat::test::ModalCtx& ctx) { ctx.item(IDCANCEL).click(); });
    EXPECT_EQ(doc->ChooseReport(P(), estate), kStatusOk);
    const int research[] = {16, 17, -1};
    // None of the stored records has these types, so the chooser returns at once; no dialog is
    // queued because none may open.
    EXPECT_EQ(doc->ChooseReport(P(), research), kStatusNotFound);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

// Entries longer than the list is wide are shown whole: the list scrolls sideways to their end.
TEST_F(TvDoc, ReportListShowsLongEntriesWhole) {
    OpenPortfolio("Stored", "2024-03-05", kPortKindNormal, {"IBM"});
    const DateSerial death = P()->date;
    ASSERT_EQ(History_Add(kReportDeath, death, 0, death + 5, P()), kStatusOk);
    ASSERT_EQ(History_Add(kReportAlternate, death, death + 180, death + 200, P()), kStatusOk);
    ASSERT_EQ(History_Add(kReportDistribution, death, death + 30, death + 40, P()), kStatusOk);
    plat::test::ExpectModal([](plat::test::ModalCtx& ctx) {
        // The real Qt widget is needed here, because the checks are about its geometry and not
        // only about its texts.
        auto* list = qobject_cast<QListWidget*>(ctx.item(kSelectList).widget());
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 3);
        const QFontMetrics metrics(list->font());
        int widest = 0;
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem* item = list->item(row);
            const int need = metrics.horizontalAdvance(item->text());
            widest = std::max(widest, need);
            // An item narrower than its text would be drawn cut off, so its rectangle must be at
            // least as wide as the text measured in the list's font.
            EXPECT_GE(list->visualItemRect(item).width(), need) << plat::Ansi(item->text());
        }
        // Guards the test itself: if the entries fitted into the list, the scrolling checks below
        // would prove nothing.
        ASSERT_GT(widest, list->viewport()->width()) << "the fixture's entries must be long";
        tv_test::SaveDemo(ctx.window, "tv_report_list_long");
        // Scrolled to its right end, the longest entry ends inside the list.
        QScrollBar* bar = list->horizontalScrollBar();
        EXPECT_TRUE(bar->isVisible());
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        for (int row = 0; row < list->count(); ++row) {
            // After scrolling, left is negative, so left plus text width is where the text ends in
            // view. For example, a 380 pixel entry in a 300 pixel list starts at -80 and ends at
            // 300, just inside.
            const QRect rect = list->visualItemRect(list->item(row));
            EXPECT_LE(rect.left() + metrics.horizontalAdvance(list->item(row)->text()),
                      list->viewport()->width())
                << row;
        }
        tv_test::SaveDemo(ctx.window, "tv_report_list_long_scrolled");
        ctx.item(IDCANCEL).click();
    });
    const int estate[] = {0, 1, 2, 3, -1};
    EXPECT_EQ(doc->ChooseReport(P(), estate), kStatusOk);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

// The gift and cost-basis choosers refuse by their rows of the one refusal table.
TEST_F(TvDoc, VariantChoosersRefuseTheirSiblingsReports) {
    OpenPortfolio("Stored", "2024-03-05", kPortKindNormal, {"IBM"});
    const DateSerial death = P()->date;
    // One record for each type used below, so every chooser call finds exactly one entry and row 0
    // is always the report meant.
    ASSERT_EQ(History_Add(kReportGift, death, 0, death + 5, P()), kStatusOk);
    ASSERT_EQ(History_Add(kReportDeathClose, death, 0, death + 6, P()), kStatusOk);
    ASSERT_EQ(History_Add(kReportAlternate, death, death + 30, death + 40, P()), kStatusOk);
    ASSERT_EQ(History_Add(kReportBasis, death, 0, death + 7, P()), kStatusOk);
    // Queues the answer to a single list, so it has to be called again before each chooser, and
    // ahead of the box that follows the list.
    const auto choose_first = [] {
        plat::test::ExpectModal([](plat::test::ModalCtx& ctx) {
            EXPECT_EQ(ctx.caption, "Report List");
            ctx.item(kSelectList).select(0);
            ctx.item(IDOK).click();
        });
    };
    const int gift_type[] = {5, -1};
    const int close_type[] = {6, -1};
    const int alternate_type[] = {1, -1};
    const int basis_type[] = {4, -1};

    choose_first();
    ExpectBox("The selected report was produced with Brismel, another product of QMK Systems.",
              IDCANCEL, "cost_sibling_report");
    EXPECT_EQ(doc->ChooseReportCost(P(), gift_type), kStatusUserAbort);
    EXPECT_TRUE(form.reports.empty());

    choose_first();
    EXPECT_EQ(doc->ChooseReportCost(P(), basis_type), kStatusOk);
    EXPECT_EQ(form.reports.size(), 1u) << "the cost program opens its own report";

    // Date of Death with Close is handed on to the report (whose page builder makes no pages
    // of that type): whatever it says, it is not the refusal.
    choose_first();
    // Takes whatever box comes next and checks only that no label in it holds the refusal's
    // wording.
    plat::test::ExpectModal([](plat::test::ModalCtx& ctx) {
        for (QLabel* label : ctx.window->findChildren<QLabel*>())
            EXPECT_EQ(plat::Ansi(label->text()).find("produced with"), std::string::npos);
        ctx.item(IDCANCEL).click();
    });
    EXPECT_EQ(doc->ChooseReportCost(P(), close_type), kStatusOk);

    choose_first();
    ExpectBox("The selected report was produced with Tolvane, another product of QMK Systems.",
              IDCANCEL, "gift_sibling_report");
    EXPECT_EQ(doc->ChooseReportGift(P(), alternate_type), kStatusUserAbort);

    choose_first();
    EXPECT_EQ(doc->ChooseReportGift(P(), gift_type), kStatusOk);
    // The count runs over the whole test: the cost-basis report made one, the gift report makes
    // two, and the refused and the close types added none.
    EXPECT_EQ(form.reports.size(), 2u) << "the gift program opens its own report";
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

// Gives the portfolio a security record that links an identifier to its CUSIP, which is where the
// CUSIP sort finds its key. The list takes over the record, so nothing is freed here. A failed
// ASSERT leaves only this helper; the calling test goes on.
void AddRecord(Portfolio* portfolio, const char* identifier, const char* cusip) {
    Qsip* record = nullptr;
    ASSERT_EQ(Qsip_New(&record), kStatusOk);
    Str_Copy(record->identifier, identifier, sizeof record->identifier);
    Str_Copy(record->cusip, cusip, sizeof record->cusip);
    ASSERT_EQ(List_Append(portfolio->securities, record), 1);
}

// Puts number and identifier of each lot into one string, so a single comparison covers the order
// and the renumbering. Every entry ends with a space, the last one too, hence the trailing space
// in the expected texts.
std::string Order(Portfolio* portfolio) {
    std::string order;
    for (PortLot* lot : List_Items<PortLot>(portfolio->lots))
        order += std::to_string(lot->number) + ":" + lot->identifier + " ";
    return order;
}

TEST_F(TvDoc, SortsAskFirstAndRenumber) {
    // NEW gets no security record below, which makes it the one security the CUSIP question
    // counts.
    OpenPortfolio("Sorted", "2024-03-05", kPortKindNormal, {"MSFT", "IBM", "NEW"});
    AddRecord(P(), "MSFT", "594918104");
    AddRecord(P(), "IBM", "459200101");

    ExpectBox("Are you sure you want to sort the portfolio by identifier?", IDCANCEL,
              "tv_sort_identifier");
    ASSERT_TRUE(doc->OnCmdMsg(ID_SORT_IDENTIFIER, nullptr));
    EXPECT_EQ(Order(P()), "1:MSFT 2:IBM 3:NEW ") << "No sorts nothing";

    ExpectBox(
        "This portfolio contains 1 security that has not been evaluated and assigned a "
        "CUSIP/SEDOL/ISIN yet.",
        IDOK, "tv_sort_cusip");
    ASSERT_TRUE(doc->OnCmdMsg(ID_SORT_CUSIP, nullptr));
    // NEW has no CUSIP and comes first; then 459200101 (IBM) stands before 594918104 (MSFT). The
    // lots are numbered again from 1 in the new order.
    EXPECT_EQ(Order(P()), "1:NEW 2:IBM 3:MSFT ");

    ExpectBox("Are you sure you want to sort the portfolio by identifier?", IDOK,
              "tv_sort_identifier");
    ASSERT_TRUE(doc->OnCmdMsg(ID_SORT_IDENTIFIER, nullptr));
    EXPECT_EQ(Order(P()), "1:IBM 2:MSFT 3:NEW ");
    // Three commands, three refreshes and three pauses: the first one counts as well, although its
    // question was answered No.
    EXPECT_EQ(form.Count("refresh"), 3) << "refreshed in every case";
    EXPECT_EQ(form.Count("pause"), 3);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

// Regression: a document without a form view handed each caller a new stand-in, so the pause
// of a command was resumed on a freed object.
TEST_F(TvDoc, CommandWithoutAFormViewKeepsOneStandIn) {
    OpenPortfolio("Headless", "2024-03-05", kPortKindNormal, {"IBM"});
    // With its only view gone the document has to supply a form of its own for the commands to
    // pause and resume.
    doc->RemoveView(&form);
    ValuationFormOps* first = &doc->Form();
    ExpectBox("Are you sure you want to sort the portfolio by identifier?", IDOK,
              "tv_sort_identifier");
    ASSERT_TRUE(doc->OnCmdMsg(ID_SORT_IDENTIFIER, nullptr));
    // The same address after the command as before it: pause and resume inside the command went to
    // one object that is still alive.
    EXPECT_EQ(&doc->Form(), first);
    EXPECT_TRUE(form.calls.empty());
    doc->AddView(&form);
    EXPECT_EQ(&doc->Form(), static_cast<ValuationFormOps*>(&form));
}

TEST_F(TvDoc, CloseLetsTheFormKeepItsToolsAndStopsTheLookUp) {
    // Released from the smart pointer first, because OnCloseDocument deletes the document; a
    // pointer that still owned it would delete it a second time.
    auto* closing = doc.release();
    closing->OnCloseDocument();  // deletes the document
    EXPECT_EQ(form.Count("tools"), 1);
    EXPECT_GE(form.Count("stop"), 1);
    // A new document with contents and the same form is put in place, so the fixture ends with the
    // set-up it began with. The form outlives the closed document, which does not own it.
    doc = std::make_unique<CTvDoc>();
    ASSERT_EQ(doc->CreateContents(), kStatusOk);
    doc->AddView(&form);
}

TEST_F(TvDoc, FrameMinimumSizeByDpiAndIrs) {
    // The expected sizes follow a pattern: IRS adds 100 to the width at both resolutions (540 to
    // 640, 560 to 660) and nothing to the height, while 144 dpi adds 20 to the width and 12 to the
    // height.
    struct Row {
        int dpi;
        bool irs;
        int width;
        int height;
    } rows[] = {
        {96, false, 540, 225}, {96, true, 640, 225}, {144, false, 560, 237}, {144, true, 660, 237}};
    for (const Row& row : rows) {
        // The resolution and the IRS setting are in place before the frame is made and asked, so
        // each row measures its own combination.
        qmk_test::SetDpiState(row.dpi, 100, 1.0);
        Setting_SetBool("Input", "IRS", row.irs ? 1 : 0);
        CTvFrame frame;
        // The maxima go in as -1 and must come out as -1: the frame sets a lower limit only.
        int width = 0, height = 0, max_width = -1, max_height = -1;
        frame.GetMinimumSize(&width, &height, &max_width, &max_height);
        EXPECT_EQ(width, row.width) << row.dpi << (row.irs ? " IRS" : "");
        EXPECT_EQ(height, row.height) << row.dpi;
        EXPECT_EQ(max_width, -1);
        EXPECT_EQ(max_height, -1);
    }
    // The override lasts beyond this test, so -1 takes it back before other tests in the same
    // process run.
    qmk_test::SetDpiState(-1, -1, 1.0);
}

}  // namespace
