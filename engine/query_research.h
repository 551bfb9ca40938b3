// Research query: before a research report (types 16 and 17) every distinct security of the
// portfolio gets its CUSIP, its name and its capital-change research items for the research
// date (the job's date2) into the security records, asking the service only for what is still
// missing, and every research item received is charged and billed.
//
// Two steps walk the distinct lot identifiers in lot order: the meta step asks want byte 25
// (CUSIP) and 0 (name) where the record's marker is 0, the research step byte 26. Requests go
// out in batches of 10, each closed by one end-of-batch message and one read; after a good read
// the asked markers become 1, so a later run skips the security whether or not the service had
// data for it. A failed log-on, send or read stops all later requests of the call, but the walk
// goes on so that every identifier is still noted; items received before it stay stored,
// charged and billed.
//
// The pending list (ResearchEntry, in billing order) is process-wide and lives during one
// Query_Research call: the query worker thread only, no lock.
#pragma once

#include <cstdint>
#include <string>

#include "engine/query_job.h"
#include "foundation/dates.h"
#include "foundation/status.h"

struct List;
struct Mesg;

// Capacities of a pending entry's texts in bytes (terminator included).
inline constexpr int kResearchIdentifierSize = 24;
inline constexpr int kResearchItemSize = 10;
// Identifiers per request batch.
inline constexpr int kResearchBatchSize = 10;
// Charge code of a research item that has a text.
inline constexpr int kResearchChargeCode = 24;
// Bytes of the research want vector.
inline constexpr int kResearchWantSize = 37;

// Levels of a pending entry.
inline constexpr int kResearchLooked = 0;    // the security was looked at
inline constexpr int kResearchAsked = 1;     // a request was sent for it
inline constexpr int kResearchReceived = 2;  // a research item was received

// One entry of the pending list: a security as a whole (empty item text) or one research item.
struct ResearchEntry {
    char identifier[kResearchIdentifierSize];  // at most 23 characters kept
    DateSerial date;
    char item[kResearchItemSize];  // item number text, at most 9 characters
    std::int32_t code;             // 24 for an item with a text, else 0
    std::int32_t flags;            // always 0
    std::int32_t level;            // kResearchLooked .. kResearchReceived
    std::int32_t sent;             // 1 once its charge was handled
};

// A reply handler of Research_ReadReplies: the job, the reply and the list of its row messages
// (Mesg*, tags 30000, 30001, ...), all freed after the call. 0 reads on.
using ResearchHandler = StatusCode (*)(QueryJob* job, const Mesg* reply, List* rows);

// Runs both steps for the job's portfolio and date2; with an estimate counter it only adds the
// number of securities that need a step and sends and notes nothing. 0, or the first failure of
// a log-on, send or reply read; -202 for a job without portfolio. Bills the items received into
// job->bill (when there is one) in every case.
[[nodiscard]] StatusCode Query_Research(QueryJob* job, QueryEstimate* estimate);

// Adds an entry (identifier, date, item text, code, flags, level) to the pending list, or
// raises the level of the entry of (identifier, date, item) or of (identifier, date, "") when
// it is lower: code, level and item text taken, sent flag cleared. A new entry goes right
// after the last one of the same identifier and date, else at the end. Creates the list when
// none is open. 0; -100 when memory runs out.
[[nodiscard]] StatusCode Research_Note(const char* identifier, DateSerial date, const char* item,
                                       int code, int flags, int level);

// Sends a charge (MESG_TYPE_BILL) for every unsent entry of level 2 with a code, while no
// log-on or send of this call has failed, and marks every unsent entry as sent. 0, or the
// failure of the first log-on or send that failed here.
[[nodiscard]] StatusCode Research_SendCharges(QueryJob* job);

// When some entry has a level above 0, appends one billing line per entry to job->bill
// ("%10s  %*s  %*s": date, identifier right-aligned in 21 and item text in 9 columns, date and
// identifier blank when equal to the line before); then frees the pending list. 0; -100 when a
// line cannot be added (the list is freed all the same).
[[nodiscard]] StatusCode Research_Bill(QueryJob* job);

// Reads replies until one of end_type, handing each row_type reply with its rows to handler.
// Outside Training Mode the session's reader (each reply within its time-out). In Training Mode
// the simulator's queue: -2 with "Response missing MESG_TAG_TYPE", with "Unknown
// MESG_TYPE_RES_* response: %d", or with "The simulator sent no end of the replies" when the
// queue runs empty first. 0 at the end; a handler's non-zero result ends the reading with it.
[[nodiscard]] StatusCode Research_ReadReplies(int training, int row_type, int end_type,
                                              QueryJob* job, ResearchHandler handler);

// Meta step handler: stores the reply's CUSIP (tag 107, when it differs from the identifier)
// and name (tag 100) into the record of the reply's identifier and date, merged with marker 1.
// 0; -100 when memory runs out.
[[nodiscard]] StatusCode Research_HandleMeta(QueryJob* job, const Mesg* reply, List* rows);

// Research step handler: replaces the research items of the reply's identifier and date by its
// rows (tags 171 number, 172 date, 173 type, 174 text) and notes each item at level 2 (code 24
// when it has a text); a reply without rows leaves the stored items. 0; -100 without memory.
[[nodiscard]] StatusCode Research_HandleResearch(QueryJob* job, const Mesg* reply, List* rows);

// List search callback: 0 when the entry's (a ResearchEntry*) key equals key (a const char*)
// exactly, else non-zero.
int Research_KeyCompare(void* entry, void* key);

// The key of (identifier, date, item): "%*s%*s%*s" of the identifier right-aligned in 21, the
// date as yyyymmdd in 8 and the item text in 9 columns.
std::string Research_MakeKey(const char* identifier, DateSerial date, const char* item);
