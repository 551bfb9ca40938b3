#include "comm/frame.h"

#include <cstring>
#include <new>

#include "foundation/log.h"
#include "foundation/status.h"

namespace {

constexpr int kNothingYet = -2;
constexpr int kReadError = -1;

void Rearm(FrameReader* r) {
    r->head_to_read = kFrameHeadSize;
    r->head_read = 0;
    r->body_to_read = 0;
    r->body_read = 0;
    r->body.clear();
    r->body.shrink_to_fit();
}

// One read into the missing part; 1 when bytes came, 0 when nothing was there, -1 when the
// peer closed, -2 on a read error.
int ReadPart(FrameReadFn read, void* context, uint8_t* dest, int* to_read, int* have) {
    const int n = read(context, dest, *to_read);
    if (n == kNothingYet) return 0;
    if (n == 0) return -1;
    if (n < 0 || n > *to_read) return -2;
    *to_read -= n;
    *have += n;
    return 1;
}

}  // namespace

int Frame_Read(FrameReader* r, FrameReadFn read, void* context, int* event) {
    if (r->closed) {
        *event = kTalkEventClosed;
        return 0;
    }
    if (r->head_to_read > 0) {
        const int got =
            ReadPart(read, context, r->head + r->head_read, &r->head_to_read, &r->head_read);
        if (got == -1) {
            r->closed = true;
            *event = kTalkEventClosed;
            return 0;
        }
        if (got == -2) {
            Status_SetMessage("bad read for head");
            return -2;
        }
        if (got == 1 && r->head_to_read == 0) {
            if (r->head[0] != 0) {
                r->closed = true;
                r->bad_head = true;
                *event = kTalkEventClosed;
                return 0;
            }
            const int length = r->head[1] << 8 | r->head[2];
            if (length == 0) {
                // An empty body holds no message; taking it would never succeed and the
                // connection would report it forever.
                Log_Write(3, "TALK: Skipped a frame without a message");
                Rearm(r);
                return -200;
            }
            try {
                r->body.assign(length, 0);
            } catch (const std::bad_alloc&) {
                return -100;
            }
            r->body_to_read = length;
            r->body_read = 0;
        }
    }
    if (r->head_to_read == 0 && r->body_to_read > 0) {
        const int got =
            ReadPart(read, context, r->body.data() + r->body_read, &r->body_to_read, &r->body_read);
        if (got == -1) {
            r->closed = true;
            *event = kTalkEventClosed;
            return 0;
        }
        if (got == -2) {
            Status_SetMessage("bad read for body");
            return -2;
        }
    }
    if (r->head_to_read == 0 && r->body_to_read == 0) {
        *event = kTalkEventMessage;
        return 0;
    }
    return -200;
}

int Frame_Take(FrameReader* r, Mesg** out) {
    if (r->closed || r->head_to_read > 0 || r->body_to_read > 0 || r->body_read == 0) return -203;
    if (!Mesg_CreateFromBuffer(out, r->body.data(), static_cast<uint32_t>(r->body_read))) {
        return -100;
    }
    Rearm(r);
    return 0;
}

void Frame_PutHead(uint8_t head[kFrameHeadSize], uint16_t length) {
    std::memset(head, 0, kFrameHeadSize);
    head[1] = static_cast<uint8_t>(length >> 8);
    head[2] = static_cast<uint8_t>(length);
}
