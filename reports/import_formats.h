// The readers of the import formats behind Import_ReadFile, and what they share: the line
// reader, the identifier and shares rules and the lot maximum.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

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

    // Marks the line (a number Next gave) as counted by a reader; false when it was already.
    bool MarkCounted(int number);
    // Reads the lines no reader read, then adds every line no reader counted to the blank lines
    // or, when it holds text, to the format's own lines that are no holdings.
    void CountRest(ImportCounts* counts);

private:
    enum : char { kText = 0, kBlank = 1, kCounted = 2 };
    std::vector<char> state_;  // per line, from line 1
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
    ImportCounts counts;      // every line counted once, the skipped and refused ones listed
    // The line a holding read over two lines counts on, and is listed by, when not the current
    // one (0: the current line).
    int holding_line = 0;
    std::string holding_start;
};

// An identifier text as the readers store it: upper-cased, trailing blanks removed, normalised;
// with_check_digit a CUSIP or ISIN base gets its check digit. A buffer of the calling
// thread, valid until its next call.
const char* Import_MakeIdentifier(const char* text, bool with_check_digit);

// Counts the current line (or job->holding_line) as skipped: a line where the format has a
// holding that gives none. Listed in the counts and named in the debug log with the reason.
void Import_SkipLine(ImportJob* job, const char* reason);

// Counts the current line (or job->holding_line) as a refused holding: listed with the reason.
void Import_RefuseLine(ImportJob* job, const char* reason);

// Counts the current line (or job->holding_line) as a holding taken.
void Import_CountHolding(ImportJob* job);

// Lists the line (number and first characters) as a holding whose shares line never came: its
// lot keeps 1 share.
void Import_NoSharesLine(ImportJob* job, int number, const std::string& start);

// Whether the identifier field (as written in the file) is a report line's rather than a
// holding's: a report word ("Page", "Total", "Grand Total", "Subtotal", "CUSIP", "Symbol",
// "Shares", "Quantity", "Description", any case) or more than one identifier (words after it,
// unless the whole is an option symbol, or a comma).
bool Import_IsReportText(const std::string& identifier_field);

// Whether the shares field (as written) holds text but no digit: a word, not a number.
bool Import_IsWordShares(const std::string& shares_field);

// Whether a line with these fields (as written in the file) may be a holding: not when its
// identifier field is report text or its shares field a word. When not, the line is counted as
// skipped. Every reader asks this before it takes a line's holding.
bool Import_IsHoldingLine(ImportJob* job, const std::string& identifier_field,
                          const std::string& shares_field);

// The shares field index (from 0) of the line split by the delimiter; a number is followed by
// the next field after a blank when that one is a fraction ("12 1/2"), so the shares rule
// refuses the holding rather than read 12.
std::string Import_SharesField(char* line, int index, int delimiter);

// Whether the identifier and the shares text (Import_ExactShares) make a holding of the current
// line. A line of a binary file, an empty identifier (unless allow_empty) or shares without a
// digit are skipped; shares with digits that are no exact number the lot can hold (a fraction,
// too many digits) refuse the holding. On true *shares holds the shares text to store (empty:
// the import makes it 1).
bool Import_TakeHolding(ImportJob* job, const char* identifier, const char* text,
                        std::string* shares, bool allow_empty = false);

// Appends a lot with the next number when the line makes a holding (Import_TakeHolding; else the
// line is counted as skipped or refused and nothing is appended, with 0): -2 "Too many identifiers
// to import into the grid" when that number would pass the maximum (nothing appended). *added (when
// not null) receives the lot, which the portfolio owns, or null.
[[nodiscard]] StatusCode Import_AddLot(ImportJob* job, const char* identifier, const char* shares,
                                       PortLot** added = nullptr, bool allow_empty = false);

// What the identifier field (as written) of a line of a two-line holding format does: 1 starts a
// lot (a valid identifier), -1 is a report line (counted as skipped), 0 neither.
int Import_StartsLot(ImportJob* job, const std::string& identifier_field);

// The lot of a holding read over two lines (SEI Holdings, Trustware 11/98a): opened at its
// identifier line, closed by its shares line, or without shares (1 share, listed) when the next
// identifier line or the end of the file comes first. Counts and listings go to the identifier
// line.
class ImportOpenLot {
public:
    bool Active() const { return line_ > 0; }
    void Open(ImportJob* job, const std::string& identifier);
    // The lot with the shares field as written (a word skips the holding); Import_AddLot's status.
    [[nodiscard]] StatusCode Close(ImportJob* job, const std::string& shares);
    // The open lot, if any, with 1 share, listed; Import_AddLot's status.
    [[nodiscard]] StatusCode CloseWithoutShares(ImportJob* job);

private:
    std::string identifier_;
    std::string start_;
    int line_ = 0;
};

// Codes kImportCusipShares and kImportNcas: identifier, shares; invalid identifiers skipped.
[[nodiscard]] StatusCode Import_ReadCommaFields(ImportJob* job);

// Code kImportFidelity: the lines of the chosen estate, from its "******" line up to its "Total"
// line.
[[nodiscard]] StatusCode Import_ReadFidelity(ImportJob* job);
