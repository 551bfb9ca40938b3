/*
 * Translates small integer codes into constant texts and back, over row arrays taken from the
 * included data file. A getter for a table row asks a finder for the row, null when the code has
 * none, and picks one column; a parser scans from the top and takes the first exact match. Lists
 * handed to callers are pointer arrays built on first use, kept for the whole run and ended by a
 * null. Where a caller supplies the text for entry 0, that slot is shared state, rewritten under
 * one mutex.
 */
#include "foundation/reftables.h"

#include <array>
#include <climits>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// The code must equal the row's position, because FindCountry indexes the array with it while
// Country_FromText returns the stored value.
struct CountryRow {
    int code;
    const char* iso;
    const char* name;
};

// Here the code is not the position: 180 rows cover codes 0 to 180 with 146 left out. An absent
// words text must be "" and not null, since the search list reads its first character.
struct CurrencyRow {
    int code;
    const char* number;
    const char* iso;
    const char* name;
    const char* words;
};

// Alias is joined into the search text, so a row without one needs "" and not null.
struct CryptoRow {
    int code;
    const char* symbol;
    const char* name;
    const char* alias;
};

struct MetalRow {
    int code;
    const char* symbol;
    const char* name;
};

#include "foundation/reftables_data.inc"

// The counts bound the finders and list builders, so adding a data row without raising its
// constant stops the build here.
static_assert(std::size(kCountryRows) == kCountryCount);
static_assert(std::size(kCurrencyRows) == kCurrencyCount);
static_assert(std::size(kCryptoRows) == kCryptoCount);
static_assert(std::size(kMetalRows) == kMetalCount);
// A security type's code is its index in the name list, so the list needs one name for each code
// from 0 to 19.
static_assert(std::size(kSecTypeNames) == kSecTypeMax + 1);

// Neither text may be null; callers test the user's text first.
bool Same(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// Entry 0 of the shared lists and the placeholder slots point into this pool, so a caller's
// temporary text never leaves a dangling pointer behind; the pool grows by distinct texts only.
std::mutex g_slot_mutex;

// Call with g_slot_mutex held, as the pool has no lock of its own. Set nodes do not move when
// others are inserted, so a returned pointer stays valid; null is stored as "".
const char* Intern(const char* text) {
    static std::set<std::string> pool;
    return pool.insert(text != nullptr ? text : "").first->c_str();
}

// The lock spans both the pool insertion and the slot write. The vector never changes size here,
// so array pointers returned earlier stay valid.
const char* const* SetEntry0(std::vector<const char*>& list, const char* first) {
    std::lock_guard<std::mutex> lock(g_slot_mutex);
    list[0] = Intern(first);
    return list.data();
}

// The value of the decimal number at the start of text (blanks and a sign allowed, as atoi
// reads it), clamped instead of overflowing.
long long LeadingValue(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    // The sign is consumed in either case, but only '-' sets the flag.
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Once the value reaches INT_MAX, further digits are skipped. The largest result is about
        // ten times INT_MAX, which long long holds: "99999999999" stops at 9999999999.
        if (value < INT_MAX) value = value * 10 + (*text - '0');
    }
    return negative ? -value : value;
}

const CountryRow* FindCountry(int code) {
    // Row 0 exists to fill entry 0 of the lists, yet code 0 counts as not found, so getters return
    // the fallback for it.
    if (code <= 0 || code >= kCountryCount) return nullptr;
    return &kCountryRows[code];
}

const CurrencyRow* FindCurrency(int code) {
    // Inverse map from code to row, built once. The last row, 179, holds code 180, so indexing the
    // rows by code would run past the end. Every code in the data must lie within 0 to 180 to fit
    // this array.
    static const std::array<int, kCurrencyIndex + 1> row_of = [] {
        std::array<int, kCurrencyIndex + 1> rows{};
        // -1 marks a code without a row, such as 146; a zero would wrongly point to row 0.
        rows.fill(-1);
        for (int row = 0; row < kCurrencyCount; ++row) rows[kCurrencyRows[row].code] = row;
        return rows;
    }();
    // The range tests must come first, as they guard the array read.
    if (code <= 0 || code > kCurrencyIndex || row_of[code] < 0) return nullptr;
    return &kCurrencyRows[row_of[code]];
}

const CryptoRow* FindCrypto(int code) {
    if (code <= 0 || code >= kCryptoCount) return nullptr;
    return &kCryptoRows[code];
}

const MetalRow* FindMetal(int code) {
    if (code <= 0 || code >= kMetalCount) return nullptr;
    return &kMetalRows[code];
}

// A name list whose entry 0 is the caller's placeholder.
class PlaceholderList {
public:
    // Copies the pointers and not the texts, so the names must outlive the list, as static tables
    // do.
    template <size_t N>
    explicit PlaceholderList(const char* const (&names)[N]) : slots_(names, names + N) {
        slots_.push_back(nullptr);
    }

    // One slot is the closing null and counting starts at 0, hence minus 2: the 20 security types
    // fill 21 slots and give 19.
    int Max() const { return static_cast<int>(slots_.size()) - 2; }

    // A valid index leaves entry 0 alone; any other index overwrites it, which also shows in an
    // array that List returned before.
    const char* Get(int index, const char* placeholder) {
        if (index <= 0 || index > Max()) return SetEntry0(slots_, placeholder)[0];
        return slots_[index];
    }

    const char* const* List(const char* first) { return SetEntry0(slots_, first); }

    int Find(const char* text) {
        // Clears the last caller's placeholder, which could otherwise match the text. This happens
        // even for null text, so a list shown to a user loses its first entry after any parse.
        SetEntry0(slots_, "");
        if (text == nullptr) return 0;
        for (int i = 0; i <= Max(); ++i) {
            if (Same(slots_[i], text)) return i;
        }
        return 0;
    }

private:
    // Only entry 0 changes after construction.
    std::vector<const char*> slots_;
};

// Each accessor builds its list on the first call and returns the same object afterwards, so
// getter, list and parser share one entry 0.
PlaceholderList& SecTypes() {
    static PlaceholderList list(kSecTypeNames);
    return list;
}
PlaceholderList& DayCounts() {
    static PlaceholderList list(kDayCountNames);
    return list;
}
PlaceholderList& Frequencies() {
    static PlaceholderList list(kFrequencyNames);
    return list;
}
PlaceholderList& AccrualStatuses() {
    static PlaceholderList list(kAccrualStatusNames);
    return list;
}
PlaceholderList& MbsTypes() {
    static PlaceholderList list(kMbsTypeNames);
    return list;
}

// Index of text in a fixed list, or -1.
template <size_t N>
int IndexOf(const char* const (&names)[N], const char* text) {
    if (text == nullptr) return -1;
    for (size_t i = 0; i < N; ++i) {
        if (Same(names[i], text)) return static_cast<int>(i);
    }
    // Returning -1 and not 0 lets callers tell a match at index 0 from no match and choose their
    // own default.
    return -1;
}

std::vector<const char*> WithNull(const char* const* names, size_t count) {
    std::vector<const char*> items(names, names + count);
    items.push_back(nullptr);
    return items;
}

// One text column of the first count rows, with a null at the end.
template <typename Row, typename Column>
std::vector<const char*> ColumnOf(const Row* rows, std::size_t count, Column column) {
    // The count may be below the array's size; the ISO list uses this to drop the last row.
    std::vector<const char*> items;
    for (std::size_t i = 0; i < count; ++i) items.push_back(column(rows[i]));
    items.push_back(nullptr);
    return items;
}

// The pointers to texts made once for the whole run, with a null at the end.
std::vector<const char*> PointersTo(const std::vector<std::string>& texts) {
    // The strings must neither move nor change afterwards, because a short string may keep its
    // characters inside the object. Callers pass a static const vector.
    std::vector<const char*> items;
    for (const std::string& text : texts) items.push_back(text.c_str());
    items.push_back(nullptr);
    return items;
}

// A column of a found row, or the fallback when no row has that code.
template <typename Row>
const char* FieldOf(const Row* row, const char* Row::*field, const char* fallback) {
    // The fallback comes back as the caller's own pointer, uncopied, so it may be null and lives
    // only as long as the caller keeps it.
    return row != nullptr ? row->*field : fallback;
}

// The code of the first row whose name or other column is the text; 0 when none is.
template <typename Row, std::size_t N>
int CodeOf(const Row (&rows)[N], const char* Row::*other, const char* text) {
    if (text == nullptr) return 0;
    for (const Row& row : rows) {
        // Both columns are tested before moving on, so an earlier row matching by the other column
        // beats a later one matching by name.
        if (Same(row.name, text) || Same(row.*other, text)) return row.code;
    }
    return 0;
}

}  // namespace

const char* Country_GetIso(int code, const char* fallback) {
    return FieldOf(FindCountry(code), &CountryRow::iso, fallback);
}

const char* Country_GetName(int code, const char* fallback) {
    return FieldOf(FindCountry(code), &CountryRow::name, fallback);
}

int Country_FromText(const char* text) {
    return CodeOf(kCountryRows, &CountryRow::iso, text);
}

const char* const* Country_GetNameList(const char* first) {
    // A copy of the column, so writing entry 0 never alters the table that Country_FromText
    // compares with.
    static std::vector<const char*> list =
        ColumnOf(kCountryRows, kCountryCount, [](const CountryRow& row) { return row.name; });
    return SetEntry0(list, first);
}

const char* Currency_GetIso(int code, const char* fallback) {
    return FieldOf(FindCurrency(code), &CurrencyRow::iso, fallback);
}

const char* Currency_GetName(int code, const char* fallback) {
    return FieldOf(FindCurrency(code), &CurrencyRow::name, fallback);
}

const char* Currency_GetNumber(int code, const char* fallback) {
    return FieldOf(FindCurrency(code), &CurrencyRow::number, fallback);
}

int Currency_FromText(const char* text) {
    // Must precede LeadingValue, which reads the text at once.
    if (text == nullptr) return 0;
    // Short numbers omit the leading 1: "031" gives 31 + 1000 = 1031. Only the leading digits
    // count, so "031 x" gives 1031 too.
    const long long wanted = LeadingValue(text) + 1000;
    for (const CurrencyRow& row : kCurrencyRows) {
        if (Same(row.name, text) || Same(row.iso, text) || Same(row.number, text) ||
            LeadingValue(row.number) == wanted) {
            return row.code;
        }
    }
    return 0;
}

// The ISO list has no entry for the index row (the last).
const char* const* Currency_GetIsoList(const char* first) {
    static std::vector<const char*> list =
        ColumnOf(kCurrencyRows, kCurrencyCount - 1, [](const CurrencyRow& row) { return row.iso; });
    return SetEntry0(list, first);
}

const char* const* Currency_GetNameList(const char* first) {
    // A position in this list is a row and not a code: the last name stands at 179 but has code
    // 180. Use Currency_FromText to get the code of a picked name.
    static std::vector<const char*> list =
        ColumnOf(kCurrencyRows, kCurrencyCount, [](const CurrencyRow& row) { return row.name; });
    return SetEntry0(list, first);
}

const char* const* Currency_GetSearchList(const char* first) {
    // Must be built before the pointer list below, which points into these strings.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> items;
        for (const CurrencyRow& row : kCurrencyRows) {
            std::string text = row.name;
            // The blank is added only along with words, so a row without them yields exactly its
            // name.
            if (*row.words != '\0') text.append(" ").append(row.words);
            items.push_back(std::move(text));
        }
        return items;
    }();
    static std::vector<const char*> list = PointersTo(texts);
    return SetEntry0(list, first);
}

const char* Crypto_GetName(int code, const char* fallback) {
    return FieldOf(FindCrypto(code), &CryptoRow::name, fallback);
}

const char* Crypto_GetSymbol(int code, const char* fallback) {
    return FieldOf(FindCrypto(code), &CryptoRow::symbol, fallback);
}

int Crypto_FromText(const char* text) {
    return CodeOf(kCryptoRows, &CryptoRow::symbol, text);
}

const char* const* Crypto_GetNameList(const char* first) {
    static std::vector<const char*> list =
        ColumnOf(kCryptoRows, kCryptoCount, [](const CryptoRow& row) { return row.name; });
    return SetEntry0(list, first);
}

const char* const* Crypto_GetSearchList(const char* first) {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> items;
        for (const CryptoRow& row : kCryptoRows) {
            // The blank before the alias is always written, so a row with an empty alias ends in a
            // blank.
            items.push_back(std::string(row.symbol) + " " + row.name + " " + row.alias);
        }
        return items;
    }();
    static std::vector<const char*> list = PointersTo(texts);
    return SetEntry0(list, first);
}

const char* Metal_GetSymbol(int code, const char* fallback) {
    return FieldOf(FindMetal(code), &MetalRow::symbol, fallback);
}

const char* Metal_GetName(int code, const char* fallback) {
    return FieldOf(FindMetal(code), &MetalRow::name, fallback);
}

int Metal_FromText(const char* text) {
    return CodeOf(kMetalRows, &MetalRow::symbol, text);
}

const char* const* Metal_GetNameList(const char* first) {
    static std::vector<const char*> list =
        ColumnOf(kMetalRows, kMetalCount, [](const MetalRow& row) { return row.name; });
    return SetEntry0(list, first);
}

const char* SecType_GetName(int index, const char* placeholder) {
    return SecTypes().Get(index, placeholder);
}
// SecType_GetName and SecType_FromText work on this same array and may change entry 0 after it is
// returned.
const char* const* SecType_GetNameList(const char* first) {
    return SecTypes().List(first);
}
int SecType_FromText(const char* text) {
    return SecTypes().Find(text);
}

const char* DayCount_GetName(int index, const char* placeholder) {
    return DayCounts().Get(index, placeholder);
}
int DayCount_FromText(const char* text) {
    return DayCounts().Find(text);
}

const char* Frequency_GetName(int index, const char* placeholder) {
    return Frequencies().Get(index, placeholder);
}
int Frequency_FromText(const char* text) {
    return Frequencies().Find(text);
}

const char* AccrualStatus_GetName(int index, const char* placeholder) {
    return AccrualStatuses().Get(index, placeholder);
}
int AccrualStatus_FromText(const char* text) {
    return AccrualStatuses().Find(text);
}

const char* MbsType_GetName(int index, const char* placeholder) {
    return MbsTypes().Get(index, placeholder);
}
int MbsType_FromText(const char* text) {
    return MbsTypes().Find(text);
}

const char* PriceKind_GetName(int index) {
    // Index 0 is a real name here, so a bad index yields a usable text and no placeholder is
    // needed.
    if (index < 0 || index >= static_cast<int>(std::size(kPriceKindNames))) index = 0;
    return kPriceKindNames[index];
}

int PriceKind_FromText(const char* text) {
    const int index = IndexOf(kPriceKindNames, text);
    if (index >= 0) return index;
    // "Bid" is accepted on input only: it parses to 2, which is written back as "Mkt". The null
    // test is needed because IndexOf gives -1 for null as well.
    return text != nullptr && Same(text, "Bid") ? 2 : 0;
}

const char* const* PriceKind_GetNameList() {
    // No entry is ever rewritten, so this list is const and needs no lock.
    static const std::vector<const char*> list =
        WithNull(kPriceKindNames, std::size(kPriceKindNames));
    return list.data();
}

const char* HiloMode_GetName(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kHiloModeNames))) index = 0;
    return kHiloModeNames[index];
}

int HiloMode_FromText(const char* text) {
    const int index = IndexOf(kHiloModeNames, text);
    // Unknown text and "Default" both give 0, so a caller cannot tell them apart.
    return index >= 0 ? index : 0;
}

const char* const* HiloMode_GetNameList() {
    static const std::vector<const char*> list =
        WithNull(kHiloModeNames, std::size(kHiloModeNames));
    return list.data();
}

const char* UserDefaultBasis_GetName(int index) {
    // The default is the last entry and not the first: -1 or 4 gives "Total for Lot", in step with
    // the parser below.
    if (index < 0 || index >= static_cast<int>(std::size(kUserDefaultBasisNames))) index = 3;
    return kUserDefaultBasisNames[index];
}

int UserDefaultBasis_FromText(const char* text) {
    const int index = IndexOf(kUserDefaultBasisNames, text);
    return index >= 0 ? index : 3;
}

const char* const* UserDefaultBasis_GetNameList() {
    static const std::vector<const char*> list =
        WithNull(kUserDefaultBasisNames, std::size(kUserDefaultBasisNames));
    return list.data();
}

const char* YesNo_GetName(int flag) {
    // Flags other than 1 do not survive a round trip: 2 is written as "NO" and read back as 0.
    return flag == 1 ? "YES" : "NO";
}

int YesNo_FromText(const char* text) {
    return text != nullptr && Same(text, "YES") ? 1 : 0;
}

int Inv_IsHeldKind(int kind) {
    // The whole condition is evaluated before the choice of 1 or 0; kind 1, negative kinds and
    // those above 6 give 0.
    return kind == 0 || (kind >= 2 && kind <= 6) ? 1 : 0;
}
