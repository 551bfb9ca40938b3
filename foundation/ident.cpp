/*
 * Decides what kind of security identifier a text is from its length, characters and check digit,
 * and builds savings bond identifiers from an issue month. The public functions turn their pointer
 * into a view and hand it to the private tests, so kind, validity and the single checks share one
 * set of rules. Kind takes the first test that matches, so the order of its tests matters.
 * Currencies, cryptocurrencies and metals are settled by look-ups in the reference tables.
 * Normalised texts, CUSIP and SEDOL check digits and bond identifiers sit in thread-local buffers,
 * so copy a result before a later call reuses its buffer.
 */
#include "foundation/ident.h"

#include <cstring>
#include <string>
#include <string_view>

#include "foundation/dates.h"
#include "foundation/reftables.h"

namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAlnum(char c) {
    return IsLetter(c) || IsDigit(c);
}
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Null becomes an empty view, which the length tests then refuse, so the public functions need no
// null check of their own.
std::string_view View(const char* text) {
    return text != nullptr ? text : std::string_view();
}

// True for an empty text as well, so callers that need characters must test the length themselves.
bool AllAlnum(std::string_view s) {
    for (char c : s) {
        if (!IsAlnum(c)) return false;
    }
    return true;
}

bool AllDigits(std::string_view s) {
    for (char c : s) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

// A digit is worth its value, anything else its code less 55 (A = 10 ... Z = 35).
int CharValue(char c) {
    return IsDigit(c) ? c - '0' : static_cast<int>(static_cast<unsigned char>(c)) - 55;
}

// The amount that lifts sum to the next multiple of ten: 32 gives 8. The outer modulo turns the 10
// that a sum of 40 would give into 0, and also keeps the result within 0 to 9 when sum is
// negative.
int CheckOf(int sum) {
    return (10 - sum % 10) % 10;
}

// Check digits of the three bases; -1 when the base has the wrong form.
int CusipDigit(std::string_view base) {
    if (base.size() != 8 || !AllAlnum(base)) return -1;
    int sum = 0;
    for (size_t j = 1; j <= 8; ++j) {
        int v = CharValue(base[j - 1]);
        // j counts from 1, so the 2nd, 4th, 6th and 8th characters are doubled. The two decimal
        // digits are then added separately: Z is 35, doubled 70, and adds 7.
        if (j % 2 == 0) v *= 2;
        sum += v / 10 + v % 10;
    }
    return CheckOf(sum);
}

int IsinDigit(std::string_view base) {
    if (base.size() != 11 || !AllAlnum(base)) return -1;
    // Expand letters to the two digits of their value, then the Luhn rule from the right.
    char digits[2 * 11];
    // The form check above limits values to 67 (lower-case z), so a character fills at most two
    // places and 11 characters fit the 22 of digits.
    size_t count = 0;
    for (char c : base) {
        const int v = CharValue(c);
        if (v >= 10) digits[count++] = static_cast<char>('0' + v / 10 % 10);
        digits[count++] = static_cast<char>('0' + v % 10);
    }
    int sum = 0;
    for (size_t k = 0; k < count; ++k) {
        int d = digits[count - 1 - k] - '0';
        // Doubling follows the place in the expanded digits, counted from the right, and not the
        // place of the character. AB000000001 expands to 1011000000001; its non-zero digits add 2,
        // 1, 2 and 2 from the right, which makes 7 and a check digit of 3.
        if (k % 2 == 0) d *= 2;
        sum += d / 10 + d % 10;
    }
    return CheckOf(sum);
}

// Looks at the first six characters only, so a full seven-character SEDOL can be passed too. At
// least one digit is required, which keeps six-letter words of consonants out.
bool SedolBaseOk(std::string_view base) {
    if (base.size() < 6) return false;
    bool digit = false;
    for (size_t i = 0; i < 6; ++i) {
        const char c = base[i];
        if (IsDigit(c)) {
            digit = true;
        } else if (c < 'A' || c > 'Z' || std::strchr("AEIOU", c) != nullptr) {
            return false;
        }
    }
    return digit;
}

// trusted skips the character rule but not the length. B0C001 sums 11*1 + 12*1 + 1*9 = 32, so its
// check digit is 8.
int SedolDigit(std::string_view base, bool trusted) {
    if (base.size() != 6 || (!trusted && !SedolBaseOk(base))) return -1;
    static constexpr int kWeights[6] = {1, 3, 1, 7, 3, 9};
    int sum = 0;
    for (size_t i = 0; i < 6; ++i) sum += CharValue(base[i]) * kWeights[i];
    return CheckOf(sum);
}

// buffer needs two bytes. A negative digit, the sign of a malformed base, becomes an empty text.
const char* DigitText(int digit, char* buffer) {
    buffer[0] = digit >= 0 ? static_cast<char>('0' + digit) : '\0';
    buffer[1] = '\0';
    return buffer;
}

bool IsCusip(std::string_view s) {
    if (s.size() == 8) return AllAlnum(s);
    // The IsAlnum test matters for malformed bases: CusipDigit gives -1 for them, and "/" is the
    // character just below "0", so it would compare equal.
    return s.size() == 9 && IsAlnum(s[8]) && CusipDigit(s.substr(0, 8)) == s[8] - '0';
}

bool IsIsin(std::string_view s) {
    if (s.size() == 11) return AllAlnum(s);
    return s.size() == 12 && IsinDigit(s.substr(0, 11)) == s[11] - '0';
}

bool IsSedol(std::string_view s) {
    if (s.size() == 6) return SedolBaseOk(s);
    return s.size() == 7 && SedolBaseOk(s) && SedolDigit(s.substr(0, 6), false) == s[6] - '0';
}

// Layout by index: 0 to 5 the root padded with blanks, 6 to 11 the date, 12 the side, 13 to 20 the
// strike. The date is tested for digits only, not as a calendar date, so month 13 passes. The
// length test must come first because the later ones index freely.
bool IsOccSymbol(std::string_view s) {
    if (s.size() != 21 || !IsLetter(s[0])) return false;
    for (size_t i = 1; i < 6; ++i) {
        if (!IsLetter(s[i]) && s[i] != ' ' && s[i] != '7') return false;
    }
    const char side = Upper(s[12]);
    return AllDigits(s.substr(6, 6)) && (side == 'P' || side == 'C') && AllDigits(s.substr(13, 8));
}

bool IsPoolNumber(std::string_view s) {
    return s.size() == 7 && AllDigits(s.substr(0, 6)) &&
           std::string_view("CMXF").find(s[6]) != std::string_view::npos;
}

bool IsCrypto(std::string_view s) {
    if (s.size() < 2 || s.size() > 5 || s[0] != '#') return false;
    return Crypto_FromText(std::string(s.substr(1)).c_str()) != 0;
}

bool IsCurrency(std::string_view s) {
    if (s.size() != 4 || s[0] != '$') return false;
    const std::string rest(s.substr(1));
    const int code = Currency_FromText(rest.c_str());
    if (code == 0) return false;
    // The number rule of the look-up also reads " 31" or "31x"; only three digits count here.
    return AllDigits(rest) || rest == Currency_GetIso(code, "") ||
           rest == Currency_GetName(code, "") || rest == Currency_GetNumber(code, "");
}

bool IsMetal(std::string_view s) {
    if (s.empty() || s[0] != '!') return false;
    return Metal_FromText(std::string(s.substr(1)).c_str()) != 0;
}

// The prefix is compared exactly, so lower-case input has to go through Ident_Normalize first.
bool IsPrefixedNumber(std::string_view s, const char* prefix) {
    return s.size() == 7 && s.substr(0, 3) == prefix && AllDigits(s.substr(3));
}

bool IsPlaceholder(std::string_view s) {
    return IsPrefixedNumber(s, "QMK");
}
bool IsErrorCode(std::string_view s) {
    return IsPrefixedNumber(s, "ERR");
}

StatusCode Result(bool ok) {
    return ok ? kStatusOk : kStatusBadArgument;
}

// Savings bonds: the two-letter code n is letter n / 24 and letter n % 24 of 24 letters.
constexpr char kBondLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";

// Numbers months consecutively across years, so that December and the next January differ by one
// and ranges can be compared and subtracted. Only differences between these numbers are used.
int MonthIndex(int year, int month) {
    return year * 12 + month - 1;
}

// One stretch of Series E issue months and their code numbers; step -1 counts down.
struct BondRange {
    // Both end months belong to the range, and first_code is the code of its first month even when
    // step counts down.
    int first_year, first_month, last_year, last_month, first_code, step;
};

// The rows follow each other without gap or overlap from 1941/05 to 1979/12, and no code occurs
// twice; a changed row must keep both, or a month loses its identifier or shares one. Counting
// down, 1953/07 has 179 and 1953/11 has 175.
constexpr BondRange kSeriesE[] = {
    {1941, 5, 1944, 7, 293, 1},   {1944, 8, 1946, 2, 274, 1},   {1946, 3, 1946, 4, 222, 1},
    {1946, 5, 1949, 2, 240, 1},   {1949, 3, 1949, 6, 203, 1},   {1949, 7, 1953, 6, 127, 1},
    {1953, 7, 1953, 11, 179, -1}, {1953, 12, 1954, 1, 181, -1}, {1954, 2, 1955, 10, 182, 1},
    {1955, 11, 1955, 11, 0, 1},   {1955, 12, 1955, 12, 6, 1},   {1956, 1, 1956, 5, 1, 1},
    {1956, 6, 1966, 5, 7, 1},     {1966, 6, 1967, 7, 207, 1},   {1967, 8, 1968, 11, 224, 1},
    {1968, 12, 1968, 12, 332, 1}, {1969, 1, 1969, 8, 334, 1},   {1969, 9, 1969, 9, 345, 1},
    {1969, 10, 1969, 12, 342, 1}, {1970, 1, 1970, 5, 346, 1},   {1970, 6, 1970, 6, 357, 1},
    {1970, 7, 1970, 12, 351, 1},  {1971, 1, 1979, 12, 358, 1},
};

// Series H before the generated range, 1952/06 to 1953/03.
constexpr int kSeriesHEarly[] = {0, 195, 196, 192, 193, 194, 197, 198, 199, 200};

// prefix must hold at least six characters. Code 293 is 12 * 24 + 5, hence "NF". Both bond series
// write to this one buffer, so a Series H call overwrites the text a Series E call returned on the
// same thread, and the other way round.
const char* BondId(const char* prefix, int code) {
    thread_local char buffer[9];
    if (code < 0 || code >= 24 * 24) return nullptr;
    std::memcpy(buffer, prefix, 6);
    buffer[6] = kBondLetters[code / 24];
    buffer[7] = kBondLetters[code % 24];
    buffer[8] = '\0';
    return buffer;
}

// Year and month of the issue date (as its "yyyymm" text); false for 0 or no date.
bool IssueMonth(DateSerial date, int* year, int* month) {
    const DateParts* parts = Date_ToParts(date);
    if (parts == nullptr) return false;
    *year = parts->year;
    *month = parts->month;
    return true;
}

const char* SeriesE(int year, int month) {
    const int m = MonthIndex(year, month);
    // 1980/01 to 2027/12 is 48 years or 576 months, exactly the 24 * 24 codes that two letters can
    // express, so this range cannot be extended under the same prefix.
    if (m >= MonthIndex(1980, 1) && m <= MonthIndex(2027, 12)) {
        return BondId("912540", m - MonthIndex(1980, 1));
    }
    for (const BondRange& r : kSeriesE) {
        const int first = MonthIndex(r.first_year, r.first_month);
        if (m >= first && m <= MonthIndex(r.last_year, r.last_month)) {
            return BondId("912537", r.first_code + r.step * (m - first));
        }
    }
    return nullptr;
}

const char* SeriesH(int year, int month) {
    const int m = MonthIndex(year, month);
    const int base = MonthIndex(1953, 3);
    if (m >= MonthIndex(1980, 1) && m <= MonthIndex(2027, 12)) {
        return BondId("912550", m - MonthIndex(1980, 1));
    }
    // These ten months index kSeriesHEarly from 0 to 9; the bounds and the table must change
    // together.
    if (m >= MonthIndex(1952, 6) && m <= base) {
        return BondId("912554", kSeriesHEarly[m - MonthIndex(1952, 6)]);
    }
    if (m > base && m <= MonthIndex(1969, 2)) return BondId("912554", m - base);
    if (m >= MonthIndex(1969, 3) && m <= MonthIndex(1979, 12)) {
        // The running count reaches 191 in 1969/02. Adding 9 steps over 192 to 200, which the
        // early table already uses, so 1969/03 gets 201.
        return BondId("912554", m - base + 9);
    }
    return nullptr;
}

}  // namespace

const char* Ident_Normalize(const char* text) {
    thread_local char buffer[kIdentMaxLength + 1];
    const std::string_view s = View(text);
    size_t n = 0;
    // Option symbols are tested first because the blanks padding their root would end the copy in
    // the other branch. Their length of 21 fills the buffer exactly.
    if (IsOccSymbol(s)) {
        for (char c : s) buffer[n++] = Upper(c);
    } else if (!s.empty() && (IsAlnum(s[0]) || s[0] == '!' || s[0] == '#' || s[0] == '$')) {
        buffer[n++] = Upper(s[0]);
        // Stops at the first character that is no letter or digit, so "ab.c" becomes "AB". Longer
        // input is cut at the capacity without notice.
        for (size_t i = 1; i < s.size() && n < kIdentMaxLength && IsAlnum(s[i]); ++i) {
            buffer[n++] = Upper(s[i]);
        }
    }
    buffer[n] = '\0';
    return buffer;
}

// Goes by length alone and checks no form. With or without its check digit an identifier gets the
// same length, so both spellings lead to the same key. The result can exceed the text: a
// four-letter ticker gives 8.
int Ident_GetKeyLength(const char* identifier) {
    switch (View(identifier).size()) {
        case 6:
        case 7:
            return 6;
        case 11:
        case 12:
            return 11;
        case 21:
            return 21;
        default:
            return 8;
    }
}

const char* Ident_GetKind(const char* identifier) {
    const std::string_view s = View(identifier);
    if (s.empty()) return "invalid";
    // The forms with a leading sign and the blank-padded option symbols have to be tested before
    // AllAlnum, which would call them invalid.
    if (IsCrypto(s)) return "cryptocurrency";
    if (IsCurrency(s)) return "currency";
    if (IsMetal(s)) return "commodity";
    if (IsOccSymbol(s)) return "occsymbol";
    if (!AllAlnum(s)) return "invalid";
    if (IsCusip(s)) return "cusip";
    if (IsIsin(s)) return "isin";
    if (IsSedol(s)) return "sedol";
    if (IsPoolNumber(s)) return "poolnumber";
    if (IsPlaceholder(s)) return "dummy";
    if (IsErrorCode(s)) return "error";
    if (s.size() > 5) return "unknown";
    // Only the first four characters must be letters, so "ABCD1" is a ticker while "AB1" is
    // unknown.
    for (size_t i = 0; i < s.size() && i < 4; ++i) {
        if (!IsLetter(s[i])) return "unknown";
    }
    return "ticker";
}

StatusCode Ident_Validate(const char* identifier) {
    const std::string_view s = View(identifier);
    if (IsCrypto(s) || IsCurrency(s) || IsMetal(s)) return kStatusOk;
    if (!AllAlnum(s)) return kStatusBadArgument;
    if (IsCusip(s) || IsIsin(s) || IsSedol(s) || IsOccSymbol(s) || IsPoolNumber(s) ||
        IsPlaceholder(s) || IsErrorCode(s)) {
        return kStatusOk;
    }
    // Texts of 7, 9, 12 or 21 characters that get here have failed the checks for their length,
    // and an empty text identifies nothing. Other lengths pass without a check digit: a six-letter
    // text is accepted although it is no SEDOL base.
    switch (s.size()) {
        case 0:
        case 7:
        case 9:
        case 12:
        case 21:
            return kStatusBadArgument;
        default:
            return kStatusOk;
    }
}

const char* Cusip_CheckDigit(const char* base) {
    thread_local char buffer[2];
    return DigitText(CusipDigit(View(base)), buffer);
}

StatusCode Cusip_IsValid(const char* identifier) {
    return Result(IsCusip(View(identifier)));
}

StatusCode Cusip_IsDebt(const char* identifier) {
    const std::string_view s = View(identifier);
    // IsCusip has to stand first: it ensures the eight characters that the indexing here and in
    // the two tests below relies on.
    return Result(IsCusip(s) && (IsLetter(s[6]) || IsLetter(s[7])));
}

StatusCode Cusip_IsCommonStock(const char* identifier) {
    const std::string_view s = View(identifier);
    return Result(IsCusip(s) && s[6] == '1' && s[7] == '0');
}

StatusCode Cusip_IsUserReserved(const char* identifier) {
    const std::string_view s = View(identifier);
    return Result(IsCusip(s) && s[6] == '9');
}

char Isin_CheckDigitChar(const char* base) {
    const int digit = IsinDigit(View(base));
    return digit >= 0 ? static_cast<char>('0' + digit) : '\0';
}

char* Isin_CheckDigit(const char* base, char* out) {
    out[0] = Isin_CheckDigitChar(base);
    out[1] = '\0';
    return out;
}

StatusCode Isin_IsValid(const char* identifier) {
    return Result(IsIsin(View(identifier)));
}

StatusCode Sedol_IsValidBase(const char* base) {
    return Result(SedolBaseOk(View(base)));
}

const char* Sedol_ComputeCheckDigit(const char* base, int trusted) {
    thread_local char buffer[2];
    // Sedol_CheckDigit returns this same buffer, so calls of either function overwrite each
    // other's result.
    return DigitText(SedolDigit(View(base), trusted != 0), buffer);
}

const char* Sedol_CheckDigit(const char* base) {
    return Sedol_ComputeCheckDigit(base, 0);
}

StatusCode Sedol_IsValid(const char* identifier) {
    return Result(IsSedol(View(identifier)));
}

StatusCode OccSymbol_IsValid(const char* identifier) {
    return Result(IsOccSymbol(View(identifier)));
}

StatusCode PoolNumber_IsValid(const char* identifier) {
    return Result(IsPoolNumber(View(identifier)));
}

StatusCode Crypto_IsIdentifier(const char* identifier) {
    return Result(IsCrypto(View(identifier)));
}

StatusCode Currency_IsIdentifier(const char* identifier) {
    return Result(IsCurrency(View(identifier)));
}

StatusCode Metal_IsIdentifier(const char* identifier) {
    return Result(IsMetal(View(identifier)));
}

StatusCode Ident_IsPlaceholder(const char* identifier) {
    return Result(IsPlaceholder(View(identifier)));
}

StatusCode Ident_IsErrorCode(const char* identifier) {
    return Result(IsErrorCode(View(identifier)));
}

StatusCode Ident_IsCash(const char* identifier) {
    const std::string_view s = View(identifier);
    // Of the currency forms only "$USD" counts as cash. "CASH1" does, "CASH10" does not, and the
    // length test protects the access to s[4].
    return Result(s == "CASH" || s == "$USD" ||
                  (s.size() == 5 && s.substr(0, 4) == "CASH" && IsDigit(s[4])));
}

// The day of the date plays no part, so any day of a month gives the same identifier.
const char* SavingsBond_SeriesE(DateSerial date) {
    int year = 0;
    int month = 0;
    if (!IssueMonth(date, &year, &month)) return nullptr;
    return SeriesE(year, month);
}

const char* SavingsBond_SeriesH(DateSerial date) {
    int year = 0;
    int month = 0;
    if (!IssueMonth(date, &year, &month)) return nullptr;
    return SeriesH(year, month);
}
