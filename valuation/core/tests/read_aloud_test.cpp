// What the grid says for a row: identifier by kind, shares spelled, unit and plural.
#include "valuation/core/read_aloud.h"

#include <gtest/gtest.h>

#include "valuation/core/tests/core_fixture.h"

namespace {

using ReadAloud = EstateSettings;

// kReadIdentifier speaks in column 0 alone and kReadShares in column 1 alone, the other column
// giving an empty text. With kReadIdentifierAndShares the column does not split the phrase: $JPY
// in column 1 still gets name and amount.
TEST_F(ReadAloud, TextByIdentifierKindSharesAndField) {
    struct Case {
        const char* identifier;
        const char* shares;
        const char* field;
        int column;
        const char* text;
    };
    // In these rows three decimals are spelled digit by digit (0.125 ends in "1 2 5"), while one
    // or two are read as a number (10.25 ends in "point 25"). Both 1 and -1 take the singular, and
    // the two blanks before "negative" belong to the expected text. An empty identifier gives no
    // text even with 5 shares.
    const Case cases[] = {
        {"!AUAM", "12.5", kReadIdentifierAndShares, 0, "Morning Gold, 12 point 5 troy ounces"},
        {"$JPY", "1000", kReadIdentifierAndShares, 1, "Japan yen, 1000 yen"},
        {"IBM", "0.125", kReadIdentifierAndShares, 0, "I B M, 0 point 1 2 5 shares"},
        {"IBM", "1", kReadIdentifierAndShares, 0, "I B M, 1 share"},
        {"IBM", "-1", kReadIdentifierAndShares, 0, "I B M,  negative 1 share"},
        {"IBM", "10.25", kReadIdentifierAndShares, 0, "I B M, 10 point 25 shares"},
        {"#BTC", "2", kReadIdentifierAndShares, 0, "Bitcoin, 2 tokens"},
        {"ERR0001", "5", kReadIdentifierAndShares, 0, "Extraction failure, 5 shares"},
        {"QMK0001", "5", kReadIdentifierAndShares, 0, "Identifier Placeholder, 5 shares"},
        {"IBM", "5", kReadIdentifier, 0, "I B M"},
        {"IBM", "5", kReadIdentifier, 1, ""},
        {"IBM", "5", kReadShares, 0, ""},
        {"IBM", "5", kReadShares, 1, "5"},
        {"", "5", kReadIdentifierAndShares, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadAloud_Text(c.identifier, c.shares, c.field, c.column), c.text)
            << c.identifier << " " << c.shares << " " << c.field << " " << c.column;
}

TEST_F(ReadAloud, CurrencyUnitFromTheLowerCaseWords) {
    // The unit comes from the lower-case word of the name, here "dollar", made plural for 3.
    // "Cash" has no such word, yet its unit is still dollars.
    EXPECT_EQ(ReadAloud_Text("$AUD", "3", kReadIdentifierAndShares, 0),
              "Australia dollar, 3 dollars");
    EXPECT_EQ(ReadAloud_Text("$USD", "3", kReadIdentifierAndShares, 0), "Cash, 3 dollars");
}

TEST_F(ReadAloud, SettingsGiveFieldRateAndSwitch) {
    EXPECT_FALSE(ReadAloud_Enabled());
    EXPECT_EQ(ReadAloud_Rate(), 0);
    // The three settings are asserted because the expectations below depend on them; "Faster" has
    // to give rate 6.
    ASSERT_EQ(Setting_SetString("Input", "Read Speed", "Faster"), 1);
    ASSERT_EQ(Setting_SetString("Input", "Read Field", "Shares"), 1);
    ASSERT_EQ(Setting_SetString("Input", "Read Grid", "TRUE"), 1);
    EXPECT_EQ(ReadAloud_Rate(), 6);
    EXPECT_TRUE(ReadAloud_Enabled());
    // The field now comes from the setting "Shares", so column 1 reads the 7 and column 0 stays
    // silent.
    EXPECT_EQ(ReadAloud_TextBySettings("IBM", "7", 1), "7");
    EXPECT_EQ(ReadAloud_TextBySettings("IBM", "7", 0), "");
}

}  // namespace
