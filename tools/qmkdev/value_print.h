// The LOT and TOTAL lines of qmkdev value and qmkdev eval: each lot valued from the security
// records and rates stored in the portfolio, with the settings installed.
#pragma once

#include <string>

#include "engine/report_types.h"
#include "foundation/dates.h"

struct Portfolio;

struct QmkdevValueOptions {
    // After each LOT line "NOTE<TAB>lot<TAB>text" per split note and note of the lot (split
    // notes first) and "INCOME<TAB>lot<TAB>amount" when its income is not 0.
    bool notes = false;
    // The run's second date instead of the one the portfolio gives the type (0: derived).
    DateSerial date2 = 0;
    // The format name handed to the row builder, as an export hands its type name (null: the
    // printed report's).
    const char* format_name = nullptr;
};

// Prints "LOT<TAB>number<TAB>identifier<TAB>value<TAB>accrual<TAB>info" per lot and
// "TOTAL<TAB>value<TAB>accrual" for report type 0 to 6, the dates by the running program's
// rule. False (and *error) when the portfolio has no date for the type.
bool Qmkdev_PrintValues(Portfolio* portfolio, ReportType type, std::string* error,
                        const QmkdevValueOptions& options = {});
