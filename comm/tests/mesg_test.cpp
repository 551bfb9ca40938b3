/*
 * Checks the message buffer both through its calls and byte for byte. The expected bytes are
 * assembled by small helpers: an eight-byte header, items made of a two-byte tag, a four-byte
 * length and the value, high byte first, then the end tag FF FF, which has no length. Messages are
 * either built with puts or created from raw bytes, then read back with the getters, the item walk
 * or a copy of the whole buffer. Malformed input is fed in the same way, to pin down how much of
 * it a message keeps. A closing random test compares long runs of puts with a plain ordered list.
 */
#include "comm/mesg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Creation is checked with EXPECT because gtest's ASSERT macros return without a value and so
// cannot be used in a function that returns one. The raw pointer goes straight into a MesgPtr, so
// a test that stops early at a failed ASSERT does not leave the message behind.
MesgPtr NewMesg() {
    Mesg* m = nullptr;
    EXPECT_EQ(Mesg_Create(&m), 1);
    return MesgPtr(m);
}

// Success is expected for whatever bytes are passed, including damaged and empty ones: creation
// drops what it cannot use instead of failing. Tests of bad input therefore look at what was kept,
// not at the status.
MesgPtr FromBytes(const Bytes& bytes) {
    Mesg* m = nullptr;
    EXPECT_EQ(Mesg_CreateFromBuffer(&m, bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    return MesgPtr(m);
}

// Returns a copy, so the result stays comparable after later puts have moved or grown the
// message's own buffer.
Bytes BufferOf(const Mesg* m) {
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    EXPECT_EQ(Mesg_GetBuffer(m, &p, &n), 1);
    return Bytes(p, p + n);
}

// Wire pieces written out by hand, independent of the code under test.
Bytes Header() {
    return Bytes(8, 0);
}
Bytes End() {
    return {0xFF, 0xFF};
}
// The length is passed apart from the value so that a test can write an item that lies about its
// size. Item(6, Text("OK"), 100) claims 100 bytes but carries 3.
Bytes Item(uint16_t tag, const Bytes& value, uint32_t length) {
    Bytes b = {static_cast<uint8_t>(tag >> 8),     static_cast<uint8_t>(tag),
               static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
               static_cast<uint8_t>(length >> 8),  static_cast<uint8_t>(length)};
    b.insert(b.end(), value.begin(), value.end());
    return b;
}
Bytes Item(uint16_t tag, const Bytes& value) {
    return Item(tag, value, static_cast<uint32_t>(value.size()));
}
// The closing NUL is part of the stored value and counts in the item length, so "IBM" takes 4
// bytes.
Bytes Text(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Comparing hex strings instead of byte vectors makes a failed check print both messages readably.
// The four-character buffer holds two digits, a space and the NUL.
std::string Hex(const Bytes& b) {
    std::string s;
    char buf[4];
    for (uint8_t c : b) {
        std::snprintf(buf, sizeof buf, "%02x ", c);
        s += buf;
    }
    return s;
}

TEST(Mesg, NewMessageIsTenBytesOfHeaderAndEndTag) {
    auto m = NewMesg();
    EXPECT_EQ(Hex(BufferOf(m.get())), Hex(Cat({Header(), End()})));
}

// The bytes are spelled out instead of being built with Item, which pins the layout without the
// helpers. Each short takes 2 + 4 + 2 = 8 bytes, so the whole is 8 + 8 + 8 + 2 = 26.
TEST(Mesg, LogOffMessageBytes) {
    auto m = NewMesg();
    ASSERT_EQ(Mesg_PutShort(m.get(), MESG_TAG_VERSION, 1), 1);
    ASSERT_EQ(Mesg_PutShort(m.get(), MESG_TAG_TYPE, MESG_TYPE_LOGOFF), 1);
    const Bytes expected = {0,    0,    0,    0,    0,    0,    0,    0,    0x00,
                            0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01,
                            0x00, 0x00, 0x00, 0x02, 0x00, 0x09, 0xFF, 0xFF};
    EXPECT_EQ(Hex(BufferOf(m.get())), Hex(expected));
}

// A put removes an existing item with the same tag and appends the new one before the end tag.
// Type goes in first but ends up behind symbol, so the order of items depends on the last put of
// each tag.
TEST(Mesg, PuttingATagAgainKeepsOneItemMovedLast) {
    auto m = NewMesg();
    ASSERT_EQ(Mesg_PutShort(m.get(), MESG_TAG_TYPE, 1), 1);
    ASSERT_EQ(Mesg_PutString(m.get(), MESG_TAG_SYMBOL, "A"), 1);
    ASSERT_EQ(Mesg_PutShort(m.get(), MESG_TAG_TYPE, 2), 1);
    const Bytes expected = Cat({Header(), Item(3, Text("A")), Item(1, {0, 2}), End()});
    EXPECT_EQ(Hex(BufferOf(m.get())), Hex(expected));
    uint16_t type = 0;
    EXPECT_EQ(Mesg_GetShort(m.get(), MESG_TAG_TYPE, &type), 1);
    EXPECT_EQ(type, 2);
}

// Numbers are stored high byte first: 451545 is 0x0006E3D9 and is written as 00 06 E3 D9. An empty
// string still makes an item of one byte, its NUL, while raw bytes are stored with nothing added.
TEST(Mesg, PutValueEncodings) {
    auto m = NewMesg();
    const uint8_t want[] = {1, 2, 3};
    ASSERT_EQ(Mesg_PutLong(m.get(), MESG_TAG_DATE, 451545), 1);
    ASSERT_EQ(Mesg_PutString(m.get(), MESG_TAG_TEXT, ""), 1);
    ASSERT_EQ(Mesg_PutBytes(m.get(), MESG_TAG_WANT, want, 3), 1);
    ASSERT_EQ(Mesg_PutShort(m.get(), MESG_TAG_CODE, 0xBEEF), 1);
    const Bytes expected = Cat({Header(), Item(2, {0x00, 0x06, 0xE3, 0xD9}), Item(6, {0}),
                                Item(8, {1, 2, 3}), Item(7, {0xBE, 0xEF}), End()});
    EXPECT_EQ(Hex(BufferOf(m.get())), Hex(expected));
}

// Doubles travel as text, in the form printf gives for %.10g. Exponent form starts once the
// exponent reaches 10 or falls below -4, and trailing zeros are dropped: 123456789012 rounds to
// 1.234567890e+11 and is stored as 1.23456789e+11.
TEST(Mesg, PutDoublePrintsTenSignificantDigits) {
    const struct {
        const char* name;
        double value;
        const char* text;
    } rows[] = {
        {"one tenth", 0.1, "0.1"},
        {"one third", 1.0 / 3.0, "0.3333333333"},
        {"ten digits", 1234567.891, "1234567.891"},
        {"rounded to ten", 2.0 / 3.0, "0.6666666667"},
        {"negative", -2.5, "-2.5"},
        {"zero", 0.0, "0"},
        {"large switches to exponent", 123456789012.0, "1.23456789e+11"},
        {"small exponent has two digits", 0.00001, "1e-05"},
        {"integer", 60000.0, "60000"},
    };
    for (const auto& row : rows) {
        auto m = NewMesg();
        ASSERT_EQ(Mesg_PutDouble(m.get(), 151, row.value), 1);
        const uint8_t* value = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(Mesg_GetBytes(m.get(), 151, &value, &length), 1);
        const std::string stored(reinterpret_cast<const char*>(value), length);
        // The stored length covers the NUL, so the expected string needs one added explicitly.
        EXPECT_EQ(stored, std::string(row.text) + '\0')
            << row.name << ": stored " << stored.c_str() << ", expected " << row.text;
        double back = -1;
        EXPECT_EQ(Mesg_GetDouble(m.get(), 151, &back), 1);
        // The value read back is compared with the printed text, not with the number put in,
        // because digits after the tenth are lost. One third comes back as 0.3333333333.
        EXPECT_DOUBLE_EQ(back, std::strtod(row.text, nullptr)) << row.name;
    }
}

// The end tag can be located, which gives the offset where the items stop, but it is not an item
// with a value. Every getter refuses it and leaves its outputs alone, and a put under that tag is
// refused too, since it would read as the end of the message.
TEST(Mesg, EndTagIsFoundButNeverGotten) {
    auto m = NewMesg();
    ASSERT_EQ(Mesg_PutString(m.get(), MESG_TAG_SYMBOL, "IBM"), 1);
    const MesgItem end = Mesg_FindTag(m.get(), kMesgEndTag);
    ASSERT_TRUE(end);
    // Header 8, item head 6 and "IBM" with its NUL 4 put the end tag at offset 18; its own two
    // bytes make the 20 checked at the end.
    EXPECT_EQ(end.offset, 8u + 6u + 4u);
    EXPECT_EQ(Mesg_ItemTag(end), kMesgEndTag);
    EXPECT_EQ(Mesg_ItemLength(end), 0u);
    EXPECT_FALSE(Mesg_NextItem(end));

    // The variable's own address serves as a recognisable non-null value that the message could
    // not have produced, so any write to the output would show.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&bytes);
    uint32_t length = 77;
    uint16_t s = 77;
    uint32_t l = 77;
    const char* text = "unchanged";
    double d = 77;
    Mesg* nested = nullptr;
    EXPECT_EQ(Mesg_GetBytes(m.get(), kMesgEndTag, &bytes, &length), 0);
    EXPECT_EQ(Mesg_GetShort(m.get(), kMesgEndTag, &s), 0);
    EXPECT_EQ(Mesg_GetLong(m.get(), kMesgEndTag, &l), 0);
    EXPECT_EQ(Mesg_GetString(m.get(), kMesgEndTag, &text), 0);
    EXPECT_EQ(Mesg_GetDouble(m.get(), kMesgEndTag, &d), 0);
    EXPECT_EQ(Mesg_GetMesg(m.get(), kMesgEndTag, &nested), 0);
    EXPECT_EQ(bytes, reinterpret_cast<const uint8_t*>(&bytes));
    EXPECT_EQ(length, 77u);
    EXPECT_EQ(s, 77);
    EXPECT_EQ(l, 77u);
    EXPECT_STREQ(text, "unchanged");
    EXPECT_EQ(d, 77);
    EXPECT_EQ(nested, nullptr);
    EXPECT_EQ(Mesg_PutShort(m.get(), kMesgEndTag, 1), 0);
    EXPECT_EQ(BufferOf(m.get()).size(), 20u);
}

// A first header byte of 1 makes the message read as having no items at all: even the end tag is
// not found, although the bytes behind the header are well formed. The same bytes with a leading 0
// read normally.
TEST(Mesg, ReceivedHeaderWithFirstByteOneHasNoItems) {
    Bytes bytes = Cat({Header(), Item(1, {0, 4}), Item(3, Text("IBM")), End()});
    bytes[0] = 1;
    auto m = FromBytes(bytes);
    EXPECT_FALSE(Mesg_FirstItem(m.get()));
    EXPECT_FALSE(Mesg_FindTag(m.get(), MESG_TAG_TYPE));
    EXPECT_FALSE(Mesg_FindTag(m.get(), kMesgEndTag));
    uint16_t type = 0;
    EXPECT_EQ(Mesg_GetShort(m.get(), MESG_TAG_TYPE, &type), 0);
    EXPECT_EQ(Mesg_GetString(m.get(), MESG_TAG_SYMBOL, nullptr), 0);
    // Bytes 1 to 7 are not examined.
    bytes[0] = 0;
    bytes[5] = 0x77;
    auto ok = FromBytes(bytes);
    EXPECT_EQ(Mesg_GetShort(ok.get(), MESG_TAG_TYPE, &type), 1);
    EXPECT_EQ(type, 4);
}

// A reply carries its rows as nested messages under consecutive tags starting at MESG_TAG_ROW, and
// a reader stops at the first tag that is absent. Row 3 is stored but not reached, because nothing
// is stored under number 2.
TEST(Mesg, RowsEndAtTheFirstMissingNumber) {
    auto reply = NewMesg();
    ASSERT_EQ(Mesg_PutShort(reply.get(), MESG_TAG_TYPE, MESG_TYPE_RES_SYMBOL), 1);
    for (uint16_t n : {0, 1, 3}) {
        auto row = NewMesg();
        ASSERT_EQ(Mesg_PutString(row.get(), MESG_TAG_SYMBOL, ("ROW" + std::to_string(n)).c_str()),
                  1);
        const Bytes b = BufferOf(row.get());
        ASSERT_EQ(
            Mesg_PutBytes(reply.get(), MESG_TAG_ROW + n, b.data(), static_cast<uint32_t>(b.size())),
            1);
    }
    // The reply as a receiver sees it.
    auto received = FromBytes(BufferOf(reply.get()));
    std::vector<std::string> rows;
    for (uint16_t tag = MESG_TAG_ROW;; ++tag) {
        Mesg* row = nullptr;
        if (!Mesg_GetMesg(received.get(), tag, &row)) break;
        // Each nested message belongs to the caller and is freed at the end of its pass. The
        // symbol is copied into a std::string before that happens.
        MesgPtr owned(row);
        const char* symbol = nullptr;
        ASSERT_EQ(Mesg_GetString(row, MESG_TAG_SYMBOL, &symbol), 1);
        rows.push_back(symbol);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"ROW0", "ROW1"}));
}

// Each row gives raw bytes, one tag to ask for, and which getters should find it. A short needs at
// least 2 bytes and a long at least 4, while a string or double needs a NUL inside the value.
// Longer values are accepted, so a three-byte value reads as a short but not as a long.
TEST(Mesg, ReceivedBytesAreReadOnlyWithinTheirLength) {
    const struct {
        const char* name;
        Bytes bytes;
        uint16_t tag;
        bool bytes_present, short_present, long_present, string_present;
        // The count includes the header and an end tag, which is supplied when the input has none.
        // Nothing usable gives 8 + 2 = 10; one "IBM" item gives 8 + 6 + 4 + 2 = 20.
        uint32_t used;  // what the message keeps: the items before the first malformed one
    } rows[] = {
        {"value runs past the end", Cat({Header(), Item(6, Text("OK"), 100)}), 6, false, false,
         false, false, 10},
        {"item head cut", Cat({Header(), Bytes{0x00, 0x06, 0x00, 0x00}}), 6, false, false, false,
         false, 10},
        {"length near 2^32", Cat({Header(), Item(6, Text("OK"), 0xFFFFFFFF)}), 6, false, false,
         false, false, 10},
        {"good item before a bad one",
         Cat({Header(), Item(3, Text("IBM")), Item(6, Text("OK"), 0xFFFFFFF0)}), 3, true, true,
         true, true, 20},
        {"bad item after a good one",
         Cat({Header(), Item(3, Text("IBM")), Item(6, Text("OK"), 0xFFFFFFF0)}), 6, false, false,
         false, false, 20},
        {"end tag missing", Cat({Header(), Item(3, Text("IBM"))}), 3, true, true, true, true, 20},
        {"end tag cut to one byte", Cat({Header(), Item(3, Text("IBM")), Bytes{0xFF}}), 3, true,
         true, true, true, 20},
        {"shorter than a header", Bytes{0, 0, 0}, 3, false, false, false, false, 10},
        {"nothing at all", Bytes{}, 3, false, false, false, false, 10},
        {"short of one byte", Cat({Header(), Item(7, {0x01}), End()}), 7, true, false, false, false,
         17},
        {"long of three bytes", Cat({Header(), Item(2, {7, 1, 2}), End()}), 2, true, true, false,
         false, 19},
        {"text without its NUL", Cat({Header(), Item(3, {'I', 'B', 'M'}), End()}), 3, true, true,
         false, false, 19},
        {"empty value", Cat({Header(), Item(3, {}), End()}), 3, true, false, false, false, 16},
        {"trailing bytes after the end tag",
         Cat({Header(), Item(1, {1, 4}), End(), Bytes{1, 2, 3}}), 1, true, true, false, false, 18},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto m = FromBytes(row.bytes);
        uint16_t s = 0;
        uint32_t l = 0;
        double d = 0;
        const char* text = nullptr;
        const bool bytes_present = Mesg_GetBytes(m.get(), row.tag, nullptr, nullptr) == 1;
        const bool short_present = Mesg_GetShort(m.get(), row.tag, &s) == 1;
        const bool long_present = Mesg_GetLong(m.get(), row.tag, &l) == 1;
        const bool string_present = Mesg_GetString(m.get(), row.tag, &text) == 1;
        const bool double_present = Mesg_GetDouble(m.get(), row.tag, &d) == 1;
        EXPECT_EQ(bytes_present, row.bytes_present);
        EXPECT_EQ(short_present, row.short_present);
        EXPECT_EQ(long_present, row.long_present);
        EXPECT_EQ(string_present, row.string_present);
        // A double is stored as text, so it is present exactly when a terminated string is.
        EXPECT_EQ(double_present, row.string_present);
        const Bytes kept = BufferOf(m.get());
        EXPECT_EQ(kept.size(), row.used) << "kept " << Hex(kept);
        // This must stop the test on a short buffer, because the next two checks index back from
        // the end and the unsigned subtraction would wrap.
        ASSERT_GE(kept.size(), 10u);
        EXPECT_EQ(kept[kept.size() - 2], 0xFF);
        EXPECT_EQ(kept[kept.size() - 1], 0xFF);
        // Walking the items ends at the end tag, inside the kept bytes.
        int steps = 0;
        MesgItem last;
        // The step limit turns a walk that does not end into a failed check instead of a hang. The
        // last valid item is kept because the loop finishes on an empty one.
        for (MesgItem it = Mesg_FirstItem(m.get()); it && steps < 100; it = Mesg_NextItem(it)) {
            last = it;
            ++steps;
        }
        ASSERT_TRUE(last);
        EXPECT_EQ(Mesg_ItemTag(last), kMesgEndTag);
        EXPECT_EQ(last.offset + 2, row.used);
    }
}

// The item claiming 5000 bytes is dropped when the message is created, so the put appends directly
// behind "IBM" and no stray bytes of "OK" remain.
TEST(Mesg, PutAfterAMalformedItemReplacesIt) {
    auto m = FromBytes(Cat({Header(), Item(3, Text("IBM")), Item(6, Text("OK"), 5000)}));
    ASSERT_EQ(Mesg_PutString(m.get(), MESG_TAG_TEXT, "X"), 1);
    const Bytes expected = Cat({Header(), Item(3, Text("IBM")), Item(6, Text("X")), End()});
    EXPECT_EQ(Hex(BufferOf(m.get())), Hex(expected));
}

// Getters hand out pointers into the message's own buffer, and a caller may pass such a pointer
// straight back to a put. The put has to secure the value before it removes the old item or grows
// the buffer, or it would store bytes that have already moved.
TEST(Mesg, ValueTakenFromTheSameMessageSurvivesThePut) {
    auto m = NewMesg();
    ASSERT_EQ(Mesg_PutString(m.get(), MESG_TAG_SYMBOL, "IBM"), 1);
    ASSERT_EQ(Mesg_PutString(m.get(), MESG_TAG_TEXT, "a longer text that moves"), 1);
    const char* symbol = nullptr;
    ASSERT_EQ(Mesg_GetString(m.get(), MESG_TAG_SYMBOL, &symbol), 1);
    // Replacing a tag with its own value: the removal moves the bytes the value points at.
    ASSERT_EQ(Mesg_PutString(m.get(), MESG_TAG_SYMBOL, symbol), 1);
    const char* text = nullptr;
    // The text is fetched after the previous put, since that put shifted the items and pointers
    // taken earlier can no longer be relied on.
    ASSERT_EQ(Mesg_GetString(m.get(), MESG_TAG_TEXT, &text), 1);
    // Growing the buffer while the value points into it.
    ASSERT_EQ(Mesg_PutString(m.get(), MESG_TAG_USER, text), 1);
    const Bytes expected =
        Cat({Header(), Item(6, Text("a longer text that moves")), Item(3, Text("IBM")),
             Item(18, Text("a longer text that moves")), End()});
    EXPECT_EQ(Hex(BufferOf(m.get())), Hex(expected));
}

TEST(Mesg, NestedMessageRoundTrip) {
    auto inner = NewMesg();
    ASSERT_EQ(Mesg_PutLong(inner.get(), MESG_TAG_DATE, 451545), 1);
    const Bytes inner_bytes = BufferOf(inner.get());
    auto outer = NewMesg();
    ASSERT_EQ(Mesg_PutBytes(outer.get(), MESG_TAG_ROW, inner_bytes.data(),
                            static_cast<uint32_t>(inner_bytes.size())),
              1);
    Mesg* got = nullptr;
    // The result is a message of its own that the caller must free, which is why it goes into a
    // MesgPtr. A missing tag returns 0 and leaves the output pointer as it was.
    ASSERT_EQ(Mesg_GetMesg(outer.get(), MESG_TAG_ROW, &got), 1);
    MesgPtr owned(got);
    EXPECT_EQ(Hex(BufferOf(got)), Hex(inner_bytes));
    Mesg* missing = reinterpret_cast<Mesg*>(&missing);
    EXPECT_EQ(Mesg_GetMesg(outer.get(), MESG_TAG_ROW + 1, &missing), 0);
    EXPECT_EQ(missing, reinterpret_cast<Mesg*>(&missing));
}

// Text that holds no number still counts as present: the getter returns 1 and gives 0.0. Starting
// d at -1 tells that result from an output that was not written. Bytes behind the first NUL are
// ignored, so "2.5", NUL, "99" reads as 2.5.
TEST(Mesg, GetDoubleReadsTheTextInTheCLocale) {
    const struct {
        const char* name;
        Bytes value;
        double expected;
    } rows[] = {
        {"plain", Text("1.2345"), 1.2345},
        {"exponent", Text("1e-05"), 0.00001},
        {"no number", Text("abc"), 0.0},
        {"text stops at its NUL", Cat({Text("2.5"), Bytes{'9', '9'}}), 2.5},
    };
    for (const auto& row : rows) {
        auto m = FromBytes(Cat({Header(), Item(151, row.value), End()}));
        double d = -1;
        EXPECT_EQ(Mesg_GetDouble(m.get(), 151, &d), 1) << row.name;
        EXPECT_DOUBLE_EQ(d, row.expected) << row.name;
    }
}

// Random puts against a simple model of an ordered item list: after every put the message
// holds exactly the model's items in the model's order, and a receiver reads it back whole.
TEST(Mesg, RandomPutsMatchAnOrderedModel) {
    // A fixed seed gives the same operations on every run, so the operation number in a failure
    // message can be reproduced.
    std::mt19937 rng(20240611);
    auto m = NewMesg();
    std::vector<std::pair<uint16_t, Bytes>> model;
    for (int op = 0; op < 400; ++op) {
        // With only 24 tags for 400 puts, most puts replace an existing item, which exercises
        // removal from varying positions. Value lengths run from 0 to 39, so empty values are
        // covered too.
        const uint16_t tag = static_cast<uint16_t>(rng() % 24);
        Bytes value(rng() % 40);
        for (auto& b : value) b = static_cast<uint8_t>(rng());
        ASSERT_EQ(Mesg_PutBytes(m.get(), tag, value.data(), static_cast<uint32_t>(value.size())),
                  1);
        // Erasing the tag and then appending it mirrors the rule for puts: one item per tag, the
        // latest at the end.
        std::erase_if(model, [&](const auto& entry) { return entry.first == tag; });
        model.emplace_back(tag, value);

        Bytes expected = Header();
        for (const auto& [t, v] : model) {
            const Bytes item = Item(t, v);
            expected.insert(expected.end(), item.begin(), item.end());
        }
        expected.insert(expected.end(), {0xFF, 0xFF});
        ASSERT_EQ(BufferOf(m.get()), expected) << "after operation " << op;
        auto received = FromBytes(expected);
        ASSERT_EQ(BufferOf(received.get()), expected) << "after operation " << op;
        for (const auto& [t, v] : model) {
            const uint8_t* p = nullptr;
            uint32_t n = 0;
            ASSERT_EQ(Mesg_GetBytes(received.get(), t, &p, &n), 1);
            ASSERT_EQ(Bytes(p, p + n), v);
        }
    }
}

}  // namespace
