// The readers of the import formats behind Import_ReadFile, and what they share: the line
// reader, the identifier and shares rules and the lot maximum.
#pragma once

#include <cstdio>

#include "engine/report_types.h"
#include "foundation/status.h"
#include "reports/import_file.h"

struct Portfolio;
struct PortLot;

// Reads a file one line at a time: the line without its line end and trailing CR, cut to
// kImportLineMax characters (the rest of a long line is dropped, never read as a line).
class ImportLines {
public:
    explicit ImportLines(std::FILE* file) : file_(file) {}
    ~ImportLines();
    ImportLines(const ImportLines&) = delete;
    ImportLines& operator=(const ImportLines&) = delete;

    // The next line, writable until the next call; null at the end of the file.
    char* Next();

private:
    std::FILE* file_;
    char* raw_ = nullptr;
    std::size_t raw_size_ = 0;
    char line_[kImportLineMax + 1] = {};
};

// What a reader works on.
struct ImportJob {
    ImportLines* lines;
    const char* path;    // the import file
    const char* estate;  // the estate chosen from the scan
    Portfolio* portfolio;
    ReportType* report_type;  // may be null
    int next_number = 1;      // the number of the next lot: above every lot already there
    int maximum = 1000;       // "Input"/"Portfolio Maximum"
};

// An identifier text as the readers store it: upper-cased, trailing blanks removed, normalised;
// with_check_digit a CUSIP or ISIN base gets its check digit. A buffer of the calling
// thread, valid until its next call.
const char* Import_MakeIdentifier(const char* text, bool with_check_digit);

// Appends a lot with the next number: -2 "Too many identifiers to import into the grid" when
// that number would pass the maximum (nothing appended). *added (when not null) receives the
// lot, which the portfolio owns.
[[nodiscard]] StatusCode Import_AddLot(ImportJob* job, const char* identifier, const char* shares,
                                       PortLot** added = nullptr);

// Runs the reader of the code; -202 for a code without one.
[[nodiscard]] StatusCode Import_RunReader(ImportJob* job, int code);
