// qmkdev mesg: shows protocol messages.
//   mesg decode HEX   one line "header<TAB>8<TAB>hex", then "tag<TAB>length<TAB>value" per item
//                     and the end tag; a value that is one printable text and its NUL shows
//                     as that text, any other value as hex.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "comm/mesg.h"
#include "tools/qmkdev/command.h"

namespace {

// Blanks and colons are dropped before pairing, so "0a:0b 0c" and "0a0b0c" give the same three
// bytes. An odd count of digits fails before anything is stored, but a bad pair leaves the bytes
// ahead of it in out. Empty text succeeds with no bytes.
bool ParseHex(const std::string& text, std::vector<uint8_t>* out) {
    std::string digits;
    for (char c : text) {
        if (c == ' ' || c == ':') continue;
        digits += c;
    }
    if (digits.size() % 2 != 0) return false;
    for (size_t i = 0; i < digits.size(); i += 2) {
        // Both characters are tested first because sscanf alone would take a pair such as "+5" or
        // " 5". The casts matter because isxdigit is undefined for a negative char.
        if (!std::isxdigit(static_cast<unsigned char>(digits[i])) ||
            !std::isxdigit(static_cast<unsigned char>(digits[i + 1]))) {
            return false;
        }
        unsigned value = 0;
        if (std::sscanf(digits.c_str() + i, "%2x", &value) != 1) return false;
        out->push_back(static_cast<uint8_t>(value));
    }
    return true;
}

std::string Hex(const uint8_t* bytes, uint32_t length) {
    std::string out;
    char buf[3];
    for (uint32_t i = 0; i < length; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
        out += buf;
    }
    return out;
}

std::string ShowValue(const uint8_t* value, uint32_t length) {
    // The last byte must be the NUL, and a NUL earlier in the value fails the 0x20 test and gives
    // hex. Tabs and line ends fail it too, so a value shown as text cannot split its column or
    // line. Bytes from 0x80 up pass as text. A value of one NUL alone shows as an empty column.
    bool text = length > 0 && value[length - 1] == 0;
    for (uint32_t i = 0; text && i + 1 < length; ++i) {
        if (value[i] < 0x20 || value[i] == 0x7F) text = false;
    }
    if (text) return std::string(reinterpret_cast<const char*>(value), length - 1);
    return Hex(value, length);
}

int Decode(const std::string& hex) {
    std::vector<uint8_t> bytes;
    if (!ParseHex(hex, &bytes)) return Qmkdev_Fail("not a hex text: " + hex);
    Mesg* m = nullptr;
    if (!Mesg_CreateFromBuffer(&m, bytes.data(), static_cast<uint32_t>(bytes.size()))) {
        return Qmkdev_Fail("out of memory");
    }
    const uint8_t* buffer = nullptr;
    uint32_t used = 0;
    (void)Mesg_GetBuffer(m, &buffer, &used);
    std::printf("header\t8\t%s\n", Hex(buffer, 8).c_str());
    if (!Mesg_FirstItem(m)) std::printf("# header byte 0 is not 0: no items\n");
    for (MesgItem it = Mesg_FirstItem(m); it; it = Mesg_NextItem(it)) {
        const uint32_t length = Mesg_ItemLength(it);
        std::printf("%u\t%u\t%s\n", static_cast<unsigned>(Mesg_ItemTag(it)), length,
                    ShowValue(Mesg_ItemValue(it), length).c_str());
    }
    Mesg_Destroy(m);
    return 0;
}

int MesgCommand(const QmkdevArgs& args) {
    if (args.size() == 2 && args[0] == "decode") return Decode(args[1]);
    return Qmkdev_Fail("usage: mesg decode HEX");
}

const QmkdevRegistrar registrar("mesg", "  mesg decode HEX\n", MesgCommand);

}  // namespace
