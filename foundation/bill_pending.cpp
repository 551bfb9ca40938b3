#include "foundation/bill_pending.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/bill_file.h"
#include "foundation/dates.h"
#include "foundation/log.h"

namespace {

// One record of the file: where its header line begins and the record read from it.
struct Pending {
    off_t start = 0;
    BillRecordPtr record;
};

// The whole file through its descriptor (a second open would not share our lock).
bool ReadAll(int fd, std::string* bytes) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    bytes->assign(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t n =
            pread(fd, bytes->data() + done, bytes->size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes->resize(done);
    return true;
}

// The offsets of the header lines (a line beginning with a version letter).
std::vector<std::size_t> HeaderStarts(std::string_view bytes) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < bytes.size();) {
        if (bytes[at] >= 'A' && bytes[at] <= 'I') starts.push_back(at);
        const std::size_t lf = bytes.find('\n', at);
        if (lf == std::string_view::npos) break;
        at = lf + 1;
    }
    return starts;
}

// The record whose text is bytes, read by the bill file reader; null when it reads none.
BillRecordPtr ReadOne(std::string_view bytes) {
    std::string copy(bytes);
    std::FILE* stream = fmemopen(copy.data(), copy.size(), "r");
    if (stream == nullptr) return nullptr;
    BillRecord* record = nullptr;
    if (Bill_ReadNextRecord(stream, &record) != kStatusOk) record = nullptr;
    std::fclose(stream);
    return BillRecordPtr(record);
}

bool ReadPending(int fd, std::vector<Pending>* out) {
    std::string bytes;
    if (!ReadAll(fd, &bytes)) return false;
    const std::vector<std::size_t> starts = HeaderStarts(bytes);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
        Pending pending;
        pending.start = static_cast<off_t>(starts[i]);
        pending.record = ReadOne(std::string_view(bytes).substr(starts[i], end - starts[i]));
        if (!pending.record) return false;
        out->push_back(std::move(pending));
    }
    return true;
}

// The month a record goes to, as year * 100 + month, with its product.
long MonthKey(const BillRecord& record) {
    const DateParts* parts = Date_ToParts(Date_FromTime(record.time));
    const long month = parts != nullptr ? parts->year * 100L + parts->month : 0;
    return month * 100 + record.product;
}

// The first of the records at the end that go to the same month's file as the last one.
std::size_t RunStart(const std::vector<Pending>& records, std::size_t end) {
    const long key = MonthKey(*records[end - 1].record);
    std::size_t first = end - 1;
    while (first > 0 && MonthKey(*records[first - 1].record) == key) --first;
    return first;
}

StatusCode SaveRun(const std::vector<Pending>& records, std::size_t first, std::size_t end) {
    std::vector<const BillRecord*> run;
    for (std::size_t i = first; i < end; ++i) run.push_back(records[i].record.get());
    return Bill_SaveRecords(run.data(), static_cast<int>(run.size()));
}

}  // namespace

StatusCode Bill_MovePending(const char* path) {
    if (path == nullptr) return kStatusBadArgument;
    const int fd = Bill_OpenForUpdate(path);
    if (fd < 0 && errno == ENOENT) return kStatusOk;
    std::vector<Pending> records;
    if (fd < 0 || !ReadPending(fd, &records)) {
        Status_SetMessage("Could not read %s (%d)", path, errno);
        if (fd >= 0) close(fd);
        return kStatusAppError;
    }
    StatusCode rc = kStatusOk;
    std::size_t end = records.size();
    while (rc == kStatusOk && end > 0) {
        std::size_t first = RunStart(records, end);
        rc = SaveRun(records, first, end);
        if (rc != kStatusOk && end - first > 1) {
            first = end - 1;
            rc = SaveRun(records, first, end);
        }
        if (rc != kStatusOk) break;
        // Saved: it leaves the pending file before anything else is tried.
        if (ftruncate(fd, records[first].start) != 0) {
            Status_SetMessage("Could not shorten %s (%d)", path, errno);
            Log_Write(1, "BILL PENDING: %s", Status_GetText(kStatusAppError));
            rc = kStatusAppError;
            break;
        }
        end = first;
    }
    if (rc == kStatusOk && unlink(path) != 0)
        Log_Write(1, "BILL PENDING: Could not remove %s after saving its records (%d)", path,
                  errno);
    close(fd);
    return rc;
}
