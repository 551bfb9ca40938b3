/*
 * Turns the text of import files into what a portfolio stores: dates, shares, a document path and
 * the header fields. Numbers stay text throughout: ParseDecimal takes them apart into digits and
 * the place of the point, and WriteDecimal puts them together again, so nothing is rounded through
 * a double. The header readers take one line from job->lines, split it with SplitAtBlank and fill
 * job->portfolio; Import_ReadHeader picks one of them by a setting. They share the line cursor
 * with the readers of the holdings and so have to run first.
 */
#include "reports/import_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/ident.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "reports/exchange_types.h"
#include "reports/import_formats.h"

namespace {

// The month and day as the text writes them in a layout Date_Parse has read it with; false for
// a layout the readers do not use.
bool MonthAndDay(const char* text, int layout, int* month, int* day) {
    // The fixed layouts are cut at set positions, and substr throws when a start lies past the
    // end. Import_ParseDate therefore asks only about a text that Date_Parse has already read.
    std::string digits = text;
    std::size_t month_at = 0;
    std::size_t day_at = 2;
    switch (layout) {
        case kDateMmddyyyy:
        case kDateMmddyy:
            break;
        // "240315" has its month "03" at 2 and its day "15" at 4.
        case kDateYymmdd:
            month_at = 2;
            day_at = 4;
            break;
        case kDateMmDdYyyy:
            day_at = 3;
            break;
        case kDateYyyyMmDdAny:
            month_at = 5;
            day_at = 8;
            break;
        case kDateMDY: {  // pieces between '/' and '-', blanks dropped
            digits = Import_Remove(text, " \t");
            // For "3/15/2024" the month is "3" and the day comes from "15/2024", where atoi stops
            // at the second separator.
            const std::size_t first = digits.find_first_of("/-");
            if (first == std::string::npos) return false;
            *month = std::atoi(digits.substr(0, first).c_str());
            *day = std::atoi(digits.substr(first + 1).c_str());
            return true;
        }
        // The caller then returns the serial from Date_Parse without comparing it.
        default:
            return false;
    }
    *month = std::atoi(digits.substr(month_at, 2).c_str());
    *day = std::atoi(digits.substr(day_at, 2).c_str());
    return true;
}

}  // namespace

// Checks the date by turning the serial back into parts and comparing them with the month and day
// as written. Were 02/30/2024 read as a day in March, the parts would say month 3 against the
// written 2, and the result is 0.
DateSerial Import_ParseDate(const char* text, int layout) {
    const DateSerial serial = Date_Parse(text, layout);
    int month = 0;
    int day = 0;
    if (serial == 0 || !MonthAndDay(text, layout, &month, &day)) return serial;
    const DateParts* parts = Date_ToParts(serial);
    if (parts->month == month && parts->day == day) return serial;
    Log_Write(3, "IMPORT: Date \"%s\" has a month or day out of range: no date", text);
    return 0;
}

StatusCode Import_PlacePortfolio(Portfolio* portfolio, const char* folder, const char* name) {
    if (!portfolio) return kStatusBadArgument;
    const std::string file_name = SafeFileName(name);
    const char* joined = Path_Join(folder ? folder : "", file_name.c_str());
    const char* full = joined ? Path_AddExtension(joined, Appl_GetFileExtension()) : nullptr;
    // strlen leaves out the terminating zero, so a path exactly as long as the buffer is already
    // too long.
    if (!full || std::strlen(full) >= sizeof portfolio->path) {
        Status_SetMessage("The portfolio name \"%s\" makes a path that is too long",
                          name ? name : "");
        return kStatusAppError;
    }
    // Written last, so that a failure above leaves the current path in place.
    Str_Copy(portfolio->path, full, sizeof portfolio->path);
    return kStatusOk;
}

StatusCode Import_SetFileName(Portfolio* portfolio, const char* name) {
    if (!portfolio) return kStatusBadArgument;
    const std::string folder = Path_GetFolder(portfolio->path);
    return Import_PlacePortfolio(portfolio, folder.c_str(), name);
}

// Blanks only: a tab at the end stays.
std::string Import_TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string Import_Remove(const char* text, const char* set) {
    std::string kept;
    // A null text counts as empty. The loop stops before the terminating zero, which strchr would
    // find in any set.
    for (const char* p = text ? text : ""; *p; ++p)
        if (!std::strchr(set, *p)) kept += *p;
    return kept;
}

// "1,234.5 " becomes "1234.5". Tabs stay here; Import_ExactShares removes them as well.
std::string Import_MakeShares(const char* text) {
    return Import_Remove(text, ", ");
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number as its digits and the place of the point: value = 0.digits * 10^point.
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading zeros, no trailing zeros; empty for zero
    // "12.5" is digits "125" with point 2; "0.001" is digits "1" with point -2.
    long point = 0;
};

// The text as a decimal number: [sign] digits [. digits] [e [sign] digits], at least one digit
// before the exponent. false for any other text.
bool ParseDecimal(const std::string& text, Decimal* out) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) out->negative = text[at++] == '-';
    std::string digits;
    long point = 0;
    bool seen_point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (IsDigit(c)) {
            digits += c;
            if (!seen_point) ++point;
        } else if (c == '.' && !seen_point) {
            seen_point = true;
        } else {
            // An exponent is read next; anything else, a second point included, fails the test for
            // the end of the text below.
            break;
        }
    }
    // ".5" and "5." pass, while "-" and "." have no digit and fail.
    if (digits.empty()) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool minus = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) minus = text[at++] == '-';
        if (at == text.size()) return false;
        // Held at 100000, so that a long run of exponent digits cannot overflow.
        long exponent = 0;
        for (; at < text.size() && IsDigit(text[at]); ++at)
            exponent = std::min(exponent * 10 + (text[at] - '0'), 100000L);
        point += minus ? -exponent : exponent;
    }
    if (at != text.size()) return false;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        // Zero loses its sign here, so "-0.00" is written as "0".
        out->digits.clear();
        out->point = 0;
        out->negative = false;
        return true;
    }
    // Each leading zero dropped moves the point one place: "0100.50" is read as "010050" with
    // point 4 and ends as "1005" with point 3, which is 100.5.
    point -= static_cast<long>(first);
    digits.erase(0, first);
    // The first digit is not zero by now, so one is always found. Zeros at the end do not move the
    // point, which is counted from the front.
    digits.erase(digits.find_last_not_of('0') + 1);
    out->digits = digits;
    out->point = point;
    return true;
}

// The decimal written out ("-12.5", "0.001", "1200"); "" when it would be longer than limit.
std::string WriteDecimal(const Decimal& d, std::size_t limit) {
    if (d.digits.empty()) return "0";
    const long size = static_cast<long>(d.digits.size());
    // The length is worked out before any text is built, so a huge exponent costs no memory.
    // "0.001" has point -2 and size 1: 2 + 2 + 1 = 5 characters. "12.5" has point 2 and size 3: 3
    // + 1 for the point = 4.
    const long width =
        (d.negative ? 1 : 0) +
        (d.point <= 0 ? 2 - d.point + size : std::max(d.point, size) + (size > d.point ? 1 : 0));
    if (width > static_cast<long>(limit)) return "";
    std::string text = d.negative ? "-" : "";
    // The point falls before the digits, behind them or among them. Digits "12" with point 4 get
    // two zeros and become "1200"; "125" with point 2 becomes "12.5".
    if (d.point <= 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-d.point), '0');
        text += d.digits;
    } else if (d.point >= size) {
        text += d.digits;
        text.append(static_cast<std::size_t>(d.point - size), '0');
    } else {
        text += d.digits.substr(0, static_cast<std::size_t>(d.point));
        text += '.';
        text += d.digits.substr(static_cast<std::size_t>(d.point));
    }
    return text;
}

}  // namespace

// The result and *is_number answer different questions: a text that is no number still returns
// true, and false is kept for a number too long to store exactly.
bool Import_ExactShares(const char* text, std::string* shares, bool* is_number) {
    const std::string plain = Import_Remove(text, ", \t");
    Decimal number;
    const bool parsed = ParseDecimal(plain, &number);
    if (is_number) *is_number = parsed;
    if (!parsed) {
        // No number: kept for the log line of the import, which makes it 1.
        *shares = plain.substr(0, kPortSharesMax);
        return true;
    }
    *shares = WriteDecimal(number, kPortSharesMax);
    // Zero is written as "0", so an empty text can only mean that the number was too long.
    return !shares->empty();
}

std::string Import_TimesHundred(const std::string& text) {
    Decimal number;
    if (!ParseDecimal(Import_Remove(text.c_str(), ", \t"), &number)) return "";
    // "0.125" is digits "125" with point 0; point 2 makes it "12.5".
    if (!number.digits.empty()) number.point += 2;
    // A result longer than 64 characters takes the exponent form below, so that "" goes on meaning
    // no number.
    const std::string written = WriteDecimal(number, 64);
    if (!written.empty()) return written;
    // Far too long for a lot: in exponent form, which Import_ExactShares refuses.
    return (number.negative ? "-0." : "0.") + number.digits + "e" + std::to_string(number.point);
}

std::string Import_ImpliedDecimals(const char* text, int decimals) {
    std::string number = Str_Trim(text ? text : "");
    if (decimals <= 0 || number.empty() || number.find('.') != std::string::npos) return number;
    const std::size_t places = static_cast<std::size_t>(decimals);
    // One character more than the decimals is needed, so that a digit stands before the point: "5"
    // with 2 decimals becomes "005" and then "0.05".
    if (number.size() <= places) number.insert(0, places + 1 - number.size(), '0');
    number.insert(number.size() - places, ".");
    return number;
}

// Looks at the characters alone, so "1.2.3" passes too; ParseDecimal is what tells a number.
bool Import_IsDigitsAndPoints(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos;
}

bool Import_IsValidIdentifier(const std::string& identifier) {
    return !identifier.empty() && Ident_Validate(identifier.c_str()) == kStatusOk;
}

namespace {

// The line split at its first blank: the head, and the rest without its leading and trailing
// blanks. false for a line without a blank.
bool SplitAtBlank(const std::string& line, std::string* head, std::string* rest) {
    const std::size_t blank = line.find(' ');
    // Leaves *head and *rest untouched, so a caller that wants the whole text as the head must put
    // it there beforehand, as Import_ReadDateFileName does.
    if (blank == std::string::npos) return false;
    *head = line.substr(0, blank);
    // A run of blanks counts as one separator, and a line with nothing but blanks after its head
    // gives an empty rest.
    const std::size_t start = line.find_first_not_of(' ', blank);
    *rest = start == std::string::npos ? "" : Import_TrimRight(line.substr(start));
    return true;
}

void SetName(Portfolio* portfolio, const std::string& name) {
    Str_Copy(portfolio->name, name.c_str(), sizeof portfolio->name);
}

// "FILE NAME": the file name and the portfolio name; a line without a blank changes nothing.
StatusCode ReadFileName(ImportJob* job) {
    const char* line = job->lines->Next();
    if (!line) return kStatusBadArgument;
    std::string file;
    std::string name;
    if (!SplitAtBlank(line, &file, &name)) return kStatusOk;
    // The portfolio name is set only once the path is accepted, so a failure changes neither.
    const StatusCode status = Import_SetFileName(job->portfolio, file.c_str());
    if (status == kStatusOk) SetName(job->portfolio, name);
    return status;
}

StatusCode SkipLine(ImportJob* job) {
    return job->lines->Next() ? kStatusOk : kStatusBadArgument;
}

}  // namespace

StatusCode Import_ReadDateName(ImportJob* job) {
    const char* line = job->lines->Next();
    if (!line) return kStatusBadArgument;
    std::string date;
    std::string name;
    if (!SplitAtBlank(line, &date, &name)) return kStatusOk;
    // The first word is taken as the date whatever it holds: if it is none, the portfolio's date
    // becomes 0 and the word does not go into the name.
    job->portfolio->date = Import_ParseDate(date.c_str(), kDateMDY);
    SetName(job->portfolio, name);
    return kStatusOk;
}

// Unlike in Import_ReadDateName, a line without a blank is still used, as a date alone.
StatusCode Import_ReadDateFileName(ImportJob* job) {
    const char* line = job->lines->Next();
    if (!line) return kStatusBadArgument;
    std::string date = line;
    std::string rest;
    if (!SplitAtBlank(line, &date, &rest)) date = line;
    job->portfolio->date = Import_ParseDate(date.c_str(), kDateMDY);
    std::string file = rest;
    std::string name;
    // "3/15/2024 smith John Smith" leaves the rest "smith John Smith", which splits into the file
    // "smith" and the name "John Smith". With a single word after the date, that word is the file
    // and the portfolio name stays.
    const bool has_name = SplitAtBlank(rest, &file, &name);
    if (!file.empty()) {
        // When this fails, the date is already set but the name is not.
        const StatusCode status = Import_SetFileName(job->portfolio, file.c_str());
        if (status != kStatusOk) return status;
    }
    if (has_name) SetName(job->portfolio, name);
    return kStatusOk;
}

StatusCode Import_ReadHeader(ImportJob* job) {
    const char* setting = Setting_GetString("Import", "Header");
    const std::string header = setting ? setting : "";
    int code = kImportHeaderNone;
    // The position in this null-ended list is the code, so its order must match ImportHeader.
    const char* const* names = Import_GetHeaderNames();
    for (int n = 0; names[n]; ++n)
        if (header == names[n]) code = n;
    switch (code) {
        case kImportHeaderSkip:
            return SkipLine(job);
        case kImportHeaderDateName:
            return Import_ReadDateName(job);
        case kImportHeaderFileName:
            return ReadFileName(job);
        case kImportHeaderDateFileName:
            return Import_ReadDateFileName(job);
        // No line is taken, so the first line of the file is left for the reader of the holdings.
        default:
            return kStatusOk;
    }
}
