/*
 * Checks the conversion between code page 1252 and UTF-8 in both directions. Assigned bytes are
 * compared with iconv's answers, while unassigned bytes, malformed UTF-8 and single code points
 * are compared with fixed expectations. Converted strings are mostly compared as hex text, so that
 * a failure prints readable bytes. The loops start at byte 1, so NUL is not part of them.
 */
#include "platform/core/encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <string>

namespace {

// These five holes are why the loop over 1 to 255 checks 255 - 5 = 250 bytes.
bool IsUnassigned(int byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// glibc's own code page 1252 converter, an independent oracle.
std::string Iconv(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return "<no iconv>";
    std::string input = in;
    char out[64] = {};
    char* src = input.data();
    size_t src_left = input.size();
    char* dst = out;
    size_t dst_left = sizeof out;
    // iconv advances both pointers and lowers both counts, so the output length is the buffer size
    // minus what is left: for the euro sign 64 - 61 = 3 bytes.
    const size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return "<refused>";
    return std::string(out, sizeof out - dst_left);
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended, which would
    // print FFFFFF80 instead of 80 and overrun the four-byte buffer's room.
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

TEST(Encoding, EveryAssignedByteMatchesIconvBothWays) {
    int checked = 0;
    for (int byte = 1; byte < 256; ++byte) {
        if (IsUnassigned(byte)) continue;
        const std::string ansi(1, static_cast<char>(byte));
        const std::string expected = Iconv("UTF-8", "CP1252", ansi);
        const std::string utf8 = plat::AnsiToUtf8(ansi);
        EXPECT_EQ(Hex(utf8), Hex(expected)) << "byte " << byte;
        // The way back starts from iconv's text, not from our own result, so an error in one
        // direction cannot hide one in the other.
        EXPECT_EQ(Hex(plat::Utf8ToAnsi(expected)), Hex(Iconv("CP1252", "UTF-8", expected)))
            << "byte " << byte;
        ++checked;
    }
    EXPECT_EQ(checked, 250);
}

TEST(Encoding, UnassignedBytesMapToTheSameCodePointAndBack) {
    for (int byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        const std::string ansi(1, static_cast<char>(byte));
        const std::string utf8 = plat::AnsiToUtf8(ansi);
        // U+0080 to U+00BF are encoded as C2 followed by the byte itself, so 0x81 becomes C2 81.
        const std::string expected{static_cast<char>(0xC2), static_cast<char>(byte)};
        EXPECT_EQ(Hex(utf8), Hex(expected)) << byte;
        EXPECT_EQ(Hex(plat::Utf8ToAnsi(utf8)), Hex(ansi)) << byte;
    }
}

TEST(Encoding, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
    EXPECT_EQ(plat::Utf8ToAnsi(plat::AnsiToUtf8(all)), all);
}

// A well-formed character without a place in the code page gives one '?', however long it is, but
// malformed input gives one '?' per rejected byte: the emoji yields one, the cut-off E2 82 two.
// Decoding resumes at the next byte, so the '(' after a lone C3 survives.
TEST(Encoding, Utf8OutsideTheCodePageOrMalformed) {
    const struct {
        const char* name;
        std::string utf8;
        std::string ansi;
    } rows[] = {
        {"euro", "\xE2\x82\xAC", "\x80"},
        {"e acute", "caf\xC3\xA9", "caf\xE9"},
        {"nbsp", "\xC2\xA0", "\xA0"},
        {"right quote", "\xE2\x80\x99", "\x92"},
        {"C1 control not in the table", "\xC2\x80", "?"},
        {"greek alpha", "\xCE\xB1", "?"},
        {"four-byte emoji", "\xF0\x9F\x98\x80!", "?!"},
        {"stray continuation", "a\x80z", "a?z"},
        {"cut-off two-byte", "x\xC3", "x?"},
        {"cut-off then ASCII", "\xC3(", "?("},
        {"cut-off three-byte", "\xE2\x82", "??"},
        {"overlong NUL", "\xC0\x80", "??"},
        {"overlong slash", "\xE0\x80\xAF", "???"},
        {"surrogate", "\xED\xA0\x80", "???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", "?????"},
        {"byte FF", "\xFF", "?"},
        {"empty", "", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Hex(plat::Utf8ToAnsi(row.utf8)), Hex(row.ansi)) << row.name;
    }
}

TEST(Encoding, CodePointLookups) {
    EXPECT_EQ(plat::AnsiToCodePoint(0x80), U'\u20AC');
    EXPECT_EQ(plat::AnsiToCodePoint(0x9F), U'\u0178');
    EXPECT_EQ(plat::AnsiToCodePoint(0xFF), U'\u00FF');
    EXPECT_EQ(plat::CodePointToAnsi(U'\u0178'), 0x9F);
    EXPECT_EQ(plat::CodePointToAnsi(U'\u2122'), 0x99);
    // The argument is a code point, not a byte: byte 0x80 is the euro sign, so U+0080 has no byte
    // of its own.
    EXPECT_EQ(plat::CodePointToAnsi(0x80), -1);
    EXPECT_EQ(plat::CodePointToAnsi(0x100), -1);
}

}  // namespace
