// What the text export writers share: the walk over an evaluated portfolio's field rows, the
// forms their numbers and dates take, and the treatment of quotes inside quoted fields.
//
// Every text is appended to a std::string the caller owns; line ends are "\r\n" (the files of
// the receiving programs are Windows text files). Texts stay in code page 1252.
// Threads: one export at a time (reports/export_file.h); no state of its own.
#pragma once

#include <functional>
#include <string>

#include "engine/calc.h"
#include "engine/report_types.h"
#include "foundation/dates.h"
#include "foundation/status.h"
#include "reports/field_template.h"

struct Portfolio;

inline constexpr char kExportEol[] = "\r\n";

// One row of the walk: the row (never without its context), the lot number, whether the row is
// the first of its lot, and the builder's sub-index after it (positive: more rows of the lot
// follow). lot_index is the position of the row's lot in the walked lot list.
struct ExportRow {
    const FieldRow& row;
    const CalcContext& c;
    int number;
    bool starts_lot;
    int sub_after;
    int lot_index;
};

// What a walk asks for: the writer's format-section name, the report type and its two dates,
// whole lots (one row per lot) or rows with actions, and whether prices are converted.
struct ExportWalk {
    const char* section;
    ReportType type;
    DateSerial date1;
    DateSerial date2;
    bool whole_lots;
    int convert = 1;
};

// Sorts the lots by number, then calls visit for every row the field-row builder gives, without
// thousands separators. Stops at the first
// non-zero status of visit and returns it; -100 when memory runs out; else 0.
[[nodiscard]] StatusCode Export_WalkRows(Portfolio* portfolio, const ExportWalk& walk,
                                         const std::function<StatusCode(const ExportRow&)>& visit);

// The rows of one lot again, with actions (the lot's own row first), for writers that list a
// lot's inventory under its whole-lot record. Same rules as Export_WalkRows.
[[nodiscard]] StatusCode Export_WalkLotRows(
    Portfolio* portfolio, const ExportWalk& walk, int lot_index,
    const std::function<StatusCode(const ExportRow&)>& visit);

// The number of lots the walk reads: the report lot list when there is one, else all lots.
int Export_LotCount(const Portfolio* portfolio);

// The template expanded against line of the row; "" when it yields nothing.
std::string Export_Expand(const FieldRow& row, const char* templ, int line = 0);

// The most lines any field of the row holds (at least 1): how far a multi-line template runs.
int Export_RowLines(const FieldRow& row);

// The row as templates that put field texts between double quotes read it: itself when no text
// holds a double quote, else a copy in *storage (without context) whose texts have every double
// quote doubled (drop: removed).
const FieldRow& Export_QuoteRow(const FieldRow& row, bool drop, FieldRow* storage);

// Appends an entry to a caller's skipped-lot text (buffer of size bytes, null allowed) as a
// blank, the bullet of code page 1252, a blank, the entry and a carriage return; an entry that
// would not fit is dropped whole.
void Export_NoteSkipped(char* buffer, int size, const std::string& entry);

// The text with every double quote doubled.
std::string Export_DoubleQuotes(const char* text);
// The text cut and padded with blanks to exactly width bytes.
std::string Export_Fit(const char* text, int width);

// Number texts: Num_ToText with places, Num_ToShortText with digits, "%.15g" (every digit a
// reader of "%g" output needs), and Export_FormatFixed with width.
std::string Export_Num(int places, double value);
std::string Export_Short(int digits, double value);
std::string Export_G(double value);
std::string Export_Fixed(int width, double value);

// The date in a DateLayout ("" for no date); the spreadsheet day number of a date (the day
// serial minus 415019), 0 for no date.
std::string Export_Date(DateSerial date, int layout);
long Export_DaySerial(DateSerial date);

// The portfolio file's name without folder and extension, in the code page as every other
// text of an export (a path is UTF-8); "" for none.
std::string Export_FileTitle(const char* path);

// Appends printf output to out.
void Export_Printf(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Security types with a bond's coupon data.
bool Export_IsBond(int sec_type);
