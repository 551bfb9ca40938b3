// The evaluation driver with recording passes: which passes run for which identifiers on which
// dates, batches, progress, failures, the estimate form, charge codes and the billing pass.
#include "engine/query_evaluate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "engine/charge_gather.h"
#include "engine/tests/engine_fixture.h"
#include "foundation/bill_record.h"
#include "foundation/progress.h"
#include "foundation/qsip.h"

namespace {

using engine_test::Day;
using engine_test::EngineTest;
using engine_test::Port;

// Copies the list's strings in list order. The result holds its own std::string copies, so a
// recorded call keeps its identifiers whatever happens to the list afterwards. An empty list gives
// an empty vector, because List_First then does not return 1.
std::vector<std::string> Texts(List* list) {
    std::vector<std::string> out;
    char* text = nullptr;
    if (List_First(list, reinterpret_cast<void**>(&text)) == 1) {
        do {
            out.push_back(text);
        } while (List_Next(list, reinterpret_cast<void**>(&text)) == 1);
    }
    return out;
}

// Puts sep in front of each item but the first, so {"a","b"} with "," gives "a,b" and an empty
// vector gives "". The tests join with newlines so that a mismatch prints as readable text.
std::string Join(const std::vector<std::string>& items, const char* sep) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? sep : "") + items[i];
    return out;
}

// A snapshot of one pass call together with the state around it. The percent and the excluded type
// are read while the pass runs, since the progress level moves on and the gather list is gone
// after the run. An excluded_type of -1 means that no gather list was set during the call.
struct Call {
    std::string pass;
    DateSerial date;
    std::vector<std::string> ids;
    int periods;
    int flag;
    bool estimate;
    int percent;
    int excluded_type;
};

// Records every pass call; an optional action per call may fail it or change the portfolio.
class Recorder {
public:
    // Grows over the life of the fixture. Tests that evaluate several rows clear it before each
    // run, because they index into it and compare it whole.
    std::vector<Call> calls;
    // When empty, each pass succeeds. A test whose action captures its locals by reference resets
    // this before they go out of scope, since the recorder belongs to the fixture and lives
    // longer.
    std::function<StatusCode(const EvalPassCall&)> action;

    // Static because the evaluation takes a plain function plus a context pointer; the context is
    // the recorder registered in SetUp.
    static StatusCode Hook(const EvalPassCall& call, void* context) {
        auto* self = static_cast<Recorder*>(context);
        const ChargeGatherList* gather = Eval_GetGatherList();
        // The call is recorded before the action runs, so a pass that fails or throws is still the
        // last entry. The failure test relies on this when it checks which pass ended the run.
        self->calls.push_back({call.pass, call.date, Texts(call.identifiers), call.periods,
                               call.flag, call.estimate != nullptr, Progress_GetLevel().percent,
                               gather != nullptr ? gather->excluded_type : -1});
        // The action's status becomes the status of the pass, which is how a test makes a chosen
        // pass fail.
        return self->action ? self->action(call) : kStatusOk;
    }

    // "Pass@label[ids]" per call, dates named by the map (others as yyyy-mm-dd).
    std::vector<std::string> Lines(const std::map<DateSerial, std::string>& names) const {
        std::vector<std::string> out;
        for (const Call& c : calls) {
            // Dates missing from the map fall back to their text form, so a pass on an unexpected
            // date shows up as a readable mismatch instead of being hidden.
            auto it = names.find(c.date);
            const std::string date = it != names.end() ? it->second : engine_test::DayText(c.date);
            std::string line = c.pass + "@" + date + "[" + Join(c.ids, ",") + "]";
            // The suffix appears as soon as one of the two numbers is nonzero: periods 4 with flag
            // 0 gives "(4,0)", while 0 and 0 give nothing. An expected line without a suffix
            // therefore also asserts that both are zero.
            if (c.periods || c.flag) {
                line += "(" + std::to_string(c.periods) + "," + std::to_string(c.flag) + ")";
            }
            out.push_back(line);
        }
        return out;
    }

    // Adds the comparison result, 0 or 1, for each recorded call, so a pass that did not run gives
    // 0.
    int Count(const std::string& pass) const {
        int n = 0;
        for (const Call& c : calls) n += c.pass == pass;
        return n;
    }
};

// Fixture that routes the evaluation's passes to the recorder. Each test builds a portfolio, wraps
// it in a job, runs Query_Evaluate and then compares the recorded calls, the charges on the
// billing record or the lots' extraction states.
class QueryEvaluateTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The default of 10 exceeds the lot count of the tests that leave it alone, so their lots
        // are not split by size. The batch and progress tests override it.
        ASSERT_EQ(Setting_InstallDefaults("Request", {{"Security Count", "10"}}), 1);
        Eval_SetPassHook(&Recorder::Hook, &recorder);
        // Opens the progress level whose percent the recorder reads during each call. The expected
        // 0 confirms that the push succeeded; TearDown pops the level again.
        ASSERT_EQ(Progress_Push(0, 0, "%s", "Evaluating"), 0);
    }
    void TearDown() override {
        (void)Progress_Pop();
        // The hook holds the address of a fixture member, so it is cleared before the fixture is
        // destroyed. The billing record is also released ahead of the base class teardown.
        Eval_SetPassHook(nullptr, nullptr);
        job_bill_.reset();
        EngineTest::TearDown();
    }

    // A job of the type and dates over the portfolio, with an empty billing record.
    QueryJob Job(Portfolio* p, int type, DateSerial d1, DateSerial d2) {
        // Value initialisation zeroes the fields not set below. The job only points at the
        // portfolio and the billing record, so the Port it was made from must outlive its use.
        QueryJob job{};
        job.report_type = static_cast<std::uint32_t>(type);
        job.date1 = d1;
        job.date2 = d2;
        job.portfolio = p;
        BillRecord* bill = nullptr;
        EXPECT_EQ(Bill_CreateRecordFor(&bill, 0, "t", nullptr, "", "", "", "", "", nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr),
                  kStatusOk);
        job.bill = bill;
        // The fixture owns the record and the job borrows it. Another call to Job frees the
        // previous record, so read a job's charges before making the next job.
        job_bill_.reset(bill);
        return job;
    }

    // Appends an action to the lot's list for that report type and returns the entry just added,
    // found as the last of the list. The list owns it. A date of 0 makes an undated action.
    static PortAction* AddAction(PortLot* lot, ReportType type, const char* identifier,
                                 const char* shares, DateSerial date) {
        EXPECT_EQ(Lot_AddAction(lot, type), kStatusOk);
        PortAction* action = nullptr;
        EXPECT_EQ(List_Last(Lot_GetActions(lot, type), reinterpret_cast<void**>(&action)), 1);
        std::snprintf(action->identifier, sizeof action->identifier, "%s", identifier);
        std::snprintf(action->shares, sizeof action->shares, "%s", shares);
        action->date = date;
        return action;
    }

    // Stores a record for (identifier, date) with a type and price currency; the merge keeps
    // the static fields in the undated record.
    static void AddRecord(Portfolio* p, const char* identifier, DateSerial date, int type,
                          int pool_type = 0, int price_currency = 0) {
        // Builds a temporary record, merges it into the portfolio's securities and frees it. The
        // function returns void because the ASSERT macros leave with a plain return.
        Qsip* r = nullptr;
        ASSERT_EQ(Qsip_New(&r), kStatusOk);
        std::snprintf(r->identifier, sizeof r->identifier, "%s", identifier);
        r->sec_type = type;
        r->pool_type = pool_type;
        r->date = date;
        // An undated record carries just the identifier and the types. The price, with its
        // currency and a low of 10, is filled in for dated records, so price_currency has no
        // effect when the date is 0.
        if (date != 0) {
            r->price.currency = price_currency;
            r->price.last.date = date;
            r->price.last.low = 10;
        }
        ASSERT_EQ(Qsip_Merge(r, p->securities, 1), kStatusOk);
        (void)Qsip_Free(&r);
    }

    // "code flags line" per charge, runs of blanks in the line squeezed to one (the widths are
    // the layout test's).
    static std::vector<std::string> BillLines(const QueryJob& job) {
        std::vector<std::string> out;
        for (int i = 0; i < Bill_CountItems(job.bill); ++i) {
            const BillItem* item = Bill_GetItem(job.bill, i);
            std::string line;
            for (const char* c = item->line; *c != '\0'; ++c) {
                // A blank is kept when the last kept character is not a blank; the empty() test
                // guards back() on an empty string. "2) " followed by 24 blanks and an identifier
                // becomes "2) " and the identifier.
                if (*c != ' ' || line.empty() || line.back() != ' ') line += *c;
            }
            out.push_back(std::to_string(item->code) + " " + std::to_string(item->flags) + " " +
                          line);
        }
        return out;
    }

    // SetUp registers the address of this member with the hook, so it has to live as long as the
    // hook is set.
    Recorder recorder;
    BillRecordPtr job_bill_;
};

// The first date of the jobs, called d1 in the expected lines. Date serials count days, so kDeath
// + 3 is 18 March 2024.
const DateSerial kDeath = Day(2024, 3, 15);
const DateSerial kAlt = Day(2024, 9, 15);

// Types 0, 5 and 6 run the same passes in the same order, except that 6 adds the close pass right
// after the price pass. The six lots show which identifiers reach which phase.
TEST_F(QueryEvaluateTest, DateOfDeathPhasesWithAndWithoutClose) {
    struct Row {
        const char* name;
        int type;
        std::vector<std::string> expected;
    };
    // Of the six identifiers in the base pass, two go on to the data passes. ERR0001 is an error
    // code, ACME and ART are priced manually, and SOLD has zero shares.
    const std::vector<std::string> held = {"GetQsipBond@d1[IBM,BOND]", "GetQsipCrnt@d1[IBM,BOND]",
                                           "GetQsipFact@d1[IBM,BOND](3,0)",
                                           "GetQsipPric@d1[IBM,BOND]"};
    const std::vector<std::string> rest = {
        "GetQsipDivi@d1[IBM,BOND](4,0)", "GetQsipValu@d1[IBM,BOND]", "GetQsipAccl@d1[IBM,BOND]",
        "GetQsipMilAccl@d1[IBM,BOND]",   "GetQsipCurr@d1[IBM,BOND]", "GetCurrPric@d1[IBM,BOND]",
        "GetCurrData@d1[IBM,BOND]",      "GetCurrDivi@d1[IBM,BOND]", "GetCurrPaid@d1[IBM,BOND]",
        "GetCurrList@d1[USD,EUR]"};
    // Builds the expected calls in order: the base pass over all six lots, the passes up to the
    // price, the optional close, then the rest. The currency list comes last and names the
    // currencies of the manual lots in lot order, ACME's USD before ART's EUR.
    auto expect = [&](bool close) {
        std::vector<std::string> out = {"GetQsipBase@d1[IBM,ERR0001,ACME,BOND,ART,SOLD]"};
        out.insert(out.end(), held.begin(), held.end());
        if (close) out.push_back("GetQsipClos@d1[IBM,BOND]");
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    };
    const Row rows[] = {{"death", 0, expect(false)},
                        {"gift", 5, expect(false)},
                        {"death with close", 6, expect(true)}};
    for (const Row& row : rows) {
        recorder.calls.clear();
        // A new portfolio per row, because the evaluation changes it: ACME's currency goes from 0
        // to 1, and a second run on the same lots would no longer exercise the defaulting.
        Port p;
        p.AddLot(1, "IBM");
        p.AddLot(2, "ERR0001");                                // an error code: not held
        p.AddLot(3, "ACME", "10")->death.override.manual = 1;  // manual: currency 0 -> USD
        p.AddLot(4, "BOND", "5000");
        PortLot* art = p.AddLot(5, "ART", "1");
        art->death.override.manual = 1;
        art->death.override.currency = 50;  // EUR
        p.AddLot(6, "SOLD", "0");
        QueryJob job = Job(p.get(), row.type, kDeath, 0);
        EXPECT_EQ(Query_Evaluate(&job, nullptr), kStatusOk) << row.name;
        EXPECT_EQ(Join(recorder.Lines({{kDeath, "d1"}}), "\n"), Join(row.expected, "\n"))
            << row.name;
        // Looks the lot up again in the portfolio to show that the USD default is stored in the
        // lot itself and not just used for the currency list.
        PortLot* acme = nullptr;
        ASSERT_EQ(Port_FindLot(p.get(), 3, &acme), kStatusOk);
        EXPECT_EQ(acme->death.override.currency, 1) << row.name << ": currency 0 became USD";
    }
}

// Seven lots are cut into batches of at most the setting's value, so a count of 3 gives 3, 3 and
// 1. Zero and negative counts mean no limit and give a single batch of 7.
TEST_F(QueryEvaluateTest, BatchesFollowTheSecurityCount) {
    struct Row {
        const char* count;
        std::vector<size_t> sizes;  // of the GetQsipBase batches
    };
    const Row rows[] = {{"3", {3, 3, 1}}, {"10", {7}}, {"7", {7}},
                        {"0", {7}},       {"-1", {7}}, {"1", {1, 1, 1, 1, 1, 1, 1}}};
    for (const Row& row : rows) {
        // Changed before each evaluation, so a row also shows that the setting is read per run and
        // not kept from the run before.
        Setting_SetString("Request", "Security Count", row.count);
        recorder.calls.clear();
        Port p;
        for (int i = 1; i <= 7; ++i) p.AddLot(i, ("S" + std::to_string(i)).c_str());
        QueryJob job = Job(p.get(), 0, kDeath, 0);
        ASSERT_EQ(Query_Evaluate(&job, nullptr), kStatusOk);
        std::vector<size_t> sizes;
        std::vector<std::string> order;
        for (const Call& c : recorder.calls) {
            if (c.pass == "GetQsipBase") {
                sizes.push_back(c.ids.size());
                order.insert(order.end(), c.ids.begin(), c.ids.end());
            }
        }
        EXPECT_EQ(sizes, row.sizes) << "count " << row.count;
        // The batches joined together must give the lots in portfolio order, with none lost or
        // repeated at a batch boundary.
        EXPECT_EQ(Join(order, ","), "S1,S2,S3,S4,S5,S6,S7") << "count " << row.count;
        // Every pass of phase B runs batch by batch: the last batch's passes come last.
        EXPECT_EQ(recorder.calls.back().pass, "GetCurrPaid") << "count " << row.count;
    }
}

// Ten lots with a count of 4 make batches of 4, 4 and 2. Phase A makes one call per batch, at
// indexes 0 to 2. Phase B makes 13 calls per batch, starting at 3, 16 and 29, so the total is 3 +
// 3 x 13 = 42.
TEST_F(QueryEvaluateTest, ProgressFollowsTheBandOfThePhase) {
    Setting_SetString("Request", "Security Count", "4");
    Port p;
    for (int i = 1; i <= 10; ++i) p.AddLot(i, ("S" + std::to_string(i)).c_str());
    QueryJob job = Job(p.get(), 0, kDeath, 0);
    ASSERT_EQ(Query_Evaluate(&job, nullptr), kStatusOk);
    struct Row {
        const char* name;
        size_t index;  // into the calls
        const char* pass;
        int percent;
    };
    // Phase A: 0 + 5 x (done + batch) / 10; phase B: 5 + 90 x (done + batch x P / 100) / 10.
    const Row rows[] = {
        {"A first batch", 0, "GetQsipBase", 2},      // 5 x 4 / 10
        {"A last batch", 2, "GetQsipBase", 5},       // 5 x (8 + 2) / 10
        {"B bond, batch 1", 3, "GetQsipBond", 8},    // 5 + 90 x 0.4 / 10 = 8.6
        {"B pric, batch 1", 6, "GetQsipPric", 19},   // 5 + 90 x 1.6 / 10 = 19.4
        {"B paid, batch 1", 15, "GetCurrPaid", 41},  // 5 + 90 x 4 / 10
        {"B bond, batch 2", 16, "GetQsipBond", 44},  // 5 + 90 x 4.4 / 10 = 44.6
        {"B paid, batch 3", 41, "GetCurrPaid", 95},  // 5 + 90 x 10 / 10
    };
    // Checked with ASSERT because the rows index the calls directly; a shorter run would otherwise
    // read past the end of the vector.
    ASSERT_EQ(recorder.calls.size(), 42u);
    for (const Row& row : rows) {
        const Call& c = recorder.calls[row.index];
        EXPECT_EQ(c.pass, row.pass) << row.name;
        EXPECT_EQ(c.percent, row.percent) << row.name;
    }
}

// A failure in the base, price or currency list pass ends the run with that status and without
// charges. Failures of the two rate passes tried here are ignored, and the run goes on to the
// currency list.
TEST_F(QueryEvaluateTest, AFailedDataPassStopsTheRunAndChargesNothing) {
    struct Row {
        const char* name;
        const char* failing;
        StatusCode expected;
        const char* last_pass;  // the last pass called
    };
    const Row rows[] = {
        {"price pass", "GetQsipPric", kStatusAppError, "GetQsipPric"},
        {"base pass", "GetQsipBase", kStatusAppError, "GetQsipBase"},
        {"currency list", "GetCurrList", kStatusAppError, "GetCurrList"},
        {"rates after prices are ignored", "GetCurrPric", kStatusOk, "GetCurrList"},
        {"dividend rates are ignored", "GetCurrDivi", kStatusOk, "GetCurrList"},
    };
    for (const Row& row : rows) {
        recorder.calls.clear();
        // The action captures the loop's row by reference, so it is set anew in each round and
        // cleared after the loop.
        recorder.action = [&](const EvalPassCall& call) {
            // Whatever the run asks a price for is priced, as the service would.
            if (std::strcmp(call.pass, "GetQsipPric") == 0) {
                // Identifiers are marked as priced even in the row where the price pass then
                // fails. That row therefore shows that charging depends on the outcome of the run,
                // not just on what was marked.
                for (const std::string& id : Texts(call.identifiers)) {
                    EXPECT_EQ(Eval_MarkPriced(Eval_GetGatherList(), id.c_str(), call.date),
                              kStatusOk);
                }
            }
            return std::strcmp(call.pass, row.failing) == 0 ? kStatusAppError : kStatusOk;
        };
        Port p;
        p.AddLot(1, "IBM")->extraction = kExtractionPending;
        p.AddLot(2, "MSFT");
        // The manual lot is what makes GetCurrList run at the end; without it the last pass of the
        // successful rows would be a different one.
        p.AddLot(3, "ACME", "1")->death.override.manual = 1;
        QueryJob job = Job(p.get(), 0, kDeath, 0);
        EXPECT_EQ(Query_Evaluate(&job, nullptr), row.expected) << row.name;
        EXPECT_EQ(recorder.calls.back().pass, row.last_pass) << row.name;
        PortLot* lot = nullptr;
        ASSERT_EQ(Port_FindLot(p.get(), 1, &lot), kStatusOk);
        // A successful run writes one item per lot, the manual one included, and moves the pending
        // extraction to billed. A failed run leaves both the record and the lot as they were, so
        // the same lot can still be charged by a later run.
        if (row.expected == kStatusOk) {
            EXPECT_EQ(Bill_CountItems(job.bill), 3) << row.name;
            EXPECT_EQ(lot->extraction, kExtractionBilled) << row.name;
        } else {
            EXPECT_EQ(Bill_CountItems(job.bill), 0) << row.name;
            EXPECT_EQ(lot->extraction, kExtractionPending) << row.name;
        }
        // The gather list exists for the length of one run and must be gone after failed runs as
        // well as successful ones.
        EXPECT_EQ(Eval_GetGatherList(), nullptr) << row.name << ": discarded";
    }
    recorder.action = nullptr;
}

// Covers the alternate type with a lot held at both dates, a security of type 7 that is priced at
// d1 instead of d2, and a lot with no alternate shares whose three actions stand in for it.
TEST_F(QueryEvaluateTest, AlternateDatePhasesAndActionDays) {
    Port p;
    p.AddLot(1, "IBM");
    PortLot* bill = p.AddLot(2, "TBILL", "1000");
    bill->extraction = kExtractionPending;
    p.AddLot(3, "GONE", "100");
    PortLot* gone = nullptr;
    ASSERT_EQ(Port_FindLot(p.get(), 3, &gone), kStatusOk);
    // Zero alternate shares keep GONE out of the data passes, although it is still in the base
    // pass. Its actions are judged by their own shares: SOLD2 with "0" gets base data and nothing
    // more.
    std::snprintf(gone->alternate.shares, sizeof gone->alternate.shares, "0");
    const DateSerial day3 = kDeath + 3;
    AddAction(gone, kReportAlternate, "NEWCO", "40", day3);
    // With date 0 this action is evaluated at the job's second date, which is why LATER appears
    // under d2 in the last group of calls.
    AddAction(gone, kReportAlternate, "LATER", "5", 0);
    AddAction(gone, kReportAlternate, "SOLD2", "0", day3);
    AddRecord(p.get(), "TBILL", 0, 7);
    QueryJob job = Job(p.get(), 1, kDeath, kAlt);
    ASSERT_EQ(Query_Evaluate(&job, nullptr), kStatusOk);
    const std::map<DateSerial, std::string> names = {{kDeath, "d1"}, {kAlt, "d2"}, {day3, "day3"}};
    const std::vector<std::string> expected = {
        // A, B, C (Treasury bills at d1), D
        "GetQsipBase@d1[IBM,TBILL,GONE]",
        "GetQsipBond@d1[IBM,TBILL]",
        "GetQsipPric@d1[TBILL]",
        "GetQsipCurr@d1[TBILL]",
        "GetCurrPric@d1[TBILL]",
        "GetCurrData@d1[TBILL]",
        "GetQsipFact@d1[IBM,TBILL](3,0)",
        "GetQsipDivi@d1[IBM,TBILL](4,1)",
        "GetQsipSplt@d1[IBM,TBILL]",
        "GetQsipAccl@d1[IBM,TBILL]",
        "GetQsipMilAccl@d1[IBM,TBILL]",
        "GetQsipCurr@d1[IBM,TBILL]",
        "GetCurrPric@d1[IBM,TBILL]",
        "GetCurrData@d1[IBM,TBILL]",
        "GetCurrDivi@d1[IBM,TBILL]",
        "GetCurrPaid@d1[IBM,TBILL]",
        // E: held at d2, no bills
        "GetQsipCrnt@d2[IBM]",
        "GetQsipFact@d2[IBM](1,0)",
        "GetQsipPayd@d2[IBM]",
        "GetQsipPric@d2[IBM]",
        "GetQsipDivi@d2[IBM](1,0)",
        "GetQsipValu@d2[IBM]",
        "GetQsipSplt@d2[IBM]",
        "GetQsipCurr@d2[IBM]",
        "GetCurrPric@d2[IBM]",
        "GetCurrData@d2[IBM]",
        "GetCurrDivi@d2[IBM]",
        // G, H on the action's day
        "GetQsipBase@day3[NEWCO,SOLD2]",
        "GetQsipBase@day3[NEWCO]",
        "GetQsipBond@day3[NEWCO]",
        "GetQsipCrnt@day3[NEWCO]",
        "GetQsipFact@day3[NEWCO](1,0)",
        "GetQsipPric@day3[NEWCO]",
        "GetQsipDivi@day3[NEWCO](1,0)",
        "GetQsipValu@day3[NEWCO]",
        "GetQsipSplt@day3[NEWCO]",
        "GetQsipCurr@day3[NEWCO]",
        "GetCurrPric@day3[NEWCO]",
        "GetCurrData@day3[NEWCO]",
        // J, K: undated actions at d2
        "GetQsipBase@d2[LATER]",
        "GetQsipBond@d2[LATER]",
        "GetQsipCrnt@d2[LATER]",
        "GetQsipFact@d2[LATER](1,0)",
        "GetQsipPric@d2[LATER]",
        "GetQsipDivi@d2[LATER](1,0)",
        "GetQsipValu@d2[LATER]",
        "GetQsipSplt@d2[LATER]",
        "GetQsipCurr@d2[LATER]",
        "GetCurrPric@d2[LATER]",
        "GetCurrData@d2[LATER]",
    };
    EXPECT_EQ(Join(recorder.Lines(names), "\n"), Join(expected, "\n"));
    for (const Call& c : recorder.calls) {
        // The calls made for TBILL alone at d1 are recognised by their date and identifier list.
        // They run with an excluded type of 6 and the others with 0, so the value has to be set
        // for that phase and put back afterwards.
        const bool bill_phase = c.date == kDeath && c.ids == std::vector<std::string>{"TBILL"};
        EXPECT_EQ(c.excluded_type, bill_phase ? 6 : 0) << c.pass << " " << Join(c.ids, ",");
    }
    // Notes: the Treasury bill at d1 with its extraction, every other lot at d2, actions at
    // their day.
    // Dates in order of first use; the undated action joins the alternate date's lines.
    const std::vector<std::string> lines = BillLines(job);
    // Codes are 0 because no pass here marks anything as priced; the flag 2 comes from TBILL's
    // pending extraction. Lines are grouped by date, and the date is printed on the first line of
    // its group only, so GONE and LATER fall under IBM's 09/15/2024.
    const std::vector<std::string> expected_lines = {
        "0 2 1) 03/15/2024 TBILL", "0 0 2) 09/15/2024 IBM", "0 0 3) GONE", "0 0 4) LATER",
        "0 0 5) 03/18/2024 NEWCO", "0 0 6) SOLD2",
    };
    EXPECT_EQ(Join(lines, "\n"), Join(expected_lines, "\n"));
}

// In the rows expecting no calls the action's day lies after the second date; in the other two it
// lies between the dates. The alternate type then makes 12 calls on that day and the distribution
// type 9.
TEST_F(QueryEvaluateTest, PerDayPhasesNeedTheSecondDateOnOrAfterTheFirst) {
    struct Row {
        const char* name;
        int type;
        DateSerial d2;
        int day_calls;  // calls on the action's day
    };
    const DateSerial day = kDeath + 2;
    const Row rows[] = {
        {"alternate, d2 before d1", 1, kDeath - 30, 0},
        {"alternate, d2 equal d1", 1, kDeath, 0},
        {"alternate, d2 after the day", 1, kDeath + 5, 12},
        {"distribution, d2 before d1", 2, kDeath - 30, 0},
        {"distribution, d2 after the day", 2, kDeath + 5, 9},
    };
    for (const Row& row : rows) {
        recorder.calls.clear();
        Port p;
        PortLot* lot = p.AddLot(1, "IBM");
        // The action goes into the list of the report type being run, since a lot keeps a separate
        // action list per type.
        AddAction(lot, static_cast<ReportType>(row.type), "NEWCO", "10", day);
        QueryJob job = Job(p.get(), row.type, kDeath, row.d2);
        ASSERT_EQ(Query_Evaluate(&job, nullptr), kStatusOk) << row.name;
        int on_day = 0;
        // Adds 1 for each call dated on the action's day. IBM's own passes run on the job's dates
        // and do not count, as neither date equals that day.
        for (const Call& c : recorder.calls) on_day += c.date == day;
        EXPECT_EQ(on_day, row.day_calls) << row.name;
    }
}

// MSFT has its own distribution and appraisal shares, so no split data is requested for it. IBM
// leaves them empty and needs splits at both dates, unless the dates are equal.
TEST_F(QueryEvaluateTest, DistributionSplitPhasesOnlyWhenTheDatesDiffer) {
    struct Row {
        const char* name;
        int type;
        DateSerial d2;
        std::vector<std::string> splits;
    };
    const DateSerial d2 = kDeath + 40;
    const Row rows[] = {
        {"distribution, same date", 2, kDeath, {}},
        {"distribution, later date", 2, d2, {"GetQsipSplt@d1[IBM]", "GetQsipSplt@d2[IBM]"}},
        {"appraisal, later date", 3, d2, {"GetQsipSplt@d1[IBM]", "GetQsipSplt@d2[IBM]"}},
    };
    for (const Row& row : rows) {
        recorder.calls.clear();
        Port p;
        p.AddLot(1, "IBM");  // distribution and appraisal shares empty: the date of death's
        PortLot* sold = p.AddLot(2, "MSFT");
        std::snprintf(sold->distribution.shares, sizeof sold->distribution.shares, "5");
        std::snprintf(sold->appraisal.shares, sizeof sold->appraisal.shares, "5");
        QueryJob job = Job(p.get(), row.type, kDeath, row.d2);
        ASSERT_EQ(Query_Evaluate(&job, nullptr), kStatusOk) << row.name;
        std::vector<std::string> splits;
        for (const std::string& line : recorder.Lines({{kDeath, "d1"}, {row.d2, "d2"}})) {
            // rfind with position 0 can match at the start only, so this is a prefix test on the
            // pass name.
            if (line.rfind("GetQsipSplt", 0) == 0) splits.push_back(line);
        }
        EXPECT_EQ(splits, row.splits) << row.name;
        // The appraisal type asks for closes and income, never for last prices.
        EXPECT_EQ(recorder.Count("GetQsipPric") == 0, row.type == 3) << row.name;
        // Compares two truth values, so it checks both directions: type 3 must ask for income, and
        // the distribution type must not.
        EXPECT_EQ(recorder.Count("GetQsipIncm") > 0, row.type == 3) << row.name;
    }
}

// Each lot runs through its phases alone at its own basis date, even though both would fit in one
// batch. IBM makes 11 calls, with splits requested at d1 as well as at its basis date, and MSFT
// makes one.
TEST_F(QueryEvaluateTest, BasisDateRunsEachLotAtItsOwnDate) {
    Port p;
    PortLot* a = p.AddLot(1, "IBM");
    a->basis_date = kDeath - 100;
    PortLot* b = p.AddLot(2, "MSFT", "0");  // no date-of-death shares: base data only
    b->basis_date = kDeath;
    QueryJob job = Job(p.get(), 4, kDeath, 0);
    ASSERT_EQ(Query_Evaluate(&job, nullptr), kStatusOk);
    const std::vector<std::string> expected = {
        "GetQsipBase@dA[IBM]",      "GetQsipBond@dA[IBM]", "GetQsipCrnt@dA[IBM]",
        "GetQsipFact@dA[IBM](3,0)", "GetQsipClos@dA[IBM]", "GetQsipValu@dA[IBM]",
        "GetQsipCurr@dA[IBM]",      "GetCurrPric@dA[IBM]", "GetCurrData@dA[IBM]",
        "GetQsipSplt@d1[IBM]",      "GetQsipSplt@dA[IBM]", "GetQsipBase@d1[MSFT]",
    };
    EXPECT_EQ(Join(recorder.Lines({{kDeath, "d1"}, {kDeath - 100, "dA"}}), "\n"),
              Join(expected, "\n"));
    // One lot at a time: the bar runs 0 to 100 within each lot's bands.
    EXPECT_EQ(recorder.calls[0].percent, 5);
    // Index 11 is MSFT's base pass. It shows 5 again, as IBM's did at index 0, because the bar
    // starts over for the second lot.
    EXPECT_EQ(recorder.calls[11].percent, 5);
}

// Passing a count makes the run an estimate: just the price or close passes are called, each with
// the estimate set, and neither the billing record nor the extraction state changes. The basis
// type calls its pass once per lot.
TEST_F(QueryEvaluateTest, AnEstimateRunsOnlyTheCountingPasses) {
    struct Row {
        const char* name;
        int type;
        std::vector<std::string> passes;
    };
    const Row rows[] = {
        {"death", 0, {"GetQsipPric"}},
        {"death with close", 6, {"GetQsipPric"}},
        {"appraisal", 3, {"GetQsipClos"}},
        {"basis", 4, {"GetQsipClos", "GetQsipClos"}},
        {"alternate", 1, {"GetQsipPric", "GetQsipPric"}},
    };
    for (const Row& row : rows) {
        recorder.calls.clear();
        Port p;
        PortLot* lot = p.AddLot(1, "IBM");
        lot->extraction = kExtractionPending;
        lot->basis_date = kDeath;
        p.AddLot(2, "MSFT")->basis_date = kDeath - 9;
        // In the alternate row this splits the work into two price calls, one for IBM at d1 and
        // one for MSFT at d2.
        AddRecord(p.get(), "IBM", 0, 7);  // a Treasury bill: priced at d1 by the alternate
        QueryJob job = Job(p.get(), row.type, kDeath, row.type == 1 ? kAlt : kDeath + 10);
        QueryEstimate count = 0;
        ASSERT_EQ(Query_Evaluate(&job, &count), kStatusOk) << row.name;
        std::vector<std::string> passes;
        for (const Call& c : recorder.calls) {
            passes.push_back(c.pass);
            EXPECT_TRUE(c.estimate) << row.name << ": " << c.pass << " counts";
        }
        EXPECT_EQ(passes, row.passes) << row.name;
        EXPECT_EQ(Bill_CountItems(job.bill), 0) << row.name;
        EXPECT_EQ(lot->extraction, kExtractionPending) << row.name;
    }
}

// Unsupported report types count as success and leave the lots alone: no pass runs and a pending
// extraction stays pending. A null job is the case that returns an error.
TEST_F(QueryEvaluateTest, TypesOutsideTheEvaluationsDoNothing) {
    for (int type : {7, 16, 17, 99}) {
        recorder.calls.clear();
        Port p;
        p.AddLot(1, "IBM")->extraction = kExtractionPending;
        QueryJob job = Job(p.get(), type, kDeath, kDeath);
        EXPECT_EQ(Query_Evaluate(&job, nullptr), kStatusOk) << type;
        EXPECT_TRUE(recorder.calls.empty()) << type;
        PortLot* lot = nullptr;
        ASSERT_EQ(Port_FindLot(p.get(), 1, &lot), kStatusOk);
        EXPECT_EQ(lot->extraction, kExtractionPending) << type;
    }
    EXPECT_EQ(Query_Evaluate(nullptr, nullptr), kStatusBadArgument);
}

// The report type picks the code, but some security types override it: 14 gives 21, 9 gives 0, and
// 6 gives 22 with pool type 5 while pool type 1 keeps the report's code. Report types outside the
// evaluations give 0.
TEST(EvalCharges, CodeByReportAndSecurityType) {
    struct Row {
        const char* name;
        int report, sec, pool, code;
    };
    const Row rows[] = {
        {"death stock", 0, 1, 0, 16},
        {"alternate", 1, 1, 0, 17},
        {"distribution", 2, 3, 0, 18},
        {"appraisal", 3, 2, 0, 19},
        {"basis", 4, 1, 0, 23},
        {"gift", 5, 1, 0, 34},
        {"death close", 6, 1, 0, 35},
        {"agency pool", 0, 6, 1, 16},
        {"CMO death", 0, 6, 5, 22},
        {"CMO basis", 4, 6, 5, 22},
        {"partnership", 2, 14, 0, 21},
        {"savings bond H", 0, 9, 0, 0},
        {"savings bond H alt", 1, 9, 0, 0},
        {"savings bond E", 1, 8, 0, 17},
        {"type 7", 1, 7, 0, 17},
        {"research type", 16, 1, 0, 0},
        {"negative type", -1, 1, 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Eval_ChargeCode(static_cast<ReportType>(row.report), row.sec, row.pool), row.code)
            << row.name;
    }
}

// The identifier is padded on the left to 21 characters, so "IBM" gets 18 blanks after the two
// separators. One of 23 characters is printed whole, not cut. A date of 0 leaves ten blanks, which
// keeps the columns aligned.
TEST(EvalCharges, BillLineLayout) {
    struct Row {
        int number;
        DateSerial date;
        const char* identifier;
        std::string line;
    };
    const Row rows[] = {
        // number, ") ", the date in 10, two blanks, the identifier right-aligned in 21
        {1, Day(2024, 3, 15), "IBM", "1) 03/15/2024" + std::string(2 + 18, ' ') + "IBM"},
        {2, 0, "459200AB7", "2) " + std::string(10 + 2 + 12, ' ') + "459200AB7"},
        {12, Day(1999, 12, 31), "ABCDEFGHIJKLMNOPQRSTUVW",
         "12) 12/31/1999  ABCDEFGHIJKLMNOPQRSTUVW"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Eval_BillLine(row.number, row.date, row.identifier), row.line) << row.number;
    }
}

// Eight lots cover the charge rules in one run. In the expected lines the first number is the
// charge code and the second the flags, where 1 marks a foreign price currency and 2 a pending
// extraction.
TEST_F(QueryEvaluateTest, BillingPassCodesFlagsAndLines) {
    // The run prices what it is asked for, except what was priced before it.
    recorder.action = [&](const EvalPassCall& call) {
        if (std::strcmp(call.pass, "GetQsipPric") != 0) return kStatusOk;
        for (const std::string& id : Texts(call.identifiers)) {
            // Leaving OLD unmarked makes it look priced before the run, so it gets code 0. Its
            // pending extraction is still flagged, but its yen price is not, since the foreign
            // flag goes with a charge.
            if (id == "OLD") continue;
            EXPECT_EQ(Eval_MarkPriced(Eval_GetGatherList(), id.c_str(), call.date), kStatusOk);
        }
        return kStatusOk;
    };
    Port p;
    p.AddLot(1, "IBM")->extraction = kExtractionPending;
    p.AddLot(2, "SONY");
    p.AddLot(3, "IBM");
    p.AddLot(4, "CMO1");
    p.AddLot(5, "HBOND")->extraction = kExtractionFailed;
    p.AddLot(6, "OLD")->extraction = kExtractionPending;
    p.AddLot(7, "LP");
    p.AddLot(8, "CANCO");
    AddRecord(p.get(), "IBM", kDeath, 1, 0, 1);
    AddRecord(p.get(), "SONY", kDeath, 1, 0, 80);   // JPY
    AddRecord(p.get(), "CMO1", kDeath, 6, 5, 80);   // a CMO priced in yen
    AddRecord(p.get(), "HBOND", kDeath, 9, 0, 80);  // not charged: no foreign flag either
    AddRecord(p.get(), "OLD", kDeath, 1, 0, 80);
    AddRecord(p.get(), "LP", kDeath, 14, 0, 1);
    AddRecord(p.get(), "CANCO", kDeath, 1, 0, 29);
    QueryJob job = Job(p.get(), 0, kDeath, 0);
    ASSERT_EQ(Query_Evaluate(&job, nullptr), kStatusOk);
    const std::vector<std::string> expected = {
        "16 2 1) 03/15/2024 IBM",  // priced, extraction pending
        "16 1 2) SONY",            // foreign
        "0 0 3) IBM",              // the second lot of IBM
        "22 1 4) CMO1",
        "0 0 5) HBOND",  // failed extraction: no flag
        "0 2 6) OLD",    // priced before the run
        "21 0 7) LP",
        "16 0 8) CANCO",  // Canadian dollars are not foreign
    };
    EXPECT_EQ(Join(BillLines(job), "\n"), Join(expected, "\n"));
    // Walks the lots in portfolio order to check the extraction state after billing. The pending
    // lots 1 and 6 become 2, the failed lot 5 stays at 3 and the others stay at 0.
    std::vector<int> states;
    PortLot* lot = nullptr;
    if (List_First(p->lots, reinterpret_cast<void**>(&lot)) == 1) {
        do {
            states.push_back(lot->extraction);
        } while (List_Next(p->lots, reinterpret_cast<void**>(&lot)) == 1);
    }
    EXPECT_EQ(states, (std::vector<int>{2, 0, 0, 0, 3, 2, 0, 0}));
    recorder.action = nullptr;
}

// The exception must reach the caller unchanged, and the gather list must be cleared on that path
// too; otherwise the global pointer would outlast the run it belongs to.
TEST_F(QueryEvaluateTest, AnExceptionInAPassLeavesNoGatherList) {
    recorder.action = [](const EvalPassCall&) -> StatusCode { throw std::bad_alloc(); };
    Port p;
    p.AddLot(1, "IBM");
    QueryJob job = Job(p.get(), 0, kDeath, 0);
    EXPECT_THROW((void)Query_Evaluate(&job, nullptr), std::bad_alloc);
    EXPECT_EQ(Eval_GetGatherList(), nullptr);
    recorder.action = nullptr;
}

}  // namespace
