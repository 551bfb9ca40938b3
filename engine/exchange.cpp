/*
 * Gives the engine two interchangeable routes for requests and replies behind one interface. The
 * simulator route passes both directions straight to the training functions, which hold the
 * replies between a send and the receives that follow. The connection route writes to one handle
 * and then loops over connection events until a message from that handle turns up. Neither object
 * keeps a reply itself; each one goes straight to the caller through the out pointer.
 */
#include "engine/exchange.h"

#include "comm/connection.h"
#include "engine/train.h"
#include "foundation/log.h"

namespace {

class TrainingExchange final : public MesgExchange {
public:
    StatusCode Send(const Mesg* message) override {
        if (message == nullptr) return kStatusBadArgument;
        return Train_Respond(message);
    }
    // The simulator answers at once: the time allowed does not matter.
    StatusCode Receive(Mesg** reply, std::int64_t) override {
        if (reply == nullptr) return kStatusBadArgument;
        return Train_NextReply(reply);
    }
};

class TalkExchange final : public MesgExchange {
public:
    explicit TalkExchange(SockHandle* connection) : connection_(connection) {}

    StatusCode Send(const Mesg* message) override {
        return Sock_Handle_Write(connection_, message);
    }

    StatusCode Receive(Mesg** reply, std::int64_t timeout_ms) override {
        if (reply == nullptr || connection_ == nullptr) return kStatusBadArgument;
        for (;;) {
            SockHandle* from = nullptr;
            int event = 0;
            const StatusCode waited = Talk_Wait(&from, timeout_ms, &event);
            if (waited != kStatusOk) return waited;
            if (event == kTalkEventClosed && from == connection_) return kStatusLinkDropped;
            if (event != kTalkEventMessage) {
                Status_SetMessage("Unexpected event from evaluation loop: %d", event);
                return kStatusAppError;
            }
            Mesg* message = nullptr;
            const StatusCode taken = Talk_TakeMessage(from, &message);
            // The event brought no message to hand out, so the loop goes back to waiting.
            if (taken == kStatusNotFound) continue;
            if (taken != kStatusOk) return taken;
            if (from == connection_) {
                *reply = message;
                return kStatusOk;
            }
            // Another open connection has nothing to say to this exchange.
            Log_Write(3, "EXCHANGE: Dropped a message from another connection");
            // Once taken, the message belongs to this loop and must be freed before the next wait.
            Mesg_Destroy(message);
        }
    }

private:
    // Borrowed: nothing here closes it, so it must outlive the exchange.
    SockHandle* connection_;
};

}  // namespace

std::unique_ptr<MesgExchange> Exchange_CreateTraining() {
    return std::make_unique<TrainingExchange>();
}

std::unique_ptr<MesgExchange> Exchange_CreateTalk(SockHandle* connection) {
    return std::make_unique<TalkExchange>(connection);
}
