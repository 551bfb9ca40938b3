// Whole evaluations of the sample Training Mode portfolio through the real passes: the
// simulator, and a protocol peer on loopback that answers with the simulator's replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "comm/mesg.h"
#include "engine/eval_requests.h"
#include "engine/lot_values.h"
#include "engine/lots.h"
#include "engine/port_file.h"
#include "engine/product_defaults.h"
#include "engine/query_evaluate.h"
#include "engine/query_run.h"
#include "engine/tests/engine_fixture.h"
#include "engine/tests/mesg_helpers.h"
#include "engine/tests/peers/train_peer.h"
#include "engine/tests/record_helpers.h"
#include "engine/train.h"
#include "foundation/bill_record.h"
#include "foundation/reftables.h"
#include "foundation/strings.h"
#include "testsupport/test_env.h"

namespace {

using engine_test::Day;

// Built from the test data directory given at compile time, so the tests do not depend on the
// working directory.
const std::string kSample =
    std::string(QMK_ENGINE_TEST_DATA) + "/../fixtures/portfolio/sample-training.qmk";
// Has to agree with the date stored in the sample: the jobs take theirs from the portfolio, and
// this constant serves for the comparisons.
const DateSerial kDeath = Day(2024, 3, 15);

// One message as the send observer saw it.
struct Sent {
    // The -1 in type, code and flags means that the message lacked the field, because 0 is a real
    // value: a free lot is billed with code 0.
    int type = -1;
    std::string symbol;
    DateSerial date = 0;
    std::set<int> want;  // the bytes set
    int code = -1;
    int flags = -1;
};

// Copies the fields into a Sent, which can then outlive the message. A field is taken over only
// when its getter returns 1, so a missing tag keeps the default and the shared value variable
// never carries over from one field to the next.
Sent Read(const Mesg* m) {
    Sent s;
    std::uint16_t value = 0;
    if (Mesg_GetShort(m, MESG_TAG_TYPE, &value) == 1) s.type = value;
    const char* text = nullptr;
    if (Mesg_GetString(m, MESG_TAG_SYMBOL, &text) == 1) s.symbol = text;
    std::uint32_t date = 0;
    if (Mesg_GetLong(m, MESG_TAG_DATE, &date) == 1) s.date = static_cast<DateSerial>(date);
    const std::uint8_t* bytes = nullptr;
    std::uint32_t length = 0;
    if (Mesg_GetBytes(m, MESG_TAG_WANT, &bytes, &length) == 1) {
        // The position of a byte is the number of the wanted item, and any nonzero byte asks for
        // it: the bytes 0, 1, 0, 1 give the set {1, 3}.
        for (std::uint32_t i = 0; i < length; ++i) {
            if (bytes[i] != 0) s.want.insert(static_cast<int>(i));
        }
    }
    if (Mesg_GetShort(m, MESG_TAG_CODE, &value) == 1) s.code = value;
    if (Mesg_GetShort(m, MESG_TAG_FLAGS, &value) == 1) s.flags = value;
    return s;
}

void Observe(const Mesg* message, void* context) {
    static_cast<std::vector<Sent>*>(context)->push_back(Read(message));
}

// Gives each test a fresh settings store with the program defaults, and collects in sent_ what the
// engine sends. Load supplies the sample portfolio and Job a query with an empty billing record;
// the tests then run the two together and compare messages, charges and records.
class QueryTrainingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        const auto flavor = Defaults_ProgramFlavor(0);
        ASSERT_TRUE(flavor.has_value());
        ASSERT_EQ(Defaults_InstallFlavor(*flavor, "", ""), kStatusOk);
        Setting_SetString("Input", "Portfolio Kind", "training");
        // The simulator's queue is global, so replies left by an earlier test would otherwise be
        // read as answers to this one.
        Train_ClearQueue();
        Eval_SetSendObserver(&Observe, &sent_);
    }
    void TearDown() override {
        // The observer holds a pointer to sent_, so it is removed before the fixture goes away.
        Eval_SetSendObserver(nullptr, nullptr);
        for (QueryJob& job : jobs_) EXPECT_EQ(Query_FreeJob(&job), kStatusOk);
        Setting_FreeAll();
    }

    PortfolioPtr Load() {
        Portfolio* p = nullptr;
        // The checks in this helper are EXPECTs because a gtest ASSERT returns without a value,
        // which does not compile in a function that returns one.
        EXPECT_EQ(Port_Create(&p), kStatusOk);
        // Ownership is taken before the file is read, so the portfolio is released even if reading
        // fails.
        PortfolioPtr owned(p);
        EXPECT_EQ(Port_ReadXml(kSample.c_str(), nullptr, p), kStatusOk);
        Str_Copy(p->path, kSample.c_str(), sizeof p->path);
        return owned;
    }

    // The returned pointer stays valid when further jobs are made, because a deque does not move
    // its elements on emplace_back. The fixture frees the job in TearDown; the portfolio stays
    // with the test.
    QueryJob* Job(Portfolio* p, int type = 0) {
        jobs_.emplace_back();
        QueryJob& job = jobs_.back();
        job = QueryJob{};
        job.report_type = static_cast<std::uint32_t>(type);
        job.date1 = p->date;
        job.portfolio = p;
        EXPECT_EQ(Bill_CreateRecordFor(&job.bill, 0, "t", nullptr, "", "", "", "", "", nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr),
                  kStatusOk);
        return &job;
    }

    std::vector<Sent> Of(int type) const {
        std::vector<Sent> out;
        for (const Sent& s : sent_) {
            if (s.type == type) out.push_back(s);
        }
        return out;
    }

    // "code flags identifier date" per billing line.
    static std::vector<std::string> Charges(const QueryJob& job) {
        std::vector<std::string> out;
        for (int i = 0; i < Bill_CountItems(job.bill); ++i) {
            const BillItem* item = Bill_GetItem(job.bill, i);
            out.push_back(std::to_string(item->code) + " " + std::to_string(item->flags) + " " +
                          item->identifier + " " + engine_test::DayText(item->date));
        }
        return out;
    }

    static std::vector<std::string> Records(Portfolio* p) {
        std::vector<std::string> out;
        Qsip* r = nullptr;
        // List_First has to succeed before the do loop, which uses r at once; an empty list gives
        // an empty result.
        if (List_First(p->securities, reinterpret_cast<void**>(&r)) == 1) {
            do {
                out.push_back(qmk_test::Describe(*r));
            } while (List_Next(p->securities, reinterpret_cast<void**>(&r)) == 1);
        }
        // Sorted so that two portfolios compare equal even if their records were added in a
        // different order.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<Sent> sent_;
    std::deque<QueryJob> jobs_;
};

TEST_F(QueryTrainingTest, DateOfDeathRunRequestsAndCharges) {
    PortfolioPtr p = Load();
    QueryJob* job = Job(p.get());
    ASSERT_EQ(Query_Run(job, nullptr), kStatusOk) << Status_GetText(kStatusAppError);

    // Price requests at the date of death for the lots held then, none for the manual lot.
    std::set<std::string> priced;
    // A security may be asked for without its price, so the date is checked only for requests that
    // want one.
    for (const Sent& s : Of(MESG_TYPE_REQ_SYMBOL)) {
        if (s.want.count(kWantPrice)) {
            EXPECT_EQ(s.date, kDeath) << s.symbol;
            priced.insert(s.symbol);
        }
        if (s.symbol == "ACME") {
            EXPECT_EQ(s.want.count(kWantPrice), 0u) << "a manual lot is valued by hand";
        }
    }
    EXPECT_TRUE(priced.count("IBM"));
    EXPECT_TRUE(priced.count("MSFT"));
    EXPECT_FALSE(priced.count("ACME"));

    // One charge message per billing line, with the line's code, flags, identifier and date.
    const std::vector<Sent> bills = Of(MESG_TYPE_BILL);
    ASSERT_EQ(static_cast<int>(bills.size()), Bill_CountItems(job->bill));
    ASSERT_EQ(bills.size(), 10u) << "every lot noted once at the date of death";
    std::map<std::string, std::vector<int>> codes;
    // The n-th message must match the n-th billing line, so the order counts as well as the
    // content.
    for (size_t i = 0; i < bills.size(); ++i) {
        const BillItem* item = Bill_GetItem(job->bill, static_cast<int>(i));
        EXPECT_EQ(bills[i].symbol, item->identifier) << i;
        EXPECT_EQ(bills[i].code, item->code) << i;
        EXPECT_EQ(bills[i].flags, item->flags) << i;
        EXPECT_EQ(bills[i].date, kDeath) << i;
        codes[item->identifier].push_back(item->code);
    }
    // Codes are gathered per identifier in billing order: the first IBM lot is charged with code
    // 16, the second with 0. An identifier that was never billed would yield an empty list here
    // and fail the comparison.
    EXPECT_EQ(codes["IBM"], (std::vector<int>{16, 0})) << "the second lot of IBM is free";
    EXPECT_EQ(codes["ACME"], std::vector<int>{0});
    EXPECT_EQ(codes["MSFT"], std::vector<int>{16});
    // No reply of the simulator may be left unread at the end of a run.
    EXPECT_EQ(Train_QueuedCount(), 0);
    EXPECT_EQ(List_Count(p->history), 1);
}

// The count goes by lots, not by securities: both IBM lots are in it, and of the ten lots only the
// manual ACME is left out, which gives 9. An estimate leaves records, history and billing
// untouched.
TEST_F(QueryTrainingTest, AnEstimateOfANewPortfolioCountsEveryHeldLotAndSendsNothing) {
    PortfolioPtr p = Load();
    QueryJob* job = Job(p.get());
    QueryEstimate count = 0;
    ASSERT_EQ(Query_Run(job, &count), kStatusOk);
    EXPECT_EQ(count, 9) << "ten lots, one valued by hand";
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(List_Count(p->securities), 0);
    EXPECT_EQ(List_Count(p->history), 0);
    EXPECT_EQ(Bill_CountItems(job->bill), 0);
    PortLot* acme = nullptr;
    ASSERT_EQ(Port_FindLot(p.get(), 9, &acme), kStatusOk);
    // The one change checked for here that an estimate does make to the portfolio.
    EXPECT_EQ(acme->death.override.currency, 1) << "the manual lot's currency became USD";
}

TEST_F(QueryTrainingTest, EvaluatingTheResultAgainBillsNothingNew) {
    PortfolioPtr p = Load();
    ASSERT_EQ(Query_Run(Job(p.get()), nullptr), kStatusOk);
    const std::vector<std::string> records = Records(p.get());
    // Forgets the messages of the first run, so the price check below sees those of the repeat.
    sent_.clear();
    QueryJob* again = Job(p.get());
    QueryEstimate count = 0;
    ASSERT_EQ(Query_Run(again, &count), kStatusOk);
    EXPECT_EQ(count, 0) << "nothing left to price";
    ASSERT_EQ(Query_Run(again, nullptr), kStatusOk);
    // Ten lines, not twenty: the estimate made with this same job added none, and the earlier run
    // billed to a record of its own.
    ASSERT_EQ(Bill_CountItems(again->bill), 10);
    for (const std::string& charge : Charges(*again)) {
        // Code 0 and flags 0 at the start mean a free lot. A line beginning "0 0 " passes, one
        // beginning "16 " does not.
        EXPECT_EQ(charge.rfind("0 0 ", 0), 0u) << charge;
    }
    for (const Sent& s : Of(MESG_TYPE_REQ_SYMBOL)) {
        EXPECT_EQ(s.want.count(kWantPrice), 0u) << s.symbol << " priced again";
    }
    EXPECT_EQ(Records(p.get()), records);
    EXPECT_EQ(List_Count(p->history), 1) << "the same type and dates once";
}

// The peer answers the log-on with "OK" and everything else with the simulator's replies.
bool AnswerLogOn(const Mesg& request, std::vector<MesgPtr>* replies) {
    std::uint16_t type = 0;
    if (Mesg_GetShort(&request, MESG_TAG_TYPE, &type) == 1 && type == MESG_TYPE_LOGON) {
        MesgPtr ok = qmk_test::NewMesg(MESG_TYPE_LOGON);
        (void)Mesg_PutString(ok.get(), MESG_TAG_TEXT, "OK");
        replies->push_back(std::move(ok));
    }
    return true;
}

// The peer's requests once it has read the log-off (charges and log-off get no answer, so the
// run may end before the peer has read them); what it has after 5 s otherwise.
std::vector<MesgPtr> UntilLogOff(const qmk_test::TrainPeer& peer) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        std::vector<MesgPtr> recorded = peer.recorded();
        if ((!recorded.empty() && Read(recorded.back().get()).type == MESG_TYPE_LOGOFF) ||
            std::chrono::steady_clock::now() > end) {
            return recorded;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The peer must already be listening, since its port goes into the address here. Calling this
// again for another peer replaces the address of the earlier one.
void UsePeer(const qmk_test::TrainPeer& peer) {
    Setting_SetString("Communication", "Method", "Internet");
    Setting_SetString("Communication", "Internet Address", ("127.0.0.1:" + peer.port()).c_str());
    Setting_SetString("Communication", "Internet Address.1", "");
    Setting_SetString("Communication", "Internet Secure Connection", "FALSE");
    Setting_SetString("Communication", "Internet Proxy Type", "None");
}

TEST_F(QueryTrainingTest, TheProtocolPeerGivesTheSameRecordsAndCharges) {
    PortfolioPtr trained = Load();
    QueryJob* training_job = Job(trained.get());
    ASSERT_EQ(Query_Run(training_job, nullptr), kStatusOk);

    PortfolioPtr served = Load();
    // The sample is a training portfolio; the changed kind sends its run over the communication
    // settings to the peer instead of to the simulator.
    served->kind = kPortKindNormal;
    qmk_test::TrainPeer peer(qmk_test::TrainPeer::Mode::kAnswer, &AnswerLogOn);
    // An empty port means that the peer could not listen, and the run could not reach it.
    ASSERT_FALSE(peer.port().empty());
    UsePeer(peer);
    Setting_SetString("Communication", "Account Code", "AC42");
    QueryJob* served_job = Job(served.get());
    // This text and the account code set above are looked for in the first message the peer
    // recorded, its log-on.
    Str_Copy(served_job->pass_through, "Training Estate|[No Account]",
             sizeof served_job->pass_through);
    ASSERT_EQ(Query_Run(served_job, nullptr), kStatusOk) << Status_GetText(kStatusAppError);

    // The simulator run serves as the reference: the transport may change neither the records nor
    // the charges.
    EXPECT_EQ(Records(served.get()), Records(trained.get()));
    EXPECT_EQ(List_Count(served->rates), List_Count(trained->rates));
    EXPECT_EQ(Charges(*served_job), Charges(*training_job));
    const std::vector<MesgPtr> recorded = UntilLogOff(peer);
    ASSERT_GE(recorded.size(), 3u);
    EXPECT_EQ(Read(recorded.front().get()).type, MESG_TYPE_LOGON);
    const char* text = nullptr;
    ASSERT_EQ(Mesg_GetString(recorded.front().get(), MESG_TAG_ACCOUNT, &text), 1);
    EXPECT_STREQ(text, "AC42") << "the session got the installation's account";
    ASSERT_EQ(Mesg_GetString(recorded.front().get(), MESG_TAG_PASSTHROUGH, &text), 1);
    EXPECT_STREQ(text, "Training Estate|[No Account]");
    EXPECT_EQ(Read(recorded.back().get()).type, MESG_TYPE_LOGOFF);
    int bills = 0;
    // The comparison binds tighter than +=, so each billing message adds 1.
    for (const MesgPtr& m : recorded) bills += Read(m.get()).type == MESG_TYPE_BILL;
    EXPECT_EQ(bills, 10);
}

TEST_F(QueryTrainingTest, ARunCutOffMidwayKeepsPortfolioAndBillingConsistent) {
    PortfolioPtr p = Load();
    p->kind = kPortKindNormal;
    PortLot* first = nullptr;
    ASSERT_EQ(Port_FindLot(p.get(), 1, &first), kStatusOk);
    // Marks the first lot as awaiting its extraction, so the test can see that a failed run leaves
    // this state alone and a completed one moves it to billed.
    first->extraction = kExtractionPending;
    // Counts the requests reaching the first peer, the log-on included. It is declared outside the
    // block because the peer's callback refers to it and must not outlive it.
    int seen = 0;
    {
        // The connection drops at the twentieth request.
        qmk_test::TrainPeer peer(qmk_test::TrainPeer::Mode::kAnswer,
                                 [&seen](const Mesg& request, std::vector<MesgPtr>* replies) {
                                     if (++seen == 20) return false;
                                     return AnswerLogOn(request, replies);
                                 });
        UsePeer(peer);
        QueryJob* job = Job(p.get());
        // Failures are negative statuses; the test leaves open which one a dropped connection
        // gives.
        EXPECT_LT(Query_Run(job, nullptr), 0);
        EXPECT_EQ(Bill_CountItems(job->bill), 0) << "nothing charged";
        // The peer stopped reading at the drop: what it recorded is complete.
        for (const MesgPtr& m : peer.recorded()) {
            EXPECT_NE(Read(m.get()).type, MESG_TYPE_BILL);
        }
    }
    EXPECT_EQ(first->extraction, kExtractionPending);
    EXPECT_EQ(List_Count(p->history), 0);
    EXPECT_GT(List_Count(p->securities), 0) << "what arrived is kept";

    // Run again: it completes, charges once, and the lot's extraction is billed.
    qmk_test::TrainPeer peer(qmk_test::TrainPeer::Mode::kAnswer, &AnswerLogOn);
    UsePeer(peer);
    QueryJob* job = Job(p.get());
    ASSERT_EQ(Query_Run(job, nullptr), kStatusOk) << Status_GetText(kStatusAppError);
    // All ten lots are charged in this run, including those whose data had already arrived before
    // the drop.
    EXPECT_EQ(Bill_CountItems(job->bill), 10);
    EXPECT_EQ(first->extraction, kExtractionBilled);
    EXPECT_EQ(List_Count(p->history), 1);
}

}  // namespace

namespace {

// The undated record of the identifier.
const Qsip* Undated(Portfolio* p, const char* identifier) {
    // Date 0 selects the undated record, where this test looks for country and currency.
    return Qsip_Find(p->securities, identifier, 0);
}

// "value accrual" of the lot's date-of-death valuation.
std::string Figures(Portfolio* p, PortLot* lot) {
    // Returns an empty text when the lot has no value. The caller rules that out first, since two
    // missing values would otherwise compare as equal.
    LotValue value;
    EXPECT_EQ(LotValue_Compute(p, lot, kReportDeath, &value), kStatusOk);
    if (!value.value) return "";
    return std::to_string(value.value->value) + " " + std::to_string(value.value->accrual);
}

}  // namespace

// The evaluation gives a foreign security's record its country and currency (the currency of
// its rate requests): a save and a reopening keep them, with their markers, and the reopened
// portfolio values the same.
TEST_F(QueryTrainingTest, AForeignSecurityKeepsItsCountryAndCurrencyOverASave) {
    PortfolioPtr p = Load();
    PortLot* lot = nullptr;
    ASSERT_EQ(Lot_Create(&lot), kStatusOk);
    // A number of its own by which the lot is found again after the reopening, when the old
    // pointer is of no use.
    lot->number = 900;
    Str_Copy(lot->identifier, "0263494", sizeof lot->identifier);
    Str_Copy(lot->death.shares, "100", sizeof lot->death.shares);
    ASSERT_EQ(Port_AddLot(p.get(), lot), kStatusOk);
    ASSERT_EQ(Query_Run(Job(p.get()), nullptr), kStatusOk);
    const Qsip* before = Undated(p.get(), "0263494");
    ASSERT_NE(before, nullptr);
    // These checks make the later comparison meaningful: if the evaluation had left country or
    // currency at 0, or the currency at USD, a save that lost them could go unnoticed.
    ASSERT_NE(before->country, 0);
    ASSERT_NE(before->currency, 0);
    ASSERT_NE(before->currency, Currency_FromText("USD"));
    const std::string figures = Figures(p.get(), lot);
    ASSERT_FALSE(figures.empty());

    const std::string path = qmk_test::MakeTempDir("foreign") + "/foreign.qmk";
    ASSERT_EQ(Port_WriteXml(path.c_str(), PortFileInfo{}, p.get()), kStatusOk);
    Portfolio* raw = nullptr;
    ASSERT_EQ(Port_Create(&raw), kStatusOk);
    const PortfolioPtr q(raw);
    ASSERT_EQ(Port_ReadXml(path.c_str(), nullptr, q.get()), kStatusOk);
    const Qsip* after = Undated(q.get(), "0263494");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->country, before->country);
    EXPECT_EQ(after->currency, before->currency);
    // The markers are compared apart from the values, because a file could keep a value and still
    // lose its marker.
    EXPECT_EQ(after->markers[kQsipFieldCountry], before->markers[kQsipFieldCountry]);
    EXPECT_EQ(after->markers[kQsipFieldCurrency], before->markers[kQsipFieldCurrency]);
    // Compared before the reopened portfolio is evaluated, so that the run cannot fill in what the
    // file failed to keep.
    EXPECT_EQ(Records(q.get()), Records(p.get()));
    PortLot* reopened = nullptr;
    for (PortLot* each : List_Items<PortLot>(q->lots))
        if (each->number == 900) reopened = each;
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(Query_Run(Job(q.get()), nullptr), kStatusOk);
    // The lot's value and accrual, computed from the reopened records, must match the text taken
    // before the save.
    EXPECT_EQ(Figures(q.get(), reopened), figures);
}
