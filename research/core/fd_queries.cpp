/*
 * Builds the three research request messages, sends them over the shared session and turns the
 * reply rows into fixed-width records or a details text. Each Research_ function fills a message
 * from NewRequest and passes it to Request together with a row handler and the reply types to
 * expect. The session's reader calls that handler, which writes to the caller's target through an
 * untyped pointer. The target and the handler must therefore agree on the type. The Thread_
 * functions wrap the same calls for a worker thread.
 */
#include "research/core/fd_queries.h"

#include <cstring>

#include "comm/mesg.h"
#include "comm/session.h"
#include "engine/query_run.h"
#include "foundation/list.h"
#include "foundation/log.h"

namespace {

// Copies at most width characters of the tag's text; empty when the tag is missing.
void CopyText(const Mesg* mesg, uint16_t tag, char* out, int width) {
    // The output must have room for width + 1 characters, because the terminator is written at
    // out[width] even when the text fills the width.
    const char* text = nullptr;
    out[0] = '\0';
    if (!Mesg_GetString(mesg, tag, &text) || text == nullptr) return;
    std::strncpy(out, text, static_cast<size_t>(width));
    out[width] = '\0';
}

// The wire value is unsigned and is reinterpreted as signed, so 0xFFFFFFFF reads as -1.
std::int32_t GetNumber(const Mesg* mesg, uint16_t tag) {
    uint32_t value = 0;
    return Mesg_GetLong(mesg, tag, &value) ? static_cast<std::int32_t>(value) : 0;
}

// Steps 1 to 4 of every request: connected, logged on, the message sent, the replies read.
StatusCode Request(const Mesg* request, int row_type, int end_type, void* target,
                   TalkRowHandler handler) {
    // The connection check comes first so that a missing connection is reported before a log-on or
    // a send is tried. Each failure is returned unchanged, and no later step then runs.
    StatusCode rc = Talk_IsConnected();
    if (rc != kStatusOk) return rc;
    rc = Talk_LogOn(nullptr, kTalkDefaultCode, nullptr, nullptr);
    if (rc != kStatusOk) return rc;
    rc = Talk_Send(request);
    if (rc != kStatusOk) return rc;
    return Talk_ReadReplies(row_type, end_type, target, handler);
}

// Returns a message that already holds its type, or null when either step fails; callers report
// null as kStatusNoMemory. The owner frees a message whose type could not be added.
MesgPtr NewRequest(uint16_t type) {
    Mesg* mesg = nullptr;
    if (!Mesg_Create(&mesg)) return nullptr;
    MesgPtr owned(mesg);
    if (!Mesg_PutShort(mesg, MESG_TAG_TYPE, type)) return nullptr;
    return owned;
}

}  // namespace

StatusCode Research_OnSearchRows(void* results, const Mesg* reply, List* rows) {
    for (Mesg* row : List_Items<Mesg>(rows)) {
        // A zeroed record for each row keeps text of the previous row out of this one. The list
        // takes its own copy, so the local may go out of scope.
        FdQueryRecord record{};
        CopyText(row, MESG_TAG_FD_IDENT, record.identifier, kFdIdentChars);
        CopyText(row, MESG_TAG_FD_NAME, record.name, kFdNameChars);
        if (!List_AppendCopy(static_cast<List*>(results), &record, sizeof record))
            Log_Write(1, "RESEARCH: No memory for a search result");
    }
    return kStatusOk;
}

StatusCode Research_OnActionRows(void* actions, const Mesg* reply, List* rows) {
    for (Mesg* row : List_Items<Mesg>(rows)) {
        FdActionRecord record{};
        record.number = GetNumber(row, MESG_TAG_FD_NUMBER);
        CopyText(row, MESG_TAG_FD_ACTION, record.text, kFdActionChars);
        record.date = GetNumber(row, MESG_TAG_FD_DATE);
        if (!List_AppendCopy(static_cast<List*>(actions), &record, sizeof record))
            Log_Write(1, "RESEARCH: No memory for an action");
    }
    // A row that could not be stored is only logged; reporting success lets the remaining rows and
    // replies still be read.
    return kStatusOk;
}

StatusCode Research_OnDetails(void* details, const Mesg* reply, List* rows) {
    auto* out = static_cast<std::string*>(details);
    const char* text = nullptr;
    // Clearing first means a reply without the text tag leaves an empty text, not the one of an
    // earlier request.
    out->clear();
    if (Mesg_GetString(reply, MESG_TAG_FD_TEXT, &text) && text != nullptr)
        out->assign(text, strnlen(text, kFdDetailsChars));
    return kStatusOk;
}

StatusCode Research_Search(List* results, const char* text) {
    MesgPtr request = NewRequest(MESG_TYPE_REQ_SYMBOL);
    if (!request) return kStatusNoMemory;
    // A null text adds no tag, while an empty string is still put into the message.
    if (text != nullptr && !Mesg_PutString(request.get(), MESG_TAG_FD_TEXT, text))
        return kStatusNoMemory;
    return Request(request.get(), MESG_TYPE_RES_SYMBOL, MESG_TYPE_END_SYMBOL, results,
                   Research_OnSearchRows);
}

StatusCode Research_GetActions(List* actions, const char* identifier, const char* name) {
    MesgPtr request = NewRequest(MESG_TYPE_REQ_ACTIONS);
    if (!request) return kStatusNoMemory;
    if (identifier != nullptr && !Mesg_PutString(request.get(), MESG_TAG_FD_IDENT, identifier))
        return kStatusNoMemory;
    if (name != nullptr && !Mesg_PutString(request.get(), MESG_TAG_FD_NAME, name))
        return kStatusNoMemory;
    return Request(request.get(), MESG_TYPE_RES_ACTIONS, MESG_TYPE_END_ACTIONS, actions,
                   Research_OnActionRows);
}

StatusCode Research_GetDetails(std::string* details, std::int32_t number) {
    MesgPtr request = NewRequest(MESG_TYPE_REQ_DETAILS);
    if (!request) return kStatusNoMemory;
    if (!Mesg_PutLong(request.get(), MESG_TAG_FD_NUMBER, static_cast<uint32_t>(number)))
        return kStatusNoMemory;
    // The first type 18 reply ends the request.
    return Request(request.get(), MESG_TYPE_RES_DETAILS, -1, details, Research_OnDetails);
}

// The lambda copies the pointers, not what they point to. The list and the text must stay alive
// and unchanged until this call returns, which is after the worker has finished.
StatusCode Thread_RunSearch(List* results, const char* text) {
    return Thread_RunOnWorker([=] { return Research_Search(results, text); });
}

StatusCode Thread_RunActions(List* actions, const char* identifier, const char* name) {
    return Thread_RunOnWorker([=] { return Research_GetActions(actions, identifier, name); });
}

StatusCode Thread_RunDetails(std::string* details, std::int32_t number) {
    return Thread_RunOnWorker([=] { return Research_GetDetails(details, number); });
}
