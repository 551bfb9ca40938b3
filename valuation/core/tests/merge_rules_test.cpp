// Merging a portfolio into the open one: the duplicate search by identifier and CUSIP, the
// remembered choice, the numbers of appended and replacing copies, the grid's identifier count,
// the refusal past the Portfolio Maximum, the records taken over and the advice afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "valuation/core/merge_rules.h"
#include "valuation/core/tests/core_fixture.h"

namespace {

// Lots and undated records of one portfolio.
void PutLot(Portfolio* p, int number, const char* identifier, const char* shares = "100") {
    (void)grid_records::AddLot(p, identifier, shares, number);
}

// Files a security record directly in the portfolio's list, with date 0 standing for an undated
// one. An ASSERT here ends just this helper, so the calling test runs on after a failure.
void AddRecord(Portfolio* p, const char* identifier, const char* cusip, DateSerial date = 0) {
    QsipPtr record = Qsip_Make();
    ASSERT_TRUE(record);
    Str_Copy(record->identifier, identifier, sizeof record->identifier);
    record->date = date;
    Str_Copy(record->cusip, cusip, sizeof record->cusip);
    // release() gives up the pointer as the list takes the record, so the helper must not touch it
    // afterwards. The expected 1 is a success result and not the list's length: one test appends
    // three records to the same list and gets 1 for each.
    ASSERT_EQ(List_Append(p->securities, record.release()), 1);
}

// "number identifier shares" of every lot, in list order.
std::vector<std::string> Lots(Portfolio* p) {
    // The number, identifier and shares go into one string, so a single comparison checks the
    // order of the lots, their numbering and which side a lot's shares came from.
    std::vector<std::string> out;
    for (PortLot* lot : List_Items<PortLot>(p->lots))
        out.push_back(std::to_string(lot->number) + " " + lot->identifier + " " +
                      lot->death.shares);
    return out;
}

// Merges the merging portfolio into the fixture's open one, with hooks that stand in for the user
// and the grid. A test fills both portfolios, sets answer and tick, calls the merge, then reads
// the questions and grid logs.
class MergeRules : public EstateSettings {
protected:
    void SetUp() override {
        EstateSettings::SetUp();
        Portfolio* p = nullptr;
        ASSERT_EQ(Port_Create(&p), kStatusOk);
        // The smart pointer takes over once creation has succeeded, so the portfolio is freed with
        // the fixture.
        merging.reset(p);
        // The lambda captures this and reads answer and tick when it is called, so a test may set
        // them after SetUp and change them between merges.
        hooks.choose = [this](const std::string& question, bool* repeat) {
            questions.push_back(question);
            *repeat = tick;
            return answer;
        };
        // Both identifier hooks write to the same log, which makes the order of a release and an
        // add visible as well as their number.
        hooks.add_identifier = [this](const char* id) { grid.push_back(std::string("add ") + id); };
        hooks.release_identifier = [this](const char* id) {
            grid.push_back(std::string("release ") + id);
        };
    }
    Portfolio* Current() { return portfolio.get(); }

    PortfolioPtr merging;
    MergeHooks hooks;
    MergeChoice answer = MergeChoice::kAppend;
    // Stands for the repeat box in the question: when true, the answer given is also used for the
    // later duplicates of that merge.
    bool tick = false;
    std::vector<std::string> questions;
    std::vector<std::string> grid;
};

// Two lots are duplicates when their identifiers match without regard to case, when one side's
// CUSIP is the other side's identifier, or when both have the same non-empty CUSIP. The rows try
// the CUSIP match in both directions.
TEST_F(MergeRules, DuplicateByIdentifierOrCusipTable) {
    struct Row {
        const char* name;
        const char* current_id;
        const char* current_cusip;  // of the current side's record; "" none
        const char* merging_id;
        const char* merging_cusip;
        bool duplicate;
        const char* shown;  // the names the question shows
    } rows[] = {
        {"same identifier, any case", "ibm", "", "IBM", "", true, "\"IBM\""},
        {"merging CUSIP is the current identifier", "037833100", "", "AAPL", "037833100", true,
         "\"037833100 / AAPL\""},
        {"current CUSIP is the merging identifier", "AAPL", "037833100", "037833100", "", true,
         "\"AAPL / 037833100\""},
        {"equal CUSIPs", "AAPL", "037833100", "APPLE", "037833100", true, "\"AAPL / APPLE\""},
        {"empty CUSIPs are not equal", "AAPL", "", "MSFT", "", false, ""},
        {"different everything", "AAPL", "037833100", "MSFT", "594918104", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share both portfolios, so lots and records of the row before must go or they
        // would produce matches of their own.
        ASSERT_EQ(Port_Clear(Current()), kStatusOk);
        ASSERT_EQ(Port_Clear(merging.get()), kStatusOk);
        questions.clear();
        PutLot(Current(), 1, row.current_id);
        // A CUSIP lives on the security record and not on the lot, so a row that has one needs a
        // record too. The record is filed under the normalized identifier, while the lot gets the
        // identifier as written.
        if (*row.current_cusip)
            AddRecord(Current(), Ident_Normalize(row.current_id), row.current_cusip);
        PutLot(merging.get(), 1, row.merging_id);
        if (*row.merging_cusip)
            AddRecord(merging.get(), Ident_Normalize(row.merging_id), row.merging_cusip);
        // Skipping makes the outcome show in the lot count: one lot stays when a duplicate was
        // found, two are there when the lot was merged unasked.
        answer = MergeChoice::kSkip;
        ASSERT_EQ(Merge_Lots(Current(), merging.get(), 1000, hooks, nullptr), kStatusOk);
        // Has to be an ASSERT, because questions[0] is read below and would not exist if no
        // question had been asked.
        ASSERT_EQ(questions.size(), row.duplicate ? 1u : 0u);
        if (row.duplicate) {
            // The question shows a single name when the identifiers differ only in case, as "IBM"
            // for ibm and IBM. Otherwise it shows the current name, then the merging one, as in
            // "AAPL / APPLE".
            EXPECT_NE(questions[0].find(std::string("Security ") + row.shown +
                                        " is present in both portfolios."),
                      std::string::npos)
                << questions[0];
            EXPECT_EQ(List_Count(Current()->lots), 1) << "skipped";
        } else {
            EXPECT_EQ(List_Count(Current()->lots), 2) << "merged without a question";
        }
    }
}

// IBM raises the question, and its ticked answer then covers MSFT and AAPL, which gives three
// skipped lots and one question. XOM lies between them and is no duplicate, so the remembered skip
// must not touch it.
TEST_F(MergeRules, RepeatWithSkipSkipsEveryLaterDuplicateSilently) {
    PutLot(Current(), 1, "IBM");
    PutLot(Current(), 2, "MSFT");
    PutLot(Current(), 3, "AAPL");
    PutLot(merging.get(), 1, "IBM", "7");
    PutLot(merging.get(), 2, "XOM", "8");
    PutLot(merging.get(), 3, "MSFT", "9");
    PutLot(merging.get(), 4, "AAPL", "10");
    answer = MergeChoice::kSkip;
    tick = true;
    MergeCounts counts;
    ASSERT_EQ(Merge_Lots(Current(), merging.get(), 1000, hooks, &counts), kStatusOk);
    EXPECT_EQ(questions.size(), 1u) << "asked once";
    EXPECT_EQ(counts.skipped, 3);
    EXPECT_EQ(counts.appended, 1);
    // XOM was number 2 in the merging portfolio but becomes 4, one past the highest current
    // number, and brings its own 8 shares along.
    EXPECT_EQ(Lots(Current()),
              (std::vector<std::string>{"1 IBM 100", "2 MSFT 100", "3 AAPL 100", "4 XOM 8"}));
    // Skipped lots must not reach the grid's identifier count, so the one appended lot is the sole
    // entry.
    EXPECT_EQ(grid, (std::vector<std::string>{"add XOM"}));
    EXPECT_EQ(List_Count(merging->lots), 4) << "the merging portfolio keeps its lots";
}

// The highest current number is 7, so the copies become 8 and 9. The free numbers 1 and 3 to 6 are
// not filled, and counting the two lots instead would wrongly give 3.
TEST_F(MergeRules, AppendNumbersAfterTheHighestEvenWithGaps) {
    PutLot(Current(), 2, "IBM");
    PutLot(Current(), 7, "MSFT");
    PutLot(merging.get(), 1, "XOM", "5");
    PutLot(merging.get(), 2, "IBM", "6");
    answer = MergeChoice::kAppend;
    ASSERT_EQ(Merge_Lots(Current(), merging.get(), 1000, hooks, nullptr), kStatusOk);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(Lots(Current()),
              (std::vector<std::string>{"2 IBM 100", "7 MSFT 100", "8 XOM 5", "9 IBM 6"}));
    EXPECT_EQ(grid, (std::vector<std::string>{"add XOM", "add IBM"}));
}

// The merging lot 037833100 matches AAPL through the CUSIP on AAPL's record. The copy takes over
// number 2 and its place in the list, with its own identifier and 55 shares.
TEST_F(MergeRules, ReplaceTakesTheNumberAndReleasesTheOldIdentifierFirst) {
    PutLot(Current(), 1, "IBM");
    PutLot(Current(), 2, "AAPL");
    AddRecord(Current(), "AAPL", "037833100");
    PutLot(merging.get(), 1, "037833100", "55");
    answer = MergeChoice::kReplace;
    MergeCounts counts;
    ASSERT_EQ(Merge_Lots(Current(), merging.get(), 1000, hooks, &counts), kStatusOk);
    EXPECT_EQ(counts.replaced, 1);
    EXPECT_EQ(Lots(Current()), (std::vector<std::string>{"1 IBM 100", "2 037833100 55"}));
    // The log is compared in order: the replaced lot's identifier is released before the new one
    // is added.
    EXPECT_EQ(grid, (std::vector<std::string>{"release AAPL", "add 037833100"}));
}

// The maximum limits the lot numbers and not how many lots there are. The highest number is 5 and
// two lots are to be added, so 7 is needed; 6 is refused although the merge would leave just four
// lots.
TEST_F(MergeRules, PastThePortfolioMaximumIsRefusedAndNothingChanges) {
    PutLot(Current(), 1, "IBM");
    PutLot(Current(), 5, "MSFT");
    PutLot(merging.get(), 1, "XOM");
    PutLot(merging.get(), 2, "GE");
    PutLot(merging.get(), 3, "IBM");
    answer = MergeChoice::kSkip;  // the duplicate would not count; XOM and GE take 6 and 7
    EXPECT_EQ(Merge_Lots(Current(), merging.get(), 6, hooks, nullptr), kStatusAppError);
    EXPECT_NE(std::string(Status_GetText(kStatusAppError)).find("Portfolio Maximum of 6"),
              std::string::npos)
        << Status_GetText(kStatusAppError);
    // The refusal covers the merge as a whole: XOM would still have fitted as number 6, yet it is
    // not added either.
    EXPECT_EQ(Lots(Current()), (std::vector<std::string>{"1 IBM 100", "5 MSFT 100"}));
    EXPECT_TRUE(grid.empty());

    questions.clear();
    // The refused merge left both portfolios as they were, so they serve again. With 7 the merge
    // fits exactly, which also shows that the skipped IBM takes no number; counting it would need
    // 8.
    ASSERT_EQ(Merge_Lots(Current(), merging.get(), 7, hooks, nullptr), kStatusOk) << "fits";
    EXPECT_EQ(Lots(Current()),
              (std::vector<std::string>{"1 IBM 100", "5 MSFT 100", "6 XOM 100", "7 GE 100"}));
}

// Closing the box counts as append for that duplicate and is not remembered while tick is false.
// Both merging IBM lots are therefore asked about and become 2 and 3.
TEST_F(MergeRules, AClosedBoxAppendsAndEachLaterDuplicateIsAskedAgain) {
    PutLot(Current(), 1, "IBM");
    PutLot(merging.get(), 1, "IBM", "1");
    PutLot(merging.get(), 2, "IBM", "2");
    answer = MergeChoice::kNone;  // the box was closed
    ASSERT_EQ(Merge_Lots(Current(), merging.get(), 1000, hooks, nullptr), kStatusOk);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(Lots(Current()), (std::vector<std::string>{"1 IBM 100", "2 IBM 1", "3 IBM 2"}));
}

// A record counts as present when identifier and date both match; a different CUSIP does not make
// it a new one. Two of the three merging records are copied, so the current list grows from two to
// four.
TEST_F(MergeRules, SecuritiesMissingByIdentifierAndDateAreCopied) {
    const DateSerial day = Date_Parse("2024-03-05", kDateYyyyMmDdAny);
    AddRecord(Current(), "IBM", "459200101");
    AddRecord(Current(), "IBM", "", day);
    AddRecord(merging.get(), "IBM", "OTHER");      // present: the current one stays
    AddRecord(merging.get(), "IBM", "", day + 1);  // another date: copied
    AddRecord(merging.get(), "XOM", "30231G102");  // copied
    EXPECT_EQ(Merge_Securities(Current(), merging.get()), 2);
    EXPECT_EQ(List_Count(Current()->securities), 4);
    // Date 0 asks for the undated record, whose CUSIP must still be the current one and not OTHER.
    Qsip* ibm = Qsip_Find(Current()->securities, "IBM", 0);
    ASSERT_NE(ibm, nullptr);
    EXPECT_STREQ(ibm->cusip, "459200101");
    EXPECT_NE(Qsip_Find(Current()->securities, "XOM", 0), nullptr);
    EXPECT_EQ(List_Count(merging->securities), 3) << "the merging portfolio keeps its records";
}

// Different portfolio dates bring advice even when both sides have both evaluations. With equal
// dates, advice appears when the current portfolio was evaluated on a date the merged one was not.
TEST_F(MergeRules, AdviceTable) {
    const DateSerial death = Date_Parse("2024-03-05", kDateYyyyMmDdAny);
    struct Row {
        const char* name;
        DateSerial merged_date;
        // Which evaluations go into the history: the first two for the current portfolio, the last
        // two for the merged one.
        bool death, alternate, merged_death, merged_alternate;
        const char* starts;  // "" for no advice
    } rows[] = {
        {"dates differ", death + 1, true, true, true, true, "Since the Dates of Death"},
        {"merged on neither", death, true, true, false, false,
         "The merged portfolio was not evaluated on the Date of Death or the Alternate Date"},
        {"merged not on the alternate date", death, true, true, true, false,
         "The merged portfolio was not evaluated on the Alternate Date,"},
        {"merged not on the date of death", death, true, false, false, false,
         "The merged portfolio was not evaluated on the Date of Death,"},
        {"both evaluated alike", death, true, true, true, true, ""},
        {"current never evaluated", death, false, false, false, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Port_Clear(Current()), kStatusOk);
        ASSERT_EQ(Port_Clear(merging.get()), kStatusOk);
        Current()->date = death;
        merging->date = row.merged_date;
        // A flag that is off adds nothing and returns true, so the ASSERT around it passes. An
        // alternate report also needs its second date, half a year after the first; a death report
        // gets 0 there.
        auto add = [](bool on, ReportType type, DateSerial date, Portfolio* p) {
            const DateSerial date2 = type == kReportAlternate ? Date_AddHalfYear(date) : 0;
            return !on || History_Add(type, date, date2, date, p) == kStatusOk;
        };
        ASSERT_TRUE(add(row.death, kReportDeath, death, Current()));
        ASSERT_TRUE(add(row.alternate, kReportAlternate, death, Current()));
        ASSERT_TRUE(add(row.merged_death, kReportDeath, row.merged_date, merging.get()));
        ASSERT_TRUE(add(row.merged_alternate, kReportAlternate, row.merged_date, merging.get()));
        const std::string advice = Merge_Advice(Current(), merging.get());
        // rfind from position 0 can match only at the start of the text. An empty prefix matches
        // whatever the advice is, so the next check is what proves that no advice was given.
        EXPECT_EQ(advice.rfind(row.starts, 0), 0u) << advice;
        EXPECT_EQ(advice.empty(), !*row.starts) << advice;
        EXPECT_EQ(advice.find("from either portfoilo.") != std::string::npos,
                  row.merged_date != death)
            << advice;
    }
}

}  // namespace
