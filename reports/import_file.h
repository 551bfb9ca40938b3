// The import dispatcher: the estate names an import file holds, and one estate read from it into
// a portfolio by the reader of its format, with the shares made numbers and a usage report.
//
// Import codes and their names are in reports/exchange_types.h. Lines are read whole; the first
// kImportLineMax characters are kept (a longer line never becomes a second one) after a trailing
// CR is removed; a UTF-8 byte-order mark at the start of the file is skipped. Only a regular file
// is read: a folder gives -1 (errno EISDIR), a pipe or a device -2 "'<path>' is not a regular
// file", never a wait.
// Results: 0, -1 when the file cannot be opened, -202 for a code without a reader, -2 with a
// stored message for the rest.
#pragma once

#include <string>
#include <vector>

#include "engine/report_types.h"
#include "foundation/status.h"

struct List;
struct Portfolio;

inline constexpr int kImportLineMax = 1024;
// Longest text Import_GetField returns.
inline constexpr int kImportFieldMax = 255;

// "Import"/"Field Delimiter" codes, in the order of Import_GetDelimiterNames.
enum ImportDelimiter : int {
    kImportComma = 0,
    kImportTab = 1,
    kImportBlank = 2,
    kImportCommaOrBlank = 3,
};

// Field index (from 0) of the line after its trailing blanks are removed in place. Separators
// outside double quotes end a field (two in a row give an empty one); a double quote toggles
// quoting and is dropped. "" past the last field. A buffer of the calling thread, valid until
// its next call, holding at most kImportFieldMax characters.
const char* Import_GetField(char* line, int index, int delimiter);

// At most length characters (at most kImportLineMax) from position start (from 0); "" when the
// line is shorter than start. A buffer of the calling thread, valid until its next call.
const char* Import_GetColumn(const char* line, int start, int length);

// The estate names of the file in *list (texts owned by the list, each once, in file order):
// Fidelity the "******" lines' names, Key Trust, Northern Unitrust, U.S. Bank and NBD the names
// of their lines, every other code the file's title. An empty list gives -2 "Nothing found to
// import"; on any failure *list is null.
[[nodiscard]] StatusCode Import_ScanFile(const char* path, int code, List** list);

// One line of an import file that gave no holding, or a holding with a note, for the user.
enum class ImportLineKind : int {
    kSkipped = 0,   // no holding: a page heading, total, column heading or letter line
    kRefused = 1,   // a holding whose shares the lot cannot hold (a fraction, too many digits)
    kNoShares = 2,  // a holding whose shares line never came: it keeps 1 share
};
struct ImportLine {
    int number = 0;     // from 1
    std::string start;  // the first characters, printable
    std::string reason;
    ImportLineKind kind = ImportLineKind::kSkipped;
};

// What one import read, each line of the file counted once: the holdings it took (lots added or
// updated); the lines its format says are no holdings (headers, shares lines, other estates'
// lines, trailers: counted only); the lines skipped as no holding (report lines) and the
// holdings refused (each listed in lines, in file order, and named in the debug log); blank
// lines.
struct ImportCounts {
    int holdings = 0;
    int not_holdings = 0;
    int skipped = 0;
    int refused = 0;
    int blank = 0;
    std::vector<ImportLine> lines;
};

// The listed lines for a message: one "Line N: START (REASON)" per line, the first ten, then
// "... and N more lines", each ended by "\r". "" when none is listed.
std::string Import_ListLines(const ImportCounts& counts);

// What the user is told after an import that succeeded: "" when every holding line gave its
// holding; else "N holdings imported." and, when lines are listed, "Lines to check:" and the
// listed lines (a file without any holding says "0 holdings imported.").
std::string Import_Note(const ImportCounts& counts);

// Reads the estate (null: the file's title) of the file into the portfolio: names it in the
// portfolio folder after the estate (Import_NamePortfolio), runs the reader of the code, makes
// every lot's shares a number (0 or empty: 1) and, when method is not null and
// usage reports are allowed, reports the import. The reader's status; lots read before a failure
// stay. *report_type (may be null) receives the report type an ONESOURCE file names; *counts
// (may be null) the counts of its lines. A file that lacks the first line its
// format begins with gives -2 "'<path>' is empty or lacks the first line of a <format> file"; one
// whose every holding line was skipped -2 "'<path>' is no <format> file: none of its lines is a
// holding". A file without any holding line reads as 0 holdings (the caller tells the user).
[[nodiscard]] StatusCode Import_ReadFile(const char* path, const char* estate, int code,
                                         const char* method, Portfolio* portfolio,
                                         ReportType* report_type, ImportCounts* counts = nullptr);

// Sets the portfolio's path to the portfolio folder + the name as one safe file name + "." +
// the document extension, so no name leaves the folder. -2 when the path would be too long.
[[nodiscard]] StatusCode Import_NamePortfolio(Portfolio* portfolio, const char* name);

// The path itself when no file has it, else the first free "<folder>/<title> (n).<extension>"
// from n = 2, so an import never writes over an existing portfolio.
const char* Import_FreePath(const char* path);

// One Fidelity line split at its first three commas outside double quotes (trailing blanks
// removed first), each part without the blanks around it (files written with ", " between the
// parts) and without its quotes. A name, date or
// CUSIP longer than its field is left empty; the shares are kept whole for the shares rule.
struct FidelityLine {
    char name[25];
    char date[11];
    char cusip[10];
    char shares[128];
    char cusip_part[128];  // the CUSIP part as written, whatever its length
    bool cusip_given;      // the CUSIP part is not empty (it may be too long to keep)
};
// false for a line without three commas or with a part longer than 127 characters.
bool Import_ParseFidelityLine(const char* line, FidelityLine* out);
