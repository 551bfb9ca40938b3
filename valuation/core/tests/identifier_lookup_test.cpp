// The identifier look-up rules: the name filter of the three tables, the OCC option symbol and
// its share count, the identifier service's request path and the reading of its answer.
#include "valuation/core/identifier_lookup.h"

#include "foundation/reftables.h"
#include "valuation/core/tests/lot_fixture.h"

#include <gtest/gtest.h>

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

}  // namespace
