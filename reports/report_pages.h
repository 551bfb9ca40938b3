// The evaluation report as fixed-width text pages, built from a report layout (its driver's
// settings sections, reports/report_layout.h), and the print font's weight the preview uses.
//
// A report run walks the portfolio's rows (reports/field_rows.h) and lays them out page by page.
// The row cursor's lot index doubles as the page state: 0 or more, lot rows still to come; -1
// the totals next; -2 the totals placed; -3 the note's own page next; -4 the last page (the
// extra disclaimer) next; -5 done. A row, the totals or the note that is taller than an empty
// page is placed cut to the room, so every page moves the state on; a layout whose pages keep
// no line for rows is refused.
//
// Ownership: the page list and its pages belong to the caller (Report_FreePages).
// Threads: one report at a time, on the report worker (the layout cache is module-wide).
#pragma once

#include "engine/report_types.h"
#include "foundation/dates.h"
#include "foundation/status.h"
#include "reports/field_rows.h"

struct List;
struct Portfolio;
struct QueryJob;
struct TextPage;

// 500 for "Normal", 900 for "Bold" (exact, case counting), 400 for anything else and null.
int Report_GetFontWeight(const char* name);

// The names the report option page offers: "Normal", "Bold", then null.
const char* const* Report_GetFontWeightNames();

// Frees every page (TextPage*) of the list and the list, and nulls *pages; nothing for null.
void Report_FreePages(List** pages);

// Page states of a report run (the cursor's lot index once the rows are done).
inline constexpr int kReportStateTotals = -1;
inline constexpr int kReportStateTotalsPlaced = -2;
inline constexpr int kReportStateNotePage = -3;
inline constexpr int kReportStateLastPage = -4;
inline constexpr int kReportStateDone = -5;

// What the report adds up across its pages.
struct ReportTotals {
    double value = 0;
    double accrual = 0;
    double income = 0;
    double irs_value = 0;
    double irs_accrual = 0;
};

// The pages of the job into *pages (a new list, the caller's even on failure): report types 16
// and 17 are the research report (reports/report_research.h). 0; -202 for any type outside
// 0 to 5, 16 and 17 (no pages); or the error of a page.
[[nodiscard]] StatusCode Report_Generate(List** pages, QueryJob* job);

// One page of the report in *page (null when the page is dropped: the last page without an
// extra disclaimer) from the state in *cursor on, which it moves on. page_index counts from 0.
// 0; -202 when called in state -2 or with a null argument; -100 when memory runs out; -2 with
// a message when the page keeps no line for lot rows under its head and headings.
[[nodiscard]] StatusCode Report_BuildPage(TextPage** page, Portfolio* portfolio, ReportType type,
                                          FieldRowCursor* cursor, int page_index,
                                          const char* driver, DateSerial date1, DateSerial date2,
                                          ReportTotals* totals);
