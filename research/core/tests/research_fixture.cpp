/*
 * Gives each research test its own folder, settings, scripted local server and message sink, and
 * reads back what the code under test did. SetUp prepares all but the server, which a test starts
 * with StartServer before it connects. Afterwards FramesOfType shows what was sent, TakeBoxes what
 * was reported and ReadBills what was billed. Settings, sink and box list are process-wide, so one
 * test's leftovers would reach the next unless cleared here.
 */
#include "research/core/tests/research_fixture.h"

#include <cstdio>
#include <ctime>

#include "comm/session.h"
#include "foundation/appl.h"
#include "foundation/bill_file.h"
#include "foundation/dates.h"
#include "foundation/error_sink.h"
#include "foundation/progress.h"
#include "foundation/settings.h"
#include "research/core/fd_identity.h"
#include "research/core/fd_queries.h"
#include "research/core/fd_session.h"
#include "testsupport/test_env.h"

namespace fd_test {
namespace {

std::vector<Box>& Boxes() {
    static std::vector<Box> boxes;
    return boxes;
}

int RecordBox(int kind, const char* text) {
    Boxes().emplace_back(kind, text ? text : "");
    return 0;
}

// Most significant byte first: 258 (0x00000102) gives 00 00 01 02.
qmk_test::Bytes LongValue(uint32_t value) {
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// Takes the first tag 1 item of exactly two bytes, high byte first, so hex 00 11 gives 17. A frame
// without one gives 0xFFFF.
uint16_t TypeOf(const qmk_test::Bytes& frame) {
    for (const auto& [tag, value] : qmk_test::ItemsOf(frame)) {
        if (tag == 1 && value.size() == 2) return static_cast<uint16_t>(value[0] << 8 | value[1]);
    }
    return 0xFFFF;
}

}  // namespace

std::vector<Box> TakeBoxes() {
    std::vector<Box> boxes = std::move(Boxes());
    // A moved-from vector has no guaranteed contents, so it is cleared before the sink adds to it
    // again.
    Boxes().clear();
    return boxes;
}

qmk_test::Bytes SearchFrame(const std::string& text) {
    return qmk_test::FrameOf({{1, qmk_test::ShortValue(3)}, {100, qmk_test::TextValue(text)}});
}

qmk_test::Bytes DetailsFrame(uint32_t number) {
    return qmk_test::FrameOf({{1, qmk_test::ShortValue(17)}, {103, LongValue(number)}});
}

qmk_test::Bytes ActionsFrame(const std::string& identifier, const std::string& name) {
    return qmk_test::FrameOf({{1, qmk_test::ShortValue(20)},
                              {106, qmk_test::TextValue(identifier)},
                              {107, qmk_test::TextValue(name)}});
}

std::vector<std::unique_ptr<BillRecord, BillRecordFree>> ReadBills(const std::string& folder) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 2 are passed as 2025 and 3.
    return ReadBillFile(folder + "/" +
                        Bill_GetFileName(kApplChanges, local.tm_year + 1900, local.tm_mon + 1));
}

std::vector<std::unique_ptr<BillRecord, BillRecordFree>> ReadBillFile(const std::string& path) {
    std::vector<std::unique_ptr<BillRecord, BillRecordFree>> records;
    std::FILE* stream = Bill_OpenPath(path.c_str());
    if (stream == nullptr) return records;
    for (;;) {
        BillRecord* record = nullptr;
        // Any other status ends the loop, so the end of the file and a failed read both return the
        // records read so far.
        if (Bill_ReadNextRecord(stream, &record) != kStatusOk) break;
        records.emplace_back(record);
    }
    std::fclose(stream);
    return records;
}

void ResearchTest::SetUp() {
    dir_ = qmk_test::MakeTempDir("research");
    bills_ = dir_ + "/bills";
    record_ = dir_ + "/record.txt";
    Setting_FreeAll();
    Setting_Create();
    Appl_SetProgramFolder(dir_.c_str());
    ASSERT_EQ(Fd_SetIdentity(), kStatusOk);
    ASSERT_EQ(Appl_InstallDefaults(), kStatusOk);
    Appl_SetEnterpriseUser("");
    (void)Setting_InstallDefaults("Communication", {{"Method", "Internet"},
                                                    {"Internet Address", ""},
                                                    {"Internet Address.1", ""},
                                                    {"Internet Secure Connection", "FALSE"},
                                                    {"Internet Proxy Type", "None"},
                                                    {"Internet Proxy Auto (Secure)", "FALSE"},
                                                    {"Internet Proxy Type (Secure)", "None"},
                                                    {"Account Code", "AC42"}});
    (void)Setting_InstallDefaults("Privacy", {{"Send User", "FALSE"}, {"User Name", "Ann"}});
    (void)Setting_InstallDefaults("Billing", {{"Path", bills_.c_str()}});
    ErrorSink_Register(RecordBox);
    (void)Progress_SetWindow(&progress_);
    // Called only to empty the list, as an earlier test may have left boxes untaken.
    TakeBoxes();
    // Records an earlier test left waiting would be saved into this test's bills.
    (void)std::remove(FdSession::PendingPath().c_str());
}

// Runs even when an ASSERT in SetUp has failed, so each step must also work on a half-built
// fixture. The log-off comes first, while the peer may still be running.
void ResearchTest::TearDown() {
    (void)Talk_LogOff(0);
    peer_.Stop();
    ErrorSink_Register(nullptr);
    (void)Progress_SetWindow(nullptr);
    // EXPECT, not ASSERT, so that a failure here still lets the cleanup below run.
    EXPECT_EQ(Progress_GetDepth(), 0) << "every progress level is closed";
    Setting_FreeAll();
    (void)std::remove(FdSession::PendingPath().c_str());
}

// A failed ASSERT returns from this function only; the calling test goes on unless it checks
// HasFatalFailure. The address set here replaces the empty one from SetUp.
void ResearchTest::StartServer(const std::string& script) {
    ASSERT_TRUE(qmk_test::StartSessionPeer(&peer_, script, record_));
    const std::string address = "127.0.0.1:" + std::to_string(peer_.port());
    ASSERT_EQ(Setting_SetString("Communication", "Internet Address", address.c_str()), 1);
}

std::vector<std::vector<qmk_test::Bytes>> ResearchTest::Record(int closed) {
    return qmk_test::ReadSessionRecord(record_, closed);
}

// Reads the record anew on each call and joins the connections in order, so the result no longer
// shows which connection sent a frame.
std::vector<qmk_test::Bytes> ResearchTest::FramesOfType(int closed, uint16_t type) {
    std::vector<qmk_test::Bytes> frames;
    for (const auto& connection : Record(closed)) {
        for (const auto& frame : connection) {
            if (TypeOf(frame) == type) frames.push_back(frame);
        }
    }
    return frames;
}

}  // namespace fd_test
