/*
 * Keeps security records in a list: each security has one undated record (date 0) for its static
 * fields and one record per date for prices, dividends, research and the like. Qsip_Merge splits
 * an incoming record over the two and notes changes in the markers; Qsip_Fetch joins them again
 * into a caller's copy. Look-ups go through a key of shortened identifier and date, which also
 * gives the list's hash index and its sort order. Records own their research list, so they are
 * copied and freed through the functions here. Small rules for dividends, prices, payment delays
 * and currency rates follow at the end.
 */
#include "foundation/qsip.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/qsip_batch.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"

namespace {

// Kind of each QsipField code: 1 static (undated record), 2 dated.
constexpr int kFieldKind[kQsipFieldCount] = {
    1, 2, 2, 1, 1, 1, 1, 2, 2, 2,  // type .. close
    2, 2, 2, 1, 1, 1, 1, 2, 1, 1,  // dividend .. frequency
    1, 1, 1, 2, 2, 2, 2, 2, 2, 2,  // status .. note
};

// Indexed by the QsipField code, like kFieldKind and a record's markers, so the order of both
// tables must follow the codes.
constexpr const char* kFieldNames[kQsipFieldCount] = {
    "type",
    "country",
    "currency",
    "cusip",
    "name",
    "description",
    "source",
    "income",
    "price",
    "close",
    "dividend",
    "split",
    "research",
    "issuedate",
    "maturitydate",
    "calldate",
    "firstcoupondate",
    "previouscoupondate",
    "rate",
    "frequency",
    "status",
    "mbstype",
    "delay",
    "factor",
    "factor1",
    "factor2",
    "paydown",
    "value",
    "accrual",
    "note",
};

// Copies at most max characters of source into a text field, cut to the field's capacity.
template <size_t N>
void CopyText(char (&field)[N], const char* source, size_t max = N - 1) {
    // A max above the capacity is cut to N - 1, which leaves room for the terminator. strnlen then
    // lets the source go without a terminator within that limit.
    const size_t limit = max < N - 1 ? max : N - 1;
    const size_t length = source != nullptr ? strnlen(source, limit) : 0;
    // memmove, not memcpy, so the source may overlap the field. A null source gives an empty text.
    std::memmove(field, source != nullptr ? source : "", length);
    field[length] = '\0';
}

// Stops at the end of the array, so a field filled to its last character is measured without
// reading past it.
template <size_t N>
size_t TextLength(const char (&field)[N]) {
    return strnlen(field, N);
}

// Bytes after a terminator do not count, so leftovers of a longer text cannot make two equal
// fields differ.
template <size_t N>
bool SameText(const char (&a)[N], const char (&b)[N]) {
    return std::strncmp(a, b, N) == 0;
}

// Null comes back both for a null text and when memory runs out; a caller tells the two apart by
// looking at its own argument, as Qsip_AddResearch does. The copy is released with std::free.
char* DuplicateText(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) std::memcpy(copy, text, length + 1);
    return copy;
}

// Only the key characters of the identifier go in, padded with blanks to 20, then the date in at
// least 8 digits: "ABC" with date 0 becomes "ABC", 17 blanks and "00000000". KeyTextOf must write
// the same text.
std::string MakeKey(const char* identifier, DateSerial date) {
    const char* id = identifier != nullptr ? identifier : "";
    const size_t length = strnlen(id, static_cast<size_t>(Ident_GetKeyLength(id)));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%-20.*s%08ld", static_cast<int>(length), id,
                  static_cast<long>(date));
    return buffer;
}

// The identifier of a record as a terminated text (a full field has no terminator).
std::string RecordId(const Qsip* record) {
    return std::string(record->identifier, TextLength(record->identifier));
}

// What the list key holds, without its text: the identifier's key characters and the date.
// Keys of up to 20 characters are padded with blanks in the text, so their trailing blanks do
// not count.
struct Key {
    // Not terminated as a rule: length says how many characters count.
    char id[kQsipIdentifierMax + 1];
    size_t length;
    DateSerial date;

    bool operator==(const Key& other) const {
        return length == other.length && date == other.date &&
               std::memcmp(id, other.id, length) == 0;
    }
};

// Builds the compact key that hashing and matching share. A null identifier counts as an empty
// one.
Key KeyOf(const char* identifier, DateSerial date) {
    const char* id = identifier != nullptr ? identifier : "";
    Key key{};
    key.length = strnlen(id, static_cast<size_t>(Ident_GetKeyLength(id)));
    // Keeps the memcpy below within key.id, whatever key length the identifier asks for.
    key.length = std::min(key.length, sizeof key.id);
    // "ABC" and "ABC  " pad to the same 20 characters in the text key, so both must end up with
    // length 3 here. Above 20 characters there is no padding, and a trailing blank is a real
    // difference.
    if (key.length <= 20) {
        while (key.length > 0 && id[key.length - 1] == ' ') --key.length;
    }
    std::memcpy(key.id, id, key.length);
    key.date = date;
    return key;
}

// The identifier is first copied into a longer buffer, because KeyOf needs a terminated text and a
// full field has none.
Key KeyOfRecord(const Qsip* record) {
    char id[kQsipIdentifierMax + 2];
    const size_t length = TextLength(record->identifier);
    std::memcpy(id, record->identifier, length);
    id[length] = '\0';
    return KeyOf(id, record->date);
}

// FNV-1a over the key's characters and date.
std::uint64_t HashKey(const Key& key) {
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (size_t i = 0; i < key.length; ++i) mix(static_cast<unsigned char>(key.id[i]));
    // The date goes in as four bytes, lowest first, so a negative date hashes as its 32-bit
    // pattern. Keys that compare equal must hash equal, which holds because KeyOf has already
    // dropped the blanks that do not count.
    const auto date = static_cast<std::uint32_t>(key.date);
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<unsigned char>(date >> shift));
    return hash;
}

// The callback the list index is built with. It must give the same hash as HashKey(KeyOf(...)) in
// Find, and since the index keeps the hashes, the key characters and date of a listed record must
// not change.
std::uint64_t HashRecord(const void* record) {
    return HashKey(KeyOfRecord(static_cast<const Qsip*>(record)));
}

// List callbacks answer 0 for a match, so a null record answers 1 and is passed over.
int MatchKey(void* record, void* key) {
    if (record == nullptr) return 1;
    return KeyOfRecord(static_cast<const Qsip*>(record)) == *static_cast<const Key*>(key) ? 0 : 1;
}

// Returns the list's own record, not a copy, or null when the list is null or holds no such key.
// If the index cannot be set up, a plain search through the list gives the answer.
Qsip* Find(List* securities, const char* identifier, DateSerial date) {
    if (securities == nullptr) return nullptr;
    Key key = KeyOf(identifier, date);
    // The index comes with the first look-up, so that every security list has one.
    const int found = List_SetHash(securities, HashRecord) == 1
                          ? List_FindHashed(securities, HashKey(key), MatchKey, &key)
                          : List_FindFirst(securities, MatchKey, &key);
    Qsip* record = nullptr;
    // The search leaves the list positioned on its match, and the record is read from there; a
    // look-up therefore moves the list's current position.
    return found == 1 && List_Current(securities, &record) == 1 ? record : nullptr;
}

// The list key's text as "%-20.*s%08ld" writes it, built without formatting.
struct KeyText {
    char text[kQsipIdentifierMax + 16];
};

// Must match MakeKey character for character, because sorting compares these texts. It avoids
// snprintf since a sort needs the text of every record.
KeyText KeyTextOf(const Qsip* record) {
    char id[kQsipIdentifierMax + 2];
    const size_t id_length = TextLength(record->identifier);
    std::memcpy(id, record->identifier, id_length);
    id[id_length] = '\0';
    const size_t length = strnlen(id, static_cast<size_t>(Ident_GetKeyLength(id)));
    KeyText key{};
    std::memcpy(key.text, id, length);
    size_t at = length;
    while (at < 20) key.text[at++] = ' ';
    // %08ld: the sign counts towards the width, zeros go between sign and digits.
    const long date = record->date;
    // Negating in unsigned arithmetic is defined even for the smallest long, where a plain minus
    // would overflow.
    unsigned long magnitude =
        date < 0 ? 0ul - static_cast<unsigned long>(date) : static_cast<unsigned long>(date);
    char digits[24];
    int count = 0;
    // Digits come out lowest first and are written back in reverse below. The do loop makes date 0
    // yield one digit, which the padding then extends to "00000000".
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (date < 0) key.text[at++] = '-';
    // For date -5 the sign is written first, then 7 - 1 = 6 zeros, then the digit: "-0000005",
    // eight characters in all. A longer number gets no padding and is not cut.
    for (int pad = (date < 0 ? 7 : 8) - count; pad > 0; --pad) key.text[at++] = '0';
    while (count > 0) key.text[at++] = digits[--count];
    key.text[at] = '\0';
    return key;
}

// An identifier cut to the characters that make its key.
void SetKeyIdentifier(Qsip* record, const char* identifier) {
    CopyText(record->identifier, identifier, static_cast<size_t>(Ident_GetKeyLength(identifier)));
}

// The one list of values that belong to the undated record; merge, fetch and clearing all rely on
// it. Currency, country, identifier, date and markers are left to the callers. A new static field
// must be added here, in kFieldKind and in MergeUndated.
void CopyStaticFields(const Qsip* from, Qsip* to) {
    to->sec_type = from->sec_type;
    to->accrual_type = from->accrual_type;
    to->put_option = from->put_option;
    to->pool_type = from->pool_type;
    to->delay = from->delay;
    to->frequency = from->frequency;
    to->issue_date = from->issue_date;
    to->maturity_date = from->maturity_date;
    to->call_date = from->call_date;
    to->first_coupon_date = from->first_coupon_date;
    to->split_date = from->split_date;
    to->rate = from->rate;
    to->status = from->status;
    CopyText(to->cusip, from->cusip);
    CopyText(to->name, from->name);
    CopyText(to->source, from->source);
    for (int i = 0; i < 3; ++i) CopyText(to->description[i], from->description[i]);
}

void ClearStaticFields(Qsip* record) {
    // Copying from a zeroed record clears exactly the fields that CopyStaticFields knows, so the
    // two cannot drift apart.
    Qsip empty{};
    CopyStaticFields(&empty, record);
    for (int i = 0; i < kQsipFieldCount; ++i) {
        if (kFieldKind[i] == 1) record->markers[i] = 0;
    }
}

// The marker rule: a negative incoming marker forces its absolute value; otherwise a changed
// value takes the merge's marker.
void Mark(Qsip* stored, const Qsip* incoming, QsipField field, bool differs, int marker) {
    // With a merge marker of 2, an incoming -3 stores 3 even if the value is unchanged; an
    // incoming 5 stores 2 if the value differs and otherwise leaves the stored marker alone. A
    // positive incoming marker is never taken over itself.
    const int in = incoming->markers[field];
    if (in < 0) {
        stored->markers[field] = -in;
    } else if (differs) {
        stored->markers[field] = marker;
    }
}

bool SameQuote(const QsipQuote& a, const QsipQuote& b) {
    return a.date == b.date && a.high == b.high && a.low == b.low && a.kind == b.kind &&
           a.mode == b.mode && a.split_factor == b.split_factor;
}

bool SamePrice(const QsipPriceBlock& a, const QsipPriceBlock& b) {
    return a.currency == b.currency && SameQuote(a.last, b.last) && SameQuote(a.next, b.next);
}

bool SameClose(const QsipCloseBlock& a, const QsipCloseBlock& b) {
    return a.date == b.date && a.price == b.price && a.split_factor == b.split_factor &&
           a.currency == b.currency;
}

bool SameDividend(const QsipDividend& a, const QsipDividend& b) {
    return a.date == b.date && a.ex_date == b.ex_date && a.record_date == b.record_date &&
           a.pay_date == b.pay_date && a.kind == b.kind && a.amount == b.amount &&
           a.principal == b.principal && a.currency == b.currency &&
           a.split_factor == b.split_factor && a.flag == b.flag && SameText(a.note, b.note);
}

// Two nulls are equal, but null and an empty text are not.
bool SameOptionalText(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}

int ResearchCount(List* research) {
    return research != nullptr ? List_Count(research) : 0;
}

// Compares by position, so the same items in another order count as a difference. A missing list
// counts as an empty one.
bool SameResearch(List* a, List* b) {
    const int count = ResearchCount(a);
    if (count != ResearchCount(b)) return false;
    const std::vector<const QsipResearch*> xs = List_Items<const QsipResearch>(a);
    const std::vector<const QsipResearch*> ys = List_Items<const QsipResearch>(b);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const QsipResearch* x = xs[i];
        const QsipResearch* y = ys[i];
        // Two empty places match each other; an empty place against an item does not.
        if (x == nullptr || y == nullptr) {
            if (x != y) return false;
            continue;
        }
        if (x->number != y->number || x->date != y->date || !SameOptionalText(x->type, y->type) ||
            !SameOptionalText(x->text, y->text)) {
            return false;
        }
    }
    return true;
}

bool SameDescription(const Qsip* a, const Qsip* b) {
    for (int i = 0; i < 3; ++i) {
        if (!SameText(a->description[i], b->description[i])) return false;
    }
    return true;
}

// Merge step for the undated record: markers, then the static values.
void MergeUndated(Qsip* u, const Qsip* p, int m) {
    // All the comparisons must come before the values are copied below: afterwards nothing would
    // differ and no change would be marked.
    Mark(u, p, kQsipFieldCurrency, u->currency != p->currency, m);
    Mark(u, p, kQsipFieldCountry, u->country != p->country, m);
    Mark(u, p, kQsipFieldType, u->sec_type != p->sec_type, m);
    Mark(u, p, kQsipFieldMbsType, u->pool_type != p->pool_type, m);
    Mark(u, p, kQsipFieldDelay, u->delay != p->delay, m);
    Mark(u, p, kQsipFieldFrequency, u->frequency != p->frequency, m);
    Mark(u, p, kQsipFieldIssueDate, u->issue_date != p->issue_date, m);
    Mark(u, p, kQsipFieldMaturityDate, u->maturity_date != p->maturity_date, m);
    Mark(u, p, kQsipFieldCallDate, u->call_date != p->call_date, m);
    Mark(u, p, kQsipFieldFirstCouponDate, u->first_coupon_date != p->first_coupon_date, m);
    Mark(u, p, kQsipFieldCusip, !SameText(u->cusip, p->cusip), m);
    Mark(u, p, kQsipFieldName, !SameText(u->name, p->name), m);
    Mark(u, p, kQsipFieldRate, u->rate != p->rate, m);
    Mark(u, p, kQsipFieldStatus, u->status != p->status, m);
    Mark(u, p, kQsipFieldSource, !SameText(u->source, p->source), m);
    Mark(u, p, kQsipFieldDescription, !SameDescription(u, p), m);

    // Kind 2 fields, yet the undated record carries them as well: Qsip_GetPriceCurrency falls back
    // on its currency. The copy is unconditional, so a blank static value in the incoming record
    // blanks the stored one.
    u->currency = p->currency;
    u->country = p->country;
    CopyStaticFields(p, u);
}

// Only sets markers; Qsip_Merge copies the values afterwards and has to call this first, while the
// old values are still there to compare.
void MarkDated(Qsip* d, const Qsip* p, int m) {
    Mark(d, p, kQsipFieldNote, !SameText(d->note, p->note), m);
    Mark(d, p, kQsipFieldCountry, d->country != p->country, m);
    Mark(d, p, kQsipFieldCurrency, d->currency != p->currency, m);
    Mark(d, p, kQsipFieldIncome, d->income != p->income, m);
    Mark(d, p, kQsipFieldPrice, !SamePrice(d->price, p->price), m);
    Mark(d, p, kQsipFieldClose, !SameClose(d->close, p->close), m);
    // All dividend slots share one marker, so a change in a single slot marks the dividends as a
    // whole.
    bool dividends_differ = false;
    for (int i = 0; i < kQsipDividendSlots; ++i) {
        if (!SameDividend(d->dividends[i], p->dividends[i])) dividends_differ = true;
    }
    Mark(d, p, kQsipFieldDividend, dividends_differ, m);
    Mark(d, p, kQsipFieldSplit, d->split_factor != p->split_factor, m);
    Mark(d, p, kQsipFieldPreviousCouponDate, d->prev_coupon_date != p->prev_coupon_date, m);
    Mark(d, p, kQsipFieldFactor, d->factors[0] != p->factors[0], m);
    Mark(d, p, kQsipFieldFactor1, d->factors[1] != p->factors[1], m);
    Mark(d, p, kQsipFieldFactor2, d->factors[2] != p->factors[2], m);
    Mark(d, p, kQsipFieldValue, d->generic_value != p->generic_value, m);
    Mark(d, p, kQsipFieldAccrual, d->generic_accrual != p->generic_accrual, m);
    Mark(d, p, kQsipFieldResearch, !SameResearch(d->research, p->research), m);
    Mark(d, p, kQsipFieldPaydown, d->paydown != p->paydown, m);
}

// A new cleared record for (identifier cut to its key, date), appended to the list.
Qsip* AppendNew(List* securities, const char* identifier, DateSerial date) {
    Qsip* record = nullptr;
    if (Qsip_New(&record) != kStatusOk) return nullptr;
    // Identifier and date are what HashRecord reads, so they are filled in before the record joins
    // a list that may be indexed.
    SetKeyIdentifier(record, identifier);
    record->date = date;
    // Once appended, the record belongs to the list. If that fails it is still ours and is freed
    // here.
    if (List_Append(securities, record) != 1) {
        (void)Qsip_Free(&record);
        return nullptr;
    }
    return record;
}

// The value of the decimal number at the start of text, as atoi reads it, clamped.
int LeadingNumber(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Clamping after each digit keeps the next multiplication far inside long long, however
        // many digits follow. "99999999999" gives 2147483647, and with a minus sign -2147483647.
        if (value > INT_MAX) value = INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

// The currency is padded to three digits, so currency 7 starts the key with "007" and the date
// follows directly.
std::string RateKey(int currency, DateSerial date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%03d", currency);
    return std::string(buffer) + Date_Format(date, kDateYyyymmdd);
}

// On success the list stays positioned on the match; CurrRate_Find reads it and CurrRate_Store
// deletes it from there. The copy is made because the list takes the key as a pointer to non-const
// data.
bool FindRate(List* rates, const std::string& key) {
    std::string wanted = key;
    return rates != nullptr && List_FindFirst(rates, CurrRate_CompareKey, wanted.data()) == 1;
}

}  // namespace

// Gives an all-zero record with an empty research list. The caller's pointer is written only on
// success, and the record is released with Qsip_Free.
StatusCode Qsip_New(Qsip** record) {
    auto* fresh = static_cast<Qsip*>(std::calloc(1, sizeof(Qsip)));
    if (fresh == nullptr) return kStatusNoMemory;
    if (List_Create(&fresh->research) != 1) {
        std::free(fresh);
        return kStatusNoMemory;
    }
    *record = fresh;
    return kStatusOk;
}

// Releases the research items, then their list, then the record. The caller's pointer is set to
// null, so a second call through it does nothing.
StatusCode Qsip_Free(Qsip** record) {
    if (record == nullptr || *record == nullptr) return kStatusOk;
    (void)Qsip_ClearResearch(*record);
    if ((*record)->research != nullptr) List_Free(&(*record)->research);
    std::free(*record);
    *record = nullptr;
    return kStatusOk;
}

QsipPtr Qsip_Make() {
    Qsip* record = nullptr;
    if (Qsip_New(&record) != kStatusOk) return nullptr;
    return QsipPtr(record);
}

StatusCode Qsip_ClearResearch(Qsip* record) {
    if (record->research == nullptr) return kStatusOk;
    // Freeing sets only the loop's own pointer to null. The list still holds the old addresses
    // until List_Clear, so the two steps belong together.
    for (QsipResearch* item : List_Items<QsipResearch>(record->research)) {
        (void)QsipResearch_Free(&item);
    }
    List_Clear(record->research);
    return kStatusOk;
}

StatusCode Qsip_Clear(Qsip* record) {
    (void)Qsip_ClearResearch(record);
    // The list pointer is carried over the memset; without that the list would leak. The record
    // ends up all zero, identifier and markers included, with its emptied list still usable.
    List* research = record->research;
    std::memset(static_cast<void*>(record), 0, sizeof(Qsip));
    record->research = research;
    return kStatusOk;
}

// Stores its own copies of both texts, and a null text stays null. On any failure the half-built
// item is freed and the record's research is as before.
StatusCode Qsip_AddResearch(Qsip* record, int number, DateSerial date, const char* type,
                            const char* text) {
    if (record->research == nullptr && List_Create(&record->research) != 1) {
        return kStatusNoMemory;
    }
    QsipResearch* item = nullptr;
    if (QsipResearch_New(&item) != kStatusOk) return kStatusNoMemory;
    item->number = number;
    item->date = date;
    item->type = DuplicateText(type);
    item->text = DuplicateText(text);
    // A null copy is an error only where there was a text to copy.
    if ((type != nullptr && item->type == nullptr) || (text != nullptr && item->text == nullptr) ||
        List_Append(record->research, item) != 1) {
        (void)QsipResearch_Free(&item);
        return kStatusNoMemory;
    }
    return kStatusOk;
}

StatusCode Qsip_Copy(const Qsip* source, Qsip* destination) {
    // Needed because clearing the destination first would wipe the source when both are the same
    // record.
    if (source == destination) return kStatusOk;
    (void)Qsip_Clear(destination);
    List* research = destination->research;
    std::memcpy(static_cast<void*>(destination), source, sizeof(Qsip));
    // The memcpy has just overwritten this pointer with the source's. Putting the old one back
    // keeps each record the owner of its own list; otherwise both would free the same items.
    destination->research = research;
    for (const QsipResearch* item : List_Items<const QsipResearch>(source->research)) {
        if (item == nullptr) continue;
        const StatusCode added =
            Qsip_AddResearch(destination, item->number, item->date, item->type, item->text);
        // The plain fields are already copied at this point, but the research holds only the items
        // added so far.
        if (added != kStatusOk) return added;
    }
    return kStatusOk;
}

// The text lives in one buffer per thread and is overwritten by that thread's next call, so copy
// it if two keys are needed at once.
const char* Qsip_MakeKey(const char* identifier, DateSerial date) {
    thread_local char buffer[64];
    const std::string key = MakeKey(identifier, date);
    std::snprintf(buffer, sizeof buffer, "%s", key.c_str());
    return buffer;
}

// Answers 0 for a match. The key is a text in the form that Qsip_MakeKey writes, not the Key
// structure the index works with.
int Qsip_CompareKey(void* record, void* key) {
    if (record == nullptr || key == nullptr) return 1;
    const auto* r = static_cast<const Qsip*>(record);
    return MakeKey(RecordId(r).c_str(), r->date) == static_cast<const char*>(key) ? 0 : 1;
}

// Fills out with a copy that the caller owns. An unknown security still gives kStatusOk: out is
// then blank apart from the identifier and date.
StatusCode Qsip_Fetch(Qsip* out, List* securities, const char* identifier, DateSerial date) {
    // Callers may pass out's own identifier: keep a copy before out is cleared.
    const std::string id = identifier != nullptr ? identifier : "";
    // For date 0 the record found below already holds the static fields, so the second look-up is
    // skipped.
    const Qsip* undated = date != 0 ? Find(securities, id.c_str(), 0) : nullptr;
    const Qsip* found = Find(securities, id.c_str(), date);
    StatusCode result = kStatusOk;
    if (found != nullptr) {
        result = Qsip_Copy(found, out);
    } else {
        (void)Qsip_Clear(out);
        out->date = date;
    }
    // Dated records are stored by Qsip_Merge with blank static fields, so these and their markers
    // are laid over the copy here, after Qsip_Copy has written it.
    if (undated != nullptr && undated != out) {
        CopyStaticFields(undated, out);
        for (int i = 0; i < kQsipFieldCount; ++i) {
            if (kFieldKind[i] == 1) out->markers[i] = undated->markers[i];
        }
    }
    CopyText(out->identifier, id.c_str());
    return result;
}

// The undated record is created and updated even when the incoming one is dated. An incoming
// record with date 0 stops there; any other also replaces the record of its date, which is created
// if needed.
StatusCode Qsip_Merge(const Qsip* incoming, List* securities, int marker) {
    const std::string id = RecordId(incoming);
    Qsip* undated = Find(securities, id.c_str(), 0);
    if (undated == nullptr) undated = AppendNew(securities, id.c_str(), 0);
    if (undated == nullptr) return kStatusNoMemory;
    if (undated != incoming) MergeUndated(undated, incoming, marker);
    if (incoming->date == 0) return kStatusOk;

    Qsip* dated = Find(securities, id.c_str(), incoming->date);
    if (dated == nullptr) dated = AppendNew(securities, id.c_str(), incoming->date);
    if (dated == nullptr) return kStatusNoMemory;
    StatusCode result = kStatusOk;
    if (dated != incoming) {
        MarkDated(dated, incoming, marker);
        // Qsip_Copy brings the incoming markers along, and these may be negative orders to force a
        // value. The markers that MarkDated worked out are set aside and put back.
        std::int32_t markers[kQsipFieldCount];
        std::memcpy(markers, dated->markers, sizeof markers);
        result = Qsip_Copy(incoming, dated);
        // The copy also brought the identifier at full length; a stored record keeps only its key
        // characters.
        SetKeyIdentifier(dated, id.c_str());
        std::memcpy(dated->markers, markers, sizeof markers);
    }
    // The static values now live in the undated record, so the dated one must not keep a second
    // copy that could go stale.
    ClearStaticFields(dated);
    return result;
}

// The caller owns the new list. Date 0 is left out, since it marks the undated record.
StatusCode Qsip_ListDates(List** dates, List* securities, const char* identifier) {
    if (List_Create(dates) != 1) return kStatusNoMemory;
    const char* id = identifier != nullptr ? identifier : "";
    if (securities == nullptr) return kStatusOk;
    for (const Qsip* record : List_Items<const Qsip>(securities)) {
        if (record != nullptr && record->date != 0 && RecordId(record) == id) {
            // The date itself is stored in the pointer-sized element, so the elements must not be
            // dereferenced or freed.
            List_Append(*dates, reinterpret_cast<void*>(static_cast<std::intptr_t>(record->date)));
        }
    }
    return kStatusOk;
}

// The price's own currency wins, then that of the undated record; 0 means neither is known.
int Qsip_GetPriceCurrency(const Qsip* record, List* securities) {
    if (record->price.currency != 0) return record->price.currency;
    const Qsip* undated = Find(securities, RecordId(record).c_str(), 0);
    return undated != nullptr ? undated->currency : 0;
}

Qsip* Qsip_Find(List* securities, const char* identifier, DateSerial date) {
    return Find(securities, identifier, date);
}

namespace {

// The records of an indexed list in an open-addressing table by the hashes the index keeps:
// built from the list's nodes alone, a few hundred kilobytes for 10,000 lots, so that a look-up
// reads the one record it finds and no other.
class HashedRecords {
public:
    explicit HashedRecords(std::vector<std::pair<std::uint64_t, void*>> items)
        : items_(std::move(items)) {
        // A power of two lets the mask replace a division, and at least twice as many slots as
        // records keeps some empty, which is what ends every probe. For 100 records the size goes
        // 16, 32, 64, 128, 256.
        std::size_t size = 16;
        while (size < items_.size() * 2) size *= 2;
        slots_.assign(size, 0);
        mask_ = size - 1;
        // In list order: the records of one hash then lie along the probe in list order.
        for (std::size_t i = 0; i < items_.size(); ++i) {
            std::size_t slot = Home(items_[i].first);
            while (slots_[slot] != 0) slot = (slot + 1) & mask_;
            // Slots hold the position plus one, because 0 marks an empty slot.
            slots_[slot] = static_cast<std::uint32_t>(i + 1);
        }
    }

    // The first record in list order whose hash is hash, from slot on; its slot in *at.
    const Qsip* Next(std::uint64_t hash, std::size_t* at) const {
        // The start must be Home(hash) or a slot that After gave for the same hash, or the record
        // may be missed. Only hashes are compared here, so the caller still has to check the key.
        for (std::size_t slot = *at; slots_[slot] != 0; slot = (slot + 1) & mask_) {
            const auto& item = items_[slots_[slot] - 1];
            if (item.first != hash) continue;
            *at = slot;
            return static_cast<const Qsip*>(item.second);
        }
        return nullptr;
    }
    // The mask keeps only the low bits, so higher bits are folded into them first.
    std::size_t Home(std::uint64_t hash) const { return (hash ^ (hash >> 29)) & mask_; }
    std::size_t After(std::size_t slot) const { return (slot + 1) & mask_; }

private:
    std::vector<std::pair<std::uint64_t, void*>> items_;
    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;
};

}  // namespace

// Looks up many undated records at once. The result has one entry per identifier, in the same
// order, null where there is none; the entries point to the list's own records.
std::vector<const Qsip*> Qsip_FindUndated(List* securities,
                                          const std::vector<const char*>& identifiers) {
    std::vector<const Qsip*> found(identifiers.size(), nullptr);
    if (securities == nullptr || identifiers.empty()) return found;
    // The index is kept from then on, as after Find.
    if (List_SetHash(securities, HashRecord) != 1) throw std::bad_alloc();
    const HashedRecords table(List_HashedData(securities));
    // First every key and the first record of its hash, then the check of each candidate: the
    // identifiers and then the records are asked for ahead, so that their memory is on the way
    // when it is read.
    constexpr std::size_t kAhead = 16;
    const std::size_t count = identifiers.size();
    std::vector<Key> keys(count);
    std::vector<std::uint64_t> hashes(count);
    std::vector<std::size_t> slots(count);
    // This pass reads the identifiers and the table but none of the records. The slot is kept so
    // that the second pass can resume the probe from it.
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) __builtin_prefetch(identifiers[i + kAhead]);
        keys[i] = KeyOf(identifiers[i], 0);
        hashes[i] = HashKey(keys[i]);
        slots[i] = table.Home(hashes[i]);
        found[i] = table.Next(hashes[i], &slots[i]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kAhead < count && found[i + kAhead] != nullptr)
            __builtin_prefetch(found[i + kAhead]);
        // Another key of the same hash is rare: the probe goes on past it.
        while (found[i] != nullptr && MatchKey(const_cast<Qsip*>(found[i]), &keys[i]) != 0) {
            slots[i] = table.After(slots[i]);
            found[i] = table.Next(hashes[i], &slots[i]);
        }
    }
    return found;
}

StatusCode Qsip_SortByKey(List* securities) {
    return Qsip_SortByKey(securities, nullptr);
}

// The list is either fully sorted or, on kStatusNoMemory, not reordered by this code. The optional
// vector receives the records in their final order and is left empty on failure.
StatusCode Qsip_SortByKey(List* securities, std::vector<const Qsip*>* sorted) {
    if (sorted != nullptr) sorted->clear();
    std::vector<const Qsip*> records;
    try {
        records = List_Items<const Qsip>(securities);
    } catch (const std::bad_alloc&) {
        return kStatusNoMemory;
    }
    const auto before = [](const KeyText& a, const KeyText& b) {
        return std::strcmp(a.text, b.text) < 0;
    };
    // A null element gets an empty text and so sorts before all records.
    const auto key_of = [](const Qsip* record) {
        return record != nullptr ? KeyTextOf(record) : KeyText{};
    };
    // The records of a large portfolio lie far apart: the next ones are asked for ahead.
    constexpr std::size_t kAhead = 8;
    // Every save sorts, and the records are in order already: that is checked with two keys at
    // a time, and only records out of order get the array of every key and the sort.
    std::size_t checked = 1;
    // When the loop runs to the end, checked reaches the record count and the sort is skipped.
    // Equal neighbours count as in order. An empty list or a single record passes at once, since
    // checked starts at 1.
    if (!records.empty()) {
        KeyText previous = key_of(records[0]);
        for (; checked < records.size(); ++checked) {
            if (checked + kAhead < records.size()) __builtin_prefetch(records[checked + kAhead]);
            const KeyText key = key_of(records[checked]);
            if (before(key, previous)) break;
            previous = key;
        }
    }
    if (checked < records.size()) {
        std::vector<KeyText> keys;
        std::vector<int> order;
        try {
            keys.reserve(records.size());
            order.resize(records.size());
        } catch (const std::bad_alloc&) {
            return kStatusNoMemory;
        }
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i + kAhead < records.size()) __builtin_prefetch(records[i + kAhead]);
            keys.push_back(key_of(records[i]));
        }
        const int count = static_cast<int>(records.size());
        for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
        // Sorts positions rather than the large key texts. The stable sort leaves records with
        // equal keys in their list order. Afterwards order[i] is the old position of the record
        // that belongs at i.
        std::stable_sort(order.begin(), order.end(), [&keys, &before](int a, int b) {
            return before(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
        });
        std::vector<const Qsip*> in_order;
        try {
            // Reserved before the list is touched, so that running out of memory here leaves the
            // list as it was.
            in_order.reserve(records.size());
        } catch (const std::bad_alloc&) {
            return kStatusNoMemory;
        }
        for (const int from : order) in_order.push_back(records[static_cast<size_t>(from)]);
        if (List_Reorder(securities, order.data(), count) != 1) return kStatusNoMemory;
        records = std::move(in_order);
    }
    if (sorted != nullptr) *sorted = std::move(records);
    return kStatusOk;
}

// Kind 1 or 2 gives the names of that kind, anything else gives them all. The lists are built
// once, on first use, and end with a null pointer.
const char* const* QsipField_GetNames(int kind) {
    static const auto lists = [] {
        struct Lists {
            const char* names[3][kQsipFieldCount + 1];
        } l{};
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < kQsipFieldCount; ++i) {
                // Names of the other kind become empty texts instead of being left out, so the
                // position in each list is still the field code: for kind 1, "type" is at 0, 1 and
                // 2 are empty, and "cusip" is at 3.
                l.names[k][i] = (k == 0 || kFieldKind[i] == k) ? kFieldNames[i] : "";
            }
            l.names[k][kQsipFieldCount] = nullptr;
        }
        return l;
    }();
    return lists.names[kind == 1 || kind == 2 ? kind : 0];
}

// Kind 0 looks at all fields. Any marker other than zero counts, negative ones too.
StatusCode QsipField_AnyMarked(const Qsip* record, int kind) {
    for (int i = 0; i < kQsipFieldCount; ++i) {
        if ((kind == 0 || kFieldKind[i] == kind) && record->markers[i] != 0) return kStatusOk;
    }
    return kStatusNotFound;
}

StatusCode QsipResearch_New(QsipResearch** item) {
    auto* fresh = static_cast<QsipResearch*>(std::calloc(1, sizeof(QsipResearch)));
    if (fresh == nullptr) return kStatusNoMemory;
    *item = fresh;
    return kStatusOk;
}

// The item owns both texts, which therefore must come from malloc, as DuplicateText's do. Null
// texts are fine.
StatusCode QsipResearch_Free(QsipResearch** item) {
    if (item == nullptr || *item == nullptr) return kStatusOk;
    std::free((*item)->type);
    std::free((*item)->text);
    std::free(*item);
    *item = nullptr;
    return kStatusOk;
}

// The low price decides together with the date; the high price is not looked at.
StatusCode Quote_IsSet(const QsipQuote* quote) {
    return quote->date != 0 && quote->low != 0.0 ? kStatusOk : kStatusNotFound;
}

// Only the last quote counts; a block that has just a next quote is treated as having no price.
StatusCode Qsip_HasPrice(const QsipPriceBlock* price) {
    return Quote_IsSet(&price->last);
}

StatusCode Qsip_HasClose(const QsipCloseBlock* close) {
    return close->date != 0 && close->price != 0.0 ? kStatusOk : kStatusNotFound;
}

StatusCode Qsip_IsFixedIncome(const Qsip* record) {
    const int t = record->sec_type;
    // The range test depends on the numeric order of the type codes: a code placed between its two
    // ends becomes fixed income without any change here.
    return (t >= kSecTypeCorporateBond && t <= kSecTypeShortTermCd) || t == kSecTypeSavingsNote ||
                   t == kSecTypeLongTermCd
               ? kStatusOk
               : kStatusNotFound;
}

// A priced type answers kStatusBadArgument here rather than kStatusNotFound, so test the result
// against kStatusOk.
StatusCode Qsip_IsUnpriced(const Qsip* record) {
    switch (record->sec_type) {
        case kSecTypeNone:
        case kSecTypeShortTermCd:
        case kSecTypeGenericAccrualBond:
        case kSecTypeCommonTrustFund:
        case kSecTypeText:
        case kSecTypeTextAndShares:
            return kStatusOk;
        default:
            return kStatusBadArgument;
    }
}

// The record's own delay takes precedence; the pool type only fills in for 0. The result is one
// day less than the delay, so a kMbsTypeGnma2 pool without its own delay gives 19. Unknown pools
// and other security types give 0.
int Qsip_GetPaymentDelay(const Qsip* record) {
    if (record->sec_type != kSecTypeMortgageBacked) return 0;
    int days = record->delay;
    if (days == 0) {
        switch (record->pool_type) {
            case kMbsTypeGnma1:
                days = 15;
                break;
            case kMbsTypeGnma2:
                days = 20;
                break;
            case kMbsTypeFnma:
                days = 25;
                break;
            case kMbsTypeFhlmc:  // its "Gold" pools pay sooner
                // The search is case-sensitive and covers the whole name; it ends in a result of
                // 14 with "GOLD" and 44 without.
                days = std::string(record->name, TextLength(record->name)).find("GOLD") !=
                               std::string::npos
                           ? 15
                           : 45;
                break;
            default:
                break;
        }
    }
    return days != 0 ? days - 1 : 0;
}

// Each dividend kind has its own switch in the settings: kind 6 reads the key "Cash.6" in the
// section "Dividend".
StatusCode Div_IsCashKindIncluded(const QsipDividend* dividend) {
    char key[32];
    std::snprintf(key, sizeof key, "Cash.%d", dividend->kind);
    return Setting_GetBool("Dividend", key) ? kStatusOk : kStatusNotFound;
}

// The first day counts and the last does not, here and in the next test, so the periods meet
// without overlapping. With ex-date 100, record date 105 and pay date 120, this covers 100 to 104
// and the next one 105 to 119.
StatusCode Div_IsBetweenExAndRecord(const QsipDividend* dividend, DateSerial date) {
    return dividend->ex_date <= date && date < dividend->record_date ? kStatusOk : kStatusNotFound;
}

StatusCode Div_IsBetweenRecordAndPay(const QsipDividend* dividend, DateSerial date) {
    return dividend->record_date <= date && date < dividend->pay_date ? kStatusOk : kStatusNotFound;
}

StatusCode Div_IsBetweenExAndPay(const QsipDividend* dividend, DateSerial date) {
    if (Div_IsBetweenExAndRecord(dividend, date) == kStatusOk) return kStatusOk;
    return Div_IsBetweenRecordAndPay(dividend, date);
}

StatusCode Div_IsOmittedNotice(const QsipDividend* dividend) {
    return dividend->kind == 8 && dividend->note[0] != '\0' ? kStatusOk : kStatusNotFound;
}

// The names must match exactly, letter case included. Other text is read as a number, so "6" gives
// 6, while text without a leading number gives 0, the same as "Normal" and null.
int DivKind_FromText(const char* text) {
    if (text == nullptr) return 0;
    static const struct {
        const char* name;
        int kind;
    } kNamed[] = {{"Normal", 0}, {"New Shares", 6}, {"Split", 11}, {"Liquidating", 104}};
    for (const auto& named : kNamed) {
        if (std::strcmp(text, named.name) == 0) return named.kind;
    }
    return LeadingNumber(text);
}

StatusCode CurrRate_New(CurrRate** rate) {
    auto* fresh = static_cast<CurrRate*>(std::calloc(1, sizeof(CurrRate)));
    if (fresh == nullptr) return kStatusNoMemory;
    *rate = fresh;
    return kStatusOk;
}

StatusCode CurrRate_Free(CurrRate** rate) {
    if (rate == nullptr || *rate == nullptr) return kStatusOk;
    std::free(*rate);
    *rate = nullptr;
    return kStatusOk;
}

StatusCode CurrRate_Clear(CurrRate* rate) {
    *rate = CurrRate{};
    return kStatusOk;
}

int CurrRate_CompareKey(void* rate, void* key) {
    if (rate == nullptr || key == nullptr) return 1;
    const auto* r = static_cast<const CurrRate*>(rate);
    return RateKey(r->currency, r->date) == static_cast<const char*>(key) ? 0 : 1;
}

// A missing rate is no error: out is filled with 1.0 for currencies 1 and 180 and 0.0 for the
// rest, and the status is still kStatusOk. Callers recognise an unknown rate by its 0.0.
StatusCode CurrRate_Find(CurrRate* out, List* rates, int currency, DateSerial date) {
    if (FindRate(rates, RateKey(currency, date))) {
        CurrRate* found = nullptr;
        if (List_Current(rates, &found) != 1 || found == nullptr) return kStatusBadArgument;
        *out = *found;
        return kStatusOk;
    }
    out->currency = currency;
    out->date = date;
    out->rate = currency == 1 || currency == 180 ? 1.0 : 0.0;
    return kStatusOk;
}

StatusCode CurrRate_Store(const CurrRate* rate, List* rates) {
    // Currency 0 is ignored, and so are 1 and 180, for which CurrRate_Find supplies 1.0 by itself.
    // The caller gets kStatusOk although nothing is stored.
    if (rate->currency == 0 || rate->currency == 1 || rate->currency == 180) return kStatusOk;
    const std::string key = RateKey(rate->currency, rate->date);
    while (FindRate(rates, key)) List_DeleteCurrent(rates);
    return List_AppendCopy(rates, rate, sizeof(CurrRate)) == 1 ? kStatusOk : kStatusNoMemory;
}
