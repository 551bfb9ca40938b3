// Fuzz entry point of the evaluation's reply handler: the input is a received message body,
// handled as a reply to a batch of data requests and to an exchange-rate request of a Training
// Mode portfolio (security data, rates, errors, progress texts, pushed settings).
#include <cstdint>
#include <cstdlib>

#include "comm/mesg.h"
#include "engine/eval_requests.h"
#include "engine/exchange.h"
#include "engine/portfolio.h"
#include "foundation/settings.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void Handle(const Mesg* reply, int wanted, int end, Portfolio* portfolio) {
    const StatusCode rc = Eval_HandleReply(reply, wanted, end, 460385, portfolio);
    Check(rc == kStatusOk || rc == kStatusUserAbort || rc == kStatusAppError ||
          rc == kStatusNoMemory);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65535) return 0;
    static const bool settings = Setting_Create() == 1;
    Check(settings);
    Mesg* raw = nullptr;
    if (Mesg_CreateFromBuffer(&raw, data, static_cast<uint32_t>(size)) == 0) return 0;
    MesgPtr reply(raw);
    Portfolio* portfolio = nullptr;
    Check(Port_Create(&portfolio) == kStatusOk);
    portfolio->kind = kPortKindTraining;
    Handle(raw, MESG_TYPE_RES_SYMBOL, MESG_TYPE_END_SYMBOL, portfolio);
    Handle(raw, MESG_TYPE_RES_CURR, MESG_TYPE_END_CURR, portfolio);
    (void)Port_Destroy(&portfolio);
    return 0;
}
