/*
 * Runs one scripted set of security and rate requests through two MesgExchange implementations,
 * the in-process simulator and a socket connection to a loopback peer, and requires identical
 * results. RunEvaluation drives the exchange it is given and ReadUntil drains the replies, storing
 * security data in a list and a charge gatherer. What remains is reduced to plain bytes and
 * strings in an Outcome, so two runs can be compared after their lists are gone. The remaining
 * tests cover a dropped link, a timeout, an empty simulator queue and a null message. The
 * simulator's queue is reached through free functions rather than the exchange object, so tests
 * that use it clear it first.
 */
#include "engine/exchange.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "comm/connection.h"
#include "engine/charge_gather.h"
#include "engine/qsip_reply.h"
#include "engine/tests/mesg_helpers.h"
#include "engine/tests/peers/train_peer.h"
#include "engine/tests/record_helpers.h"
#include "engine/train.h"
#include "foundation/list.h"
#include "foundation/qsip.h"

namespace {

using qmk_test::Day;
using qmk_test::TrainPeer;

constexpr std::int64_t kReceiveMs = 5000;

// What one run of batches left behind: every reply's bytes, and the records.
struct Outcome {
    std::vector<std::vector<std::uint8_t>> replies;
    std::vector<std::string> records;
    std::vector<std::string> priced;
};

// Owns both the list and the Qsip records stored in it. The records are freed one by one before
// the list itself.
class SecurityList {
public:
    SecurityList() { List_Create(&list_); }
    ~SecurityList() {
        void* p = nullptr;
        if (List_First(list_, &p)) {
            do {
                // Qsip_Free takes the address of a pointer, so it gets a local copy and leaves the
                // iteration variable p alone.
                auto* record = static_cast<Qsip*>(p);
                (void)Qsip_Free(&record);
            } while (List_Next(list_, &p));
        }
        List_Free(&list_);
    }
    List* get() { return list_; }
    std::vector<std::string> Describe() {
        std::vector<std::string> out;
        void* p = nullptr;
        if (List_First(list_, &p)) {
            do {
                out.push_back(qmk_test::Describe(*static_cast<Qsip*>(p)));
            } while (List_Next(list_, &p));
        }
        return out;
    }

private:
    List* list_ = nullptr;
};

// Reads replies until the end type, storing security replies as the engine does.
StatusCode ReadUntil(MesgExchange& exchange, int end_type, DateSerial date, List* securities,
                     ChargeGatherList* gather, Outcome* out) {
    for (;;) {
        Mesg* raw = nullptr;
        const StatusCode received = exchange.Receive(&raw, kReceiveMs);
        if (received != kStatusOk) return received;
        // Takes ownership at once, so the message is released on every path out of the iteration,
        // including the early returns.
        MesgPtr reply(raw);
        out->replies.push_back(qmk_test::Bytes(raw));
        const int type = qmk_test::Short(raw, MESG_TAG_TYPE);
        if (type == end_type) return kStatusOk;
        if (type == MESG_TYPE_RES_SYMBOL) {
            const StatusCode stored = SetQsip(raw, date, securities, gather);
            if (stored != kStatusOk) return stored;
        }
    }
}

// Two batches of data requests and a rate request, as an evaluation sends them.
Outcome RunEvaluation(MesgExchange& exchange) {
    Outcome out;
    SecurityList list;
    // Shared by both batches and the rate request, as is the list, so the second batch adds to
    // what the first one left.
    ChargeGatherList gather;
    struct Batch {
        DateSerial date;
        std::vector<const char*> identifiers;
        std::initializer_list<int> want;
    } batches[] = {
        {0, {"IBM", "912828A59", "0263494", "VFINX"}, {0, 1, 4, 6, 7, 10, 11, 25, 28, 31, 32}},
        {Day(2024, 3, 16),
         {"IBM", "912828A59", "0263494", "VFINX", "B1YW440"},
         {2, 13, 14, 15, 18, 19, 21, 23, 24, 29, 30}},
    };
    for (const Batch& batch : batches) {
        for (const char* id : batch.identifiers) {
            MesgPtr request = qmk_test::SymbolRequest(id, batch.date, batch.want, "Composite");
            EXPECT_EQ(exchange.Send(request.get()), kStatusOk) << id;
        }
        // The end request closes the batch, and ReadUntil then waits for a reply of the same type.
        // No reply is read until the whole batch has been sent.
        MesgPtr end = qmk_test::NewMesg(MESG_TYPE_END_SYMBOL);
        EXPECT_EQ(exchange.Send(end.get()), kStatusOk);
        EXPECT_EQ(ReadUntil(exchange, MESG_TYPE_END_SYMBOL, batch.date, list.get(), &gather, &out),
                  kStatusOk);
    }
    MesgPtr rate = qmk_test::NewMesg(MESG_TYPE_REQ_CURR);
    (void)Mesg_PutLong(rate.get(), MESG_TAG_DATE, Day(2024, 3, 16));
    (void)Mesg_PutString(rate.get(), MESG_TAG_CURRENCY, "JPY");
    EXPECT_EQ(exchange.Send(rate.get()), kStatusOk);
    // The rate request has no separate end request; its replies finish with their own end type.
    EXPECT_EQ(ReadUntil(exchange, MESG_TYPE_END_CURR, Day(2024, 3, 16), list.get(), &gather, &out),
              kStatusOk);
    // Turned into strings here because the list frees its records when this function returns.
    out.records = list.Describe();
    for (const ChargeDate& d : gather.dates) {
        for (const ChargeEntry& e : d.entries) {
            out.priced.push_back(std::to_string(d.date) + " " + e.identifier);
        }
    }
    return out;
}

// Opens the socket on construction and closes it on destruction. A constructor cannot return a
// status, so tests must check rc() before using the handle.
class Connection {
public:
    explicit Connection(const std::string& port) {
        rc_ = Sock_Handle_OpenClient(&handle_, "127.0.0.1", port.c_str(), nullptr);
    }
    ~Connection() { (void)Sock_Handle_Close(&handle_); }
    int rc() const { return rc_; }
    SockHandle* get() { return handle_; }

private:
    SockHandle* handle_ = nullptr;
    int rc_ = 0;
};

// The same evaluation through the simulator and through a server on loopback that answers
// with the simulator's replies: the engine sees the same bytes and stores the same records.
TEST(Exchange, ServerOnLoopbackAndSimulatorCannotBeToldApart) {
    Train_ClearQueue();
    std::unique_ptr<MesgExchange> training = Exchange_CreateTraining();
    const Outcome simulated = RunEvaluation(*training);
    // Zero shows that the run consumed every reply the simulator had queued.
    EXPECT_EQ(Train_QueuedCount(), 0);

    TrainPeer peer;
    ASSERT_FALSE(peer.port().empty());
    // Declared after the peer and before the exchange, so destruction runs in reverse: exchange,
    // connection, then peer.
    Connection connection(peer.port());
    ASSERT_EQ(connection.rc(), kStatusOk) << Status_GetText(connection.rc());
    std::unique_ptr<MesgExchange> talk = Exchange_CreateTalk(connection.get());
    const Outcome served = RunEvaluation(*talk);

    // The first batch sends 4 symbols and an end, the second 5 and an end, and the rate request
    // adds one: 5 + 6 + 1 = 12.
    EXPECT_EQ(peer.requests(), 12);
    // Must stop the test on a mismatch, because the loop indexes both vectors by the same
    // position.
    ASSERT_EQ(simulated.replies.size(), served.replies.size());
    for (size_t i = 0; i < simulated.replies.size(); ++i) {
        EXPECT_EQ(simulated.replies[i], served.replies[i]) << "reply " << i;
    }
    EXPECT_EQ(simulated.records, served.records);
    EXPECT_EQ(simulated.priced, served.priced);
    // Static and dated records of five securities, priced on the second batch's date.
    EXPECT_EQ(simulated.records.size(), 10u);
    EXPECT_EQ(simulated.priced.size(), 5u);
}

TEST(Exchange, ClosedConnectionIsReported) {
    TrainPeer peer(TrainPeer::Mode::kCloseAfterFirst);
    Connection connection(peer.port());
    ASSERT_EQ(connection.rc(), kStatusOk);
    std::unique_ptr<MesgExchange> talk = Exchange_CreateTalk(connection.get());
    MesgPtr request = qmk_test::SymbolRequest("IBM", Day(2024, 3, 15), {0});
    ASSERT_EQ(talk->Send(request.get()), kStatusOk);
    Mesg* reply = nullptr;
    // Found closed while reading a frame or by the wait itself: either way the link dropped.
    const StatusCode rc = talk->Receive(&reply, kReceiveMs);
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(rc, kStatusLinkDropped);
}

TEST(Exchange, SilentServerTimesOut) {
    TrainPeer peer(TrainPeer::Mode::kSilent);
    Connection connection(peer.port());
    ASSERT_EQ(connection.rc(), kStatusOk);
    std::unique_ptr<MesgExchange> talk = Exchange_CreateTalk(connection.get());
    MesgPtr request = qmk_test::SymbolRequest("IBM", Day(2024, 3, 15), {0});
    ASSERT_EQ(talk->Send(request.get()), kStatusOk);
    const auto start = std::chrono::steady_clock::now();
    Mesg* reply = nullptr;
    EXPECT_EQ(talk->Receive(&reply, 0), kStatusTimeout);
    EXPECT_EQ(reply, nullptr);
    // The bound is shorter than the 5000 ms of kReceiveMs, so a zero timeout treated as that
    // longer wait would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(Exchange, TrainingWithNothingQueued) {
    Train_ClearQueue();
    std::unique_ptr<MesgExchange> training = Exchange_CreateTraining();
    Mesg* reply = nullptr;
    // An empty queue is reported as not found, not as a timeout, even though a wait was allowed.
    EXPECT_EQ(training->Receive(&reply, kReceiveMs), kStatusNotFound);
    EXPECT_EQ(reply, nullptr);
    // A charge message gets no answer, as from the server.
    MesgPtr bill = qmk_test::NewMesg(MESG_TYPE_BILL);
    (void)Mesg_PutString(bill.get(), MESG_TAG_SYMBOL, "IBM");
    EXPECT_EQ(training->Send(bill.get()), kStatusOk);
    EXPECT_EQ(Train_QueuedCount(), 0);
    EXPECT_EQ(training->Send(nullptr), kStatusBadArgument);
}

}  // namespace
