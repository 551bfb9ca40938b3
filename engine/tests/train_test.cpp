/*
 * Tests the generator of made-up training data, which answers requests without any stored prices.
 * An identifier, with or without a date, is hashed to a seed, and arithmetic on that seed gives
 * the type, country, name, prices, dividends and bond terms. The first tests call these steps
 * directly with numbers worked by hand; the later ones build a request message and check the tags
 * of the replies, their order and the rules for leaving data out. The last group covers the reply
 * queue and its delay, which are shared state and have to be cleared between uses.
 */
#include "engine/train.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "engine/qsip_reply.h"
#include "engine/tests/mesg_helpers.h"
#include "foundation/settings.h"

namespace {

using qmk_test::Day;
using qmk_test::Long;
using qmk_test::Short;
using qmk_test::SymbolRequest;
using qmk_test::Tags;
using qmk_test::Text;

// Asks for the replies directly, without going through the queue; the returned pointers own their
// messages.
std::vector<MesgPtr> Replies(const Mesg* request) {
    std::vector<MesgPtr> replies;
    EXPECT_EQ(Train_Reply(request, &replies), kStatusOk);
    return replies;
}

// The one reply to a request that wants one byte.
MesgPtr OneReply(const char* identifier, DateSerial date, int byte, const char* hilo = nullptr) {
    MesgPtr request = SymbolRequest(identifier, date, {byte}, hilo);
    std::vector<MesgPtr> replies = Replies(request.get());
    EXPECT_EQ(replies.size(), 1u) << identifier << " byte " << byte;
    // An unanswered request yields null after the failure is recorded, so indexing an empty vector
    // is avoided.
    if (replies.empty()) return nullptr;
    return std::move(replies[0]);
}

// Seeds worked from the MD5 digests: the first five hex digits read as a number.
TEST(TrainSeed, FirstFiveHexDigitsOfTheDigest) {
    // A date is appended as eight digits before hashing, while date 0 appends nothing and gives
    // the static seed. Five hex digits keep a seed within 0 to 1048575: 0xcbf44 is 835396 and
    // 0x8c038 is 573496, the two numbers that many expectations below start from.
    struct Row {
        const char* text;
        DateSerial date;
        int expected;  // digest prefix
    } rows[] = {
        {"IBM", 0, 0xcbf44},                 // md5("IBM")
        {"IBM", Day(2024, 3, 15), 0x8c038},  // md5("IBM20240315")
        {"IBM", Day(2024, 3, 1), 0x4a458},   // md5("IBM20240301")
        {"", 0, 0xd41d8},                    // md5("")
        {"0263494", 0, 0x5472f},             // a SEDOL
        {"912828A59", 0, 0xa6fcb},           // a debt CUSIP
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Train_Seed(row.text, row.date), row.expected)
            << row.text << " " << Date_Format(row.date, kDateIso);
    }
    EXPECT_EQ(Train_Seed(nullptr, 0), 0xd41d8) << "null counts as empty";
}

// Words worked by hand from the syllable tables.
TEST(TrainWords, HandWorkedSeeds) {
    // The rows cover both word counts: 0, 12 and 835396 are even and give one word, while 1, 7 and
    // 333 are odd and give two.
    struct Row {
        int seed;
        const char* expected;
    } rows[] = {
        {7, "EWPH ORDI"},    // VC, two words: ew+ph, or+di
        {12, "PSU"},         // CV, one word: ps+u
        {0, "BA"},           // every key 0
        {1, "AIPH UH"},      // VC: vowel row 1 entry 1, consonant row 2 entry 2; c = 2
        {333, "BABA BABA"},  // 333 mod 333 = 0: every key 0 in both words
        {835396, "LFHOMN"},  // IBM's static seed: CCVC with c = 232
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(Train_Words(row.seed), row.expected) << "seed " << row.seed;
    }
}

TEST(TrainWords, EvenSeedsGiveOneWordOddSeedsTwo) {
    for (int seed = 0; seed < 2000; ++seed) {
        const std::string words = Train_Words(seed);
        const size_t blanks = std::count(words.begin(), words.end(), ' ');
        // Fatal checks stop at the first bad seed instead of reporting up to two thousand of them.
        ASSERT_EQ(blanks, seed % 2 == 0 ? 0u : 1u) << "seed " << seed << ": " << words;
        for (char c : words) ASSERT_TRUE(c == ' ' || (c >= 'A' && c <= 'Z')) << words;
        ASSERT_LE(words.size(), static_cast<size_t>(kTrainWordsMax));
    }
}

TEST(TrainWords, MakeNameUsesTheNormalisedIdentifiersStaticSeed) {
    EXPECT_STREQ(Train_MakeName("IBM"), "LFHOMN");
    EXPECT_STREQ(Train_MakeName("ibm"), "LFHOMN");
    // Lower case and everything from the dot on are dropped before hashing, so all three spellings
    // share the seed 835396.
    EXPECT_STREQ(Train_MakeName("ibm.x"), "LFHOMN");
}

// Every kind of identifier the type rules tell apart, worked from each one's static seed s0
// (m = s0 mod 100). The source is the text the type reply carries.
TEST(TrainSecurity, TypeCountryCurrencyAndSourceByIdentifierKind) {
    // For foreign stocks s0 mod 4 picks the country, with 0 to 3 standing for CA, GB, JP and DE,
    // and s0 mod 5 picks the exchange of a ticker. For example, 256209 has m 9 and counts as
    // foreign; mod 4 gives 1, hence GB, and mod 5 gives 4, hence no exchange listing.
    struct Row {
        const char* identifier;
        int type;
        const char* country;
        const char* currency;
        const char* source;
    } rows[] = {
        // cash before the currency rule
        {"CASH", 16, "US", "USD", ""},
        {"$USD", 16, "US", "USD", ""},
        {"#BTC", 19, "US", "USD", "Cyrpto Ranch"},
        {"$EUR", 19, "US", "USD", "FX Hut"},
        {"!AUAM", 19, "US", "USD", "Precious Metals Barn UK"},
        // tickers: s0 mod 5 picks the exchange
        {"IBM", 1, "US", "USD", "Cloud City Stock Market"},  // 835396: m 96, mod 5 = 1
        {"ABX", 1, "US", "USD", "Cloud City Stock Market"},  // 3 letters ending in X
        {"VFINX", 2, "US", "USD", ""},                       // odd s0 681373
        {"FXAIX", 2, "US", "USD", "Mutual Fund values reported to NOTDAQ"},  // even 1031884
        {"DM", 1, "JP", "JPY", "Cloud City Stock Market"},  // 191706: m 6, mod 4 = 2
        {"BP", 1, "CA", "CAD", "No exchange listing"},      // 617804: m 4, mod 4 = 0
        {"CA", 1, "GB", "GBP", "No exchange listing"},      // 256209: m 9, mod 4 = 1
        {"", 1, "US", "USD", "No exchange listing"},        // empty counts as a ticker
        {"ABCDEF", 0, "US", "USD", ""},                     // 6 letters: m 90
        // CUSIPs
        {"037833100", 1, "US", "USD", "Gotham Stock Exchange"},    // issue "10"
        {"922908710", 1, "US", "USD", "Cloud City Stock Market"},  // digits, odd 687861
        {"922908363", 2, "US", "USD", "Mutual Fund values reported to NOTDAQ"},  // even 886544
        {"92206C409", 1, "US", "USD", "Cloud City Stock Market"},  // one letter 6th, odd
        {"00206R201", 2, "US", "USD", "Mutual Fund values reported to NOTDAQ"},  // even 1009822
        {"0000A0207", 13, "US", "USD", ""},  // one letter 5th: m 9
        {"G0176J208", 13, "US", "USD", ""},  // two letters: m 29
        // SEDOLs: always a foreign stock
        {"0263494", 1, "DE", "EUR", "Other OTC"},              // 345903: mod 4 = 3
        {"B1YW440", 1, "JP", "JPY", "Gotham Stock Exchange"},  // 538610: mod 4 = 2
        // debt CUSIPs by m
        {"912828A18", 3, "CA", "CAD", ""},   // m 4: a foreign bond
        {"912828A67", 3, "US", "USD", ""},   // m 14
        {"912810RZ3", 4, "US", "USD", ""},   // m 35
        {"912828YK0", 5, "US", "USD", ""},   // m 60
        {"912828A59", 6, "US", "USD", ""},   // m 79
        {"912828B90", 7, "US", "USD", ""},   // m 73
        {"912828B09", 8, "US", "USD", ""},   // m 83
        {"912828D31", 9, "US", "USD", ""},   // m 85
        {"912828D80", 17, "US", "USD", ""},  // m 91
        {"912828C40", 18, "US", "USD", ""},  // m 99
        // anything else
        {"US0378331005", 13, "US", "USD", ""},           // an ISIN: m 48
        {"123456C", 13, "US", "USD", ""},                // a pool number: m 29
        {"AAPL  240315C00170000", 13, "US", "USD", ""},  // an option symbol: m 31
    };
    for (const Row& row : rows) {
        // The static seed is used because these answers must not depend on a date. The type is
        // worked out first, since the country rule needs it, and the currency follows from the
        // country alone.
        const int s0 = Train_Seed(row.identifier, 0);
        const int type = Train_SecType(s0, row.identifier);
        const char* country = Train_Country(s0, type, row.identifier);
        EXPECT_EQ(type, row.type) << row.identifier << " s0 " << s0;
        EXPECT_STREQ(country, row.country) << row.identifier << " s0 " << s0;
        EXPECT_STREQ(Train_CurrencyOf(country), row.currency) << row.identifier;

        // The same answers are read again through real requests, so the direct functions and the
        // reply builder cannot disagree.
        MesgPtr reply = OneReply(row.identifier, 0, kWantType);
        ASSERT_TRUE(reply) << row.identifier;
        EXPECT_EQ(Short(reply.get(), kTagSecType), row.type) << row.identifier;
        EXPECT_EQ(Text(reply.get(), kTagSource), row.source) << row.identifier;
        MesgPtr country_reply = OneReply(row.identifier, 0, kWantCountry);
        EXPECT_EQ(Text(country_reply.get(), kTagCountry), row.country) << row.identifier;
        MesgPtr currency_reply = OneReply(row.identifier, 0, kWantCurrency);
        EXPECT_EQ(Text(currency_reply.get(), kTagCurrency), row.currency) << row.identifier;
    }
}

TEST(TrainSecurity, CurrencyOfCountry) {
    // Any country without an entry of its own falls back to USD, and so do an empty text and null.
    struct Row {
        const char* country;
        const char* currency;
    } rows[] = {{"CA", "CAD"}, {"GB", "GBP"}, {"JP", "JPY"}, {"DE", "EUR"},
                {"US", "USD"}, {"FR", "USD"}, {"", "USD"},   {nullptr, "USD"}};
    for (const Row& row : rows) {
        // Streaming a null char pointer is undefined, so the null row gets a printable label.
        EXPECT_STREQ(Train_CurrencyOf(row.country), row.currency)
            << (row.country != nullptr ? row.country : "(null)");
    }
}

TEST(TrainPrice, BandsByTypeAndSeed) {
    // The last two digits of the seed pick a band, whose base is added to a remainder of the seed
    // before dividing by 10000. Stocks and funds use 20000 below 25, 500000 from 25 to 49 and
    // 2000000 from 50; bonds use 500000 below 10 and 900000 otherwise. So stock seed 24 gives
    // 20024 / 10000 = 2.0024, while seed 25 gives 500025 / 10000 = 50.0025. Cash is 1 in any
    // currency, and other yen prices are multiplied by 1000.
    struct Row {
        const char* name;
        int seed;
        int type;
        const char* currency;
        double expected;
    } rows[] = {
        {"cash", 573496, 16, "USD", 1.0},
        {"cash in yen stays 1", 573496, 16, "JPY", 1.0},
        {"bond, mod 100 below 10", 847004, 3, "USD", 59.7004},  // 97004 + 500000
        {"bond, mod 100 of 9", 9, 5, "USD", 50.0009},
        {"bond, mod 100 of 10", 10, 5, "USD", 90.001},
        {"bond band", 738514, 3, "USD", 90.3514},  // 3514 + 900000
        {"type 11 priced as a bond", 847004, 11, "USD", 59.7004},
        {"type 17", 1048575, 17, "USD", 100.3575},  // 103575 + 900000
        {"CD in yen", 738514, 18, "JPY", 90351.4},
        {"type 10 priced as a stock", 847004, 10, "USD", 6.7004},  // 47004 + 20000
        {"stock, mod 100 of 0", 0, 1, "USD", 2.0},
        {"stock, mod 100 of 24", 24, 0, "USD", 2.0024},
        {"stock, mod 100 of 25", 25, 0, "USD", 50.0025},
        {"fund, mod 100 of 49", 49, 2, "USD", 50.0049},
        {"fund, mod 100 of 50", 50, 2, "USD", 200.005},
        {"stock, high band", 835396, 1, "USD", 283.5396},   // 835396 + 2000000
        {"stock, middle band", 408048, 1, "USD", 90.8048},  // 408048 + 500000
        {"stock in yen", 191706, 1, "JPY", 5170.6},         // (31706 + 20000) x 1000
    };
    for (const Row& row : rows) {
        // Compares within a few units in the last place, because the decimal literals have no
        // exact binary form.
        EXPECT_DOUBLE_EQ(Train_Price(row.seed, row.type, row.currency), row.expected) << row.name;
    }
}

// IBM asked on Saturday 2024-03-16: the last quote of Friday (x = 573496: high band, kind H/L)
// and the next of Monday (y = 710045, odd: the low rises by 1.0045).
TEST(TrainReply, SaturdayGivesFridayQuoteAndMondayNext) {
    MesgPtr reply = OneReply("IBM", Day(2024, 3, 16), kWantPrice, "Composite");
    ASSERT_TRUE(reply);
    // The order of the tags is part of the contract, and the price currency comes last although
    // its number is the lowest of the price tags.
    const std::vector<int> order = {MESG_TAG_TYPE, MESG_TAG_SYMBOL,
                                    MESG_TAG_DATE, 201,
                                    202,           203,
                                    204,           228,
                                    205,           206,
                                    207,           208,
                                    229,           200};
    EXPECT_EQ(Tags(reply.get()), order);
    EXPECT_EQ(Short(reply.get(), MESG_TAG_TYPE), MESG_TYPE_RES_SYMBOL);
    EXPECT_EQ(Text(reply.get(), MESG_TAG_SYMBOL), "IBM");
    EXPECT_EQ(Long(reply.get(), MESG_TAG_DATE), Day(2024, 3, 16));
    EXPECT_EQ(Long(reply.get(), kTagLastDate), Day(2024, 3, 15));
    // Low is (573496 + 2000000) / 10000 = 257.3496. The spread is x mod 50000 = 23496, or 2.3496,
    // which gives the high of 259.6992.
    EXPECT_EQ(Text(reply.get(), kTagLastLow), "257.3496");
    EXPECT_EQ(Text(reply.get(), kTagLastHigh), "259.6992");
    EXPECT_EQ(Short(reply.get(), kTagLastKind), 0);
    EXPECT_EQ(Short(reply.get(), kTagLastMode), 1);
    EXPECT_EQ(Long(reply.get(), kTagNextDate), Day(2024, 3, 18));
    // Monday starts from Friday's low: 710045 mod 50000 = 10045, so the low is 257.3496 + 1.0045 =
    // 258.3541. Adding the same 1.0045 once more gives the high.
    EXPECT_EQ(Text(reply.get(), kTagNextLow), "258.3541");
    EXPECT_EQ(Text(reply.get(), kTagNextHigh), "259.3586");
    EXPECT_EQ(Short(reply.get(), kTagNextKind), 0);
    EXPECT_EQ(Short(reply.get(), kTagNextMode), 1);
    EXPECT_EQ(Text(reply.get(), kTagPriceCurrency), "USD");
}

// Sunday 2024-03-03: Friday's x = 304216 gives an ask/bid quote (mod 100 = 16) in the low
// band; Monday's y = 1036357 is odd.
TEST(TrainReply, SundayAskBidQuote) {
    MesgPtr reply = OneReply("IBM", Day(2024, 3, 3), kWantPrice);
    ASSERT_TRUE(reply);
    EXPECT_EQ(Long(reply.get(), kTagLastDate), Day(2024, 3, 1));
    // The base of the low band is 20000, so (64216 + 20000) / 10000 = 8.4216; the spread of 4216
    // gives 8.8432. Monday's step is 36357, hence 8.4216 + 3.6357 = 12.0573, and 15.693 after
    // adding it again.
    EXPECT_EQ(Text(reply.get(), kTagLastLow), "8.4216");
    EXPECT_EQ(Text(reply.get(), kTagLastHigh), "8.8432");
    EXPECT_EQ(Short(reply.get(), kTagLastKind), 1);
    EXPECT_EQ(Short(reply.get(), kTagLastMode), 0) << "no high/low text";
    EXPECT_EQ(Long(reply.get(), kTagNextDate), Day(2024, 3, 4));
    EXPECT_EQ(Text(reply.get(), kTagNextLow), "12.0573");
    EXPECT_EQ(Text(reply.get(), kTagNextHigh), "15.693");
    EXPECT_EQ(Short(reply.get(), kTagNextKind), 1);
}

TEST(TrainReply, TradingDayOrFundGetsNoNextQuote) {
    MesgPtr friday = OneReply("IBM", Day(2024, 3, 15), kWantPrice);
    EXPECT_EQ(Long(friday.get(), kTagLastDate), Day(2024, 3, 15));
    EXPECT_EQ(Text(friday.get(), kTagLastLow), "257.3496");
    // The helper returns -99999 for a tag that the message does not carry.
    EXPECT_EQ(Long(friday.get(), kTagNextDate), -99999) << "asked on a trading day";
    // A mutual fund on a Saturday: Friday's x = 623037 (middle band), no next quote.
    MesgPtr fund = OneReply("VFINX", Day(2024, 3, 16), kWantPrice);
    EXPECT_EQ(Long(fund.get(), kTagLastDate), Day(2024, 3, 15));
    EXPECT_EQ(Text(fund.get(), kTagLastLow), "62.3037");
    // The spread is 623037 mod 50000 = 23037, so the high is 62.3037 + 2.3037.
    EXPECT_EQ(Text(fund.get(), kTagLastHigh), "64.6074");
    EXPECT_EQ(Long(fund.get(), kTagNextDate), -99999);
    EXPECT_EQ(Text(fund.get(), kTagPriceCurrency), "USD");
}

TEST(TrainReply, HighLowModeText) {
    // The text must match a known name as a whole and in the same case; anything else falls back
    // to mode 0, including a known name with more text after it. Price and close replies share
    // this rule.
    struct Row {
        const char* text;
        int mode;
    } rows[] = {{"Default", 0},
                {"Composite", 1},
                {"Primary", 2},
                {"composite", 0},
                {"", 0},
                {"Composite and more", 0},
                {"PrimaryPrimaryPrimaryX", 0}};
    for (const Row& row : rows) {
        MesgPtr reply = OneReply("IBM", Day(2024, 3, 15), kWantPrice, row.text);
        EXPECT_EQ(Short(reply.get(), kTagLastMode), row.mode) << row.text;
        MesgPtr close = OneReply("IBM", Day(2024, 3, 15), kWantClose, row.text);
        EXPECT_EQ(Short(close.get(), kTagCloseMode), row.mode) << row.text;
    }
}

// A SEDOL of Japan on Friday 2024-03-15: x = 186569, high band, times 1000 in yen; the high
// adds its spread unscaled.
TEST(TrainReply, YenPricesAreAThousandTimesAsHigh) {
    MesgPtr reply = OneReply("B1YW440", Day(2024, 3, 15), kWantPrice);
    // The low is (186569 + 2000000) / 10000 x 1000 = 218656.9. The spread of 36569 is divided by
    // 10000 but not multiplied, so the high is just 3.6569 above it.
    EXPECT_EQ(Text(reply.get(), kTagLastLow), "218656.9");
    EXPECT_EQ(Text(reply.get(), kTagLastHigh), "218660.5569");
    EXPECT_EQ(Text(reply.get(), kTagPriceCurrency), "JPY");
    MesgPtr close = OneReply("B1YW440", Day(2024, 3, 15), kWantClose);
    EXPECT_EQ(Text(close.get(), kTagClosePrice), "218656.9");
    EXPECT_EQ(Text(close.get(), kTagCloseCurrency), "JPY");
}

TEST(TrainReply, CloseOfTheLastTradingDay) {
    MesgPtr close = OneReply("IBM", Day(2024, 3, 17), kWantClose);
    const std::vector<int> order = {
        MESG_TAG_TYPE, MESG_TAG_SYMBOL, MESG_TAG_DATE, 210, 211, 230, 209};
    EXPECT_EQ(Tags(close.get()), order);
    // Sunday goes back to Friday, and the close equals the low of that day's quote, because both
    // come from the same seed.
    EXPECT_EQ(Long(close.get(), kTagCloseDate), Day(2024, 3, 15));
    EXPECT_EQ(Text(close.get(), kTagClosePrice), "257.3496");
    EXPECT_EQ(Text(close.get(), kTagCloseCurrency), "USD");
}

// IBM on 2024-03-15: s1 = 573496, (s1 / 30) mod 30 = 6, s1 mod 450 = 196.
TEST(TrainReply, DividendOfAStock) {
    MesgPtr reply = OneReply("IBM", Day(2024, 3, 15), kWantDividend);
    const std::vector<int> order = {
        MESG_TAG_TYPE, MESG_TAG_SYMBOL, MESG_TAG_DATE, 212, 213, 214, 215, 216, 217, 218};
    EXPECT_EQ(Tags(reply.get()), order);
    // The ex-date lies 6 days before the requested date, and the record and pay dates follow 3 and
    // 5 days after it. 2024-03-09 is a Saturday, so the ex-date is not moved to a trading day.
    EXPECT_EQ(Long(reply.get(), kTagDivExDate), Day(2024, 3, 9));
    EXPECT_EQ(Long(reply.get(), kTagDivRecordDate), Day(2024, 3, 12));
    EXPECT_EQ(Long(reply.get(), kTagDivPayDate), Day(2024, 3, 14));
    EXPECT_EQ(Short(reply.get(), kTagDivKind), 0);
    // The amount fits (196 + 50) / 100 = 2.46.
    EXPECT_EQ(Text(reply.get(), kTagDivAmount), "2.46");
    EXPECT_EQ(Text(reply.get(), kTagDivPrincipal), "0");
    EXPECT_EQ(Text(reply.get(), kTagDivCurrency), "USD");
    // A SEDOL's dividend is in its country's currency.
    MesgPtr foreign = OneReply("0263494", Day(2024, 3, 15), kWantDividend);
    EXPECT_EQ(Text(foreign.get(), kTagDivCurrency), "EUR");
}

TEST(TrainReply, OnlyStocksGetADividendButEveryWantedByteAReply) {
    // A security without a dividend still gets a reply with the three leading tags and nothing
    // after them, so the requester can tell an empty answer from no answer.
    for (const char* id : {"VFINX", "912828A59", "CASH", "#BTC"}) {
        MesgPtr reply = OneReply(id, Day(2024, 3, 15), kWantDividend);
        ASSERT_TRUE(reply) << id;
        const std::vector<int> bare = {MESG_TAG_TYPE, MESG_TAG_SYMBOL, MESG_TAG_DATE};
        EXPECT_EQ(Tags(reply.get()), bare) << id;
    }
}

// The mortgage-backed 912828A59: s0 = 683979, m 79, pool type 4 (70-84), issue 1993-11-30,
// maturity 2023-11-30 (10957 days later).
TEST(TrainReply, BondTermsOfAMortgagePool) {
    const DateSerial d = Day(2010, 1, 1);
    // The factor is the share of the pool's life still to run: 5081 days remain from 2010-01-01 to
    // maturity, out of 10957. The other two factors add 30 and 60 days to the remainder, which is
    // why they are larger.
    struct Row {
        int byte;
        int tag;
        std::string expected;  // the value text, or the number of a short or long
    } rows[] = {
        {kWantIssueDate, kTagIssueDate, std::to_string(Day(1993, 11, 30))},
        {kWantMaturityDate, kTagMaturityDate, std::to_string(Day(2023, 11, 30))},
        {kWantFirstCouponDate, kTagFirstCouponDate, std::to_string(Day(1993, 12, 1))},
        {kWantPrevCouponDate, kTagPrevCouponDate, std::to_string(Day(2010, 1, 1))},
        {kWantRate, kTagRate, "4.479"},  // (3979 + 500) / 1000
        {kWantFrequency, kTagFrequency, "4"},
        {kWantPutOption, kTagPutOption, "0"},
        {kWantAccrualType, kTagAccrualType, "2"},     // odd s0
        {kWantStatus, kTagStatus, "1"},               // m 79
        {kWantDelay, kTagDelay, "60"},                // pool type 4, m >= 50
        {kWantFactor, kTagFactor, "0.4637218217"},    // 5081 / 10957
        {kWantFactor1, kTagFactor1, "0.4664597974"},  // 5111 / 10957
        {kWantFactor2, kTagFactor2, "0.4691977731"},  // 5141 / 10957
        {kWantValue, kTagGenericValue, "1"},          // odd s0
        {kWantPaydown, kTagPaydown, "0"},
        {kWantTrustAccrual, kTagTrustAccrual, "0"},
        {kWantFundAccrual, kTagFundAccrual, "0"},
        {kWant27, kTagWant27, "4"},  // (683979 mod 49000 = 46979, + 1000) / 10000
        {kWantCusip, kTagCusip, "912828A59"},
        {kWantName, kTagName, "MADA YAFA"},
    };
    for (const Row& row : rows) {
        MesgPtr reply = OneReply("912828A59", d, row.byte);
        ASSERT_TRUE(reply) << row.byte;
        std::string got;
        // The wire kind of the tag decides which getter applies; the result becomes text so that
        // one table can hold all kinds.
        switch (DataTag_GetWire(row.tag)) {
            case kWireShort:
                got = std::to_string(Short(reply.get(), row.tag));
                break;
            case kWireLong:
                got = std::to_string(Long(reply.get(), row.tag));
                break;
            default:
                got = Text(reply.get(), row.tag);
        }
        EXPECT_EQ(got, row.expected) << "byte " << row.byte << " tag " << row.tag;
    }
    MesgPtr type = OneReply("912828A59", d, kWantType);
    EXPECT_EQ(Short(type.get(), kTagPoolType), 4);
    const std::vector<int> order = {MESG_TAG_TYPE, MESG_TAG_SYMBOL, MESG_TAG_DATE, 120, 121, 104};
    EXPECT_EQ(Tags(type.get()), order);
    // The temporary reply lives until the end of the whole expression, so the raw pointer is still
    // valid while the tag is read.
    EXPECT_EQ(Short(OneReply("IBM", d, kWantType).get(), kTagPoolType), -99999)
        << "a pool type only for a mortgage pool";
}

// Conditional answers: the reply comes, its data tag only when the rule holds.
TEST(TrainReply, ConditionalTags) {
    // Income uses whole-number division, so 4861 / 1000 gives 4, not 4.861. For the call date, 190
    // - 555 is -365 days from 2020-01-01, which is 2019-01-01.
    struct Row {
        const char* identifier;
        int byte;
        int tag;
        std::string expected;
    } rows[] = {
        {"037833100", kWantDescription, kTagDescription, "COM"},
        {"922908710", kWantDescription, kTagDescription, "<absent>"},
        {"AA", kWantIncome, kTagIncome, "1"},          // 244110: mod 10 = 0; 1110 / 1000
        {"922908710", kWantIncome, kTagIncome, "4"},   // 687861: mod 10 = 1; 4861 / 1000
        {"IBM", kWantIncome, kTagIncome, "<absent>"},  // 835396: mod 10 = 6
        {"912828A34", kWantCallDate, kTagCallDate,
         std::to_string(Day(2020, 1, 1) + 190 - 555)},  // 222840: mod 20 = 0, mod 3650 = 190
        {"912828A59", kWantCallDate, kTagCallDate, "<absent>"},
        {"CASH", kWantName, kTagName, "Cash"},
        {"CASH1", kWantName, kTagName, "Cash"},
        {"IBM", kWantName, kTagName, "LFHOMN"},
        {"0263494", kWantName, kTagName, "TEYRHO UONGOI"},
    };
    for (const Row& row : rows) {
        MesgPtr reply = OneReply(row.identifier, 0, row.byte);
        ASSERT_TRUE(reply) << row.identifier;
        // The text getter shows first whether the tag is there at all; only then is a long value
        // read as a number, so an absent tag is not mistaken for -99999.
        std::string got = Text(reply.get(), row.tag);
        if (got != "<absent>" && DataTag_GetWire(row.tag) == kWireLong) {
            got = std::to_string(Long(reply.get(), row.tag));
        }
        EXPECT_EQ(got, row.expected) << row.identifier << " byte " << row.byte;
    }
}

TEST(TrainReply, FactorsStayBetweenZeroAndOne) {
    // Issue 1993-11-30, maturity 2023-11-30: before issue above 1, after maturity below 0.
    struct Row {
        const char* name;
        DateSerial date;
        const char* f0;
        const char* f2;
    } rows[] = {
        {"before issue", Day(1990, 1, 1), "1", "1"},
        {"at issue", Day(1993, 11, 30), "1", "1"},
        {"at maturity", Day(2023, 11, 30), "0", "0.005475951447"},  // 60 / 10957
        {"after maturity", Day(2030, 1, 1), "0", "0"},
    };
    // Both ends are clamped. At issue the first factor is exactly 1 and the third would be 11017 /
    // 10957, which is cut to 1; at maturity the first reaches 0 while the third still has its 60
    // extra days.
    for (const Row& row : rows) {
        MesgPtr f0 = OneReply("912828A59", row.date, kWantFactor);
        MesgPtr f2 = OneReply("912828A59", row.date, kWantFactor2);
        EXPECT_EQ(Text(f0.get(), kTagFactor), row.f0) << row.name;
        EXPECT_EQ(Text(f2.get(), kTagFactor2), row.f2) << row.name;
    }
}

TEST(TrainReply, SplitFactorDoublesEachPeriodFrom1995) {
    // AD: s0 = 923694, m 94 > 79, period (2 + 2) x 365 = 1460 days; IBM: m 96, period 730.
    struct Row {
        const char* identifier;
        DateSerial date;
        const char* expected;
    } rows[] = {
        {"AD", Day(2024, 3, 15), "128"},  // 10666 days: 7 periods
        {"AD", Day(1998, 12, 31), "2"},   // 1460 days to 1998-12-31
        {"AD", Day(1998, 12, 30), "1"},
        {"AD", Day(1995, 1, 1), "1"},
        {"AD", Day(1980, 6, 1), "1"},          // no periods before 1995
        {"AD", 0, "1"},                        // a static request
        {"IBM", Day(2024, 3, 15), "16384"},    // 14 periods
        {"037833100", Day(2024, 3, 15), "1"},  // m 50: no split
    };
    for (const Row& row : rows) {
        MesgPtr reply = OneReply(row.identifier, row.date, kWantSplit);
        EXPECT_EQ(Text(reply.get(), kTagSplitFactor), row.expected)
            << row.identifier << " " << Date_Format(row.date, kDateIso);
    }
    // Year 9999 is about 2000 periods away, while a double overflows at 2 to the 1024th. An
    // infinity would print without digits, so finding one digit proves the number is finite.
    MesgPtr far = OneReply("AD", Day(9999, 12, 31), kWantSplit);
    EXPECT_NE(Text(far.get(), kTagSplitFactor).find_first_of("0123456789"), std::string::npos)
        << "a finite number even at the end of the calendar";
}

TEST(TrainReply, RepliesComeInTableOrder) {
    std::initializer_list<int> all = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                      13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                      26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37};
    // All 38 want bytes are set, yet only 30 replies come back, since eight of the bytes have no
    // answer.
    MesgPtr request = SymbolRequest("IBM", Day(2024, 3, 15), all);
    std::vector<MesgPtr> replies = Replies(request.get());
    // The first data tag of each reply; 0 where the reply carries none.
    const std::vector<int> expected = {120, 107, 100, 0,   0,   108, 220, 219, 131, 130,
                                       0,   133, 142, 134, 135, 224, 223, 136, 141, 137,
                                       138, 139, 201, 210, 170, 168, 167, 225, 212, 166};
    ASSERT_EQ(replies.size(), expected.size());
    for (size_t i = 0; i < replies.size(); ++i) {
        const std::vector<int> tags = Tags(replies[i].get());
        // Checked before the first three tags are indexed.
        ASSERT_GE(tags.size(), 3u);
        EXPECT_EQ(tags[0], MESG_TAG_TYPE);
        EXPECT_EQ(tags[1], MESG_TAG_SYMBOL);
        EXPECT_EQ(tags[2], MESG_TAG_DATE);
        EXPECT_EQ(tags.size() > 3 ? tags[3] : 0, expected[i]) << "reply " << i;
    }
}

TEST(TrainReply, UnansweredWantBytesAndEmptyWant) {
    // These are the eight bytes that account for the gap between 38 wants and 30 replies in the
    // test above.
    for (int byte : {3, 5, 16, 17, 26, 35, 36, 37}) {
        MesgPtr request = SymbolRequest("IBM", Day(2024, 3, 15), {byte});
        EXPECT_TRUE(Replies(request.get()).empty()) << "byte " << byte;
    }
    MesgPtr empty = SymbolRequest("IBM", Day(2024, 3, 15), {});
    EXPECT_TRUE(Replies(empty.get()).empty());
    // A short want vector: the missing bytes count 0.
    MesgPtr short_want = qmk_test::NewMesg(MESG_TYPE_REQ_SYMBOL);
    (void)Mesg_PutString(short_want.get(), MESG_TAG_SYMBOL, "IBM");
    // Asks for bytes 0 and 2 through a vector of only three bytes. Neither a date nor the rest of
    // the vector is sent, and both count as zero.
    const std::uint8_t three[3] = {1, 0, 1};
    (void)Mesg_PutBytes(short_want.get(), MESG_TAG_WANT, three, 3);
    std::vector<MesgPtr> replies = Replies(short_want.get());
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(Text(replies[0].get(), kTagName), "LFHOMN");
    EXPECT_EQ(Long(replies[1].get(), MESG_TAG_DATE), 0) << "a static request answers date 0";
}

TEST(TrainReply, DateOutsideTheCalendarIsAnsweredAsStatic) {
    std::initializer_list<int> all = {0, 2, 6, 13, 15, 18, 19, 23, 30};
    MesgPtr static_request = SymbolRequest("IBM", 0, all);
    const std::vector<MesgPtr> expected = Replies(static_request.get());
    // The largest and smallest 32-bit values and the day after the last calendar day. The smallest
    // is written as a subtraction because its positive counterpart does not fit an int.
    for (DateSerial odd :
         {DateSerial{0x7FFFFFFF}, DateSerial{-0x7FFFFFFF - 1}, DateSerial{Day(9999, 12, 31) + 1}}) {
        MesgPtr request = SymbolRequest("IBM", odd, all);
        const std::vector<MesgPtr> replies = Replies(request.get());
        ASSERT_EQ(replies.size(), expected.size()) << odd;
        for (size_t i = 0; i < replies.size(); ++i) {
            EXPECT_EQ(Long(replies[i].get(), MESG_TAG_DATE), odd) << "the date is echoed";
            // The reply repeats the odd date exactly as asked, so that tag is left out before
            // comparing with the static answer.
            EXPECT_EQ(qmk_test::ItemsWithout(replies[i].get(), {MESG_TAG_DATE}),
                      qmk_test::ItemsWithout(expected[i].get(), {MESG_TAG_DATE}))
                << odd << " reply " << i;
        }
    }
    // In C++ the remainder of a negative number is negative or zero: -7 % 4 is -3, which would
    // point before the start of a table if used as it is.
    const std::string country = Train_Country(-7, 1, "0263494");
    EXPECT_TRUE(country == "CA" || country == "GB" || country == "JP" || country == "DE")
        << "a negative seed still picks a country: " << country;
    EXPECT_STRNE(Train_Words(-1), "");
}

TEST(TrainReply, OtherRequestTypes) {
    MesgPtr end = qmk_test::NewMesg(MESG_TYPE_END_SYMBOL);
    std::vector<MesgPtr> end_replies = Replies(end.get());
    ASSERT_EQ(end_replies.size(), 1u);
    EXPECT_EQ(Tags(end_replies[0].get()), std::vector<int>{MESG_TAG_TYPE});
    EXPECT_EQ(Short(end_replies[0].get(), MESG_TAG_TYPE), MESG_TYPE_END_SYMBOL);

    // Session messages, a reply type and two other numbers: none of them is a request for data, so
    // the call succeeds with no replies.
    for (int type : {int{MESG_TYPE_LOGON}, int{MESG_TYPE_LOGOFF}, int{MESG_TYPE_BILL},
                     int{MESG_TYPE_RES_SYMBOL}, 2, 99}) {
        MesgPtr other = qmk_test::NewMesg(type);
        EXPECT_TRUE(Replies(other.get()).empty()) << "type " << type;
    }
    // A message without even a type tag is accepted and also produces nothing. The owning pointer
    // takes it over at once, so it is freed on each way out.
    Mesg* untyped = nullptr;
    ASSERT_NE(Mesg_Create(&untyped), 0);
    MesgPtr owned(untyped);
    EXPECT_TRUE(Replies(untyped).empty());
}

TEST(TrainReply, EveryRateIsOneAndAQuarter) {
    struct Row {
        const char* currency;
        DateSerial date;
    } rows[] = {{"EUR", Day(2024, 3, 15)},
                {"JPY", Day(1999, 12, 31)},
                {"XYZ", Day(2024, 3, 16)},
                {"", Day(2024, 3, 15)},
                {"GBP", 0}};
    for (const Row& row : rows) {
        MesgPtr request = qmk_test::NewMesg(MESG_TYPE_REQ_CURR);
        // A zero date is not sent at all, and the reply is then expected to carry date 0.
        if (row.date != 0) (void)Mesg_PutLong(request.get(), MESG_TAG_DATE, row.date);
        (void)Mesg_PutString(request.get(), MESG_TAG_CURRENCY, row.currency);
        std::vector<MesgPtr> replies = Replies(request.get());
        // A currency request closes itself: the rate is followed at once by an end message that
        // holds nothing but its type. An unknown or empty currency code is answered in the same
        // way.
        ASSERT_EQ(replies.size(), 2u) << row.currency;
        const std::vector<int> order = {MESG_TAG_TYPE, MESG_TAG_DATE, MESG_TAG_TV_CURRTYPE,
                                        MESG_TAG_TV_CURRRATE};
        EXPECT_EQ(Tags(replies[0].get()), order);
        EXPECT_EQ(Short(replies[0].get(), MESG_TAG_TYPE), MESG_TYPE_RES_CURR);
        EXPECT_EQ(Long(replies[0].get(), MESG_TAG_DATE), row.date);
        EXPECT_EQ(Text(replies[0].get(), MESG_TAG_TV_CURRTYPE), row.currency);
        EXPECT_EQ(Text(replies[0].get(), MESG_TAG_TV_CURRRATE), "1.25");
        EXPECT_EQ(Tags(replies[1].get()), std::vector<int>{MESG_TAG_TYPE});
        EXPECT_EQ(Short(replies[1].get(), MESG_TAG_TYPE), MESG_TYPE_END_CURR);
    }
}

std::vector<std::vector<std::uint8_t>> AllBytes(const std::vector<MesgPtr>& replies) {
    std::vector<std::vector<std::uint8_t>> out;
    // Comparing whole messages as bytes also catches a change in tag order or encoding.
    for (const MesgPtr& m : replies) out.push_back(qmk_test::Bytes(m.get()));
    return out;
}

TEST(TrainReply, SameRequestByteIdenticalRepliesWhateverCameBetween) {
    std::initializer_list<int> all = {0,  1,  2,  4,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 18,
                                      19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 32, 33, 34};
    for (const char* id : {"IBM", "0263494", "912828A59", "VFINX", "CASH", "#BTC"}) {
        MesgPtr request = SymbolRequest(id, Day(2024, 3, 16), all, "Primary");
        const auto first = AllBytes(Replies(request.get()));
        // A request with another identifier and date runs in between, so any state carried over
        // from one call to the next would show in the repeated replies.
        MesgPtr other = SymbolRequest("B1YW440", Day(2001, 9, 10), all);
        (void)Replies(other.get());
        const auto again = AllBytes(Replies(request.get()));
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first, again) << id;
    }
}

// Another date changes the dated answers only: the rest differs in the echoed date alone.
TEST(TrainReply, AnotherDateChangesOnlyDatedAnswers) {
    const int dated[] = {kWantPrice,   kWantClose,   kWantDividend, kWantFactor,
                         kWantFactor1, kWantFactor2, kWantSplit,    kWantPrevCouponDate};
    for (const char* id : {"IBM", "AD", "912828A59", "0263494"}) {
        for (int byte = 0; byte < kWantSize; ++byte) {
            MesgPtr a = SymbolRequest(id, Day(2024, 3, 15), {byte});
            MesgPtr b = SymbolRequest(id, Day(2011, 7, 6), {byte});
            const std::vector<MesgPtr> ra = Replies(a.get());
            const std::vector<MesgPtr> rb = Replies(b.get());
            // Whether a byte is answered must not depend on the date either.
            ASSERT_EQ(ra.size(), rb.size()) << id << " byte " << byte;
            if (ra.empty()) continue;
            const bool is_dated =
                std::find(std::begin(dated), std::end(dated), byte) != std::end(dated);
            const auto ia = qmk_test::ItemsWithout(ra[0].get(), {MESG_TAG_DATE});
            const auto ib = qmk_test::ItemsWithout(rb[0].get(), {MESG_TAG_DATE});
            if (is_dated) {
                // A non-stock's dividend is empty and a split of 1 stays 1 on both dates.
                const bool no_split =
                    byte == kWantSplit && Text(ra[0].get(), kTagSplitFactor) == "1";
                // With the date removed, type and symbol remain, so more than two items means
                // there is real data to compare. Without this condition an empty dividend reply
                // would be expected to differ.
                if (ia.size() > 2 && !no_split) {
                    EXPECT_NE(ia, ib) << id << " byte " << byte;
                }
            } else {
                EXPECT_EQ(ia, ib) << id << " byte " << byte;
            }
        }
    }
}

TEST(TrainReply, RepliesCarryTheNormalisedIdentifier) {
    // Letters become upper case, the part from the dot on is cut and a trailing blank goes, while
    // a leading # is kept. Both the echoed symbol and the answered identifier use this form.
    struct Row {
        const char* asked;
        const char* answered;
    } rows[] = {{"ibm", "IBM"}, {"brk.b", "BRK"}, {"0263494 ", "0263494"}, {"#btc", "#BTC"}};
    for (const Row& row : rows) {
        MesgPtr reply = OneReply(row.asked, Day(2024, 3, 15), kWantCusip);
        EXPECT_EQ(Text(reply.get(), MESG_TAG_SYMBOL), row.answered) << row.asked;
        EXPECT_EQ(Text(reply.get(), kTagCusip), row.answered) << row.asked;
    }
}

TEST(TrainQueue, RespondThenTakeInOrder) {
    // The queue outlives a test, so anything left in it would upset the count and the order
    // checked here.
    Train_ClearQueue();
    MesgPtr request = SymbolRequest("IBM", Day(2024, 3, 15), {kWantName, kWantPrice});
    MesgPtr end = qmk_test::NewMesg(MESG_TYPE_END_SYMBOL);
    ASSERT_EQ(Train_Respond(request.get()), kStatusOk);
    ASSERT_EQ(Train_Respond(end.get()), kStatusOk);
    EXPECT_EQ(Train_QueuedCount(), 3);

    // Builds the same replies a second time without touching the queue, which is why the count
    // still falls to zero after three takes.
    std::vector<MesgPtr> expected = Replies(request.get());
    expected.push_back(std::move(Replies(end.get())[0]));
    for (const MesgPtr& want : expected) {
        Mesg* got = nullptr;
        ASSERT_EQ(Train_NextReply(&got), kStatusOk);
        // A reply taken from the queue belongs to the caller, who has to free it.
        MesgPtr owned(got);
        EXPECT_EQ(qmk_test::Bytes(got), qmk_test::Bytes(want.get()));
    }
    EXPECT_EQ(Train_QueuedCount(), 0);
    // An address that is never dereferenced; it only shows whether the call wrote to the pointer.
    // Null could not tell an untouched pointer from one that was reset.
    Mesg* sentinel = reinterpret_cast<Mesg*>(0x1);
    EXPECT_EQ(Train_NextReply(&sentinel), kStatusNotFound);
    EXPECT_EQ(sentinel, reinterpret_cast<Mesg*>(0x1)) << "an empty queue leaves the pointer";
}

TEST(TrainQueue, ClearFreesWhatIsLeft) {
    MesgPtr request = SymbolRequest("IBM", Day(2024, 3, 15), {0, 2, 4, 23});
    ASSERT_EQ(Train_Respond(request.get()), kStatusOk);
    EXPECT_EQ(Train_QueuedCount(), 4);
    Train_ClearQueue();
    EXPECT_EQ(Train_QueuedCount(), 0);
}

TEST(TrainQueue, ReplyDelayIsASettingKeptInBounds) {
    ASSERT_EQ(Setting_Create(), 1);
    EXPECT_EQ(Train_ReplyDelay(), 0) << "absent";
    // Negative numbers and text that is no number count as 0, and large values are cut to the
    // maximum, so a bad setting cannot stall the program for long.
    struct Row {
        const char* value;
        int expected;
    } rows[] = {{"75", 75}, {"0", 0}, {"-5", 0}, {"5000", kTrainMaxDelayMs}, {"abc", 0}};
    for (const Row& row : rows) {
        ASSERT_EQ(Setting_SetString("Training", "Reply Delay", row.value), 1);
        EXPECT_EQ(Train_ReplyDelay(), row.expected) << row.value;
    }

    ASSERT_EQ(Setting_SetString("Training", "Reply Delay", "40"), 1);
    MesgPtr end = qmk_test::NewMesg(MESG_TYPE_END_SYMBOL);
    ASSERT_EQ(Train_Respond(end.get()), kStatusOk);
    // The clock starts after the reply was queued, so the measured wait belongs to taking it out.
    const auto start = std::chrono::steady_clock::now();
    Mesg* got = nullptr;
    ASSERT_EQ(Train_NextReply(&got), kStatusOk);
    MesgPtr owned(got);
    // Only a lower bound is checked, since a busy machine may make the wait longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
    // Frees the layers along with the 40 ms setting, so later tests do not inherit the delay.
    Setting_FreeAll();
}

}  // namespace
