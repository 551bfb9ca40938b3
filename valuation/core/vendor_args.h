// The vendor words of the estate program's command line and the exchange they ask for.
//
// Another program starts tolvane32 with a vendor word and that vendor's arguments:
//     LACKNER input output            FASTER type file        PNC input output
//     NCAS type yyyymmdd input output FETCOM type file        WZANE file output
// The command-line object feeds every plain word to VendorArgs_Take; qmkdev does the same.
// VendorArgs_Run then runs the import and the export on the vendor workers, as the program's
// switch step does.
#pragma once

#include <string>

#include "engine/report_types.h"
#include "foundation/dates.h"
#include "foundation/status.h"
#include "reports/vendor_exchange.h"

struct VendorArgs {
    int vendor = kVendorNone;  // VendorCode
    DateSerial date = 0;       // 0: the file's dates stand
    // Until a type word sets it: the date of death, also for the vendors whose word sets none.
    ReportType report_type = kReportDeath;
    std::string input;
    std::string output;
    int state = 0;  // 0: expecting a vendor word; else the vendor's next argument (1 to 5)
    // The first word the exchange refuses ("Invalid date: %s", a path over the capacity): the
    // run then ends with -2 and this text before anything is imported.
    std::string error;
};

// Takes one plain word: an argument of the current vendor, or a vendor word (any case) that
// starts a new vendor. False for a word the grammar does not consume (the file to open).
bool VendorArgs_Take(VendorArgs* args, const std::string& word);

// What a run of the exchange gave.
struct VendorRunResult {
    StatusCode status = kStatusOk;
    std::string text;       // the status text of a failure
    std::string portfolio;  // the path of the saved portfolio; empty when none was saved
    std::string note;       // of a run that answered without keeping its portfolio
};

// Runs the exchange the arguments name (a vendor must be set): Vendor_Import on the
// vendor-import worker with folder as default folder, then, when it succeeded, Vendor_Export on
// the vendor-export worker with the report type the import left and the Export/"Schedule" text
// ("B" when missing). A refused word gives -2 with its text and imports nothing. The full status
// goes to the debug log.
VendorRunResult VendorArgs_Run(const VendorArgs& args, const std::string& folder);
