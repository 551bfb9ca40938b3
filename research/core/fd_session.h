// The research session model: what fendral32's view shows and does, without widgets, so that
// the view and qmkdev share it.
//
// It holds the result list, the action list, the selected security (identifier of at most 8
// and name of at most 46 characters), the current action number, the details text, the mode
// (0 search, 1 results, 2 actions, 3 details) and the session's billing record. The commands
// run the research requests through the command procedure: progress level, the request on a
// worker, and after any failure one log-off, a fresh session start and one more attempt. Each
// attempt fills a fresh list that replaces the shown one only on success, so a failed first
// attempt leaves no rows behind. Boxes go through the error sink (foundation/error_sink.h).
//
// A session runs from StartSession (billing record created, log-on) to EndSession (log-off,
// the record appended to the month's bill file when it holds charges, then handed to the bill
// hook). A record with charges is never dropped: when a log-on fails it is saved and handed on
// as at a session end, and when the bill file cannot be written it waits in the pending file
// (PendingPath, the bill file's record format in the user's own data folder; the box says
// where) or, when even that fails, in memory. Every session start and end first saves what
// waits; a record leaves the pending file only once the bill file took it. A record without
// charges is dropped unsaved.
//
// The user-interface thread only; the requests' workers touch the model only while it waits.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/bill_record.h"
#include "foundation/list.h"
#include "foundation/status.h"
#include "research/core/fd_lines.h"

enum FdMode : int {
    kFdModeSearch = 0,
    kFdModeResults = 1,
    kFdModeActions = 2,
    kFdModeDetails = 3,
};

// Charge types of the billing record.
inline constexpr int kFdChargeActions = 32;
inline constexpr int kFdChargeDetails = 33;
// The log-on's session code.
inline constexpr int kFdSessionCode = 2;
// Characters of the search field and of a shown name.
inline constexpr int kFdSearchChars = 40;
inline constexpr int kFdShownNameChars = 46;

class FdSession {
public:
    FdSession();
    // Saves the records still kept back and a current record with charges (failures logged).
    ~FdSession();
    FdSession(const FdSession&) = delete;
    FdSession& operator=(const FdSession&) = delete;

    // The report title, written into a billing record when one is created.
    void SetTitle(std::string title) { title_ = std::move(title); }
    const std::string& Title() const { return title_; }

    // Called after every session start and end (the view's session controls).
    void SetSessionHook(std::function<void()> hook) { session_hook_ = std::move(hook); }
    // Called at a session end with the session's record once it is in the bill file (the view
    // prints or shows the bill).
    void SetBillHook(std::function<void(BillRecord&)> hook) { bill_hook_ = std::move(hook); }

    // True while the session layer holds a connection.
    static bool Connected();

    // Creates the billing record when there is none, then logs on with the account code,
    // session code 2 and the progress window. 0; -2 with "Could not create billing record: %s"
    // or "Log-on failed: %s" stored.
    [[nodiscard]] StatusCode StartSession();
    // Logs off, appends a record with charges to the month's bill file and frees the record.
    // The log-off's status.
    StatusCode EndSession();
    // The Connect command: starts a session when not connected ("Could not log-on: %s" box on
    // failure), else ends it.
    void ToggleConnection();

    // Adds one charge (type 32 or 33) to the session's record: "Actions for" or "Details for"
    // and the quoted number (when not negative), identifier, or the name's first 11 characters
    // with "..." when it is longer. 0; -202 without a record; Bill_AddCharge's failure.
    StatusCode AddCharge(int type, const char* identifier, const char* name, std::int64_t number);

    // The commands. Each returns true when the view must show the mode again (it changed, or
    // a search found nothing), false when nothing changed (a failure, or no such row).
    // Search: "#" and 1 to 10 digits of a number from 1 to 2,147,483,647 go to its details,
    // any other text (cut to 40 characters) is searched.
    bool Search(const std::string& text);
    bool GetActions(int row);
    bool GetDetails(int row);
    bool ShowDetails(std::int32_t number);
    bool GoBack();

    // The action number a search text names, or false when the text is searched.
    static bool ParseActionNumber(const std::string& text, std::int32_t* number);

    FdMode Mode() const { return mode_; }
    List* Results() const { return results_.get(); }
    List* Actions() const { return actions_.get(); }
    const std::string& Identifier() const { return identifier_; }
    const std::string& Name() const { return name_; }
    std::int32_t ActionNumber() const { return action_number_; }
    const std::string& Details() const { return details_; }
    const BillRecord* Record() const { return record_.get(); }
    // Records whose save failed, waiting for the next session end.
    int KeptRecords() const { return static_cast<int>(kept_.size()); }

    // The lines of the list the mode shows (none in mode 0), and their clipboard text.
    FdLines ShownLines() const;
    std::string CopyText() const { return Research_CopyText(ShownLines()); }

    // Saves the records of the pending file, then those kept in memory, in order; the first
    // failure (the rest stay where they wait), else 0.
    StatusCode SaveKeptRecords();

    // "<data folder>/QMK Systems/<product code>-pending.QMB"; empty without a home folder.
    static std::string PendingPath();

private:
    StatusCode RunCommand(const char* progress, const std::function<StatusCode()>& attempt);
    // Appends the record to the bill file, or keeps it when that fails: in the pending file
    // (its path in *parked) or else in memory. The status; the record stays the caller's only on
    // success.
    StatusCode SaveOrKeep(BillRecordPtr* record, std::string* parked = nullptr);
    // A session's end for its record: saved and handed to the bill hook, or kept with a box.
    void FinishRecord(BillRecordPtr record);
    // Appends the record to the pending file, which only its owner may read.
    static StatusCode Park(const BillRecord* record);
    // Moves the pending file's records to the bill file (Bill_MovePending).
    static StatusCode SavePendingFile();
    void SessionChanged();

    FdMode mode_ = kFdModeSearch;
    ListPtr results_;
    ListPtr actions_;
    std::string identifier_;
    std::string name_;
    std::int32_t action_number_ = 0;
    std::string details_;
    std::string title_;
    BillRecordPtr record_;
    std::vector<BillRecordPtr> kept_;
    std::function<void()> session_hook_;
    std::function<void(BillRecord&)> bill_hook_;
};
