// What the import readers share beyond the line access and the lot maximum (Import_AddLot in
// reports/import_formats.h): the header lines of the custom formats, the dates of the import
// boundary, the file name a file's content gives and the shares text of a number.
//
// Dates read from a file are exact: a month or day out of range is no date (and a log line),
// never carried over into the next month. File names from a file's content go through
// SafeFileName, so the portfolio path never leaves the portfolio folder.
#pragma once

#include <string>

#include "foundation/dates.h"
#include "foundation/status.h"

struct ImportJob;
struct Portfolio;

// The date the text gives in a Date_Parse layout; 0 for none. A month or day out of range gives
// 0 and a log line naming the file's text.
DateSerial Import_ParseDate(const char* text, int layout);

// The path becomes the folder + the name as one safe file name + "." + the document extension.
// -2 with a message when the path would be too long (path unchanged).
[[nodiscard]] StatusCode Import_PlacePortfolio(Portfolio* portfolio, const char* folder,
                                               const char* name);

// The path becomes the folder of the current path + the name as one safe file name + "." + the
// document extension. -2 with a message when the path would be too long (path unchanged).
[[nodiscard]] StatusCode Import_SetFileName(Portfolio* portfolio, const char* name);

// The text without trailing blanks.
std::string Import_TrimRight(std::string text);

// The text with every character of the set removed.
std::string Import_Remove(const char* text, const char* set);

// The shares text of a file's text: commas and blanks removed (Import_AddLot makes it exact).
std::string Import_MakeShares(const char* text);

// The shares text to store for a file's shares text, exactly the file's number: commas and
// blanks removed, a plus sign, leading zeros and a fraction's trailing zeros dropped ("0100.50"
// is "100.5"); an exponent written out. "" when the text is empty or no number (the import
// then makes the shares 1). false when the number does not fit the lot's shares field exactly
// (more than kPortSharesMax characters): the line then gives no lot, rather than another number.
// *is_number (when given) tells whether the text is a number.
bool Import_ExactShares(const char* text, std::string* shares, bool* is_number = nullptr);

// The number text times 100, exactly (the point moved two places); "" for no number.
std::string Import_TimesHundred(const std::string& text);

// A number text with the given implied decimals: blanks around it removed, and when it has no
// point and decimals is above 0, a point placed before its last decimals digits (zeros put in
// front of a shorter text: "12" with 2 decimals is "0.12").
std::string Import_ImpliedDecimals(const char* text, int decimals);

// true for a non-empty text of digits and points only.
bool Import_IsDigitsAndPoints(const std::string& text);

// true for a non-empty identifier that Ident_Validate takes: the readers skip every other one.
bool Import_IsValidIdentifier(const std::string& identifier);

// "Import"/"Header" codes, in the order of Import_GetHeaderNames.
enum ImportHeader : int {
    kImportHeaderNone = 0,
    kImportHeaderSkip = 1,
    kImportHeaderDateName = 2,
    kImportHeaderFileName = 3,
    kImportHeaderDateFileName = 4,
};

// The header of the custom formats by "Import"/"Header": "None" (or an unknown name) nothing,
// "Skip" one line, "Date & Name", "File & Name", "Date, File & Name". -202 when the header needs
// a line and the file has none.
[[nodiscard]] StatusCode Import_ReadHeader(ImportJob* job);

// One line "DATE NAME": the date of death (m/d/y) before the first blank, the rest (trailing
// blanks removed) the portfolio name; a line without a blank changes nothing. -202 for no line.
[[nodiscard]] StatusCode Import_ReadDateName(ImportJob* job);

// One line "DATE FILE NAME": the date of death (m/d/y) before the first blank, the next word the
// portfolio's file name (Import_SetFileName), the rest after a blank the portfolio name. -202 for
// no line.
[[nodiscard]] StatusCode Import_ReadDateFileName(ImportJob* job);
