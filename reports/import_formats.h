// The readers of the import formats behind Import_ReadFile, and what they share: the line
// reader, the identifier and shares rules and the lot maximum.
#pragma once

#include <cstdio>
#include <string>

#include "engine/report_types.h"
#include "foundation/status.h"
#include "reports/import_file.h"

struct Portfolio;
struct PortLot;

// Reads a file one line at a time: the line without its line end and trailing CR, cut to
// kImportLineMax characters (the rest of a long line is dropped, never read as a line). A UTF-8
// byte-order mark at the start of the file is no part of its first line.
class ImportLines {
public:
    explicit ImportLines(std::FILE* file) : file_(file) {}
    ~ImportLines();
    ImportLines(const ImportLines&) = delete;
    ImportLines& operator=(const ImportLines&) = delete;

    // The next line, writable until the next call; null at the end of the file.
    char* Next();
    // The number (from 1) of the line Next returned last; 0 before the first.
    int Number() const { return number_; }
    // The last line's first characters as read (before a reader changed it), for log lines.
    const char* Start() const { return start_; }
    // Whether the last line holds bytes no text line has (control characters other than tab,
    // vertical tab, form feed and the DOS end-of-file mark): a line of a binary file.
    bool Binary() const { return binary_; }

private:
    std::FILE* file_;
    char* raw_ = nullptr;
    std::size_t raw_size_ = 0;
    int number_ = 0;
    bool binary_ = false;
    char start_[41] = {};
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
    ImportCounts counts;      // holdings taken and lines skipped
};

// An identifier text as the readers store it: upper-cased, trailing blanks removed, normalised;
// with_check_digit a CUSIP or ISIN base gets its check digit. A buffer of the calling
// thread, valid until its next call.
const char* Import_MakeIdentifier(const char* text, bool with_check_digit);

// Counts the current line as skipped: a line where the format has a holding that gives none.
// The debug log names the line (number and first characters) and the reason.
void Import_SkipLine(ImportJob* job, const char* reason);

// Whether the identifier and the shares text (Import_ExactShares) make a holding of the current
// line; when not, the line is counted as skipped with the reason. A line of a binary file, an
// empty identifier (unless allow_empty) and shares that cannot be held exactly make none. On
// true *shares holds the shares text to store.
bool Import_TakeHolding(ImportJob* job, const char* identifier, const char* text,
                        std::string* shares, bool allow_empty = false);

// Appends a lot with the next number when the line makes a holding (Import_TakeHolding; else the
// line is counted as skipped and nothing is appended, with 0): -2 "Too many identifiers to
// import into the grid" when that number would pass the maximum (nothing appended). *added (when
// not null) receives the lot, which the portfolio owns, or null.
[[nodiscard]] StatusCode Import_AddLot(ImportJob* job, const char* identifier, const char* shares,
                                       PortLot** added = nullptr, bool allow_empty = false);

// Whether the code has a reader (every code of the table but 23 "[Reserved]").
bool Import_HasReader(int code);

// Runs the reader of the code; -202 for a code without one.
[[nodiscard]] StatusCode Import_RunReader(ImportJob* job, int code);
