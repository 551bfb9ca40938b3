// Security records (Qsip) and exchange rates (CurrRate).
//
// A security list holds at most one record per (identifier, date). The undated record (date 0)
// holds a security's static fields (type, names, bond terms); each dated record holds the market
// data of one date and zero in every static field and static-field marker. Every field has a
// marker (QsipField): 0 not set, 1 from the pricing service, 2 entered by the user; an incoming
// record handed to Qsip_Merge may carry -m to force the stored marker to m.
//
// The list key is the identifier's first Ident_GetKeyLength characters left-justified in 20
// columns, then the date as 8 digits ("%-20s%08ld"); an option symbol makes 29 characters.
// Records in a security list are borrowed pointers (List_Append) that the list's owner frees
// with Qsip_Free. The first look-up gives the list a hash index by key (List_SetHash), which the
// list keeps current on every append and delete: a look-up costs one hash probe and builds no
// text. A record's identifier and date therefore never change while it is in a list. Research items
// in a record's research list are borrowed QsipResearch pointers made by QsipResearch_New; the
// record frees them (Qsip_Clear, Qsip_Free).
//
// Exchange rates: every CurrRate in a rate list is an owned copy of the list (CurrRate_Store);
// the list frees them (List_Clear, List_Free); never CurrRate_Free a rate taken from a list.
//
// Texts are NUL-terminated arrays of the stated capacity; copies into them are cut to fit.
// Results: 0 success or yes, -202 failure or not valid, -203 no.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/dates.h"
#include "foundation/status.h"

struct List;

// Field markers, by code (the index into Qsip::markers). Kind 1 fields are static, kind 2 dated.
enum QsipField : int {
    kQsipFieldType = 0,
    kQsipFieldCountry = 1,
    kQsipFieldCurrency = 2,
    kQsipFieldCusip = 3,
    kQsipFieldName = 4,
    kQsipFieldDescription = 5,
    kQsipFieldSource = 6,
    kQsipFieldIncome = 7,
    kQsipFieldPrice = 8,
    kQsipFieldClose = 9,
    kQsipFieldDividend = 10,
    kQsipFieldSplit = 11,
    kQsipFieldResearch = 12,
    kQsipFieldIssueDate = 13,
    kQsipFieldMaturityDate = 14,
    kQsipFieldCallDate = 15,
    kQsipFieldFirstCouponDate = 16,
    kQsipFieldPreviousCouponDate = 17,
    kQsipFieldRate = 18,
    kQsipFieldFrequency = 19,
    kQsipFieldStatus = 20,
    kQsipFieldMbsType = 21,
    kQsipFieldDelay = 22,
    kQsipFieldFactor = 23,
    kQsipFieldFactor1 = 24,
    kQsipFieldFactor2 = 25,
    kQsipFieldPaydown = 26,
    kQsipFieldValue = 27,
    kQsipFieldAccrual = 28,
    kQsipFieldNote = 29,
};
inline constexpr int kQsipFieldCount = 30;

// Marker values.
inline constexpr int kQsipMarkNone = 0;
inline constexpr int kQsipMarkService = 1;  // written as "yes" by the portfolio file
inline constexpr int kQsipMarkUser = 2;     // written as "manual"

// Text capacities, without the terminator.
inline constexpr int kQsipIdentifierMax = 21;
inline constexpr int kQsipCusipMax = 21;
inline constexpr int kQsipNameMax = 64;
inline constexpr int kQsipDescriptionMax = 64;
inline constexpr int kQsipSourceMax = 48;
inline constexpr int kQsipNoteMax = 128;
inline constexpr int kQsipAccrualTextMax = 71;
inline constexpr int kQsipDividendSlots = 4;

// A quote: the last one on or before the record's date, or the next one after it.
struct QsipQuote {
    DateSerial date;      // 0 = no quote
    double high;          // the high, or the ask for "A/B"
    double low;           // the low, the bid for "A/B", or the one market price for "Mkt"
    std::int32_t kind;    // PriceKind code
    std::int32_t mode;    // HiloMode code
    double split_factor;  //
};

struct QsipPriceBlock {
    std::int32_t currency;  // CurrencyTable code of the quotes
    QsipQuote last;
    QsipQuote next;
};

struct QsipCloseBlock {
    DateSerial date;
    double price;
    double split_factor;
    std::int32_t currency;
};

// A dividend slot; in use when its ex-date is set.
struct QsipDividend {
    DateSerial date;
    DateSerial ex_date;
    DateSerial record_date;
    DateSerial pay_date;
    std::int32_t kind;  // DivKind number
    double amount;
    double principal;
    std::int32_t currency;
    double split_factor;
    std::int32_t flag;
    char note[kQsipNoteMax + 1];
};

// A research item; both texts are owned (malloc'ed) or null.
struct QsipResearch {
    std::int32_t number;
    DateSerial date;
    char* type;
    char* text;
};

struct Qsip {
    char identifier[kQsipIdentifierMax + 1];
    DateSerial date;
    std::int32_t markers[kQsipFieldCount];
    std::int32_t sec_type;  // SecType code (static)
    char cusip[kQsipCusipMax + 1];
    char name[kQsipNameMax + 1];
    char description[3][kQsipDescriptionMax + 1];
    char source[kQsipSourceMax + 1];
    char note[kQsipNoteMax + 1];
    std::int32_t country;
    std::int32_t currency;
    std::int32_t div_currency;
    double income;
    QsipPriceBlock price;
    QsipCloseBlock close;
    QsipDividend dividends[kQsipDividendSlots];
    List* research;  // of QsipResearch*, owned by the record
    DateSerial issue_date;
    DateSerial maturity_date;
    DateSerial call_date;
    DateSerial first_coupon_date;
    DateSerial prev_coupon_date;
    double rate;                // coupon rate in per cent
    std::int32_t frequency;     // CouponFrequency code
    std::int32_t status;        // AccrualStatus code
    std::int32_t pool_type;     // MbsType code
    double factors[3];          // pool factors of age 0, 1, 2
    std::int32_t delay;         // stated payment delay in days
    std::int32_t accrual_type;  // DayCount code
    std::int32_t put_option;    // 1 = yes
    double generic_value;
    char generic_accrual_text[kQsipAccrualTextMax + 1];
    double generic_accrual;
    DateSerial split_date;
    double split_factor;
    double paydown;
};

struct CurrRate {
    std::int32_t currency;  // CurrencyTable code
    DateSerial date;
    double rate;  // as delivered
};

// A zero-filled record with an empty research list in *record; 0 (-100 when out of memory).
[[nodiscard]] StatusCode Qsip_New(Qsip** record);
// Frees the research items, the research list and the record; nulls *record; 0.
[[nodiscard]] StatusCode Qsip_Free(Qsip** record);

// Owns a record: frees it with Qsip_Free.
struct QsipFree {
    void operator()(Qsip* record) const { (void)Qsip_Free(&record); }
};
using QsipPtr = std::unique_ptr<Qsip, QsipFree>;
// A record as Qsip_New makes it; null when out of memory.
QsipPtr Qsip_Make();

// Empties every text, zeroes every number, date, code and marker and frees the research items
// (the research list stays); 0.
[[nodiscard]] StatusCode Qsip_Clear(Qsip* record);
// Clears destination and copies every field of source, research items deeply; 0.
[[nodiscard]] StatusCode Qsip_Copy(const Qsip* source, Qsip* destination);
// Frees the research items only (the list stays, empty); 0.
[[nodiscard]] StatusCode Qsip_ClearResearch(Qsip* record);
// Appends a new research item with copies of the texts (either may be null); 0 (-100).
[[nodiscard]] StatusCode Qsip_AddResearch(Qsip* record, int number, DateSerial date,
                                          const char* type, const char* text);
// The list key of (identifier, date), in the calling thread's buffer until its next call.
const char* Qsip_MakeKey(const char* identifier, DateSerial date);
// List search callback: 0 when the key of the record (a Qsip*) equals key (a const char*).
int Qsip_CompareKey(void* record, void* key);
// Fills out for (identifier, date): the stored record, or an empty one with identifier and
// date set; a dated fetch also takes the undated record's static fields and their markers. The
// identifier is cut to 21 characters. 0; -100 when memory ran out copying the research items
// (every other field is filled).
[[nodiscard]] StatusCode Qsip_Fetch(Qsip* out, List* securities, const char* identifier,
                                    DateSerial date);
// The stored record of (identifier, date), borrowed from the list, or null; the list's cursor
// ends on it.
Qsip* Qsip_Find(List* securities, const char* identifier, DateSerial date);
// Sorts the records by their list key, equal keys keeping their order; each key is built once.
// 0 (-100 when out of memory, the order unchanged).
[[nodiscard]] StatusCode Qsip_SortByKey(List* securities);
// Stores incoming into the list by the merge rules, marking changed fields with marker; the
// caller keeps incoming. 0 (-100 when out of memory).
[[nodiscard]] StatusCode Qsip_Merge(const Qsip* incoming, List* securities, int marker);
// A new list (in *dates) of the non-zero dates of the records whose identifier equals
// identifier exactly; each item's data pointer is the date itself (no allocation). 0.
[[nodiscard]] StatusCode Qsip_ListDates(List** dates, List* securities, const char* identifier);
// The record's price currency, else the currency of its security's undated record.
int Qsip_GetPriceCurrency(const Qsip* record, List* securities);

// The 30 field names in code order, null-terminated; for kind 1 or 2 the names of the other kind
// are empty texts. A constant list.
const char* const* QsipField_GetNames(int kind);
// 0 when a field of that kind (0 = any) has a non-zero marker, else -203.
[[nodiscard]] StatusCode QsipField_AnyMarked(const Qsip* record, int kind);

// A zero-filled research item in *item; 0 (-100 when out of memory).
[[nodiscard]] StatusCode QsipResearch_New(QsipResearch** item);
// Frees both texts and the item; nulls *item; 0.
[[nodiscard]] StatusCode QsipResearch_Free(QsipResearch** item);

// 0 when the last quote has a date and a non-zero low, else -203.
[[nodiscard]] StatusCode Qsip_HasPrice(const QsipPriceBlock* price);
// 0 when the quote has a date and a non-zero low, else -203.
[[nodiscard]] StatusCode Quote_IsSet(const QsipQuote* quote);
// 0 when the close has a date and a non-zero price, else -203.
[[nodiscard]] StatusCode Qsip_HasClose(const QsipCloseBlock* close);
// 0 for fixed-income types (3-10, 17, 18), else -203.
[[nodiscard]] StatusCode Qsip_IsFixedIncome(const Qsip* record);
// 0 for types that are never priced (0, 10, 11, 12, 15, 16), else -202.
[[nodiscard]] StatusCode Qsip_IsUnpriced(const Qsip* record);
// Payment delay in days less one of a mortgage-backed security (type 6): the stored delay, else
// the pool type's (GNMA I 15, GNMA II 20, FNMA 25, FHLMC 45 or 15 for "GOLD" names); 0 for none
// and for every other type.
int Qsip_GetPaymentDelay(const Qsip* record);

// 0 when the setting "Dividend" / "Cash.<kind>" is true, else -203.
[[nodiscard]] StatusCode Div_IsCashKindIncluded(const QsipDividend* dividend);
// 0 when ex-date <= date < record date, else -203.
[[nodiscard]] StatusCode Div_IsBetweenExAndRecord(const QsipDividend* dividend, DateSerial date);
// 0 when record date <= date < pay date, else -203.
[[nodiscard]] StatusCode Div_IsBetweenRecordAndPay(const QsipDividend* dividend, DateSerial date);
// 0 when either of the two above holds, else -203.
[[nodiscard]] StatusCode Div_IsBetweenExAndPay(const QsipDividend* dividend, DateSerial date);
// 0 for kind 8 with a non-empty note (an omitted-dividend notice), else -203.
[[nodiscard]] StatusCode Div_IsOmittedNotice(const QsipDividend* dividend);
// "Normal" 0, "New Shares" 6, "Split" 11, "Liquidating" 104; else the leading decimal number
// (0 when there is none or for null).
int DivKind_FromText(const char* text);

// A zeroed rate in *rate; 0 (-100 when out of memory).
[[nodiscard]] StatusCode CurrRate_New(CurrRate** rate);
// Frees a rate made by CurrRate_New; nulls *rate; 0.
[[nodiscard]] StatusCode CurrRate_Free(CurrRate** rate);
// Zeroes the three fields; 0.
[[nodiscard]] StatusCode CurrRate_Clear(CurrRate* rate);
// List search callback: 0 when "%03d%s" of the rate's currency and date (yyyymmdd) equals key.
int CurrRate_CompareKey(void* rate, void* key);
// Copies the stored rate of (currency, date) into out; when none is stored, out gets the
// currency, the date and 1.0 for USD and Index, 0.0 for others. 0; -202 when a matching item
// cannot be read.
[[nodiscard]] StatusCode CurrRate_Find(CurrRate* out, List* rates, int currency, DateSerial date);
// Replaces the list's rate of the same key by an owned copy of rate, appended at the end; codes
// 0, 1 and 180 are never stored. 0 (-100 when out of memory).
[[nodiscard]] StatusCode CurrRate_Store(const CurrRate* rate, List* rates);
