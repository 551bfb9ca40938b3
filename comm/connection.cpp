/*
 * Keeps the open server connections in a fixed table and moves whole messages over them. A
 * connection enters the table only once its socket is connected, and the functions that use a
 * handle first look it up there by address. Talk_Wait selects over all sockets in slices, lets the
 * ready connection's FrameReader take what has arrived, and returns when that reader reports an
 * event or a failure. After a message event the caller fetches the message with Talk_TakeMessage,
 * which also prepares the reader for the next frame.
 */
#include "comm/connection.h"

#include <cerrno>
#include <ctime>
#include <new>
#include <vector>

#include "comm/sock.h"
#include "foundation/log.h"
#include "foundation/status.h"
#include "platform/core/threads.h"

struct SockHandle {
    uint32_t kind = 0;  // 2 socket; 3 would be a modem line
    // Holds a partly received frame between two waits, so it has to live as long as the
    // connection.
    FrameReader reader;
    int socket = -1;
    int read_error = 0;  // errno of the last failed read
};

namespace {

constexpr uint32_t kKindSocket = 2;
constexpr int kSlots = 64;
constexpr int kSliceMs = 500;
constexpr uint32_t kFirstSendBuffer = 1024;

SockHandle* g_slots[kSlots] = {};
// Keeps its old value when an open fails before the connect is tried.
int g_last_connect = 0;
std::vector<uint8_t> g_send_buffer;

// Null is answered before the search, because free slots are null too and would match it.
int SlotOf(const SockHandle* handle) {
    if (!handle) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (g_slots[i] == handle) return i;
    }
    return -1;
}

// Whole seconds of the monotonic clock.
int64_t MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec;
}

// The connection of the table on that socket; null when there is none.
SockHandle* StreamOf(int socket) {
    // Talk_Wait starts each select with socket -1; a result that names no socket ends here as
    // null.
    if (socket < 0) return nullptr;
    for (SockHandle* entry : g_slots) {
        if (entry && entry->kind == kKindSocket && entry->socket == socket) return entry;
    }
    return nullptr;
}

// The read function handed to Frame_Read, with the SockHandle as context. It saves errno on the
// connection, since the frame reader passes on only a status code.
int ReadSocket(void* context, uint8_t* buf, int count) {
    auto* handle = static_cast<SockHandle*>(context);
    errno = 0;
    const int n = Sock_Handle_Read(handle, buf, count);
    if (n == -1) handle->read_error = errno;
    return n;
}

}  // namespace

// The free slot and the entry are secured before the connect, so a connected socket has a place to
// go and no later step can fail.
int Sock_Handle_OpenClient(SockHandle** handle, const char* host, const char* port,
                           const char* tls_url) {
    if (!handle) return kStatusBadArgument;
    *handle = nullptr;
    if (Sock_Startup() != 0) {
        Status_SetMessage("Could not start sockets");
        return kStatusAppError;
    }
    int slot = -1;
    for (int i = 0; i < kSlots && slot < 0; ++i) {
        if (!g_slots[i]) slot = i;
    }
    if (slot < 0) return kStatusNotFound;
    auto* entry = new (std::nothrow) SockHandle;
    if (!entry) return kStatusNoMemory;
    // Sock_Connect takes no URL, so the tunnel has to be set in the socket layer before it is
    // called.
    if (Sock_SetTunnelUrl(tls_url) != 0) {
        delete entry;
        Status_SetMessage("Cannot change socket mode with open connections");
        return kStatusAppError;
    }
    const int socket = Sock_Connect(host, port, "tcp");
    g_last_connect = socket < 0 ? socket : 0;
    if (socket < 0) {
        delete entry;
        Status_SetMessage("Sock_Handle_OpenClient() failed (%d)", socket);
        return kStatusAppError;
    }
    entry->kind = kKindSocket;
    entry->socket = socket;
    g_slots[slot] = entry;
    *handle = entry;
    return kStatusOk;
}

int Sock_Handle_LastConnectResult() {
    return g_last_connect;
}

int Sock_Handle_Close(SockHandle** handle) {
    if (!handle || !*handle) return kStatusOk;
    // Only a pointer found in the table is ever dereferenced.
    const int slot = SlotOf(*handle);
    if (slot < 0) return kStatusNotFound;
    SockHandle* entry = g_slots[slot];
    (void)Sock_Close(entry->socket);
    // A pointer left in the slot would still pass SlotOf after the entry is deleted.
    g_slots[slot] = nullptr;
    delete entry;
    *handle = nullptr;
    return kStatusOk;
}

int Sock_Handle_Write(SockHandle* handle, const Mesg* message) {
    if (SlotOf(handle) < 0 || !message) return kStatusBadArgument;
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    (void)Mesg_GetBuffer(message, &bytes, &length);
    if (length > kFrameMaxBody) {
        // The frame's length field has 16 bits: a cut length would desynchronise the stream.
        Log_Write(3, "TALK: Refused to send a message of %u bytes", length);
        return kStatusBadArgument;
    }
    // At most 65,535 + 8 = 65,543, so the casts to int below lose nothing.
    const uint32_t total = length + kFrameHeadSize;
    if (g_send_buffer.size() < total) {
        // Doubling example: a body of 3,000 bytes needs 3,008, so a first buffer goes from 1,024
        // over 2,048 to 4,096.
        size_t size = g_send_buffer.empty() ? kFirstSendBuffer : g_send_buffer.size();
        while (size < total) size *= 2;
        try {
            g_send_buffer.resize(size);
        } catch (const std::bad_alloc&) {
            // Gives the old buffer back as well; the next write starts again from
            // kFirstSendBuffer.
            std::vector<uint8_t>().swap(g_send_buffer);
            return kStatusNoMemory;
        }
    }
    Frame_PutHead(g_send_buffer.data(), static_cast<uint16_t>(length));
    // The body goes directly behind the head, so one send carries both.
    std::copy(bytes, bytes + length, g_send_buffer.begin() + kFrameHeadSize);
    errno = 0;
    const int sent = Sock_Send(handle->socket, g_send_buffer.data(), static_cast<int>(total));
    // A partial send counts as a failure too; the rest is not sent later.
    if (sent != static_cast<int>(total)) {
        Status_SetMessage(
            "Sock_Handle_Write() failed on write (Expected: %d, actual: %d, errno: %d)",
            static_cast<int>(total), sent, errno);
        return kStatusAppError;
    }
    return kStatusOk;
}

uint32_t Sock_Handle_SendBufferSize() {
    return static_cast<uint32_t>(g_send_buffer.size());
}

int Sock_Handle_Read(SockHandle* handle, uint8_t* buf, int count) {
    if (SlotOf(handle) < 0) return kSockFailed;
    return Sock_RecvNow(handle->socket, buf, count);
}

int Sock_Handle_ReadFrame(SockHandle** out, SockHandle* handle, int* event) {
    // Set before the checks, so Talk_Wait's caller learns the connection even when the read fails.
    if (out) *out = handle;
    if (SlotOf(handle) < 0 || !event) return kStatusBadArgument;
    return Frame_Read(&handle->reader, ReadSocket, handle, event);
}

bool Sock_Handle_WasReset(const SockHandle* handle) {
    // A later successful read does not clear read_error, so this speaks of the last failure, not
    // of the last read.
    return SlotOf(handle) >= 0 && (handle->read_error == ECONNRESET || handle->read_error == EPIPE);
}

bool Sock_Handle_SentBadHead(const SockHandle* handle) {
    return SlotOf(handle) >= 0 && handle->reader.bad_head;
}

int Talk_Wait(SockHandle** handle, int64_t timeout_ms, int* event) {
    if (!handle || !event) return kStatusBadArgument;
    *handle = nullptr;
    // Every connection of the table is a connected stream (TCP or TLS).
    SockSet streams;
    for (SockHandle* entry : g_slots) {
        if (entry && entry->kind == kKindSocket) Sock_SetAdd(&streams, entry->socket);
    }
    // The division drops the fraction: 2,500 ms started at second 100 gives deadline 102, and the
    // wait ends once the clock shows 103.
    const int64_t deadline = MonotonicSeconds() + timeout_ms / 1000;
    if (MonotonicSeconds() > deadline) return kStatusTimeout;

    for (;;) {
        int ready = -1;
        if (streams.count > 0) {
            int socket = -1;
            const int result = Sock_Select(&streams, &socket, kSliceMs);
            if (result == kSockSelectData) {
                ready = socket;
            } else if (result == kSockSelectClosed) {
                // The peer closed the connection: the caller's event, not a failed wait.
                *handle = StreamOf(socket);
                if (!*handle) return kStatusNotFound;
                *event = kTalkEventClosed;
                return kStatusOk;
            } else if (result != kSockSelectNothing) {
                // A read of the connection failed (a reset, say): the caller may ask why.
                const int err = errno;
                *handle = StreamOf(socket);
                // Stored by hand because this failure came from the select and did not pass
                // through ReadSocket; Sock_Handle_WasReset reads it.
                if (*handle) (*handle)->read_error = err;
                Status_SetMessage("No message in Talk_Wait(): Event %d", result);
                return kStatusAppError;
            }
        } else {
            // Without a connection there is nothing to select on; the call still lasts until its
            // deadline.
            plat::SleepPumping(kSliceMs);
        }

        if (ready >= 0) {
            SockHandle* found = StreamOf(ready);
            if (!found) return kStatusNotFound;
            const int rc = Sock_Handle_ReadFrame(handle, found, event);
            // Here the time-out code means that the frame is still incomplete, not that the wait
            // is over. The bytes read so far stay in the reader and the loop goes on.
            if (rc != kStatusTimeout) return rc;
            *handle = nullptr;
        }
        // Tested after the slice, so a time-out of 0 still looks at the sockets at least once.
        if (MonotonicSeconds() > deadline) return kStatusTimeout;
    }
}

// An unknown handle gets the same code as a connection without a complete frame.
int Talk_TakeMessage(SockHandle* handle, Mesg** message) {
    if (SlotOf(handle) < 0 || !message) return kStatusNotFound;
    return Frame_Take(&handle->reader, message);
}
