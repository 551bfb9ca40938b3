/*
 * Brings the missing CUSIP, name and research items of a portfolio's securities into its records,
 * then charges and bills what arrived. Query_Research runs two steps, and RunStep walks the
 * distinct identifiers for each, noting them on the pending list and sending requests in batches.
 * CloseBatch ends a batch, has the step's handler store the replies, marks the asked fields and
 * sends charges. Exchange failures collect in g_call, while memory failures are returned up the
 * calls. The whole run shares g_call and g_pending, so Query_Research resets them first, and
 * Research_Bill, which frees the list, must come last.
 */
#include "engine/query_research.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "comm/mesg.h"
#include "comm/session.h"
#include "engine/exchange.h"
#include "engine/portfolio.h"
#include "engine/qsip_reply.h"
#include "engine/train.h"
#include "foundation/bill_record.h"
#include "foundation/list.h"
#include "foundation/progress.h"
#include "foundation/qsip.h"

namespace {

// A copy of the record stored under the key (a new record with the key when none is), for the
// caller to change and merge back; null when out of memory.
QsipPtr FetchedCopy(List* securities, const char* identifier, DateSerial date) {
    // Changes to the copy reach the list only through Qsip_Merge, so a caller that returns early
    // leaves the stored record as it was.
    QsipPtr record = Qsip_Make();
    if (record) (void)Qsip_Fetch(record.get(), securities, identifier, date);
    return record;
}

// Row tags of a research item.
constexpr std::uint16_t kTagItemNumber = 171;
constexpr std::uint16_t kTagItemDate = 172;
constexpr std::uint16_t kTagItemType = 173;
constexpr std::uint16_t kTagItemText = 174;

// These are minimum widths: shorter texts are padded on the left, longer ones are not cut. The key
// of "ABC" starts with 18 spaces, and a full key has at least 38 characters (21 + 8 + 9).
constexpr int kKeyIdentifierWidth = 21;
constexpr int kKeyDateWidth = 8;
constexpr int kKeyItemWidth = 9;

// The pending list of the running call: owned ResearchEntry copies.
List* g_pending = nullptr;

// What went wrong so far in the running call. A failed log-on or send stops requests and
// charges; a failed read stops requests only (the items it brought are still charged).
struct CallState {
    bool send_failed = false;
    bool failed = false;
    StatusCode first_failure = kStatusOk;
};
// Query_Research resets this at the start of a call; a failure left set here would stop the
// requests of the next run.
CallState g_call;

// Only the first failure becomes the result of the call, but later ones can still set send_failed.
// After a failed read, a failing charge leaves first_failure alone and stops the charges after it.
void NoteFailure(StatusCode rc, bool is_send) {
    if (rc == kStatusOk) return;
    if (!g_call.failed) g_call.first_failure = rc;
    g_call.failed = true;
    if (is_send) g_call.send_failed = true;
}

bool IsTraining(const QueryJob* job) {
    return job->portfolio != nullptr && job->portfolio->kind == kPortKindTraining;
}

// snprintf cuts at size - 1 characters and terminates the text, so a 10-byte item field holds at
// most 9 characters. A null text is stored as an empty one.
void CopyCut(char* destination, size_t size, const char* text) {
    std::snprintf(destination, size, "%s", text != nullptr ? text : "");
}

// One message to the simulator, or to the server after making sure the session is logged on.
StatusCode SendOne(const QueryJob* job, const Mesg* message) {
    if (IsTraining(job)) return Train_Respond(message);
    const StatusCode rc = Talk_LogOn(nullptr, kTalkDefaultCode, nullptr, nullptr);
    // A log-on failure is returned like a send failure, so NoteFailure(rc, true) in the callers
    // stops requests and charges for both.
    if (rc != kStatusOk) return rc;
    return Talk_Send(message);
}

MesgPtr NewMessage(MesgType type) {
    Mesg* raw = nullptr;
    if (Mesg_Create(&raw) == 0) return nullptr;
    // The owning pointer takes the message before anything is put into it, so the failure return
    // below frees it.
    MesgPtr message(raw);
    if (Mesg_PutShort(raw, MESG_TAG_TYPE, type) == 0) return nullptr;
    return message;
}

// Returns null when a field cannot be put, which SendBuilt turns into kStatusNoMemory. A zero date
// is left out, and ReplyKey starts from date 0 when it reads a reply, so both ends name the same
// record.
MesgPtr BuildRequest(const char* identifier, DateSerial date, const std::uint8_t* want) {
    MesgPtr m = NewMessage(MESG_TYPE_REQ_SYMBOL);
    if (!m) return nullptr;
    const bool ok =
        (date == 0 || Mesg_PutLong(m.get(), MESG_TAG_DATE, static_cast<std::uint32_t>(date))) &&
        Mesg_PutString(m.get(), MESG_TAG_SYMBOL, identifier) &&
        Mesg_PutBytes(m.get(), MESG_TAG_WANT, want, kResearchWantSize);
    return ok ? std::move(m) : nullptr;
}

// Follows the null and zero-date rules of BuildRequest. Code and flags travel as 16-bit values, so
// they must stay within 0 to 65535.
MesgPtr BuildCharge(const ResearchEntry& entry) {
    MesgPtr m = NewMessage(MESG_TYPE_BILL);
    if (!m) return nullptr;
    const bool ok = (entry.date == 0 || Mesg_PutLong(m.get(), MESG_TAG_DATE,
                                                     static_cast<std::uint32_t>(entry.date))) &&
                    Mesg_PutString(m.get(), MESG_TAG_SYMBOL, entry.identifier) &&
                    Mesg_PutShort(m.get(), MESG_TAG_CODE, static_cast<std::uint16_t>(entry.code)) &&
                    Mesg_PutShort(m.get(), MESG_TAG_FLAGS, static_cast<std::uint16_t>(entry.flags));
    return ok ? std::move(m) : nullptr;
}

StatusCode SendBuilt(const QueryJob* job, const MesgPtr& message) {
    return message ? SendOne(job, message.get()) : kStatusNoMemory;
}

// The distinct lot identifiers in lot order (exact comparison, not expanded).
std::vector<std::string> DistinctIdentifiers(Portfolio* portfolio) {
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const PortLot* lot : List_Items<const PortLot>(portfolio->lots)) {
        // The insert reports true only the first time a text is seen: lots ABC, XYZ, ABC give ABC,
        // XYZ.
        if (lot != nullptr && seen.insert(lot->identifier).second) {
            ids.emplace_back(lot->identifier);
        }
    }
    return ids;
}

// The reply's identifier and date; false without an identifier.
bool ReplyKey(const Mesg* reply, const char** identifier, DateSerial* date) {
    const char* symbol = nullptr;
    // A missing symbol becomes an empty string, so the test at the end covers both cases.
    if (Mesg_GetString(reply, MESG_TAG_SYMBOL, &symbol) == 0) symbol = "";
    std::uint32_t raw_date = 0;
    (void)Mesg_GetLong(reply, MESG_TAG_DATE, &raw_date);
    *identifier = symbol;
    *date = static_cast<DateSerial>(raw_date);
    return symbol[0] != '\0';
}

// One of the two walks.
struct Step {
    const char* progress_text;
    int percent_base;
    ResearchHandler handler;
    // The want bytes the record still needs; false when it needs none.
    bool (*want)(const Qsip* record, std::uint8_t* bytes);
    // Marks the asked fields as delivered by the service before the merge after a good read.
    void (*mark)(Qsip* record);
};

// A field the user entered keeps its marker; the others become service-delivered.
void MarkDelivered(Qsip* record, QsipField field) {
    if (record->markers[field] != kQsipMarkUser) record->markers[field] = -kQsipMarkService;
}

// The caller must pass zeroed bytes: they are read back for the result, so a leftover 1 would ask
// for a field already on hand. With the CUSIP marked and the name not, only the name byte is set.
bool WantMeta(const Qsip* record, std::uint8_t* bytes) {
    if (record->markers[kQsipFieldCusip] == kQsipMarkNone) bytes[kWantCusip] = 1;
    if (record->markers[kQsipFieldName] == kQsipMarkNone) bytes[kWantName] = 1;
    return bytes[kWantCusip] != 0 || bytes[kWantName] != 0;
}

// Both fields are marked even when just one was asked for. The other one already had a marker, or
// WantMeta would have asked for it too.
void MarkMeta(Qsip* record) {
    MarkDelivered(record, kQsipFieldCusip);
    MarkDelivered(record, kQsipFieldName);
}

bool WantResearch(const Qsip* record, std::uint8_t* bytes) {
    if (record->markers[kQsipFieldResearch] != kQsipMarkNone) return false;
    bytes[kWantResearch] = 1;
    return true;
}

void MarkResearch(Qsip* record) {
    MarkDelivered(record, kQsipFieldResearch);
}

// Sends the end of the batch, reads its replies, stores the markers and sends the charges.
// Failures of the exchange go to g_call; the result is 0 or a memory failure.
StatusCode CloseBatch(QueryJob* job, const Step& step, std::vector<std::string>* batch,
                      DateSerial date) {
    if (!g_call.failed) NoteFailure(SendBuilt(job, NewMessage(MESG_TYPE_END_SYMBOL)), true);
    // Without a complete exchange there is nothing to read. The batch is dropped with no field
    // marked, so its securities still count as missing in a later run.
    if (g_call.failed) {
        batch->clear();
        return kStatusOk;
    }
    const StatusCode read = Research_ReadReplies(IsTraining(job) ? 1 : 0, MESG_TYPE_RES_SYMBOL,
                                                 MESG_TYPE_END_SYMBOL, job, step.handler);
    // Not passed as a send failure: items that arrived before the break are on the pending list
    // and are still charged below.
    NoteFailure(read, false);
    StatusCode result = kStatusOk;
    List* securities = job->portfolio->securities;
    for (auto it = batch->rbegin(); it != batch->rend() && result == kStatusOk; ++it) {
        // Fetched again because the handlers may have merged new data for this security during the
        // read; a copy taken earlier would carry old values into the merge.
        const QsipPtr record = FetchedCopy(securities, it->c_str(), date);
        if (!record) return kStatusNoMemory;
        // A failed read does not show that the service had nothing to send, so a field that got no
        // reply must not look delivered.
        if (read == kStatusOk) step.mark(record.get());
        result = Qsip_Merge(record.get(), securities, kQsipMarkService);
    }
    (void)Research_SendCharges(job);
    batch->clear();
    return result;
}

// Walks the identifiers once for a step. 0, or a memory failure (exchange failures go to g_call).
StatusCode RunStep(QueryJob* job, QueryEstimate* estimate, std::set<std::string>* counted,
                   const Step& step) {
    const DateSerial date = job->date2;
    // The list owns its strings, so id below stays valid through the walk, whatever the handlers
    // do to the records.
    const std::vector<std::string> ids = DistinctIdentifiers(job->portfolio);
    const int count = static_cast<int>(ids.size());
    const bool show_text = Talk_UsesProgressWindow() != kStatusOk;
    int last_percent = -1;
    std::vector<std::string> batch;
    for (int i = 0; i < count; ++i) {
        const char* id = ids[static_cast<size_t>(i)].c_str();
        if (show_text) (void)Progress_Update(kProgressKeepPercent, "%s", step.progress_text);
        // Each step fills half of the scale. With 3 identifiers the first step shows 0, 16 and 33
        // and the second 50, 66 and 83. An empty portfolio does not enter the loop, so count is
        // not zero here.
        const int percent = step.percent_base + (100 * i / count) / 2;
        if (percent != last_percent) {
            (void)Progress_Update(percent, nullptr);
            last_percent = percent;
        }
        // An estimate notes nothing, so the pending list stays empty and Research_Bill adds no
        // lines at the end.
        if (estimate == nullptr) {
            const StatusCode noted = Research_Note(id, date, "", 0, 0, kResearchLooked);
            if (noted != kStatusOk) return noted;
        }
        const QsipPtr record = FetchedCopy(job->portfolio->securities, id, date);
        if (!record) return kStatusNoMemory;
        std::uint8_t want[kResearchWantSize] = {};
        if (step.want(record.get(), want)) {
            if (estimate != nullptr) {
                // The set spans both steps, so a security that lacks its name and its research
                // adds 1 to the estimate, not 2.
                if (counted->insert(id).second) ++*estimate;
            } else {
                const StatusCode noted = Research_Note(id, date, "", 0, 0, kResearchAsked);
                if (noted != kStatusOk) return noted;
                // After a failure nothing more is sent, but the identifier still joins the batch,
                // which CloseBatch then empties.
                if (!g_call.failed) NoteFailure(SendBuilt(job, BuildRequest(id, date, want)), true);
                batch.push_back(id);
            }
        }
        // A batch closes when full or at the last identifier, also when that one needed nothing.
        const bool last = i == count - 1;
        // With 25 identifiers that all need data, batches close after the 10th, 20th and 25th.
        // When the last identifier is also the 10th of its batch, the two conditions meet and the
        // batch closes once.
        if (static_cast<int>(batch.size()) == kResearchBatchSize || (last && !batch.empty())) {
            const StatusCode rc = CloseBatch(job, step, &batch, date);
            if (rc != kStatusOk) return rc;
        }
    }
    return kStatusOk;
}

StatusCode ReadTraining(int row_type, int end_type, QueryJob* job, ResearchHandler handler) {
    for (;;) {
        Mesg* raw = nullptr;
        if (Train_NextReply(&raw) != kStatusOk) {
            Status_SetMessage("The simulator sent no end of the replies");
            return kStatusAppError;
        }
        // Owns the reply for this round, so each return below and the start of the next round free
        // it, after the handler is done with it.
        const MesgPtr reply(raw);
        std::uint16_t type = 0;
        if (Mesg_GetShort(raw, MESG_TAG_TYPE, &type) == 0) {
            Status_SetMessage("Response missing MESG_TAG_TYPE");
            return kStatusAppError;
        }
        if (type == end_type) return kStatusOk;
        if (type != row_type) {
            Status_SetMessage("Unknown MESG_TYPE_RES_* response: %d", type);
            return kStatusAppError;
        }
        // This vector owns the row messages, while the list only lends their pointers to the
        // handler. A handler must not keep them after it returns.
        std::vector<MesgPtr> rows;
        List* list = nullptr;
        if (List_Create(&list) == 0) return kStatusNoMemory;
        // The first missing tag ends the scan, so rows must be numbered without gaps: with rows at
        // offsets 0, 1 and 3, only the first two are handed over.
        for (std::uint32_t tag = MESG_TAG_ROW; tag < kMesgEndTag; ++tag) {
            Mesg* row = nullptr;
            if (Mesg_GetMesg(raw, static_cast<std::uint16_t>(tag), &row) == 0) break;
            rows.emplace_back(row);
            (void)List_Append(list, row);
        }
        const StatusCode rc = handler(job, raw, list);
        List_Free(&list);
        if (rc != kStatusOk) return rc;
    }
}

// Carries the job and the handler through the session reader's untyped context pointer. It lives
// on the stack of Research_ReadReplies and is valid only during that call.
struct TalkContext {
    QueryJob* job;
    ResearchHandler handler;
};

StatusCode TalkHandler(void* context, const Mesg* reply, List* rows) {
    auto* c = static_cast<TalkContext*>(context);
    return c->handler(c->job, reply, rows);
}

void FreePending() {
    if (g_pending != nullptr) List_Free(&g_pending);
    g_pending = nullptr;
}

}  // namespace

std::string Research_MakeKey(const char* identifier, DateSerial date, const char* item) {
    // Stored texts have at most 23 and 9 characters, so with an 8-digit date the key of a pending
    // entry takes at most 40 characters.
    char key[128];
    const std::string day = Date_Format(date, kDateYyyymmdd);
    std::snprintf(key, sizeof key, "%*s%*s%*s", kKeyIdentifierWidth,
                  identifier != nullptr ? identifier : "", kKeyDateWidth, day.c_str(),
                  kKeyItemWidth, item != nullptr ? item : "");
    return key;
}

int Research_KeyCompare(void* entry, void* key) {
    const auto* e = static_cast<const ResearchEntry*>(entry);
    // A null entry or key counts as no match.
    if (e == nullptr || key == nullptr) return 1;
    return Research_MakeKey(e->identifier, e->date, e->item) == static_cast<const char*>(key) ? 0
                                                                                              : 1;
}

StatusCode Research_Note(const char* identifier, DateSerial date, const char* item, int code,
                         int flags, int level) {
    // Opened on demand for a caller outside a Query_Research run, as Research_Bill leaves no list
    // behind.
    if (g_pending == nullptr && List_Create(&g_pending) == 0) return kStatusNoMemory;
    ResearchEntry fresh{};
    CopyCut(fresh.identifier, sizeof fresh.identifier, identifier);
    fresh.date = date;
    CopyCut(fresh.item, sizeof fresh.item, item);
    fresh.code = code;
    fresh.flags = flags;
    fresh.level = level;

    // Keys are made from the texts as stored, so a long identifier finds its own entry again.
    std::string key = Research_MakeKey(fresh.identifier, date, fresh.item);
    bool found = List_FindFirst(g_pending, Research_KeyCompare, key.data()) == 1;
    // The entry for the security as a whole is taken over by its first received item. Say ABC was
    // noted with an empty item at level 1: item 7 finds that entry and turns it into item 7 at
    // level 2. Item 8 then finds neither key and gets an entry of its own.
    if (!found) {
        key = Research_MakeKey(fresh.identifier, date, "");
        found = List_FindFirst(g_pending, Research_KeyCompare, key.data()) == 1;
    }
    if (found) {
        ResearchEntry* entry = nullptr;
        // An equal or lower level changes nothing. The research step's looked note leaves a
        // security that the meta step asked for at level 1, and an item received twice is not
        // charged twice.
        if (List_Current(g_pending, &entry) == 1 && entry->level < level) {
            entry->code = code;
            entry->level = level;
            std::memcpy(entry->item, fresh.item, sizeof entry->item);
            // Closing the meta batch has already marked the level 1 entry as sent; without this
            // reset the item received later would not be charged.
            entry->sent = 0;
        }
        return kStatusOk;
    }

    // After the last entry of the same identifier and date, else at the end.
    ResearchEntry* entry = nullptr;
    bool same_found = false;
    // Searching from the end makes the first match the last entry of its group, so items keep
    // their order of arrival. It also leaves the list positioned on that entry, which the insert
    // below relies on.
    if (List_Last(g_pending, &entry) == 1) {
        do {
            if (entry->date == date && std::strcmp(entry->identifier, fresh.identifier) == 0) {
                same_found = true;
                break;
            }
        } while (List_Prev(g_pending, &entry) == 1);
    }
    int ok = 0;
    // To insert after an entry, the list steps forward and inserts before the next one. With ABC 7
    // followed by XYZ, item 8 of ABC steps to XYZ and lands between them. At the last entry there
    // is no next one, so the copy is appended.
    if (same_found && List_IsAtLast(g_pending) == 0) {
        (void)List_Forward(g_pending);
        ok = List_InsertCopyBefore(g_pending, &fresh, sizeof fresh);
    } else {
        ok = List_AppendCopy(g_pending, &fresh, sizeof fresh);
    }
    return ok == 1 ? kStatusOk : kStatusNoMemory;
}

StatusCode Research_SendCharges(QueryJob* job) {
    if (job == nullptr || g_pending == nullptr) return kStatusOk;
    StatusCode result = kStatusOk;
    for (ResearchEntry* entry : List_Items<ResearchEntry>(g_pending)) {
        if (entry->sent != 0) continue;
        if (entry->level == kResearchReceived && entry->code != 0 && !g_call.send_failed) {
            const StatusCode rc = SendBuilt(job, BuildCharge(*entry));
            if (rc != kStatusOk && result == kStatusOk) result = rc;
            NoteFailure(rc, true);
        }
        // Set whether or not a charge went out, so a failed charge is not tried again when a later
        // batch closes.
        entry->sent = 1;
    }
    return result;
}

StatusCode Research_Bill(QueryJob* job) {
    StatusCode result = kStatusOk;
    bool any = false;
    const std::vector<const ResearchEntry*> entries = List_Items<const ResearchEntry>(g_pending);
    // When all data was on hand, the entries stay at level 0 and no line is written. A single
    // entry above that brings lines for all of them, those merely looked at included.
    for (const ResearchEntry* entry : entries) any = any || entry->level > kResearchLooked;
    if (any && job != nullptr && job->bill != nullptr) {
        DateSerial previous_date = 0;
        std::string previous_identifier;
        bool first = true;
        for (const ResearchEntry* entry : entries) {
            const std::string day = !first && entry->date == previous_date
                                        ? ""
                                        : Date_Format(entry->date, kDateMmDdYyyy);
            const std::string identifier =
                !first && previous_identifier == entry->identifier ? "" : entry->identifier;
            char line[kBillLineChars + 64];
            std::snprintf(line, sizeof line, "%10s  %*s  %*s", day.c_str(), kKeyIdentifierWidth,
                          identifier.c_str(), kKeyItemWidth, entry->item);
            if (Bill_AddCharge(job->bill, entry->code, entry->flags, line, entry->date,
                               identifier.c_str()) != kStatusOk &&
                result == kStatusOk) {
                // The remaining lines are still tried after a failed one, and any cause of failure
                // is reported as kStatusNoMemory.
                result = kStatusNoMemory;
            }
            // Keeps the entry's own values, not the blanked texts, so a third line for the same
            // security is blanked like the second.
            previous_date = entry->date;
            previous_identifier = entry->identifier;
            first = false;
        }
    }
    FreePending();
    return result;
}

StatusCode Research_ReadReplies(int training, int row_type, int end_type, QueryJob* job,
                                ResearchHandler handler) {
    if (handler == nullptr) return kStatusBadArgument;
    if (training != 0) return ReadTraining(row_type, end_type, job, handler);
    TalkContext context{job, handler};
    return Talk_ReadReplies(row_type, end_type, &context, TalkHandler);
}

StatusCode Research_HandleMeta(QueryJob* job, const Mesg* reply, List* /*rows*/) {
    const char* identifier = nullptr;
    DateSerial date = 0;
    // Nothing can be stored for a reply that names no security.
    if (job == nullptr || job->portfolio == nullptr || !ReplyKey(reply, &identifier, &date)) {
        return kStatusOk;
    }
    const QsipPtr holder = FetchedCopy(job->portfolio->securities, identifier, date);
    if (!holder) return kStatusNoMemory;
    Qsip* record = holder.get();
    const char* cusip = nullptr;
    // A CUSIP equal to the identifier is not copied, yet CloseBatch marks the field after a good
    // read, so it is not asked for again.
    if (Mesg_GetString(reply, kTagCusip, &cusip) != 0 &&
        std::strcmp(cusip, record->identifier) != 0) {
        CopyCut(record->cusip, sizeof record->cusip, cusip);
    }
    const char* name = nullptr;
    if (Mesg_GetString(reply, kTagName, &name) != 0) {
        CopyCut(record->name, sizeof record->name, name);
    }
    return Qsip_Merge(record, job->portfolio->securities, kQsipMarkService);
}

StatusCode Research_HandleResearch(QueryJob* job, const Mesg* reply, List* rows) {
    const char* identifier = nullptr;
    DateSerial date = 0;
    if (job == nullptr || job->portfolio == nullptr || !ReplyKey(reply, &identifier, &date)) {
        return kStatusOk;
    }
    const QsipPtr holder = FetchedCopy(job->portfolio->securities, identifier, date);
    if (!holder) return kStatusNoMemory;
    Qsip* record = holder.get();
    (void)Qsip_ClearResearch(record);
    int count = 0;
    for (const Mesg* row : List_Items<const Mesg>(rows)) {
        std::uint32_t number = 0;
        std::uint32_t item_date = 0;
        const char* type = nullptr;
        const char* text = nullptr;
        (void)Mesg_GetLong(row, kTagItemNumber, &number);
        (void)Mesg_GetLong(row, kTagItemDate, &item_date);
        if (Mesg_GetString(row, kTagItemType, &type) == 0) type = nullptr;
        if (Mesg_GetString(row, kTagItemText, &text) == 0) text = nullptr;
        // The message carries the number as unsigned 32 bits: 4294967295 becomes -1, and its item
        // text "-1".
        const auto signed_number = static_cast<std::int32_t>(number);
        char item[32];
        std::snprintf(item, sizeof item, "%ld", static_cast<long>(signed_number));
        const bool has_text = text != nullptr && text[0] != '\0';
        // An item without a text gets code 0: it still has its billing line, but
        // Research_SendCharges sends no charge for it.
        StatusCode rc = Research_Note(identifier, date, item, has_text ? kResearchChargeCode : 0, 0,
                                      kResearchReceived);
        if (rc == kStatusOk) {
            rc = Qsip_AddResearch(record, signed_number, static_cast<DateSerial>(item_date), type,
                                  text);
        }
        if (rc != kStatusOk) return rc;
        ++count;
    }
    // The copy has been cleared by now, so returning before the merge is what keeps the stored
    // items when no row came.
    if (count == 0) return kStatusOk;
    return Qsip_Merge(record, job->portfolio->securities, kQsipMarkService);
}

StatusCode Query_Research(QueryJob* job, QueryEstimate* estimate) {
    if (job == nullptr || job->portfolio == nullptr) return kStatusBadArgument;
    g_call = CallState{};
    FreePending();
    if (List_Create(&g_pending) == 0) return kStatusNoMemory;
    std::set<std::string> counted;
    const Step steps[] = {
        {"Getting meta information...", 0, Research_HandleMeta, WantMeta, MarkMeta},
        {"Getting research...", 50, Research_HandleResearch, WantResearch, MarkResearch},
    };
    StatusCode result = kStatusOk;
    for (const Step& step : steps) {
        result = RunStep(job, estimate, &counted, step);
        // Only memory failures end the steps early; after a failed exchange the second step still
        // makes its walk.
        if (result != kStatusOk) break;
    }
    // A memory failure outranks a failed exchange, and both outrank a billing failure below.
    if (result == kStatusOk && g_call.failed) result = g_call.first_failure;
    // Replies left behind by a failed exchange must not reach the next run's reader.
    if (g_call.failed && IsTraining(job)) Train_ClearQueue();
    const StatusCode billed = Research_Bill(job);
    return result != kStatusOk ? result : billed;
}
