// The name look-up thread against the local HTTPS server: answers into look-up states, the
// escaped identifier, Training Mode without traffic, a slow answer that leaves the user-interface
// thread free, and a debug log without secrets.
#include "valuation/core/name_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "comm/tests/peers/web_peers.h"
#include "foundation/appl.h"
#include "foundation/log.h"
#include "testsupport/test_env.h"
#include "valuation/core/tests/grid_fixture.h"

namespace {

constexpr const char* kKey = "0123456789abcdef0123456789abcdef01234567";

class NameLookup : public GridRules {
protected:
    void SetUp() override {
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "no_proxy"})
            unsetenv(v);
        ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca_));
        const std::string folder = qmk_test::MakeTempDir("lookupprog");
        ASSERT_TRUE(webapi_test::PlaceCaBundle(ca_, folder));
        Appl_SetProgramFolder(folder.c_str());
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane Estate", "tolvane32", "9.2.0", "9.2", "",
                                   nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr,
                                   "https://www.example.com/", nullptr, nullptr, nullptr),
                  kStatusOk);
        GridRules::SetUp();
        ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Auto (Secure)", "FALSE"), 1);
        ASSERT_EQ(Setting_SetString("Communication", "Internet Proxy Type (Secure)", "None"), 1);
        ASSERT_EQ(Setting_SetString("Communication", "Web Tools Key", kKey), 1);
        ASSERT_EQ(Setting_SetString("Communication", "Account Code", "ACCT-SECRET-9"), 1);
        ASSERT_EQ(Setting_SetString("Privacy", "Send User", "TRUE"), 1);
        ASSERT_EQ(Setting_SetString("Privacy", "User Name", "ann-secret"), 1);
        model->SetNameSink([this](const std::string& text) {
            NameLookup_Queue({text, portfolio->kind == kPortKindTraining});
        });
        NameLookup_Stop();  // a clean start, whatever an earlier grid left running
        NameLookup_Start();
    }
    void TearDown() override {
        NameLookup_Stop();
        GridRules::TearDown();
        Appl_SetProgramFolder(nullptr);
    }
    std::string Date() { return Date_Format(portfolio->date, 2); }
    void Serve(const std::vector<webapi_test::ScriptedAnswer>& script) {
        ASSERT_TRUE(server_.Start(ca_.cert_file, ca_.key_file, kKey, script));
        ASSERT_EQ(Setting_SetString("Communication", "Web Tools Host", server_.host().c_str()), 1);
    }
    // Timer ticks until every lot left state 1 or 10 s passed.
    void Settle() {
        for (int i = 0; i < 1000; ++i) {
            (void)NameLookup_OnTimer(portfolio.get());
            bool queued = false;
            for (PortLot* lot : List_Items<PortLot>(portfolio->lots))
                queued = queued || lot->lookup_state == kLookupQueued;
            if (!queued) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    qmk_test::TestCa ca_;
    webapi_test::WebServer server_;
};

TEST_F(NameLookup, AnswersBecomeStatesAndTheLogKeepsSecrets) {
    const std::string log = qmk_test::MakeTempDir("lookuplog") + "/debug.txt";
    Log_SetFile(log.c_str());
    Log_SetLevel(3);
    Serve(
        {{NameLookup_Path("FOUND", Date()), 200, 0, "text:<r><name>Found &amp; Co</name></r>", ""},
         {NameLookup_Path("GONE", Date()), 404, 0, "text:", ""},
         {NameLookup_Path("FAIL", Date()), 500, 0, "text:oops", ""},
         {NameLookup_Path("JUNK", Date()), 200, 0, "text:%PDF garbage", ""},
         {NameLookup_Path("#BTC", Date()), 200, 0, "text:<name>Bitcoin</name>", ""}});
    PortLot* found = Lot("FOUND");
    PortLot* gone = Lot("GONE");
    PortLot* fail = Lot("FAIL");
    PortLot* junk = Lot("JUNK");
    PortLot* coin = Lot("#BTC");
    for (PortLot* lot : {found, gone, fail, junk, coin}) {
        model->UpdateLotRow(lot->number - 1);
        EXPECT_EQ(lot->lookup_state, kLookupQueued);
    }
    Settle();
    Log_SetLevel(0);
    const std::string text = qmk_test::ReadFile(log);
    EXPECT_EQ(found->lookup_state, kLookupFound) << text;
    EXPECT_STREQ(found->name, "Found & Co");
    EXPECT_EQ(gone->lookup_state, kLookupUnknownIdentifier);
    EXPECT_EQ(fail->lookup_state, kLookupHttpStatus);
    EXPECT_EQ(junk->lookup_state, kLookupNotUnderstood);
    EXPECT_EQ(coin->lookup_state, kLookupFound);
    for (PortLot* lot : {gone, fail, junk}) EXPECT_STREQ(lot->name, "");

    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[4].path.rfind("/api/qmkoffice/name?identifier=%23BTC&date=", 0), 0u);
    for (const auto& r : seen) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.token, "ok");
    }
    EXPECT_NE(text.find("NAME: Calling HTTP POST"), std::string::npos) << text;
    for (const char* secret : {kKey, "ACCT-SECRET", "ann-secret", "X-QMK-Token"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST_F(NameLookup, TrainingModeSendsNothing) {
    Serve({});
    portfolio->kind = kPortKindTraining;
    PortLot* lot = Lot("IBM");
    model->UpdateRows();
    Settle();
    EXPECT_EQ(lot->lookup_state, kLookupFound);
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(NameLookup, NoToolsHostGivesRequestFailed) {
    PortLot* lot = Lot("IBM");
    model->UpdateRows();
    Settle();
    EXPECT_EQ(lot->lookup_state, kLookupFailed);
}

TEST_F(NameLookup, SlowAnswerLeavesTheUserInterfaceThreadFree) {
    Serve({{NameLookup_Path("SLOW", Date()), 200, 2000, "text:<name>Slow Inc</name>", ""}});
    PortLot* lot = Lot("SLOW");
    model->UpdateRows();
    for (int i = 0; i < 500 && server_.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server_.Requests().size(), 1u);
    // The answer is still on its way: the timer and the lot check run on without it.
    EXPECT_TRUE(NameLookup_OnTimer(portfolio.get()).rows.empty());
    PortLot* typed = Lot("NEXT");
    model->UpdateLotRow(typed->number - 1);
    EXPECT_EQ(lot->lookup_state, kLookupQueued);
    Settle();
    EXPECT_EQ(lot->lookup_state, kLookupFound);
    EXPECT_STREQ(lot->name, "Slow Inc");
}

}  // namespace
