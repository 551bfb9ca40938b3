// The table of open connections to message servers (SockHandle, at most 64), the framed write
// of one message, and the wait for the next event on all connections at once.
//
// Each connection assembles incoming frames without ever blocking on one connection: the wait
// sees data, the reader takes what has arrived, and a frame completes over as many waits as its
// bytes need. The wait's deadline is kept in whole seconds of the monotonic clock, so changing
// the wall clock neither ends nor stretches it.
//
// Module-wide state without locks: one thread at a time (the running query's worker).
#pragma once

#include <cstdint>

#include "comm/frame.h"
#include "comm/mesg.h"

struct SockHandle;

// Opens a connection to host and port, as a TLS connection to tls_url when it is not null or
// empty. 0 with *handle; -2 with a stored detail ("Cannot change socket mode with open
// connections", or "Sock_Handle_OpenClient() failed (%d)" with the socket layer's code);
// -203 when all 64 slots are in use; -100 when memory runs out. A failure leaves *handle null.
[[nodiscard]] int Sock_Handle_OpenClient(SockHandle** handle, const char* host, const char* port,
                                         const char* tls_url);

// The socket layer's connect result (Sock_Connect's code) of the last Sock_Handle_OpenClient
// that reached the connect: 0 when it connected.
int Sock_Handle_LastConnectResult();

// Closes the connection and sets *handle to null. 0, also for a null handle; -203 when the
// handle is not in the table (it is not touched then).
int Sock_Handle_Close(SockHandle** handle);

// Sends the message as one frame. 0; -202 without a connection or message, or for a message
// over 65,535 bytes (nothing is sent); -100 when the send buffer cannot grow; -2 with the
// detail "Sock_Handle_Write() failed on write (Expected: %d, actual: %d, errno: %d)" when the
// send falls short. The connection stays open either way.
[[nodiscard]] int Sock_Handle_Write(SockHandle* handle, const Mesg* message);

// The size of the send buffer shared by every write: 0 before the first write, then 1024
// doubled until the largest frame so far fitted.
uint32_t Sock_Handle_SendBufferSize();

// Reads at most count bytes without waiting: the count, 0 when the peer closed, -2 when
// nothing is there yet, -1 on a read error.
int Sock_Handle_Read(SockHandle* handle, uint8_t* buf, int count);

// Whether the connection's last failed read found it reset by the peer (ECONNRESET, EPIPE).
bool Sock_Handle_WasReset(const SockHandle* handle);

// Whether the connection's frame reader stopped at a frame head that breaks the format (read
// as event 4 like a close, but the server did send an answer).
bool Sock_Handle_SentBadHead(const SockHandle* handle);

// Reads what has arrived of the connection's current frame. 0 with *event 4 (closed) or 5
// (complete message waiting); -200 when the frame is not complete yet; -2 with the detail "bad
// read for head" or "bad read for body". *out is the connection read.
[[nodiscard]] int Sock_Handle_ReadFrame(SockHandle** out, SockHandle* handle, int* event);

// Waits up to timeout_ms (the deadline in whole seconds: about timeout/1000 to timeout/1000 + 1
// seconds; negative gives -200 at once) for an event on any open connection, in 500 ms slices.
// 0 with *handle and *event; -200 at the time-out; -2 with a stored detail ("No message in
// Talk_Wait(): Event %d" when the wait found a closed connection (3) or failed (0), or a frame
// reader's detail; *handle is then the connection whose read failed, when one did); -203 when
// data is reported on a socket in no slot.
[[nodiscard]] int Talk_Wait(SockHandle** handle, int64_t timeout_ms, int* event);

// A new message from the connection's complete frame in *message (the caller owns it), and
// the connection re-armed for the next frame; -203 when no complete frame is waiting (the
// reading goes on); -100 when memory runs out.
[[nodiscard]] int Talk_TakeMessage(SockHandle* handle, Mesg** message);
