// The evaluate and research commands: the questions asked on the way (cost, history, name),
// the counting pass, Training Mode, the saves around the run, the billing and the report
// step, with every message box answered through the modal test hook.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "comm/tests/peers/test_peers.h"
#include "engine/portfolio.h"
#include "engine/shortcuts.h"
#include "engine/tests/peers/train_peer.h"
#include "foundation/bill_file.h"
#include "foundation/bill_record.h"
#include "foundation/dates.h"
#include "foundation/framework_settings.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "framework/framework_res.h"
#include "framework/interaction.h"
#include "platform/ui/resources.h"
#include "platform/ui/text.h"
#include "valuation/tests/tv_fixture.h"

namespace {

using namespace tv_test;
using plat::res::IDCANCEL;
using plat::res::IDOK;

// The run ends in its report: the form previews the report's pages.
void ExpectReportOf(const TestForm& form, const std::string& title) {
    // Exactly one report is expected since the fixture was set up, so a test that produces a
    // second one cannot use this helper again. A failing ASSERT leaves the helper but not its
    // caller, which goes on with its own checks.
    ASSERT_EQ(form.reports.size(), 1u);
    EXPECT_NE(form.reports[0].find(title), std::string::npos) << form.reports[0];
    EXPECT_NE(form.reports[0].find("Total:"), std::string::npos) << form.reports[0];
}

// Compares whole lines. "WIN/QUERY: Created: 0" is therefore not counted when the log holds
// "WIN/QUERY: Created: -500", and a prefix such as "WIN/QUERY: Write after: " would count nothing.
int CountLines(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// The document's own lines, in order (the engine's lines of the run are left out).
std::vector<std::string> DocLines(const std::vector<std::string>& lines) {
    // An entry with a trailing space stands for a line that ends in a value, such as a status
    // code. The space is part of the matching rule below, so it must not be trimmed. A new line
    // logged by the document has to be added here before a test can expect it.
    static const char* const kOwn[] = {"WIN/QUERY: Start",
                                       "WIN/QUERY: Check",
                                       "WIN/QUERY: Create",
                                       "WIN/QUERY: Created: ",
                                       "WIN/QUERY: Busy",
                                       "WIN/QUERY: History",
                                       "WIN/QUERY: Interaction",
                                       "WIN/QUERY: Query thread research",
                                       "WIN/QUERY: News",
                                       "WIN/QUERY: Write before",
                                       "WIN/QUERY: Start thread",
                                       "WIN/QUERY: Write after: ",
                                       "ERROR: DoError()",
                                       "ERROR: Show progress",
                                       "WIN/QUERY: Show error: done",
                                       "WIN/QUERY: Start billing",
                                       "WIN/QUERY: Billing created: ",
                                       "WIN/QUERY: Billing error",
                                       "WIN/QUERY: Billing record",
                                       "WIN/QUERY: Evaluation report",
                                       "WIN/QUERY: Destroying query",
                                       "WIN/QUERY: Refreshing grid",
                                       "WIN/QUERY: Updating views",
                                       "WIN/QUERY: Exit"};
    std::vector<std::string> own;
    for (const std::string& line : lines) {
        for (const std::string text : kOwn) {
            // Three kinds of entry match as prefixes: those ending in a space ("Created: " takes
            // "Created: -500"), the billing lines ("Billing record" takes "Billing record show:
            // done") and the evaluation report. The rest must match exactly; otherwise "WIN/QUERY:
            // Start" would also let through any engine line that begins the same way.
            const bool open_ended = text.back() == ' ' ||
                                    text.rfind("WIN/QUERY: Billing", 0) == 0 ||
                                    text == "WIN/QUERY: Evaluation report";
            if (line == text || (open_ended && line.rfind(text, 0) == 0)) {
                own.push_back(line);
                break;
            }
        }
    }
    return own;
}

// Points the session at a protocol peer on loopback, in the clear and without a proxy.
void UsePeer(const std::string& port) {
    // The port is known once a peer is listening, so callers start the peer first and call this
    // before the run.
    Setting_SetString("Communication", "Method", "Internet");
    Setting_SetString("Communication", "Internet Address", ("127.0.0.1:" + port).c_str());
    Setting_SetString("Communication", "Internet Address.1", "");
    Setting_SetString("Communication", "Internet Secure Connection", "FALSE");
    Setting_SetString("Communication", "Internet Proxy Type", "None");
}

// The records of a bill file, each with its charges; none when the file cannot be read.
std::vector<BillRecordPtr> ReadBills(const std::string& path) {
    std::vector<BillRecordPtr> records;
    std::FILE* stream = Bill_OpenPath(path.c_str());
    if (!stream) return records;
    // Each record read is handed straight to a BillRecordPtr, which frees it. The loop ends at the
    // first status other than kStatusOk, so the caller should check the number of records and not
    // just their contents.
    BillRecord* record = nullptr;
    while (Bill_ReadNextRecord(stream, &record) == kStatusOk) records.emplace_back(record);
    std::fclose(stream);
    return records;
}

// The document's lines from the billing step on.
std::vector<std::string> FromBilling(const std::vector<std::string>& lines) {
    // Without a "Start billing" line the search gives the end of the list and the result is empty,
    // so a comparison with the expected lines fails plainly.
    const auto start = std::find(lines.begin(), lines.end(), "WIN/QUERY: Start billing");
    return std::vector<std::string>(start, lines.end());
}

class RunQuery : public TvTest {};

// Runs the same evaluation under different settings and report types and checks which questions
// come up. The log tells how many passes were made: a counting pass and a real run both write
// "QUERY: Start", but the real run also writes "WIN/QUERY: Start thread".
TEST_F(RunQuery, QuestionsTable) {
    struct Row {
        const char* name;
        // May be null when the row needs no change to the settings or the portfolio. It gets the
        // fixture because the portfolio is made anew for every row.
        std::function<void(RunQuery*)> prepare;  // after the portfolio is open
        ReportType type;
        std::function<void()> answer;  // queues the boxes
        int counting_passes;           // "QUERY: Start" lines before the run
    };
    const Row rows[] = {
        {"Query Evaluation TRUE: no counting pass, no question",
         [](RunQuery*) { Setting_SetBool("Interaction", "Query Evaluation", 1); }, kReportDeath,
         [] {}, 0},
        {"Evaluation Cost off: counts, asks nothing",
         [](RunQuery*) { Setting_SetBool("Popups", "Evaluation Cost", 0); }, kReportDeath, [] {},
         1},
        {"Date of Death: article a, cancelled", nullptr, kReportDeath,
         [] {
             // The expected text is a part of the box's text. Besides the text, this row checks
             // how the box looks: the yellow background, OK relabelled as Yes, and a check box
             // that starts out clear, so that the question is not switched off by accident.
             ExpectBox(
                 "Tolvane is about to generate a Date of Death Evaluation Report, "
                 "potentially evaluating 2 securities",
                 IDCANCEL, "tv_cost_question_death", [](plat::test::ModalCtx& ctx) {
                     EXPECT_EQ(plat::ToColorRef(ctx.window->palette().color(QPalette::Window)),
                               plat::kMarkerYellow);
                     EXPECT_EQ(ctx.item(IDOK).text(), "&Yes");
                     EXPECT_EQ(ctx.item(IDCANCEL).text(), "Cancel");
                     EXPECT_EQ(ctx.item(kInteractionCheck).text(), "Do not show this dialog again");
                     EXPECT_FALSE(ctx.item(kInteractionCheck).isChecked());
                 });
             ExpectBox("The evaluation has been cancelled.", IDCANCEL, "tv_cost_cancelled");
         },
         1},
        {"Appraisal Date: article an",
         [](RunQuery* t) { t->P()->appraisal_date = t->P()->date + 30; }, kReportAppraisal,
         [] {
             ExpectBox("Tolvane is about to generate an Appraisal Date Evaluation Report", IDCANCEL,
                       "tv_cost_question_appraisal");
             // Answering No to the cost question leads to a second box, which needs its own queued
             // answer.
             ExpectBox("The evaluation has been cancelled.", IDCANCEL, "tv_cost_cancelled");
         },
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The test framework has already set up the fixture for the first row. Later rows tear it
        // down and set it up again by hand, so that settings, reports and files of one row do not
        // reach the next. The address comparison works because the loop takes each row by
        // reference.
        if (&row != &rows[0]) {
            TearDown();
            SetUp();
        }
        OpenPortfolio("Questions", "2024-03-05", kPortKindTraining, {"IBM", "MSFT"});
        if (row.prepare) row.prepare(this);
        // The boxes open and close inside RunQuery, so their answers have to be queued before the
        // call.
        row.answer();
        doc->RunQuery(P(), row.type, 0, 0);
        const std::vector<std::string> lines = QueryLines();
        const int runs = CountLines(lines, "QUERY: Start");
        const bool cancelled = CountLines(lines, "WIN/QUERY: Start thread") == 0;
        // Worked through: the first row has 0 counting passes plus 1 run, the second 1 plus 1, and
        // the two cancelled rows 1 plus 0.
        EXPECT_EQ(runs, row.counting_passes + (cancelled ? 0 : 1));
        EXPECT_EQ(form.reports.size(), cancelled ? 0u : 1u);
        EXPECT_TRUE(plat::test::TakeFailures().empty());
    }
}

TEST_F(RunQuery, OneSecurityTwoPendingExtractionsInTraining) {
    OpenPortfolio("Extracted", "2024-03-05", kPortKindTraining, {"IBM", "MSFT"});
    // Both lots are marked as extracted, but the second one gets zero shares just below. The
    // question must then speak of "1 security" in the singular, although the portfolio has two
    // lots with different identifiers.
    for (PortLot* lot : List_Items<PortLot>(P()->lots)) lot->extraction = kExtractionPending;
    // The second lot holds nothing at the date: only the first one's security is priced.
    Str_Copy(List_Items<PortLot>(P()->lots)[1]->death.shares, "0", kPortSharesMax + 1);
    ASSERT_EQ(Setting_SetString("Billing (QMK Price)", "Extraction Surcharge", "1.25"), 1);
    // Ticks the check box and answers Yes in the same box, so the run goes ahead and the choice is
    // kept as well.
    ExpectBox("potentially evaluating 1 security in the process.", IDOK,
              "tv_cost_question_training",
              [](plat::test::ModalCtx& ctx) { ctx.item(kInteractionCheck).check(true); });
    doc->RunQuery(P(), kReportDeath, 0, 0);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
    ExpectReportOf(form, "Date of Death:");
    // The ticked box turns the question off for good.
    EXPECT_EQ(Setting_GetBool("Interaction", "Query Evaluation"), 1);
}

TEST_F(RunQuery, CostQuestionTextOfExtractionsAndTrainingMode) {
    // The same security is used twice on purpose: the surcharge goes by lots, not by securities,
    // so two lots at 1.25 give the $2.50 in the question.
    OpenPortfolio("Extracted", "2024-03-05", kPortKindTraining, {"IBM", "IBM"});
    for (PortLot* lot : List_Items<PortLot>(P()->lots)) lot->extraction = kExtractionPending;
    ASSERT_EQ(Setting_SetString("Billing (QMK Price)", "Extraction Surcharge", "1.25"), 1);
    ExpectBox(
        "(including $2.50 for 2 automatically extracted lots), though the price will be "
        "more if the portfolio includes CMOs or foreign securities.\r\rWould you like to "
        "the run the evaluation and incur the charge?\r\r[You are in Training Mode, so no "
        "charges will actually occur.]",
        IDCANCEL, "tv_cost_question_extraction");
    ExpectBox("The evaluation has been cancelled.", IDCANCEL, "tv_cost_cancelled");
    doc->RunQuery(P(), kReportDeath, 0, 0);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
    // The box was cancelled without a tick, so the setting stays off and the next run will ask
    // again.
    EXPECT_EQ(Setting_GetBool("Interaction", "Query Evaluation"), 0);
}

TEST_F(RunQuery, HistoryPresentAndNoLeavesFileAndBillsUntouched) {
    OpenPortfolio("Valued", "2024-03-05", kPortKindNormal, {"IBM"});
    // The history record is added and saved before the bytes of the file are taken, so that it
    // belongs to the state that must not change. A record for the same report type and date is
    // what brings up the question.
    ASSERT_EQ(History_Add(kReportDeath, P()->date, 0, P()->date + 10, P()), kStatusOk);
    ASSERT_EQ(Port_Save(P()), kStatusOk);
    const std::string before = FileBytes(Path());
    // Takes out the lines logged so far and drops them, so that the comparison below holds the
    // lines of this run alone.
    QueryLines();
    ExpectBox("Tolvane has already valued the Date of Death Evaluation Report for this portfolio.",
              IDCANCEL, "tv_history_question");
    doc->RunQuery(P(), kReportDeath, 0, 0);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
    EXPECT_EQ(FileBytes(Path()), before);
    EXPECT_TRUE(BillFiles().empty());
    const std::vector<std::string> lines = DocLines(QueryLines());
    // The list ends at the history question: answering No stops the command before the cost
    // question, before the save that precedes a run, and before any billing.
    const std::vector<std::string> expected = {"WIN/QUERY: Start",  "WIN/QUERY: Check",
                                               "WIN/QUERY: Create", "WIN/QUERY: Created: 0",
                                               "WIN/QUERY: Busy",   "WIN/QUERY: History"};
    EXPECT_EQ(lines, expected);
}

TEST_F(RunQuery, TrainingRunSavesTheHistoryAndWritesNoBill) {
    OpenPortfolio("Trained", "2024-03-05", kPortKindTraining, {"IBM", "MSFT"});
    // Turns the cost question off. No box is expected in this test, so one that opened would go
    // unanswered.
    Setting_SetBool("Interaction", "Query Evaluation", 1);
    doc->RunQuery(P(), kReportDeath, 0, 0);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
    // One record for a successful run. The check on the file further down shows that it was also
    // saved and does not just exist in memory.
    EXPECT_EQ(List_Count(P()->history), 1);
    EXPECT_TRUE(BillFiles().empty());
    ExpectReportOf(form, "Training Evaluation - NOT REAL DATA");
    // The file written after the run carries the history record.
    EXPECT_NE(
        FileBytes(Path()).find("<history type=\"Date of Death Evaluation\" date1=\"20240305\""),
        std::string::npos);
    const std::vector<std::string> lines = DocLines(QueryLines());
    EXPECT_EQ(CountLines(lines, "WIN/QUERY: Start billing"), 0) << "no billing in Training Mode";
    // Ten is the length of the expected list below; the two have to be changed together. Comparing
    // the tail leaves out the steps before the first save, which other tests cover.
    const std::vector<std::string> tail(lines.end() - 10, lines.end());
    const std::vector<std::string> expected = {
        "WIN/QUERY: Write before",      "WIN/QUERY: Start thread",
        "WIN/QUERY: Write after: 0",    "WIN/QUERY: Write after: done",
        "WIN/QUERY: Evaluation report", "WIN/QUERY: Evaluation report: done",
        "WIN/QUERY: Destroying query",  "WIN/QUERY: Refreshing grid",
        "WIN/QUERY: Updating views",    "WIN/QUERY: Exit"};
    EXPECT_EQ(tail, expected);
    // The form is refreshed once at the end of the run, matching the single "Refreshing grid"
    // line.
    EXPECT_EQ(form.Count("refresh"), 1);
}

TEST_F(RunQuery, ShortSavingsBondShortcutsAreExpandedWithTheirCheckDigit) {
    OpenPortfolio("Bonds", "2024-03-05", kPortKindTraining, {"IBM", "MSFT"});
    // A savings bond typed with fewer than four digits after its letter.
    Str_Copy(List_Items<PortLot>(P()->lots)[0]->identifier, "E101X", kPortIdentifierMax + 1);
    // The digits are read as year and month with the leading zero of the year left out: 101 stands
    // for 0101, January 2001, and 801 for 0801, January 2008. The second lot has a trailing space
    // where the first has a letter, so both endings are covered.
    Str_Copy(List_Items<PortLot>(P()->lots)[1]->identifier, "E801 ", kPortIdentifierMax + 1);
    Setting_SetBool("Interaction", "Query Evaluation", 1);
    doc->RunQuery(P(), kReportDeath, 0, 0);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
    // With its check digit, as Input/"Check Digit" asks.
    auto bond = [](const char* month) {
        char identifier[kPortIdentifierMax + 1];
        // Builds the expected identifier with the engine's own functions: first the bond for the
        // month, then the check digit added in place, which is why the buffer has the full
        // identifier size.
        Str_Copy(identifier, SavingsBond_SeriesE(Date_Parse(month, kDateYyyymmdd)),
                 sizeof identifier);
        Port_AddCheckDigit(identifier, 0);
        return std::string(identifier);
    };
    const std::string january_2001 = bond("20010101");
    const std::string january_2008 = bond("20080101");
    // The expected values come from the same engine code as the result, so an empty or cut-off
    // identifier could match on both sides. The fixed length of nine, check digit included, rules
    // that out.
    EXPECT_EQ(january_2001.size(), 9u);
    EXPECT_STREQ(List_Items<PortLot>(P()->lots)[0]->identifier, january_2001.c_str());
    EXPECT_STREQ(List_Items<PortLot>(P()->lots)[1]->identifier, january_2008.c_str());
    // The file saved after the run names the bonds.
    const std::string saved = FileBytes(Path());
    EXPECT_NE(saved.find("symbol=\"" + january_2001 + "\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("symbol=\"" + january_2008 + "\""), std::string::npos) << saved;
    // The shortcut as typed must be gone from the file: the expansion replaces the lot's
    // identifier and is not kept beside it.
    EXPECT_EQ(saved.find("E101X"), std::string::npos);
}

// A normal run against the protocol peer, which drops the connection after the log-on.
TEST_F(RunQuery, PeerDropShowsTheErrorSavesTwiceAndBillsWhatWasCharged) {
    OpenPortfolio("Dropped", "2024-03-05", kPortKindNormal, {"IBM", "MSFT"});
    Setting_SetBool("Interaction", "Query Evaluation", 1);
    const std::string record = dir + "/peer.rec";
    qmk_test::PeerProcess peer;
    // The script makes the peer read, answer with ok, read once more and close. The log-on is
    // therefore accepted and the connection is lost during the evaluation, which is a different
    // case from a peer that cannot be reached.
    ASSERT_TRUE(qmk_test::StartSessionPeer(&peer, "read;ok;read;close", record)) << peer.error();
    UsePeer(std::to_string(peer.port()));

    ExpectBox(
        "The Date of Death Evaluation Report did not complete!  Not all the required "
        "information was retrieved from the data source.",
        IDCANCEL, "tv_run_did_not_complete");
    doc->RunQuery(P(), kReportDeath, 0, 0);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
    // A run that did not complete leaves no history record, so the next attempt will not be told
    // that the report was already valued.
    EXPECT_EQ(List_Count(P()->history), 0);
    const std::vector<std::string> lines = DocLines(QueryLines());
    // The order matters here: the file is saved again after the run although it failed, then the
    // error is shown, and billing is still entered. There is no "Billing record" line because
    // nothing was charged, and no "Evaluation report" line because there is nothing to report.
    const std::vector<std::string> expected = {
        "WIN/QUERY: Start",
        "WIN/QUERY: Check",
        "WIN/QUERY: Create",
        "WIN/QUERY: Created: 0",
        "WIN/QUERY: Busy",
        "WIN/QUERY: History",
        "WIN/QUERY: Interaction",
        "WIN/QUERY: News",
        "WIN/QUERY: Write before",
        "WIN/QUERY: Start thread",
        "WIN/QUERY: Write after: 0",
        "WIN/QUERY: Write after: done",
        "ERROR: DoError()",
        "ERROR: Show progress",
        "WIN/QUERY: Show error: done",
        "WIN/QUERY: Start billing",
        "WIN/QUERY: Billing created: 0",
        "WIN/QUERY: Destroying query",
        "WIN/QUERY: Refreshing grid",
        "WIN/QUERY: Updating views",
        "WIN/QUERY: Exit",
    };
    EXPECT_EQ(lines, expected);
    // The run made no charge before the drop: the bill file gets nothing.
    EXPECT_TRUE(BillFiles().empty());
    EXPECT_EQ(form.Count("print bill"), 0);
}

// The portfolio's folder went away under the open portfolio: the save before the run fails,
// which the user is told, and the run never starts, so nothing is charged.
TEST_F(RunQuery, FailedSaveBeforeTheRunIsShownAndNothingIsCharged) {
    const std::string folder = dir + "/gone";
    // The folder has to exist while the portfolio is opened in it. It is removed further down,
    // just before the command, so that the save before the run is the first step to notice.
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    OpenPortfolio("gone/Vanished", "2024-03-05", kPortKindNormal, {"IBM", "MSFT"});
    const std::string path = Path();
    Setting_SetBool("Interaction", "Query Evaluation", 1);
    // The peer is ready to accept the log-on and to answer. If the run started in spite of the
    // failed save, it could go through and charge, and the checks below would catch it.
    qmk_test::TrainPeer peer(qmk_test::TrainPeer::Mode::kAnswer,
                             qmk_test::TrainPeer::AcceptLogOn());
    ASSERT_FALSE(peer.port().empty());
    UsePeer(peer.port());
    std::filesystem::remove_all(folder);

    ExpectBox("Could not save '" + path + "'!", IDCANCEL, "tv_run_save_failed");
    // Goes through the menu command instead of calling RunQuery. The result is true even though
    // the save fails: it says that the document handled the command, not that the evaluation
    // worked.
    EXPECT_TRUE(doc->OnCmdMsg(ID_EVALUATE_FIRST, nullptr));
    const std::vector<std::string> failures = plat::test::TakeFailures();
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures[0]);
    const std::vector<std::string> lines = DocLines(QueryLines());
    // The save was attempted once and the log has no thread start after it, so the failure stopped
    // the run at this point and not at some earlier check.
    EXPECT_EQ(CountLines(lines, "WIN/QUERY: Write before"), 1);
    EXPECT_EQ(CountLines(lines, "WIN/QUERY: Start thread"), 0) << "the run did not start";
    EXPECT_EQ(CountLines(lines, "WIN/QUERY: Start billing"), 0);
    EXPECT_TRUE(BillFiles().empty()) << "nothing charged";
    EXPECT_TRUE(form.reports.empty()) << "no report";
    EXPECT_EQ(List_Count(P()->history), 0);
    EXPECT_FALSE(std::filesystem::exists(folder)) << "no folder made behind the user's back";
}

TEST_F(RunQuery, PortfolioWithoutANameIsAskedForOneAndCancelEnds) {
    OpenPortfolio("Unnamed", "2024-03-05", kPortKindTraining, {"IBM"});
    // The name is held in two places, the portfolio's path and the document's path name. Both are
    // cleared, so that neither can supply a file name for the run.
    P()->path[0] = '\0';
    doc->ClearPathName();
    ExpectBox(
        "The current portfolio must be given a file name before a Date of Death Evaluation "
        "Report can be generated.",
        IDCANCEL, "tv_needs_file_name");
    // An empty list of files stands for a cancelled file dialog. It is queued after the box
    // because the box comes first and the file dialog follows it.
    plat::test::AnswerFileDialog(std::vector<std::string>{});
    doc->RunQuery(P(), kReportDeath, 0, 0);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
    const std::vector<std::string> lines = DocLines(QueryLines());
    EXPECT_EQ(CountLines(lines, "WIN/QUERY: Busy"), 0);
    // Cancelling the file dialog ends the creation of the query with -203, and the missing "Busy"
    // line shows that the command stopped there.
    EXPECT_EQ(CountLines(lines, "WIN/QUERY: Created: -203"), 1);
}

TEST_F(RunQuery, InputCheckRefusesBeforeAnythingIsSaved) {
    // The name has two characters and the minimum is set to three below, so it counts as missing
    // although it is not empty.
    OpenPortfolio("Al", "2024-03-05", kPortKindTraining, {"IBM"});
    Setting_SetBool("Input", "Field Name", 1);
    Setting_SetInt("Input", "Min Name", 3);
    const std::string before = FileBytes(Path());
    // The \x95 is the bullet of the Windows-1252 character set. The space after it also ends the
    // hex escape, which would otherwise take in any hex digits that follow.
    ExpectBox(
        "You cannot evaluate this portfolio right now; some data is missing.\r\n\r\n\x95 "
        "You must provide a Name.\r\n\r\nPlease add the missing information and try again.",
        IDCANCEL, "tv_input_missing");
    doc->RunQuery(P(), kReportDeath, 0, 0);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
    // The refusal comes before the save that precedes a run, so the file must be the same byte for
    // byte.
    EXPECT_EQ(FileBytes(Path()), before);
}

TEST_F(RunQuery, ResearchQuestionCancelled) {
    OpenPortfolio("Research", "2024-03-05", kPortKindTraining, {"IBM"});
    // Research has a question and a cancel message of its own. With one lot the text must use the
    // singular "1 security", and the Training Mode note is added as in the evaluation.
    ExpectBox(
        "Tolvane requires more information to generate a Date of Death Research Report."
        "\r\rWould you like to retrieve data for 1 security, possibly incurring a charge?"
        "\r\r[You are in Training Mode, so no charges will actually occur.]",
        IDCANCEL, "tv_research_question");
    ExpectBox("The research query was cancelled.", IDCANCEL, "tv_research_cancelled");
    doc->RunQuery(P(), kReportResearchDeath, 0, 0);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

// An Alternate Date run before the six months are over, every lot disposed of: asked first.
TEST_F(RunQuery, EarlyAlternateDateRunIsConfirmedFirst) {
    // Counted back from today, not a fixed date: 40 days are well within six months whenever the
    // test runs.
    const DateSerial death = Date_Today() - 40;
    OpenPortfolio("Early", Date_Format(death, kDateIso).c_str(), kPortKindTraining, {"IBM"});
    // Zero shares at the alternate date mark every lot as disposed of, which is what allows the
    // report to be considered this early at all.
    for (PortLot* lot : List_Items<PortLot>(P()->lots))
        Str_Copy(lot->alternate.shares, "0", sizeof lot->alternate.shares);
    Setting_SetBool("Interaction", "Query Evaluation", 1);
    const char* question =
        "You are about to run an Alternate Date Report before the normal "
        "six-month period is over.";
    ExpectBox(question, IDCANCEL, "tv_early_alternate");
    doc->RunQuery(P(), kReportAlternate, 0, 0);
    // Reading the log here also empties it, so that the counts after the second run do not include
    // the lines of the first.
    std::vector<std::string> lines = DocLines(QueryLines());
    EXPECT_EQ(CountLines(lines, "WIN/QUERY: Created: -500"), 1);
    EXPECT_EQ(CountLines(lines, "WIN/QUERY: Busy"), 0) << "No ends the command";

    // The refusal was not remembered, so the same question comes up again and needs a new answer.
    ExpectBox(question, IDOK, "tv_early_alternate");
    doc->RunQuery(P(), kReportAlternate, 0, 0);
    ExpectReportOf(form, "Valuation Date:");
    lines = DocLines(QueryLines());
    // The first attempt is refused with -500 on this run too. That refusal brings up the question,
    // and after Yes the query is created again, this time with 0. One line of each is therefore
    // expected.
    EXPECT_EQ(CountLines(lines, "WIN/QUERY: Created: -500"), 1);
    EXPECT_EQ(CountLines(lines, "WIN/QUERY: Created: 0"), 1) << "confirmed, the gate lets it run";
    EXPECT_EQ(List_Count(P()->history), 1);
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

// A normal run answered by the evaluation peer on loopback: it charges, the bill file gets the
// record with every charge, and Output/"Bill To" decides whether the form prints the bill,
// previews it, or both.
TEST_F(RunQuery, ChargedRunWritesTheBillAndSendsItWhereBillToSays) {
    struct Row {
        int bill_to;
        // The calls the form should receive, in order. The number of entries is also the number of
        // times the charges are compared below.
        std::vector<std::string> form_calls;
        std::vector<std::string> log;  // between "Billing record" and "Evaluation report"
    };
    // The values 1 and 2 ask for printing and for the preview, and 3 asks for both, with printing
    // first. With 0 the record is still written to the file but the form is not called, so both
    // lists are empty.
    const Row rows[] = {
        {0, {}, {}},
        {1,
         {"print bill"},
         {"WIN/QUERY: Billing record print", "WIN/QUERY: Billing record print: done"}},
        {2,
         {"preview bill"},
         {"WIN/QUERY: Billing record show", "WIN/QUERY: Billing record show: done"}},
        {3,
         {"print bill", "preview bill"},
         {"WIN/QUERY: Billing record both", "WIN/QUERY: Billing record both: done"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("Bill To " + std::to_string(row.bill_to));
        // A fresh fixture is needed for each later row because the checks count one history record
        // and one bill file; leftovers from the row before would raise both numbers.
        if (&row != &rows[0]) {
            TearDown();
            SetUp();
        }
        OpenPortfolio("Billed", "2024-03-05", kPortKindNormal, {"IBM", "MSFT"});
        Setting_SetBool("Interaction", "Query Evaluation", 1);
        ASSERT_EQ(Setting_SetInt("Output", "Bill To", row.bill_to), 1);
        // Made anew in every pass and closed at its end, so the port differs from row to row and
        // UsePeer has to be called again.
        qmk_test::TrainPeer peer(qmk_test::TrainPeer::Mode::kAnswer,
                                 qmk_test::TrainPeer::AcceptLogOn());
        ASSERT_FALSE(peer.port().empty());
        UsePeer(peer.port());
        doc->RunQuery(P(), kReportDeath, 0, 0);
        EXPECT_TRUE(plat::test::TakeFailures().empty());
        ExpectReportOf(form, "Date of Death:");
        EXPECT_EQ(List_Count(P()->history), 1) << "the run succeeded";

        const std::vector<std::string> files = BillFiles();
        ASSERT_EQ(files.size(), 1u);
        const std::vector<BillRecordPtr> bills =
            ReadBills(std::string(Setting_GetBillingPath(1)) + "/" + files[0]);
        // One record for the whole run, not one for each security. The charges are the items
        // inside it.
        ASSERT_EQ(bills.size(), 1u);
        const int charges = Bill_CountItems(bills[0].get());
        EXPECT_GT(charges, 0);
        // A set, because a security may be charged more than once. The check is that both
        // securities were charged and nothing else was.
        std::set<std::string> charged;
        for (const BillItem* item : List_Items<const BillItem>(bills[0]->items))
            charged.insert(item->identifier);
        EXPECT_EQ(charged, (std::set<std::string>{"IBM", "MSFT"}));

        // The form also records calls such as "refresh". The filter keeps those that contain "
        // bill", which here are "print bill" and "preview bill".
        std::vector<std::string> bill_calls;
        for (const std::string& call : form.calls)
            if (call.find(" bill") != std::string::npos) bill_calls.push_back(call);
        EXPECT_EQ(bill_calls, row.form_calls);
        // The form got the record that was written, with every charge.
        EXPECT_EQ(form.bill_charges, std::vector<int>(row.form_calls.size(), charges));

        std::vector<std::string> expected = {"WIN/QUERY: Start billing",
                                             "WIN/QUERY: Billing created: 0",
                                             "WIN/QUERY: Billing record"};
        // The row's lines go between the fixed beginning and the fixed end, so the whole order is
        // checked: the bill is dealt with before the report, and the query is destroyed after
        // both.
        expected.insert(expected.end(), row.log.begin(), row.log.end());
        expected.insert(expected.end(),
                        {"WIN/QUERY: Evaluation report", "WIN/QUERY: Evaluation report: done",
                         "WIN/QUERY: Destroying query", "WIN/QUERY: Refreshing grid",
                         "WIN/QUERY: Updating views", "WIN/QUERY: Exit"});
        EXPECT_EQ(FromBilling(DocLines(QueryLines())), expected);
    }
}

// The billing folder lies below a regular file, so no bill file can be made there (for root
// too): the box says so, the bill is still shown, and the run ends with its report step.
TEST_F(RunQuery, BillFileThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
    OpenPortfolio("Unbilled", "2024-03-05", kPortKindNormal, {"IBM"});
    // A regular file in the place of a folder makes creating the path fail for every user. Taking
    // away permissions would not do, since root can write regardless.
    const std::string blocker = dir + "/plain";
    std::ofstream(blocker) << "not a folder";
    ASSERT_EQ(Setting_SetBillingPath((blocker + "/bills").c_str()), 1);
    Setting_SetBool("Interaction", "Query Evaluation", 1);
    // Preview without printing, so that the test can tell that a bill which could not be saved
    // still reaches the form.
    ASSERT_EQ(Setting_SetInt("Output", "Bill To", 2), 1);
    qmk_test::TrainPeer peer(qmk_test::TrainPeer::Mode::kAnswer,
                             qmk_test::TrainPeer::AcceptLogOn());
    ASSERT_FALSE(peer.port().empty());
    UsePeer(peer.port());
    // The expected text stops after the folder, because the bill file's own name is not fixed by
    // the test.
    ExpectBox("Could not save billing record!\r\rFailed to open file " + blocker + "/bills/",
              IDCANCEL, "tv_bill_not_saved");
    doc->RunQuery(P(), kReportDeath, 0, 0);
    ExpectReportOf(form, "Date of Death:");
    const std::vector<std::string> failures = plat::test::TakeFailures();
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures[0]);
    // The file in the way must keep its contents: the attempt to make the folder may not replace
    // or remove it.
    EXPECT_EQ(FileBytes(blocker), "not a folder");
    EXPECT_EQ(List_Count(P()->history), 1);
    EXPECT_NE(FileBytes(Path()).find("<history type=\"Date of Death Evaluation\""),
              std::string::npos)
        << "the file written after the run keeps the history record";
    EXPECT_EQ(form.Count("preview bill"), 1) << "the charges are still shown";
    // The failed write shows as -2, followed by the error box. After that the sequence is the same
    // as for a bill that was saved: the record is shown, the report is made and the query is
    // destroyed.
    const std::vector<std::string> expected = {"WIN/QUERY: Start billing",
                                               "WIN/QUERY: Billing created: -2",
                                               "WIN/QUERY: Billing error",
                                               "WIN/QUERY: Billing error: done",
                                               "WIN/QUERY: Billing record",
                                               "WIN/QUERY: Billing record show",
                                               "WIN/QUERY: Billing record show: done",
                                               "WIN/QUERY: Evaluation report",
                                               "WIN/QUERY: Evaluation report: done",
                                               "WIN/QUERY: Destroying query",
                                               "WIN/QUERY: Refreshing grid",
                                               "WIN/QUERY: Updating views",
                                               "WIN/QUERY: Exit"};
    EXPECT_EQ(FromBilling(DocLines(QueryLines())), expected);
    EXPECT_EQ(form.Count("refresh"), 1);
}

}  // namespace
