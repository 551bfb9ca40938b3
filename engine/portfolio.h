// The portfolio: one open document of the valuation programs.
//
// A Portfolio holds the estate's own texts and dates, its lots (PortLot, each with an inventory
// per date kind), the security records and exchange rates the evaluations brought in, and the
// history of what was evaluated. Texts are NUL-terminated arrays in code page 1252 of the stated
// capacity (characters, terminator not counted); copies into them are cut to fit. Dates are
// DateSerial values (0 = no date).
//
// Ownership: the lot and security lists hold borrowed pointers that the portfolio frees itself
// (Lot_Destroy, Qsip_Free); the rate list owns its CurrRate copies (CurrRate_Store) and the
// history list its PortHistory copies; each inventory's action list owns its PortAction copies.
// Every list exists from Port_Create to Port_Destroy; Port_Clear empties them.
//
// While loaded (read from or saved to its file) the portfolio keeps its file open under an
// advisory lock, so no second instance or locking program can use the file meanwhile.
//
// A portfolio belongs to one thread at a time: the user-interface thread, or the one worker
// of an export, import, vendor exchange or evaluation while the user-interface thread waits.
// Results: 0 success, -2 with a stored message, -202, -203 as stated.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/report_types.h"
#include "foundation/dates.h"
#include "foundation/paths.h"
#include "foundation/status.h"

struct List;

// Text capacities, without the terminator.
inline constexpr int kPortNameMax = 40;
inline constexpr int kPortTitleMax = 64;
inline constexpr int kPortTitleLines = 3;
inline constexpr int kPortNoteMax = 8192;
inline constexpr int kPortAccountMax = 40;
inline constexpr int kPortExtraMax = 64;
inline constexpr int kPortPassthroughMax = 256;
inline constexpr int kPortIdentifierMax = 21;
inline constexpr int kPortDescriptionMax = 64;
inline constexpr int kPortSharesMax = 11;
inline constexpr int kPortActionTextMax = 32;
inline constexpr int kPortLotNameMax = 67;

// Portfolio kinds.
inline constexpr int kPortKindNormal = 0;
inline constexpr int kPortKindTraining = 1;

// Extraction states of lots that came from the document-extraction service.
inline constexpr int kExtractionNone = 0;
inline constexpr int kExtractionPending = 1;
inline constexpr int kExtractionBilled = 2;
inline constexpr int kExtractionFailed = 3;

// Cost-basis date modes.
inline constexpr int kDateModePricing = 0;
inline constexpr int kDateModeAsOf = 1;

// Inventory action kinds (long and short names by Port_ActionName).
enum PortActionKind : int {
    kActionHeld = 0,
    kActionSold = 1,
    kActionSpinOff = 2,
    kActionMerger = 3,
    kActionNameChange = 4,
    kActionTransferIn = 5,
    kActionExchange = 6,
    kActionDistributed = 7,
    kActionRedeemed = 8,
    kActionCalled = 9,
    kActionMatured = 10,
    kActionLiquidated = 11,
    kActionTransferredOut = 12,
    kActionTransferredWithin = 13,
    kActionOther = 14,
};
inline constexpr int kPortActionKinds = 15;

// Gift accrual flag ("payments choice") of a lot.
inline constexpr int kGiftAccrualDefault = 0;
inline constexpr int kGiftAccrualInclude = 1;
inline constexpr int kGiftAccrualOmit = 2;

// The values the user typed for an inventory or an action.
struct PortOverride {
    double value;
    double accrual;
    std::int32_t manual;         // 1: value and accrual were entered by hand
    std::int32_t value_basis;    // UserDefaultBasis code
    std::int32_t accrual_basis;  // UserDefaultBasis code
    std::int32_t currency;       // CurrencyTable code, 0 none
};

// One change of a holding after the date of death; also the edit record of the lot pages.
struct PortAction {
    std::int32_t number;  // as read from a file; never written back
    char identifier[kPortIdentifierMax + 1];
    char shares[kPortSharesMax + 1];
    DateSerial acquisition_date;
    char description[kPortDescriptionMax + 1];
    std::int32_t kind;  // PortActionKind
    char other[kPortActionTextMax + 1];
    DateSerial date;  // 0: the date of the inventory's report type
    PortOverride override;
};

// The edit record of one inventory row (row 0 the inventory, row n its n-th action).
using InventoryEdit = PortAction;

// The holding of a lot for one date kind.
struct LotInventory {
    char shares[kPortSharesMax +
                1];  // alternate, distribution, appraisal: "" = date-of-death shares
    char description[kPortDescriptionMax + 1];
    PortOverride override;
    List* actions;  // owned PortAction copies; null in the date-of-death inventory
};

// Security-name look-up states of the grid.
enum NameLookupState : int {
    kLookupIdle = 0,
    kLookupQueued = 1,
    kLookupFound = 2,
    kLookupFromRecord = 3,
    kLookupFailed = 4,
    kLookupHttpStatus = 5,
    kLookupNotUnderstood = 6,
    kLookupUnknownIdentifier = 7,
};

// One lot. The fields after irs_accrual are run-time state of the grid; they are never saved.
// Create with Lot_Create (engine/lots.h), never by value.
struct PortLot {
    std::int32_t number;      // 1 or more
    std::int32_t extraction;  // kExtraction*
    double cost;              // acquisition cost
    char identifier[kPortIdentifierMax + 1];
    DateSerial acquisition_date;
    std::int32_t legacy_code;  // carried by legacy files only
    char description[kPortDescriptionMax + 1];
    LotInventory death;         // report types 0, 5, 6; no actions
    LotInventory alternate;     // report type 1
    LotInventory distribution;  // report type 2
    LotInventory appraisal;     // report type 3
    DateSerial basis_date;      // the cost-basis program's own date of the lot
    std::int32_t gift_accrual;  // kGiftAccrual*
    char gift_basis[kPortSharesMax + 1];
    char irs_value[kPortSharesMax + 1];
    char irs_accrual[kPortSharesMax + 1];

    char name[kPortLotNameMax + 1];   // looked-up security name
    std::int32_t lookup_state;        // NameLookupState
    std::int32_t price_status_death;  // LotPriceStatus of the date of death (or gift, basis)
    std::int32_t price_status_alternate;
    std::string inventory_warning;
    std::string par_warning;
    std::string duplicate;
    bool basis_date_unreadable;  // a typed basis date could not be read: its cell is marked
};

// One evaluation that was run.
struct PortHistory {
    std::int32_t type;  // ReportType
    DateSerial date1;
    DateSerial date2;
    DateSerial run_date;
};

// The portfolio file on disk as it was when last read or written. Our lock holds that file, not
// its name: another program that writes by rename puts a new file under the name unhindered.
struct PortDiskMark {
    std::string path;  // empty: nothing read or written yet
    std::uint64_t device;
    std::uint64_t inode;
    std::int64_t size;
    std::int64_t mtime_ns;
};

struct Portfolio {
    std::FILE* file_lock;  // the portfolio file, open and locked while loaded
    PortDiskMark disk;     // what the last read or write left on disk
    DateSerial date;       // date of death (report types 0, 5, 6; gift and as-of date)
    char path[kPathCapacity];
    char name[kPortNameMax + 1];
    char titles[kPortTitleLines][kPortTitleMax + 1];
    char note[kPortNoteMax + 1];  // line breaks are "\n"
    char account[kPortAccountMax + 1];
    char extra[kPortExtraMax + 1];
    char passthrough[kPortPassthroughMax + 1];
    std::int32_t kind;  // kPortKind*
    List* lots;         // PortLot*, borrowed; ascending numbers after a read
    List* securities;   // Qsip*, borrowed
    List* rates;        // CurrRate copies, owned
    List* history;      // PortHistory copies, owned; oldest first
    DateSerial distribution_date;
    DateSerial appraisal_date;
    std::int32_t date_mode;    // kDateMode*
    std::int32_t report_type;  // set by the reports
    DateSerial report_date;    // set by the reports
    List* report_lots;         // lots the vendor exchange reports (borrowed); null otherwise
};

// A new portfolio in *portfolio: titles from "Report"/"Title Default.0..2", kind from
// "Input"/"Portfolio Kind", everything else empty. 0, or -202 (pointer unchanged) when memory
// runs out. Free with Port_Destroy.
[[nodiscard]] StatusCode Port_Create(Portfolio** portfolio);

// Releases the file lock and makes the portfolio new again: texts, dates and kind reset (titles,
// note and kind from the settings), every lot, record, rate and history entry freed, the lists
// kept and empty. The report fields and the report lot list stay. 0; -202 for null.
[[nodiscard]] StatusCode Port_Clear(Portfolio* portfolio);

// Clears and frees the portfolio with its lists (the report lot list too, not its lots) and
// nulls *portfolio; nothing for null. 0.
[[nodiscard]] StatusCode Port_Destroy(Portfolio** portfolio);

// Owns a portfolio: frees it with Port_Destroy.
struct PortfolioFree {
    void operator()(Portfolio* portfolio) const { (void)Port_Destroy(&portfolio); }
};
using PortfolioPtr = std::unique_ptr<Portfolio, PortfolioFree>;

// Reads the file (the portfolio file, else the legacy text file) into a new or cleared
// portfolio, sorts the lots by number and locks the file (a file another program holds stays
// unlocked). Lots numbered above "Input"/"Portfolio Maximum" clear the portfolio: -2 with "The
// portfolio has lots numbered higher than <short name> currently allows". 0 or the readers'
// status; -202 for a null portfolio or a path that is empty or too long.
[[nodiscard]] StatusCode Port_Read(Portfolio* portfolio, const char* path);

// Writes the portfolio to its path: releases the lock for the write and takes it again whatever
// the writer returned. The writer's status; -202 for null or a portfolio without a path.
[[nodiscard]] StatusCode Port_Save(Portfolio* portfolio);

// True when the portfolio's path names a file that is not the one the portfolio last read or
// wrote there (another device, inode, size or modification time): a save would overwrite
// another program's version. False for a portfolio without a path, one that never read or
// wrote its path, or a path with no file.
[[nodiscard]] bool Port_FileReplaced(const Portfolio* portfolio);

// The valuation date of a report type into *date: 0, 5, 6 the date of death; 1 six months
// later (day cut to the month); 2 the distribution date; 3 the appraisal date. 0, or -202 for
// any other type or a null argument (*date unchanged).
[[nodiscard]] StatusCode Port_ReportDate(const Portfolio* portfolio, ReportType type,
                                         DateSerial* date);

// 1 when some lot has a non-zero extraction state, else 0 (also for null).
int Port_HasExtraction(Portfolio* portfolio);

// "" for kind 0, "training" for 1; "" for any other kind. A constant text.
const char* Port_KindName(int kind);
// The kind whose name equals the text exactly; 0 for null, "" and any other text.
int Port_KindIndex(const char* text);
// The null-terminated kind names.
const char* const* Port_GetKindNames();

// "", "pending", "billed", "failed" for 0 to 3; "" otherwise. A constant text.
const char* Port_ExtractionName(int state);
// The state whose name equals the text exactly; 0 for null, "" and any other text.
int Port_ExtractionIndex(const char* text);
// The null-terminated extraction-state names.
const char* const* Port_GetExtractionNames();

// "Pricing Date" for 0, "As-of Date" for 1; "" otherwise. A constant text.
const char* Port_DateModeName(int mode);
// The mode whose name equals the text exactly; 0 for any other text and null.
int Port_DateModeIndex(const char* text);
// The null-terminated date-mode names.
const char* const* Port_GetDateModeNames();

// The long (flag non-zero) or short name of an action kind; "Held" outside 0..14. Constant.
const char* Port_ActionName(int kind, int long_name);

// Appends (type, date1, date2, run date) unless a record of that type and both dates exists
// (then the older run date stays). 0; -202 for null; -100 when memory runs out.
[[nodiscard]] StatusCode History_Add(ReportType type, DateSerial date1, DateSerial date2,
                                     DateSerial run_date, Portfolio* portfolio);

// 0 when a record of that type and both dates exists, else -203.
[[nodiscard]] StatusCode History_Find(ReportType type, DateSerial date1, DateSerial date2,
                                      Portfolio* portfolio);

// The n-th (from 0) record, in history order, whose type is in the list (report types ended
// by -1), into *record (the history list's own copy). 0, or -203 when there are fewer; -202
// for a null argument.
[[nodiscard]] StatusCode History_FindNth(PortHistory** record, const int* types, int n,
                                         Portfolio* portfolio);

// A new list in *texts with one owned text per history record whose type is in the list (ended
// by -1): "<title>: <date1>" (types 0, 4, 5, 6, 16), "<title>: <date2> for DOD <date1>" (1, 17),
// "<title>: <date2> as of <date1>" (2, 3), each followed by ", run on <run date>", dates as
// mm/dd/yyyy. 0; -202 for a null argument; -100 when memory runs out (*texts null).
[[nodiscard]] StatusCode History_ListReports(const int* types, Portfolio* portfolio, List** texts);
