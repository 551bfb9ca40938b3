/*
 * Assembles frames from bytes as they arrive and turns complete bodies into messages. The two
 * to_read counters are the reader's state: the head is read first, then the body, and a frame is
 * complete when both are 0. Frame_Read keeps reporting a complete frame until Frame_Take has made
 * a message of it and re-armed the reader.
 */
#include "comm/frame.h"

#include <cstring>
#include <new>

#include "foundation/log.h"
#include "foundation/status.h"

namespace {

// Codes of the read function. kPartFailed below is also -2 but means something else, so ReadPart
// translates between the two sets.
constexpr int kNothingYet = -2;
constexpr int kReadError = -1;

// Leaves closed and bad_head alone, so a closed reader stays closed. The body's memory is given up
// rather than kept for an idle connection.
void Rearm(FrameReader* r) {
    r->head_to_read = kFrameHeadSize;
    r->head_read = 0;
    r->body_to_read = 0;
    r->body_read = 0;
    r->body.clear();
    r->body.shrink_to_fit();
}

// What one read into the missing part found.
enum PartRead : int { kPartClosed = -1, kPartFailed = -2, kPartNothing = 0, kPartGot = 1 };

// One read into the missing part.
int ReadPart(FrameReadFn read, void* context, uint8_t* dest, int* to_read, int* have) {
    // Asks for no more than the missing bytes, so the start of the next frame stays unread.
    const int n = read(context, dest, *to_read);
    if (n == kNothingYet) return kPartNothing;
    if (n == 0) return kPartClosed;
    // A count above the request would turn the missing count negative, so it is treated as a
    // failure.
    if (n < 0 || n > *to_read) return kPartFailed;
    *to_read -= n;
    *have += n;
    return kPartGot;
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
        if (got == kPartClosed) {
            r->closed = true;
            *event = kTalkEventClosed;
            return 0;
        }
        if (got == kPartFailed) {
            Status_SetMessage("bad read for head");
            return kStatusAppError;
        }
        if (got == kPartGot && r->head_to_read == 0) {
            if (r->head[0] != 0) {
                r->closed = true;
                r->bad_head = true;
                *event = kTalkEventClosed;
                return 0;
            }
            // Big-endian example: the bytes 1 and 44 give 1 * 256 + 44 = 300.
            const int length = r->head[1] << 8 | r->head[2];
            if (length == 0) {
                // An empty body holds no message; taking it would never succeed and the
                // connection would report it forever.
                Log_Write(3, "TALK: Skipped a frame without a message");
                Rearm(r);
                return kStatusTimeout;
            }
            try {
                r->body.assign(length, 0);
            } catch (const std::bad_alloc&) {
                return kStatusNoMemory;
            }
            r->body_to_read = length;
            r->body_read = 0;
        }
    }
    // Reached in the same call that completed the head, so a frame that arrived whole needs only
    // one call.
    if (r->head_to_read == 0 && r->body_to_read > 0) {
        const int got =
            ReadPart(read, context, r->body.data() + r->body_read, &r->body_to_read, &r->body_read);
        if (got == kPartClosed) {
            r->closed = true;
            *event = kTalkEventClosed;
            return 0;
        }
        if (got == kPartFailed) {
            Status_SetMessage("bad read for body");
            return kStatusAppError;
        }
    }
    if (r->head_to_read == 0 && r->body_to_read == 0) {
        *event = kTalkEventMessage;
        return 0;
    }
    return kStatusTimeout;
}

int Frame_Take(FrameReader* r, Mesg** out) {
    if (r->closed || r->head_to_read > 0 || r->body_to_read > 0 || r->body_read == 0)
        return kStatusNotFound;
    // On failure the reader is left as it was, so the same message can be taken again later.
    if (!Mesg_CreateFromBuffer(out, r->body.data(), static_cast<uint32_t>(r->body_read))) {
        return kStatusNoMemory;
    }
    Rearm(r);
    return kStatusOk;
}

void Frame_PutHead(uint8_t head[kFrameHeadSize], uint16_t length) {
    std::memset(head, 0, kFrameHeadSize);
    // The reverse of the sum in Frame_Read: 300 is written as 1 and 44.
    head[1] = static_cast<uint8_t>(length >> 8);
    head[2] = static_cast<uint8_t>(length);
}
