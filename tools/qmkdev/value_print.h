// The LOT and TOTAL lines of qmkdev value and qmkdev eval: each lot valued from the security
// records and rates stored in the portfolio, with the settings installed.
#pragma once

#include <string>

#include "engine/report_types.h"

struct Portfolio;

// Prints "LOT<TAB>number<TAB>identifier<TAB>value<TAB>accrual<TAB>info" per lot and
// "TOTAL<TAB>value<TAB>accrual" for report type 0 to 6. False (and *error) when the portfolio
// has no date for the type.
bool Qmkdev_PrintValues(Portfolio* portfolio, ReportType type, std::string* error);
