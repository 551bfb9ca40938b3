/*
 * Drives Query_Research from portfolio to bill, against a loopback peer or the in-process
 * simulator, and tests its note, bill and reply-reading helpers directly. A run walks the lots,
 * asks for names and CUSIPs first and research second, stores the answers in the portfolio's
 * securities and turns them into charges and billing lines. The helpers flatten results to
 * strings, so one vector comparison checks both content and order. The fixture clears the session
 * and the simulator queue around the tests, since both outlive a single test. A test with a peer
 * must call UsePeer before the query, which connects to the stored address.
 */
#include "engine/query_research.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "comm/mesg.h"
#include "comm/session.h"
#include "engine/portfolio.h"
#include "engine/qsip_reply.h"
#include "engine/query_job.h"
#include "engine/tests/engine_fixture.h"
#include "engine/tests/mesg_helpers.h"
#include "engine/tests/peers/train_peer.h"
#include "engine/train.h"
#include "foundation/appl.h"
#include "foundation/bill_record.h"
#include "foundation/list.h"
#include "foundation/progress.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"

namespace {

using engine_test::Day;
using engine_test::Port;
using qmk_test::Long;
using qmk_test::Short;
using qmk_test::Text;
using qmk_test::TrainPeer;

// A research item as the peer sends it; a null type or text is left out of the row.
struct Item {
    int number;
    DateSerial date;
    const char* type;
    const char* text;
};

// Packs every item as a message of its own and stores its bytes under consecutive tags, so three
// items take MESG_TAG_ROW to MESG_TAG_ROW + 2. An empty list still gives a reply, one with just
// the identifier and the date.
MesgPtr ResearchReply(const char* identifier, DateSerial date, const std::vector<Item>& items) {
    MesgPtr reply = qmk_test::NewMesg(MESG_TYPE_RES_SYMBOL);
    EXPECT_TRUE(Mesg_PutString(reply.get(), MESG_TAG_SYMBOL, identifier));
    EXPECT_TRUE(Mesg_PutLong(reply.get(), MESG_TAG_DATE, static_cast<std::uint32_t>(date)));
    int tag = MESG_TAG_ROW;
    for (const Item& item : items) {
        MesgPtr row = qmk_test::NewMesg(MESG_TYPE_RES_SYMBOL);
        EXPECT_TRUE(Mesg_PutLong(row.get(), 171, static_cast<std::uint32_t>(item.number)));
        EXPECT_TRUE(Mesg_PutLong(row.get(), 172, static_cast<std::uint32_t>(item.date)));
        // A null pointer leaves the tag out altogether, so a test can tell an absent field from an
        // empty one; StoredItems shows the absent one as (null).
        if (item.type) {
            EXPECT_TRUE(Mesg_PutString(row.get(), 173, item.type));
        }
        if (item.text) {
            EXPECT_TRUE(Mesg_PutString(row.get(), 174, item.text));
        }
        const std::vector<std::uint8_t> bytes = qmk_test::Bytes(row.get());
        EXPECT_TRUE(Mesg_PutBytes(reply.get(), static_cast<std::uint16_t>(tag++), bytes.data(),
                                  static_cast<std::uint32_t>(bytes.size())));
    }
    return reply;
}

// The peer's script: answers the log-on, and adds the research rows of each identifier to the
// simulator's (empty) answer to want byte 26.
TrainPeer::Script ResearchScript(std::map<std::string, std::vector<Item>> rows) {
    // The map is captured by value, so the script stays usable after the caller's temporary is
    // gone. Every path returns true, which keeps the connection going; the lost-connection test
    // returns false to break it.
    return [rows](const Mesg& request, std::vector<MesgPtr>* replies) {
        const int type = Short(&request, MESG_TAG_TYPE);
        if (type == MESG_TYPE_LOGON) {
            MesgPtr ok = qmk_test::NewMesg(MESG_TYPE_LOGON);
            (void)Mesg_PutString(ok.get(), MESG_TAG_TEXT, "OK");
            replies->push_back(std::move(ok));
            return true;
        }
        const std::uint8_t* want = nullptr;
        std::uint32_t length = 0;
        // The first step sets bytes 0 and 25 and the second sets byte 26, so only research
        // requests get past this test. The length is checked before want[26], because shorter data
        // would be read past its end.
        if (type != MESG_TYPE_REQ_SYMBOL ||
            Mesg_GetBytes(&request, MESG_TAG_WANT, &want, &length) == 0 || length <= 26 ||
            want[26] == 0) {
            return true;
        }
        const std::string id = Text(&request, MESG_TAG_SYMBOL);
        const auto found = rows.find(id);
        // An identifier missing from the map gets no research reply, while one mapped to an empty
        // list gets a reply without rows. The first test uses both cases, with 594918104 and
        // 037833100.
        if (found != rows.end()) {
            replies->push_back(ResearchReply(
                id.c_str(), static_cast<DateSerial>(Long(&request, MESG_TAG_DATE)), found->second));
        }
        return true;
    };
}

// A job on the portfolio with a billing record of its own.
struct Job {
    // The constructor creates the billing record and the destructor releases it through
    // Query_FreeJob. The portfolio is only borrowed, so the tests declare their Port before the
    // Job.
    QueryJob job{};
    Job(Portfolio* portfolio, int type, DateSerial date) {
        job.report_type = static_cast<std::uint32_t>(type);
        job.date1 = date;
        job.date2 = date;
        job.portfolio = portfolio;
        EXPECT_EQ(Bill_CreateRecordFor(&job.bill, 0, "t", nullptr, "n", "", "", "", "r", nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr),
                  kStatusOk);
    }
    ~Job() { (void)Query_FreeJob(&job); }
    QueryJob* get() { return &job; }

    // "code|flags|line|identifier|date" of every billing line.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (int i = 0; i < Bill_CountItems(job.bill); ++i) {
            const BillItem* item = Bill_GetItem(job.bill, i);
            out.push_back(std::to_string(item->code) + "|" + std::to_string(item->flags) + "|" +
                          item->line + "|" + item->identifier + "|" +
                          engine_test::DayText(item->date));
        }
        return out;
    }
};

std::string Line(const char* date, const char* identifier, const char* item) {
    char line[128];
    std::snprintf(line, sizeof line, "%10s  %21s  %9s", date, identifier, item);
    return line;
}

// The message types a peer read, in order.
std::vector<int> Types(const std::vector<MesgPtr>& recorded) {
    std::vector<int> types;
    for (const MesgPtr& m : recorded) types.push_back(Short(m.get(), MESG_TAG_TYPE));
    return types;
}

// "identifier:bytes set" of each data request, e.g. "IBM:0,25".
std::vector<std::string> Requests(const std::vector<MesgPtr>& recorded, DateSerial date) {
    std::vector<std::string> out;
    for (const MesgPtr& m : recorded) {
        if (Short(m.get(), MESG_TAG_TYPE) != MESG_TYPE_REQ_SYMBOL) continue;
        const std::uint8_t* want = nullptr;
        std::uint32_t length = 0;
        EXPECT_TRUE(Mesg_GetBytes(m.get(), MESG_TAG_WANT, &want, &length));
        // Each data request has to carry 37 want bytes and the date of the run. A mismatch is
        // reported here, and the string is still built for the caller's comparison.
        EXPECT_EQ(length, 37u);
        EXPECT_EQ(Long(m.get(), MESG_TAG_DATE), date);
        std::string bytes;
        for (std::uint32_t i = 0; i < length; ++i) {
            if (want[i] == 0) continue;
            if (!bytes.empty()) bytes += ",";
            // A byte of 1 prints as its index alone, other values add the value: bytes 0 and 25 at
            // 1 give "0,25", and a 2 in byte 25 would give "0,25=2".
            bytes += std::to_string(i) + (want[i] != 1 ? "=" + std::to_string(want[i]) : "");
        }
        out.push_back(Text(m.get(), MESG_TAG_SYMBOL) + ":" + bytes);
    }
    return out;
}

// "identifier|date|code|flags" of each charge message.
std::vector<std::string> Charges(const std::vector<MesgPtr>& recorded) {
    std::vector<std::string> out;
    for (const MesgPtr& m : recorded) {
        if (Short(m.get(), MESG_TAG_TYPE) != MESG_TYPE_BILL) continue;
        out.push_back(Text(m.get(), MESG_TAG_SYMBOL) + "|" +
                      engine_test::DayText(static_cast<DateSerial>(Long(m.get(), MESG_TAG_DATE))) +
                      "|" + std::to_string(Short(m.get(), MESG_TAG_CODE)) + "|" +
                      std::to_string(Short(m.get(), MESG_TAG_FLAGS)));
    }
    return out;
}

// The status of the fetch is ignored. For a security that is not stored the caller then sees a
// record whose markers are kQsipMarkNone, which the estimate test relies on.
Qsip Fetched(Portfolio* p, const char* identifier, DateSerial date) {
    Qsip* record = nullptr;
    EXPECT_EQ(Qsip_New(&record), kStatusOk);
    (void)Qsip_Fetch(record, p->securities, identifier, date);
    Qsip copy = *record;
    // The struct copy shares its research list with a record that is about to be freed, so the
    // pointer is cleared. Items have to be looked at through StoredItems.
    copy.research = nullptr;
    (void)Qsip_Free(&record);
    return copy;
}

// "number|date|type|text" of the stored research items of (identifier, date).
std::vector<std::string> StoredItems(Portfolio* p, const char* identifier, DateSerial date) {
    Qsip* record = nullptr;
    EXPECT_EQ(Qsip_New(&record), kStatusOk);
    (void)Qsip_Fetch(record, p->securities, identifier, date);
    std::vector<std::string> out;
    QsipResearch* item = nullptr;
    // The do loop needs a first item, so it is entered only when List_First returns 1, and an
    // empty list yields an empty vector. The strings are built before the record is freed, as the
    // items belong to it.
    if (List_First(record->research, &item) == 1) {
        do {
            out.push_back(std::to_string(item->number) + "|" + engine_test::DayText(item->date) +
                          "|" + (item->type ? item->type : "(null)") + "|" +
                          (item->text ? item->text : "(null)"));
        } while (List_Next(record->research, &item) == 1);
    }
    (void)Qsip_Free(&record);
    return out;
}

// Remembers each (text, percent) the busy window was told to show.
class RecordingSink : public ProgressSink {
public:
    void SetBusyModal(bool) override {}
    void ArmTimer(int) override {}
    void HideWindow() override {}
    void SetCaption(const char*) override {}
    void ShowLevel(const ProgressLevel& level) override {
        const std::string shown = level.text + " " + std::to_string(level.percent);
        // Only a change from the last entry is kept, so showing the same level repeatedly does not
        // alter the list. A level that comes back after a different one is listed again.
        if (shown_.empty() || shown_.back() != shown) shown_.push_back(shown);
    }
    const std::vector<std::string>& shown() const { return shown_; }

private:
    std::vector<std::string> shown_;
};

class QueryResearch : public engine_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Replies left in the queue by an earlier test would otherwise be read as answers in this
        // one.
        Train_ClearQueue();
        // With no secure connection and no proxy the client talks straight to the peer on the
        // loopback address. That address is set later by UsePeer, as the port is known only once a
        // peer exists.
        ASSERT_EQ(Setting_InstallDefaults("Communication", {{"Method", "Internet"},
                                                            {"Internet Secure Connection", "FALSE"},
                                                            {"Internet Proxy Type", "None"}}),
                  1);
        (void)Talk_SetSession("ACCT", 0, nullptr, nullptr);
    }
    void TearDown() override {
        (void)Talk_LogOff(0);
        Train_ClearQueue();
        EngineTest::TearDown();
    }

    // The assertions return from this helper only, so a failed one is recorded but the calling
    // test carries on.
    static void UsePeer(const TrainPeer& peer) {
        ASSERT_FALSE(peer.port().empty());
        const std::string address = "127.0.0.1:" + peer.port();
        ASSERT_EQ(Setting_SetString("Communication", "Internet Address", address.c_str()), 1);
    }

    const DateSerial kDate = Day(2024, 3, 15);
};

// Rows from the server become research items, charges and billing lines; every distinct
// identifier is asked once per step whatever the number of its lots.
TEST_F(QueryResearch, ServerRowsBecomeItemsChargesAndBillingLines) {
    // The items cover a full row, a missing text and a missing type. Items 1 and 3, which have a
    // text, get charge code 24; item 2 is still stored and listed, but with code 0.
    const std::vector<Item> ibm = {{1, Day(2023, 5, 1), "Split", "2 for 1 split"},
                                   {2, Day(2023, 7, 9), "Notice", nullptr},
                                   {3, Day(2024, 1, 2), nullptr, "Name change"}};
    TrainPeer peer(TrainPeer::Mode::kAnswer,
                   ResearchScript({{"459200101", ibm}, {"037833100", {}}}));
    UsePeer(peer);
    Port p;
    p->date = kDate;
    // Eight lots hold three distinct identifiers. 594918104 repeats in neighbouring lots and
    // 459200101 returns at the very end, so repeats are covered both side by side and far apart.
    p.AddLot(1, "459200101");
    for (int n = 2; n <= 6; ++n) p.AddLot(n, "594918104");
    p.AddLot(7, "037833100");
    p.AddLot(8, "459200101");
    Job job(p.get(), kReportResearchDeath, kDate);

    ASSERT_EQ(Query_Research(job.get(), nullptr), kStatusOk) << Status_GetText(kStatusAppError);
    (void)Talk_LogOff(0);

    // Wait for the peer to have read everything the run wrote.
    for (int i = 0; i < 200 && peer.requests() < 12; ++i) usleep(10000);
    const std::vector<MesgPtr> recorded = peer.recorded();
    // Each step sends three requests and a closing message. With the log-on, two charges and the
    // log-off that makes 1 + 4 + 4 + 2 + 1 = 12, the count awaited above. The wait gives up after
    // 200 turns of 10 ms, so a lost message fails this comparison instead of hanging the test.
    EXPECT_EQ(Types(recorded), (std::vector<int>{MESG_TYPE_LOGON, 3, 3, 3, 5, 3, 3, 3, 5, 13, 13,
                                                 MESG_TYPE_LOGOFF}));
    EXPECT_EQ(Requests(recorded, kDate),
              (std::vector<std::string>{"459200101:0,25", "594918104:0,25", "037833100:0,25",
                                        "459200101:26", "594918104:26", "037833100:26"}));
    // Both charges carry the date of the run, not the dates of items 1 and 3, which is why the two
    // strings are equal.
    EXPECT_EQ(Charges(recorded),
              (std::vector<std::string>{"459200101|2024-03-15|24|0", "459200101|2024-03-15|24|0"}));

    EXPECT_EQ(
        StoredItems(p.get(), "459200101", kDate),
        (std::vector<std::string>{"1|2023-05-01|Split|2 for 1 split", "2|2023-07-09|Notice|(null)",
                                  "3|2024-01-02|(null)|Name change"}));
    EXPECT_TRUE(StoredItems(p.get(), "037833100", kDate).empty());
    for (const char* id : {"459200101", "594918104", "037833100"}) {
        const Qsip r = Fetched(p.get(), id, kDate);
        EXPECT_STREQ(r.name, Train_MakeName(id)) << id;
        EXPECT_EQ(r.markers[kQsipFieldName], kQsipMarkService) << id;
        EXPECT_EQ(r.markers[kQsipFieldCusip], kQsipMarkService) << id;
        // The research marker is set in all three cases: rows received, a reply without rows, and
        // no research reply at all. Without it the next run would ask for the same security again.
        EXPECT_EQ(r.markers[kQsipFieldResearch], kQsipMarkService) << id;
    }

    // The date and identifier columns are filled only where they differ from the line before, so
    // 459200101 is blank for items 2 and 3. The item's identifier field goes blank with its
    // column, while its date field stays filled.
    EXPECT_EQ(job.Lines(),
              (std::vector<std::string>{
                  "24|0|" + Line("03/15/2024", "459200101", "1") + "|459200101|2024-03-15",
                  "0|0|" + Line("", "", "2") + "||2024-03-15",
                  "24|0|" + Line("", "", "3") + "||2024-03-15",
                  "0|0|" + Line("", "594918104", "") + "|594918104|2024-03-15",
                  "0|0|" + Line("", "037833100", "") + "|037833100|2024-03-15",
              }));
}

// A second run over securities whose every marker is set sends nothing and bills nothing, also
// for a security the service had no research for.
TEST_F(QueryResearch, EverythingMarkedSendsAndBillsNothing) {
    // The portfolio outlives the first peer and job, so the second run meets the markers that the
    // first one set.
    Port p;
    p->date = kDate;
    p.AddLot(1, "459200101");
    p.AddLot(2, "037833100");
    {
        TrainPeer peer(TrainPeer::Mode::kAnswer,
                       ResearchScript({{"459200101", {{7, kDate, "Split", "text"}}}}));
        UsePeer(peer);
        Job job(p.get(), kReportResearchDeath, kDate);
        ASSERT_EQ(Query_Research(job.get(), nullptr), kStatusOk);
        (void)Talk_LogOff(0);
        // One line is for item 7 and one, without an item, for 037833100. This shows that the
        // first run had something to bill, so the empty result of the second comes from the
        // markers.
        EXPECT_EQ(job.Lines().size(), 2u);
    }
    TrainPeer peer(TrainPeer::Mode::kAnswer, ResearchScript({}));
    UsePeer(peer);
    Job job(p.get(), kReportResearchDeath, kDate);
    ASSERT_EQ(Query_Research(job.get(), nullptr), kStatusOk);
    EXPECT_EQ(Talk_IsConnected(), kStatusBadArgument);
    // The log-on counts as a request too, so 0 means that not even a log-on reached the peer.
    EXPECT_EQ(peer.requests(), 0);
    EXPECT_TRUE(job.Lines().empty());
    EXPECT_EQ(StoredItems(p.get(), "459200101", kDate),
              (std::vector<std::string>{"7|2024-03-15|Split|text"}));
}

// The simulator never answers byte 26: Training research fills names and CUSIP markers, marks
// the research as asked, and bills one line per security without a charge.
TEST_F(QueryResearch, TrainingFillsNamesButNoItems) {
    Port p;
    // For this kind the answers come from the simulator inside the process, so the test needs
    // neither a peer nor an address.
    p->kind = kPortKindTraining;
    p->date = kDate;
    p.AddLot(1, "459200101");
    p.AddLot(2, "GB0002634946");
    p.AddLot(3, "459200101");
    Job job(p.get(), kReportResearchDeath, kDate);
    RecordingSink sink;
    ASSERT_EQ(Progress_SetWindow(&sink), kStatusOk);
    ASSERT_EQ(Progress_Push(0, 0, "Querying..."), kStatusOk);

    ASSERT_EQ(Query_Research(job.get(), nullptr), kStatusOk) << Status_GetText(kStatusAppError);

    (void)Progress_Pop();
    (void)Progress_SetWindow(nullptr);
    // Nothing may stay behind, end messages included, because a later read would take it for its
    // own answer.
    EXPECT_EQ(Train_QueuedCount(), 0);
    EXPECT_EQ(Talk_IsConnected(), kStatusBadArgument);
    for (const char* id : {"459200101", "GB0002634946"}) {
        const Qsip r = Fetched(p.get(), id, kDate);
        EXPECT_STREQ(r.name, Train_MakeName(id)) << id;
        EXPECT_EQ(r.markers[kQsipFieldName], kQsipMarkService) << id;
        EXPECT_EQ(r.markers[kQsipFieldCusip], kQsipMarkService) << id;
        EXPECT_EQ(r.markers[kQsipFieldResearch], kQsipMarkService) << id;
        EXPECT_TRUE(StoredItems(p.get(), id, kDate).empty()) << id;
    }
    EXPECT_EQ(job.Lines(),
              (std::vector<std::string>{
                  "0|0|" + Line("03/15/2024", "459200101", "") + "|459200101|2024-03-15",
                  "0|0|" + Line("", "GB0002634946", "") + "|GB0002634946|2024-03-15",
              }));
    // Two steps over two securities make quarters: the meta step shows 0 and 25, the research step
    // 50 and 75. The new text also appears once with the old 25, before the level moves on.
    EXPECT_EQ(sink.shown(),
              (std::vector<std::string>{"Querying... 0", "Getting meta information... 0",
                                        "Getting meta information... 25", "Getting research... 25",
                                        "Getting research... 50", "Getting research... 75"}));
}

// An estimate counts each security that needs either step once, and sends and notes nothing.
TEST_F(QueryResearch, EstimateCountsAndSendsNothing) {
    TrainPeer peer(TrainPeer::Mode::kAnswer, ResearchScript({}));
    UsePeer(peer);
    Port p;
    p->date = kDate;
    p.AddLot(1, "459200101");  // needs both steps
    p.AddLot(2, "594918104");  // needs research only
    p.AddLot(3, "037833100");  // needs nothing
    p.AddLot(4, "459200101");
    for (const char* id : {"594918104", "037833100"}) {
        Qsip* record = nullptr;
        ASSERT_EQ(Qsip_New(&record), kStatusOk);
        std::snprintf(record->identifier, sizeof record->identifier, "%s", id);
        record->date = kDate;
        // Markers are given to the merge as negative values and come back positive when fetched,
        // as the test of user-entered fields shows with its CUSIP.
        record->markers[kQsipFieldName] = -kQsipMarkUser;
        record->markers[kQsipFieldCusip] = -kQsipMarkService;
        if (std::string(id) == "037833100") record->markers[kQsipFieldResearch] = -kQsipMarkService;
        ASSERT_EQ(Qsip_Merge(record, p->securities, kQsipMarkService), kStatusOk);
        (void)Qsip_Free(&record);
    }
    // Counted after the two merges, so the comparison below catches any record that the estimate
    // itself would add.
    const int records = List_Count(p->securities);
    Job job(p.get(), kReportResearchDeath, kDate);
    // Starting at 5 shows that the estimate is added to the caller's total. 459200101 counts once
    // despite two lots and two steps, 594918104 counts once and 037833100 not at all, so 5 + 2 =
    // 7.
    QueryEstimate count = 5;
    ASSERT_EQ(Query_Research(job.get(), &count), kStatusOk);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(peer.requests(), 0);
    EXPECT_TRUE(job.Lines().empty());
    EXPECT_EQ(List_Count(p->securities), records);
    EXPECT_EQ(Fetched(p.get(), "459200101", kDate).markers[kQsipFieldName], kQsipMarkNone);
}

// Batches hold 10 identifiers; the batch open at the end is closed and read even when the last
// identifier itself needs nothing.
TEST_F(QueryResearch, BatchesOfTenAndTheLastBatchIsAlwaysClosed) {
    TrainPeer peer(TrainPeer::Mode::kAnswer, ResearchScript({}));
    UsePeer(peer);
    Port p;
    p->date = kDate;
    std::vector<std::string> ids;
    for (int n = 1; n <= 12; ++n) {
        char id[16];
        std::snprintf(id, sizeof id, "ID%02d", n);
        ids.push_back(id);
        p.AddLot(n, id);
    }
    // This lot comes last and needs nothing, so the walk ends on an identifier without a request
    // while ID11 and ID12 still sit in an open batch.
    p.AddLot(13, "DONE");
    Qsip* done = nullptr;
    ASSERT_EQ(Qsip_New(&done), kStatusOk);
    std::snprintf(done->identifier, sizeof done->identifier, "DONE");
    done->date = kDate;
    for (QsipField f : {kQsipFieldName, kQsipFieldCusip, kQsipFieldResearch}) {
        done->markers[f] = -kQsipMarkService;
    }
    ASSERT_EQ(Qsip_Merge(done, p->securities, kQsipMarkService), kStatusOk);
    (void)Qsip_Free(&done);

    Job job(p.get(), kReportResearchDeath, kDate);
    ASSERT_EQ(Query_Research(job.get(), nullptr), kStatusOk) << Status_GetText(kStatusAppError);
    (void)Talk_LogOff(0);
    for (int i = 0; i < 200 && peer.requests() < 30; ++i) usleep(10000);
    std::vector<int> expected = {MESG_TYPE_LOGON};
    // A step is 10 requests, a close, 2 requests and a close, 14 messages. Two steps with the
    // log-on and log-off give 1 + 28 + 1 = 30, the count awaited above.
    for (int step = 0; step < 2; ++step) {
        expected.insert(expected.end(), 10, MESG_TYPE_REQ_SYMBOL);
        expected.push_back(MESG_TYPE_END_SYMBOL);
        expected.insert(expected.end(), 2, MESG_TYPE_REQ_SYMBOL);
        expected.push_back(MESG_TYPE_END_SYMBOL);
    }
    expected.push_back(MESG_TYPE_LOGOFF);
    EXPECT_EQ(Types(peer.recorded()), expected);
    for (const std::string& id : ids) {
        const Qsip r = Fetched(p.get(), id.c_str(), kDate);
        EXPECT_EQ(r.markers[kQsipFieldName], kQsipMarkService) << id;
        EXPECT_EQ(r.markers[kQsipFieldResearch], kQsipMarkService) << id;
    }
}

// A user-entered CUSIP keeps its marker when the meta step asks only for the name.
TEST_F(QueryResearch, UserEnteredFieldsKeepTheirMarkers) {
    Port p;
    p->kind = kPortKindTraining;
    p->date = kDate;
    p.AddLot(1, "459200101");
    Qsip* record = nullptr;
    ASSERT_EQ(Qsip_New(&record), kStatusOk);
    std::snprintf(record->identifier, sizeof record->identifier, "459200101");
    std::snprintf(record->cusip, sizeof record->cusip, "MYCUSIP");
    // Unlike the records in the other tests, this one is given no date, yet a fetch for kDate
    // still returns its CUSIP and marker.
    record->markers[kQsipFieldCusip] = -kQsipMarkUser;
    ASSERT_EQ(Qsip_Merge(record, p->securities, kQsipMarkUser), kStatusOk);
    (void)Qsip_Free(&record);
    Job job(p.get(), kReportResearchDeath, kDate);
    ASSERT_EQ(Query_Research(job.get(), nullptr), kStatusOk);
    const Qsip r = Fetched(p.get(), "459200101", kDate);
    EXPECT_EQ(r.markers[kQsipFieldCusip], kQsipMarkUser);
    EXPECT_STREQ(r.cusip, "MYCUSIP");
    EXPECT_EQ(r.markers[kQsipFieldName], kQsipMarkService);
}

// A connection lost in the research step: the meta data stay, the research markers stay 0 so
// the next run asks again, later batches send nothing, and every security is still billed.
TEST_F(QueryResearch, LostConnectionStopsTheRequestsButNotTheWalk) {
    // Declared before the peer, whose script holds a reference to it, so it is destroyed after the
    // peer. It is atomic because the peer can be answering while the test's own thread runs.
    std::atomic<int> research_requests{0};
    TrainPeer peer(TrainPeer::Mode::kAnswer,
                   [&research_requests, script = ResearchScript({})](
                       const Mesg& request, std::vector<MesgPtr>* replies) {
                       const std::uint8_t* want = nullptr;
                       std::uint32_t length = 0;
                       // A message without want bytes, or with byte 26 at 0, goes on to the
                       // ordinary script, so the log-on and the whole meta step succeed. Returning
                       // false for a research request is what drops the connection.
                       if (Mesg_GetBytes(&request, MESG_TAG_WANT, &want, &length) != 0 &&
                           length > 26 && want[26] != 0) {
                           ++research_requests;
                           return false;
                       }
                       return script(request, replies);
                   });
    UsePeer(peer);
    Port p;
    p->date = kDate;
    // Twelve identifiers make a batch of ten and a batch of two, so there is a later batch for the
    // lost connection to hold back.
    for (int n = 1; n <= 12; ++n) {
        char id[16];
        std::snprintf(id, sizeof id, "ID%02d", n);
        p.AddLot(n, id);
    }
    Job job(p.get(), kReportResearchDeath, kDate);
    const StatusCode rc = Query_Research(job.get(), nullptr);
    EXPECT_NE(rc, kStatusOk);
    EXPECT_EQ(research_requests, 1);
    // ID01 belongs to the batch that broke and ID12 to the one after it. Both must end in the same
    // state, with the name known and the research still to be asked for.
    for (const char* id : {"ID01", "ID12"}) {
        const Qsip r = Fetched(p.get(), id, kDate);
        EXPECT_EQ(r.markers[kQsipFieldName], kQsipMarkService) << id;
        EXPECT_EQ(r.markers[kQsipFieldResearch], kQsipMarkNone) << id;
    }
    EXPECT_EQ(job.Lines().size(), 12u);
}

TEST_F(QueryResearch, TrainingReaderNeverWaitsOnAnEmptyQueue) {
    Port p;
    p->kind = kPortKindTraining;
    Job job(p.get(), kReportResearchDeath, kDate);
    // The queue is empty and nothing would fill it during the read, so waiting for a reply would
    // never end; the read has to fail instead. Here 4 is the type taken as a row reply and 5 the
    // type taken as the end.
    EXPECT_EQ(Research_ReadReplies(1, 4, 5, job.get(), Research_HandleMeta), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError), "The simulator sent no end of the replies");

    // An exchange-rate request queues a rate and its end: neither is a research reply.
    MesgPtr rate = qmk_test::NewMesg(MESG_TYPE_REQ_CURR);
    ASSERT_TRUE(Mesg_PutLong(rate.get(), MESG_TAG_DATE, static_cast<std::uint32_t>(kDate)));
    ASSERT_TRUE(Mesg_PutString(rate.get(), MESG_TAG_CURRENCY, "EUR"));
    ASSERT_EQ(Train_Respond(rate.get()), kStatusOk);
    EXPECT_EQ(Research_ReadReplies(1, 4, 5, job.get(), Research_HandleMeta), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError), "Unknown MESG_TYPE_RES_* response: 7");
    // The same replies read as rows and end of their own kinds.
    Train_ClearQueue();
    // Asked again after the clear, so the queue holds one rate and its end, whatever the failed
    // read left behind.
    ASSERT_EQ(Train_Respond(rate.get()), kStatusOk);
    // With 7 and 8 passed as the row and end types, the same replies now read through. The handler
    // gets the rate with an empty row list, and the end is taken off the queue as well, which
    // leaves 0 queued.
    EXPECT_EQ(Research_ReadReplies(1, 7, 8, job.get(),
                                   [](QueryJob*, const Mesg* reply, List* rows) {
                                       EXPECT_EQ(Short(reply, MESG_TAG_TYPE), 7);
                                       EXPECT_EQ(List_Count(rows), 0);
                                       // Naming StatusCode fixes the return type that the compiler
                                       // deduces for the lambda.
                                       return StatusCode{kStatusOk};
                                   }),
              kStatusOk);
    EXPECT_EQ(Train_QueuedCount(), 0);
}

// Notes keep one entry per security and item in billing order: an item raises the security's
// own entry, later items follow the last entry of their security and date.
TEST_F(QueryResearch, NotesOrderAndRaiseEntries) {
    Port p;
    Job job(p.get(), kReportResearchDeath, kDate);
    const DateSerial other = Day(2024, 3, 18);
    const std::string long_id = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // kept as 23 characters
    // A higher level raises an entry and a lower one does not bring it back. AAA starts without an
    // item at level 0 and becomes item 5 with code 24 at level 2; the later note of item 5 with
    // code 0 at level 1 leaves that 24 in place.
    const struct Step {
        const char* identifier;
        DateSerial date;
        const char* item;
        int code;
        int level;
    } steps[] = {
        {"AAA", kDate, "", 0, 0},
        {"BBB", kDate, "", 0, 1},
        {"AAA", kDate, "5", 24, 2},
        {"AAA", kDate, "6", 0, 2},
        {"AAA", kDate, "5", 0, 1},
        {"BBB", other, "", 0, 1},
        {"AAA", kDate, "1234567890", 24, 2},
        {"BBB", kDate, "", 0, 0},
        {long_id.c_str(), kDate, "", 0, 1},
        {long_id.c_str(), kDate, "", 0, 0},
    };
    // Ten notes give six entries. Four of them find an existing one: the first item 5 takes over
    // AAA's bare entry, and the second item 5, the second BBB on kDate and the second long_id
    // change nothing.
    for (const Step& s : steps) {
        ASSERT_EQ(Research_Note(s.identifier, s.date, s.item, s.code, 0, s.level), kStatusOk);
    }
    ASSERT_EQ(Research_Bill(job.get()), kStatusOk);
    // The second note of long_id passes all 26 characters again, so the lookup has to apply the
    // same cut as the stored entry. Otherwise the identifier would appear on a line of its own a
    // second time.
    const std::string cut = long_id.substr(0, 23);
    // Item 1234567890 was noted after BBB but stands with the other AAA lines, cut to 9
    // characters. BBB on 03/18 prints only the date, as its identifier matches the line above, and
    // the last line prints 03/15 again because the comparison is with the previous line, not the
    // first.
    EXPECT_EQ(job.Lines(),
              (std::vector<std::string>{
                  "24|0|" + Line("03/15/2024", "AAA", "5") + "|AAA|2024-03-15",
                  "0|0|" + Line("", "", "6") + "||2024-03-15",
                  "24|0|" + Line("", "", "123456789") + "||2024-03-15",
                  "0|0|" + Line("", "BBB", "") + "|BBB|2024-03-15",
                  "0|0|" + Line("03/18/2024", "", "") + "||2024-03-18",
                  "0|0|" + Line("03/15/2024", cut.c_str(), "") + "|" + cut + "|2024-03-15",
              }));
    // The list is gone: a second bill adds nothing.
    ASSERT_EQ(Research_Bill(job.get()), kStatusOk);
    EXPECT_EQ(job.Lines().size(), 6u);
}

TEST_F(QueryResearch, NothingIsBilledWhileEveryEntryWasOnlyLookedAt) {
    Port p;
    Job job(p.get(), kReportResearchDeath, kDate);
    // Only the level sets these notes apart from ones that are billed: in the test above, BBB
    // without an item at level 1 gets a line.
    ASSERT_EQ(Research_Note("AAA", kDate, "", 0, 0, 0), kStatusOk);
    ASSERT_EQ(Research_Note("BBB", kDate, "", 0, 0, 0), kStatusOk);
    ASSERT_EQ(Research_Bill(job.get()), kStatusOk);
    EXPECT_TRUE(job.Lines().empty());
}

TEST_F(QueryResearch, KeyCompare) {
    ResearchEntry entry{};
    std::snprintf(entry.identifier, sizeof entry.identifier, "IBM");
    entry.date = kDate;
    std::snprintf(entry.item, sizeof entry.item, "12");
    std::string key = Research_MakeKey("IBM", kDate, "12");
    // The key is the identifier right-aligned in 21 characters, the date as eight digits and the
    // item right-aligned in 9, so 21 + 8 + 9 = 38 characters.
    EXPECT_EQ(key, std::string(18, ' ') + "IBM20240315" + std::string(7, ' ') + "12");
    EXPECT_EQ(Research_KeyCompare(&entry, key.data()), 0);
    // Each variant differs in one respect: no item, a blank after the identifier, another date,
    // and one extra character at the end. The last matches in its first 38 characters, so the
    // comparison must also notice where the key stops.
    for (const std::string& other :
         {Research_MakeKey("IBM", kDate, ""), Research_MakeKey("IBM ", kDate, "12"),
          Research_MakeKey("IBM", kDate + 1, "12"), key + " "}) {
        // The cast is needed because the key parameter is not const; the strings in the loop are.
        EXPECT_NE(Research_KeyCompare(&entry, const_cast<char*>(other.c_str())), 0) << other;
    }
}

TEST_F(QueryResearch, JobWithoutPortfolio) {
    // The portfolio pointer is null here, and both calls must be turned down with a status before
    // the job's portfolio is used.
    QueryJob job{};
    EXPECT_EQ(Query_Research(&job, nullptr), kStatusBadArgument);
    EXPECT_EQ(Query_Research(nullptr, nullptr), kStatusBadArgument);
}

}  // namespace
