// Fuzz entry point of the security-data replies and the Training Mode simulator: the input is
// a received message body, stored as a reply for a static and a dated request, and handed to
// the simulator as a request whose replies are stored as well.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "comm/mesg.h"
#include "engine/charge_gather.h"
#include "engine/qsip_reply.h"
#include "engine/train.h"
#include "foundation/list.h"
#include "foundation/qsip.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void Store(const Mesg* reply, DateSerial date, List* securities, ChargeGatherList* gather) {
    const StatusCode rc = SetQsip(reply, date, securities, gather);
    Check(rc == kStatusOk || rc == kStatusAppError);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65535) return 0;
    Mesg* raw = nullptr;
    if (Mesg_CreateFromBuffer(&raw, data, static_cast<uint32_t>(size)) == 0) return 0;
    MesgPtr input(raw);
    List* securities = nullptr;
    Check(List_Create(&securities) == 1);
    ChargeGatherList gather;

    Store(raw, 0, securities, &gather);
    Store(raw, 460385, securities, &gather);

    std::vector<MesgPtr> replies;
    Check(Train_Reply(raw, &replies) == kStatusOk);
    for (const MesgPtr& reply : replies) {
        uint16_t type = 0;
        Check(Mesg_GetShort(reply.get(), MESG_TAG_TYPE, &type) == 1);
        if (type == MESG_TYPE_RES_SYMBOL) {
            Check(SetQsip(reply.get(), 460385, securities, &gather) == kStatusOk);
        }
    }

    void* p = nullptr;
    if (List_First(securities, &p)) {
        do {
            auto* record = static_cast<Qsip*>(p);
            (void)Qsip_Free(&record);
        } while (List_Next(securities, &p));
    }
    List_Free(&securities);
    return 0;
}
