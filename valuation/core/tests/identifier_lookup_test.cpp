// The identifier look-up rules: the name filter of the three tables, the OCC option symbol and
// its share count, the identifier service's request path and the reading of its answer, and
// the exchange with the service on loopback peers.
#include "valuation/core/identifier_lookup.h"

#include "comm/tests/peers/web_peers.h"
#include "foundation/appl.h"
#include "foundation/log.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "testsupport/test_env.h"
#include "valuation/core/tests/lot_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Names = std::vector<std::string>;

TEST(LookupFilter, EveryWordMustOccurInTheSearchText) {
    EXPECT_EQ(Lookup_FilterNames(kLookupCurrency, "south rand"),
              (Names{"South Africa financial rand", "South Africa rand"}));
    EXPECT_EQ(Lookup_FilterNames(kLookupCurrency, "  SWISS "), (Names{"Switzerland franc"}));
    EXPECT_TRUE(Lookup_FilterNames(kLookupCurrency, "swiss rand").empty());
}

TEST(LookupFilter, EmptySearchKeepsTheTableWithoutItsFirstEntry) {
    const struct {
        int kind;
        const char* const* names;
    } cases[] = {
        {kLookupCurrency, Currency_GetNameList("")},
        {kLookupCrypto, Crypto_GetNameList("")},
        {kLookupCommodity, Metal_GetNameList("")},
    };
    for (const auto& c : cases) {
        int count = 0;
        while (c.names[count]) ++count;
        const Names names = Lookup_FilterNames(c.kind, "");
        ASSERT_EQ(names.size(), static_cast<size_t>(count - 1)) << c.kind;
        EXPECT_EQ(names.front(), c.names[1]);
        EXPECT_EQ(names.back(), c.names[count - 1]);
    }
}

TEST(LookupFilter, CryptoMatchesSymbolAndChosenNamesGiveIdentifiers) {
    const Names bitcoin = Lookup_FilterNames(kLookupCrypto, "btc");
    ASSERT_FALSE(bitcoin.empty());
    const int code = Lookup_CodeOf(kLookupCrypto, bitcoin.front().c_str());
    EXPECT_EQ(Lookup_Identifier(kLookupCrypto, code), "#BTC");
    const Names franc = Lookup_FilterNames(kLookupCurrency, "swiss");
    EXPECT_EQ(
        Lookup_Identifier(kLookupCurrency, Lookup_CodeOf(kLookupCurrency, franc.front().c_str())),
        "$CHF");
    EXPECT_EQ(Lookup_Identifier(kLookupCurrency, 0), "$USD");
    EXPECT_EQ(Lookup_Identifier(kLookupCrypto, 0), "#BTC");
    EXPECT_EQ(Lookup_Identifier(kLookupCommodity, 0), "!AUAM");
}

TEST(PutCallSymbol, TickerExpirationTypeAndStrikeInThousandths) {
    const DateSerial june = lot_fixture::D("2025-06-20");
    const struct {
        const char* ticker;
        bool call;
        const char* strike;
        const char* symbol;
        int shares;
    } cases[] = {
        {"SPY7", true, "450.5", "SPY7  250620C00450500", 10},
        {"ABC", false, "12.345", "ABC   250620P00012345", 100},
        {"XYZ", true, "0.001", "XYZ   250620C00000001", 100},
        {"QQQQQQ", false, "99999.999", "QQQQQQ250620P99999999", 100},
        {"IBM", true, "1.0005", "IBM   250620C00001001", 100},  // half away from zero
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PutCall_Symbol(c.ticker, june, c.call, c.strike), c.symbol);
        EXPECT_EQ(PutCall_SharesPerOption(c.ticker), c.shares);
    }
}

TEST(PutCallRequest, PathCarriesEscapedSymbolDateAndUsers) {
    PutCallQuery query;
    query.symbol = "SPY7  250620C00450500";
    query.application = "Tolvane/9.2.0";
    query.account = "12345";
    query.user_name = "Ann Lee";
    query.enterprise_user = "a&b";
    EXPECT_EQ(PutCall_RequestPath(query),
              "/identifier/cusip?identifier=SPY7%20%20250620C00450500&output=xml"
              "&appl=Tolvane/9.2.0&acct=12345&user_qmk=a%26b");
    query.adjust_date = lot_fixture::D("2024-01-17");
    query.send_user = true;
    query.enterprise_user.clear();
    EXPECT_EQ(PutCall_RequestPath(query),
              "/identifier/cusip?identifier=SPY7%20%20250620C00450500&date=20240117&output=xml"
              "&appl=Tolvane/9.2.0&acct=12345&user_win=Ann%20Lee");
}

TEST(PutCallAnswer, ElementsAreReadDecodedAndNonXmlHoldsNoCusip) {
    const PutCallAnswer full = PutCall_ReadAnswer(
        "<?xml version=\"1.0\"?><result><cusip>78462F10</cusip><name>AT&amp;T Inc</name>"
        "<description>Jun 25 Call</description><extra>adjusted</extra></result>");
    EXPECT_TRUE(full.found);
    EXPECT_EQ(full.cusip, "78462F10");
    EXPECT_EQ(full.name, "AT&T Inc");
    EXPECT_EQ(PutCall_Question(full, true),
              "Insert the Identifier for this call option into the portfolio?\r\rAT&T Inc\r"
              "Jun 25 Call\r\r(adjusted)");
    const PutCallAnswer bare = PutCall_ReadAnswer("<result><cusip>123</cusip></result>");
    EXPECT_TRUE(bare.found);
    EXPECT_EQ(PutCall_Question(bare, false),
              "Insert the Identifier for this put option into the portfolio?\r\r[Unknown]");
    for (const char* body : {"<result><name>x</name></result>", "cusip: 123", ""})
        EXPECT_FALSE(PutCall_ReadAnswer(body).found) << body;
}

// The key and the account password log in, the proxy password takes the request through the
// secure proxy, and all three are wiped once the exchange ends.
TEST(PutCallSend, KeyPasswordAndProxyPasswordAreWipedOnceSent) {
    constexpr const char* kComm = "Communication";
    for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "no_proxy"})
        unsetenv(v);
    qmk_test::TestCa ca;
    ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca));
    const std::string folder = qmk_test::MakeTempDir("putcallsend");
    ASSERT_TRUE(webapi_test::PlaceCaBundle(ca, folder));
    Appl_SetProgramFolder(folder.c_str());
    // The identity takes the program folder: the bundle beside it.
    ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane Estate", "Tolvane", "9.2.0", "9.2", "",
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              kStatusOk);
    webapi_test::WebServer server;
    ASSERT_TRUE(server.Start(ca.cert_file, ca.key_file, "", {{"*", 200, 0, "text:found", ""}}));
    webapi_test::Proxy proxy;
    ASSERT_TRUE(webapi_test::StartTinyproxy(&proxy, "lookup", "Proxy-Pw-7"));
    ASSERT_EQ(Setting_Create(), 1);
    ASSERT_EQ(Setting_InstallDefaults(kComm, {{"Internet Proxy Auto (Secure)", "FALSE"},
                                              {"Identifier Host", server.host().c_str()},
                                              {"Identifier Key", "0123456789abcdef"},
                                              {"Account Password", "Acct-Pass-77"}}),
              1);
    ASSERT_TRUE(webapi_test::StoreSecureProxy(proxy, "lookup", "Proxy-Pw-7"));
    webapi_test::SentSecrets sent;

    const PutCallExchange exchange = PutCall_Send("/identifier/cusip?identifier=X");
    Setting_FreeAll();
    Appl_SetProgramFolder(nullptr);
    ASSERT_EQ(exchange.result, 0) << exchange.error;
    EXPECT_EQ(exchange.status, 200);
    EXPECT_EQ(exchange.body, "found");
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    // base64 of "0123456789abcdef:Acct-Pass-77"
    EXPECT_EQ(seen[0].Header("Authorization"), "Basic MDEyMzQ1Njc4OWFiY2RlZjpBY2N0LVBhc3MtNzc=");
    EXPECT_NE(proxy.Log("tinyproxy").find("CONNECT " + server.host()), std::string::npos)
        << proxy.Log("tinyproxy");
    EXPECT_EQ(sent.Requests(), (std::vector<std::vector<std::string>>{
                                   {"16 bytes wiped", "12 bytes wiped", "10 bytes wiped"}}));
}

// The trace goes into the debug log even when the log opens only during the request: here with
// the first line of the system-proxy discovery.
TEST(PutCallSend, ExchangeIsTracedIntoADebugLogThatOpensMeanwhile) {
    for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "no_proxy"})
        unsetenv(v);
    const std::string log = qmk_test::MakeTempDir("putcalllog") + "/debug.txt";
    Log_SetFile(log.c_str());
    Log_SetLevel(3);
    ASSERT_EQ(Setting_Create(), 1);
    ASSERT_EQ(Setting_InstallDefaults("Communication", {{"Internet Proxy Auto (Secure)", "TRUE"},
                                                        {"Identifier Host", "127.0.0.1:1"}}),
              1);
    // Nothing listens on port 1 of loopback: the exchange fails, its trace stays.
    const PutCallExchange exchange = PutCall_Send("/identifier/cusip?identifier=X");
    Log_SetLevel(0);
    Setting_FreeAll();
    EXPECT_EQ(exchange.result, -1);
    const std::string text = qmk_test::ReadFile(log);
    EXPECT_NE(text.find("PROXY: No system proxy"), std::string::npos) << text;
    EXPECT_NE(text.find("CURL: *"), std::string::npos) << text;
}

}  // namespace
