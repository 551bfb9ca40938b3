// Billing prices, billing records and their layout as bill pages.
//
// A BillRecord holds the texts and time of one charged run and its charges (BillItem, one per
// priced security or research item) with the user's price (passed on to clients) and the
// maker's price, in dollars. Record texts are cut to their capacities (the kBill... constants,
// in characters; every array has room for the terminator). Prices come from fixed tables for
// pricing dates before 2013-11-01 and from the settings afterwards.
//
// Charge flags: kBillForeign (foreign surcharge), kBillExtraction (lot extracted from a
// document).
//
// Bills are laid out on pages of 80 by 66 characters with margins of 4; as many pages as the
// charges need (no page limit).
//
// Results: 0 success; -1 out of memory (nothing left allocated); -202 for a null record or
// address.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/status.h"
#include "foundation/text_page.h"

inline constexpr int kBillForeign = 1;
inline constexpr int kBillExtraction = 2;

// Capacities in characters.
inline constexpr int kBillTitleChars = 104;
inline constexpr int kBillNameChars = 40;
inline constexpr int kBillCodeChars = 4;
inline constexpr int kBillUserIdChars = 16;
inline constexpr int kBillUserNameChars = 64;
inline constexpr int kBillReportChars = 80;
inline constexpr int kBillNoteChars = 32;
inline constexpr int kBillHeadChars = 60;
inline constexpr int kBillFileChars = 260;
inline constexpr int kBillPortNameChars = 40;
inline constexpr int kBillAccountChars = 40;
inline constexpr int kBillExtraChars = 64;
inline constexpr int kBillLineChars = 55;
inline constexpr int kBillIdentChars = 67;
inline constexpr int kBillTitleLines = 3;
inline constexpr int kBillNotes = 5;
inline constexpr int kBillHeads = 2;

// Bill page layout: usable width U and its middle M.
inline constexpr int kBillPageWidth = 80;
inline constexpr int kBillPageLines = 66;
inline constexpr int kBillMargin = 4;
inline constexpr int kBillUsableWidth = 72;
inline constexpr int kBillMiddle = 36;

// One charge. Other parts of the suite name these fields differently: their "charge type" or
// "evaluation type" is `code`, their "text" is `line`, their "count" is `date` (the DateSerial
// of the charge) and their "second text" is `identifier`.
struct BillItem {
    std::int32_t code;   // charge code; 0 costs nothing
    std::int32_t flags;  // kBillForeign | kBillExtraction
    double user_price;   // dollars, surcharges included
    double maker_price;  // dollars, surcharges included
    char line[kBillLineChars + 1];
    std::int32_t date;  // DateSerial the charge belongs to
    char identifier[kBillIdentChars + 1];
};

// One charged run. Other parts of the suite call `code` the account identity, `notes` the
// information lines, `account` the account text and `extra` the pass-through text.
struct BillRecord {
    std::int32_t product;  // ApplKind of the program that made it
    char title[kBillTitleChars + 1];
    char title_lines[kBillTitleLines][kBillTitleChars + 1];
    char name[kBillNameChars + 1];
    char code[kBillCodeChars + 1];  // account code
    char user_id[kBillUserIdChars + 1];
    char user_name[kBillUserNameChars + 1];
    char report[kBillReportChars + 1];
    char notes[kBillNotes][kBillNoteChars + 1];
    char heads[kBillHeads][kBillHeadChars + 1];
    std::int64_t time;  // seconds since 1970
    List* items;        // owned BillItem copies in the order added
    char file[kBillFileChars + 1];
    char portfolio_name[kBillPortNameChars + 1];
    char account[kBillAccountChars + 1];
    char extra[kBillExtraChars + 1];
};

// The maker's price in dollars of a charge on a pricing date: the built-in table before
// 2001-11-01 (no surcharge) and before 2013-11-01 (foreign surcharge 2.45), afterwards section
// "Billing (QMK Price)" (missing keys count 0). Code 0 with one flag gives that surcharge.
double Bill_GetMakerPrice(DateSerial date, int code, int flags);

// The user's price in dollars: section "Billing", each missing key (the code's, "Foreign
// Surcharge", "Extraction Surcharge") replaced by today's maker price of that part.
double Bill_GetUserPrice(int code, int flags);

// The price a bill shows for the charge: the user price when "Billing"/"Show User Prices" is
// true, else the maker price.
double Bill_GetShownPrice(const BillItem* item);

// A new record in *record for the running product, stamped with the current time, with an empty
// item list. title_lines holds 3 texts (or is null); notes and heads end with a null entry (at
// most 5 and 2 are used). Null texts give empty ones; file is kept only when portfolio_name is
// not null. 0; -1 without memory (*record null); -202 for a null address. Free it with
// Bill_FreeRecord.
[[nodiscard]] StatusCode Bill_CreateRecord(BillRecord** record, const char* title,
                                           const char* const* title_lines, const char* name,
                                           const char* code, const char* user_id,
                                           const char* user_name, const char* report,
                                           const char* const* notes, const char* const* heads,
                                           const char* file, const char* portfolio_name,
                                           const char* account, const char* extra);

// As Bill_CreateRecord for an explicit product (records read back from a file, tests).
[[nodiscard]] StatusCode Bill_CreateRecordFor(BillRecord** record, int product, const char* title,
                                              const char* const* title_lines, const char* name,
                                              const char* code, const char* user_id,
                                              const char* user_name, const char* report,
                                              const char* const* notes, const char* const* heads,
                                              const char* file, const char* portfolio_name,
                                              const char* account, const char* extra);

// Appends a charge priced for today (Bill_GetMakerPrice, Bill_GetUserPrice); the line and
// identifier are cut to 55 and 67 characters. 0; -1 without memory; -202 for a null record.
[[nodiscard]] StatusCode Bill_AddCharge(BillRecord* record, int code, int flags, const char* line,
                                        DateSerial date, const char* identifier);

// Appends a copy of a charge whose prices are already known (texts cut as above). 0; -1
// without memory; -202 for a null record or item.
[[nodiscard]] StatusCode Bill_AppendItem(BillRecord* record, const BillItem* item);

// The number of charges; 0 for a null record.
int Bill_CountItems(const BillRecord* record);

// The charge at 0-based index, or null; the record keeps it.
const BillItem* Bill_GetItem(const BillRecord* record, int index);

// Frees the items and the record and nulls *record; 0 (also for null).
[[nodiscard]] StatusCode Bill_FreeRecord(BillRecord** record);

// Owns a billing record: frees it with Bill_FreeRecord.
struct BillRecordFree {
    void operator()(BillRecord* record) const { (void)Bill_FreeRecord(&record); }
};
using BillRecordPtr = std::unique_ptr<BillRecord, BillRecordFree>;

// Splits the charges over pages: *starts points at page_count + 1 entries, entry i the index
// of page i's first charge and the last the number of charges (the array belongs to the calling
// thread until its next call); *total is the sum of the shown prices. A charge never splits and
// the total stays on the last charge's page; a record without charges has 0 pages. The footer
// text (or null) is the one Bill_BuildPage will get. 0; -1 without memory; -202 for a null
// argument.
[[nodiscard]] StatusCode Bill_Paginate(BillRecord* record, const int** starts, int* page_count,
                                       double* total, const char* footer);

// One bill page in *page: the heading on page 0, the charges first to before end, the total on
// the last page (page_index + 1 == page_count) and the footer ("Page %d" from 1, with the footer
// text at the left when given) at the bottom. 0; -1 without memory; -202 for a null argument or
// a charge range outside the record.
[[nodiscard]] StatusCode Bill_BuildPage(TextPage** page, BillRecord* record, int first, int end,
                                        int page_index, int page_count, double total,
                                        const char* footer);

// The heading block: title, report text, "Processed on/at/by" lines, notes and column heads.
[[nodiscard]] StatusCode Bill_BuildHeaderBlock(TextBlock** block, const BillRecord* record);

// The one-line block of a charge: its line right-aligned before the price column, the shown
// price as "$%9.2f".
[[nodiscard]] StatusCode Bill_BuildItemBlock(TextBlock** block, const BillItem* item);

// The two-line total block: a rule and "Total" with the grouped amount.
[[nodiscard]] StatusCode Bill_BuildTotalBlock(TextBlock** block, double total);

// The two-line footer block of page page_number (from 1).
[[nodiscard]] StatusCode Bill_BuildFooterBlock(TextBlock** block, int page_number,
                                               const char* footer);
