// fendral32's research requests: search a security by name or CUSIP, list its corporate
// actions, read one action's details. These are the research program's own requests; the
// valuation programs' research of a portfolio is engine/query_research.h.
//
// Each request travels on the session's one logged-on connection (comm/session.h) and never
// opens or closes it: not connected gives -202 at once, and the caller logs on and tries again.
// Wire form (every number big-endian, texts with their NUL, no version, date or account tag):
//   search   type 3, tag 100 the search text        replies type 4 rows (106, 107), end type 5
//   actions  type 20, tags 106 and 107               replies type 21 rows (103, 104, 105), end 22
//   details  type 17, tag 103 the action number      one reply type 18, its own tag 100
// Reply texts are cut to the record widths: identifier 8, name 80, action text 15, details
// 2,051 characters. A row or reply without one of its tags gives an empty field (0 for a
// number).
//
// The requests and handlers only append to the list they are given (never clear it); the
// Thread_Run wrappers run a request on a worker thread while the caller keeps dispatching its
// window's events (engine/query_run.h Thread_RunOnWorker). One request runs at a time.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"

struct List;
struct Mesg;

// The research message types (the search shares type 3 with the valuation programs' request).
enum FdMesgType : uint16_t {
    MESG_TYPE_REQ_DETAILS = 17,
    MESG_TYPE_RES_DETAILS = 18,
    MESG_TYPE_REQ_ACTIONS = 20,
    MESG_TYPE_RES_ACTIONS = 21,
    MESG_TYPE_END_ACTIONS = 22,
};

// The research tags.
enum FdMesgTag : uint16_t {
    MESG_TAG_FD_TEXT = 100,    // text: the search text; the details text of a reply
    MESG_TAG_FD_NUMBER = 103,  // long: the action number
    MESG_TAG_FD_ACTION = 104,  // text: an action's short text
    MESG_TAG_FD_DATE = 105,    // long: an action's day serial
    MESG_TAG_FD_IDENT = 106,   // text: the security identifier
    MESG_TAG_FD_NAME = 107,    // text: the security name
};

// Widths in characters (the records hold one more for the terminator).
inline constexpr int kFdIdentChars = 8;
inline constexpr int kFdNameChars = 80;
inline constexpr int kFdActionChars = 15;
inline constexpr int kFdDetailsChars = 2051;

// One search result (90 bytes, an owned copy in the result list).
struct FdQueryRecord {
    char identifier[kFdIdentChars + 1];
    char name[kFdNameChars + 1];
};

// One corporate action (24 bytes, an owned copy in the action list).
struct FdActionRecord {
    std::int32_t number;  // research number: the key of the details request
    std::int32_t date;    // DateSerial
    char text[kFdActionChars + 1];
};

// Row handlers for Talk_ReadReplies: the target is the result list, the action list or the
// details text (a std::string*). Each appends the reply's rows in order (details: replaces the
// text by the reply's tag 100, cut to 2,051 characters) and returns 0; a row whose copy cannot
// be made is left out.
StatusCode Research_OnSearchRows(void* results, const Mesg* reply, List* rows);
StatusCode Research_OnActionRows(void* actions, const Mesg* reply, List* rows);
StatusCode Research_OnDetails(void* details, const Mesg* reply, List* rows);

// One request on the calling thread: sends it and reads its replies into the target. 0; -202
// when not connected; the log-on's, send's or reader's failure (-2 with the detail for a
// server error, "Connection to server lost" or "Unknown MESG_TYPE_RES_* response: %d"; -200 at
// the 60-second time-out); -100 when the message cannot be built. A null text leaves its tag
// out.
[[nodiscard]] StatusCode Research_Search(List* results, const char* text);
[[nodiscard]] StatusCode Research_GetActions(List* actions, const char* identifier,
                                             const char* name);
[[nodiscard]] StatusCode Research_GetDetails(std::string* details, std::int32_t number);

// The same on a worker thread, awaited while the caller's events are dispatched; the request's
// status, or the worker's own failure (-1 "Could not start worker thread", -100).
[[nodiscard]] StatusCode Thread_RunSearch(List* results, const char* text);
[[nodiscard]] StatusCode Thread_RunActions(List* actions, const char* identifier, const char* name);
[[nodiscard]] StatusCode Thread_RunDetails(std::string* details, std::int32_t number);
