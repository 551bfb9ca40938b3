#include "reports/import_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "comm/news.h"
#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/framework_settings.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "reports/exchange_types.h"
#include "reports/import_banks.h"
#include "reports/import_formats.h"
#include "reports/import_support.h"

namespace {

void TrimRightInPlace(char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}

std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The estate name of one line for the formats that hold several estates; "" for none.
std::string ScanName(char* line, int code) {
    switch (code) {
        case 5: {  // Fidelity: "******NAME" lines other than the totals
            FidelityLine parts;
            if (!Import_ParseFidelityLine(line, &parts)) return "";
            if (std::strncmp(parts.name, "******", 6) != 0 || std::strstr(parts.name, "Total"))
                return "";
            return parts.name + 6;
        }
        case 7:  // Key Trust
            return TrimRight(std::string(line, strnlen(line, 8)));
        case 11:  // Northern Unitrust
            return Import_GetField(line, 0, kImportCommaOrBlank);
        case 21:  // U.S. Bank
            return Import_UsBankName(line);
        case -3: {  // NBD: numbered lines
            if (Num_FromText(Import_GetColumn(line, 0, 9)) == 0) return "";
            if (std::strlen(line) <= 10) return "";
            return TrimRight(Import_GetColumn(line, 11, 32));
        }
        default:
            return "";
    }
}

bool ScansLines(int code) {
    return code == 5 || code == 7 || code == 11 || code == 21 || code == -3;
}

// The shares text as a number: blanks around it and group commas ("1,234") allowed.
bool ReadShares(const char* text, double* value) {
    std::string digits;
    for (const char* p = text; *p; ++p)
        if (*p != ',') digits += *p;
    const std::string trimmed = Str_Trim(digits.c_str());
    if (trimmed.empty()) return false;
    const char* begin = trimmed.c_str();
    const char* end = begin + trimmed.size();
    const auto [stop, error] = std::from_chars(begin, end, *value);
    return error == std::errc() && stop == end && std::isfinite(*value);
}

// Every lot's shares as a number of at most 8 decimals; 0, empty or not a number become 1.
void NormalizeShares(Portfolio* portfolio) {
    for (PortLot* lot : List_Items<PortLot>(portfolio->lots)) {
        double value = 0;
        if (!ReadShares(lot->death.shares, &value)) {
            if (Str_Trim(lot->death.shares)[0] != '\0')
                Log_Write(3, "IMPORT: Lot %d (%s): shares \"%s\" are not a number, 1 used",
                          lot->number, lot->identifier, lot->death.shares);
            value = 1;
        }
        if (value == 0) value = 1;
        // Eight decimals at most, within the field: Num_ToText cuts to its places in
        // characters, so 8 places would cut 123456789 to 12345678.
        const std::string text = Num_ToText(kPortSharesMax, std::round(value * 1e8) / 1e8);
        Str_Copy(lot->death.shares, text.c_str(), sizeof lot->death.shares);
    }
}

const char* UsageTypeName(int code) {
    if (code == 1) return "Fixed";
    if (code == 2) return "Field";
    return Import_GetTypeName(code);
}

}  // namespace

const char* Import_GetField(char* line, int index, int delimiter) {
    thread_local char field[kImportFieldMax + 1];
    field[0] = '\0';
    if (!line) return field;
    TrimRightInPlace(line);
    auto separates = [delimiter](char c) {
        switch (delimiter) {
            case kImportTab:
                return c == '\t';
            case kImportBlank:
                return c == ' ';
            case kImportCommaOrBlank:
                return c == ',' || c == ' ';
            default:
                return c == ',';
        }
    };
    int current = 0;
    int length = 0;
    bool quoted = false;
    for (const char* p = line; *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
        } else if (!quoted && separates(*p)) {
            if (current == index) break;
            ++current;
        } else if (current == index && length < kImportFieldMax) {
            field[length++] = *p;
        }
    }
    field[current == index ? length : 0] = '\0';
    return field;
}

const char* Import_GetColumn(const char* line, int start, int length) {
    thread_local char column[kImportLineMax + 1];
    column[0] = '\0';
    if (!line || start < 0 || length <= 0) return column;
    const std::size_t size = std::strlen(line);
    if (static_cast<std::size_t>(start) >= size) return column;
    const std::size_t take =
        std::min({size - static_cast<std::size_t>(start), static_cast<std::size_t>(length),
                  static_cast<std::size_t>(kImportLineMax)});
    std::memcpy(column, line + start, take);
    column[take] = '\0';
    return column;
}

bool Import_ParseFidelityLine(const char* line, FidelityLine* out) {
    *out = {};
    std::string text = TrimRight(line ? line : "");
    std::string parts[4];
    std::size_t start = 0;
    for (int n = 0; n < 3; ++n) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) return false;
        parts[n] = text.substr(start, comma - start);
        start = comma + 1;
    }
    parts[3] = text.substr(start);
    for (const std::string& part : parts)
        if (part.size() > 127) return false;
    auto put = [](const std::string& part, char* target, std::size_t size) {
        if (part.size() < size) std::memcpy(target, part.c_str(), part.size() + 1);
    };
    put(parts[0], out->name, sizeof out->name);
    put(parts[1], out->date, sizeof out->date);
    put(parts[2], out->cusip, sizeof out->cusip);
    put(parts[3], out->shares, sizeof out->shares);
    return true;
}

StatusCode Import_ScanFile(const char* path, int code, List** list) {
    *list = nullptr;
    if (!path) return kStatusBadArgument;
    ListPtr names = List_Make();
    if (!names) return kStatusNoMemory;
    const FilePtr file(std::fopen(path, "rb"));
    if (!file) return kStatusSystemError;
    auto add = [&names](const std::string& name) {
        if (name.empty()) return;
        for (const char* known : List_Items<const char>(names.get()))
            if (name == known) return;
        List_AppendCopy(names.get(), name.c_str(), name.size() + 1);
    };
    if (ScansLines(code)) {
        ImportLines lines(file.get());
        while (char* line = lines.Next()) add(ScanName(line, code));
    } else {
        add(Path_GetTitle(path));
    }
    if (List_Count(names.get()) == 0) {
        Status_SetMessage("Nothing found to import");
        return kStatusAppError;
    }
    *list = names.release();
    return kStatusOk;
}

StatusCode Import_NamePortfolio(Portfolio* portfolio, const char* name) {
    const char* folder = Setting_GetFilePath(1);
    return Import_PlacePortfolio(portfolio, folder ? std::string(folder).c_str() : "", name);
}

const char* Import_FreePath(const char* path) {
    thread_local std::string free_path;
    free_path = path ? path : "";
    if (!File_Exists(free_path.c_str())) return free_path.c_str();
    const std::string folder = Path_GetFolder(path);
    const std::string title = Path_GetTitle(path);
    const std::string extension = Path_GetExtension(path);
    for (int n = 2;; ++n) {
        std::string name = title + " (" + std::to_string(n) + ")";
        if (!extension.empty()) name += (extension[0] == '.' ? "" : ".") + extension;
        free_path = Path_Join(folder.c_str(), name.c_str());
        if (!File_Exists(free_path.c_str())) return free_path.c_str();
    }
}

StatusCode Import_ReadFile(const char* path, const char* estate, int code, const char* method,
                           Portfolio* portfolio, ReportType* report_type) {
    if (!path || !portfolio) return kStatusBadArgument;
    Log_Write(3, "IMPORT: File (%s), type (%d), estate (%s)", path, code, estate ? estate : "");
    const FilePtr file(std::fopen(path, "rb"));
    if (!file) return kStatusSystemError;
    const std::string name = estate ? estate : Path_GetTitle(path);
    StatusCode status = Import_NamePortfolio(portfolio, name.c_str());
    if (status != kStatusOk) return status;

    ImportLines lines(file.get());
    ImportJob job{&lines, path, name.c_str(), portfolio, report_type};
    for (const PortLot* lot : List_Items<const PortLot>(portfolio->lots))
        job.next_number = std::max(job.next_number, lot->number + 1);
    const int maximum = Setting_GetInt("Input", "Portfolio Maximum");
    if (maximum > 0) job.maximum = maximum;
    status = Import_RunReader(&job, code);

    NormalizeShares(portfolio);
    if (method && Usage_IsAllowed()) {
        (void)Usage_Report("import", status, "%s",
                           Usage_ImportElement(UsageTypeName(code), method).c_str());
    }
    Log_Write(3, "IMPORT: Done (%d), %d lots", status, List_Count(portfolio->lots));
    return status;
}
