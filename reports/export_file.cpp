/*
 * Exports a portfolio to a file in a chosen format and supplies the text and number formatting for
 * XML and fixed-width output. Export_WriteFile checks its arguments and the account, then Dispatch
 * refuses unsupported pairs of format and report before the target is touched. Workbooks are
 * written straight to a temporary file, while the other formats are built in memory first; both
 * reach the target by a final commit. The status that comes back decides whether usage is
 * reported, and Export_FailureText turns a status into a message.
 */
#include "reports/export_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "comm/news.h"
#include "engine/calc.h"
#include "engine/portfolio.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "platform/core/atomic_file.h"
#include "reports/exchange_types.h"
#include "reports/export_text.h"
#include "reports/export_xlsx.h"
#include "reports/export_xml.h"
#include "reports/report_gate.h"
#include "reports/report_names.h"

namespace {

// These codes are row positions in the kExportTypes table, as are the case labels in
// Export_AcceptsReport; they have to change together with it.
constexpr int kTypeMerrillLynch = 10;
constexpr int kTypeXmlReport = 18;
constexpr int kTypeXmlForeign = 19;
constexpr int kTypeEpscom = 101;

bool Known(int type) {
    // The gap from 20 to 99 is refused. Code 101 passes here and is turned away in Dispatch.
    return (type >= 0 && type < kExportTypeCount) || (type >= 100 && type <= 103);
}

bool AnyOf(ReportType r, std::initializer_list<int> types) {
    for (int t : types) {
        if (t == static_cast<int>(r)) return true;
    }
    return false;
}

// Merrill Lynch files carry the account on every line; without one the file is useless.
bool MissingAccount(int type, const Portfolio& p) {
    // An empty account stops the export only for this format and only while both settings are on.
    return type == kTypeMerrillLynch &&
           Setting_GetBool("Export.Merrill Lynch", "Require Account") &&
           Setting_GetBool("Input", "General Show") && p.account[0] == '\0';
}

// Starts replacing the target (a link is followed, a replaced file keeps its mode): a target
// that is no regular file cannot be replaced, a folder without room for the temporary file
// cannot be written at all.
StatusCode OpenReplacement(plat::AtomicFile* file, const char* path) {
    if (file->Open(path, 0666)) return kStatusOk;
    // These two errors leave a message for the user and give kStatusAppError. Any other failure is
    // only logged and gives kStatusSystemError, which makes Export_WriteFile return without a
    // usage report.
    if (errno == EISDIR || errno == EINVAL) {
        Status_SetMessage("Could not replace %s: %s", path, std::strerror(errno));
        return kStatusAppError;
    }
    Log_Write(3, "EXPORT: File open failed");
    return kStatusSystemError;
}

StatusCode CommitReplacement(plat::AtomicFile* file, const char* path) {
    if (file->Commit()) return kStatusOk;
    Status_SetMessage("Could not replace %s: %s", path, std::strerror(errno));
    return kStatusAppError;
}

// Puts what write leaves in the temporary file in the target's place; a write that fails or
// refuses leaves the target as it was.
StatusCode ReplaceTarget(const char* path, const std::function<StatusCode(const char*)>& write) {
    plat::AtomicFile file;
    StatusCode status = OpenReplacement(&file, path);
    // The writer gets the temporary path, never the real one. Each step runs only if the one
    // before it succeeded, so a failed write never reaches the commit.
    if (status == kStatusOk) status = write(file.TempPath().c_str());
    if (status == kStatusOk) status = CommitReplacement(&file, path);
    return status;
}

StatusCode WriteText(const char* path, Portfolio* p, int type, ReportType report_type,
                     const char* extra, char* skipped, int skipped_size) {
    std::string text;
    if (type == kTypeXmlReport || type == kTypeXmlForeign) {
        // The last argument is what separates the two XML formats: 1 for code 18, 0 for code 19.
        // Neither uses extra or the skipped buffer, which stays as the caller left it.
        const StatusCode status =
            Export_WriteXmlReport(&text, p, report_type, nullptr, type == kTypeXmlReport ? 1 : 0);
        if (status != kStatusOk) return status;
    } else {
        const ExportTextJob job{p, report_type, path, extra, skipped, skipped_size};
        const StatusCode status = Export_WriteText(type, job, &text);
        if (status != kStatusOk) return status;
    }
    // The file is opened only once the whole text exists, so a writer that refuses leaves nothing
    // to undo on disk.
    plat::AtomicFile file;
    const StatusCode opened = OpenReplacement(&file, path);
    if (opened != kStatusOk) return opened;
    if (!file.Write(text)) {
        Status_SetMessage("Could not write %s: %s", path, std::strerror(errno));
        return kStatusAppError;
    }
    return CommitReplacement(&file, path);
}

StatusCode Dispatch(const char* path, Portfolio* p, int type, ReportType report_type,
                    const char* extra, char* skipped, int skipped_size) {
    // kStatusBadArgument is the status Export_FailureText words as an unsupported combination.
    if (!Known(type) || type == kTypeEpscom || !Export_AcceptsReport(type, report_type)) {
        return kStatusBadArgument;
    }
    // Without the appraisal date every lot would come out empty: refused before the target is
    // touched, as the report itself is.
    DateSerial date1 = 0;
    DateSerial date2 = 0;
    // When Report_GetDates answers a negative value the date check is skipped and the export goes
    // on.
    if (report_type == kReportAppraisal && Report_GetDates(&date1, &date2, report_type, p) >= 0) {
        const StatusCode dates = Report_CheckAppraisalDate(report_type, date1, date2);
        if (dates != kStatusOk) return dates;
    }
    if (type == kExportXlsx || type == kExportXlsxSimple) {
        const int full = type == kExportXlsx ? 1 : 0;
        return ReplaceTarget(
            path, [&](const char* temp) { return Export_WriteXlsx(temp, p, report_type, full); });
    }
    return WriteText(path, p, type, report_type, extra, skipped, skipped_size);
}

}  // namespace

bool Export_AcceptsReport(int type, ReportType r) {
    // The range test relies on the order of the ReportType values: a type added between these two
    // is accepted by the XLSX and XML formats at once.
    const bool main_types = r >= kReportDeath && r <= kReportDeathClose;
    switch (type) {
        case 0:
        case 2:
        case 7:
        case 12:
        case 15:
            return AnyOf(r, {0, 1});
        case 1:
        case 14:
            return AnyOf(r, {0});
        case 3:
        case 17:
        case 100:
            // Every report type passes for these codes, but a writer may still refuse:
            // Export_WriteCsv rejects types outside the range tested above.
            return true;
        case 4:
        case 5:
        case 18:
        case 19:
            return main_types;
        case 6:
        case 8:
        case 102:
        case 103:
            return AnyOf(r, {0, 1, 3});
        case 9:
        case 13:
        case 16:
            return AnyOf(r, {3});
        case 10:
            return AnyOf(r, {0, 2});
        case 11:
            return AnyOf(r, {0, 3});
        default:
            return false;
    }
}

std::string Export_FailureText(StatusCode status, ReportType report_type, int export_type) {
    if (status == kStatusBadArgument) {
        const char* title = Report_GetTitle(report_type);
        const char* name = Export_GetTypeName(export_type);
        return Str_Format("Exporting %ss to %s is not supported!", title ? title : "",
                          name ? name : "");
    }
    return Str_Format("Could not export portfolio! %s!", Status_GetText(status));
}

StatusCode Export_WriteFile(const char* path, Portfolio* portfolio, int export_type,
                            ReportType report_type, const char* extra, const char* method,
                            char* skipped, int skipped_size) {
    Log_Write(3, "EXPORT: File (%s), type (%d), report (%d), method (%s)", path ? path : "",
              export_type, static_cast<int>(report_type), method ? method : "");
    if (!path || !*path || !portfolio) return kStatusBadArgument;
    // This comes before Dispatch, so a missing account is reported even when the report type would
    // be refused as well.
    if (MissingAccount(export_type, *portfolio)) {
        Log_Write(3, "EXPORT: Missing account number");
        Status_SetMessage("An account number is required");
        return kStatusAppError;
    }
    const StatusCode status =
        Dispatch(path, portfolio, export_type, report_type, extra, skipped, skipped_size);
    if (status == kStatusSystemError) return status;  // no file: nothing to report
    // Refused and failed exports are reported too, with their status; the early returns above are
    // not.
    if (Usage_IsAllowed()) {
        (void)Usage_Report("export", status, "%s",
                           Usage_ExportElement(Export_GetTypeName(export_type),
                                               Report_GetTypeName(report_type), extra, method)
                               .c_str());
    }
    Log_Write(3, "EXPORT: Done (%d)", status);
    return status;
}

const char* Export_XmlEscape(const char* text) {
    // The result lives in one buffer per thread and is overwritten by the next call there, so copy
    // it before calling again. The text passed in must not be an earlier result, because the
    // buffer is cleared before the text is read.
    thread_local std::string out;
    out.clear();
    for (const char* s = text ? text : ""; *s; ++s) {
        const char c = *s;
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '"') {
            // Escaping the double quote lets the result stand inside a double-quoted attribute;
            // "'" and ">" pass unchanged.
            out += "&quot;";
        } else {
            out += c;
        }
    }
    return out.c_str();
}

std::string Export_XmlText(const char* ansi) {
    std::string kept;
    for (const char* s = ansi ? ansi : ""; *s; ++s) {
        const auto byte = static_cast<unsigned char>(*s);
        // XML 1.0 allows no control characters below 0x20 except tab, line feed and carriage
        // return, not even escaped, so the others are dropped.
        if (byte < 0x20 && *s != '\t' && *s != '\n' && *s != '\r') continue;
        kept += *s;
    }
    return Export_XmlEscape(Text_AnsiToUtf8(kept.c_str()));
}

// Appends one element per dividend. Attributes without a value are left out, while the amount is
// written even when it is zero; the total appears only on request.
void Export_XmlDividends(std::string* out, const std::vector<DivItem>& dividends, bool with_total) {
    if (!out) return;
    const auto attribute = [out](const char* name, const std::string& value) {
        *out += ' ';
        *out += name;
        *out += "=\"";
        *out += value;
        *out += '"';
    };
    for (const DivItem& d : dividends) {
        *out += "      <dividend";
        if (d.ex_date) attribute("ex-date", Date_Format(d.ex_date, kDateYyyymmdd));
        if (d.record_date) attribute("record-date", Date_Format(d.record_date, kDateYyyymmdd));
        if (d.pay_date) attribute("pay-date", Date_Format(d.pay_date, kDateYyyymmdd));
        attribute("dividend", Export_XmlNumber(d.amount));
        const char* iso = Currency_GetIso(d.currency, "");
        // The currency needs both a nonzero code and a known ISO text; the rate below is decided
        // separately.
        if (d.currency != 0 && iso && *iso) attribute("currency", Export_XmlEscape(iso));
        if (d.ratio != 0) attribute("currency-rate", Export_XmlNumber(d.ratio));
        if (d.note[0]) attribute("note", Export_XmlText(d.note));
        if (with_total) attribute("total", Export_XmlNumber(d.value));
        *out += " />\r\n";
    }
}

std::string Export_XmlNumber(double value) {
    if (!std::isfinite(value)) return "0";
    const double magnitude = std::fabs(value);
    const int whole = magnitude < 1 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    // Keeps about 15 significant digits, as many as a double reliably holds, with at most 11
    // decimals: 123456.789 has 6 whole digits, so it gets 9 places and is trimmed back to
    // "123456.789".
    const int places = std::max(0, std::min(11, 15 - whole));
    char text[kNumTextMax];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    std::string out = text;
    // Without a point the zeros belong to the whole number: 1e16 has no decimals and must not be
    // trimmed to "1".
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    // A tiny negative value such as -1e-13 rounds to "-0.00000000000" and is trimmed to "-0".
    if (out == "-0") out = "0";
    return out;
}

// Fills exactly width characters plus the terminator, with as many decimals as fit, or with "#"
// when the number does not fit. Null means the buffer or width was unusable and nothing was
// written.
char* Export_FormatFixed(char* buffer, int size, int width, double value) {
    if (!buffer || size <= 0 || width < 1 || width > size - 1) return nullptr;
    const auto hashes = [&] {
        std::memset(buffer, '#', static_cast<size_t>(width));
        buffer[width] = '\0';
        return buffer;
    };
    // The negated comparison also catches NaN, which fails every comparison. The 1e30 limit keeps
    // the 50-decimal text within the 128-byte buffer.
    if (width > 30 || !(std::fabs(value) <= 1e30)) return hashes();
    char wide[128];
    std::snprintf(wide, sizeof wide, "%.50f", value);
    const char* point = std::strchr(wide, '.');
    // Counts the characters before the point, a minus sign included.
    const int count = point ? static_cast<int>(point - wide) : static_cast<int>(std::strlen(wide));
    if (count > width) return hashes();
    // One place is kept for the point: 1234.5 in width 8 gets 3 decimals, "1234.500". With room
    // for the point alone, no decimals are used and the left-aligned format pads with a space.
    int decimals = count < width - 1 ? width - count - 1 : 0;
    for (; decimals >= 0; --decimals) {
        char field[128];
        const int n = std::snprintf(field, sizeof field, "%-*.*f", width, decimals, value);
        // Rounding can add a whole digit, so fewer decimals are tried until the length fits:
        // 999.9996 in width 7 gives "1000.000", one too long, then "1000.00".
        if (n == width) {
            std::memcpy(buffer, field, static_cast<size_t>(width) + 1);
            return buffer;
        }
    }
    // Rounding carried into a digit the field has no room for.
    return hashes();
}
