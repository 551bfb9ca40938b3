// Shared by the research tests: fendral32's identity and settings on a private folder, the
// scripted message server, the boxes the session would show, and the month's bill file.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "comm/tests/peers/session_support.h"
#include "comm/tests/peers/test_peers.h"
#include "foundation/bill_record.h"

namespace fd_test {

// One box: its sink kind (1 information, 2 error) and text.
using Box = std::pair<int, std::string>;

// The boxes reported since the last Take (the fixture's sink records them).
std::vector<Box> TakeBoxes();

// The frame bytes of a research request, written out from the wire format alone.
qmk_test::Bytes SearchFrame(const std::string& text);
qmk_test::Bytes DetailsFrame(uint32_t number);
qmk_test::Bytes ActionsFrame(const std::string& identifier, const std::string& name);

// The records of this month's research bill file in the fixture's billing folder.
std::vector<std::unique_ptr<BillRecord, BillRecordFree>> ReadBills(const std::string& folder);
// Every record of one bill file (of any product), read by the bill file reader.
std::vector<std::unique_ptr<BillRecord, BillRecordFree>> ReadBillFile(const std::string& path);

class ResearchTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the scripted server ("|" between the connections' scripts) and points the
    // settings at it.
    void StartServer(const std::string& script);
    // The recorded frames of each connection, once closed connections have ended.
    std::vector<std::vector<qmk_test::Bytes>> Record(int closed);
    // The frames of every connection whose message type is type, in order.
    std::vector<qmk_test::Bytes> FramesOfType(int closed, uint16_t type);

    std::string dir_;
    std::string bills_;
    std::string record_;
    qmk_test::PeerProcess peer_;
    qmk_test::RecordingSink progress_;
};

}  // namespace fd_test
