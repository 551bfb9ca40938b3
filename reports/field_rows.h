// Field rows: an evaluated portfolio walked lot by lot, one FieldRow at a time, as reports and
// exports print it.
//
// The caller keeps the cursor (lot index into the lot list, sub-index inside the lot: 0 the
// first row, 1 the held-shares row, n + 2 the n-th action, -1 the comparison row) and the
// Alternate Date sums between calls. The lot list is the portfolio's report lot list when it
// has one, else all its lots. Each lot's value comes from the engine's lot-value module
// (engine/lot_values.h) with the arguments of the running program's row rules.
//
// Ownership: every row returned belongs to the caller (Field_FreeRow, or FieldRowPtr).
// Threads: the portfolio's thread; no shared state of this module (the row carries its
// thousands flag).
#pragma once

#include <memory>
#include <vector>

#include "engine/portfolio.h"
#include "reports/field_template.h"

// A report type's two dates derived from the portfolio (the report gate's derivation).
using ReportDatesRule = StatusCode (*)(DateSerial* date1, DateSerial* date2, ReportType type,
                                       Portfolio* portfolio);

// What the running program hands the lot-value module for a row and the gate for its dates;
// one entry per program kind. The constants hold for every row; the date-of-death path (types
// 0, 5 and 6) takes what the lot flags name from the lot instead.
struct FieldRowRules {
    int kind;                // ApplKind
    double basis_value;      // the lot basis (-1 none)
    int basis_note;          // note the lot basis
    DateSerial basis_as_of;  // the context's basis as-of date
    int payment;             // the gift accrual flag of the date-of-death entry
    bool lot_basis;          // the lot's basis text as basis, noted only for an XLSX format
    bool lot_basis_date;     // the lot's basis date as the basis as-of date
    bool lot_payment;        // the lot's own payment choice
    ReportDatesRule dates;   // the dates of a report type
};

// The entry of the program kind; the estate entry for a kind without its own.
const FieldRowRules& FieldRow_Rules(int kind);

// The XLSX flag of a format name: 1 for exactly "Excel (XLSX)" or "Excel (XLSX, Simple)" (the
// names the workbook export passes, letter case included), else 0 (also for null).
int Field_IsXlsxFormat(const char* format_name);

// A lot's basis value: its whole basis text read as a number in the C locale; 0 for null, an
// empty text or one that is not wholly a number ("1,500", "abc").
double Field_LotBasisValue(const char* text);

// Frees the row with its context and nulls *row; 0 (also for null).
StatusCode Field_FreeRow(FieldRow** row);

struct FieldRowFree {
    void operator()(FieldRow* row) const { (void)Field_FreeRow(&row); }
};
using FieldRowPtr = std::unique_ptr<FieldRow, FieldRowFree>;

// The sub-index of the Alternate Date row that closes a lot with actions in IRS mode: it carries
// only the lot's comparison (no security, no value).
inline constexpr int kFieldRowComparison = -1;

// Where a walk stands and what it adds up; the caller's, kept between calls.
struct FieldRowCursor {
    int lot_index = 0;
    int sub_index = 0;
    double value_sum = 0;    // the current lot's value on the Alternate Date
    double accrual_sum = 0;  // the current lot's accruals on the Alternate Date
};

// What a walk asks for.
struct FieldRowRequest {
    const char* format_name = nullptr;  // null: "Format.Default"
    ReportType type = kReportDeath;
    DateSerial date1 = 0;  // the date of death
    DateSerial date2 = 0;  // the alternate, distribution or appraisal date
    int one_per_lot = 0;   // one row per lot on the Alternate, Distribution, Appraisal Date
    int thousands = 0;     // reports 1, exports 0
    int convert = 1;       // item conversion: exports 1, the report 0
    int fill_fields = 1;   // 0: the row carries its context only (a caller reading no field texts)
};

// The next row into *row (the caller's) and the cursor moved on. *lot_number, when given,
// receives at sub-index 0 the lot's number (index + 1 when the number is 0). 0 with a row;
// -202 (no row, cursor unchanged) at the end of the lot list, for a report type outside 0..6 or
// a null argument; -100 when memory runs out. The running program's entry (Appl_GetKind)
// gives the row arguments.
[[nodiscard]] StatusCode Field_NextRow(FieldRow** row, const FieldRowRequest& request,
                                       Portfolio* portfolio, FieldRowCursor* cursor,
                                       int* lot_number);

// Field_NextRow with the gift program's entry: on the date-of-death path the lot's basis, its
// basis date and payment choice, the basis noted only in the workbook export.
[[nodiscard]] StatusCode Field_NextRowGift(FieldRow** row, const FieldRowRequest& request,
                                           Portfolio* portfolio, FieldRowCursor* cursor,
                                           int* lot_number);

// Field_NextRow with the cost-basis program's entry: on the date-of-death path the context's
// basis as-of date is the lot's basis date.
[[nodiscard]] StatusCode Field_NextRowCost(FieldRow** row, const FieldRowRequest& request,
                                           Portfolio* portfolio, FieldRowCursor* cursor,
                                           int* lot_number);
