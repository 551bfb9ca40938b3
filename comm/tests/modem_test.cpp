/*
 * Checks the serial link protocol from its checksum upwards, then the modem side around it. Frames
 * are built with the library's own builder, pinned by golden bytes, and fed to a receiver in
 * whole, split or damaged form; the receiver keeps its state between calls while the result
 * collects data, answers and counters. The later tests cover the translation of TAPI error codes
 * into status and text, the listing of serial ports from a folder that stands in for the system's,
 * and the refusals of the modem client call. That folder setting outlives a single call, so the
 * fixture resets it after each test.
 */
#include "comm/modem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "comm/connection.h"
#include "foundation/list.h"
#include "foundation/status.h"
#include "testsupport/test_env.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The trailing space is removed so that the output can be compared directly with the spaced
// literals in the tests. The check for empty output matters because pop_back on an empty string is
// undefined.
std::string Hex(const Bytes& bytes) {
    std::string out;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// The builder appends to the vector it is given and returns 0 on success, so a fresh vector yields
// exactly one frame.
Bytes Frame(uint8_t kind, uint8_t sequence, const std::string& data) {
    Bytes out;
    EXPECT_EQ(Link_BuildFrame(kind, sequence, data.data(), data.size(), &out), 0);
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The CRC starts at 0, so an empty input and any run of zero bytes both give 0: leading zeros
// leave no trace in it. The last row is the first eight bytes of an acknowledgement, and its
// result 34F2 is the head CRC that closes that frame in the golden bytes.
TEST(Crc16, CheckValuesOfTheXmodemVariant) {
    // Values from a bitwise CRC-16/XMODEM, independent of the table under test.
    const struct {
        const char* name;
        Bytes data;
        uint16_t crc;
    } rows[] = {
        {"standard check string", Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0x31C3},
        {"no data", Bytes{}, 0x0000},
        {"one letter", Bytes{'A'}, 0x58E5},
        {"250 zero bytes", Bytes(250, 0x00), 0x0000},
        {"250 bytes FF", Bytes(250, 0xFF), 0x9314},
        {"ack head of sequence 5", Bytes{0x7F, 0x7F, 0x01, 0x01, 0x05, 0x00, 0x00, 0x00}, 0x34F2},
    };
    for (const auto& row : rows) {
        const uint16_t got = Crc16_Xmodem(row.data.data(), row.data.size());
        EXPECT_EQ(got, row.crc) << row.name << ": computed " << std::hex << got << ", expected "
                                << row.crc;
    }
    // Byte by byte gives the same as the whole.
    uint16_t crc = 0;
    // The running value is fed back in for each byte, starting from 0, which is how a caller can
    // checksum data that arrives in pieces.
    for (char c : std::string("123456789")) crc = Crc16_Update(crc, static_cast<uint8_t>(c));
    EXPECT_EQ(crc, 0x31C3);
}

// A head is ten bytes: the marker 7F 7F 01, kind, sequence, data length, data CRC and head CRC,
// both CRCs high byte first. In the second row 03 is the length of "abc", 9D D6 its CRC, and BE BA
// the CRC over the eight bytes before it. The data follows the head.
TEST(LinkFrame, GoldenBytes) {
    const struct {
        const char* name;
        uint8_t kind;
        uint8_t sequence;
        std::string data;
        const char* bytes;
    } rows[] = {
        {"empty acknowledgement of sequence 5", kLinkAck, 5, "", "7F 7F 01 01 05 00 00 00 34 F2"},
        {"data frame abc, sequence 0", kLinkData, 0, "abc",
         "7F 7F 01 00 00 03 9D D6 BE BA 61 62 63"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Hex(Frame(row.kind, row.sequence, row.data)), row.bytes) << row.name;
    }
}

// Data is limited to 250 bytes, the kind must be a known one, and a null pointer is refused when
// the length is not 0. The byte already in the output shows that the builder appends, and that a
// refusal leaves the earlier contents untouched.
TEST(LinkFrame, BuildRefusesWhatAHeadCannotCarry) {
    Bytes out = {0xAA};
    const std::string big(251, 'x');
    EXPECT_EQ(Link_BuildFrame(kLinkData, 1, big.data(), big.size(), &out), kStatusBadArgument);
    EXPECT_EQ(Link_BuildFrame(3, 1, nullptr, 0, &out), kStatusBadArgument);
    EXPECT_EQ(Link_BuildFrame(kLinkData, 1, nullptr, 4, &out), kStatusBadArgument);
    EXPECT_EQ(out, Bytes{0xAA}) << "nothing appended on refusal";
    const std::string full(250, 'y');
    EXPECT_EQ(Link_BuildFrame(kLinkData, 1, full.data(), full.size(), &out), 0);
    // One byte from before, the head and 250 bytes of data: the limit itself is still allowed.
    EXPECT_EQ(out.size(), 1 + kLinkHeadSize + 250);
}

TEST(LinkFrame, ParseHeadChecksMarkerCrcAndLength) {
    const Bytes good = Frame(kLinkData, 9, "hello");
    LinkHead head;
    ASSERT_EQ(Link_ParseHead(good.data(), &head), 0);
    EXPECT_EQ(head.kind, kLinkData);
    EXPECT_EQ(head.sequence, 9);
    EXPECT_EQ(head.length, 5);
    EXPECT_EQ(head.data_crc, Crc16_Xmodem("hello", 5));

    // A length byte over 250 with a head CRC that matches it is refused all the same.
    Bytes long_head = {0x7F, 0x7F, 0x01, 0x00, 0x01, 0xFB, 0x00, 0x00};
    // The head CRC covers the first eight bytes. It is computed here over the oversized length
    // 0xFB, which is 251, so that the length rule alone can refuse this head.
    const uint16_t crc = Crc16_Xmodem(long_head.data(), 8);
    long_head.push_back(static_cast<uint8_t>(crc >> 8));
    long_head.push_back(static_cast<uint8_t>(crc));
    const struct {
        const char* name;
        Bytes head;
    } bad[] = {
        {"length 251", long_head},
        {"marker byte changed",
         [&] {
             Bytes b = good;
             b[2] = 0x02;
             return b;
         }()},
        {"sequence changed under the CRC",
         [&] {
             Bytes b = good;
             // The CRC bytes stay as they were, so they no longer match the changed sequence
             // number.
             b[4] ^= 0x01;
             return b;
         }()},
        {"head CRC changed",
         [&] {
             Bytes b = good;
             b[9] ^= 0x80;
             return b;
         }()},
    };
    for (const auto& row : bad) {
        EXPECT_EQ(Link_ParseHead(row.head.data(), &head), kStatusBadFormat) << row.name;
    }
}

// A repeated sequence number is acknowledged again but its data is not delivered again, so a
// sender that missed the first acknowledgement can go on without the text appearing twice. Four
// frames therefore give four answers but only three pieces of data.
TEST(LinkReceive, DataIsAcknowledgedAndDeliveredOnce) {
    LinkReceiver rx;
    LinkResult result;
    const Bytes stream = Join({Frame(kLinkData, 0, "first"), Frame(kLinkData, 1, "second"),
                               Frame(kLinkData, 1, "second"), Frame(kLinkData, 2, "third")});
    // Byte by byte, as a serial line may hand them over.
    for (uint8_t b : stream) Link_Receive(&rx, &b, 1, &result);
    EXPECT_EQ(Text(result.data), "firstsecondthird");
    EXPECT_EQ(result.duplicates, 1);
    EXPECT_EQ(result.damaged, 0);
    EXPECT_EQ(Hex(result.answers), Hex(Join({Frame(kLinkAck, 0, ""), Frame(kLinkAck, 1, ""),
                                             Frame(kLinkAck, 1, ""), Frame(kLinkAck, 2, "")})));
    EXPECT_EQ(rx.last_sequence, 2);
    EXPECT_TRUE(rx.pending.empty());
}

// Each kind of damage must cost one repeat request and count as one damaged frame, however many
// bytes are thrown away before the next marker. The undamaged frame follows in the same call, so
// this also shows that the receiver finds its way back into step.
TEST(LinkReceive, DamagedFramesAreDiscardedAndAnsweredWithARepeatRequest) {
    const Bytes good = Frame(kLinkData, 7, "payload");
    Bytes bad_data = good;
    bad_data.back() ^= 0x20;
    Bytes bad_head = good;
    // Byte 6 belongs to the data CRC, which the head CRC covers, so the head is rejected before
    // the data is looked at.
    bad_head[6] ^= 0x01;
    Bytes too_long = {0x7F, 0x7F, 0x01, 0x00, 0x07, 0xFF, 0x00, 0x00};
    const uint16_t crc = Crc16_Xmodem(too_long.data(), 8);
    too_long.push_back(static_cast<uint8_t>(crc >> 8));
    too_long.push_back(static_cast<uint8_t>(crc));
    // The head claims 255 bytes and carries a matching CRC, and the filler really has that length.
    // It contains no marker byte, so the search for the next frame runs on to the good one.
    too_long.resize(too_long.size() + 255, 'z');

    const struct {
        const char* name;
        Bytes damaged;
    } rows[] = {
        {"data CRC mismatch", bad_data},
        {"head CRC mismatch", bad_head},
        {"length byte 255", too_long},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LinkReceiver rx;
        // With 6 as the last sequence taken, 7 is the one expected, and 7 is the number the repeat
        // request must carry.
        rx.last_sequence = 6;
        LinkResult result;
        const Bytes stream = Join({row.damaged, good});
        Link_Receive(&rx, stream.data(), stream.size(), &result);
        EXPECT_EQ(result.damaged, 1);
        // The repeat request names the frame expected next; the frame sent again is taken.
        EXPECT_EQ(Hex(result.answers),
                  Hex(Join({Frame(kLinkRepeat, 7, ""), Frame(kLinkAck, 7, "")})));
        EXPECT_EQ(Text(result.data), "payload");
    }
}

// Acknowledgements and repeat requests are recorded in the result and get no answer. A frame of
// unknown kind with a valid head is counted as skipped, not damaged. Only the data frame at the
// end produces an answer.
TEST(LinkReceive, NoiseOtherKindsAndSplitMarkers) {
    LinkReceiver rx;
    LinkResult result;
    Bytes unknown_kind = {0x7F, 0x7F, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00};
    const uint16_t crc = Crc16_Xmodem(unknown_kind.data(), 8);
    unknown_kind.push_back(static_cast<uint8_t>(crc >> 8));
    unknown_kind.push_back(static_cast<uint8_t>(crc));
    const Bytes stream =
        Join({Bytes{'R', 'e', 'a', 'd', 'y', '\r', '\n', 0x7F}, Frame(kLinkAck, 3, ""),
              Frame(kLinkRepeat, 4, ""), unknown_kind, Frame(kLinkData, 0, "x")});
    // Split in the middle of every marker.
    size_t pos = 0;
    // These pieces end at offsets 8, 9, 11, 31 and 36 of the 49 bytes: behind the stray 7F, twice
    // around the first marker, and twice inside the unknown frame. The call after the loop passes
    // the remainder.
    for (size_t piece : {8u, 1u, 2u, 20u, 5u}) {
        const size_t n = std::min(piece, stream.size() - pos);
        Link_Receive(&rx, stream.data() + pos, n, &result);
        pos += n;
    }
    Link_Receive(&rx, stream.data() + pos, stream.size() - pos, &result);
    EXPECT_EQ(result.acks, Bytes{3});
    EXPECT_EQ(result.repeat_requests, 1);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(result.damaged, 0) << "line noise before a marker is no damaged frame";
    EXPECT_EQ(Text(result.data), "x");
    EXPECT_EQ(Hex(result.answers), Hex(Frame(kLinkAck, 0, "")));
}

// Neither data nor an answer may appear before the data CRC can be checked, which needs the last
// of the 260 bytes. An early acknowledgement would confirm a frame that might still prove damaged.
TEST(LinkReceive, AFrameCutShortWaitsForTheRest) {
    LinkReceiver rx;
    LinkResult result;
    const Bytes frame = Frame(kLinkData, 1, std::string(250, 'q'));
    Link_Receive(&rx, frame.data(), frame.size() - 1, &result);
    EXPECT_TRUE(result.data.empty());
    EXPECT_TRUE(result.answers.empty());
    Link_Receive(&rx, frame.data() + frame.size() - 1, 1, &result);
    EXPECT_EQ(result.data.size(), 250u);
}

// Known codes map to fixed texts, and others fall back to the code as eight upper-case hex digits.
// The text is stored as the application error message, so it has to be read before another error
// replaces it.
TEST(ModemTapi, ErrorTexts) {
    const struct {
        uint32_t code;
        int status;
        const char* text;
    } rows[] = {
        {0x80000005, -2, "The modem is currently unavailable"},
        {0x8000000E, -2, "Incomplete Dialing Properties"},
        {0x80000010, -2, "Invalid phone number"},
        {0x80000016, -2, "Invalid bearer mode"},
        {0x8000001E, -2, "Invalid card"},
        {0x8000002D, -2, "Invalid allocate"},
        {0x80000042, -2, "No modems found"},
        {0x80000043, -2, "No modem drivers found"},
        {0x80000048, -2, "Operation failed"},
        {0x8000004B, -2, "The modem is currently in use by another application"},
        {0x80000052, -2, "TAPI is reinitializing"},
        {0x80000056, -2, "Multiple instances"},
        {0x80000001, -2, "TAPI Error 80000001"},
        {0x8000ABCD, -2, "TAPI Error 8000ABCD"},
    };
    for (const auto& row : rows) {
        // A known earlier message makes sure the text checked below was set by this call and not
        // left over from the previous row.
        Status_SetMessage("before");
        EXPECT_EQ(Modem_TapiError(row.code), row.status) << std::hex << row.code;
        EXPECT_STREQ(Status_GetText(kStatusAppError), row.text) << std::hex << row.code;
    }
    // Success and the out-of-memory code have results of their own and must not overwrite the
    // stored message.
    Status_SetMessage("kept");
    EXPECT_EQ(Modem_TapiError(0), 0);
    EXPECT_EQ(Modem_TapiError(0x80000044), kStatusNoMemory);
    EXPECT_STREQ(Status_GetText(kStatusAppError), "kept");
}

// Imitates the system's folder of tty devices in a temporary directory: one subfolder per port,
// with an optional file named type inside. The tests therefore do not depend on the hardware of
// the machine they run on.
class ModemListTest : public testing::Test {
protected:
    void SetUp() override { folder_ = qmk_test::MakeTempDir("ttyclass"); }
    // The class folder is a setting shared by the whole process, so it is reset here to keep the
    // temporary path from reaching later tests.
    void TearDown() override { Modem_SetClassFolder(nullptr); }

    // Leaving out the type creates the port folder without a type file, which is different from a
    // port whose type is 0.
    void AddPort(const std::string& name, const char* type = nullptr) {
        const std::string dir = folder_ + "/" + name;
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0) << dir;
        if (type) qmk_test::WriteFile(dir + "/type", type);
    }

    std::vector<std::string> Listed() {
        List* list = nullptr;
        EXPECT_TRUE(List_Create(&list));
        std::vector<std::string> names;
        EXPECT_EQ(Modem_List(list), 0);
        void* p = nullptr;
        if (List_First(list, &p)) {
            // List_First already delivers an entry, so the loop handles it before asking for the
            // next. The names are copied into strings because the list is freed before they are
            // returned.
            do names.push_back(static_cast<const char*>(p));
            while (List_Next(list, &p));
        }
        List_Free(&list);
        return names;
    }

    std::string folder_;
};

// USB and ACM ports are listed by name alone, while a ttyS port also needs a type other than 0.
// Names without a number after the prefix are left out. The order goes by prefix and then by
// numeric value, so ttyS2 comes before ttyS10, which a plain text sort would reverse.
TEST_F(ModemListTest, UsbModemsAndSerialPortsWithAUart) {
    AddPort("ttyS0", "4\n");
    AddPort("ttyS1", "0\n");  // a port without hardware
    AddPort("ttyS10", "4\n");
    AddPort("ttyS2", "4\n");
    AddPort("ttyS3");  // no type at all
    AddPort("ttyUSB0");
    AddPort("ttyACM1");
    AddPort("ttyACM0");
    AddPort("tty0");
    AddPort("ttySx");
    AddPort("console");
    Modem_SetClassFolder(folder_.c_str());
    const std::vector<std::string> expected = {"/dev/ttyACM0", "/dev/ttyACM1", "/dev/ttyS0",
                                               "/dev/ttyS2",   "/dev/ttyS10",  "/dev/ttyUSB0"};
    EXPECT_EQ(Listed(), expected);
}

// An empty folder is a successful listing with no entries, whereas a folder that cannot be read is
// an error and leaves the list empty. Callers can therefore tell having no modems from being
// unable to look.
TEST_F(ModemListTest, NoneAndUnreadable) {
    Modem_SetClassFolder(folder_.c_str());
    EXPECT_TRUE(Listed().empty());
    Modem_SetClassFolder((folder_ + "/missing").c_str());
    List* list = nullptr;
    ASSERT_TRUE(List_Create(&list));
    EXPECT_EQ(Modem_List(list), kStatusSystemError);
    EXPECT_EQ(List_Count(list), 0);
    List_Free(&list);
    EXPECT_EQ(Modem_List(nullptr), kStatusBadArgument);
}

// The call ends in an error for every row, even for a modem that is listed, where the status is a
// dropped link. With a single port present, position 0 is valid and 1 is already past the end. The
// row with parity E and 7 data bits gets as far as the position check, so those settings are
// accepted.
TEST_F(ModemListTest, AModemClientNeverOpens) {
    AddPort("ttyACM0");
    Modem_SetClassFolder(folder_.c_str());
    // Starting from a non-null value shows that a failing call clears the handle, so a caller is
    // not left holding a stale pointer.
    SockHandle* handle = reinterpret_cast<SockHandle*>(0x1);
    const struct {
        const char* name;
        int position;
        char parity;
        int data_bits;
        const char* number;
        int status;
        const char* detail;
    } rows[] = {
        {"no number", 0, 'N', 8, "", kStatusBadArgument, nullptr},
        {"null number", 0, 'N', 8, nullptr, kStatusBadArgument, nullptr},
        {"parity letter", 0, 'X', 8, "5551234", kStatusBadArgument, nullptr},
        {"data bits", 0, 'N', 9, "5551234", kStatusBadArgument, nullptr},
        {"position past the list", 1, 'N', 8, "5551234", kStatusAppError, "No modem at position 1"},
        {"negative position", -1, 'E', 7, "5551234", kStatusAppError, "No modem at position -1"},
        {"a listed modem: no link", 0, 'N', 8, "5551234", kStatusLinkDropped, nullptr},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Talk_CreateModemClient(&handle, row.position, row.parity, row.data_bits, 1,
                                         row.number, "", ""),
                  row.status)
            << row.name;
        EXPECT_EQ(handle, nullptr) << row.name;
        // Only the position errors set a message of their own; the other rows are told apart by
        // status alone.
        if (row.detail) {
            EXPECT_STREQ(Status_GetText(kStatusAppError), row.detail) << row.name;
        }
    }
}

}  // namespace
