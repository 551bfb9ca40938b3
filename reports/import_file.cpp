#include "reports/import_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
#include "reports/import_types.h"

namespace {

// The scan's set of names is sized once from the file: at most a name a line of this many bytes,
// and no more than this many names ahead.
constexpr long kScanLineBytes = 64;
constexpr long kScanReserveMost = 1L << 18;

// The names a file of that many bytes may hold, for sizing the scan's set.
std::size_t ScanReserve(std::FILE* file) {
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || info.st_size <= 0) return 0;
    return static_cast<std::size_t>(
        std::min<long>(info.st_size / kScanLineBytes, kScanReserveMost));
}

void TrimRightInPlace(char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}

std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The names a scan has met, asked "seen before?" once a line. The names are packed in one buffer
// and found through an open-addressed table of their hashes and numbers: no allocation per name,
// so a file of many estates does not page through a node for each of them.
class ScanNames {
public:
    explicit ScanNames(std::size_t expected) {
        Resize(std::bit_ceil(std::max<std::size_t>(2 * expected, kFewestSlots)));
        ends_.reserve(expected);
        text_.reserve(expected * kTypicalNameBytes);
    }

    // True when the name is new (it is kept from then on).
    bool Add(std::string_view name) {
        const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
        std::size_t at = hash & mask_;
        for (; slots_[at].number != 0; at = (at + 1) & mask_)
            if (slots_[at].hash == hash && Name(slots_[at].number - 1) == name) return false;
        text_.append(name);
        ends_.push_back(text_.size());
        slots_[at] = {hash, static_cast<std::uint32_t>(ends_.size())};
        // At most half full, so that a search meets an empty slot soon.
        if (2 * ends_.size() > slots_.size()) Resize(2 * slots_.size());
        return true;
    }

private:
    static constexpr std::size_t kFewestSlots = 16;
    // Room made ahead for each name expected: a buffer of megabytes grown step by step copies
    // itself at every step.
    static constexpr std::size_t kTypicalNameBytes = 12;
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t number = 0;  // the name's number from 1; 0 for an empty slot
    };

    std::string_view Name(std::size_t n) const {
        const std::size_t start = n == 0 ? 0 : ends_[n - 1];
        return std::string_view(text_).substr(start, ends_[n] - start);
    }

    // A table of size slots (a power of two) holding every name kept so far.
    void Resize(std::size_t size) {
        std::vector<Slot> old(size);
        old.swap(slots_);
        mask_ = size - 1;
        for (const Slot& slot : old) {
            if (slot.number == 0) continue;
            std::size_t at = slot.hash & mask_;
            while (slots_[at].number != 0) at = (at + 1) & mask_;
            slots_[at] = slot;
        }
    }

    std::string text_;               // every name, one after the other
    std::vector<std::size_t> ends_;  // where each name ends in text_
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

// The estate name of one line for the formats that hold several estates; "" for none.
std::string ScanName(char* line, int code) {
    switch (code) {
        case kImportFidelity: {  // "******NAME" lines other than the totals
            FidelityLine parts;
            if (!Import_ParseFidelityLine(line, &parts)) return "";
            if (std::strncmp(parts.name, "******", 6) != 0 || std::strstr(parts.name, "Total"))
                return "";
            return parts.name + 6;
        }
        case kImportKeyTrust:
            return TrimRight(std::string(line, strnlen(line, 8)));
        case kImportNorthernUnitrust:
            return Import_GetField(line, 0, kImportCommaOrBlank);
        case kImportUsBank:
            return Import_UsBankName(line);
        case kImportNbd: {  // numbered lines
            if (Num_FromText(Import_GetColumn(line, 0, 9)) == 0) return "";
            if (std::strlen(line) <= 10) return "";
            return TrimRight(Import_GetColumn(line, 11, 32));
        }
        default:
            return "";
    }
}

bool ScansLines(int code) {
    return code == kImportFidelity || code == kImportKeyTrust || code == kImportNorthernUnitrust ||
           code == kImportUsBank || code == kImportNbd;
}

// Every lot's shares as the exact number text; 0, empty or not a number become 1.
void NormalizeShares(Portfolio* portfolio) {
    for (PortLot* lot : List_Items<PortLot>(portfolio->lots)) {
        std::string text;
        bool number = false;
        const bool exact = Import_ExactShares(lot->death.shares, &text, &number);
        if (!exact || !number) {
            if (Str_Trim(lot->death.shares)[0] != '\0')
                Log_Write(3, "IMPORT: Lot %d (%s): shares \"%s\" are not a number, 1 used",
                          lot->number, lot->identifier, lot->death.shares);
            text = "1";
        }
        if (text == "0") text = "1";
        Str_Copy(lot->death.shares, text.c_str(), sizeof lot->death.shares);
    }
}

// Opens the file for reading when it is a regular file: a folder, a pipe or a device is no
// import file (a pipe would wait for a writer for ever). Null otherwise, with *status -1 (errno
// set: a file that cannot be opened, a folder) or -2 with the message that a pipe or device is
// not a regular file.
std::FILE* OpenRegular(const char* path, StatusCode* status) {
    *status = kStatusSystemError;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        close(fd);
        errno = folder ? EISDIR : EINVAL;
        if (!folder) {
            Status_SetMessage("'%s' is not a regular file", path);
            *status = kStatusAppError;
        }
        return nullptr;
    }
    (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
}

const char* UsageTypeName(int code) {
    if (code == kImportCustomFixed) return "Fixed";
    if (code == kImportCustomField) return "Field";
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
    // Comma or blank: blanks around a comma and a run of blanks are one separator, as aligned
    // columns and ", " are meant; blanks before the first field start none.
    const bool runs = delimiter == kImportCommaOrBlank;
    const char* p = line;
    if (runs)
        while (*p == ' ') ++p;
    int current = 0;
    int length = 0;
    bool quoted = false;
    for (; *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
        } else if (!quoted && separates(*p)) {
            if (current == index) break;
            ++current;
            if (runs) {
                const bool comma = *p == ',';
                while (p[1] == ' ') ++p;
                if (!comma && p[1] == ',') {
                    ++p;
                    while (p[1] == ' ') ++p;
                }
            }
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
    const std::string text = TrimRight(line ? line : "");
    // Split at the first three commas outside double quotes (a spreadsheet quotes a name or a
    // number with commas); the quotes are dropped, the rest after the third comma is the shares.
    std::string parts[4];
    int part = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted && part < 3) {
            ++part;
        } else {
            parts[part] += c;
        }
    }
    if (part < 3) return false;
    for (std::string& piece : parts) {
        if (piece.size() > 127) return false;
        piece = Str_Trim(piece.c_str());
    }
    out->cusip_given = !parts[2].empty();
    auto put = [](const std::string& piece, char* target, std::size_t size) {
        if (piece.size() < size) std::memcpy(target, piece.c_str(), piece.size() + 1);
    };
    put(parts[0], out->name, sizeof out->name);
    put(parts[1], out->date, sizeof out->date);
    put(parts[2], out->cusip, sizeof out->cusip);
    put(parts[3], out->shares, sizeof out->shares);
    put(parts[2], out->cusip_part, sizeof out->cusip_part);
    return true;
}

std::string Import_ListLines(const ImportCounts& counts) {
    constexpr std::size_t kShown = 10;
    std::string text;
    for (std::size_t n = 0; n < counts.lines.size() && n < kShown; ++n) {
        const ImportLine& line = counts.lines[n];
        text +=
            Str_Format("Line %d: %s (%s)\r", line.number, line.start.c_str(), line.reason.c_str());
    }
    if (counts.lines.size() > kShown) {
        const std::size_t more = counts.lines.size() - kShown;
        text += Str_Format("... and %zu more line%s\r", more, more == 1 ? "" : "s");
    }
    return text;
}

std::string Import_Note(const ImportCounts& counts) {
    if (counts.lines.empty() && counts.holdings > 0) return "";
    std::string note =
        Str_Format("%d holding%s imported.", counts.holdings, counts.holdings == 1 ? "" : "s");
    if (!counts.lines.empty()) note += "\r\rLines to check:\r" + Import_ListLines(counts);
    while (!note.empty() && note.back() == '\r') note.pop_back();
    return note;
}

StatusCode Import_ScanFile(const char* path, int code, List** list) {
    *list = nullptr;
    if (!path) return kStatusBadArgument;
    ListPtr names = List_Make();
    if (!names) return kStatusNoMemory;
    StatusCode opened = kStatusOk;
    const FilePtr file(OpenRegular(path, &opened));
    if (!file) return opened;
    // The list keeps the order of first appearance; the set answers "seen before?" at once, so
    // a file of many estates is scanned in time linear in its lines.
    ScanNames seen(ScansLines(code) ? ScanReserve(file.get()) : 0);
    auto add = [&names, &seen](const std::string& name) {
        if (name.empty() || !seen.Add(name)) return;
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
                           Portfolio* portfolio, ReportType* report_type, ImportCounts* counts) {
    if (counts) *counts = {};
    if (!path || !portfolio) return kStatusBadArgument;
    Log_Write(3, "IMPORT: File (%s), type (%d), estate (%s)", path, code, estate ? estate : "");
    StatusCode opened = kStatusOk;
    const FilePtr file(OpenRegular(path, &opened));
    if (!file) return opened;
    const std::string name = estate ? estate : Path_GetTitle(path);
    StatusCode status = Import_NamePortfolio(portfolio, name.c_str());
    if (status != kStatusOk) return status;

    ImportLines lines(file.get());
    ImportJob job{&lines, path, name.c_str(), portfolio, report_type, 1, 1000, {}, 0, {}};
    for (const PortLot* lot : List_Items<const PortLot>(portfolio->lots))
        job.next_number = std::max(job.next_number, lot->number + 1);
    const int maximum = Setting_GetInt("Input", "Portfolio Maximum");
    if (maximum > 0) job.maximum = maximum;
    status = Import_RunReader(&job, code);
    lines.CountRest(&job.counts);
    // A two-line holding is listed when its lot closes: the list goes in file order.
    std::stable_sort(job.counts.lines.begin(), job.counts.lines.end(),
                     [](const ImportLine& a, const ImportLine& b) { return a.number < b.number; });
    if (status == kStatusBadArgument && Import_HasReader(code)) {
        // The readers' -202: the first line the format begins with is missing.
        Status_SetMessage("'%s' is empty or lacks the first line of a %s file", path,
                          Import_GetTypeName(code));
        status = kStatusAppError;
    } else if (status == kStatusOk && job.counts.holdings == 0 && job.counts.skipped > 0 &&
               job.counts.refused == 0) {
        Status_SetMessage("'%s' is no %s file: none of its lines is a holding", path,
                          Import_GetTypeName(code));
        status = kStatusAppError;
    }
    if (counts) *counts = job.counts;
    if (job.counts.skipped + job.counts.refused > 0)
        Log_Write(3, "IMPORT: %d lines skipped, %d holdings refused (named above)",
                  job.counts.skipped, job.counts.refused);

    NormalizeShares(portfolio);
    if (method && Usage_IsAllowed()) {
        (void)Usage_Report("import", status, "%s",
                           Usage_ImportElement(UsageTypeName(code), method).c_str());
    }
    Log_Write(3, "IMPORT: Done (%d), %d lots", status, List_Count(portfolio->lots));
    return status;
}
