// Shared set-up of the evaluation tests: settings layers, a portfolio in Training Mode or
// logged on to a TrainPeer over loopback, records put in by hand, and the messages the engine
// sent, as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "comm/mesg.h"
#include "comm/session.h"
#include "comm/sock.h"
#include "engine/eval_requests.h"
#include "engine/portfolio.h"
#include "engine/qsip_reply.h"
#include "engine/tests/mesg_helpers.h"
#include "engine/tests/peers/train_peer.h"
#include "engine/tests/record_helpers.h"
#include "engine/train.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/progress.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"

namespace eval_test {

using qmk_test::Day;

inline std::string Iso(DateSerial date) {
    return date == 0 ? "none" : Date_Format(date, kDateIso);
}

// A sent message as one line: "REQ <id> <date> want <byte>=<value>,... [hilo <text>]", "END",
// "CURR <code> <date>", or "TYPE <n>".
inline std::string Describe(const Mesg* m) {
    const int type = qmk_test::Short(m, MESG_TAG_TYPE);
    std::uint32_t date = 0;
    const bool dated = Mesg_GetLong(m, MESG_TAG_DATE, &date) != 0;
    const std::string date_text = dated ? Iso(static_cast<DateSerial>(date)) : "none";
    if (type == MESG_TYPE_REQ_SYMBOL) {
        std::string s = "REQ " + qmk_test::Text(m, MESG_TAG_SYMBOL) + " " + date_text + " want";
        const std::uint8_t* want = nullptr;
        std::uint32_t length = 0;
        if (Mesg_GetBytes(m, MESG_TAG_WANT, &want, &length) == 0) return s + " missing";
        if (length != kWantSize) s += " length " + std::to_string(length);
        const char* separator = " ";
        for (std::uint32_t i = 0; i < length; ++i) {
            if (want[i] == 0) continue;
            s += separator + std::to_string(i) + "=" + std::to_string(want[i]);
            separator = ",";
        }
        const char* hilo = nullptr;
        if (Mesg_GetString(m, MESG_TAG_HILO, &hilo) != 0) s += std::string(" hilo ") + hilo;
        return s;
    }
    if (type == MESG_TYPE_END_SYMBOL) return "END";
    if (type == MESG_TYPE_REQ_CURR) {
        return "CURR " + qmk_test::Text(m, MESG_TAG_CURRENCY) + " " + date_text;
    }
    return "TYPE " + std::to_string(type);
}

// Remembers every message Eval_Send hands on while it lives.
class SendLog {
public:
    SendLog() { Eval_SetSendObserver(&SendLog::Observe, this); }
    ~SendLog() { Eval_SetSendObserver(nullptr, nullptr); }
    SendLog(const SendLog&) = delete;
    SendLog& operator=(const SendLog&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    void Clear() { lines_.clear(); }

private:
    static void Observe(const Mesg* message, void* context) {
        static_cast<SendLog*>(context)->lines_.push_back(Describe(message));
    }
    std::vector<std::string> lines_;
};

// Remembers the texts the busy window was told to show.
class TextSink : public ProgressSink {
public:
    void SetBusyModal(bool) override {}
    void ArmTimer(int) override {}
    void HideWindow() override { ++hidden_; }
    void ShowLevel(const ProgressLevel& level) override { texts_.push_back(level.text); }
    void SetCaption(const char*) override {}
    const std::vector<std::string>& texts() const { return texts_; }
    int hidden() const { return hidden_; }

private:
    std::vector<std::string> texts_;
    int hidden_ = 0;
};

// A portfolio with a list of identifiers, freed at the end.
class Book {
public:
    explicit Book(int kind) : ids_(List_Make()) {
        Portfolio* made = nullptr;
        EXPECT_EQ(Port_Create(&made), kStatusOk);
        portfolio_.reset(made);
        portfolio_->kind = kind;
    }
    Portfolio* get() { return portfolio_.get(); }
    // The identifier list (owned copies of the texts).
    List* ids() { return ids_.get(); }
    void SetIds(const std::vector<std::string>& ids) {
        List_Clear(ids_.get());
        for (const std::string& id : ids) List_AppendCopy(ids_.get(), id.c_str(), id.size() + 1);
    }
    // Changes the record of (id, date) and merges it as if the service had sent it.
    void Put(const std::string& id, DateSerial date, const std::function<void(Qsip&)>& change) {
        const QsipPtr r = Qsip_Make();
        ASSERT_NE(r, nullptr);
        (void)Qsip_Fetch(r.get(), portfolio_->securities, id.c_str(), date);
        change(*r);
        EXPECT_EQ(Qsip_Merge(r.get(), portfolio_->securities, kQsipMarkService), kStatusOk);
    }
    // The record of (id, date) as fetched.
    Qsip Get(const std::string& id, DateSerial date) {
        const QsipPtr r = Qsip_Make();
        EXPECT_NE(r, nullptr);
        (void)Qsip_Fetch(r.get(), portfolio_->securities, id.c_str(), date);
        Qsip copy = *r;
        copy.research = nullptr;
        return copy;
    }
    // Every stored record, described, in list order.
    std::vector<std::string> Records() {
        std::vector<std::string> out;
        for (const Qsip* r : List_Items<const Qsip>(portfolio_->securities)) {
            out.push_back(qmk_test::Describe(*r));
        }
        return out;
    }
    // "code date rate" of every stored rate.
    std::vector<std::string> Rates() {
        std::vector<std::string> out;
        for (const CurrRate* r : List_Items<const CurrRate>(portfolio_->rates)) {
            out.push_back(std::to_string(r->currency) + " " + Iso(r->date) + " " +
                          qmk_test::Num(r->rate));
        }
        return out;
    }

private:
    PortfolioPtr portfolio_;
    ListPtr ids_;
};

// Fresh settings, an empty simulator queue, no reply delay, a busy window that records texts
// and shows the passes' progress ("Interface"/"Busy" "Progress").
class EvalTest : public ::testing::Test {
protected:
    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        ASSERT_EQ(Setting_InstallDefaults("Input", {{"Portfolio Kind", ""}}), 1);
        ASSERT_EQ(Setting_InstallDefaults("Interface", {{"Busy", "Progress"}}), 1);
        ASSERT_EQ(Setting_InstallDefaults("Calc", {{"Hilo Mode", "Default"}}), 1);
        ASSERT_EQ(Setting_InstallDefaults("Communication", {{"Method", "Internet"},
                                                            {"Internet Address", ""},
                                                            {"Internet Address.1", ""},
                                                            {"Internet Secure Connection", "FALSE"},
                                                            {"Internet Proxy Type", "None"}}),
                  1);
        (void)Sock_SetProxy(kProxyNone, nullptr, nullptr, nullptr, nullptr, nullptr);
        (void)Talk_SetSession("ACCT42", 3, nullptr, nullptr);
        Train_ClearQueue();
        (void)Progress_SetWindow(&sink_);
        ASSERT_EQ(Progress_Push(0, 0, "%s", "Evaluating..."), kStatusOk);
    }
    void TearDown() override {
        (void)Talk_LogOff(0);
        while (Progress_Pop() == kStatusOk) {
        }
        (void)Progress_SetWindow(nullptr);
        Train_ClearQueue();
        Setting_FreeAll();
    }

    // Points the session at the peer.
    static void UsePeer(const qmk_test::TrainPeer& peer) {
        ASSERT_FALSE(peer.port().empty());
        ASSERT_EQ(Setting_SetString("Communication", "Internet Address",
                                    ("127.0.0.1:" + peer.port()).c_str()),
                  1);
    }

    TextSink sink_;
};

// A script that answers the log-on with "OK", then calls then (when given) for the rest.
inline qmk_test::TrainPeer::Script AcceptLogOn(qmk_test::TrainPeer::Script then = nullptr) {
    return qmk_test::TrainPeer::AcceptLogOn(std::move(then));
}

}  // namespace eval_test
