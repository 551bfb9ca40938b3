// Import_ScanFile and Import_ReadFile on arbitrary files, the first byte choosing the import
// code (its remainder by the number of codes) and the custom formats' header and delimiter (the
// quotient). Neither crashes; every scanned name is non-empty, every lot read is numbered in file
// order with shares that are a non-zero number, and the portfolio path stays in the portfolio
// folder itself whatever file name the file's content gives. Every line of the file is counted
// once: a holding, a line the format says is none, a skipped line, a refused holding or a blank
// line; the skipped and refused ones are listed. Where every line after the header is a holding,
// a line whose identifier field is a report word ("Total", "Page", ...) or holds words after an
// identifier, or whose shares field holds no digit, is listed as skipped: it never gives a lot. For
// ONESOURCE the bytes before a form feed are the layout file beside the import file, and the
// portfolio keeps a report list over two keyed lots, so the record-key update runs too.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "reports/exchange_types.h"
#include "reports/import_file.h"

namespace {

std::string TempPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + std::to_string(getpid());
}

void Check(bool ok) {
    if (!ok) std::abort();
}

// The lines the readers see: split at line feeds, a trailing CR and a leading byte-order mark
// removed, cut to the readers' line length and at a NUL.
std::vector<std::string> Lines(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = line.substr(0, std::min<std::size_t>(line.size(), kImportLineMax));
        line = line.substr(0, line.find('\0'));
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool Blank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// The codes whose every line after the header lines (their number here) is a holding.
int HeaderLines(int code, const char* header) {
    switch (code) {
        case 0:
        case 9:
        case 15:
            return 0;
        case 1:
        case 2:
            return std::strcmp(header, "None") == 0 ? 0 : -1;
        case 3:
        case 4:
        case 6:
        case 17:
        case 18:
        case -1:
        case -2:
        case -4:
        case -5:
        case 101:
        case 102:
        case 103:
            return 1;
        default:
            return -1;
    }
}

constexpr const char* kReportWords[] = {"page",   "total",  "grand total", "subtotal",   "cusip",
                                        "symbol", "shares", "quantity",    "description"};

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A page heading's, total's, column heading's or letter's identifier field.
bool ReportIdentifier(const std::string& field) {
    std::string text = Trim(field);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : kReportWords)
        if (text == word) return true;
    if (text.find(',') != std::string::npos) return true;
    if (text.find_first_of(" \t") == std::string::npos) return false;
    // Words after an identifier, unless the whole is an option symbol.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::strlen(Ident_Normalize(text.c_str())) != text.size();
}

bool WordShares(const std::string& field) {
    return !Trim(field).empty() && field.find_first_of("0123456789") == std::string::npos;
}

// The identifier and shares fields of a line as the file writes them, for the codes whose every
// line after the header is a holding (the settings of the entry point); false for the others.
bool HoldingFields(int code, int delimiter, std::string line, std::string* identifier,
                   std::string* shares) {
    auto field = [&line](int index, int split) {
        std::string copy = line;
        return std::string(Import_GetField(copy.data(), index, split));
    };
    auto column = [&line](std::size_t start, std::size_t length) {
        return start < line.size() ? line.substr(start, length) : std::string();
    };
    switch (code) {
        case 0:
        case 9:
            *identifier = field(0, kImportComma);
            *shares = field(1, kImportComma);
            return true;
        case 2:
            *identifier = field(0, delimiter);
            *shares = field(1, delimiter);
            return true;
        case 3:
        case 4:
        case 103:
        case 15:
        case 17:
        case -1:
        case -2:
        case -5:
            *identifier = field(0, kImportCommaOrBlank);
            *shares = field(1, kImportCommaOrBlank);
            return true;
        case 1:
        case 6:
        case 18:
        case 101:
        case 102:
            *identifier = column(0, 9);
            *shares = column(10, 16);
            return true;
        case -4:
            *identifier = column(0, 8);
            *shares = column(10, 16);
            return true;
        default:
            return false;
    }
}

// Every code of the import table and one outside it.
constexpr int kCodes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,  15,  16,
                          17, 18, 19, 20, 21, 22, 23, -1, -2, -3, -4, -5, 101, 102, 103, 104, 99};
constexpr int kOnesource = 104;

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

// The two lots the record keys "K1" and "K2" name.
void AddKeyedLots(Portfolio* p) {
    for (int n = 1; n <= 2; ++n) {
        PortLot* lot = nullptr;
        Check(Lot_Create(&lot) == kStatusOk);
        lot->number = n;
        std::snprintf(lot->identifier, sizeof lot->identifier, "037833100");
        std::snprintf(lot->death.shares, sizeof lot->death.shares, "5");
        std::snprintf(lot->description, sizeof lot->description, "K%d", n);
        Check(Port_AddLot(p, lot) == kStatusOk);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string work = TempPath("import_work");
    const std::string folder = work + "/portfolios";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    Setting_Create();
    Setting_SetString("Input", "Portfolio Maximum", "10000");
    Setting_SetString("File", "Path", folder.c_str());
    const int code = kCodes[data[0] % std::size(kCodes)];
    // The option page's layout with two implied decimals, so the column and field readers read.
    const std::size_t variant = data[0] / std::size(kCodes);
    const char* header = Import_GetHeaderNames()[variant % 5];
    Setting_SetString("Import", "Header", header);
    const int delimiter = static_cast<int>(variant % 4);
    Setting_SetString("Import", "Field Delimiter", Import_GetDelimiterNames()[delimiter]);
    Setting_SetString("Import", "Fixed Cusip Column", "1");
    Setting_SetString("Import", "Fixed Cusip Length", "9");
    Setting_SetString("Import", "Fixed Shares Column", "11");
    Setting_SetString("Import", "Fixed Shares Length", "16");
    Setting_SetString("Import", "Fixed Shares Decimal", "2");
    Setting_SetString("Import", "Field Cusip", "1");
    Setting_SetString("Import", "Field Shares", "2");
    ++data;
    --size;
    if (code == kOnesource) {
        if (const void* feed = std::memchr(data, '\f', size)) {
            const auto layout =
                static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - data);
            Write(work + "/ZANEQMK.CFG", data, layout);
            data += layout + 1;
            size -= layout + 1;
        }
    }
    const std::string in = work + "/import_in";
    Write(in, data, size);
    List* names = nullptr;
    if (Import_ScanFile(in.c_str(), code, &names) == kStatusOk) {
        for (const char* name : List_Items<const char>(names)) Check(*name != '\0');
        List_Free(&names);
    } else {
        Check(names == nullptr);
    }
    Portfolio* p = nullptr;
    Check(Port_Create(&p) == kStatusOk);
    ListPtr report = List_Make();
    if (code == kOnesource) {
        AddKeyedLots(p);
        p->report_lots = report.get();
    }
    ReportType type = kReportDeath;
    ImportCounts counts;
    const StatusCode status =
        Import_ReadFile(in.c_str(), "ESTATE", code, nullptr, p, &type, &counts);
    if (p->path[0] != '\0') Check(std::string(Path_GetFolder(p->path)) == folder);
    int number = 0;
    std::unordered_set<const PortLot*> lots;
    for (const PortLot* lot : List_Items<const PortLot>(p->lots)) {
        Check(lot->number == ++number);
        Check(std::strtod(lot->death.shares, nullptr) != 0);
        // Only Fidelity keeps a holding whose CUSIP is too long to be one, for the user to mend.
        if (status == kStatusOk && code != 5) Check(lot->identifier[0] != '\0');
        lots.insert(lot);
    }
    const std::vector<std::string> lines = Lines(data, size);
    std::unordered_set<int> skipped;
    int refused = 0;
    for (const ImportLine& line : counts.lines) {
        Check(line.number >= 1 && static_cast<std::size_t>(line.number) <= lines.size());
        if (line.kind == ImportLineKind::kSkipped) Check(skipped.insert(line.number).second);
        if (line.kind == ImportLineKind::kRefused) ++refused;
    }
    if (status == kStatusOk) {
        // Every line counted once.
        Check(counts.holdings + counts.not_holdings + counts.skipped + counts.refused +
                  counts.blank ==
              static_cast<int>(lines.size()));
        Check(static_cast<int>(skipped.size()) == counts.skipped && refused == counts.refused);
        if (code != kOnesource) Check(counts.holdings == List_Count(p->lots));
    }
    // Where every line after the header is a holding, each gave a lot or was skipped or refused,
    // and a report line never gave one.
    const int headers = HeaderLines(code, header);
    if (status == kStatusOk && headers >= 0) {
        int holdings = 0;
        for (std::size_t n = static_cast<std::size_t>(headers); n < lines.size(); ++n) {
            if (Blank(lines[n])) continue;
            ++holdings;
            std::string identifier;
            std::string shares;
            if (!HoldingFields(code, delimiter, lines[n], &identifier, &shares)) continue;
            if (ReportIdentifier(identifier) || WordShares(shares)) {
                if (skipped.count(static_cast<int>(n) + 1) == 0)
                    std::fprintf(stderr, "report line %zu gave a holding: %s\n", n + 1,
                                 lines[n].c_str());
                Check(skipped.count(static_cast<int>(n) + 1) == 1);
            }
        }
        Check(counts.holdings + counts.skipped + counts.refused == holdings);
    }
    // The report list holds lots of the portfolio, each once.
    std::unordered_set<const PortLot*> reported;
    for (const PortLot* lot : List_Items<const PortLot>(report.get()))
        Check(lots.count(lot) == 1 && reported.insert(lot).second);
    p->report_lots = nullptr;
    (void)Port_Destroy(&p);
    std::filesystem::remove_all(work, error);
    return 0;
}
