// Frames: how one message travels on a connection.
//
// A frame is an 8-byte head (0x00, the body length as 16 bits big-endian, five 0x00 that the
// receiver does not examine) followed by the body, the message's used length of bytes. A framed
// message therefore holds at most 65,535 bytes. A head whose first byte is not 0 means the
// peer is gone.
//
// The reader assembles a frame over any number of calls without ever waiting: each call reads
// the missing head bytes at most once and the missing body bytes at most once through a read
// function. A frame with an empty body carries no message: it is skipped (and logged) and the
// reader starts the next frame.
#pragma once

#include <cstdint>
#include <vector>

#include "comm/mesg.h"

constexpr int kFrameHeadSize = 8;
constexpr uint32_t kFrameMaxBody = 65535;

// Events of the frame reader and of the wait on connections.
enum TalkEvent : int {
    kTalkEventReady = 3,    // a modem line was greeted
    kTalkEventClosed = 4,   // the peer closed the connection or sent a bad frame head
    kTalkEventMessage = 5,  // a complete message is waiting; take it
};

// Reads at most count bytes into buf: the count read (> 0), 0 when the peer closed, -1 on a
// read error, -2 when nothing is there yet.
using FrameReadFn = int (*)(void* context, uint8_t* buf, int count);

// The state of one connection's frame reader; a new one waits for a frame head.
struct FrameReader {
    int head_to_read = kFrameHeadSize;
    int head_read = 0;
    uint8_t head[kFrameHeadSize] = {};
    int body_to_read = 0;
    int body_read = 0;
    std::vector<uint8_t> body;
    bool closed = false;    // the peer closed or sent a bad head: every later call says so
    bool bad_head = false;  // closed by a head that breaks the format, not by the peer
};

// Reads what is missing of the current frame, a StatusCode: kStatusOk (0) with *event 4
// (closed) or 5 (complete; stays 5 until Frame_Take); kStatusTimeout (-200) while the frame is
// incomplete; kStatusAppError (-2) when a read fails ("bad read for head" or "bad read for
// body" stored); kStatusNoMemory (-100) when the body cannot be allocated.
[[nodiscard]] int Frame_Read(FrameReader* reader, FrameReadFn read, void* context, int* event);

// A new message from the complete body in *out, and the reader re-armed for the next frame:
// kStatusOk; kStatusNotFound (-203) while the frame is incomplete; kStatusNoMemory (-100) when
// memory runs out. The caller owns the message.
[[nodiscard]] int Frame_Take(FrameReader* reader, Mesg** out);

// Writes the head of a frame whose body is length bytes.
void Frame_PutHead(uint8_t head[kFrameHeadSize], uint16_t length);
