/*
 * Creates, clears, loads, saves and destroys a portfolio, and answers questions about its dates,
 * names and report history. A load tries one reader, falls back to another, then sorts the lots,
 * checks the highest number and takes a file lock. Load and save both render the portfolio to text
 * and keep that text in a side table keyed by the portfolio's address, so a later comparison can
 * tell whether anything was edited. A disk mark taken at the same moments tells whether the file
 * itself was changed. Clearing drops both, and must come before the memory is released.
 */
#include "engine/portfolio.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/lots.h"
#include "engine/maker_contact.h"
#include "engine/port_file.h"
#include "engine/report_types.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/path_files.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "foundation/strings.h"

namespace {

// The identity of the file at path now; an empty path when nothing is there.
PortDiskMark DiskMarkOf(const char* path) {
    PortDiskMark mark{};
    struct stat st {};
    // A null or empty path and a failed stat all give the same blank mark, so callers test for an
    // empty path rather than for an error.
    if (!path || !*path || stat(path, &st) != 0) return mark;
    mark.path = path;
    mark.device = st.st_dev;
    mark.inode = st.st_ino;
    mark.size = st.st_size;
    // Seconds and nanoseconds are joined into one number so that two writes within the same second
    // still differ: 5 s and 7 ns become 5000000007. The cast comes first so the multiplication is
    // done in 64 bits.
    mark.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return mark;
}

// In these three tables the position of a name is the value stored in the portfolio, so the order
// must follow the matching constants. The closing null ends the search in IndexOf and lets callers
// walk the tables without a count.
constexpr const char* kKindNames[] = {"", "training", nullptr};
constexpr const char* kExtractionNames[] = {"", "pending", "billed", "failed", nullptr};
constexpr const char* kDateModeNames[] = {"Pricing Date", "As-of Date", nullptr};

// Indexed by action kind, in step with the short names below. Neither table has a closing null, so
// an index must be range-checked first, as Port_ActionName does.
constexpr const char* kActionLongNames[kPortActionKinds] = {
    "Held",
    "Sold",
    "Held (via Spin-Off)",
    "Held (via Merger)",
    "Held (via Name Change)",
    "Held (via Transfer In)",
    "Held (via Exchange)",
    "Distributed",
    "Redeemed",
    "Called",
    "Matured",
    "Liquidated",
    "Transferred Out",
    "Transferred Out (within Estate)",
    "Other",
};

constexpr const char* kActionShortNames[kPortActionKinds] = {
    "Held",        "Sold",       "Spun-Off",    "Merged",         "Renamed",
    "Transfer In", "Exchanged",  "Distributed", "Redeemed",       "Called",
    "Matured",     "Liquidated", "Trans'd Out", "Trans'd Within", "Other",
};

// The array size is deduced from the destination, so this accepts real arrays only, not pointers.
// A null source is copied as an empty string.
template <std::size_t N>
void CopyText(char (&dest)[N], const char* source) {
    Str_Copy(dest, source ? source : "", N);
}

// Unknown and null texts both give 0, the same as a match on the first name, so a caller can't
// tell them apart. The match is case-sensitive: among the extraction names "billed" gives 2 and
// "Billed" gives 0.
int IndexOf(const char* const* names, const char* text) {
    if (!text) return 0;
    for (int i = 0; names[i]; ++i) {
        if (std::strcmp(names[i], text) == 0) return i;
    }
    return 0;
}

void SetTitlesFromSettings(Portfolio* portfolio) {
    for (int i = 0; i < kPortTitleLines; ++i) {
        const std::string key = "Title Default." + std::to_string(i);
        CopyText(portfolio->titles[i], Setting_GetString("Report", key.c_str()));
    }
}

void SetKindFromSettings(Portfolio* portfolio) {
    portfolio->kind = Port_KindIndex(Setting_GetString("Input", "Portfolio Kind"));
}

// The list of types must end with -1; without it the loop runs past the array. A list holding just
// -1 matches nothing.
bool HasType(const int* types, int type) {
    for (; *types != -1; ++types) {
        if (*types == type) return true;
    }
    return false;
}

// The maker's contact data written into every portfolio file.
PortFileInfo MakerContact() {
    PortFileInfo info;
    info.company = kMakerCompany;
    info.address = kMakerAddress;
    info.phone = kMakerPhone;
    info.href = kMakerWebAddress;
    info.mail = kMakerMail;
    return info;
}

// The root texts a save writes: the maker's and the writing program's.
PortFileInfo SaveInfo() {
    // Saving, keeping the baseline text and comparing against it all use these same texts, so the
    // header can't make an unedited portfolio look changed.
    PortFileInfo info = MakerContact();
    info.creator = std::string(Appl_GetShortName()) + "/" + Appl_GetVersion(0);
    return info;
}

// What each portfolio's file held at its last read or write, and the texts that read could not
// keep: beside the portfolio, by its address, from its read to its clearing.
struct FileState {
    std::shared_ptr<const std::string> text;  // shared, so that a comparison copies none
    std::vector<std::string> cuts;
};
// Guards the map below. Rendering and comparing are done without holding it, so one large
// portfolio doesn't hold up work on another.
std::mutex g_file_states_mutex;
std::unordered_map<const Portfolio*, FileState> g_file_states;

void ForgetFileState(const Portfolio* portfolio) {
    const std::lock_guard<std::mutex> hold(g_file_states_mutex);
    g_file_states.erase(portfolio);
}

// What the file holds now, as the writer would write it.
void KeepFileText(Portfolio* portfolio) {
    // The text is about the size of the file last read or written.
    const std::size_t size =
        portfolio->disk.size > 0 ? static_cast<std::size_t>(portfolio->disk.size) : 0;
    // Rendered from the portfolio in memory, not read back from disk, so a file in the old format
    // gets a baseline that can be compared in the same way.
    auto text = std::make_shared<const std::string>(Port_RenderXml(SaveInfo(), portfolio, size));
    const std::lock_guard<std::mutex> hold(g_file_states_mutex);
    // Only the text is replaced; cuts already recorded for this portfolio stay.
    g_file_states[portfolio].text = std::move(text);
}

}  // namespace

StatusCode Port_Create(Portfolio** portfolio) {
    if (!portfolio) return kStatusBadArgument;
    auto* created = new (std::nothrow) Portfolio{};
    if (!created) return kStatusBadArgument;
    ForgetFileState(created);  // whatever a freed portfolio at this address left
    // The chain stops at the first list that fails, leaving the later pointers null from the value
    // initialization. The cleanup below therefore frees just the lists that exist.
    const bool lists = List_Create(&created->lots) == 1 && List_Create(&created->securities) == 1 &&
                       List_Create(&created->rates) == 1 && List_Create(&created->history) == 1;
    if (!lists) {
        for (List** list :
             {&created->lots, &created->securities, &created->rates, &created->history}) {
            if (*list) List_Free(list);
        }
        delete created;
        return kStatusBadArgument;
    }
    SetTitlesFromSettings(created);
    SetKindFromSettings(created);
    *portfolio = created;
    return kStatusOk;
}

// Returns the portfolio to its starting state but keeps the list objects, so it can be loaded
// again. Titles, note and kind come from the settings rather than being blanked.
StatusCode Port_Clear(Portfolio* portfolio) {
    if (!portfolio) return kStatusBadArgument;
    (void)File_CloseText(&portfolio->file_lock);
    portfolio->disk = PortDiskMark{};
    portfolio->date = 0;
    portfolio->path[0] = '\0';
    portfolio->name[0] = '\0';
    SetTitlesFromSettings(portfolio);
    const char* note = Setting_GetString("Report", "Note");
    // The setting holds its line breaks as a token, so "a{{NEWLINE}}b" becomes two lines in the
    // note.
    CopyText(portfolio->note, note ? Str_ReplaceAll(note, "{{NEWLINE}}", "\n") : "");
    portfolio->account[0] = '\0';
    portfolio->extra[0] = '\0';
    portfolio->passthrough[0] = '\0';
    SetKindFromSettings(portfolio);

    // Lots and securities are released one by one before their lists are emptied, because the
    // pointers would be lost afterwards.
    for (PortLot* lot : List_Items<PortLot>(portfolio->lots)) (void)Lot_Destroy(&lot);
    List_Clear(portfolio->lots);
    for (Qsip* record : List_Items<Qsip>(portfolio->securities)) (void)Qsip_Free(&record);
    List_Clear(portfolio->securities);
    List_Clear(portfolio->rates);  // the list owns its rates
    List_Clear(portfolio->history);

    portfolio->distribution_date = 0;
    portfolio->appraisal_date = 0;
    portfolio->date_mode = kDateModePricing;
    ForgetFileState(portfolio);
    return kStatusOk;
}

// A null or already destroyed portfolio counts as success, and the caller's pointer is nulled at
// the end, so a second call through the same pointer does nothing.
StatusCode Port_Destroy(Portfolio** portfolio) {
    if (!portfolio || !*portfolio) return kStatusOk;
    Portfolio* doomed = *portfolio;
    (void)Port_Clear(doomed);
    // Port_Clear only emptied the first four lists; the list objects go here, along with
    // report_lots, which Port_Clear doesn't touch.
    for (List** list : {&doomed->lots, &doomed->securities, &doomed->rates, &doomed->history,
                        &doomed->report_lots}) {
        if (*list) List_Free(list);
    }
    (void)File_CloseText(&doomed->file_lock);
    ForgetFileState(doomed);
    delete doomed;
    *portfolio = nullptr;
    return kStatusOk;
}

StatusCode Port_Read(Portfolio* portfolio, const char* path) {
    if (!portfolio || !path || !*path) return kStatusBadArgument;
    // The terminator needs a byte too, so a path as long as the array is already refused. Nothing
    // in the portfolio has been changed at this point.
    if (std::strlen(path) >= sizeof portfolio->path) {
        errno = ENAMETOOLONG;
        return kStatusBadArgument;
    }
    const PortFileHandlers handlers = PortFile_GetHandlers();
    Log_Write(3, "PORT READ: Starting with file \"%s\"", path);
    StatusCode status = handlers.read_xml(path, nullptr, portfolio);
    Log_Write(3, "PORT READ: Verified with status %d", status);
    // A bad-argument status from the first reader is the cue to try the old format. Any other
    // failure is final and is returned as it is.
    if (status == kStatusBadArgument) {
        Log_Write(3, "PORT READ: Loading old format");
        status = handlers.read_legacy(portfolio, path);
        Log_Write(3, "PORT READ: Old loaded with status %d", status);
    }
    if (status == kStatusOk) {
        CopyText(portfolio->path, path);
        Log_Write(3, "PORT READ: Loaded, locking");
        // A file that another program holds stays loaded, only without our lock.
        (void)File_OpenText(&portfolio->file_lock, path);
        portfolio->disk = DiskMarkOf(path);
        Log_Write(3, "PORT READ: Sorting");
        (void)Port_SortByNumber(portfolio);
        Log_Write(3, "PORT READ: Counting");
        // Only the last lot is compared with the maximum, which relies on the sort just above
        // having put the highest number there. With a maximum of 500, a last lot of 500 passes and
        // 501 rejects the whole file.
        PortLot* last = nullptr;
        if (List_Last(portfolio->lots, &last) == 1 &&
            last->number > Setting_GetInt("Input", "Portfolio Maximum")) {
            (void)Port_Clear(portfolio);
            Status_SetMessage("The portfolio has lots numbered higher than %s currently allows",
                              Appl_GetShortName());
            status = kStatusAppError;
        }
    }
    // Taken after the sort, so the reordering done while loading doesn't count as an edit.
    if (status == kStatusOk) KeepFileText(portfolio);
    if (status != kStatusOk) {
        // Whatever a failed reader left (its path among it) must not pass for the file.
        const int error = errno;
        (void)Port_Clear(portfolio);
        // Clearing closes the lock file and may overwrite errno, so the reader's cause is put back
        // for the caller.
        errno = error;
    }
    Log_Write(3, "PORT READ: Completed with status %d", status);
    return status;
}

// Our own lock is let go before the write and taken again whether or not the write succeeded.
StatusCode Port_Save(Portfolio* portfolio) {
    if (!portfolio || !portfolio->path[0]) return kStatusBadArgument;
    const PortFileInfo info = SaveInfo();
    (void)File_CloseText(&portfolio->file_lock);
    const std::string path = portfolio->path;
    const StatusCode status = PortFile_GetHandlers().write_xml(path.c_str(), info, portfolio);
    // The cause of a failed write, not that of taking the lock again.
    const int error = errno;
    // After a failed write the baseline, the cuts and the disk mark keep their earlier values, so
    // unsaved edits still show as changes.
    if (status == kStatusOk) {
        KeepFileText(portfolio);
        Port_SetReadCuts(portfolio, {});
    }
    (void)File_OpenText(&portfolio->file_lock, path.c_str());
    // Marked after the write, so Port_FileReplaced doesn't take our own save for someone else's.
    if (status == kStatusOk) portfolio->disk = DiskMarkOf(path.c_str());
    errno = error;
    return status;
}

// Without a baseline the answer is false, so a portfolio never read or saved counts as changed.
bool Port_IsUnchanged(Portfolio* portfolio) {
    if (!portfolio) return false;
    std::shared_ptr<const std::string> kept;
    {
        const std::lock_guard<std::mutex> hold(g_file_states_mutex);
        const auto found = g_file_states.find(portfolio);
        if (found == g_file_states.end() || !found->second.text || found->second.text->empty())
            return false;
        // Sharing the pointer keeps this text alive after the lock is released, even if a save or
        // clear on another thread drops it from the map meanwhile.
        kept = found->second.text;
    }
    return Port_RendersAs(SaveInfo(), portfolio, *kept);
}

std::vector<std::string> Port_ReadCuts(const Portfolio* portfolio) {
    const std::lock_guard<std::mutex> hold(g_file_states_mutex);
    const auto found = g_file_states.find(portfolio);
    return found != g_file_states.end() ? found->second.cuts : std::vector<std::string>();
}

void Port_SetReadCuts(const Portfolio* portfolio, std::vector<std::string> cuts) {
    if (!portfolio) return;
    const std::lock_guard<std::mutex> hold(g_file_states_mutex);
    // This may create an entry that has cuts but no text, which is why Port_IsUnchanged also tests
    // the text pointer.
    g_file_states[portfolio].cuts = std::move(cuts);
}

bool Port_FileReplaced(const Portfolio* portfolio) {
    // The mark describes one path only. Once the portfolio's path differs from it, there is
    // nothing to compare and the answer is false.
    if (!portfolio || !portfolio->path[0] || portfolio->disk.path != portfolio->path) return false;
    const PortDiskMark now = DiskMarkOf(portfolio->path);
    if (now.path.empty()) return false;
    const PortDiskMark& then = portfolio->disk;
    // One difference is enough, so a file rewritten with identical contents still counts as
    // replaced. A file that has vanished was answered with false above.
    return now.device != then.device || now.inode != then.inode || now.size != then.size ||
           now.mtime_ns != then.mtime_ns;
}

StatusCode Port_ReportDate(const Portfolio* portfolio, ReportType type, DateSerial* date) {
    if (!portfolio || !date) return kStatusBadArgument;
    switch (type) {
        case kReportDeath:
        case kReportGift:
        case kReportDeathClose:
            *date = portfolio->date;
            return kStatusOk;
        case kReportAlternate:
            *date = Date_AddHalfYear(portfolio->date);
            return kStatusOk;
        case kReportDistribution:
            *date = portfolio->distribution_date;
            return kStatusOk;
        case kReportAppraisal:
            *date = portfolio->appraisal_date;
            return kStatusOk;
        default:
            // Types not listed, such as the research alternate, leave the caller's date untouched.
            return kStatusBadArgument;
    }
}

int Port_HasExtraction(Portfolio* portfolio) {
    if (!portfolio) return 0;
    for (const PortLot* lot : List_Items<const PortLot>(portfolio->lots)) {
        if (lot->extraction != kExtractionNone) return 1;
    }
    return 0;
}

const char* Port_KindName(int kind) {
    return kind >= 0 && kind <= kPortKindTraining ? kKindNames[kind] : "";
}

int Port_KindIndex(const char* text) {
    return IndexOf(kKindNames, text);
}

const char* const* Port_GetKindNames() {
    return kKindNames;
}

const char* Port_ExtractionName(int state) {
    return state >= 0 && state <= kExtractionFailed ? kExtractionNames[state] : "";
}

int Port_ExtractionIndex(const char* text) {
    return IndexOf(kExtractionNames, text);
}

const char* const* Port_GetExtractionNames() {
    return kExtractionNames;
}

const char* Port_DateModeName(int mode) {
    return mode >= 0 && mode <= kDateModeAsOf ? kDateModeNames[mode] : "";
}

int Port_DateModeIndex(const char* text) {
    return IndexOf(kDateModeNames, text);
}

const char* const* Port_GetDateModeNames() {
    return kDateModeNames;
}

const char* Port_ActionName(int kind, int long_name) {
    // An out-of-range kind is shown as held rather than as an empty text, unlike the other name
    // lookups.
    if (kind < 0 || kind >= kPortActionKinds) kind = kActionHeld;
    return long_name ? kActionLongNames[kind] : kActionShortNames[kind];
}

StatusCode History_Add(ReportType type, DateSerial date1, DateSerial date2, DateSerial run_date,
                       Portfolio* portfolio) {
    if (!portfolio || !portfolio->history) return kStatusBadArgument;
    // The run date isn't part of the match: repeating a report with the same type and dates
    // succeeds without adding a record, and the first run date stays.
    if (History_Find(type, date1, date2, portfolio) == kStatusOk) return kStatusOk;
    const PortHistory record{type, date1, date2, run_date};
    return List_AppendCopy(portfolio->history, &record, sizeof record) == 1 ? kStatusOk
                                                                            : kStatusNoMemory;
}

StatusCode History_Find(ReportType type, DateSerial date1, DateSerial date2, Portfolio* portfolio) {
    if (!portfolio) return kStatusNotFound;
    for (const PortHistory* record : List_Items<const PortHistory>(portfolio->history)) {
        if (record->type == type && record->date1 == date1 && record->date2 == date2) {
            return kStatusOk;
        }
    }
    return kStatusNotFound;
}

StatusCode History_FindNth(PortHistory** record, const int* types, int n, Portfolio* portfolio) {
    if (!record || !types || !portfolio) return kStatusBadArgument;
    if (n < 0) return kStatusNotFound;
    for (PortHistory* item : List_Items<PortHistory>(portfolio->history)) {
        // The count n starts at zero and drops only on a matching type, since the right side isn't
        // evaluated otherwise. With n = 1 the first match lowers it to 0 and the second is
        // returned. The result points at the record in the history, not at a copy.
        if (HasType(types, item->type) && n-- == 0) {
            *record = item;
            return kStatusOk;
        }
    }
    return kStatusNotFound;
}

// Texts follow history order with the same type filter as History_FindNth, so entry n here
// describes the record found there for n. On success the caller owns the list; after an allocation
// failure the output is null.
StatusCode History_ListReports(const int* types, Portfolio* portfolio, List** texts) {
    if (!types || !portfolio || !texts) return kStatusBadArgument;
    *texts = nullptr;
    ListPtr list = List_Make();
    if (!list) return kStatusNoMemory;
    for (const PortHistory* record : List_Items<const PortHistory>(portfolio->history)) {
        if (!HasType(types, record->type)) continue;
        const std::string date1 = Date_Format(record->date1, kDateMmDdYyyy);
        const std::string date2 = Date_Format(record->date2, kDateMmDdYyyy);
        std::string text =
            std::string(Report_GetTitle(static_cast<ReportType>(record->type))) + ": ";
        // For these four types the second date leads and the first explains it: "title: date2 for
        // DOD date1" or "title: date2 as of date1". Other types show the first date alone.
        switch (record->type) {
            case kReportAlternate:
            case kReportResearchAlternate:
                text += date2 + " for DOD " + date1;
                break;
            case kReportDistribution:
            case kReportAppraisal:
                text += date2 + " as of " + date1;
                break;
            default:
                text += date1;
                break;
        }
        text += ", run on ";
        text += Date_Format(record->run_date, kDateMmDdYyyy);
        // The extra byte carries the terminator, so each entry can be read as a C string: "abc"
        // copies 4 bytes.
        if (List_AppendCopy(list.get(), text.c_str(), text.size() + 1) != 1) {
            return kStatusNoMemory;
        }
    }
    *texts = list.release();
    return kStatusOk;
}
