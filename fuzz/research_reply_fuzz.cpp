// Fuzz entry point of the research replies: the input is a received message body, handled as a
// meta reply and as a research reply with its rows, then noted and billed.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "comm/mesg.h"
#include "engine/exchange.h"
#include "engine/portfolio.h"
#include "engine/query_job.h"
#include "engine/query_research.h"
#include "foundation/bill_record.h"
#include "foundation/list.h"
#include "foundation/qsip.h"

namespace {

// Unlike assert, this check also stops the run in builds with NDEBUG, and the abort is what a
// fuzzer reports as a crash.
void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65535) return 0;
    Mesg* raw = nullptr;
    if (Mesg_CreateFromBuffer(&raw, data, static_cast<uint32_t>(size)) == 0) return 0;
    // The pointer owns the message until return; raw stays valid as a plain view for the calls
    // below.
    MesgPtr reply(raw);

    Portfolio portfolio{};
    Check(List_Create(&portfolio.securities) == 1);
    QueryJob job{};
    job.portfolio = &portfolio;
    Check(Bill_CreateRecordFor(&job.bill, 0, "fuzz", nullptr, "", "", "", "", "", nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr) == kStatusOk);

    std::vector<MesgPtr> rows;
    List* row_list = nullptr;
    Check(List_Create(&row_list) == 1);
    // Rows are taken by consecutive tags, and the first missing tag ends the walk, so a row behind
    // a gap is not handled.
    for (uint32_t tag = MESG_TAG_ROW; tag < kMesgEndTag; ++tag) {
        Mesg* row = nullptr;
        if (Mesg_GetMesg(raw, static_cast<uint16_t>(tag), &row) == 0) break;
        rows.emplace_back(row);
        // The list only borrows the row, which rows owns and destroys at return, after the list
        // itself is gone.
        Check(List_Append(row_list, row) == 1);
    }
    Check(Research_HandleMeta(&job, raw, row_list) == kStatusOk);
    Check(Research_HandleResearch(&job, raw, row_list) == kStatusOk);
    Check(Research_SendCharges(nullptr) == kStatusOk);
    Check(Research_Bill(&job) == kStatusOk);
    List_Free(&row_list);

    void* p = nullptr;
    // The records are freed before the list, because its nodes are the only way to reach them
    // here; the walk steps through nodes, so a freed record is not read again.
    if (List_First(portfolio.securities, &p)) {
        do {
            auto* record = static_cast<Qsip*>(p);
            (void)Qsip_Free(&record);
        } while (List_Next(portfolio.securities, &p));
    }
    List_Free(&portfolio.securities);
    (void)Query_FreeJob(&job);
    return 0;
}
