/*
 * Checks the lookup tables for countries, currencies, cryptocurrencies, metals, security types and
 * several small enumerations by comparing their getters, parsers and null-terminated lists with
 * each other and with fixed values. Most checks are round trips: a code gives a text, the same
 * text must sit in the expected list row, and parsing it must return the code. Row 0 of the tested
 * country, currency and security type lists is a shared slot that holds the caller's placeholder.
 * Later calls rewrite that slot, so the order of calls matters wherever a test reads row 0.
 */
#include "foundation/reftables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace {

// Walks to the terminating null, which is not counted, so the result includes the placeholder in
// row 0. The list must be non-null and terminated, or the loop runs past its end.
int CountEntries(const char* const* list) {
    int n = 0;
    while (list[n] != nullptr) ++n;
    return n;
}

// Building a std::string from a null pointer is undefined, so null becomes a visible marker and
// shows up as an ordinary mismatch. The copy also detaches the result from table storage that a
// later call may rewrite.
std::string Text(const char* text) {
    return text != nullptr ? text : "(null)";
}

// Currency rows skip code 146, so the row of a code above it is one less.
int CurrencyRowOf(int code) {
    // Code 145 stays at row 145, 147 moves to row 146 and 180 to row 179. Code 146 would give 145,
    // the row of another currency, so callers must deal with it first.
    return code < 146 ? code : code - 1;
}

}  // namespace

TEST(RefTables, ListLengthsMatchTheTables) {
    EXPECT_EQ(CountEntries(Country_GetNameList("")), 241);
    EXPECT_EQ(CountEntries(Currency_GetNameList("")), 180);
    // One shorter than the name list: names fill rows 0 to 179, while this list ends at row 178,
    // leaving out the last name, "Index" (code 180).
    EXPECT_EQ(CountEntries(Currency_GetIsoList("")), 179);
    EXPECT_EQ(CountEntries(Currency_GetSearchList("")), 180);
    EXPECT_EQ(CountEntries(Crypto_GetNameList("")), 27);
    EXPECT_EQ(CountEntries(Crypto_GetSearchList("")), 27);
    EXPECT_EQ(CountEntries(Metal_GetNameList("")), 8);
    EXPECT_EQ(CountEntries(SecType_GetNameList("")), 20);
    EXPECT_EQ(CountEntries(PriceKind_GetNameList()), 3);
    EXPECT_EQ(CountEntries(HiloMode_GetNameList()), 3);
    EXPECT_EQ(CountEntries(UserDefaultBasis_GetNameList()), 4);
}

// For countries the code is the list index itself, with no gap as in the currencies. Inserting or
// reordering a row changes the codes of the rows behind it, which the ascending order and the
// round trips below help to reveal.
TEST(RefTables, CountryCodeIsRowAndIsoCodesAscendFromRowTwo) {
    const char* const* names = Country_GetNameList("first");
    std::set<std::string> isos;
    std::string previous;
    for (int code = 1; code < kCountryCount; ++code) {
        const std::string iso = Text(Country_GetIso(code, nullptr));
        EXPECT_EQ(Text(Country_GetName(code, nullptr)), Text(names[code])) << code;
        // An assertion and not an expectation, because the next check indexes two characters. A
        // null result also stops here, since its marker text is longer than two.
        ASSERT_EQ(iso.size(), 2u) << code;
        // The casts are needed because std::isupper is undefined for a negative char value.
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(iso[0])) &&
                    std::isupper(static_cast<unsigned char>(iso[1])))
            << code << " " << iso;
        EXPECT_TRUE(isos.insert(iso).second) << "duplicate " << iso;
        // Row 1 is the United States, ahead of the alphabetical run that starts with "AD" in row
        // 2. The first valid comparison is therefore row 3 against row 2.
        if (code >= 3) {
            EXPECT_LT(previous, iso) << "row " << code;
        }
        previous = iso;
        // Each name and each code finds its own row again.
        EXPECT_EQ(Country_FromText(names[code]), code) << names[code];
        EXPECT_EQ(Country_FromText(iso.c_str()), code) << iso;
    }
    EXPECT_EQ(Text(Country_GetIso(kCountryUnitedStates, "")), "US");
    EXPECT_EQ(Text(Country_GetIso(kCountryCanada, "")), "CA");
    EXPECT_EQ(Text(Country_GetIso(kCountryMalaysia, "")), "MY");
}

// Walks codes, not rows: 146 must behave like an unknown code and return the caller's fallback,
// while the codes above it must still find their texts one row lower.
TEST(RefTables, CurrencyCodesSkip146AndKeepTheirRows) {
    const char* const* names = Currency_GetNameList("first");
    const char* const* isos = Currency_GetIsoList("first");
    std::set<std::string> seen_iso;
    std::set<std::string> seen_number;
    for (int code = 1; code <= 180; ++code) {
        if (code == 146) {
            EXPECT_EQ(Text(Currency_GetName(code, "fallback")), "fallback");
            EXPECT_EQ(Text(Currency_GetIso(code, "fallback")), "fallback");
            continue;
        }
        const int row = CurrencyRowOf(code);
        EXPECT_EQ(Text(Currency_GetName(code, nullptr)), Text(names[row])) << code;
        if (code == 180) continue;  // "Index" shares row 0's "****" and "***"
        EXPECT_EQ(Text(Currency_GetIso(code, nullptr)), Text(isos[row])) << code;
        // The stored number is four characters, a leading '1' and three digits, such as "1031" for
        // code 1. The length is asserted first because a later check skips the first character.
        const std::string number = Text(Currency_GetNumber(code, nullptr));
        ASSERT_EQ(number.size(), 4u) << code;
        EXPECT_EQ(number[0], '1') << code;
        EXPECT_TRUE(seen_number.insert(number).second) << "duplicate " << number;
        EXPECT_TRUE(seen_iso.insert(isos[row]).second) << "duplicate " << isos[row];
        EXPECT_EQ(Currency_FromText(names[row]), code) << names[row];
        EXPECT_EQ(Currency_FromText(isos[row]), code) << isos[row];
        EXPECT_EQ(Currency_FromText(number.c_str()), code) << number;
        // The parser also accepts the three digits without the leading '1', so "031" gives code 1
        // just as "1031" does. In the message, + binds tighter than <<, so the shortened text is
        // printed.
        EXPECT_EQ(Currency_FromText(number.c_str() + 1), code) << number.c_str() + 1;
    }
    // Codes 1 to 180 make 180, less the unused 146 and less 180, which leaves the loop before its
    // ISO code is recorded.
    EXPECT_EQ(seen_iso.size(), 178u);
}

// The round trips prove uniqueness as well: if two rows shared a text, the parser could return
// only one of their codes and the other row would fail.
TEST(RefTables, CryptoAndMetalRowsAreUnique) {
    std::set<std::string> texts;
    for (int code = 1; code < kCryptoCount; ++code) {
        EXPECT_TRUE(texts.insert(Crypto_GetSymbol(code, "")).second) << code;
        EXPECT_EQ(Crypto_FromText(Crypto_GetSymbol(code, "")), code);
        EXPECT_EQ(Crypto_FromText(Crypto_GetName(code, "")), code) << Crypto_GetName(code, "");
    }
    for (int code = 1; code < kMetalCount; ++code) {
        EXPECT_EQ(Metal_FromText(Metal_GetSymbol(code, "")), code);
        EXPECT_EQ(Metal_FromText(Metal_GetName(code, "")), code);
    }
    // The counts include row 0, so the count itself is the first code past the table and must
    // yield the fallback.
    EXPECT_EQ(Text(Crypto_GetSymbol(kCryptoCount, "none")), "none");
    EXPECT_EQ(Text(Metal_GetSymbol(kMetalCount, "none")), "none");
}

// Pins texts exactly as stored, so country 113 reads "Kyrgyzstan" while currency 82 reads
// "Kyrgyztan som". Since parsers match these texts exactly, editing a spelling also changes which
// input is recognised. The rows around currency 146 check the gap: 145 is "SRD" and 147 is "STD".
TEST(RefTables, SpotRowsKeepTheStoredSpellings) {
    // Results are held as std::string, so each is copied while the array is being built. Later
    // entries that pass another placeholder to the same table cannot alter an earlier result.
    const struct {
        const char* what;
        std::string computed;
        std::string expected;
    } rows[] = {
        {"country 0 iso", Text(Country_GetIso(0, "fb")), "fb"},
        {"country 2", Text(Country_GetIso(2, "")), "AD"},
        {"country 44", Text(Country_GetName(44, "")), "Cote d'Ivoire"},
        {"country 57", Text(Country_GetName(57, "")), "Germany"},
        {"country 113", Text(Country_GetName(113, "")), "Kyrgyzstan"},
        {"country 220", Text(Country_GetName(220, "")), "Taiwan, Province of China"},
        {"country 240", Text(Country_GetIso(240, "")), "ZW"},
        {"country 241", Text(Country_GetIso(241, "fb")), "fb"},
        {"country -1", Text(Country_GetName(-1, "fb")), "fb"},
        {"currency 1", Text(Currency_GetNumber(1, "")), "1031"},
        {"currency 55 search", Text(Currency_GetSearchList("")[55]),
         "United Kingdom pound great britian british sterling"},
        {"currency 82", Text(Currency_GetName(82, "")), "Kyrgyztan som"},
        {"currency 68", Text(Currency_GetName(68, "")), "Haiti goude"},
        {"currency 131", Text(Currency_GetNumber(131, "")), "1832"},
        {"currency 145", Text(Currency_GetIso(145, "")), "SRD"},
        {"currency 147", Text(Currency_GetIso(147, "")), "STD"},
        {"currency 173", Text(Currency_GetName(173, "")), "Yugoslavia new dinar (obsolete)"},
        {"currency 179", Text(Currency_GetIso(179, "")), "ZWL"},
        {"currency 180", Text(Currency_GetName(180, "")), "Index"},
        {"currency 180 iso", Text(Currency_GetIso(180, "")), "***"},
        {"currency 181", Text(Currency_GetName(181, "fb")), "fb"},
        {"currency list 179", Text(Currency_GetNameList("")[179]), "Index"},
        {"currency 50 search", Text(Currency_GetSearchList("")[50]), "Euro"},
        {"crypto 2 search", Text(Crypto_GetSearchList("")[2]), "BTC Bitcoin "},
        {"crypto 13 search", Text(Crypto_GetSearchList("")[13]), "ZRX ZRX 0x"},
        {"crypto 26", Text(Crypto_GetName(26, "")), "Tether"},
        {"metal 3", Text(Metal_GetName(3, "")), "Silver, Noon London Fix (Troy ounce)"},
        {"metal 7", Text(Metal_GetSymbol(7, "")), "PDPM"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.computed, row.expected) << row.what;
}

// Matching is case-sensitive and unknown or null text gives 0, except that the user default basis
// gives 3 for null or empty text. A placeholder-like text such as "None" or "**" is not a match
// either. The currency "***" gives 0 although code 180 returns it as its ISO code, so that code
// does not round-trip. The twenty-digit number exceeds 64 bits and must also end as 0 instead of
// wrapping to some valid code.
TEST(RefTables, ParsersCompareExactly) {
    const struct {
        const char* what;
        int computed;
        int expected;
    } rows[] = {
        {"country Germany", Country_FromText("Germany"), 57},
        {"country DE", Country_FromText("DE"), 57},
        {"country germany", Country_FromText("germany"), 0},
        {"country Deutschland", Country_FromText("Deutschland"), 0},
        {"country None", Country_FromText("None"), 0},
        {"country **", Country_FromText("**"), 0},
        {"country null", Country_FromText(nullptr), 0},
        {"currency USD", Currency_FromText("USD"), 1},
        {"currency name", Currency_FromText("United States dollar"), 1},
        {"currency 1031", Currency_FromText("1031"), 1},
        {"currency 031", Currency_FromText("031"), 1},
        {"currency usd", Currency_FromText("usd"), 0},
        {"currency Index", Currency_FromText("Index"), 180},
        {"currency ***", Currency_FromText("***"), 0},
        {"currency null", Currency_FromText(nullptr), 0},
        {"currency 146-less 1153", Currency_FromText("1153"), 147},
        {"currency huge number", Currency_FromText("99999999999999999999"), 0},
        {"crypto BTC", Crypto_FromText("BTC"), 2},
        {"crypto Bitcoin", Crypto_FromText("Bitcoin"), 2},
        {"crypto alias", Crypto_FromText("ripple"), 0},
        {"crypto None", Crypto_FromText("None"), 0},
        {"metal AG", Metal_FromText("AG"), 3},
        {"metal ag", Metal_FromText("ag"), 0},
        {"sectype Index", SecType_FromText("Index"), 19},
        {"sectype Stock", SecType_FromText("Stock"), 1},
        {"sectype empty", SecType_FromText(""), 0},
        {"sectype stock", SecType_FromText("stock"), 0},
        {"daycount 30E360", DayCount_FromText("30E360"), 9},
        {"daycount empty", DayCount_FromText(""), 0},
        {"frequency Monthly", Frequency_FromText("Monthly"), 4},
        {"status Arrears", AccrualStatus_FromText("Arrears"), 3},
        {"mbs FHLMC", MbsType_FromText("FHLMC"), 4},
        {"mbs null", MbsType_FromText(nullptr), 0},
        {"pricekind Mkt", PriceKind_FromText("Mkt"), 2},
        {"pricekind Bid", PriceKind_FromText("Bid"), 2},
        {"pricekind Ask", PriceKind_FromText("Ask"), 0},
        {"pricekind A/B", PriceKind_FromText("A/B"), 1},
        {"hilo Primary", HiloMode_FromText("Primary"), 2},
        {"hilo other", HiloMode_FromText("primary"), 0},
        {"basis empty", UserDefaultBasis_FromText(""), 3},
        {"basis null", UserDefaultBasis_FromText(nullptr), 3},
        {"basis Per Par", UserDefaultBasis_FromText("Per Par"), 2},
        {"yesno YES", YesNo_FromText("YES"), 1},
        {"yesno Yes", YesNo_FromText("Yes"), 0},
        {"yesno null", YesNo_FromText(nullptr), 0},
    };
    for (const auto& row : rows) EXPECT_EQ(row.computed, row.expected) << row.what;
}

// Getters that take a fallback return it outside their range, so security type 20 gives the
// fallback and 19 still gives "Index". Those without one answer with a fixed name: high/low mode
// -1 gives "Default", and basis 4 gives "Total for Lot", the same text as its last list entry, 3.
// A null placeholder for row 0 comes back as an empty string, not as null.
TEST(RefTables, GettersOutsideTheirRange) {
    const struct {
        const char* what;
        std::string computed;
        std::string expected;
    } rows[] = {
        {"sectype 20", Text(SecType_GetName(20, "[Unknown]")), "[Unknown]"},
        {"sectype -1", Text(SecType_GetName(-1, "[None]")), "[None]"},
        {"sectype 19", Text(SecType_GetName(19, "[None]")), "Index"},
        {"sectype 8", Text(SecType_GetName(8, "")), "Savings Bond, Series E/EE"},
        {"daycount 10", Text(DayCount_GetName(10, "x")), "NotReported"},
        {"daycount 11", Text(DayCount_GetName(11, "x")), "x"},
        {"frequency 5", Text(Frequency_GetName(5, "x")), "x"},
        {"frequency 2", Text(Frequency_GetName(2, "x")), "Semi-Annual"},
        {"status 4", Text(AccrualStatus_GetName(4, "x")), "x"},
        {"mbs 6", Text(MbsType_GetName(6, "x")), "SBA"},
        {"mbs 7", Text(MbsType_GetName(7, "x")), "x"},
        {"mbs null placeholder", Text(MbsType_GetName(0, nullptr)), ""},
        {"pricekind 3", Text(PriceKind_GetName(3)), "H/L"},
        {"pricekind 1", Text(PriceKind_GetName(1)), "A/B"},
        {"hilo -1", Text(HiloMode_GetName(-1)), "Default"},
        {"hilo 1", Text(HiloMode_GetName(1)), "Composite"},
        {"basis 4", Text(UserDefaultBasis_GetName(4)), "Total for Lot"},
        {"basis 0", Text(UserDefaultBasis_GetName(0)), "Per Security Type"},
        {"yesno 1", Text(YesNo_GetName(1)), "YES"},
        {"yesno 2", Text(YesNo_GetName(2)), "NO"},
        {"hilo list", Text(HiloMode_GetNameList()[2]), "Primary"},
        {"pricekind list", Text(PriceKind_GetNameList()[2]), "Mkt"},
        {"basis list", Text(UserDefaultBasis_GetNameList()[3]), "Total for Lot"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.computed, row.expected) << row.what;
}

// Both calls return the same array, and the second overwrites row 0 for holders of the first
// pointer too. Code that needs its own placeholder must fetch the list again just before reading
// it.
TEST(RefTables, CachedListIsSharedAndLastFirstWins) {
    const char* const* a = Country_GetNameList("[Select]");
    const char* const* b = Country_GetNameList("[None]");
    EXPECT_EQ(a, b);
    EXPECT_STREQ(a[0], "[None]");
    EXPECT_STREQ(a[1], "United States");
}

TEST(RefTables, FirstTextMayBeATemporary) {
    {
        std::string temporary = "[Pick a currency]";
        Currency_GetNameList(temporary.c_str());
        // Forty characters overwrite or replace the old buffer, and the end of the scope then
        // destroys the string. A pointer kept from the call above would no longer lead to the
        // original text.
        temporary.assign(40, 'x');
    }
    // ASan reports a read of freed memory here if the list kept the caller's pointer.
    EXPECT_STREQ(Currency_GetNameList("[Pick a currency]")[0], "[Pick a currency]");
    // Null is accepted as the first text and leaves an empty row 0, not a null entry, which would
    // end the list at once.
    EXPECT_STREQ(Currency_GetNameList(nullptr)[0], "");
}

// The name getter for code 0 and the parser both write the slot that the list exposes, so a list
// pointer obtained earlier sees "[Type]" become "[Unknown]" and then an empty string.
TEST(RefTables, PlaceholderSlotIsSharedWithTheList) {
    const char* const* list = SecType_GetNameList("[Type]");
    EXPECT_STREQ(SecType_GetName(0, "[Unknown]"), "[Unknown]");
    EXPECT_STREQ(list[0], "[Unknown]");
    // A parse empties the slot, so an empty text maps to 0 and not to the placeholder.
    EXPECT_EQ(SecType_FromText("[Unknown]"), 0);
    EXPECT_STREQ(list[0], "");
    // Rows 0 to 19 hold texts and index 20 is the terminator, so rewriting row 0 leaves the list's
    // length alone.
    EXPECT_EQ(list[20], nullptr);
}

// Ties the named constants to the table texts in both directions, so renumbering a constant or
// moving a table row without the other fails here.
TEST(RefTables, TypeCodesNameTheirListEntries) {
    // One declaration creates both arrays, sec_types and pool_types, from the same local Row type.
    const struct Row {
        int code;
        const char* name;
    } sec_types[] =
        {
            {kSecTypeStock, "Stock"},
            {kSecTypeMutualFund, "Mutual Fund"},
            {kSecTypeCorporateBond, "Corporate Bond"},
            {kSecTypeMunicipalBond, "Municipal Bond"},
            {kSecTypeTreasuryBond, "Treasury Bond or Note"},
            {kSecTypeMortgageBacked, "Mortgage-Backed Security"},
            {kSecTypeTreasuryBill, "Treasury Bill"},
            {kSecTypeSavingsBondEE, "Savings Bond, Series E/EE"},
            {kSecTypeSavingsBondHH, "Savings Bond, Series H/HH"},
            {kSecTypeShortTermCd, "Certificate of Deposit (Short Term)"},
            {kSecTypeGenericAccrualBond, "Bond (Generic Accrual)"},
            {kSecTypeCommonTrustFund, "Common Trust Fund"},
            {kSecTypeUnitTrust, "Unit Investment Trust"},
            {kSecTypeLimitedPartnership, "Limited Partnership"},
            {kSecTypeText, "Text"},
            {kSecTypeTextAndShares, "Text and Shares"},
            {kSecTypeSavingsNote, "Savings Note"},
            {kSecTypeLongTermCd, "Certificate of Deposit (Long Term)"},
            {kSecTypeIndex, "Index"},
        },
      pool_types[] = {
          {kMbsTypeGnma1, "GNMA I"}, {kMbsTypeGnma2, "GNMA II"}, {kMbsTypeFnma, "FNMA"},
          {kMbsTypeFhlmc, "FHLMC"},  {kMbsTypeCmo, "CMO"},       {kMbsTypeSba, "SBA"},
      };
    for (const Row& row : sec_types) {
        EXPECT_EQ(Text(SecType_GetName(row.code, "")), row.name) << row.code;
        EXPECT_EQ(SecType_FromText(row.name), row.code) << row.name;
    }
    for (const Row& row : pool_types) {
        EXPECT_EQ(Text(MbsType_GetName(row.code, "")), row.name) << row.code;
        EXPECT_EQ(MbsType_FromText(row.name), row.code) << row.name;
    }
    // The Max constants are the last valid code, unlike the Count constants above, which lie one
    // past it. Loops over them need <= and not <.
    EXPECT_EQ(kSecTypeMax, kSecTypeIndex);
    EXPECT_EQ(Text(MbsType_GetName(kMbsTypeMax + 1, "[None]")), "[None]");
}

TEST(RefTables, HeldKinds) {
    std::string computed;
    // Each kind adds one digit, so position 0 stands for kind -1 and position 9 for kind 8. The
    // expected string therefore means that 0 and 2 to 6 are held, while -1, 1, 7 and 8 are not.
    for (int kind = -1; kind <= 8; ++kind) computed += std::to_string(Inv_IsHeldKind(kind));
    EXPECT_EQ(computed, "0101111100");
}
