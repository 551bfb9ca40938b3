/*
 * Runs the connection layer against peer processes on the loopback interface, each playing one
 * mode of behaviour. Receiving takes two steps: Talk_Wait or Sock_Handle_ReadFrame until a message
 * is reported, then Talk_TakeMessage, which hands over a Mesg that the test owns through MesgPtr.
 * Sending is checked through a record file in which the peer keeps the bytes it got. The socket
 * layer's state belongs to the process, so the fixture closes its handles and resets the layer
 * around each test.
 */
#include "comm/connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comm/sock.h"
#include "comm/tests/peers/test_peers.h"
#include "foundation/status.h"
#include "testsupport/clock_override.h"
#include "testsupport/fresh_process.h"
#include "testsupport/test_env.h"

namespace {

using qmk_test::PeerProcess;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// A connection to a protocol peer in the given mode, closed at the end of the test.
class ConnectionTest : public testing::Test {
protected:
    void SetUp() override { qmk_test::ResetSocketLayer(); }
    void TearDown() override {
        // Taken by reference because Sock_Handle_Close sets the caller's pointer to null. Entries
        // that a test has closed itself are null by now, which the call accepts with 0.
        for (SockHandle*& h : handles_) (void)Sock_Handle_Close(&h);
        qmk_test::ResetSocketLayer();
    }

    SockHandle* Open(PeerProcess* peer, const std::string& mode, const std::string& record = "") {
        if (!qmk_test::StartProtocolPeer(peer, mode, record)) {
            ADD_FAILURE() << peer->error();
            return nullptr;
        }
        SockHandle* h = nullptr;
        const int rc =
            Sock_Handle_OpenClient(&h, "127.0.0.1", std::to_string(peer->port()).c_str(), nullptr);
        EXPECT_EQ(rc, 0) << Status_GetText(rc);
        // Kept even when the open failed: h is then null, which stops the test at its ASSERT_NE
        // and does no harm in TearDown.
        handles_.push_back(h);
        return h;
    }

    // Tests close a handle through its element here, not through their own copy, so that the
    // element becomes null and TearDown does not close it a second time.
    std::vector<SockHandle*> handles_;
};

// The smallest message the tests send: 10 bytes of message frame and two items of 8 bytes, 26 in
// all. The order of the two puts is the order of the items on the wire. EXPECT is used because
// ASSERT cannot stand in a function that returns a value.
MesgPtr LogOff() {
    Mesg* m = nullptr;
    EXPECT_EQ(Mesg_Create(&m), 1);
    EXPECT_EQ(Mesg_PutShort(m, MESG_TAG_VERSION, 1), 1);
    EXPECT_EQ(Mesg_PutShort(m, MESG_TAG_TYPE, MESG_TYPE_LOGOFF), 1);
    return MesgPtr(m);
}

// Waits for the record file to hold n bytes (5 s at most).
std::string WaitForRecord(const std::string& path, size_t n) {
    // After the time limit the bytes that did arrive are returned, so the caller's comparison
    // fails and shows them. The wait ends at n bytes or more; a caller that compares the whole
    // content also notices surplus bytes already there.
    const auto until = Clock::now() + std::chrono::seconds(5);
    std::string bytes;
    while (Clock::now() < until) {
        bytes = qmk_test::ReadFile(path);
        if (bytes.size() >= n) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return bytes;
}

// Checks the reply every sending mode of the peer gives.
void ExpectPeerReply(Mesg* m) {
    uint16_t type = 0;
    uint32_t date = 0;
    const char* symbol = nullptr;
    double rate = 0;
    ASSERT_EQ(Mesg_GetShort(m, MESG_TAG_TYPE, &type), 1);
    EXPECT_EQ(type, MESG_TYPE_RES_SYMBOL);
    ASSERT_EQ(Mesg_GetString(m, MESG_TAG_SYMBOL, &symbol), 1);
    EXPECT_STREQ(symbol, "IBM");
    ASSERT_EQ(Mesg_GetLong(m, MESG_TAG_DATE, &date), 1);
    EXPECT_EQ(date, 451545u);
    ASSERT_EQ(Mesg_GetDouble(m, 151, &rate), 1);
    EXPECT_DOUBLE_EQ(rate, 1.2345);
    int rows = 0;
    // Rows lie under consecutive tags from MESG_TAG_ROW on, and the first missing tag ends the
    // loop. Each row comes out as a message of its own that must be freed, hence the MesgPtr
    // before the first check that can return.
    for (uint16_t tag = MESG_TAG_ROW;; ++tag) {
        Mesg* row = nullptr;
        if (!Mesg_GetMesg(m, tag, &row)) break;
        MesgPtr owned(row);
        const char* text = nullptr;
        ASSERT_EQ(Mesg_GetString(row, MESG_TAG_SYMBOL, &text), 1);
        EXPECT_EQ(std::string(text), "ROW" + std::to_string(rows));
        ++rows;
    }
    EXPECT_EQ(rows, 2);
}

TEST_F(ConnectionTest, LogOffGoesOutAsThirtyFourBytes) {
    PeerProcess peer;
    const std::string record = qmk_test::MakeTempDir("rec") + "/bytes";
    SockHandle* h = Open(&peer, "record", record);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Sock_Handle_Write(h, LogOff().get()), 0);
    // The first 8 bytes are the frame head, with the body length 0x001A = 26 in bytes 1 and 2,
    // high byte first. The body has eight zero bytes, then two items, each a 2-byte tag, a 4-byte
    // length and a 2-byte value, and ends with FF FF. 8 + 26 = 34.
    const Bytes expected = {0x00, 0x00, 0x1A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01,
                            0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x09, 0xFF, 0xFF};
    const std::string got = WaitForRecord(record, expected.size());
    EXPECT_EQ(Bytes(got.begin(), got.end()), expected);
}

TEST_F(ConnectionTest, SendBufferGrowsByDoubling) {
    // The buffer is kept for the process: only a process that has not written yet shows it grow
    // from empty.
    if (!qmk_test::InFreshProcess()) return;
    PeerProcess peer;
    const std::string record = qmk_test::MakeTempDir("rec") + "/bytes";
    SockHandle* h = Open(&peer, "record", record);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Sock_Handle_SendBufferSize(), 0u);
    // The buffer has to hold the message and its 8-byte head. 5000 + 8 does not fit 4096, so 2048
    // doubles twice to 8192; 8184 + 8 fits 8192 exactly, and one byte more doubles it. The row of
    // 100 shows that a small message does not shrink the buffer.
    const struct {
        uint32_t used;
        uint32_t buffer;
    } rows[] = {{2000, 2048}, {100, 2048}, {5000, 8192}, {8184, 8192}, {8185, 16384}};
    size_t total = 0;
    for (const auto& row : rows) {
        Mesg* m = nullptr;
        ASSERT_EQ(Mesg_Create(&m), 1);
        MesgPtr owned(m);
        const std::vector<uint8_t> value(row.used - 16, 'v');  // 10 bytes frame + 6 item head
        ASSERT_EQ(
            Mesg_PutBytes(m, MESG_TAG_WANT, value.data(), static_cast<uint32_t>(value.size())), 1);
        ASSERT_EQ(Sock_Handle_Write(h, m), 0);
        EXPECT_EQ(Sock_Handle_SendBufferSize(), row.buffer) << "message of " << row.used;
        total += row.used + 8;
    }
    EXPECT_EQ(WaitForRecord(record, total).size(), total);
}

TEST_F(ConnectionTest, MessageTooLongForAFrameIsRefused) {
    PeerProcess peer;
    const std::string record = qmk_test::MakeTempDir("rec") + "/bytes";
    SockHandle* h = Open(&peer, "record", record);
    ASSERT_NE(h, nullptr);
    Mesg* m = nullptr;
    ASSERT_EQ(Mesg_Create(&m), 1);
    MesgPtr owned(m);
    const std::vector<uint8_t> value(65535 - 16 + 1, 'v');  // used length 65,536
    ASSERT_EQ(Mesg_PutBytes(m, MESG_TAG_WANT, value.data(), static_cast<uint32_t>(value.size())),
              1);
    // The head has two bytes for the length, so 65,536 cannot be expressed and the write must
    // refuse before anything is sent; a head already on the wire would put the peer out of step.
    EXPECT_EQ(Sock_Handle_Write(h, m), -202);
    // The largest message that fits goes out whole, and alone: the refused one sent nothing.
    ASSERT_EQ(
        Mesg_PutBytes(m, MESG_TAG_WANT, value.data(), static_cast<uint32_t>(value.size() - 1)), 1);
    // The second put replaced the value under the same tag: 65,519 + 16 = 65,535 bytes used.
    ASSERT_EQ(Sock_Handle_Write(h, m), 0);
    const std::string got = WaitForRecord(record, 65535 + 8);
    ASSERT_EQ(got.size(), 65535u + 8u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 8), (Bytes{0, 0xFF, 0xFF, 0, 0, 0, 0, 0}));
    // The end tag, which shows that the tail of the message was not cut off.
    EXPECT_EQ(Bytes(got.end() - 2, got.end()), (Bytes{0xFF, 0xFF}));
}

TEST_F(ConnectionTest, EchoPeerReadsWhatWeWriteAndWeReadWhatItWrites) {
    PeerProcess peer;
    SockHandle* h = Open(&peer, "echo");
    ASSERT_NE(h, nullptr);
    // EchoRoundTrip returns an error text, empty on success. Repeating it on one connection shows
    // that taking a message makes the reader ready for the next frame.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(qmk_test::EchoRoundTrip(h), "") << "round " << i;
}

// How the wait meets each behaviour of the peer.
TEST_F(ConnectionTest, WaitOnPeerModes) {
    // The end of a connection is an event with result 0, not an error: a bad head and a close in
    // mid-frame both give kTalkEventClosed. In "zerobody" the frame without a body is passed over
    // and the wait goes on to the real message.
    const struct {
        const char* mode;
        int result;
        int event;  // with result 0
        const char* detail;
    } rows[] = {
        {"whole", 0, kTalkEventMessage, nullptr},    {"dribble", 0, kTalkEventMessage, nullptr},
        {"zerobody", 0, kTalkEventMessage, nullptr}, {"badhead", 0, kTalkEventClosed, nullptr},
        {"closemid", 0, kTalkEventClosed, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        PeerProcess peer;
        SockHandle* h = Open(&peer, row.mode);
        ASSERT_NE(h, nullptr);
        SockHandle* from = nullptr;
        int event = 0;
        const int rc = Talk_Wait(&from, 10000, &event);
        ASSERT_EQ(rc, row.result) << Status_GetText(rc);
        if (row.detail) {
            EXPECT_STREQ(Status_GetText(kStatusAppError), row.detail);
            continue;
        }
        EXPECT_EQ(from, h);
        EXPECT_EQ(event, row.event);
        Mesg* m = nullptr;
        if (row.event == kTalkEventMessage) {
            ASSERT_EQ(Talk_TakeMessage(h, &m), 0);
            MesgPtr owned(m);
            ExpectPeerReply(m);
        } else {
            // A closed connection has no message to give, not even the part that arrived.
            EXPECT_EQ(Talk_TakeMessage(h, &m), -203);
        }
        // Talk_Wait watches all open connections, so one left over from this row could answer the
        // wait of the next.
        ASSERT_EQ(Sock_Handle_Close(&handles_.back()), 0);
    }
}

TEST_F(ConnectionTest, DribbledFrameCompletesOnlyWithItsLastByte) {
    PeerProcess peer;
    SockHandle* h = Open(&peer, "dribble");
    ASSERT_NE(h, nullptr);
    // Reading as fast as we can: every call before the last byte reports the frame incomplete.
    int incomplete = 0;
    int event = 0;
    // Starts as "incomplete" so that the loop is entered; the time limit keeps a peer that stalls
    // from hanging the test.
    int rc = -200;
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (rc == -200 && Clock::now() < until) {
        SockHandle* from = nullptr;
        // The call must return with whatever is there. At 5 ms a byte the frame takes about 0.9 s,
        // so calls about 1 ms apart give several hundred incomplete answers; a call that blocked
        // until the frame was whole would give none. The bound of 100 below leaves room for a slow
        // machine.
        rc = Sock_Handle_ReadFrame(&from, h, &event);
        if (rc == -200) {
            ++incomplete;
            Mesg* m = nullptr;
            // Asking too early must also leave the partial frame intact, which the check of the
            // finished message proves.
            ASSERT_EQ(Talk_TakeMessage(h, &m), -203);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(event, kTalkEventMessage);
    // The peer sends 179 bytes 5 ms apart.
    EXPECT_GT(incomplete, 100);
    Mesg* m = nullptr;
    ASSERT_EQ(Talk_TakeMessage(h, &m), 0);
    MesgPtr owned(m);
    ExpectPeerReply(m);
}

TEST_F(ConnectionTest, TakeWhileTheBodyArrivesIsRefusedAndReadingGoesOn) {
    PeerProcess peer;
    SockHandle* h = Open(&peer, "halfwait");
    ASSERT_NE(h, nullptr);
    // Read the half that was sent; the rest waits for our signal.
    SockHandle* from = nullptr;
    int event = 0;
    // 300 ms is ample for the first half to arrive, so the later calls find nothing new and must
    // still answer -200, neither closing nor failing.
    const auto until = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < until) {
        ASSERT_EQ(Sock_Handle_ReadFrame(&from, h, &event), -200);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Mesg* m = nullptr;
    EXPECT_EQ(Talk_TakeMessage(h, &m), -203);
    EXPECT_EQ(m, nullptr);
    ASSERT_EQ(Sock_Handle_Write(h, LogOff().get()), 0);  // any byte lets the peer go on
    // The wait has to continue from the half already read; starting over with a new head would
    // take body bytes for a head.
    ASSERT_EQ(Talk_Wait(&from, 10000, &event), 0) << Status_GetText(-2);
    ASSERT_EQ(event, kTalkEventMessage);
    ASSERT_EQ(Talk_TakeMessage(h, &m), 0);
    MesgPtr owned(m);
    ExpectPeerReply(m);
}

TEST_F(ConnectionTest, TwoFramesInOneWriteGiveTwoMessages) {
    PeerProcess peer;
    SockHandle* h = Open(&peer, "twoframes");
    ASSERT_NE(h, nullptr);
    std::vector<uint16_t> types;
    // The reader must stop at the end of the first frame and leave the rest for the second wait.
    // The take in between is needed: a complete frame is reported again until it is taken.
    for (int i = 0; i < 2; ++i) {
        SockHandle* from = nullptr;
        int event = 0;
        ASSERT_EQ(Talk_Wait(&from, 10000, &event), 0) << Status_GetText(-2);
        ASSERT_EQ(event, kTalkEventMessage);
        Mesg* m = nullptr;
        ASSERT_EQ(Talk_TakeMessage(h, &m), 0);
        MesgPtr owned(m);
        uint16_t type = 0;
        ASSERT_EQ(Mesg_GetShort(m, MESG_TAG_TYPE, &type), 1);
        types.push_back(type);
    }
    EXPECT_EQ(types, (std::vector<uint16_t>{MESG_TYPE_RES_SYMBOL, MESG_TYPE_END_SYMBOL}));
}

TEST_F(ConnectionTest, SilentServerEndsTheWaitWithTimeOut) {
    PeerProcess peer;
    SockHandle* h = Open(&peer, "silence");
    ASSERT_NE(h, nullptr);
    // A wall clock stuck in the past must neither end nor stretch the wait.
    qmk_test::ScopedClock stuck(946684800);
    // The lower bounds lie just under the timeout to allow for timer rounding, the upper ones 1.7
    // s above it. 0 and -1 may still use that margin, while -1000 has to return almost at once.
    const struct {
        int64_t timeout_ms;
        double min_s;
        double max_s;
    } rows[] = {{2000, 1.9, 3.7}, {0, 0.0, 1.7}, {-1, 0.0, 1.7}, {-1000, 0.0, 0.1}};
    for (const auto& row : rows) {
        // Starts non-null, so the null checked below must have been written by the wait itself.
        SockHandle* from = h;
        int event = 0;
        const auto start = Clock::now();
        EXPECT_EQ(Talk_Wait(&from, row.timeout_ms, &event), -200) << row.timeout_ms;
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_GE(took, row.min_s) << row.timeout_ms;
        EXPECT_LE(took, row.max_s) << row.timeout_ms;
        EXPECT_EQ(from, nullptr);
    }
}

TEST_F(ConnectionTest, WaitWithoutConnectionsSleepsUntilTheDeadline) {
    SockHandle* from = nullptr;
    int event = 0;
    const auto start = Clock::now();
    // With nothing to watch the wait must still use up its time; a caller that loops on time-outs
    // would otherwise spin.
    EXPECT_EQ(Talk_Wait(&from, 1000, &event), -200);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(took, 0.9);
    EXPECT_LE(took, 2.7);
}

TEST_F(ConnectionTest, SixtyFifthConnectionIsRefused) {
    PeerProcess peer;
    ASSERT_TRUE(qmk_test::StartProtocolPeer(&peer, "silence")) << peer.error();
    const std::string port = std::to_string(peer.port());
    // The connection table has 64 entries. One silent peer is enough for all of them, since
    // nothing is exchanged, and each handle is kept so that TearDown empties the table again.
    for (int i = 0; i < 64; ++i) {
        SockHandle* h = nullptr;
        ASSERT_EQ(Sock_Handle_OpenClient(&h, "127.0.0.1", port.c_str(), nullptr), 0) << i;
        handles_.push_back(h);
    }
    // Its own address serves as a non-null filler that is never followed: the null below proves
    // that the refused open wrote the pointer.
    SockHandle* extra = reinterpret_cast<SockHandle*>(&extra);
    EXPECT_EQ(Sock_Handle_OpenClient(&extra, "127.0.0.1", port.c_str(), nullptr), -203);
    EXPECT_EQ(extra, nullptr);
    // Closing one frees its slot.
    ASSERT_EQ(Sock_Handle_Close(&handles_[10]), 0);
    EXPECT_EQ(handles_[10], nullptr);
    // The new handle goes back into the same element, so TearDown closes it with the others.
    ASSERT_EQ(Sock_Handle_OpenClient(&handles_[10], "127.0.0.1", port.c_str(), nullptr), 0);
}

TEST_F(ConnectionTest, FailedOpenLeavesNothingBehind) {
    // Nobody listens on this port, so the connect is refused at once instead of timing out.
    const int closed_port = qmk_test::FreeLoopbackPort();
    SockHandle* h = reinterpret_cast<SockHandle*>(&h);
    EXPECT_EQ(Sock_Handle_OpenClient(&h, "127.0.0.1", std::to_string(closed_port).c_str(), nullptr),
              -2);
    // The three failures share the result -2, and only the number in the text tells them apart:
    // the negated errno of the connect, -2 for a port that cannot be resolved (kSockPortUnknown)
    // and -3 for such a host (kSockHostUnknown).
    EXPECT_EQ(h, nullptr);
    EXPECT_STREQ(
        Status_GetText(kStatusAppError),
        ("Sock_Handle_OpenClient() failed (" + std::to_string(-ECONNREFUSED) + ")").c_str());
    EXPECT_EQ(Sock_Handle_OpenClient(&h, "127.0.0.1", "0", nullptr), -2);
    EXPECT_STREQ(Status_GetText(kStatusAppError), "Sock_Handle_OpenClient() failed (-2)");
    EXPECT_EQ(Sock_Handle_OpenClient(&h, "no such host", "60000", nullptr), -2);
    EXPECT_STREQ(Status_GetText(kStatusAppError), "Sock_Handle_OpenClient() failed (-3)");
    // No socket stayed open: the TLS mode may change.
    EXPECT_EQ(Sock_SetTunnelUrl("https://127.0.0.1:1/"), 0);
}

TEST_F(ConnectionTest, CloseChecksTheTable) {
    PeerProcess peer;
    SockHandle* h = Open(&peer, "silence");
    ASSERT_NE(h, nullptr);
    SockHandle* empty = nullptr;
    EXPECT_EQ(Sock_Handle_Close(&empty), 0);
    EXPECT_EQ(Sock_Handle_Close(nullptr), 0);
    // Closing sets only the pointer it is given to null, so this copy keeps the old address and
    // stands for a handle used after its close.
    SockHandle* copy = h;
    ASSERT_EQ(Sock_Handle_Close(&handles_.back()), 0);
    EXPECT_EQ(handles_.back(), nullptr);
    // A stale copy is recognised as gone, never followed.
    EXPECT_EQ(Sock_Handle_Close(&copy), -203);
    // A refused close leaves the caller's pointer as it was.
    EXPECT_NE(copy, nullptr);
    // For an unknown or null handle the write answers -202, the code it also uses for a message
    // that is too long, whereas close and take answer -203.
    EXPECT_EQ(Sock_Handle_Write(copy, LogOff().get()), -202);
    EXPECT_EQ(Sock_Handle_Write(nullptr, LogOff().get()), -202);
    Mesg* m = nullptr;
    EXPECT_EQ(Talk_TakeMessage(copy, &m), -203);
}

TEST_F(ConnectionTest, WriteToAClosedPeerReportsTheShortSend) {
    PeerProcess peer;
    SockHandle* h = Open(&peer, "closemid");
    ASSERT_NE(h, nullptr);
    // Wait until the peer's close has arrived.
    SockHandle* from = nullptr;
    int event = 0;
    ASSERT_EQ(Talk_Wait(&from, 10000, &event), 0);
    ASSERT_EQ(event, kTalkEventClosed);
    Mesg* m = nullptr;
    ASSERT_EQ(Mesg_Create(&m), 1);
    MesgPtr owned(m);
    // 60,000 bytes of value + 16 of message + 8 of head give the 60,024 in the text below.
    const std::vector<uint8_t> value(60000, 'v');
    ASSERT_EQ(Mesg_PutBytes(m, MESG_TAG_WANT, value.data(), 60000), 1);
    int rc = 0;
    // The first writes may still succeed, because the system accepts data for a closed peer until
    // the peer's reset comes back. The loop stops at the first failure, so rc and the status text
    // belong to the same write.
    for (int i = 0; i < 50 && rc == 0; ++i) rc = Sock_Handle_Write(h, m);
    ASSERT_EQ(rc, -2);
    const std::string detail = Status_GetText(kStatusAppError);
    // rfind from position 0 tests for a beginning. The count really sent and the errno depend on
    // timing, so their values are not compared.
    EXPECT_EQ(detail.rfind("Sock_Handle_Write() failed on write (Expected: 60024, actual: ", 0), 0u)
        << detail;
    EXPECT_NE(detail.find("errno: "), std::string::npos) << detail;
}

}  // namespace
