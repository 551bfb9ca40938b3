// Fuzz entry point of the message codec and the frame reader: the input is read once as a
// received message body and once as a byte stream of frames arriving in uneven pieces.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "comm/frame.h"
#include "comm/mesg.h"

namespace {

volatile uint32_t g_sink;

void Check(bool ok) {
    if (!ok) std::abort();
}

// Reads every item and every getter's view of it; rebuilds the items into a fresh message,
// which must hold the same item bytes.
void Exercise(const Mesg* m, int depth) {
    uint16_t s = 0;
    uint32_t l = 0;
    double d = 0;
    const char* text = nullptr;
    const uint8_t* bytes = nullptr;
    Mesg* copy = nullptr;
    Check(Mesg_Create(&copy) == 1);
    for (MesgItem it = Mesg_FirstItem(m); it; it = Mesg_NextItem(it)) {
        const uint16_t tag = Mesg_ItemTag(it);
        const uint32_t length = Mesg_ItemLength(it);
        const uint8_t* value = Mesg_ItemValue(it);
        for (uint32_t i = 0; i < length; ++i) g_sink = g_sink + value[i];
        if (tag == kMesgEndTag) break;
        Mesg_GetShort(m, tag, &s);
        Mesg_GetLong(m, tag, &l);
        Mesg_GetDouble(m, tag, &d);
        if (Mesg_GetString(m, tag, &text))
            g_sink = g_sink + static_cast<uint32_t>(std::strlen(text));
        Mesg_GetBytes(m, tag, &bytes, &l);
        if (Mesg_FindTag(m, tag).offset == it.offset) {
            Check(Mesg_PutBytes(copy, tag, value, length) == 1);
        }
        if (depth < 3 && tag >= MESG_TAG_ROW) {
            Mesg* nested = nullptr;
            if (Mesg_GetMesg(m, tag, &nested)) {
                Exercise(nested, depth + 1);
                Mesg_Destroy(nested);
            }
        }
    }
    for (uint16_t row = MESG_TAG_ROW; row < MESG_TAG_ROW + 64; ++row) {
        Mesg* nested = nullptr;
        if (!Mesg_GetMesg(m, row, &nested)) break;
        Mesg_Destroy(nested);
    }
    Check(Mesg_GetShort(m, kMesgEndTag, &s) == 0);
    Check(static_cast<bool>(Mesg_FindTag(copy, kMesgEndTag)));
    // Without duplicate tags the rebuilt message carries the same items.
    const uint8_t* a = nullptr;
    const uint8_t* b = nullptr;
    uint32_t na = 0;
    uint32_t nb = 0;
    Mesg_GetBuffer(m, &a, &na);
    Mesg_GetBuffer(copy, &b, &nb);
    Check(na >= 10 && nb >= 10 && a[na - 2] == 0xFF && a[na - 1] == 0xFF);
    if (Mesg_FirstItem(m) && nb == na) Check(std::memcmp(a + 8, b + 8, na - 8) == 0);
    Mesg_Destroy(copy);
}

struct Stream {
    const uint8_t* data;
    size_t size;
    size_t pos;
    uint32_t seed;
};

// Hands out the input in pieces of 0 to 16 bytes; 0 means "nothing there yet".
int ReadStream(void* context, uint8_t* buf, int count) {
    auto* s = static_cast<Stream*>(context);
    if (s->pos >= s->size) return 0;
    s->seed = s->seed * 1103515245u + 12345u;
    size_t n = (s->seed >> 16) % 17;
    if (n == 0) return -2;
    n = n > static_cast<size_t>(count) ? static_cast<size_t>(count) : n;
    n = n > s->size - s->pos ? s->size - s->pos : n;
    std::memcpy(buf, s->data + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    Mesg* m = nullptr;
    Check(Mesg_CreateFromBuffer(&m, data, static_cast<uint32_t>(size)) == 1);
    Exercise(m, 0);
    Mesg_Destroy(m);

    FrameReader reader;
    Stream stream{data, size, 0, size > 0 ? data[0] : 0u};
    for (int calls = 0; calls < 100000; ++calls) {
        int event = 0;
        const int rc = Frame_Read(&reader, ReadStream, &stream, &event);
        if (rc == 0 && event == kTalkEventClosed) break;
        if (rc == 0 && event == kTalkEventMessage) {
            Mesg* message = nullptr;
            Check(Frame_Take(&reader, &message) == 0);
            Exercise(message, 0);
            Mesg_Destroy(message);
        } else {
            Check(rc == -200);
            Check(Frame_Take(&reader, &m) == -203);
        }
    }
    return 0;
}
