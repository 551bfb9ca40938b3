/*
 * Exercises the C-style text helpers: bounded copying, tokens, trimming, replacing, XML escaping,
 * version order, MD5, code page conversion, the volume serial and message pumping. Many cases run
 * a table of inputs through one function and compare exact results, with extra checks right at the
 * capacity limits. Several functions return pointers to storage of their own, so a result needed
 * after further calls is copied into a std::string, except where that storage is itself under
 * test. The pumping cases share two global counters, which HookGuard resets.
 */
#include "foundation/strings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/core/threads.h"

namespace {

// Makes a null result comparable and printable, since building a std::string from a null pointer
// is undefined behaviour.
std::string OrNull(const char* text) {
    return text == nullptr ? "(null)" : text;
}

TEST(Strings, CopyIsBoundedAndAlwaysTerminated) {
    char buf[4];
    // The filler makes a missing terminator or an unwritten tail visible; a zeroed buffer would
    // hide both.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(Str_Copy(buf, "abcdef", sizeof buf), buf);
    EXPECT_STREQ(buf, "abc");

    std::memset(buf, 'x', sizeof buf);
    Str_Copy(buf, "a", sizeof buf);
    // The explicit length of 4 compares the bytes behind the first terminator too, which
    // EXPECT_STREQ would not look at.
    EXPECT_EQ(std::string(buf, 4), std::string("a\0\0\0", 4)) << "the rest is zero-filled";

    Str_Copy(buf, nullptr, sizeof buf);
    EXPECT_STREQ(buf, "a") << "a null source leaves the destination";

    // The destination is the middle byte, so a terminator written at size - 1 without a check for
    // size 0 would land in guard[0].
    char guard[3] = {'g', 'g', 'g'};
    EXPECT_EQ(Str_Copy(guard + 1, "zz", 0), guard + 1);
    EXPECT_EQ(std::string(guard, 3), "ggg") << "size 0 writes nothing, not even before";
}

TEST(Strings, AppendIsBounded) {
    // The size is that of the whole destination, not the room left in it: "ab" plus "cdefgh" with
    // size 5 keeps four characters, "abcd", and the terminator.
    const struct {
        const char* name;
        const char* dest;
        const char* source;
        size_t size;
        const char* expected;
    } rows[] = {
        {"fits", "ab", "cd", 8, "abcd"},           {"cut", "ab", "cdefgh", 5, "abcd"},
        {"already full", "abc", "d", 4, "abc"},    {"null source", "ab", nullptr, 8, "ab"},
        {"empty destination", "", "xyz", 3, "xy"},
    };
    for (const auto& row : rows) {
        char buf[16] = {};
        std::strcpy(buf, row.dest);
        Str_Append(buf, row.source, row.size);
        EXPECT_STREQ(buf, row.expected) << row.name;
    }
    // With no terminator inside the four bytes, the search for the end of the text has to stop at
    // the given size. The last byte is then given up for the terminator, which costs the 'd'.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    Str_Append(unterminated, "e", sizeof unterminated);
    EXPECT_STREQ(unterminated, "abc") << "a terminator at size - 1 always";
}

TEST(Strings, Pad) {
    // The buffer must hold width + 1 bytes: width 5 works with 6 bytes and is refused with 5. A
    // text longer than the width is refused rather than cut, and a negative width is refused as
    // well.
    const struct {
        const char* text;
        int width;
        size_t buffer;
        const char* expected;  // null: refused with an empty buffer
    } rows[] = {
        {"ab", 5, 6, "ab..."}, {"abcde", 5, 6, "abcde"},   {"", 3, 4, "..."},
        {"ab", 5, 5, nullptr}, {"abcdef", 5, 16, nullptr}, {"ab", -1, 16, nullptr},
    };
    for (const auto& row : rows) {
        char buf[16];
        std::memset(buf, 'x', sizeof buf);
        const char* r = Str_Pad(row.text, '.', row.width, buf, row.buffer);
        EXPECT_EQ(OrNull(r), OrNull(row.expected)) << row.text << "/" << row.width;
        // On refusal the buffer must still hold a valid empty text, so a caller that ignores the
        // null result does not read the filler.
        if (row.expected == nullptr) {
            EXPECT_STREQ(buf, "");
        }
    }
}

TEST(Strings, NextTokenWalksAText) {
    const char* text = ",a,bc,,d";
    int pos = 0;
    std::string tokens;
    for (;;) {
        const char* token = Str_NextToken(text, &pos, ",;");
        if (token == nullptr) break;
        tokens += "[" + std::string(token) + "]";
        // Without this step the next call would start on the delimiter and return an empty token
        // again, and the loop would not end.
        ++pos;  // the caller steps over the delimiter
    }
    // Traced by position: 0 gives "" and steps to 1, "a" ends at 2, "bc" ends at 5, and the
    // delimiter at 6 gives "". The final "d" at 7 has no delimiter behind it, so the call returns
    // null and leaves the position there for Str_Rest.
    EXPECT_EQ(tokens, "[][a][bc][]");
    EXPECT_EQ(pos, 7) << "the last token has no delimiter after it";
    EXPECT_EQ(errno, ENOENT);
    EXPECT_STREQ(Str_Rest(text, &pos), "d");
    EXPECT_EQ(pos, 8);
}

TEST(Strings, NextTokenAtADelimiterGivesEmptyTokenAndKeepsPosition) {
    int pos = 0;
    EXPECT_STREQ(Str_NextToken("=value", &pos, "="), "");
    EXPECT_EQ(pos, 0);
}

TEST(Strings, TokenFunctionsRefuseBadPositionsAndLongTokens) {
    // A token may have up to 16384 characters; one more is refused, not cut.
    const std::string longest(16384, 'k');
    const std::string too_long(16385, 'k');
    const struct {
        const char* name;
        std::string text;
        int pos;
        bool ok;
    } rows[] = {
        {"negative position", "a,b", -1, false},
        {"beyond the end", "a,b", 4, false},
        {"longest token", longest + ",", 0, true},
        {"token too long", too_long + ",", 0, false},
    };
    for (const auto& row : rows) {
        int pos = row.pos;
        // Cleared for each row, so that an ENOENT left by the row before cannot satisfy the check
        // below.
        errno = 0;
        const char* token = Str_NextToken(row.text.c_str(), &pos, ",");
        EXPECT_EQ(token != nullptr, row.ok) << row.name;
        if (!row.ok) {
            EXPECT_EQ(errno, ENOENT) << row.name;
            // A refused call leaves the position as it was, so the caller can still use it, for
            // example to take the rest.
            EXPECT_EQ(pos, row.pos) << row.name;
        }
    }
    int pos = 0;
    // The same limit holds for spans: 16385 matching characters give null with the position
    // unmoved, while 16384 are returned and move it to their end.
    EXPECT_EQ(Str_SpanChars(too_long.c_str(), &pos, "k"), nullptr);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(std::string(Str_SpanChars(longest.c_str(), &pos, "k")), longest);
    EXPECT_EQ(pos, 16384);
    // 99 lies beyond the five characters of "short", so there is no rest to return.
    pos = 99;
    EXPECT_EQ(Str_Rest("short", &pos), nullptr);
    EXPECT_EQ(Str_NextToken(nullptr, &pos, ","), nullptr);
}

TEST(Strings, SpanChars) {
    int pos = 2;
    EXPECT_STREQ(Str_SpanChars("ab  \tcd", &pos, " \t"), "  \t");
    EXPECT_EQ(pos, 5);
    // The position now stands on 'c', which is not in the set. That gives an empty text rather
    // than null, so null stays reserved for refusals.
    EXPECT_STREQ(Str_SpanChars("ab  \tcd", &pos, " \t"), "");
    EXPECT_EQ(pos, 5);
}

TEST(Strings, CharacterSetTests) {
    EXPECT_EQ(Str_HasAnyOf("hello", "xyzo"), 1);
    EXPECT_EQ(Str_HasAnyOf("hello", "xyz"), 0);
    // An empty text contains none of the set, yet further down it counts as made up of the set
    // entirely. Callers that need at least one character must test for that themselves.
    EXPECT_EQ(Str_HasAnyOf("", "x"), 0);
    EXPECT_EQ(Str_IsAllOf("0123", "0123456789"), 1);
    EXPECT_EQ(Str_IsAllOf("01a3", "0123456789"), 0);
    EXPECT_EQ(Str_IsAllOf("", "0123456789"), 1);
    EXPECT_EQ(Str_LastChar("abc"), 'c');
    EXPECT_EQ(Str_LastChar(""), '\0');
}

TEST(Strings, EmailAddress) {
    const struct {
        const char* text;
        int expected;
    } rows[] = {
        {"a@b.cd", 1},       {"john.doe@example.com", 1},
        {"@b.cde", 0},       {"ab@c.d", 0},
        {"abc@defgh", 0},    {"a@.cd", 0},
        {"a@b.c", 0},        {"", 0},
        {"x.y@host.org", 1}, {"a@bc", 0},
    };
    for (const auto& row : rows) EXPECT_EQ(Str_IsEmailAddress(row.text), row.expected) << row.text;
}

TEST(Strings, RemoveAndTrim) {
    EXPECT_STREQ(Str_RemoveChars("1,234,567.00", ",."), "123456700");
    EXPECT_STREQ(Str_RemoveChars("abc", ""), "abc");

    // Tab, CR, LF and the byte 0xA0, the no-break space of the code page, are trimmed like blanks.
    // Blanks inside the text stay, as in "x y".
    const struct {
        const char* name;
        const char* text;
        const char* left;
        const char* right;
        const char* both;
    } rows[] = {
        {"three blanks", "   ", "", "", ""},
        {"tab and nbsp", "\tword\xA0", "word\xA0", "\tword", "word"},
        {"CR LF", "\r\n x y \r\n", "x y \r\n", "\r\n x y", "x y"},
        {"nothing to trim", "a b", "a b", "a b", "a b"},
        {"empty", "", "", "", ""},
    };
    for (const auto& row : rows) {
        EXPECT_STREQ(Str_TrimLeft(row.text), row.left) << row.name;
        EXPECT_STREQ(Str_TrimRight(row.text), row.right) << row.name;
        EXPECT_STREQ(Str_Trim(row.text), row.both) << row.name;
    }
    EXPECT_STREQ(Str_TrimRightChars("12.5000", "0"), "12.5");
    EXPECT_STREQ(Str_TrimRightChars("12.5000", ""), "12.5000");
}

TEST(Strings, TrimmersRefuseTextsBeyondCapacity) {
    // This text has exactly 16384 characters, the longest the trimmers take. One more gives null
    // and E2BIG instead of a shortened text.
    const std::string fits = std::string(16383, 'x') + " ";
    const std::string too_long(16385, 'x');
    EXPECT_EQ(std::string(Str_Trim(fits.c_str())), std::string(16383, 'x'));
    for (const char* (*trim)(const char*) : {Str_TrimLeft, Str_TrimRight, Str_Trim}) {
        errno = 0;
        EXPECT_EQ(trim(too_long.c_str()), nullptr);
        EXPECT_EQ(errno, E2BIG);
    }
}

TEST(Strings, TrimResultsLiveInSeparateBuffers) {
    const char* left = Str_TrimLeft("  left");
    const char* right = Str_TrimRight("right  ");
    // Read only after the second trimmer has run: with one buffer for both, left would now show
    // the other result.
    EXPECT_STREQ(left, "left");
    EXPECT_STREQ(right, "right");
}

TEST(Strings, ToUpperIsAsciiOnly) {
    // 0xE9 is a small accented letter in the code page and must come out unchanged, whatever the
    // locale says about it.
    EXPECT_STREQ(Str_ToUpper("abc xyz 09 \xE9"), "ABC XYZ 09 \xE9");
    const std::string big(100000, 'q');
    EXPECT_EQ(std::string(Str_ToUpper(big.c_str())), std::string(100000, 'Q'));
}

TEST(Strings, ReplaceAll) {
    // The search goes on behind each replacement: "aaa" becomes "b" plus the leftover "a", and
    // "ab" replaced by "abab" ends because the inserted text is not searched again. A null
    // replacement deletes the match, and an empty search text changes nothing.
    const struct {
        const char* text;
        const char* find;
        const char* replacement;
        const char* expected;
    } rows[] = {
        {"aaa", "aa", "b", "ba"},           {"a.b.c", ".", "::", "a::b::c"},
        {"abab", "ab", "abab", "abababab"}, {"none", "x", "y", "none"},
        {"cut", "u", nullptr, "ct"},        {"keep", "", "x", "keep"},
    };
    for (const auto& row : rows) {
        EXPECT_STREQ(Str_ReplaceAll(row.text, row.find, row.replacement), row.expected)
            << row.text << " " << row.find;
    }
    // The result doubles in length to 40000, so its storage has to be sized for the output rather
    // than the input.
    const std::string big(20000, 'x');
    EXPECT_EQ(std::string(Str_ReplaceAll(big.c_str(), "x", "yy")), std::string(40000, 'y'));
}

TEST(Strings, XmlEscape) {
    // The ampersand of an existing entity is escaped again; otherwise a text that literally
    // contains "&lt;" could not be told from an escaped '<'.
    EXPECT_STREQ(Str_XmlEscape("&lt;"), "&amp;lt;");
    EXPECT_STREQ(Str_XmlEscape("<a href='x'>\"A&B\"</a>"),
                 "&lt;a href=&apos;x&apos;&gt;&quot;A&amp;B&quot;&lt;/a&gt;");
    const std::string big(5000, '&');
    std::string expected;
    for (int i = 0; i < 5000; ++i) expected += "&amp;";
    EXPECT_EQ(std::string(Str_XmlEscape(big.c_str())), expected);
}

TEST(Strings, XmlUnescape) {
    // Decoded characters take part in further decoding. "&amp;amp;" becomes "&amp;" and then "&";
    // in "&#&#54;5;" the inner "&#54;" is '6', which completes "&#65;" and gives 'A'. A number
    // that is zero, too large or outside the code page stays as it was written.
    const struct {
        const char* name;
        const char* text;
        const char* expected;
    } rows[] = {
        {"ampersand", "A&amp;B", "A&B"},
        {"doubly escaped", "&amp;amp;", "&"},
        {"triply escaped", "x&amp;amp;amp;y", "x&y"},
        {"quote", "say &quot;hi&quot;", "say \"hi\""},
        {"escaped quote", "&amp;quot;", "\""},
        {"lt gt apos stay", "&lt;&gt;&apos;", "&lt;&gt;&apos;"},
        {"number", "&#65;&#066;", "AB"},
        {"number with text before ;", "&#65xyz;!", "A!"},
        {"byte above 127", "caf&#233;", "caf\xE9"},
        {"code point in the code page", "&#8364; &#8217;", "\x80 \x92"},
        {"code point outside the code page", "&#256;x", "&#256;x"},
        {"zero", "&#0;x", "&#0;x"},
        {"huge number", "&#99999999999999999999;x", "&#99999999999999999999;x"},
        {"hex form unchanged", "&#x;", "&#x;"},
        {"no number", "&#;", "&#;"},
        {"no semicolon", "&#65", "&#65"},
        {"number makes an ampersand", "&#38;amp;", "&"},
        {"number completes an earlier one", "&#&#54;5;", "A"},
        {"zeros then a new digit", "&#0&#54;5;", "A"},
        {"lone ampersands", "& && &#", "& && &#"},
        {"empty", "", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(std::string(Str_XmlUnescape(row.text)), row.expected) << row.name;
    }
}

TEST(Strings, XmlUnescapeUndoesEscape) {
    std::string all;
    // Starts at 1 because a zero byte would end the C string.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    const std::string escaped = Str_XmlEscape(all.c_str());
    std::string expected = all;
    // Unescape leaves these three alone by design.
    for (const auto& [ch, entity] :
         {std::pair<char, const char*>{'<', "&lt;"}, {'>', "&gt;"}, {'\'', "&apos;"}}) {
        // None of the entities contains one of the three characters, so each find hits the single
        // original one.
        expected.replace(expected.find(ch), 1, entity);
    }
    EXPECT_EQ(std::string(Str_XmlUnescape(escaped.c_str())), expected);
}

TEST(Strings, VersionComparisons) {
    // The two functions have opposite signs and differ on missing parts: for "7.1" and "7.1.0"
    // Str_CompareVersion sees equal versions, while Str_VersionOrder takes the shorter one as
    // older. Parts compare as numbers, so 7.10 is above 7.9.
    const struct {
        const char* a;
        const char* b;
        int compare;  // Str_CompareVersion: 1 when a is higher
        int order;    // Str_VersionOrder: 1 when a is older
    } rows[] = {
        {"7.10", "7.9", 1, -1},  {"7.9", "7.10", -1, 1}, {"7.1", "7.1.0", 0, 1},
        {"1.0.0", "1.0", 0, -1}, {"2.0", "2.0", 0, 0},   {"10.0", "9.99", 1, -1},
        {"", "", 0, 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Str_CompareVersion(row.a, row.b), row.compare) << row.a << " vs " << row.b;
        EXPECT_EQ(Str_VersionOrder(row.a, row.b), row.order) << row.a << " vs " << row.b;
    }
    EXPECT_EQ(Str_CompareVersion("Version 7.2 (build 5)", "v7.1.9"), 1) << "text before digits";
    EXPECT_EQ(Str_CompareVersion("no digits", "0.0"), 0);
    // The first part has 23 digits, more than a 64-bit integer can hold, and must still rank above
    // 1 instead of wrapping to some smaller value.
    EXPECT_EQ(Str_CompareVersion("99999999999999999999999.1", "1.1"), 1);
    // Only 128 characters count: the difference at 130 is not seen.
    const std::string a = "1." + std::string(126, '0') + "01";
    const std::string b = "1." + std::string(126, '0') + "02";
    EXPECT_EQ(Str_CompareVersion(a.c_str(), b.c_str()), 0);
    // A null version ranks as older than a given one, and two nulls are equal.
    EXPECT_EQ(Str_VersionOrder(nullptr, nullptr), 0);
    EXPECT_EQ(Str_VersionOrder(nullptr, "1"), 1);
    EXPECT_EQ(Str_VersionOrder("1", nullptr), -1);
}

TEST(Strings, VersionOrderLeavesTheCallersTextsAlone) {
    char a[] = "7.10.2";
    char b[] = "7.10.3";
    EXPECT_EQ(Str_VersionOrder(a, b), 1);
    EXPECT_STREQ(a, "7.10.2");
    EXPECT_STREQ(b, "7.10.3");
    // String literals live in read-only memory: writing there would crash.
    EXPECT_EQ(Str_VersionOrder("8.0", "7.99"), -1);
}

TEST(Strings, Md5MatchesRfc1321) {
    const struct {
        const char* text;
        const char* digest;
    } rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& row : rows) {
        EXPECT_STREQ(Str_Md5Hex(row.text, std::strlen(row.text)), row.digest) << row.text;
    }
    // Length, not the terminator, ends the data: "a\0b" differs from "a".
    EXPECT_STRNE(Str_Md5Hex("a\0b", 3), "0cc175b9c0f1b6a831c399e269772661");
    // A null pointer is accepted as empty data when the length is 0, giving the digest of "". With
    // any other length there is nothing to read, so the result is null.
    EXPECT_STREQ(Str_Md5Hex(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Str_Md5Hex(nullptr, 5), nullptr);
}

TEST(Strings, CodePageTexts) {
    // Byte 0x80 is the euro sign in Windows-1252, U+20AC, which takes three bytes in UTF-8.
    EXPECT_STREQ(Text_AnsiToUtf8("\x80"), "\xE2\x82\xAC");
    EXPECT_STREQ(Text_Utf8ToAnsi("\xE2\x82\xAC"), "\x80");
    // The Greek alpha has no place in the code page, and the final 0xC3 is a lead byte without its
    // continuation. Each becomes one '?'.
    EXPECT_STREQ(Text_Utf8ToAnsi("\xCE\xB1 \xC3"), "? ?");
    EXPECT_EQ(Text_AnsiToUtf8(nullptr), nullptr);
    EXPECT_EQ(Text_Utf8ToAnsi(nullptr), nullptr);
}

TEST(Strings, CodePageTextsBeyondTheOldBuffers) {
    // 100,000 euro signs need 300,000 bytes of UTF-8.
    const std::string ansi(100000, '\x80');
    const std::string utf8 = Text_AnsiToUtf8(ansi.c_str());
    ASSERT_EQ(utf8.size(), 300000u);
    // Looks at the last three bytes, where a sign cut in half at the end of a buffer would show.
    EXPECT_EQ(utf8.substr(299997), "\xE2\x82\xAC");
    EXPECT_EQ(std::string(Text_Utf8ToAnsi(utf8.c_str())), ansi);
}

TEST(Strings, VolumeSerialFromMachineId) {
    // The serial is made from the first eight hex digits, in upper case and without leading zeros:
    // "0123abcd" gives "123ABCD", and eight zeros give "0". With fewer than eight characters, or a
    // non-hex one among them such as the 'z' in the sixth row, the serial is empty.
    const struct {
        const char* id;
        const char* serial;
    } rows[] = {
        {"0123abcd4567ef0123456789abcdef01", "123ABCD"},
        {"ffffffff", "FFFFFFFF"},
        {"00000000aaaa", "0"},
        {"0000000a", "A"},
        {"0123abc", ""},
        {"0123abcz9999", ""},
        {"", ""},
    };
    for (const auto& row : rows) EXPECT_STREQ(Sys_FormatVolumeSerial(row.id), row.serial) << row.id;
    EXPECT_STREQ(Sys_FormatVolumeSerial(nullptr), "");
}

TEST(Strings, VolumeSerialOfThisMachineIsShortUpperHex) {
    const std::string serial = Sys_GetVolumeSerial("/");
    // The value depends on the machine and may be empty, so only its form is checked.
    EXPECT_LE(serial.size(), 8u);
    EXPECT_EQ(serial.find_first_not_of("0123456789ABCDEF"), std::string::npos) << serial;
    // A lone "0" is a valid serial; a leading zero is wrong only in a longer one.
    if (serial.size() > 1) {
        EXPECT_NE(serial[0], '0') << serial;
    }
}

// Global because the hook receives nothing but max_events and has no other place to leave its
// record.
int g_pumps = 0;
int g_last_max = 0;

void CountPump(int max_events) {
    ++g_pumps;
    g_last_max = max_events;
}

// Installs the counting hook for one scope with both counters at zero. The destructor puts default
// hooks in place, even after an early return, but does not bring back hooks that were set before
// it.
struct HookGuard {
    HookGuard() {
        g_pumps = 0;
        plat::UiHooks hooks;
        hooks.pump = CountPump;
        plat::SetUiHooks(hooks);
    }
    ~HookGuard() { plat::SetUiHooks(plat::UiHooks{}); }
};

TEST(Strings, PumpMessagesDispatchesUpTo200) {
    HookGuard guard;
    Sys_PumpMessages();
    EXPECT_EQ(g_pumps, 1);
    EXPECT_EQ(g_last_max, 200);
}

TEST(Strings, WaitPumpingWaitsWithoutSpinning) {
    HookGuard guard;
    // A steady clock is not moved by changes to the system time, which could otherwise falsify the
    // measured wait.
    const auto start = std::chrono::steady_clock::now();
    Sys_WaitPumping(60);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(60));
    // The upper limit is generous so that a busy machine does not fail the case; the pump count
    // below is what detects spinning.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_GE(g_pumps, 2) << "pumps while it waits";
    EXPECT_LE(g_pumps, 20) << "a busy spin would pump thousands of times";
}

}  // namespace
