// Filling a field row from a computed valuation context: which context value goes into which
// field, and in which form (a number through the field's format, money, shares, a date).
//
// Money texts are Field_FormatNumber "%.2f" of the amount plus 1e-10 with the row's thousands
// flag; dates are Field_DefaultFormat with layout 4 as default; empty texts are not written.
// Threads: no shared state.
#pragma once

#include <string>

#include "reports/field_template.h"

// The two currency notes of a computed context: the value note ("Curr.Text.Valu") and the
// accrual note ("Curr.Text.Accl"); either may be "".
struct CurrencyNotes {
    std::string value;
    std::string accrual;
};

// The currency notes of the context, as every report and export writes them. Empty notes for
// null.
CurrencyNotes Export_CurrencyNotes(const CalcContext* context);

// Writes the fields of the row from the context, formats from the format name (null or "":
// "Format.Default"). report_type decides the accrual line and the comparison columns. 0; -202
// for a null row or context.
[[nodiscard]] StatusCode Field_FillRow(FieldRow* row, const CalcContext* context,
                                       const char* format_name);
