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

// The grid model hands identifiers to the look-up through its name sink, the look-up asks server_,
// and Settle brings the answers back into the lots by calling NameLookup_OnTimer on the test's own
// thread. The look-up runs from the end of SetUp to TearDown, so a test has to call Serve before
// it updates rows.
class NameLookup : public GridRules {
protected:
    void SetUp() override {
        // Proxy settings inherited from the shell could steer the requests away from the local
        // server.
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "no_proxy"})
            unsetenv(v);
        // The CA bundle goes into a temporary folder that then becomes the program folder, and
        // Serve starts the server with a certificate from the same ca_. Both ends of the
        // connection therefore rest on one CA.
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
        // The log test searches for "ACCT-SECRET" and "ann-secret". If either value changes here
        // but not there, that search passes without checking anything.
        ASSERT_EQ(Setting_SetString("Communication", "Account Code", "ACCT-SECRET-9"), 1);
        ASSERT_EQ(Setting_SetString("Privacy", "Send User", "TRUE"), 1);
        ASSERT_EQ(Setting_SetString("Privacy", "User Name", "ann-secret"), 1);
        // The portfolio's kind is read when a name is queued, not when the sink is set, so a test
        // can still switch to Training Mode after SetUp.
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
    // The scripted paths carry the portfolio's date just as the requests do; with another date the
    // server would not find the answer meant for a request.
    std::string Date() { return Date_Format(portfolio->date, 2); }
    // The host is read from the server after Start and written to the settings then. A test that
    // leaves Serve out has no tools host.
    void Serve(const std::vector<webapi_test::ScriptedAnswer>& script) {
        ASSERT_TRUE(server_.Start(ca_.cert_file, ca_.key_file, kKey, script));
        ASSERT_EQ(Setting_SetString("Communication", "Web Tools Host", server_.host().c_str()), 1);
    }
    // Timer ticks until every lot left state 1 or 10 s passed.
    void Settle() {
        // 1000 rounds of 10 ms make the 10 s. Running out of time is not reported here: the lots
        // stay queued and the caller's state checks fail instead.
        for (int i = 0; i < 1000; ++i) {
            (void)NameLookup_OnTimer(portfolio.get());
            bool queued = false;
            // An error state ends the wait just as a found name does, since only kLookupQueued
            // counts as open.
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
    // One answer for each outcome: a name with an escaped ampersand, a 404, a 500, a 200 whose
    // body holds no name, and an identifier that needs escaping. The third field is the delay of
    // the answer, 0 here and 2000 in the slow test.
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
        // Rows count from 0 and lot numbers from 1, so lot 1 is row 0.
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
    // A failed look-up leaves the name empty; the reason is found in the state alone.
    for (PortLot* lot : {gone, fail, junk}) EXPECT_STREQ(lot->name, "");

    const auto seen = server_.Requests();
    // Five lots make five requests, so neither the 404 nor the 500 is tried again.
    ASSERT_EQ(seen.size(), 5u);
    // A bare # would start the URL's fragment and cut off the date, so it has to travel as %23.
    // rfind with position 0 tests the start of the path only. Index 4 relies on the requests going
    // out in the order in which the lots were queued.
    EXPECT_EQ(seen[4].path.rfind("/api/qmkoffice/name?identifier=%23BTC&date=", 0), 0u);
    for (const auto& r : seen) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.token, "ok");
    }
    // This shows that the log was really written; the search for secrets below would also pass on
    // an empty file.
    EXPECT_NE(text.find("NAME: Calling HTTP POST"), std::string::npos) << text;
    for (const char* secret : {kKey, "ACCT-SECRET", "ann-secret", "X-QMK-Token"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST_F(NameLookup, TrainingModeSendsNothing) {
    // The server runs and its host is set, with no answers scripted. The missing requests are thus
    // due to Training Mode and not to a missing host.
    Serve({});
    portfolio->kind = kPortKindTraining;
    PortLot* lot = Lot("IBM");
    model->UpdateRows();
    Settle();
    EXPECT_EQ(lot->lookup_state, kLookupFound);
    EXPECT_TRUE(server_.Requests().empty());
}

// Serve is not called, so the look-up has no host to ask and must still bring the lot out of the
// queued state.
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
    // Waits up to 5 s for the request to arrive, so that the checks below fall within the 2 s in
    // which the answer is held back.
    for (int i = 0; i < 500 && server_.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server_.Requests().size(), 1u);
    // The answer is still on its way: the timer and the lot check run on without it.
    EXPECT_TRUE(NameLookup_OnTimer(portfolio.get()).rows.empty());
    // A second lot is queued while the first is unanswered. NEXT has no scripted answer and its
    // outcome is not checked.
    PortLot* typed = Lot("NEXT");
    model->UpdateLotRow(typed->number - 1);
    EXPECT_EQ(lot->lookup_state, kLookupQueued);
    Settle();
    EXPECT_EQ(lot->lookup_state, kLookupFound);
    EXPECT_STREQ(lot->name, "Slow Inc");
}

// Waits (10 s at most) until the server has seen n requests in all.
bool WaitRequests(const webapi_test::WebServer& server, std::size_t n) {
    for (int i = 0; i < 1000 && server.Requests().size() < n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The count is read once more, so a request that arrives during the last sleep still counts.
    return server.Requests().size() >= n;
}

TEST_F(NameLookup, StoppingDropsARequestTheHostHoldsAtOnce) {
    // The document's close stops the look-up while the host sits on a request: the program
    // closes the connection itself instead of waiting for the 30-s time-out.
    const std::string held = NameLookup_Path("HANG", Date());
    Serve({{held, 200, webapi_test::kHoldWithoutAnswer, "text:", ""}});
    Lot("HANG");
    model->UpdateRows();
    // The server must hold the request before the stop; otherwise there would be no open
    // connection to drop.
    ASSERT_TRUE(WaitRequests(server_, 1));
    NameLookup_Stop();
    EXPECT_FALSE(NameLookup_Running());
    std::vector<std::string> ended;
    // 2500 rounds of 10 ms are 25 s, less than the 30-s time-out, so a connection that ends by
    // time-out comes too late to pass.
    for (int i = 0; i < 2500 && ended.empty(); ++i) {
        ended = server_.HeldRequests();
        if (ended.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(ended.size(), 1u);
    // The server's record names the side that ended the connection.
    EXPECT_EQ(ended[0], held + " client-closed");
}

TEST_F(NameLookup, AFailingIdentifierIsAskedOnceUntilAPauseAndResume) {
    const std::string failing = NameLookup_Path("FAILS", Date());
    Serve({{failing, 500, 0, "text:down", ""},
           {NameLookup_Path("OKA", Date()), 200, 0, "text:<name>Oka</name>", ""},
           {NameLookup_Path("OKB", Date()), 200, 0, "text:<name>Okb</name>", ""}});
    // FAILS stands between the other identifiers, so a repeat is met both while its request may be
    // open and after other names were queued.
    for (const char* identifier : {"FAILS", "OKA", "FAILS", "OKB", "FAILS"}) Lot(identifier);
    model->UpdateRows();
    Settle();
    auto asked = [&] {
        int n = 0;
        // The comparison adds 1 for each request with the failing path and 0 for the others.
        for (const auto& r : server_.Requests()) n += r.path == failing;
        return n;
    };
    EXPECT_EQ(asked(), 1);
    // Five lots but three identifiers: FAILS, OKA and OKB are asked once each.
    EXPECT_EQ(server_.Requests().size(), 3u);
    // All three FAILS lots must carry the failure, although a single request was made for them.
    for (PortLot* lot : List_Items<PortLot>(portfolio->lots)) {
        EXPECT_EQ(lot->lookup_state,
                  std::string(lot->identifier) == "FAILS" ? kLookupHttpStatus : kLookupFound)
            << lot->identifier;
    }
    // A pause and resume (a document command) with the lots queued again asks once more.
    EnableNameLookup(false, portfolio.get());
    EnableNameLookup(true, portfolio.get());
    for (PortLot* lot : List_Items<PortLot>(portfolio->lots)) {
        if (std::string(lot->identifier) != "FAILS") continue;
        // Back to idle with an empty name, the lot is queued again by UpdateRows. OKA and OKB keep
        // their state and name.
        lot->lookup_state = kLookupIdle;
        lot->name[0] = '\0';
    }
    model->UpdateRows();
    Settle();
    // One request before the pause and one after it, again for three lots. With the three from the
    // first round that makes four in all.
    EXPECT_EQ(asked(), 2);
    EXPECT_EQ(server_.Requests().size(), 4u) << "the found names are kept";
}

}  // namespace
