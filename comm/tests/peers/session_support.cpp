/*
 * Helps session tests build expected messages, take recorded ones apart and set up the client
 * side. FrameOf turns a list of tagged items into wire bytes and ItemsOf reverses it, both with
 * the same big-endian helpers, while ReadSessionRecord supplies the frames to take apart.
 * SetUpSessionSettings must run before code that needs the identity and session; the program name
 * and version it sets are repeated in ExpectedLogOnItems, so the two have to change together.
 */
#include "comm/tests/peers/session_support.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "comm/mesg.h"
#include "comm/session.h"
#include "foundation/appl.h"
#include "foundation/os_version.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "testsupport/test_env.h"

namespace qmk_test {
namespace {

// Writes the highest byte first: 0x1234 in two bytes gives 12 34. Bits above the given width are
// dropped, so the caller keeps the value in range.
void PutBig(Bytes* out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Does no bounds check; callers make sure that pos + bytes lies within the input. More than four
// bytes would not fit the result.
uint32_t GetBig(const Bytes& in, size_t pos, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | in[pos + i];
    return value;
}

// Takes digits in pairs and ignores an odd last one: "0aff1" gives 0A FF. std::stoi throws on a
// pair that does not start with a hex digit.
Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

}  // namespace

std::string Hex(const Bytes& bytes) {
    std::string out;
    char buf[3];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

// Builds an 8-byte head (a zero, the body size in two bytes, five zeros) and a body of 8 zero
// bytes, the items and the end mark. One item with a 2-byte value makes a body of 8+2+4+2+2 = 18
// bytes and a frame of 26.
Bytes FrameOf(const Items& items) {
    Bytes body(8, 0);
    for (const auto& [tag, value] : items) {
        PutBig(&body, tag, 2);
        PutBig(&body, value.size(), 4);
        body.insert(body.end(), value.begin(), value.end());
    }
    // The end mark takes the place of a tag, so no item may use tag 0xFFFF.
    body.push_back(0xFF);
    body.push_back(0xFF);
    Bytes frame = {0};
    PutBig(&frame, body.size(), 2);
    frame.insert(frame.end(), 5, 0);
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

Items ItemsOf(const Bytes& frame) {
    Items items;
    size_t pos = 16;  // frame head and message header
    while (pos + 2 <= frame.size()) {
        const uint16_t tag = static_cast<uint16_t>(GetBig(frame, pos, 2));
        if (tag == 0xFFFF || pos + 6 > frame.size()) break;
        const uint32_t length = GetBig(frame, pos + 2, 4);
        // A value cut off by the end of the frame ends the reading; the complete items before it
        // are still returned.
        if (pos + 6 + length > frame.size()) break;
        items.emplace_back(tag,
                           Bytes(frame.begin() + static_cast<std::ptrdiff_t>(pos + 6),
                                 frame.begin() + static_cast<std::ptrdiff_t>(pos + 6 + length)));
        pos += 6 + length;
    }
    return items;
}

std::string TextOf(const Bytes& value) {
    std::string text(value.begin(), value.end());
    // Removes one terminating zero at most, the one TextValue adds; zeros further inside stay.
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

std::string Describe(const Items& items) {
    std::ostringstream out;
    for (const auto& [tag, value] : items) {
        out << "  " << tag << ": ";
        // Text is recognised by its last byte alone, so a number such as 256 (01 00) also prints
        // in quotes.
        if (!value.empty() && value.back() == 0) {
            out << '"' << TextOf(value) << '"';
        } else {
            out << Hex(value);
        }
        out << "\n";
    }
    return out.str();
}

Bytes TextValue(const std::string& text) {
    Bytes value(text.begin(), text.end());
    // The zero counts towards the item's length: "ACCT42" takes 7 bytes.
    value.push_back(0);
    return value;
}

Bytes ShortValue(uint16_t value) {
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

Items ExpectedLogOnItems(const std::string& account, uint16_t code, const std::string& user,
                         const char* method, const char* busy, const char* passthrough) {
    int major = 0;
    int minor = 0;
    // System version and volume serial are read from the running machine, so the expectation holds
    // wherever the tests run.
    Os_GetVersionNumbers(&major, &minor);
    Items items = {
        {0, ShortValue(1)},
        {1, ShortValue(1)},
        {4, TextValue(account)},
        {5, TextValue("Vestigal")},
        {7, ShortValue(code)},
        {18, TextValue(user)},
        {10, TextValue("tolvane32 24.1.0")},
        {11, TextValue("Linux " + std::to_string(major) + "." + std::to_string(minor))},
        {19, TextValue(method)},
        {21, TextValue(Sys_GetVolumeSerial("/"))},
    };
    // Null leaves the item out altogether, whereas an empty string would add an item holding just
    // the zero.
    if (busy) items.emplace_back(15, TextValue(busy));
    if (passthrough) items.emplace_back(24, TextValue(passthrough));
    return items;
}

// Rereads the record every 10 ms until enough connections are closed or 10 seconds have passed. On
// a timeout it returns what is there, so callers must check the counts.
std::vector<std::vector<Bytes>> ReadSessionRecord(const std::string& path, int closed_count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::vector<Bytes>> connections;
    for (;;) {
        // Each pass reads the file from the start; keeping the old result would duplicate
        // connections.
        connections.clear();
        int closed = 0;
        std::istringstream in(ReadFile(path));
        std::string line;
        while (std::getline(in, line)) {
            if (line == "CONNECT") {
                connections.emplace_back();
            } else if (line == "CLOSED") {
                ++closed;
            } else if (line.rfind("FRAME ", 0) == 0 && !connections.empty()) {
                connections.back().push_back(FromHex(line.substr(6)));
            }
        }
        if (closed >= closed_count || std::chrono::steady_clock::now() > until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return connections;
}

void SetUpSessionSettings(const std::string& program_dir) {
    // Drops the settings of an earlier test before the new set is created.
    Setting_FreeAll();
    Setting_Create();
    Appl_SetProgramFolder(program_dir.c_str());
    (void)Appl_SetIdentity(kApplEstate, "Estate Valuation", "tolvane32", "24.1.0", "24.1",
                           "Copyright", nullptr, "qmk", "Portfolio", nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr);
    SetEnterpriseUser(nullptr);
    (void)Setting_InstallDefaults("Communication", {{"Method", "Internet"},
                                                    {"Internet Address", ""},
                                                    {"Internet Address.1", ""},
                                                    {"Internet Secure Connection", "FALSE"},
                                                    {"Internet Secure IPv6", "FALSE"},
                                                    {"Internet Proxy Type", "None"},
                                                    {"Internet Proxy Auto (Secure)", "FALSE"},
                                                    {"Internet Proxy Type (Secure)", "None"},
                                                    {"Internet SSL Verify Host", "TRUE"},
                                                    {"Internet SSL Verify Peer", "TRUE"}});
    (void)Setting_InstallDefaults("Privacy", {{"Send User", "TRUE"}, {"User Name", ""}});
    (void)Talk_SetSession("ACCT42", 3, nullptr, nullptr);
}

void SetEnterpriseUser(const char* id) {
    // The identity keeps a user once stored: an empty id stands for none.
    Appl_SetEnterpriseUser(id ? id : "");
}

// Returns the result of Talk_Write, or -100 if the message could not be created or filled. The
// message stays owned here and is destroyed on either path.
int WriteRequest(const char* symbol) {
    Mesg* m = nullptr;
    if (!Mesg_Create(&m)) return -100;
    int rc = -100;
    if (Mesg_PutShort(m, MESG_TAG_VERSION, 1) &&
        Mesg_PutShort(m, MESG_TAG_TYPE, MESG_TYPE_REQ_SYMBOL) &&
        Mesg_PutString(m, MESG_TAG_SYMBOL, symbol)) {
        rc = Talk_Write(m);
    }
    Mesg_Destroy(m);
    return rc;
}

void RecordingSink::ShowLevel(const ProgressLevel& level) {
    // Only repeats in a row are merged: A, A, B, A is kept as A, B, A.
    if (texts_.empty() || texts_.back() != level.text) texts_.push_back(level.text);
}

}  // namespace qmk_test
