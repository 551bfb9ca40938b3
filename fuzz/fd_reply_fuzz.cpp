// Fuzz entry point of fendral32's research replies: the input is a received message body,
// handled as a search, an actions and a details reply with its rows, then turned into the
// display lines.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "comm/mesg.h"
#include "foundation/list.h"
#include "research/core/fd_lines.h"
#include "research/core/fd_queries.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65535) return 0;
    Mesg* raw = nullptr;
    if (Mesg_CreateFromBuffer(&raw, data, static_cast<uint32_t>(size)) == 0) return 0;
    MesgPtr reply(raw);

    std::vector<MesgPtr> rows;
    ListPtr row_list = List_Make();
    Check(row_list != nullptr);
    for (uint32_t tag = MESG_TAG_ROW; tag < kMesgEndTag; ++tag) {
        Mesg* row = nullptr;
        if (Mesg_GetMesg(raw, static_cast<uint16_t>(tag), &row) == 0) break;
        rows.emplace_back(row);
        Check(List_Append(row_list.get(), row) == 1);
    }
    ListPtr results = List_Make();
    ListPtr actions = List_Make();
    std::string details;
    Check(Research_OnSearchRows(results.get(), raw, row_list.get()) == kStatusOk);
    Check(Research_OnActionRows(actions.get(), raw, row_list.get()) == kStatusOk);
    Check(Research_OnDetails(&details, raw, row_list.get()) == kStatusOk);
    Check(details.size() <= kFdDetailsChars);
    for (const FdQueryRecord* record : List_Items<FdQueryRecord>(results.get())) {
        Check(std::strlen(record->identifier) <= kFdIdentChars);
        Check(std::strlen(record->name) <= kFdNameChars);
    }
    Check(Research_FormatResults(results.get()).size() == rows.size());
    Check(Research_FormatActions(actions.get()).size() == rows.size());
    Check(Research_SplitDetails(details).size() <= kFdDetailLines);
    return 0;
}
