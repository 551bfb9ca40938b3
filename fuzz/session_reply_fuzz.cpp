// The session's readers on arbitrary replies: the log-on answer, then replies as the reading of
// a query takes them (errors, progress texts, pushed settings, rows, the end). The input is a
// byte choosing the end type, then message bodies parted by "MSG|".
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "comm/mesg.h"
#include "comm/session.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/status.h"

namespace {

constexpr std::string_view kSeparator = "MSG|";
constexpr int kRowType = MESG_TYPE_RES_SYMBOL;

void Check(bool ok) {
    if (!ok) std::abort();
}

volatile uint32_t g_sink;

// Reads every row; a row with a text "stop" ends the reading, as a handler that has enough.
StatusCode OnRows(void* context, const Mesg* reply, List* rows) {
    auto* count = static_cast<int*>(context);
    Check(reply != nullptr);
    void* item = nullptr;
    if (List_First(rows, &item) != 1) return kStatusOk;
    do {
        ++*count;
        const char* text = nullptr;
        if (Mesg_GetString(static_cast<const Mesg*>(item), MESG_TAG_TEXT, &text)) {
            g_sink = g_sink + static_cast<uint32_t>(std::strlen(text));
            if (std::strcmp(text, "stop") == 0) return kStatusUserAbort;
        }
    } while (List_Next(rows, &item) == 1);
    return kStatusOk;
}

Mesg* MakeMesg(std::string_view body) {
    Mesg* m = nullptr;
    Check(Mesg_CreateFromBuffer(&m, body.data(), static_cast<uint32_t>(body.size())) == 1);
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    Setting_FreeAll();
    Setting_Create();
    const int end_type = data[0] == 0xFF ? -1 : data[0] % 16;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string_view> bodies;
    for (size_t start = 0;;) {
        const size_t at = input.find(kSeparator, start);
        bodies.push_back(input.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) break;
        start = at + kSeparator.size();
    }

    // The log-on answer: "OK" with a type, nothing else.
    Mesg* answer = MakeMesg(bodies[0]);
    uint16_t answer_type = 0;
    const char* text = nullptr;
    const bool ok = Mesg_GetShort(answer, MESG_TAG_TYPE, &answer_type) &&
                    Mesg_GetString(answer, MESG_TAG_TEXT, &text) && std::strcmp(text, "OK") == 0;
    Check((Talk_CheckLogOnAnswer(answer) == kStatusOk) == ok);
    Mesg_Destroy(answer);

    // The replies after it, as Talk_ReadReplies takes them.
    int rows = 0;
    bool done = false;
    for (size_t i = 1; i < bodies.size() && !done; ++i) {
        Mesg* reply = MakeMesg(bodies[i]);
        int type = -1;
        bool taken = false;
        StatusCode rc = Talk_SortReply(reply, &type, &taken);
        if (rc == kStatusOk && !taken) {
            Check(type >= 0 && type <= 0xFFFF && type != MESG_TYPE_RES_ERROR &&
                  type != MESG_TYPE_RES_PROGRESS && type != MESG_TYPE_RES_PREF);
            rc = Talk_TakeReply(reply, type, kRowType, end_type, &rows, OnRows, &done);
        }
        Mesg_Destroy(reply);
        if (rc != kStatusOk) {
            Check(rc == kStatusAppError || rc == kStatusNoMemory);
            const char* why = Status_GetText(rc);
            Check(why != nullptr && *why != '\0');
            break;
        }
    }
    return 0;
}
