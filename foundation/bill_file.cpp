#include "foundation/bill_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/framework_settings.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/strings.h"
#include "platform/core/files.h"

namespace {

constexpr const char* kExtension = "QMB";
constexpr int kWaitMs = 1000;
// Longest line kept; valid lines are far shorter, the rest of a longer one is dropped.
constexpr std::size_t kMaxLine = 65536;
// Places of the price texts.
constexpr int kPricePlaces = 15;

// The billing folder with its aliases expanded; empty when it cannot be had.
std::string BillingFolder() {
    const char* folder = Setting_GetBillingPath(1);
    return folder != nullptr ? folder : "";
}

// ---- Writing ----

// A user text as a field: '|' would end the field early and a line break or tab would end the
// line or start an item line, so they are replaced.
std::string Field(const char* text) {
    std::string out = text != nullptr ? text : "";
    for (char& c : out) {
        if (c == '|') {
            c = '/';
        } else if (c == '\r' || c == '\n' || c == '\t') {
            c = ' ';
        }
    }
    return out;
}

void AddField(std::string* line, const char* text) {
    *line += Field(text);
    *line += '|';
}

std::string HeaderLine(const BillRecord& record) {
    std::string line = "I|";
    line += static_cast<char>('A' + record.product);
    line += '|';
    AddField(&line, record.title);
    AddField(&line, record.name);
    AddField(&line, record.code);
    AddField(&line, record.user_id);
    AddField(&line, record.user_name);
    line += std::to_string(record.time);
    line += '|';
    AddField(&line, record.report);
    AddField(&line, record.file);
    AddField(&line, record.portfolio_name);
    AddField(&line, record.account);
    AddField(&line, record.extra);
    for (const auto& text : record.title_lines) AddField(&line, text);
    for (const auto& text : record.notes) AddField(&line, text);
    for (const auto& text : record.heads) AddField(&line, text);
    line += "\r\n";
    return line;
}

std::string ItemLine(const BillItem& item) {
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "\tH|%02d|%02d|", item.code, item.flags);
    std::string line = numbers;
    line += Num_ToText(kPricePlaces, item.user_price);
    line += '|';
    line += Num_ToText(kPricePlaces, item.maker_price);
    line += '|';
    // Readers split item lines at runs of '|': an empty text would let the date take its place.
    std::string text = Field(item.line);
    if (text.empty()) text = " ";
    line += text;
    line += '|';
    line += std::to_string(item.date);
    line += '|';
    line += Field(item.identifier);
    line += "\r\n";
    return line;
}

// Every byte written, retrying short writes; false with errno.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// ---- Opening ----

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

// The outcome of one open: the descriptor, or the errno and whether another holds the lock.
struct Opened {
    int fd = -1;
    int err = 0;
    bool conflict = false;
};

// Who may read and write a bill file this program makes or saves.
enum class Sharing {
    kFolder,   // as the folder allows: the month's files of a shared billing folder
    kPrivate,  // its owner alone: a file of the user's own (the pending charges)
};

// Tries to reopen a file that was removed while we waited for its lock.
constexpr int kReopenAttempts = 8;

// Opens the file itself, never a link's target. An existing file is opened without O_CREAT: a
// kernel that protects shared sticky folders refuses O_CREAT on another user's file there.
int OpenNoLink(const std::string& path, int flags, mode_t create_mode) {
    const int base = (flags & ~O_CREAT) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    if ((flags & O_CREAT) == 0) return open(path.c_str(), base);
    for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
        int fd = open(path.c_str(), base);
        if (fd >= 0 || errno != ENOENT) return fd;
        fd = open(path.c_str(), base | O_CREAT | O_EXCL, create_mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Opens a regular file (never a FIFO, device or link: a link planted in a shared folder would
// send the records elsewhere) and locks it without waiting. Only a lock held by another counts
// as a conflict; a refused open (EACCES from open itself) does not. A file removed while we
// waited for its lock is opened again, so nothing is appended to a file nobody reads.
Opened OpenLocked(const std::string& path, int flags, plat::LockMode mode, mode_t create_mode) {
    Opened out;
    for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
        const int fd = OpenNoLink(path, flags, create_mode);
        if (fd < 0) {
            out.err = errno;
            return out;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            out.err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            close(fd);
            return out;
        }
        const int fl = fcntl(fd, F_GETFL);
        if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
        if (plat::LockFile(fd, mode) != 0) {
            out.err = errno;
            out.conflict = errno == EACCES;
            close(fd);
            return out;
        }
        if (fstat(fd, &st) == 0 && st.st_nlink == 0) {
            close(fd);
            continue;
        }
        out.fd = fd;
        return out;
    }
    out.err = ENOENT;
    return out;
}

// OpenLocked, retried once a second while another holds the lock, 15 attempts in all.
Opened OpenLockedRetrying(const std::string& path, int flags, plat::LockMode mode,
                          mode_t create_mode = 0666) {
    for (int attempt = 1;; ++attempt) {
        const Opened opened = OpenLocked(path, flags, mode, create_mode);
        if (opened.fd >= 0 || !opened.conflict || attempt >= kBillOpenAttempts) return opened;
        Sys_WaitPumping(kWaitMs);
    }
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Every user of a shared billing folder must append to the month's file, whoever made it: the
// file takes the folder's group, and read and write for each class the folder lets write. Only
// the owner can change either; a refusal (network shares often refuse both) fails nothing.
void ShareAsFolder(int fd, const std::string& path) {
    struct stat file {};
    struct stat folder {};
    if (fstat(fd, &file) != 0 || stat(FolderOf(path).c_str(), &folder) != 0) return;
    if (file.st_uid != geteuid()) return;
    if (file.st_gid != folder.st_gid && fchown(fd, static_cast<uid_t>(-1), folder.st_gid) != 0)
        Log_Write(2, "BILL SAVE: Could not give file %s its folder's group (%d)", path.c_str(),
                  errno);
    const mode_t writes = folder.st_mode & (S_IWGRP | S_IWOTH);
    const mode_t mode = file.st_mode & 07777;
    const mode_t wanted = mode | writes | (writes << 1);
    if (wanted != mode && fchmod(fd, wanted) != 0)
        Log_Write(2, "BILL SAVE: Could not open file %s to its folder's users (%d)", path.c_str(),
                  errno);
}

// A file of the user's own holds account codes and names: nobody else may read it.
void MakePrivate(int fd, const std::string& path) {
    struct stat file {};
    if (fstat(fd, &file) != 0 || file.st_uid != geteuid() || (file.st_mode & 077) == 0) return;
    if (fchmod(fd, file.st_mode & 0700) != 0)
        Log_Write(2, "BILL SAVE: Could not narrow file %s to its owner (%d)", path.c_str(), errno);
}

// The reason an open for saving failed, in words, for the message after its number.
std::string OpenFailureReason(const std::string& path, const Opened& opened) {
    if (path.empty()) return "no bill file name could be made for the record's month";
    if (opened.conflict) return "another program is writing the bill file";
    struct stat st {};
    const bool exists = lstat(path.c_str(), &st) == 0;
    switch (opened.err) {
        case EACCES:
        case EPERM:
            if (!exists) return "the bill file's folder is not writable by you";
            if (st.st_uid != geteuid())
                return "the bill file belongs to another user and is not writable by you";
            return "the bill file is not writable by you";
        case ELOOP:
            return "the bill file is a link, and bill files are not opened through links";
        case EISDIR:
            return "a folder has the bill file's name";
        case EINVAL:
            return "the bill file is not a regular file";
        case ENOENT:
            return "the bill file's folder does not exist";
        case ENOTDIR:
            return "a part of the bill file's folder is not a folder";
        case ENOSPC:
        case EDQUOT:
            return "the disk is full";
        case EROFS:
            return "the bill file's folder is on a read-only disk";
        default:
            return std::strerror(opened.err);
    }
}

// The month's file of a product in the billing folder; empty (errno set) when it cannot be.
std::string MonthPath(int product, int year, int month) {
    const std::string name = Bill_GetFileName(product, year, month);
    if (name.empty()) {
        errno = EINVAL;
        return {};
    }
    const char* joined = Path_Join(BillingFolder().c_str(), name.c_str());
    return joined != nullptr ? joined : "";
}

// ---- Reading ----

// The next line without its line end, whole up to kMaxLine bytes; false at the end.
bool ReadLine(std::FILE* stream, std::string* line) {
    line->clear();
    int c = std::getc(stream);
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        if (line->size() < kMaxLine) line->push_back(static_cast<char>(c));
        c = std::getc(stream);
    }
    while (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

bool IsHeader(const std::string& line) {
    return !line.empty() && line[0] >= 'A' && line[0] <= 'I';
}

// Fields up to each '|', empty ones kept; the text after the last '|' is a field too.
std::vector<std::string_view> SplitKeep(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = line.find('|', start);
        if (bar == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
}

// Fields between runs of '|' (empty ones dropped).
std::vector<std::string_view> SplitRuns(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::string_view field : SplitKeep(line)) {
        if (!field.empty()) fields.push_back(field);
    }
    return fields;
}

template <typename T>
T Number(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    T value{};
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

template <std::size_t N>
void CopyField(char (&dest)[N], std::string_view text) {
    const std::size_t n = std::min(text.size(), N - 1);
    if (n > 0) std::memcpy(dest, text.data(), n);
    std::memset(dest + n, 0, N - n);
}

enum class HeaderField {
    kTitle,
    kName,
    kCode,
    kUserId,
    kUserName,
    kTime,
    kReport,
    kFile,
    kPortName,
    kAccount,
    kExtra,
    kTitle1,
    kTitle2,
    kTitle3,
    kNote1,
    kNote2,
    kNote3,
    kNote4,
    kNote5,
    kHead1,
    kHead2,
};

// The fields after the product field of each header version.
std::vector<HeaderField> FieldsOf(char version) {
    using F = HeaderField;
    std::vector<F> fields = {F::kTitle, F::kName, F::kCode, F::kUserId};
    if (version >= 'D') fields.push_back(F::kUserName);
    fields.push_back(F::kTime);
    fields.push_back(F::kReport);
    if (version >= 'E') fields.insert(fields.end(), {F::kFile, F::kPortName, F::kAccount});
    if (version >= 'G') fields.push_back(F::kExtra);
    if (version >= 'F') fields.insert(fields.end(), {F::kTitle1, F::kTitle2, F::kTitle3});
    fields.insert(fields.end(), {F::kNote1, F::kNote2, F::kNote3, F::kNote4});
    if (version >= 'H') fields.push_back(F::kNote5);
    fields.insert(fields.end(), {F::kHead1, F::kHead2});
    return fields;
}

// The product a header names: none in version A (0), the first letter of a product code in B
// ("QR" is 1, any other 0), 'A' + ApplKind from C on (-1 when that is no letter).
int ProductOf(char version, const std::vector<std::string_view>& fields) {
    if (version == 'A') return 0;
    const std::string_view field = fields.size() > 1 ? fields[1] : std::string_view{};
    const char letter = field.empty() ? '\0' : field[0];
    if (version == 'B') return letter == 'Q' ? 1 : 0;
    return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

void ClearHeader(BillRecord* record) {
    List* items = record->items;
    const int product = record->product;
    *record = BillRecord{};
    record->items = items;
    record->product = product;
}

void FillHeader(BillRecord* record, char version, const std::vector<std::string_view>& fields) {
    ClearHeader(record);
    const std::vector<HeaderField> layout = FieldsOf(version);
    const std::size_t first = version == 'A' ? 1 : 2;
    for (std::size_t i = 0; i < layout.size() && first + i < fields.size(); ++i) {
        const std::string_view text = fields[first + i];
        switch (layout[i]) {
            case HeaderField::kTitle:
                CopyField(record->title, text);
                break;
            case HeaderField::kName:
                CopyField(record->name, text);
                break;
            case HeaderField::kCode:
                CopyField(record->code, text);
                break;
            case HeaderField::kUserId:
                CopyField(record->user_id, text);
                break;
            case HeaderField::kUserName:
                CopyField(record->user_name, text);
                break;
            case HeaderField::kTime:
                record->time = Number<std::int64_t>(text);
                break;
            case HeaderField::kReport:
                CopyField(record->report, text);
                break;
            case HeaderField::kFile:
                CopyField(record->file, text);
                break;
            case HeaderField::kPortName:
                CopyField(record->portfolio_name, text);
                break;
            case HeaderField::kAccount:
                CopyField(record->account, text);
                break;
            case HeaderField::kExtra:
                CopyField(record->extra, text);
                break;
            case HeaderField::kTitle1:
                CopyField(record->title_lines[0], text);
                break;
            case HeaderField::kTitle2:
                CopyField(record->title_lines[1], text);
                break;
            case HeaderField::kTitle3:
                CopyField(record->title_lines[2], text);
                break;
            case HeaderField::kNote1:
                CopyField(record->notes[0], text);
                break;
            case HeaderField::kNote2:
                CopyField(record->notes[1], text);
                break;
            case HeaderField::kNote3:
                CopyField(record->notes[2], text);
                break;
            case HeaderField::kNote4:
                CopyField(record->notes[3], text);
                break;
            case HeaderField::kNote5:
                CopyField(record->notes[4], text);
                break;
            case HeaderField::kHead1:
                CopyField(record->heads[0], text);
                break;
            case HeaderField::kHead2:
                CopyField(record->heads[1], text);
                break;
        }
    }
}

// The line text of an item without its leading blanks.
void CopyLineText(BillItem* item, std::string_view text) {
    const std::string field(text.substr(0, 16384));
    const char* trimmed = Str_TrimLeft(field.c_str());
    CopyField(item->line, trimmed != nullptr ? trimmed : "");
}

// Parses an item line (tab included); false for a version the readers do not know.
bool ParseItem(const std::string& line, DateSerial record_date, BillItem* item) {
    *item = BillItem{};
    const char version = line.size() > 1 ? line[1] : '\0';
    if (version < 'A' || version > 'H') return false;
    const std::vector<std::string_view> fields = SplitRuns(std::string_view(line).substr(1));
    auto at = [&fields](std::size_t i) {
        return i < fields.size() ? fields[i] : std::string_view{};
    };
    item->code = Number<std::int32_t>(at(1));
    switch (version) {
        case 'A':
            CopyLineText(item, at(2));
            item->user_price = item->maker_price = Bill_GetMakerPrice(record_date, item->code, 0);
            break;
        case 'B':
            item->user_price = Number<double>(at(2));
            CopyLineText(item, at(3));
            item->maker_price = Bill_GetMakerPrice(record_date, item->code, 0);
            break;
        case 'C':
            item->flags = Number<std::int32_t>(at(2));
            item->user_price = Number<double>(at(3));
            CopyLineText(item, at(4));
            item->maker_price = Bill_GetMakerPrice(record_date, item->code, item->flags);
            break;
        default:
            item->flags = Number<std::int32_t>(at(2));
            item->user_price = Number<double>(at(3));
            item->maker_price = Number<double>(at(4));
            CopyLineText(item, at(5));
            if (version >= 'E') {
                item->date = Number<std::int32_t>(at(6));
                CopyField(item->identifier, at(7));
            }
            break;
    }
    return true;
}

// Reads the item lines that follow a header into the record; the first other line is left
// for the next read. 0, or -1 without memory.
StatusCode ReadItems(std::FILE* stream, BillRecord* record) {
    const DateSerial record_date = Date_FromTime(record->time);
    std::string line;
    for (;;) {
        const long at = std::ftell(stream);
        if (!ReadLine(stream, &line)) return kStatusOk;
        if (line.empty() || line[0] != '\t') {
            if (at >= 0) std::fseek(stream, at, SEEK_SET);
            return kStatusOk;
        }
        BillItem item;
        if (!ParseItem(line, record_date, &item)) continue;
        if (Bill_AppendItem(record, &item) != kStatusOk) return kStatusSystemError;
    }
}

// Reads up to the next header; its fields and product in *fields, *version. false at the end.
bool NextHeader(std::FILE* stream, std::string* line, std::vector<std::string_view>* fields,
                char* version, int* product) {
    while (ReadLine(stream, line)) {
        if (!IsHeader(*line)) continue;
        *version = (*line)[0];
        *fields = SplitKeep(*line);
        *product = ProductOf(*version, *fields);
        return true;
    }
    return false;
}

struct StreamCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

// A new empty record of the product read from a file; null when out of memory.
BillRecordPtr NewRecord(int product) {
    BillRecord* made = nullptr;
    if (Bill_CreateRecordFor(&made, product, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr) != kStatusOk) {
        return nullptr;
    }
    return BillRecordPtr(made);
}

// ---- Saving ----

// The month's file of the record's product and time in the billing folder, the folder made
// when missing; empty with *err when there is none.
std::string MonthTarget(const BillRecord& record, int* err) {
    const std::string folder = BillingFolder();
    if (!folder.empty() && !Path_IsFolder(folder.c_str())) Path_MakeFolders(folder.c_str());
    const DateParts* parts = Date_ToParts(Date_FromTime(record.time));
    const std::string name =
        parts != nullptr ? Bill_GetFileName(record.product, parts->year, parts->month) : "";
    const char* joined = name.empty() ? nullptr : Path_Join(folder.c_str(), name.c_str());
    *err = name.empty() ? EINVAL : errno;
    return joined != nullptr ? joined : "";
}

std::string RecordBytes(const BillRecord& record) {
    std::string bytes = HeaderLine(record);
    for (const BillItem* item : List_Items<BillItem>(record.items)) bytes += ItemLine(*item);
    return bytes;
}

// Appends the bytes to the file under its exclusive lock, all or nothing. 0, or -2 with the
// detail.
StatusCode AppendLocked(const std::string& target, int err, const std::string& records,
                        Sharing sharing) {
    Log_Write(3, "BILL SAVE: Opening file %s", target.c_str());
    Fd file;
    Opened opened;
    opened.err = err;
    if (!target.empty()) {
        opened = OpenLockedRetrying(target, O_RDWR | O_APPEND | O_CREAT, plat::LockMode::kExclusive,
                                    sharing == Sharing::kPrivate ? 0600 : 0666);
        file.fd = opened.fd;
    }
    if (file.fd < 0) {
        if (opened.err == 0) opened.err = ENOENT;
        Log_Write(2, "BILL SAVE: Failed for file %s", target.c_str());
        Status_SetMessage("Failed to open file %s (%d): %s", target.c_str(), opened.err,
                          OpenFailureReason(target, opened).c_str());
        return kStatusAppError;
    }
    if (sharing == Sharing::kPrivate) {
        MakePrivate(file.fd, target);
    } else {
        ShareAsFolder(file.fd, target);
    }

    std::string bytes;
    struct stat st {};
    const bool sized = fstat(file.fd, &st) == 0;
    // A record torn off by a crash must not swallow our header into its last line.
    char last = '\n';
    if (sized && st.st_size > 0 && pread(file.fd, &last, 1, st.st_size - 1) == 1 && last != '\n') {
        bytes = "\r\n";
    }
    bytes += records;
    if (!WriteAll(file.fd, bytes)) {
        const int write_err = errno;
        // The lock is still ours: cut the file back to what it was, so no half record stays.
        if (sized && ftruncate(file.fd, st.st_size) != 0) {
            Log_Write(2, "BILL SAVE: Could not restore file %s", target.c_str());
        }
        Log_Write(2, "BILL SAVE: Failed for file %s", target.c_str());
        Status_SetMessage("Failed to write file %s (%d)", target.c_str(), write_err);
        return kStatusAppError;
    }
    Log_Write(3, "BILL SAVE: Succeeded for file %s", target.c_str());
    return kStatusOk;
}

// Appends the records with charges to path, or to their month's file (one file for all of
// them, -202 otherwise), in one write.
StatusCode SaveRecords(const BillRecord* const* records, int count, const char* path,
                       Sharing sharing) {
    std::string bytes;
    std::string target = path != nullptr ? path : "";
    int err = 0;
    for (int i = 0; i < count; ++i) {
        const BillRecord* record = records[i];
        if (record == nullptr) return kStatusBadArgument;
        if (Bill_CountItems(record) == 0) continue;
        if (record->product < 0 || record->product > 25) return kStatusBadArgument;
        if (path == nullptr) {
            const std::string month = MonthTarget(*record, &err);
            if (!bytes.empty() && month != target) return kStatusBadArgument;
            target = month;
        }
        bytes += RecordBytes(*record);
    }
    if (bytes.empty()) return kStatusOk;
    return AppendLocked(target, err, bytes, sharing);
}

}  // namespace

const char* Bill_GetProductCodeFor(int product) {
    switch (product) {
        case 0:
            return "TV";
        case 1:
            return "QR";
        case 2:
            return "FD";
        case 3:
            return "BM";
        default:
            return "XX";
    }
}

const char* Bill_GetProductCode() {
    return Bill_GetProductCodeFor(Appl_GetKind());
}

std::string Bill_GetFileName(int product, int year, int month) {
    if (month < 1 || month > 12) return {};
    char name[32];
    std::snprintf(name, sizeof name, "%s-%02d%02d.%s", Bill_GetProductCodeFor(product),
                  ((year % 100) + 100) % 100, month, kExtension);
    return name;
}

StatusCode Bill_ParseFileNameFor(int product, const char* name, int* year, int* month) {
    if (name == nullptr || year == nullptr || month == nullptr) return kStatusBadArgument;
    const std::size_t code_length = std::strlen(Bill_GetProductCodeFor(product));
    if (std::strlen(name) != code_length + 9) return kStatusBadArgument;
    const char* digits = name + code_length + 1;
    for (int i = 0; i < 4; ++i) {
        if (digits[i] < '0' || digits[i] > '9') return kStatusBadArgument;
    }
    const int yy = (digits[0] - '0') * 10 + (digits[1] - '0');
    const int mm = (digits[2] - '0') * 10 + (digits[3] - '0');
    if (mm < 1 || mm > 12) return kStatusBadArgument;
    *year = yy < 50 ? 2000 + yy : 1900 + yy;
    *month = mm;
    return kStatusOk;
}

StatusCode Bill_ParseFileName(const char* name, int* year, int* month) {
    return Bill_ParseFileNameFor(Appl_GetKind(), name, year, month);
}

StatusCode Bill_SaveRecord(const BillRecord* record, const char* path) {
    return SaveRecords(&record, 1, path, Sharing::kFolder);
}

StatusCode Bill_SavePrivateRecord(const BillRecord* record, const char* path) {
    if (path == nullptr) return kStatusBadArgument;
    return SaveRecords(&record, 1, path, Sharing::kPrivate);
}

StatusCode Bill_SaveRecords(const BillRecord* const* records, int count) {
    if (records == nullptr || count < 0) return kStatusBadArgument;
    return SaveRecords(records, count, nullptr, Sharing::kFolder);
}

int Bill_OpenForUpdate(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        errno = ENOENT;
        return -1;
    }
    const Opened opened = OpenLockedRetrying(path, O_RDWR, plat::LockMode::kExclusive);
    if (opened.fd < 0) errno = opened.err;
    return opened.fd;
}

std::FILE* Bill_OpenPath(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        errno = ENOENT;
        return nullptr;
    }
    Log_Write(3, "BILL LOAD: Opening file %s", path);
    Fd file;
    const Opened opened = OpenLockedRetrying(path, O_RDONLY, plat::LockMode::kShared);
    file.fd = opened.fd;
    if (file.fd < 0) {
        errno = opened.err;
        return nullptr;
    }
    std::FILE* stream = fdopen(file.fd, "r");
    if (stream != nullptr) file.fd = -1;
    return stream;
}

std::FILE* Bill_OpenFile(int year, int month) {
    const std::string path = MonthPath(Appl_GetKind(), year, month);
    if (path.empty()) return nullptr;
    return Bill_OpenPath(path.c_str());
}

StatusCode Bill_ReadHeader(std::FILE* stream, BillRecord* record) {
    if (stream == nullptr) return kStatusBadArgument;
    std::string line;
    std::vector<std::string_view> fields;
    char version = 0;
    int product = 0;
    while (NextHeader(stream, &line, &fields, &version, &product)) {
        if (record == nullptr) return kStatusOk;
        if (product != record->product) continue;
        FillHeader(record, version, fields);
        return kStatusOk;
    }
    return kStatusBadArgument;
}

StatusCode Bill_ReadNextRecord(std::FILE* stream, BillRecord** record) {
    if (stream == nullptr || record == nullptr) return kStatusBadArgument;
    *record = nullptr;
    std::string line;
    std::vector<std::string_view> fields;
    char version = 0;
    int product = 0;
    if (!NextHeader(stream, &line, &fields, &version, &product)) return kStatusBadArgument;
    BillRecordPtr holder = NewRecord(product);
    if (!holder) return kStatusSystemError;
    FillHeader(holder.get(), version, fields);
    const StatusCode status = ReadItems(stream, holder.get());
    if (status != kStatusOk) return status;
    *record = holder.release();
    return kStatusOk;
}

StatusCode Bill_CountRecordsAt(const char* path, int* count) {
    if (count == nullptr) return kStatusBadArgument;
    Stream stream(Bill_OpenPath(path));
    if (!stream) return kStatusSystemError;
    int headers = 0;
    while (Bill_ReadHeader(stream.get(), nullptr) == kStatusOk) ++headers;
    *count = headers;
    return kStatusOk;
}

StatusCode Bill_CountRecords(int year, int month, int* count) {
    const std::string path = MonthPath(Appl_GetKind(), year, month);
    return Bill_CountRecordsAt(path.c_str(), count);
}

StatusCode Bill_ReadRecordAt(BillRecord** record, const char* path, int product, int n) {
    if (record == nullptr) return kStatusBadArgument;
    *record = nullptr;
    Stream stream(Bill_OpenPath(path));
    if (!stream) return kStatusSystemError;
    BillRecordPtr holder = NewRecord(product);
    if (!holder) return kStatusSystemError;
    for (int index = 0; n >= 0; ++index) {
        if (Bill_ReadHeader(stream.get(), holder.get()) != kStatusOk) break;
        if (index < n) continue;
        const StatusCode status = ReadItems(stream.get(), holder.get());
        if (status != kStatusOk) return status;
        *record = holder.release();
        return kStatusOk;
    }
    return kStatusNotFound;
}

StatusCode Bill_ReadRecord(BillRecord** record, int year, int month, int n) {
    const std::string path = MonthPath(Appl_GetKind(), year, month);
    return Bill_ReadRecordAt(record, path.c_str(), Appl_GetKind(), n);
}
