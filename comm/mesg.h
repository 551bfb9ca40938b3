// Protocol messages (Mesg): the tagged binary messages exchanged with the message server.
//
// Layout, every number big-endian: an 8-byte header (all 0 in what we build; in a received
// message byte 0 must be 0, bytes 1 to 7 are not examined), then items of tag (16 bits),
// value length (32 bits) and value, in the order they were put, then the end tag 0xFFFF (no
// length, no value). The used length is the end tag's offset + 2; an empty message is 10 bytes.
// A tag occurs at most once; putting it again moves it to the end with its new value.
//
// Value encodings: short (2 bytes), long (4 bytes; dates are day serials), text (characters and
// one NUL), double (the "%.10g" text in the C locale and one NUL), bytes, nested message.
//
// A received message is read only within its own bytes: an item whose head or value runs past
// the received length ends the message, so it and everything after it read as absent. Texts and
// doubles need a NUL inside their value, shorts and longs 2 and 4 value bytes, else they are
// absent too.
//
// Unlike the status-code functions these return 1 for success and 0 for failure.
#pragma once

#include <cstdint>
#include <memory>

struct Mesg;

// Message types: the short value of MESG_TAG_TYPE (2 and 10 are not used).
enum MesgType : uint16_t {
    MESG_TYPE_RES_ERROR = 0,
    MESG_TYPE_LOGON = 1,
    MESG_TYPE_REQ_SYMBOL = 3,
    MESG_TYPE_RES_SYMBOL = 4,
    MESG_TYPE_END_SYMBOL = 5,
    MESG_TYPE_REQ_CURR = 6,
    MESG_TYPE_RES_CURR = 7,
    MESG_TYPE_END_CURR = 8,
    MESG_TYPE_LOGOFF = 9,
    MESG_TYPE_RES_PROGRESS = 11,
    MESG_TYPE_RES_PREF = 12,
    MESG_TYPE_BILL = 13,
};

// Control tags (9, 16 and 20 are not used; data tags 100 and up belong to the query replies).
enum MesgTag : uint16_t {
    MESG_TAG_VERSION = 0,        // short, always 1
    MESG_TAG_TYPE = 1,           // short, a MesgType
    MESG_TAG_DATE = 2,           // long, day serial
    MESG_TAG_SYMBOL = 3,         // text
    MESG_TAG_ACCOUNT = 4,        // text
    MESG_TAG_VESTIGAL = 5,       // text "Vestigal"
    MESG_TAG_TEXT = 6,           // text
    MESG_TAG_CODE = 7,           // short
    MESG_TAG_WANT = 8,           // bytes
    MESG_TAG_APPL = 10,          // text
    MESG_TAG_OS = 11,            // text
    MESG_TAG_PREF_SECTION = 12,  // text
    MESG_TAG_PREF_KEY = 13,      // text
    MESG_TAG_PREF_VALUE = 14,    // text
    MESG_TAG_BUSY = 15,          // text
    MESG_TAG_CURRENCY = 17,      // text
    MESG_TAG_USER = 18,          // text
    MESG_TAG_METHOD = 19,        // text
    MESG_TAG_SERIAL = 21,        // text
    MESG_TAG_FLAGS = 22,         // short
    MESG_TAG_HILO = 23,          // text
    MESG_TAG_PASSTHROUGH = 24,   // text
    MESG_TAG_ROW = 30000,        // nested messages 30000, 30001, ...; the first gap ends them
};

// The reserved tag that ends every message; no item may use it.
constexpr uint16_t kMesgEndTag = 0xFFFF;

// One item of a message: the message and the item's offset in it. A default item is "none".
// Valid while the message lives unchanged.
struct MesgItem {
    const Mesg* mesg = nullptr;
    uint32_t offset = 0;
    explicit operator bool() const { return mesg != nullptr; }
};

// A new empty message (10 bytes used, capacity 12) in *out; 0 when memory runs out.
// The caller owns it and frees it with Mesg_Destroy.
[[nodiscard]] int Mesg_Create(Mesg** out);

// A new message holding a copy of length bytes (a received frame body) in *out; 0 when memory
// runs out, with nothing allocated. Bytes past a malformed item are dropped; fewer than 8
// bytes make an empty message. The caller owns it.
[[nodiscard]] int Mesg_CreateFromBuffer(Mesg** out, const void* bytes, uint32_t length);

// Frees the message (null is allowed); always 1.
int Mesg_Destroy(Mesg* mesg);

// Owns a message: frees it with Mesg_Destroy.
struct MesgFree {
    void operator()(Mesg* mesg) const { Mesg_Destroy(mesg); }
};
using MesgPtr = std::unique_ptr<Mesg, MesgFree>;

// The message's bytes and used length (each output may be null); 0 for a null message.
// The bytes belong to the message and change with it.
int Mesg_GetBuffer(const Mesg* mesg, const uint8_t** buffer, uint32_t* length);

// Puts one item, replacing (and moving last) an item of the same tag; 0 for tag 0xFFFF, a null
// message or value, or when the buffer cannot grow (a replaced item is then gone, the message
// stays valid). The value may point into the message itself.
[[nodiscard]] int Mesg_PutBytes(Mesg* mesg, uint16_t tag, const void* bytes, uint32_t length);

// Puts a 16-bit value as 2 bytes; result of Mesg_PutBytes.
[[nodiscard]] int Mesg_PutShort(Mesg* mesg, uint16_t tag, uint16_t value);

// Puts a 32-bit value as 4 bytes; result of Mesg_PutBytes.
[[nodiscard]] int Mesg_PutLong(Mesg* mesg, uint16_t tag, uint32_t value);

// Puts a text with its NUL (an empty text is one NUL byte); 0 for a null text.
[[nodiscard]] int Mesg_PutString(Mesg* mesg, uint16_t tag, const char* text);

// Puts the number printed with "%.10g" in the C locale, with its NUL.
[[nodiscard]] int Mesg_PutDouble(Mesg* mesg, uint16_t tag, double value);

// The item with that tag, or the end tag when 0xFFFF is asked for; none when the tag is
// missing or byte 0 of the header is not 0.
MesgItem Mesg_FindTag(const Mesg* mesg, uint16_t tag);

// The first item (the end tag in an empty message); none when byte 0 of the header is not 0.
MesgItem Mesg_FirstItem(const Mesg* mesg);

// The item after this one; none after the end tag or for none.
MesgItem Mesg_NextItem(MesgItem item);

// The item's value length; 0 for the end tag and for none.
uint32_t Mesg_ItemLength(MesgItem item);

// The item's tag; 0xFFFF for the end tag and for none.
uint16_t Mesg_ItemTag(MesgItem item);

// The item's value bytes inside the message; null for the end tag and for none.
const uint8_t* Mesg_ItemValue(MesgItem item);

// 1 when the tag is present: its value's address inside the message and its length (each
// output may be null). Every getter gives 0 for tag 0xFFFF and a missing tag, and then leaves
// its outputs unchanged.
int Mesg_GetBytes(const Mesg* mesg, uint16_t tag, const uint8_t** value, uint32_t* length);

// 1 when present with at least 2 value bytes: the first 2 read big-endian.
int Mesg_GetShort(const Mesg* mesg, uint16_t tag, uint16_t* value);

// 1 when present with at least 4 value bytes: the first 4 read big-endian.
int Mesg_GetLong(const Mesg* mesg, uint16_t tag, uint32_t* value);

// 1 when present with a NUL inside the value: the text's address inside the message (output
// may be null), valid while the message lives unchanged.
int Mesg_GetString(const Mesg* mesg, uint16_t tag, const char** text);

// 1 when present with a NUL inside the value: the text converted as strtod does in the C
// locale (a text that is no number gives 0.0).
int Mesg_GetDouble(const Mesg* mesg, uint16_t tag, double* value);

// 1 when present: a new message made from the value as by Mesg_CreateFromBuffer; 0 when
// missing or when memory runs out. The caller owns the new message.
[[nodiscard]] int Mesg_GetMesg(const Mesg* mesg, uint16_t tag, Mesg** out);
