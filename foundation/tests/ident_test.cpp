/*
 * Checks the routines that compute check digits, classify, validate and normalize security
 * identifiers, and that build savings bond identifiers from an issue date. Most tests are tables:
 * each row calls a routine while the table is being built, and a loop at the end compares the
 * stored result with the expected one. Status results are 0 for accepted and -202 for refused.
 * Text results arrive as C strings in buffers kept per thread, so Text copies them into a
 * std::string before another call can reuse the buffer.
 */
#include "foundation/ident.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

namespace {

// A std::string can't be built from a null pointer, so null becomes "(null)". That also keeps a
// null result distinct from an empty one in the expectations.
std::string Text(const char* text) {
    return text != nullptr ? text : "(null)";
}

// Day serial of a calendar date, from the standard library (serial = days since 1970 + 440588).
int Serial(int year, unsigned month, unsigned day) {
    const std::chrono::sys_days days{std::chrono::year{year} / month / day};
    // Dates before 1970 have a negative day count, which the offset makes positive: 1969-02-01 is
    // day -334 and gives 440254.
    return static_cast<int>(days.time_since_epoch().count()) + 440588;
}

// Published identifiers of listed securities and the standard worked examples.
const char* const kRealCusips[] = {"037833100", "17275R102", "38259P508",
                                   "594918104", "68389X105", "459200101"};
// The last of the twelve characters is the check digit. Some entries embed a CUSIP from the list
// above: US0378331005 is US, then 037833100, then 5.
const char* const kRealIsins[] = {"US0378331005", "US5949181045", "AU0000XVGZA3", "GB0002634946",
                                  "DE0007164600", "FR0000988040", "US4592001014"};
// The seventh character is the check digit. For 0263494 the weights 1, 3, 1, 7, 3, 9 give 0 + 6 +
// 6 + 21 + 12 + 81 = 126, and 4 brings that up to a multiple of ten.
const char* const kRealSedols[] = {"0263494", "B0YBKJ7", "7108899", "4065663",
                                   "B0YBLH2", "2282765", "B0YBKL9", "5579107",
                                   "B0YBKR5", "5852842", "B0YBKT7", "B000300"};

}  // namespace

TEST(Ident, PublishedIdentifiersValidate) {
    for (const char* id : kRealCusips) {
        EXPECT_EQ(Cusip_IsValid(id), 0) << id;
        EXPECT_EQ(Text(Ident_GetKind(id)), "cusip") << id;
        EXPECT_EQ(Ident_Validate(id), 0) << id;
        // The check digit must be reproducible from the first eight characters alone. The
        // temporary string lives until the end of the full expression, so its c_str() pointer is
        // still valid while Text copies the result.
        EXPECT_EQ(Text(Cusip_CheckDigit(std::string(id, 8).c_str())), std::string(1, id[8])) << id;
    }
    for (const char* id : kRealIsins) {
        EXPECT_EQ(Isin_IsValid(id), 0) << id;
        EXPECT_EQ(Text(Ident_GetKind(id)), "isin") << id;
        EXPECT_EQ(Ident_Validate(id), 0) << id;
        EXPECT_EQ(Isin_CheckDigitChar(std::string(id, 11).c_str()), id[11]) << id;
    }
    for (const char* id : kRealSedols) {
        EXPECT_EQ(Sedol_IsValid(id), 0) << id;
        EXPECT_EQ(Text(Ident_GetKind(id)), "sedol") << id;
        EXPECT_EQ(Ident_Validate(id), 0) << id;
        EXPECT_EQ(Text(Sedol_CheckDigit(std::string(id, 6).c_str())), std::string(1, id[6])) << id;
    }
}

// The three schemes are only sure to catch a digit typed for another digit (a letter may be
// swapped for one of equal digit sum), so every such corruption of a real identifier must fail.
TEST(Ident, OneDigitCorruptionsOfPublishedIdentifiersFail) {
    // Counts the corruptions so that the loops can't pass by testing nothing. The lists hold 174
    // digits and each has nine wrong replacements, which makes 1566.
    int tried = 0;
    auto corrupt_all = [&](const char* id, StatusCode (*is_valid)(const char*)) {
        const std::string good = id;
        for (size_t pos = 0; pos < good.size(); ++pos) {
            if (good[pos] < '0' || good[pos] > '9') continue;
            for (char d = '0'; d <= '9'; ++d) {
                if (d == good[pos]) continue;
                std::string bad = good;
                bad[pos] = d;
                ++tried;
                EXPECT_NE(is_valid(bad.c_str()), 0) << good << " -> " << bad;
                // The general check must fail as well: a wrong check digit must not let the text
                // through as some other kind of the same length.
                EXPECT_NE(Ident_Validate(bad.c_str()), 0) << good << " -> " << bad;
            }
        }
    };
    for (const char* id : kRealCusips) corrupt_all(id, Cusip_IsValid);
    for (const char* id : kRealIsins) corrupt_all(id, Isin_IsValid);
    for (const char* id : kRealSedols) corrupt_all(id, Sedol_IsValid);
    EXPECT_GT(tried, 1000);
}

TEST(Ident, CheckDigitsNeedTheirExactBase) {
    // Room for one digit and its terminator. The ISIN rows share this buffer, so each result is
    // copied by Text before the next row overwrites it.
    char out[2];
    // A bad base gives empty text, not a null pointer, which would show up here as "(null)". A
    // base is refused for a wrong length, a blank or dash, a vowel in a SEDOL, or a SEDOL base
    // without a digit. The trusted row ends in 3 because 337 needs 3 to reach 340, yet even a
    // trusted base must have six characters.
    const struct {
        const char* what;
        std::string computed;
        std::string expected;
    } rows[] = {
        {"cusip 7 chars", Text(Cusip_CheckDigit("0378331")), ""},
        {"cusip 9 chars", Text(Cusip_CheckDigit("037833100")), ""},
        {"cusip blank", Text(Cusip_CheckDigit("0378331 ")), ""},
        {"cusip null", Text(Cusip_CheckDigit(nullptr)), ""},
        {"isin 10 chars", Text(Isin_CheckDigit("US03783310", out)), ""},
        {"isin dash", Text(Isin_CheckDigit("US-37833100", out)), ""},
        {"isin ok", Text(Isin_CheckDigit("US037833100", out)), "5"},
        {"sedol vowel", Text(Sedol_CheckDigit("A26349")), ""},
        {"sedol no digit", Text(Sedol_CheckDigit("BCDFGH")), ""},
        {"sedol 7 chars", Text(Sedol_CheckDigit("0263494")), ""},
        // Trusted: the weights are applied without the base rule (A10 E14 I18 O24 U30 -> 337).
        {"sedol trusted vowels", Text(Sedol_ComputeCheckDigit("AEIOU1", 1)), "3"},
        {"sedol untrusted vowels", Text(Sedol_ComputeCheckDigit("AEIOU1", 0)), ""},
        {"sedol trusted 5 chars", Text(Sedol_ComputeCheckDigit("02634", 1)), ""},
    };
    for (const auto& row : rows) EXPECT_EQ(row.computed, row.expected) << row.what;
}

TEST(Ident, KindAndValidation) {
    // Kind and validity are separate answers. An option symbol with blanks is still "occsymbol"
    // but is refused, while "A0YBKJ" has no kind and is accepted. Among these rows, unknown text
    // of 7, 9, 12 or 21 characters is refused, since a full identifier of that length exists and
    // the text fails its rules; unknown text of 3, 5, 6 or 26 characters passes. For example,
    // "037833109" fails because its check digit should be 0.
    const struct {
        const char* id;
        const char* kind;
        int valid;
    } rows[] = {
        {"037833100", "cusip", 0},
        {"03783310", "cusip", 0},  // the base alone counts
        {"037833109", "unknown", -202},
        {"ABCDEFGH", "cusip", 0},
        {"US037833100", "isin", 0},
        {"US0378331009", "unknown", -202},
        {"026349", "sedol", 0},
        {"B0YBKJ", "sedol", 0},
        {"B0YBKJ8", "unknown", -202},
        {"A0YBKJ", "unknown", 0},  // a vowel: no SEDOL, but length 6 is not checked
        {"BCDFGH", "unknown", 0},
        {"BCDFGH7", "unknown", -202},
        {"AAPL  240119C00150000", "occsymbol", -202},  // blanks are refused on input
        {"AAPLXY240119P00150000", "occsymbol", 0},
        {"AAPL7 240119c00150000", "occsymbol", -202},
        {"AAPLXY240119Q00150000", "unknown", -202},
        {"123456C", "poolnumber", 0},
        {"123456F", "poolnumber", 0},
        {"123456Z", "unknown", -202},
        {"123456c", "unknown", -202},
        {"QMK0001", "dummy", 0},
        {"QMK01", "unknown", 0},
        {"ERR0042", "error", 0},
        {"IBM", "ticker", 0},
        {"ABCD1", "ticker", 0},
        {"AB1", "unknown", 0},
        {"ABCDEF", "unknown", 0},
        {"12345", "unknown", 0},
        {"BRK.B", "invalid", -202},
        {"ABCDEFG", "unknown", -202},
        {"#BTC", "cryptocurrency", 0},
        {"#Dash", "cryptocurrency", 0},
        {"#Bitcoin", "invalid", -202},
        {"#None", "invalid", -202},
        {"#btc", "invalid", -202},
        {"$EUR", "currency", 0},
        {"$031", "currency", 0},
        {"$USD", "currency", 0},
        {"$Euro", "invalid", -202},
        {"$***", "invalid", -202},
        {"$ 31", "invalid", -202},
        {"$31X", "invalid", -202},
        {"$999", "invalid", -202},
        {"!AUAM", "commodity", 0},
        {"!Silver, Noon London Fix (Troy ounce)", "commodity", 0},
        {"!None", "invalid", -202},
        {"", "invalid", -202},
        {nullptr, "invalid", -202},
        {"A", "ticker", 0},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "unknown", 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Text(Ident_GetKind(row.id)), row.kind) << Text(row.id);
        EXPECT_EQ(Ident_Validate(row.id), row.valid) << Text(row.id);
    }
}

// These predicates answer yes with 0 and no with -202, so using one directly as a C++ condition
// would invert its meaning.
TEST(Ident, SpecialForms) {
    // The narrow checks can differ from the general one. OccSymbol_IsValid takes a blank-padded
    // root, even in lower case, though Ident_Validate refuses blanks. "$USD" counts as cash but
    // "$031" doesn't, although both are currency identifiers. Sedol_IsValidBase also accepts a
    // full seven-character SEDOL.
    const struct {
        const char* what;
        int computed;
        int expected;
    } rows[] = {
        {"cash CASH", Ident_IsCash("CASH"), 0},
        {"cash CASH1", Ident_IsCash("CASH1"), 0},
        {"cash CASH12", Ident_IsCash("CASH12"), -202},
        {"cash CASHX", Ident_IsCash("CASHX"), -202},
        {"cash $USD", Ident_IsCash("$USD"), 0},
        {"cash $031", Ident_IsCash("$031"), -202},
        {"cash null", Ident_IsCash(nullptr), -202},
        {"placeholder QMK12345", Ident_IsPlaceholder("QMK12345"), -202},
        {"error ERR12a4", Ident_IsErrorCode("ERR12a4"), -202},
        {"pool 12345C", PoolNumber_IsValid("12345C"), -202},
        {"occ lower root", OccSymbol_IsValid("aapl  240119P00150000"), 0},
        {"occ digit first", OccSymbol_IsValid("1APL  240119P00150000"), -202},
        {"occ 22 chars", OccSymbol_IsValid("AAPL  240119P001500000"), -202},
        {"crypto #X", Crypto_IsIdentifier("#"), -202},
        {"crypto #EOS", Crypto_IsIdentifier("#EOS"), 0},
        {"crypto #Luna", Crypto_IsIdentifier("#Luna"), 0},
        {"currency $EURO", Currency_IsIdentifier("$EURO"), -202},
        {"currency $832", Currency_IsIdentifier("$832"), 0},  // 1832 is RON
        {"metal !AG", Metal_IsIdentifier("!AG"), 0},
        {"metal !ag", Metal_IsIdentifier("!ag"), -202},
        {"debt 912810AB", Cusip_IsDebt("912810AB"), 0},
        {"debt 9128100B", Cusip_IsDebt("9128100B"), 0},
        {"debt apple", Cusip_IsDebt("037833100"), -202},
        {"debt bad check", Cusip_IsDebt("91281AB00"), -202},
        {"common apple", Cusip_IsCommonStock("037833100"), 0},
        {"common google", Cusip_IsCommonStock("38259P508"), -202},
        {"reserved 03783390", Cusip_IsUserReserved("03783390"), 0},
        {"reserved apple", Cusip_IsUserReserved("037833100"), -202},
        {"reserved short", Cusip_IsUserReserved("0378339"), -202},
        {"sedol base 6 of 7", Sedol_IsValidBase("B0YBKJ7"), 0},
        {"sedol base short", Sedol_IsValidBase("B0YBK"), -202},
        {"sedol lower", Sedol_IsValid("b0ybkj"), -202},
    };
    for (const auto& row : rows) EXPECT_EQ(row.computed, row.expected) << row.what;
}

TEST(Ident, NormalizeKeepsLettersAndDigitsUpperCased) {
    // Copying stops at the first character that is neither letter nor digit, so "ibm corp" gives
    // "IBM" and a leading blank gives nothing. A leading $, # or ! is kept once. Blanks survive
    // only in a complete 21-character option symbol: one character less and the text is cut at the
    // first blank. Longer input is cut to 21 characters, and null gives empty text.
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"us0378331005", "US0378331005"},
        {"ibm corp", "IBM"},
        {" IBM", ""},
        {"-A", ""},
        {"A-B", "A"},
        {"$usd", "$USD"},
        {"#btc", "#BTC"},
        {"!auam", "!AUAM"},
        {"$", "$"},
        {"$$", "$"},
        {"aapl  240119c00150000", "AAPL  240119C00150000"},
        {"AAPL  240119C0015000", "AAPL"},  // 20 characters: not an option symbol
        {"1234567890123456789012345", "123456789012345678901"},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Text(Ident_Normalize(row.in)), row.out) << Text(row.in);
    }
}

TEST(Ident, KeyLengths) {
    // The key leaves out the check digit, so an identifier and its base get the same length: 8 for
    // CUSIP, 6 for SEDOL, 11 for ISIN. An option symbol uses all 21 characters, and anything else,
    // including empty and null, gets 8.
    const struct {
        const char* id;
        int expected;
    } rows[] = {
        {"037833100", 8}, {"03783310", 8},      {"IBM", 8},          {"0263494", 6},
        {"026349", 6},    {"US0378331005", 11}, {"US037833100", 11}, {"AAPL  240119C00150000", 21},
        {"", 8},          {nullptr, 8},         {"ABCDEFGHIJ", 8},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Ident_GetKeyLength(row.id), row.expected) << Text(row.id);
    }
}

TEST(Ident, SavingsBondIdentifiers) {
    const struct {
        const char* what;
        std::string computed;
        std::string expected;
    } rows[] = {
        {"E 1969/01", Text(SavingsBond_SeriesE(Serial(1969, 1, 17))), "912537PY"},
        {"E 1969/02", Text(SavingsBond_SeriesE(Serial(1969, 2, 1))), "912537PZ"},
        {"E 1979/12", Text(SavingsBond_SeriesE(Serial(1979, 12, 31))), "912537VK"},
        {"E 1941/04", Text(SavingsBond_SeriesE(Serial(1941, 4, 30))), "(null)"},
        {"E 1941/05", Text(SavingsBond_SeriesE(Serial(1941, 5, 1))), "912537NF"},   // 293
        {"E 1955/11", Text(SavingsBond_SeriesE(Serial(1955, 11, 1))), "912537AA"},  // 0
        {"E 1955/12", Text(SavingsBond_SeriesE(Serial(1955, 12, 1))), "912537AG"},  // 6
        {"E 1953/07", Text(SavingsBond_SeriesE(Serial(1953, 7, 1))), "912537HM"},   // 179
        {"E 1953/11", Text(SavingsBond_SeriesE(Serial(1953, 11, 1))), "912537HH"},  // 175
        {"EE 1980/01", Text(SavingsBond_SeriesE(Serial(1980, 1, 1))), "912540AA"},
        {"EE 2027/12", Text(SavingsBond_SeriesE(Serial(2027, 12, 31))), "912540ZZ"},
        {"EE 2028/01", Text(SavingsBond_SeriesE(Serial(2028, 1, 1))), "(null)"},
        {"E date 0", Text(SavingsBond_SeriesE(0)), "(null)"},
        {"H 1952/05", Text(SavingsBond_SeriesH(Serial(1952, 5, 31))), "(null)"},
        {"H 1952/06", Text(SavingsBond_SeriesH(Serial(1952, 6, 1))), "912554AA"},
        {"H 1952/07", Text(SavingsBond_SeriesH(Serial(1952, 7, 1))), "912554JD"},  // 195
        {"H 1953/04", Text(SavingsBond_SeriesH(Serial(1953, 4, 1))), "912554AB"},
        {"H 1969/02", Text(SavingsBond_SeriesH(Serial(1969, 2, 28))), "912554HZ"},
        {"H 1969/03", Text(SavingsBond_SeriesH(Serial(1969, 3, 1))), "912554JK"},
        {"H 1979/12", Text(SavingsBond_SeriesH(Serial(1979, 12, 1))), "912554PU"},  // 330
        {"HH 1980/01", Text(SavingsBond_SeriesH(Serial(1980, 1, 1))), "912550AA"},
        {"HH 2027/12", Text(SavingsBond_SeriesH(Serial(2027, 12, 1))), "912550ZZ"},
        {"HH 2028/01", Text(SavingsBond_SeriesH(Serial(2028, 1, 1))), "(null)"},
        {"H date 0", Text(SavingsBond_SeriesH(0)), "(null)"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.computed, row.expected) << row.what;
}

// Every stretch of the Series E table, at its first and its last month, against the code
// numbers the table gives (n is letter n / 24 and letter n % 24 of the 24 letters).
TEST(Ident, SeriesEMonthsTakeTheTableNumbers) {
    // The numbers don't simply rise with the months: 1946/04 has 223 but 1946/05 has 240, and
    // 1955/11 drops to 0. A single running formula would therefore miss these stretches.
    const struct {
        int year, month, n;
    } rows[] = {
        {1941, 5, 293},  {1944, 7, 331},  {1944, 8, 274}, {1946, 2, 292},  {1946, 3, 222},
        {1946, 4, 223},  {1946, 5, 240},  {1949, 2, 273}, {1949, 3, 203},  {1949, 6, 206},
        {1949, 7, 127},  {1953, 6, 174},  {1953, 7, 179}, {1953, 9, 177},  {1953, 11, 175},
        {1953, 12, 181}, {1954, 1, 180},  {1954, 2, 182}, {1955, 10, 202}, {1955, 11, 0},
        {1955, 12, 6},   {1956, 1, 1},    {1956, 5, 5},   {1956, 6, 7},    {1966, 5, 126},
        {1966, 6, 207},  {1967, 7, 220},  {1967, 8, 224}, {1968, 11, 239}, {1968, 12, 332},
        {1969, 1, 334},  {1969, 8, 341},  {1969, 9, 345}, {1969, 10, 342}, {1969, 12, 344},
        {1970, 1, 346},  {1970, 5, 350},  {1970, 6, 357}, {1970, 7, 351},  {1970, 12, 356},
        {1971, 1, 358},  {1979, 12, 465},
    };
    static const char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    for (const auto& row : rows) {
        // The prefix must be a std::string before the letters are added, because adding a char to
        // a literal would move a pointer. For 1979/12, 465 is 19 * 24 + 9, which gives VK.
        const std::string expected =
            std::string("912537") + kLetters[row.n / 24] + kLetters[row.n % 24];
        EXPECT_EQ(Text(SavingsBond_SeriesE(Serial(row.year, row.month, 1))), expected)
            << row.year << "/" << row.month << " n=" << row.n;
    }
}

// Each issue month is a different security, so no two months may share an identifier, and the
// generated codes use only the 24 letters without I and O.
TEST(Ident, SavingsBondMonthsHaveDistinctIdentifiers) {
    // The two series have separate sets, so an identifier is compared with others of its own
    // series.
    std::set<std::string> e_ids;
    std::set<std::string> h_ids;
    int e_months = 0;
    int h_months = 0;
    for (int year = 1941; year <= 2027; ++year) {
        for (unsigned month = 1; month <= 12; ++month) {
            const int date = Serial(year, month, 15);
            if (const char* id = SavingsBond_SeriesE(date)) {
                ++e_months;
                const std::string text = id;
                EXPECT_EQ(text.size(), 8u) << text;
                // The search starts at index 6, where the two generated letters begin.
                EXPECT_EQ(text.find_first_of("IO", 6), std::string::npos) << text;
                EXPECT_TRUE(e_ids.insert(text).second) << year << "/" << month << " " << text;
            }
            if (const char* id = SavingsBond_SeriesH(date)) {
                ++h_months;
                EXPECT_TRUE(h_ids.insert(id).second) << year << "/" << month << " " << id;
            }
        }
    }
    // E from 1941/05 and H from 1952/06, both through 2027/12.
    EXPECT_EQ(e_months, (2027 - 1941) * 12 + 8);
    // The first year is partial: May to December is 8 months for E, June to December 7 for H,
    // which makes 1040 and 907. An exact count also exposes a month inside the range that wrongly
    // gives null.
    EXPECT_EQ(h_months, (2027 - 1952) * 12 + 7);
}

TEST(Ident, ResultBuffersBelongToTheCallingThread) {
    // This pointer is held across a call made in another thread. With one shared buffer it would
    // then read "MSFT". The other thread copies its result into a std::string before it ends, and
    // join makes that copy visible here.
    const char* mine = Ident_Normalize("ibm");
    std::string other;
    std::thread([&] { other = Ident_Normalize("msft"); }).join();
    EXPECT_STREQ(mine, "IBM");
    EXPECT_EQ(other, "MSFT");
}
