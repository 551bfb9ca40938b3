/*
 * Keeps a message as one flat byte buffer: an eight-byte header, then items of a two-byte tag, a
 * four-byte length and the value, closed by a bare end tag. Numbers are stored high byte first.
 * Putting a value drops any item with the same tag and appends the new one, while the getters scan
 * from the first item and refuse a message whose first byte is not zero. Values and items handed
 * out point into the buffer, so a later put or a destroy can leave them stale.
 */
#include "comm/mesg.h"

#include <locale.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// The buffer always holds well-formed items from offset 8 to an end tag at used - 2 (a
// received buffer is cut at its first malformed item when it is made), and its size is the
// capacity. Scans still check every bound, so a message can never be read past its bytes.
struct Mesg {
    std::vector<uint8_t> buffer;
    // Bytes in use, end tag included; whatever lies beyond in the buffer is spare room and not
    // part of the message.
    uint32_t used = 0;
};

namespace {

constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kItemHeadSize = 6;
constexpr uint32_t kEndTagSize = 2;
constexpr uint32_t kEmptySize = kHeaderSize + kEndTagSize;

uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t Read32(const uint8_t* p) {
    // The casts come before the shifts because a byte of 0x80 or more, promoted to int, would not
    // fit after a shift by 24.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void Write16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void Write32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Where the item at offset starts its successor; 0 when the item is the end tag or does not
// fit inside limit (both end the message).
uint32_t NextOffset(const uint8_t* buf, uint32_t limit, uint32_t offset) {
    if (offset > limit || limit - offset < kEndTagSize) return 0;
    if (Read16(buf + offset) == kMesgEndTag) return 0;
    if (limit - offset < kItemHeadSize) return 0;
    const uint32_t length = Read32(buf + offset + 2);
    // Compared by subtraction, since offset plus a huge length could wrap past 32 bits and seem to
    // fit. With limit 20 and offset 8, a length of 6 passes and gives 20, while 7 fails.
    if (length > limit - offset - kItemHeadSize) return 0;
    return offset + kItemHeadSize + length;
}

// The offset where the items of buf end: the end tag, or the first item that does not fit.
uint32_t ScanEnd(const uint8_t* buf, uint32_t limit) {
    // Each step advances by at least the six-byte item head, so the loop ends even when lengths
    // are zero.
    uint32_t offset = kHeaderSize;
    for (;;) {
        const uint32_t next = NextOffset(buf, limit, offset);
        if (next == 0) return offset;
        offset = next;
    }
}

// The offset of the item with tag (including the end tag), ignoring the header; 0 when absent.
uint32_t FindOffset(const Mesg* m, uint16_t tag) {
    const uint8_t* buf = m->buffer.data();
    const uint32_t limit = m->used;
    uint32_t offset = kHeaderSize;
    while (offset + kEndTagSize <= limit) {
        // The tag is compared before stepping, because NextOffset gives 0 at the end tag and a
        // search for that tag would otherwise miss it. The result 0 can mean absent since no item
        // starts before offset 8.
        if (Read16(buf + offset) == tag) return offset;
        const uint32_t next = NextOffset(buf, limit, offset);
        if (next == 0) break;
        offset = next;
    }
    return 0;
}

bool HeaderValid(const Mesg* m) {
    return m->buffer[0] == 0;
}

// The value of a present item other than the end tag; false when absent.
bool FindValue(const Mesg* m, uint16_t tag, const uint8_t** value, uint32_t* length) {
    if (!m || tag == kMesgEndTag || !HeaderValid(m)) return false;
    const uint32_t offset = FindOffset(m, tag);
    if (offset == 0) return false;
    *value = m->buffer.data() + offset + kItemHeadSize;
    *length = Read32(m->buffer.data() + offset + 2);
    return true;
}

locale_t CLocale() {
    // Made once on first use and kept for the life of the process; it is null if newlocale fails,
    // which the caller has to handle.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

int Mesg_Create(Mesg** out) {
    if (!out) return 0;
    Mesg* m = new (std::nothrow) Mesg;
    if (!m) return 0;
    try {
        // The zero fill also makes the header's first byte zero, which the getters require. The
        // buffer gets 12 bytes, of which 10 are in use.
        m->buffer.assign(kEmptySize + 2, 0);
    } catch (const std::bad_alloc&) {
        delete m;
        return 0;
    }
    Write16(m->buffer.data() + kHeaderSize, kMesgEndTag);
    m->used = kEmptySize;
    *out = m;
    return 1;
}

int Mesg_CreateFromBuffer(Mesg** out, const void* bytes, uint32_t length) {
    if (!out || (!bytes && length > 0)) return 0;
    Mesg* m = new (std::nothrow) Mesg;
    if (!m) return 0;
    try {
        const auto* src = static_cast<const uint8_t*>(bytes);
        m->buffer.assign(src, src + length);
        // A short header is padded with zeros; the items end at the first one that does not fit.
        if (m->buffer.size() < kHeaderSize) m->buffer.resize(kHeaderSize, 0);
        // An item at offset 8 claiming 100 bytes in a 20-byte buffer does not fit, so end is 8,
        // the end tag overwrites that item's tag and used becomes 10. A 9-byte input also ends at
        // 8 and is grown to 10 to hold the tag.
        const uint32_t end = ScanEnd(m->buffer.data(), static_cast<uint32_t>(m->buffer.size()));
        if (m->buffer.size() < end + kEndTagSize) m->buffer.resize(end + kEndTagSize, 0);
        Write16(m->buffer.data() + end, kMesgEndTag);
        m->used = end + kEndTagSize;
    } catch (const std::bad_alloc&) {
        delete m;
        return 0;
    }
    *out = m;
    return 1;
}

int Mesg_Destroy(Mesg* mesg) {
    delete mesg;
    return 1;
}

int Mesg_GetBuffer(const Mesg* mesg, const uint8_t** buffer, uint32_t* length) {
    if (!mesg) return 0;
    if (buffer) *buffer = mesg->buffer.data();
    if (length) *length = mesg->used;
    return 1;
}

// Replaces rather than updates: an existing item is cut out and the new one goes last, so item
// order follows the latest puts.
int Mesg_PutBytes(Mesg* mesg, uint16_t tag, const void* bytes, uint32_t length) {
    if (!mesg || tag == kMesgEndTag || (!bytes && length > 0)) return 0;
    auto& buf = mesg->buffer;

    // A value taken from this very message would move under the removal below.
    std::vector<uint8_t> own_copy;
    const auto* value = static_cast<const uint8_t*>(bytes);
    if (length > 0 && value >= buf.data() && value < buf.data() + buf.size()) {
        try {
            own_copy.assign(value, value + length);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        value = own_copy.data();
    }

    const uint32_t old = FindOffset(mesg, tag);
    if (old != 0) {
        const uint32_t next = NextOffset(buf.data(), mesg->used, old);
        // The moved tail includes the end tag, so the message is well formed again before anything
        // is appended.
        std::memmove(buf.data() + old, buf.data() + next, mesg->used - next);
        mesg->used -= next - old;
    }

    const uint32_t end = mesg->used - kEndTagSize;
    // Summed in 64 bits so that the limit check below sees the true size. Four bytes put into an
    // empty message give 8 + 4 + 6 + 2 = 20, with the new item's tag written over the old end tag
    // at 8 and the end tag now at 18.
    const uint64_t needed = uint64_t{end} + length + kItemHeadSize + kEndTagSize;
    if (needed + 2 > UINT32_MAX) return 0;
    if (needed > buf.size()) {
        try {
            // Growing may move the storage, so the write position is taken from the buffer only
            // afterwards.
            buf.resize(needed + 2, 0);
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    uint8_t* p = buf.data() + end;
    Write16(p, tag);
    Write32(p + 2, length);
    if (length > 0) std::memcpy(p + kItemHeadSize, value, length);
    Write16(p + kItemHeadSize + length, kMesgEndTag);
    mesg->used = static_cast<uint32_t>(needed);
    return 1;
}

int Mesg_PutShort(Mesg* mesg, uint16_t tag, uint16_t value) {
    uint8_t bytes[2];
    Write16(bytes, value);
    return Mesg_PutBytes(mesg, tag, bytes, sizeof bytes);
}

int Mesg_PutLong(Mesg* mesg, uint16_t tag, uint32_t value) {
    uint8_t bytes[4];
    Write32(bytes, value);
    return Mesg_PutBytes(mesg, tag, bytes, sizeof bytes);
}

int Mesg_PutString(Mesg* mesg, uint16_t tag, const char* text) {
    if (!text) return 0;
    // The terminating zero is stored too, because Mesg_GetString refuses a value without one;
    // "abc" takes four bytes.
    return Mesg_PutBytes(mesg, tag, text, static_cast<uint32_t>(std::strlen(text) + 1));
}

// Stored as text with ten significant digits, so 1/3 becomes "0.3333333333" and reading it back
// can differ slightly from the original.
int Mesg_PutDouble(Mesg* mesg, uint16_t tag, double value) {
    // to_chars prints as printf's "%.10g" does in the C locale, whatever the process locale.
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text - 1, value, std::chars_format::general, 10);
    if (result.ec != std::errc()) return 0;
    *result.ptr = '\0';
    return Mesg_PutString(mesg, tag, text);
}

MesgItem Mesg_FindTag(const Mesg* mesg, uint16_t tag) {
    if (!mesg || !HeaderValid(mesg)) return {};
    const uint32_t offset = FindOffset(mesg, tag);
    if (offset == 0) return {};
    return MesgItem{mesg, offset};
}

// An empty message yields the end tag as its first item, so a walk should stop on that tag.
MesgItem Mesg_FirstItem(const Mesg* mesg) {
    if (!mesg || !HeaderValid(mesg)) return {};
    return MesgItem{mesg, kHeaderSize};
}

MesgItem Mesg_NextItem(MesgItem item) {
    if (!item) return {};
    const uint32_t next = NextOffset(item.mesg->buffer.data(), item.mesg->used, item.offset);
    // The end tag is itself returned as the last item; stepping on from it gives the empty item.
    if (next == 0 || next + kEndTagSize > item.mesg->used) return {};
    return MesgItem{item.mesg, next};
}

uint32_t Mesg_ItemLength(MesgItem item) {
    // The end tag has no length field, so reading one would run past the bytes in use.
    if (!item || Mesg_ItemTag(item) == kMesgEndTag) return 0;
    return Read32(item.mesg->buffer.data() + item.offset + 2);
}

uint16_t Mesg_ItemTag(MesgItem item) {
    if (!item) return kMesgEndTag;
    return Read16(item.mesg->buffer.data() + item.offset);
}

const uint8_t* Mesg_ItemValue(MesgItem item) {
    if (!item || Mesg_ItemTag(item) == kMesgEndTag) return nullptr;
    return item.mesg->buffer.data() + item.offset + kItemHeadSize;
}

int Mesg_GetBytes(const Mesg* mesg, uint16_t tag, const uint8_t** value, uint32_t* length) {
    const uint8_t* v = nullptr;
    uint32_t n = 0;
    if (!FindValue(mesg, tag, &v, &n)) return 0;
    if (value) *value = v;
    if (length) *length = n;
    return 1;
}

int Mesg_GetShort(const Mesg* mesg, uint16_t tag, uint16_t* value) {
    const uint8_t* v = nullptr;
    uint32_t n = 0;
    // Longer values are accepted and their first two bytes used; a shorter one counts as absent.
    if (!FindValue(mesg, tag, &v, &n) || n < 2) return 0;
    if (value) *value = Read16(v);
    return 1;
}

int Mesg_GetLong(const Mesg* mesg, uint16_t tag, uint32_t* value) {
    const uint8_t* v = nullptr;
    uint32_t n = 0;
    if (!FindValue(mesg, tag, &v, &n) || n < 4) return 0;
    if (value) *value = Read32(v);
    return 1;
}

int Mesg_GetString(const Mesg* mesg, uint16_t tag, const char** text) {
    const uint8_t* v = nullptr;
    uint32_t n = 0;
    // The search stays within the item's length, so a caller can treat the result as a C string
    // without running into the next item.
    if (!FindValue(mesg, tag, &v, &n) || std::memchr(v, 0, n) == nullptr) return 0;
    if (text) *text = reinterpret_cast<const char*>(v);
    return 1;
}

// Text that does not start with a number still succeeds and gives 0, as strtod does.
int Mesg_GetDouble(const Mesg* mesg, uint16_t tag, double* value) {
    const char* text = nullptr;
    if (!Mesg_GetString(mesg, tag, &text)) return 0;
    if (value) {
        const locale_t c = CLocale();
        *value = c ? strtod_l(text, nullptr, c) : std::strtod(text, nullptr);
    }
    return 1;
}

int Mesg_GetMesg(const Mesg* mesg, uint16_t tag, Mesg** out) {
    const uint8_t* v = nullptr;
    uint32_t n = 0;
    if (!FindValue(mesg, tag, &v, &n)) return 0;
    // The nested message is built from a copy of the value, so it outlives this one and needs its
    // own Mesg_Destroy.
    return Mesg_CreateFromBuffer(out, v, n);
}
