// The session (TalkSession): the program's one logged-on connection to the maker's message
// server, its log-on and log-off, and the readers of the server's replies.
//
// The log-on reaches the server over plain TCP (directly or through the classic proxy; the
// second address when the first cannot be reached), through the TLS tunnel (TLS to the
// server's host on port 443 and inside it an HTTP CONNECT to localhost:60000 with the tunnel's
// Basic login "qmk"), or by modem, which never completes on this system (comm/modem.h). While
// a reader waits it shows the server's progress texts and applies the settings the server
// pushes through Setting_ApplyPushed, which refuses pushes to security settings.
//
// Settings read at log-on, section "Communication": "Method", "Internet Address" and
// "Internet Address.1" (host:port), "Internet Secure Connection", "Internet Secure IPv6", the
// tunnel's host names "Internet Secure Host" and "Internet Secure Host IPv6" and its secret
// "Internet Secure Tunnel Password" (installation settings; the secret is never logged), the
// classic proxy keys, the secure proxy through its getters, "Internet SSL Verify Peer" and
// "Internet SSL Verify Host" (on when missing), "Internet SSL Certificate", and "Modem Name",
// "Modem Prefix", "Modem Postfix"; Privacy/"User Name" and "Send User" for the user text.
//
// Module-wide state without locks: one worker thread at a time (the running query's worker).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"

struct List;
struct Mesg;

inline constexpr int kTalkLogOnTimeoutMs = 30000;
inline constexpr int kTalkReplyTimeoutMs = 60000;
// The code argument that takes the session's value (-1 means the same).
inline constexpr int kTalkDefaultCode = 0xFFFF;
// Rows of one reply that no real reply reaches: more would only fill the memory.
inline constexpr int kTalkMaxReplyRows = 100000;
// Longest user text sent at log-on.
inline constexpr size_t kTalkUserTextCapacity = 127;

// Called by Talk_ReadReplies for each row reply: the context, the reply and a List of its row
// messages (Mesg*, tags 30000, 30001, ... up to the first gap), all freed after the call. 0
// reads on; any other status ends the reading (-4 ends it as success).
using TalkRowHandler = StatusCode (*)(void* context, const Mesg* reply, List* rows);

// Where Talk_Connect goes: method 0 Internet (addresses or the tunnel) or 1 Modem.
struct TalkRoute {
    int method = 0;
    std::string host[2];  // first and second address; an empty host is no address
    std::string port[2];
    bool secure = false;  // the TLS tunnel instead of plain TCP
    std::string modem_name;
    std::string modem_prefix;
    std::string modem_postfix;
};

// Stores the session's defaults: account code (null: empty), the 16-bit code, busy choice
// (null: "Progress"), pass-through text (null: none). 0.
[[nodiscard]] StatusCode Talk_SetSession(const char* account, int code, const char* busy,
                                         const char* passthrough);

// Logs on unless connected (then 0 at once, nothing sent). Null arguments and the default code
// take the session's values. 0; -2 with "Could not parse Internet address: the expected form
// is host:port, not "<address>" (setting "<key>" in Communication)" when an address has no ':',
// or with "Log-on failed: %s" around the failure's detail.
[[nodiscard]] StatusCode Talk_LogOn(const char* account, int code, const char* busy,
                                    const char* passthrough);

// Connects by the route, sends the log-on message and awaits the server's "OK" (30 s). 0 with
// the session connected; -2 with the failure's detail (the connection closed again).
[[nodiscard]] StatusCode Talk_Connect(const TalkRoute& route, const char* account, int code,
                                      const char* busy, const char* passthrough);

// When connected: sends the log-off message (showing "Logging-off..." when asked), awaits no
// reply and closes the connection. Always 0.
[[nodiscard]] StatusCode Talk_LogOff(int show_progress);

// Sends the message on the session's connection (Sock_Handle_Write): 0; -202 when logged off;
// the write's failure otherwise (a short send: -2 with "Could not send to the server: the
// connection was lost", the socket's detail in the debug log).
[[nodiscard]] StatusCode Talk_Write(const Mesg* message);

// The same as Talk_Write.
[[nodiscard]] StatusCode Talk_Send(const Mesg* message);

// Waits up to timeout_ms for the next reply, handling progress texts and pushed settings on
// the way (each restarts the wait). 0 with *event: with event 5 also *type and *message (the
// caller frees it), with another event (4: the server closed) nothing more. -2 with the server's
// error text ("Undefined error" without one or with an empty one) for an error reply, or
// "Response missing MESG_TAG_TYPE"; the wait's failure (-200 at the time-out) otherwise.
[[nodiscard]] StatusCode Talk_ReadResponse(int64_t timeout_ms, int* event, int* type,
                                           Mesg** message);

// Reads replies (each within 60 s) until one of end_type (or, with end_type -1, after the
// first reply of row_type), handing each row_type reply with its rows to the handler. 0 at the
// end or when the handler gave -4; -2 with "Connection to server lost" when the server closed,
// with "Unknown MESG_TYPE_RES_* response: %d" for another type; -2 with "The server's reply was
// cut after 100000 rows: the result is not complete" (the connection closed, the rows before
// it handed on) when a reply would pass kTalkMaxReplyRows rows (a row reply without rows
// counts as one); else the handler's or the wait's failure.
[[nodiscard]] StatusCode Talk_ReadReplies(int row_type, int end_type, void* context,
                                          TalkRowHandler handler);

// The readers' steps on one received message (the tests and the fuzz entry call them alone).
// The log-on answer: 0 for a reply with a type and the text "OK"; -2 with "Incomplete response
// from server" or "Error from server: %s".
[[nodiscard]] StatusCode Talk_CheckLogOnAnswer(const Mesg* answer);
// One reply as Talk_ReadResponse sees it: 0 with *taken set for a progress text or a pushed
// setting (handled here), 0 with *type for any other reply; -2 for an error reply or one
// without a type, with the text as Talk_ReadResponse gives it.
[[nodiscard]] StatusCode Talk_SortReply(const Mesg* reply, int* type, bool* taken);
// One reply of that type as Talk_ReadReplies handles it; *done set when the reading ends.
[[nodiscard]] StatusCode Talk_TakeReply(const Mesg* reply, int type, int row_type, int end_type,
                                        void* context, TalkRowHandler handler, bool* done);

// -202 when the session's busy choice is "Progress", else 0.
[[nodiscard]] StatusCode Talk_UsesProgressWindow();

// 0 when the session holds an open connection, -202 when it does not. Sends nothing.
[[nodiscard]] StatusCode Talk_IsConnected();
