// Identifier kinds and check digits.
//
// One identifier field carries CUSIPs (8-character base, 9 with check digit), ISINs (11/12),
// SEDOLs (6/7), 21-character option symbols, mortgage pool numbers, tickers and the special
// forms "#crypto", "$cur", "!metal", "QMKnnnn" (placeholder), "ERRnnnn" (error code) and cash, so
// the kind is decided from the form alone. Identifiers hold at most 21 characters. Letters and
// digits are those of the C locale; comparisons are case-sensitive. Check-digit values count a
// digit as itself and any other character c as (c - 55), so A..Z are 10..35 and lower-case
// letters give other values: callers normalise (upper-case) first.
//
// Texts returned as const char* live in buffers of the calling thread, overwritten by that
// thread's next call of the same function; copy them before calling again.
// Results: 0 valid (yes), -202 not valid.
#pragma once

#include <cstddef>

#include "foundation/dates.h"
#include "foundation/status.h"

// Capacity of an identifier text, without the terminator.
inline constexpr std::size_t kIdentMaxLength = 21;

// Upper-case copy of at most 21 characters: a valid option symbol whole; otherwise letters and
// digits up to the first other character, a leading "!", "#" or "$" kept; "" when the first
// character is none of these (or for null).
const char* Ident_Normalize(const char* text);
// Leading characters that name the security in record keys: 6 for 6/7 characters, 11 for 11/12,
// 21 for 21, else 8 (shorter texts are taken whole).
int Ident_GetKeyLength(const char* identifier);
// The kind text: "cusip", "isin", "sedol", "poolnumber", "occsymbol", "currency",
// "cryptocurrency", "commodity", "ticker", "dummy", "error", "unknown" or "invalid".
const char* Ident_GetKind(const char* identifier);
// 0 when the identifier may be stored (special forms, valid check digits, lengths that belong to
// no checked form), -202 otherwise.
[[nodiscard]] StatusCode Ident_Validate(const char* identifier);

// The CUSIP check digit of exactly 8 letters and digits as a 1-character text; "" otherwise.
const char* Cusip_CheckDigit(const char* base);
// 0 for 8 letters and digits, or 9 whose last is the check digit of the first 8.
[[nodiscard]] StatusCode Cusip_IsValid(const char* identifier);
// 0 for a valid CUSIP whose 7th or 8th character is a letter (a debt issue).
[[nodiscard]] StatusCode Cusip_IsDebt(const char* identifier);
// 0 for a valid CUSIP whose 7th and 8th characters are "10" (common stock).
[[nodiscard]] StatusCode Cusip_IsCommonStock(const char* identifier);
// 0 for a valid CUSIP whose 7th character is "9" (reserved for user numbering).
[[nodiscard]] StatusCode Cusip_IsUserReserved(const char* identifier);

// The ISIN check digit of exactly 11 letters and digits; '\0' otherwise.
char Isin_CheckDigitChar(const char* base);
// Writes Isin_CheckDigitChar and a terminator into out (2 bytes at least; "" when there is no
// digit) and returns out.
char* Isin_CheckDigit(const char* base, char* out);
// 0 for 11 letters and digits, or 12 whose last is the check digit of the first 11.
[[nodiscard]] StatusCode Isin_IsValid(const char* identifier);

// 0 when the first 6 characters are digits or upper-case consonants with at least one digit.
[[nodiscard]] StatusCode Sedol_IsValidBase(const char* base);
// The SEDOL check digit (weights 1,3,1,7,3,9) of exactly 6 characters as a 1-character text;
// "" for another length or, unless trusted is non-zero, a base that breaks the base rule.
const char* Sedol_ComputeCheckDigit(const char* base, int trusted);
// Sedol_ComputeCheckDigit(base, 0).
const char* Sedol_CheckDigit(const char* base);
// 0 for a valid 6-character base, or 7 whose last is the check digit of the first 6.
[[nodiscard]] StatusCode Sedol_IsValid(const char* identifier);

// 0 for a 21-character option symbol: a letter, five letters/blanks/"7", yymmdd, P or C (either
// case), eight digits of strike.
[[nodiscard]] StatusCode OccSymbol_IsValid(const char* identifier);
// 0 for six digits followed by "C", "M", "X" or "F".
[[nodiscard]] StatusCode PoolNumber_IsValid(const char* identifier);
// 0 for "#" and a crypto-currency symbol or name (non-zero code), 2 to 5 characters in all.
[[nodiscard]] StatusCode Crypto_IsIdentifier(const char* identifier);
// 0 for exactly 4 characters: "$" and a currency's ISO code, name or number text (non-zero
// code), or 3 digits n where a currency's number text is n + 1000.
[[nodiscard]] StatusCode Currency_IsIdentifier(const char* identifier);
// 0 for "!" and a metal fixing's name or symbol (non-zero code).
[[nodiscard]] StatusCode Metal_IsIdentifier(const char* identifier);
// 0 for "QMK" and four digits.
[[nodiscard]] StatusCode Ident_IsPlaceholder(const char* identifier);
// 0 for "ERR" and four digits.
[[nodiscard]] StatusCode Ident_IsErrorCode(const char* identifier);
// 0 for "CASH", "CASH" and one digit, or "$USD".
[[nodiscard]] StatusCode Ident_IsCash(const char* identifier);

// The 8-character identifier of a Series E (1941/05-1979/12) or EE (1980/01-2027/12) savings
// bond issued in the month of the date; null for date 0 or a month outside those ranges.
const char* SavingsBond_SeriesE(DateSerial date);
// The same for Series H (1952/06-1979/12) and HH (1980/01-2027/12).
const char* SavingsBond_SeriesH(DateSerial date);
