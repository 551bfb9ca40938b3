/*
 * Runs a research session: it logs on and off, carries out searches and detail requests, tracks
 * which list is shown and keeps the billing record of the charges. User commands go through
 * RunCommand, which starts a session and tries again when the first attempt fails. Successful
 * action and detail requests add a charge to record_, which FinishRecord saves when the session
 * ends or a log-on fails. A record that cannot be saved goes to a pending file or, failing that,
 * to kept_, and later saves try both again. Results, actions and details are replaced only after a
 * request succeeds, so a failed one leaves the shown data in place.
 */
#include "research/core/fd_session.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "comm/session.h"
#include "foundation/account.h"
#include "foundation/appl.h"
#include "foundation/bill_file.h"
#include "foundation/bill_pending.h"
#include "foundation/error_sink.h"
#include "foundation/log.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/settings.h"
#include "platform/core/folders.h"
#include "research/core/fd_queries.h"

namespace {

constexpr const char* kLogOnFailed = "Log-on failed: ";
constexpr int kQuotedNameChars = 11;
constexpr int kMaxNumberDigits = 10;

std::string Cut(const char* text, size_t width) {
    std::string out = text ? text : "";
    if (out.size() > width) out.resize(width);
    return out;
}

ListPtr FreshList() {
    return List_Make();
}

}  // namespace

// Empty when there is no data folder. Park then reports failure, and SavePendingFile treats it as
// nothing to do. The product code in the name gives each program its own file.
std::string FdSession::PendingPath() {
    const std::string data = plat::DataFolder();
    if (data.empty()) return {};
    return data + "/QMK Systems/" + Bill_GetProductCode() + "-pending.QMB";
}

FdSession::FdSession() : results_(List_Make()), actions_(List_Make()) {}

FdSession::~FdSession() {
    // An open record joins the kept ones only if it has charges; an empty one is simply freed.
    if (record_ && Bill_CountItems(record_.get()) > 0) kept_.push_back(std::move(record_));
    if (SaveKeptRecords() == kStatusOk) return;
    // What cannot reach the bill file now waits in the pending file for the next session.
    while (!kept_.empty() && Park(kept_.front().get()) == kStatusOk) kept_.erase(kept_.begin());
    if (!kept_.empty())
        Log_Write(1, "RESEARCH: %d billing record(s) with charges could not be saved at exit",
                  KeptRecords());
}

bool FdSession::Connected() {
    return Talk_IsConnected() == kStatusOk;
}

void FdSession::SessionChanged() {
    if (session_hook_) session_hook_();
}

StatusCode FdSession::StartSession() {
    // A record that is still open is used again, so charges made before a lost connection stay on
    // the same record after the new log-on.
    if (!record_) {
        char title[kBillTitleChars + 1];
        std::snprintf(title, sizeof title, "%s %s Billing Record", Appl_GetShortName(),
                      Appl_GetVersion(1));
        const char* heads[] = {"         Query Information", "         -----------------", nullptr};
        const char* user_name = Setting_GetString("Privacy", "User Name");
        BillRecord* created = nullptr;
        const StatusCode rc = Bill_CreateRecord(
            &created, title, nullptr, title_.c_str(), Account_GetCode(), Appl_GetEnterpriseUser(),
            user_name, title_.c_str(), nullptr, heads, "", "", "", "");
        if (rc != kStatusOk) {
            Status_SetMessage("Could not create billing record: %s", Status_GetText(rc));
            return kStatusAppError;
        }
        record_.reset(created);
    }
    // Records left from an earlier session go to the bill file now, if it can be written.
    (void)SaveKeptRecords();
    // A copy of the code, since the same text is needed by both session calls below.
    const std::string account = Account_GetCode();
    (void)Talk_SetSession(account.c_str(), kFdSessionCode, "Progress", nullptr);
    const StatusCode rc = Talk_LogOn(account.c_str(), kFdSessionCode, "Progress", nullptr);
    if (rc != kStatusOk) {
        // The session layer's detail already says "Log-on failed: ..." for a failed connect.
        std::string detail = Status_GetText(rc);
        // The prefix is added only when missing: "Connection to server lost" becomes "Log-on
        // failed: Connection to server lost", while a text that already starts that way is left
        // alone.
        if (detail.rfind(kLogOnFailed, 0) != 0) detail = kLogOnFailed + detail;
        // Charges of a session whose connection was lost are saved (and sent) as at a session
        // end, never dropped.
        FinishRecord(std::move(record_));
        // Saving the record above may store another message, so the log-on's own detail is set
        // again for the caller.
        Status_SetMessage("%s", detail.c_str());
        SessionChanged();
        return kStatusAppError;
    }
    SessionChanged();
    return kStatusOk;
}

StatusCode FdSession::EndSession() {
    // The log-off status is what the caller gets; a billing record that cannot be saved is
    // reported to the user by FinishRecord and does not change it.
    const StatusCode rc = Talk_LogOff(1);
    FinishRecord(std::move(record_));
    SessionChanged();
    return rc;
}

// Takes ownership, so record_ is empty afterwards and the next StartSession creates a new record.
// A record without charges is dropped without being saved.
void FdSession::FinishRecord(BillRecordPtr record) {
    if (!record || Bill_CountItems(record.get()) <= 0) {
        // Records kept from earlier sessions still get their chance.
        (void)SaveKeptRecords();
        return;
    }
    std::string parked;
    const StatusCode saved = SaveOrKeep(&record, &parked);
    if (saved == kStatusOk) {
        // The record can still be read here, because SaveOrKeep moves it away only when both
        // saving and parking fail.
        if (bill_hook_) bill_hook_(*record);
        return;
    }
    const std::string why = Status_GetText(saved);
    // An empty path means the record is held in kept_ in memory, so there is no file to name to
    // the user.
    if (parked.empty()) {
        (void)ErrorSink_Format(kSinkInformation, "Could not save billing record!\r\r%s!",
                               why.c_str());
        return;
    }
    (void)ErrorSink_Format(kSinkInformation,
                           "Could not save billing record!\r\r%s!\r\rIts charges wait in %s "
                           "and are saved to the bill file when the next session starts or ends.",
                           why.c_str(), parked.c_str());
}

// Writes a copy to the pending file and leaves ownership with the caller, who may let go of the
// record only after success. The folder is made first, since it may not exist yet.
StatusCode FdSession::Park(const BillRecord* record) {
    const std::string path = PendingPath();
    if (path.empty()) return kStatusNotFound;
    const char* folder = Path_GetFolder(path.c_str());
    if (folder && *folder && !Path_MakeFolders(folder)) return kStatusSystemError;
    const StatusCode rc = Bill_SavePrivateRecord(record, path.c_str());
    if (rc == kStatusOk) Log_Write(1, "RESEARCH: Billing record kept in %s", path.c_str());
    return rc;
}

StatusCode FdSession::SaveOrKeep(BillRecordPtr* record, std::string* parked) {
    // Older records go first. If they cannot be saved, the new one is not tried either and is put
    // aside with them.
    StatusCode rc = SaveKeptRecords();
    if (rc == kStatusOk) rc = Bill_SaveRecord(record->get(), nullptr);
    if (rc == kStatusOk) return rc;
    // Copied before parking, which may replace the stored message; the caller should see why the
    // save failed, not how parking went.
    const std::string why = Status_GetText(rc);
    Log_Write(1, "RESEARCH: Billing record kept for a later save: %s", why.c_str());
    if (Park(record->get()) == kStatusOk) {
        if (parked) *parked = PendingPath();
    } else {
        // After this move the caller's pointer is empty. After a successful Park the caller still
        // owns the record and frees it.
        kept_.push_back(std::move(*record));
    }
    Status_SetMessage("%s", why.c_str());
    return kStatusAppError;
}

StatusCode FdSession::SavePendingFile() {
    const std::string path = PendingPath();
    if (path.empty()) return kStatusOk;
    return Bill_MovePending(path.c_str());
}

// Saves the pending file first, then the records in memory from the oldest on, and stops at the
// first failure. A record is erased only once saved, so a retry continues with the one that failed
// and does not save earlier ones twice.
StatusCode FdSession::SaveKeptRecords() {
    StatusCode rc = SavePendingFile();
    if (rc != kStatusOk) return rc;
    while (!kept_.empty()) {
        rc = Bill_SaveRecord(kept_.front().get(), nullptr);
        if (rc != kStatusOk) return rc;
        kept_.erase(kept_.begin());
    }
    return kStatusOk;
}

void FdSession::ToggleConnection() {
    if (Connected()) {
        (void)EndSession();
        return;
    }
    const StatusCode rc = StartSession();
    if (rc != kStatusOk)
        (void)ErrorSink_Format(kSinkError, "Could not log-on: %s", Status_GetText(rc));
}

StatusCode FdSession::AddCharge(int type, const char* identifier, const char* name,
                                std::int64_t number) {
    // Without a record there is nothing to charge to; the status is returned and no session is
    // started for it.
    if (!record_) {
        Log_Write(1, "RESEARCH: A charge without a session was not recorded");
        return kStatusBadArgument;
    }
    std::string quoted;
    // Picks what the charge text quotes: the action number if there is one, else the identifier,
    // else the name. Callers pass -1 for no number. Number 4711 gives Details for "4711".
    if (number >= 0) {
        quoted = std::to_string(number);
    } else if (identifier != nullptr && identifier[0] != '\0') {
        quoted = identifier;
    } else {
        // Names over 11 characters are cut and marked: "International Widgets" is quoted as
        // "Internation...", while a name of exactly 11 characters gets no dots.
        quoted = Cut(name, kQuotedNameChars);
        if (name != nullptr && std::strlen(name) > kQuotedNameChars) quoted += "...";
    }
    const char* label = type == kFdChargeActions ? "Actions for" : "Details for";
    const std::string text = std::string(label) + " \"" + quoted + "\"";
    return Bill_AddCharge(record_.get(), type, 0, text.c_str(), 0, "");
}

// Runs the attempt at most twice. Without a connection the first try fails at once, so a user's
// first command also logs on. Since any failure leads to a second try, the attempt must start from
// fresh output each time, or rows of a broken first reply would appear twice.
StatusCode FdSession::RunCommand(const char* progress, const std::function<StatusCode()>& attempt) {
    (void)Progress_Push(-1, 0, "%s", progress);
    StatusCode rc = attempt();
    if (rc != kStatusOk) {
        (void)Talk_LogOff(0);
        rc = StartSession();
        if (rc == kStatusOk) rc = attempt();
    }
    (void)Progress_Pop();
    return rc;
}

// Accepts "#" followed by 2 to 10 digits with a value from 1 to INT32_MAX, and leaves *number
// alone otherwise. "#12" gives 12; "#5", "#00" and "#2147483648" are searched as names.
bool FdSession::ParseActionNumber(const std::string& text, std::int32_t* number) {
    // "#" and one digit stays a name search.
    if (text.size() <= 2 || text[0] != '#' || text.size() - 1 > kMaxNumberDigits) return false;
    for (size_t i = 1; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    // Ten digits at most always fit a long long, so the range check sees the true value.
    const long long value = std::strtoll(text.c_str() + 1, nullptr, 10);
    if (value < 1 || value > INT32_MAX) return false;
    *number = static_cast<std::int32_t>(value);
    return true;
}

bool FdSession::Search(const std::string& typed) {
    const std::string text = typed.substr(0, kFdSearchChars);
    std::int32_t number = 0;
    // A typed action number skips the result list and goes straight to the details.
    if (ParseActionNumber(text, &number)) return ShowDetails(number);
    ListPtr fresh;
    const StatusCode rc = RunCommand("Searching...", [&] {
        fresh = FreshList();
        return fresh ? Thread_RunSearch(fresh.get(), text.c_str()) : kStatusNoMemory;
    });
    if (rc != kStatusOk) {
        (void)ErrorSink_Format(kSinkError, "Could not perform search: %s", Status_GetText(rc));
        return false;
    }
    results_ = std::move(fresh);
    // A search without matches still counts as done: the old results are gone and the return value
    // is true.
    if (List_Count(results_.get()) > 0) {
        mode_ = kFdModeResults;
    } else {
        (void)ErrorSink_Report(kSinkInformation, "No matches were found.");
        mode_ = kFdModeSearch;
    }
    return true;
}

bool FdSession::GetActions(int row) {
    FdQueryRecord* chosen = nullptr;
    // A negative row, as for no selection, or one past the end returns false without a message.
    if (row < 0 || !List_GetAt(results_.get(), row, &chosen)) return false;
    identifier_ = Cut(chosen->identifier, kFdIdentChars);
    name_ = Cut(chosen->name, kFdShownNameChars);
    ListPtr fresh;
    const StatusCode rc = RunCommand("Getting actions...", [&] {
        fresh = FreshList();
        return fresh ? Thread_RunActions(fresh.get(), identifier_.c_str(), name_.c_str())
                     : kStatusNoMemory;
    });
    if (rc != kStatusOk) {
        (void)ErrorSink_Format(kSinkError, "Could not retrieve actions: %s!", Status_GetText(rc));
        return false;
    }
    actions_ = std::move(fresh);
    mode_ = kFdModeActions;
    (void)AddCharge(kFdChargeActions, identifier_.c_str(), name_.c_str(), -1);
    return true;
}

bool FdSession::GetDetails(int row) {
    FdActionRecord* chosen = nullptr;
    if (row < 0 || !List_GetAt(actions_.get(), row, &chosen)) return false;
    return ShowDetails(chosen->number);
}

bool FdSession::ShowDetails(std::int32_t number) {
    action_number_ = number;
    std::string fresh;
    const StatusCode rc = RunCommand("Getting details...", [&] {
        // Each try starts with an empty text, and details_ is left alone until one succeeds.
        fresh.clear();
        return Thread_RunDetails(&fresh, number);
    });
    if (rc != kStatusOk) {
        (void)ErrorSink_Format(kSinkError, "Could not retrieve details: %s!", Status_GetText(rc));
        return false;
    }
    details_ = std::move(fresh);
    mode_ = kFdModeDetails;
    (void)AddCharge(kFdChargeDetails, identifier_.c_str(), name_.c_str(), number);
    return true;
}

// Goes back one step and returns false only when the search view is already shown. Details return
// to the actions while there are some. Details opened by a typed number may have none, and then
// lead to the results or, without those, to the search.
bool FdSession::GoBack() {
    const FdMode from = mode_;
    if (from == kFdModeSearch) return false;
    if (from == kFdModeDetails && List_Count(actions_.get()) > 0) {
        mode_ = kFdModeActions;
        return true;
    }
    // Relies on the mode order, in which actions and details come after results. The list being
    // left is cleared so that a later step back does not find it again.
    if (from >= kFdModeActions) {
        List_Clear(actions_.get());
        if (List_Count(results_.get()) > 0) {
            mode_ = kFdModeResults;
            return true;
        }
    }
    List_Clear(results_.get());
    mode_ = kFdModeSearch;
    return true;
}

// Builds the lines anew on each call from the data of the current mode, so they match what a copy
// or a list refresh should show.
FdLines FdSession::ShownLines() const {
    switch (mode_) {
        case kFdModeSearch:
            return {};
        case kFdModeResults:
            return Research_FormatResults(results_.get());
        case kFdModeActions:
            return Research_FormatActions(actions_.get());
        case kFdModeDetails:
            return Research_SplitDetails(details_);
    }
    return {};
}
