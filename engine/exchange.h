// One way to exchange messages with whoever answers the engine's requests: the message server
// over a connection, or the Training Mode simulator. The engine sends a request and takes the
// replies one by one through MesgExchange and cannot tell which of the two answers.
//
// Receive results: 0 with the next reply (the caller owns it); -200 when nothing arrived in the
// time allowed (wait again or give up); -204 when the server closed the connection while a frame
// was read; -203 when the simulator holds no reply (it queues an end reply for every batch, so
// a reader that asks beyond it has lost count); -100 when memory runs out; any other failure
// of the wait on the connections as it gave it (-2 with its stored detail, such as "No message
// in Talk_Wait(): Event 3" for a connection found closed while waiting).
#pragma once

#include <cstdint>
#include <memory>

#include "comm/mesg.h"
#include "foundation/status.h"

struct SockHandle;

class MesgExchange {
public:
    virtual ~MesgExchange() = default;
    // Sends one message; the caller keeps it. 0 or the failure of the write.
    [[nodiscard]] virtual StatusCode Send(const Mesg* message) = 0;
    // The next reply in *reply, waiting at most timeout_ms; results in the header comment.
    [[nodiscard]] virtual StatusCode Receive(Mesg** reply, std::int64_t timeout_ms) = 0;
};

// The simulator: Send queues the replies to the request (the process-wide queue of train.h),
// Receive hands them out in order, pausing the reply delay after each one.
std::unique_ptr<MesgExchange> Exchange_CreateTraining();

// The message server on an open connection, which the caller keeps and closes: Send writes one
// frame, Receive waits on the connection table for the next complete message of this connection.
std::unique_ptr<MesgExchange> Exchange_CreateTalk(SockHandle* connection);
