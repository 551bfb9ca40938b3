// Reference tables: countries, currencies, crypto-currencies, metal fixings and the enumeration
// name lists of security attributes.
//
// Records store small integer codes; files, pick lists and reports use the names. The tables are
// constant: country code = row 0..240 (241 rows, ISO 3166 alpha-2 from row 2 on in ascending
// order), currency codes 0..180 without 146 (180 rows, each with the system's own 4-digit number
// text, which is not the ISO numeric code), crypto-currency codes 0..26, metal codes 0..7. Code 0
// of every table means "none" and is never a valid value. Names are spelled exactly as stored
// files expect them (including "britian", "Kyrgyztan", "goude").
//
// Getters return pointers into the tables: never free or change them. Parsers compare exactly
// and case-sensitively. The cached name lists are process-wide and null-terminated; each call
// only stores its "first" text into entry 0 of the one shared list, so the last caller wins.
// The "first" and placeholder texts are copied into a pool that lives until the program ends,
// so a caller may pass a temporary text.
#pragma once

// Countries.
inline constexpr int kCountryCount = 241;
inline constexpr int kCountryUnitedStates = 1;
inline constexpr int kCountryCanada = 38;
inline constexpr int kCountryMalaysia = 153;

// Two-letter code of the country; fallback for 0 or a code that no row has.
const char* Country_GetIso(int code, const char* fallback);
// Name of the country; fallback for 0 or a code that no row has.
const char* Country_GetName(int code, const char* fallback);
// Code of the first row whose name or two-letter code equals text; 0 for null or no match.
int Country_FromText(const char* text);
// The 241 names in row order, entry 0 set to first (a copy); the same list for every call.
const char* const* Country_GetNameList(const char* first);

// Currencies.
inline constexpr int kCurrencyCount = 180;
inline constexpr int kCurrencyUsd = 1;
inline constexpr int kCurrencyCad = 29;
inline constexpr int kCurrencyIndex = 180;

// ISO code of the currency; fallback for 0 or a code that no row has.
const char* Currency_GetIso(int code, const char* fallback);
// Name of the currency; fallback for 0 or a code that no row has.
const char* Currency_GetName(int code, const char* fallback);
// The 4-digit number text of the currency; fallback for 0 or a code that no row has.
const char* Currency_GetNumber(int code, const char* fallback);
// Code of the first row whose name, ISO code or number text equals text, or whose number text
// has the value of text's leading number plus 1000 ("031" is USD); 0 for null or no match.
int Currency_FromText(const char* text);
// The ISO codes of every row but the last ("Index"): 179 entries, entry 0 set to first.
const char* const* Currency_GetIsoList(const char* first);
// The 180 names in row order, entry 0 set to first.
const char* const* Currency_GetNameList(const char* first);
// One text per row: the name, then a blank and the search words when the row has them.
const char* const* Currency_GetSearchList(const char* first);

// Crypto-currencies.
inline constexpr int kCryptoCount = 27;

// Name of the crypto-currency; fallback for 0 or a code that no row has.
const char* Crypto_GetName(int code, const char* fallback);
// Symbol of the crypto-currency; fallback for 0 or a code that no row has.
const char* Crypto_GetSymbol(int code, const char* fallback);
// Code of the first row whose name or symbol equals text; 0 for null or no match.
int Crypto_FromText(const char* text);
// The 27 names in row order, entry 0 set to first.
const char* const* Crypto_GetNameList(const char* first);
// The 27 texts "symbol name alias" (blank-separated, alias possibly empty), entry 0 set to first.
const char* const* Crypto_GetSearchList(const char* first);

// Metal fixings.
inline constexpr int kMetalCount = 8;

// Symbol of the metal fixing; fallback for 0 or a code that no row has.
const char* Metal_GetSymbol(int code, const char* fallback);
// Name of the metal fixing; fallback for 0 or a code that no row has.
const char* Metal_GetName(int code, const char* fallback);
// Code of the first row whose name or symbol equals text; 0 for null or no match.
int Metal_FromText(const char* text);
// The 8 names in row order, entry 0 set to first.
const char* const* Metal_GetNameList(const char* first);

// Enumeration lists. The placeholder lists (SecType, DayCount, CouponFrequency, AccrualStatus,
// MbsType) have no fixed text at index 0: a getter stores its placeholder there, a parser stores
// "" there before comparing (so "" gives 0). A null placeholder counts as "".

// Security types (the SecType list's codes); records and files hold them as plain integers.
enum SecType : int {
    kSecTypeNone = 0,
    kSecTypeStock = 1,
    kSecTypeMutualFund = 2,
    kSecTypeCorporateBond = 3,
    kSecTypeMunicipalBond = 4,
    kSecTypeTreasuryBond = 5,  // "Treasury Bond or Note"
    kSecTypeMortgageBacked = 6,
    kSecTypeTreasuryBill = 7,
    kSecTypeSavingsBondEE = 8,
    kSecTypeSavingsBondHH = 9,
    kSecTypeShortTermCd = 10,
    kSecTypeGenericAccrualBond = 11,
    kSecTypeCommonTrustFund = 12,
    kSecTypeUnitTrust = 13,  // "Unit Investment Trust"
    kSecTypeLimitedPartnership = 14,
    kSecTypeText = 15,
    kSecTypeTextAndShares = 16,
    kSecTypeSavingsNote = 17,
    kSecTypeLongTermCd = 18,
    kSecTypeIndex = 19,
};
inline constexpr int kSecTypeMax = kSecTypeIndex;
// The type of a valuation row built from a basis the user gave ("User-Defined").
inline constexpr int kSecTypeUserBasis = -1;

// Mortgage pool types (the MbsType list's codes).
enum MbsType : int {
    kMbsTypeNone = 0,
    kMbsTypeGnma1 = 1,
    kMbsTypeGnma2 = 2,
    kMbsTypeFnma = 3,
    kMbsTypeFhlmc = 4,
    kMbsTypeCmo = 5,
    kMbsTypeSba = 6,
};
inline constexpr int kMbsTypeMax = kMbsTypeSba;

// Name of the security type; an index outside 0..19 gives index 0, the placeholder.
const char* SecType_GetName(int index, const char* placeholder);
// The SecType list itself (entries 0..19, then null) with entry 0 set to first.
const char* const* SecType_GetNameList(const char* first);
// Index of the equal name among 0..19 (entry 0 empty during the search); 0 when none or null.
int SecType_FromText(const char* text);

// Name of the accrual type; an index outside 0..10 gives the placeholder.
const char* DayCount_GetName(int index, const char* placeholder);
// Index of the equal accrual-type name; 0 when none.
int DayCount_FromText(const char* text);
// Name of the coupon frequency; an index outside 0..4 gives the placeholder.
const char* Frequency_GetName(int index, const char* placeholder);
// Index of the equal frequency name; 0 when none.
int Frequency_FromText(const char* text);
// Name of the accrual status; an index outside 0..3 gives the placeholder.
const char* AccrualStatus_GetName(int index, const char* placeholder);
// Index of the equal accrual-status name; 0 when none.
int AccrualStatus_FromText(const char* text);
// Name of the mortgage pool type; an index outside 0..6 gives the placeholder.
const char* MbsType_GetName(int index, const char* placeholder);
// Index of the equal pool-type name; 0 when none.
int MbsType_FromText(const char* text);

// "H/L", "A/B" or "Mkt"; an index outside 0..2 gives "H/L".
const char* PriceKind_GetName(int index);
// Index of the equal name; otherwise 2 for "Bid"; otherwise 0.
int PriceKind_FromText(const char* text);
// The null-terminated PriceKind list.
const char* const* PriceKind_GetNameList();

// "Default", "Composite" or "Primary"; an index outside 0..2 gives "Default".
const char* HiloMode_GetName(int index);
// Index of the equal name; 0 when none.
int HiloMode_FromText(const char* text);
// The null-terminated HiloMode list.
const char* const* HiloMode_GetNameList();

// "Per Security Type", "Per Share", "Per Par", "Total for Lot"; outside 0..3 "Total for Lot".
const char* UserDefaultBasis_GetName(int index);
// Index of the equal name; 3 for null or no match.
int UserDefaultBasis_FromText(const char* text);
// The null-terminated UserDefaultBasis list.
const char* const* UserDefaultBasis_GetNameList();

// "YES" for 1, "NO" for anything else.
const char* YesNo_GetName(int flag);
// 1 for exactly "YES", else 0.
int YesNo_FromText(const char* text);

// 1 for the inventory action kinds that count as holding (0 and 2 to 6), else 0.
int Inv_IsHeldKind(int kind);
