/*
 * Builds the requests for security data and exchange rates, sends them, and reads the answers
 * until an end reply closes the batch. Eval_Send and Eval_ReadReplies choose between the server
 * session and the Training Mode simulator from the portfolio's kind, so the passes run the same
 * code for both. Eval_HandleReply passes each reply to SetQsip, SetCurr or the handling of errors,
 * progress and preferences. The rate passes share RatePass, which picks currencies from a record
 * and completes one request and its replies before the next. Query_ShowError later recognises
 * failures by their exact texts, so the wording of messages stored here matters to it.
 */
#include "engine/eval_requests.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comm/connection.h"
#include "comm/session.h"
#include "engine/exchange.h"
#include "engine/portfolio.h"
#include "engine/train.h"
#include "foundation/appl.h"
#include "foundation/framework_settings.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/progress.h"
#include "foundation/pushed_settings.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"

namespace {

// Set as a pair by Eval_SetSendObserver and read by Eval_Send on each message; a null observer
// turns the call off, and the context is passed back untouched.
EvalSendObserver g_observer = nullptr;
void* g_observer_context = nullptr;

// Shared by RatePass and GetCurrList, so all the rate passes show the same line.
constexpr const char* kRatesProgress = "Getting exchange-rate information...";

// Holding the text in a std::string keeps it intact while a following Status_SetMessage takes it
// as an argument.
std::string Text(StatusCode code) {
    return Status_GetText(code);
}

// Decided from the portfolio on each call, so training and live portfolios can be served by turns
// without any mode switch.
bool IsTraining(const Portfolio* portfolio) {
    return portfolio->kind == kPortKindTraining;
}

// Starts a message with its type tag. Ownership moves to the MesgPtr before the tag is put, so a
// failing put frees the half-built message on return. Null means that either step failed, and the
// callers turn it into kStatusNoMemory.
MesgPtr NewMessage(int type) {
    Mesg* raw = nullptr;
    if (Mesg_Create(&raw) == 0) return nullptr;
    MesgPtr message(raw);
    if (Mesg_PutShort(raw, MESG_TAG_TYPE, static_cast<std::uint16_t>(type)) == 0) return nullptr;
    return message;
}

// The reply time-out in seconds: the setting when it is a positive number, else the default.
int ReplyTimeoutSeconds() {
    // The existence test comes first so that an absent setting takes the default. A value of 0 or
    // below also falls back: "-5" or "0" gives 300 seconds, "20" gives 20.
    if (Setting_Exists("Communication", "Reply Timeout") == 0) return kEvalReplyTimeoutDefault;
    const int seconds = Setting_GetInt("Communication", "Reply Timeout");
    return seconds > 0 ? seconds : kEvalReplyTimeoutDefault;
}

// The next reply of a server connection in *reply: 0; -200 after the time-out without any
// message; -2 or the failure of taking the message.
StatusCode NextServerReply(Mesg** reply, std::chrono::steady_clock::time_point deadline,
                           int timeout_seconds) {
    // Waits slice by slice until a whole message can be taken. The deadline belongs to the caller
    // and does not move in here; it is tested only when a slice ends with nothing. With the
    // default of 300 seconds and slices of 1000 ms, that is about 300 empty slices before giving
    // up.
    for (;;) {
        SockHandle* from = nullptr;
        int event = 0;
        const StatusCode waited = Talk_Wait(&from, kEvalWaitSliceMs, &event);
        if (waited == kStatusTimeout) {
            if (std::chrono::steady_clock::now() < deadline) continue;
            Status_SetMessage("No reply from the server within %d seconds", timeout_seconds);
            Log_Write(3, "EVAL: No reply from the server within %d seconds", timeout_seconds);
            return kStatusTimeout;
        }
        // A wait that failed for another reason than time is reported as -2, with the cause kept
        // inside the text. Query_ShowError matches the "Event loop error: " wording through
        // kWaitFailed, so the two must change together.
        if (waited != kStatusOk) {
            const std::string text = Text(waited);
            Status_SetMessage("Event loop error: %s", text.c_str());
            return kStatusAppError;
        }
        // Any event but a message ends the read, since the batch can no longer be completed. For
        // event 4 this text equals kDropped, which Query_ShowError turns into the
        // dropped-connection message.
        if (event != kTalkEventMessage) {
            Status_SetMessage("Unexpected event from evaluation loop: %d", event);
            return kStatusAppError;
        }
        const StatusCode taken = Talk_TakeMessage(from, reply);
        // No complete frame after all: the connection reads on.
        if (taken == kStatusNotFound) continue;
        return taken;
    }
}

bool HasText(const Mesg* message, std::uint16_t tag, const char** text) {
    return Mesg_GetString(message, tag, text) != 0;
}

// Applies a setting pushed by the server in the middle of a batch. Both results are kStatusOk, so
// neither an incomplete push nor a refused one stops the reading of the data replies around it.
StatusCode HandlePref(const Mesg* reply) {
    const char* section = nullptr;
    const char* key = nullptr;
    const char* value = nullptr;
    if (!HasText(reply, MESG_TAG_PREF_SECTION, &section) ||
        !HasText(reply, MESG_TAG_PREF_KEY, &key)) {
        return kStatusOk;
    }
    // A push without a value tag is still passed on, with null as its value.
    if (!HasText(reply, MESG_TAG_PREF_VALUE, &value)) value = nullptr;
    // The guard refuses pushes to what protects the connections and files.
    (void)Setting_ApplyPushed(section, key, value);
    return kStatusOk;
}

// Requests the rate of currency (code) at date unless it is none, USD or known; the request
// carries text. 0 or the first failure.
StatusCode RequestRate(int currency, const char* text, DateSerial date, Portfolio* portfolio) {
    // These two cases succeed without touching the connection, which lets the passes hand over
    // whatever currency a record holds.
    if (currency == 0 || currency == kCurrencyUsd) return kStatusOk;
    CurrRate known{};
    // An entry whose rate is 0.0 counts as unknown and is requested again; only a found, non-zero
    // rate saves the request.
    if (CurrRate_Find(&known, portfolio->rates, currency, date) == kStatusOk && known.rate != 0.0) {
        return kStatusOk;
    }
    MesgPtr request = NewMessage(MESG_TYPE_REQ_CURR);
    if (!request) return kStatusNoMemory;
    // Date 0 means no date, and the tag is then left out instead of being sent as zero.
    if (date != 0 &&
        Mesg_PutLong(request.get(), MESG_TAG_DATE, static_cast<std::uint32_t>(date)) == 0) {
        return kStatusNoMemory;
    }
    if (Mesg_PutString(request.get(), MESG_TAG_CURRENCY, text) == 0) return kStatusNoMemory;
    const StatusCode sent = Eval_Send(request.get(), portfolio);
    if (sent != kStatusOk) return sent;
    // The request has been handed on and is freed here, before the possibly long wait for the
    // replies.
    request.reset();
    // No end-of-batch message is sent for rates: each request is a batch of its own, and its
    // replies are read up to the end reply. The rate is therefore in the portfolio's list before
    // the next currency is looked up.
    return Eval_ReadReplies(MESG_TYPE_RES_CURR, MESG_TYPE_END_CURR, date, portfolio);
}

// For passes that hold only the currency number: the request text is derived from it. GetCurrList
// calls the longer form instead, to keep the text it was given.
StatusCode RequestRate(int currency, DateSerial date, Portfolio* portfolio) {
    return RequestRate(currency, Currency_GetIso(currency, ""), date, portfolio);
}

// A rate pass: for each identifier, the record at date and the currencies pick() chooses.
template <typename Pick>
StatusCode RatePass(const char* name, List* identifiers, DateSerial date, Portfolio* portfolio,
                    Pick pick) {
    if (identifiers == nullptr || portfolio == nullptr) return kStatusBadArgument;
    Log_Write(3, "EVAL: %s start", name);
    Eval_ShowPassProgress(kRatesProgress);
    // One record is allocated for the whole pass and refilled for each identifier, so pick() must
    // copy out what it needs and keep no reference to it.
    const QsipPtr record = Qsip_Make();
    if (!record) return kStatusNoMemory;
    for (const std::string& id : Eval_Identifiers(identifiers)) {
        (void)Qsip_Fetch(record.get(), portfolio->securities, id.c_str(), date);
        // The choice is complete before the first request goes out, so reading replies cannot
        // disturb the walk over the record. pick() may name a currency twice: once the first
        // request has stored a non-zero rate for it, RequestRate finds that rate and sends
        // nothing.
        std::vector<int> currencies;
        pick(*record, portfolio, &currencies);
        for (int currency : currencies) {
            const StatusCode rc = RequestRate(currency, date, portfolio);
            // The first failure ends the pass without its "end" log line; rates stored for earlier
            // currencies stay in the portfolio.
            if (rc != kStatusOk) return rc;
        }
    }
    Log_Write(3, "EVAL: %s end", name);
    return kStatusOk;
}

// Either quote is enough: GetCurrPric and GetCurrData use this to pass over records that have
// nothing to value.
bool HasPriceOrClose(const Qsip& record) {
    return Qsip_HasPrice(&record.price) == kStatusOk || Qsip_HasClose(&record.close) == kStatusOk;
}

// Query_ShowError's known failures.
constexpr const char* kDropped = "Unexpected event from evaluation loop: 4";
// Matched as a prefix, so text following it does not matter, while kDropped and kWriteBlocked must
// match in full.
constexpr const char* kWaitFailed = "Event loop error: No message in Talk_Wait()";
constexpr const char* kWriteBlocked =
    "Sock_Handle_Write() failed on write (Expected: 34, actual: -1, errno: 2)";
// Ends at the open bracket; IsConnectFailure appends the code and the closing bracket.
constexpr const char* kConnectPrefix =
    "Log-on failed: Talk_CreateTcpClient() failed: Sock_Handle_OpenClient() failed (";
// The same two failures as the session words them for the user now.
constexpr const char* kRefusedPrefix = "Log-on failed: connection refused by ";
constexpr const char* kNotFoundPrefixes[] = {
    "Log-on failed: the server name ",
    "Log-on failed: the proxy's host name or the server name ",
};
// The name itself stands between prefix and suffix and varies, so IsNameNotFound tests only the
// two ends.
constexpr const char* kNotFoundSuffix = " could not be found";
constexpr const char* kPricesMissing = "Prices not available!";

// A text shorter than the prefix compares as unequal, so no length check is needed.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// "Log-on failed: ... failed (<code>)" for one of the codes.
bool IsConnectFailure(const std::string& text, std::initializer_list<int> codes) {
    // Compares the whole text, closing bracket included. Code -3 looks for "... failed (-3)",
    // which a text ending in "(-30)" does not match.
    for (int code : codes) {
        if (text == std::string(kConnectPrefix) + std::to_string(code) + ")") return true;
    }
    return false;
}

bool IsNameNotFound(const std::string& text) {
    // The length is tested before the subtraction, because size_t would wrap round for a text
    // shorter than the suffix. "Log-on failed: the server name HOST could not be found" passes the
    // suffix test and then matches the first prefix.
    const size_t suffix = std::strlen(kNotFoundSuffix);
    if (text.size() < suffix || text.compare(text.size() - suffix, suffix, kNotFoundSuffix) != 0)
        return false;
    for (const char* prefix : kNotFoundPrefixes) {
        if (StartsWith(text, prefix)) return true;
    }
    return false;
}

}  // namespace

// Positions that cannot be read or hold null are skipped, so the result can be shorter than the
// list and its indexes need not match the list's.
std::vector<std::string> Eval_Identifiers(List* list) {
    std::vector<std::string> out;
    const int count = List_Count(list);
    for (int i = 0; i < count; ++i) {
        void* item = nullptr;
        if (List_PeekAt(list, i, &item) == 1 && item != nullptr) {
            out.emplace_back(static_cast<const char*>(item));
        }
    }
    return out;
}

void Eval_SetSendObserver(EvalSendObserver observer, void* context) {
    g_observer = observer;
    g_observer_context = context;
}

// The log-on is asked for before each live message, so callers never have to open the session
// themselves. A failed log-on returns before the observer is called; a failed write returns after
// it, so the observer can have seen a message that did not go out.
StatusCode Eval_Send(const Mesg* message, Portfolio* portfolio) {
    if (message == nullptr || portfolio == nullptr) return kStatusBadArgument;
    if (!IsTraining(portfolio)) {
        const StatusCode logged_on = Talk_LogOn(nullptr, kTalkDefaultCode, nullptr, nullptr);
        if (logged_on != kStatusOk) return logged_on;
    }
    if (g_observer != nullptr) g_observer(message, g_observer_context);
    return IsTraining(portfolio) ? Train_Respond(message) : Talk_Write(message);
}

// Only builds and sends. The caller collects its requests, closes them with Eval_SendEndOfBatch
// and then calls Eval_ReadReplies; GetQsip passes in engine/eval_passes.h follow this order.
StatusCode Eval_SendDataRequest(const char* identifier, DateSerial date, const std::uint8_t* want,
                                const char* hilo, Portfolio* portfolio) {
    if (identifier == nullptr || want == nullptr) return kStatusBadArgument;
    MesgPtr request = NewMessage(MESG_TYPE_REQ_SYMBOL);
    if (!request) return kStatusNoMemory;
    Mesg* m = request.get();
    // The chain stops at the first put that fails, and a half-built message is never sent. The
    // date tag is left out for 0 and the high/low tag for null.
    const bool built =
        (date == 0 || Mesg_PutLong(m, MESG_TAG_DATE, static_cast<std::uint32_t>(date)) != 0) &&
        Mesg_PutString(m, MESG_TAG_SYMBOL, identifier) != 0 &&
        Mesg_PutBytes(m, MESG_TAG_WANT, want, kWantSize) != 0 &&
        (hilo == nullptr || Mesg_PutString(m, MESG_TAG_HILO, hilo) != 0);
    if (!built) return kStatusNoMemory;
    return Eval_Send(m, portfolio);
}

StatusCode Eval_SendEndOfBatch(Portfolio* portfolio) {
    MesgPtr end = NewMessage(MESG_TYPE_END_SYMBOL);
    if (!end) return kStatusNoMemory;
    return Eval_Send(end.get(), portfolio);
}

// The returned pointer stays valid until the same thread calls this again with a mode set, since
// that call overwrites the buffer.
const char* Eval_HiloText() {
    thread_local std::string text;
    const char* value = Setting_GetString("Calc", "Hilo Mode");
    if (value == nullptr || std::strcmp(value, "Default") == 0) return nullptr;
    text = value;
    return text.c_str();
}

// The read loop for both sources. Replies are handled in the order they arrive, so those before a
// failure have already taken effect in the portfolio when it returns.
StatusCode Eval_ReadReplies(int wanted_type, int end_type, DateSerial request_date,
                            Portfolio* portfolio) {
    if (portfolio == nullptr) return kStatusBadArgument;
    const bool training = IsTraining(portfolio);
    // Training replies are taken from a queue without waiting, so no time-out applies to them.
    const int timeout_seconds = training ? 0 : ReplyTimeoutSeconds();
    for (;;) {
        Mesg* raw = nullptr;
        if (training) {
            if (Train_NextReply(&raw) != kStatusOk) {
                // The simulator ends every batch; an empty queue means the count was lost.
                Status_SetMessage("Event loop error: no Training Mode reply before the end reply");
                return kStatusAppError;
            }
        } else {
            // The deadline is renewed for every reply: it limits the silence between two replies,
            // not the length of the batch. With 300 seconds, a batch that brings a reply every 200
            // seconds is read to its end.
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
            const StatusCode received = NextServerReply(&raw, deadline, timeout_seconds);
            if (received != kStatusOk) return received;
        }
        // Takes ownership at once, so each reply is freed at the end of its round, also on the
        // early returns.
        const MesgPtr reply(raw);
        const StatusCode handled =
            Eval_HandleReply(reply.get(), wanted_type, end_type, request_date, portfolio);
        // kStatusUserAbort is the marker Eval_HandleReply gives for an end reply; here it becomes
        // success and does not reach the passes.
        if (handled == kStatusUserAbort) return kStatusOk;
        if (handled != kStatusOk) return handled;
    }
}

StatusCode Eval_HandleReply(const Mesg* reply, int wanted_type, int end_type,
                            DateSerial request_date, Portfolio* portfolio) {
    if (reply == nullptr || portfolio == nullptr) return kStatusBadArgument;
    std::uint16_t raw_type = 0;
    if (Mesg_GetShort(reply, MESG_TAG_TYPE, &raw_type) == 0) {
        Status_SetMessage("Missing MESG_TAG_TYPE");
        return kStatusAppError;
    }
    const int type = raw_type;
    const char* text = nullptr;
    switch (type) {
        case MESG_TYPE_RES_SYMBOL:
        case MESG_TYPE_END_SYMBOL:
        case MESG_TYPE_RES_CURR:
        case MESG_TYPE_END_CURR:
            if (type != wanted_type && type != end_type) {
                Status_SetMessage("Unxpected MESG_TAG_TYPE: %d; wanted %d or %d", type, wanted_type,
                                  end_type);
            }
            // From here the message type alone decides. What is neither security data nor a rate
            // in this group is one of the two end types, and these yield the end marker.
            if (type == MESG_TYPE_RES_SYMBOL) return SetQsip(reply, request_date, portfolio);
            if (type == MESG_TYPE_RES_CURR) return SetCurr(reply, request_date, portfolio);
            return kStatusUserAbort;
        case MESG_TYPE_RES_ERROR:
            if (HasText(reply, MESG_TAG_TEXT, &text)) {
                // The server's text goes through "%s", so a percent sign in it is not read as a
                // format.
                Status_SetMessage("%s", text);
            } else {
                Status_SetMessage("Undefined error");
            }
            return kStatusAppError;
        case MESG_TYPE_RES_PROGRESS:
            // A progress reply is only shown and reading goes on, so one without a text gets a
            // placeholder instead of failing the batch.
            if (!HasText(reply, MESG_TAG_TEXT, &text)) text = "[Missing data!]";
            (void)Progress_Update(kProgressKeepPercent, "%s", text);
            return kStatusOk;
        case MESG_TYPE_RES_PREF:
            return HandlePref(reply);
        default:
            Status_SetMessage("Unrecognized MESG_TAG_TYPE: %d", type);
            return kStatusAppError;
    }
}

// Checks all the tags before it touches the rate list, so a reply that is refused leaves the list
// as it was.
StatusCode SetCurr(const Mesg* reply, DateSerial request_date, Portfolio* portfolio) {
    if (reply == nullptr || portfolio == nullptr) return kStatusBadArgument;
    Log_Write(3, "EVAL: SetCurr begin");
    std::uint32_t date = 0;
    const char* code = nullptr;
    double value = 0.0;
    if (Mesg_GetLong(reply, MESG_TAG_DATE, &date) == 0) {
        Status_SetMessage("MESG_TYPE_RES_CURR without MESG_TAG_DATE");
        return kStatusAppError;
    }
    // The rate is filed under the date that was asked for, so a reply for another day must not
    // pass: with a request for day 45000, a reply dated 44999 gives -2.
    if (static_cast<DateSerial>(date) != request_date) {
        Status_SetMessage("MESG_TYPE_RES_CURR MESG_TAG_DATE does not equal request date");
        return kStatusAppError;
    }
    if (!HasText(reply, MESG_TAG_TV_CURRTYPE, &code)) {
        Status_SetMessage("MESG_TYPE_RES_CURR without MESG_TAG_TV_CURRTYPE");
        return kStatusAppError;
    }
    if (Mesg_GetDouble(reply, MESG_TAG_TV_CURRRATE, &value) == 0) {
        Status_SetMessage("MESG_TYPE_RES_CURR without MESG_TAG_TV_CURRRATE");
        return kStatusAppError;
    }
    CurrRate rate{};
    (void)CurrRate_Find(&rate, portfolio->rates, Currency_FromText(code), request_date);
    // The new value replaces whatever rate the lookup brought, including the zero that RequestRate
    // treats as unknown.
    rate.rate = value;
    const StatusCode stored = CurrRate_Store(&rate, portfolio->rates);
    if (stored != kStatusOk) return stored;
    Log_Write(3, "EVAL: SetCurr end");
    return kStatusOk;
}

// Works on dividends that are past their ex-date but not yet at their record date. With ex-date
// 100 and record date 105, dates 100 to 104 qualify; from 105 on the dividend falls to
// GetCurrPaid. A record can add several currencies, one for each qualifying slot.
StatusCode GetCurrDivi(List* identifiers, DateSerial date, Portfolio* portfolio) {
    return RatePass("GetCurrDivi", identifiers, date, portfolio,
                    [date](const Qsip& r, Portfolio*, std::vector<int>* out) {
                        for (const QsipDividend& d : r.dividends) {
                            if (Div_IsBetweenExAndRecord(&d, date) != kStatusOk) continue;
                            if (d.currency == r.currency || d.currency == r.price.currency ||
                                d.currency == r.close.currency) {
                                continue;
                            }
                            out->push_back(d.currency);
                        }
                    });
}

// Continues where GetCurrDivi stops: with record date 105 and pay date 120, dates 105 to 119
// qualify.
StatusCode GetCurrPaid(List* identifiers, DateSerial date, Portfolio* portfolio) {
    return RatePass("GetCurrPaid", identifiers, date, portfolio,
                    [date](const Qsip& r, Portfolio*, std::vector<int>* out) {
                        // The dated record's own quote currencies, never the security's: a
                        // record without quotes (the date of death of an alternate run) still
                        // needs the rate of its dividend.
                        for (const QsipDividend& d : r.dividends) {
                            if (Div_IsBetweenRecordAndPay(&d, date) != kStatusOk) continue;
                            if (d.currency == r.price.currency || d.currency == r.close.currency) {
                                continue;
                            }
                            out->push_back(d.currency);
                        }
                    });
}

StatusCode GetCurrPric(List* identifiers, DateSerial date, Portfolio* portfolio) {
    return RatePass("GetCurrPric", identifiers, date, portfolio,
                    [](const Qsip& r, Portfolio* p, std::vector<int>* out) {
                        if (HasPriceOrClose(r)) {
                            // The portfolio's securities are handed over because the price
                            // currency is worked out from more than this one record.
                            out->push_back(Qsip_GetPriceCurrency(&r, p->securities));
                        }
                        // A record priced only from its close is valued in the close's currency.
                        if (Qsip_HasClose(&r.close) == kStatusOk) out->push_back(r.close.currency);
                    });
}

StatusCode GetCurrData(List* identifiers, DateSerial date, Portfolio* portfolio) {
    return RatePass("GetCurrData", identifiers, date, portfolio,
                    [](const Qsip& r, Portfolio*, std::vector<int>* out) {
                        if (HasPriceOrClose(r)) out->push_back(r.currency);
                    });
}

// Takes currency texts instead of security identifiers, so it looks up no records and does not use
// RatePass. RequestRate still skips USD, no currency and known rates.
StatusCode GetCurrList(List* code_texts, DateSerial date, Portfolio* portfolio) {
    if (code_texts == nullptr || portfolio == nullptr) return kStatusBadArgument;
    Log_Write(3, "EVAL: GetCurrList start");
    Eval_ShowPassProgress(kRatesProgress);
    for (const std::string& text : Eval_Identifiers(code_texts)) {
        const StatusCode rc =
            RequestRate(Currency_FromText(text.c_str()), text.c_str(), date, portfolio);
        if (rc != kStatusOk) return rc;
    }
    Log_Write(3, "EVAL: GetCurrList end");
    return kStatusOk;
}

// An unset setting counts as no match. Either of the two conditions is enough to show the text.
void Eval_ShowPassProgress(const char* text) {
    const char* busy = Setting_GetString("Interface", "Busy");
    const char* method = Setting_GetString("Communication", "Method");
    const bool show = (busy != nullptr && std::strcmp(busy, "Progress") == 0) ||
                      (method != nullptr && std::strcmp(method, "Modem") == 0);
    if (show) (void)Progress_Update(kProgressKeepPercent, "%s", text);
}

void Query_ShowError(StatusCode code) {
    Log_Write(3, "WIN/QUERY: Show error");
    (void)Progress_Hide();
    // Taken before any message is replaced, because all the tests below compare this copy. The
    // tests run in order and each match but the last returns at once, so at most one replacement
    // is made; the numbered log lines show how far the search came.
    const std::string text = Text(code);

    Log_Write(3, "ERROR: Error 1");
    if (text == kDropped || StartsWith(text, kWaitFailed)) {
        Log_Write(3, "ERROR: Error 1: Set");
        Status_SetMessage(
            "The connection was unexpectedly dropped. Please wait a little while and try again.");
        Log_Write(3, "ERROR: Error 1: Done");
        return;
    }
    Log_Write(3, "ERROR: Error 2");
    if (text == kWriteBlocked) {
        Log_Write(3, "ERROR: Error 2: Set");
        Status_SetMessage(
            "The connection opened but sending data was blocked. This is usually the result of "
            "your firewall settings; please contact your IT Department to change them or use "
            "%s's proxy settings.",
            Appl_GetShortName());
        Log_Write(3, "ERROR: Error 2: Done");
        return;
    }
    Log_Write(3, "ERROR: Error 3");
    // A refused connection: Windows' code, and this system's (-ECONNREFUSED).
    if (IsConnectFailure(text, {-10061, -111}) || StartsWith(text, kRefusedPrefix)) {
        Log_Write(3, "ERROR: Error 3: Set");
        Status_SetMessage(
            "The connection was blocked. This is usually the result of your firewall settings; "
            "please contact your IT Department to change them or use %s's proxy settings.",
            Appl_GetShortName());
        Log_Write(3, "ERROR: Error 3: Done");
        return;
    }
    Log_Write(3, "ERROR: Error 4");
    if (IsConnectFailure(text, {-3}) || IsNameNotFound(text)) {
        Log_Write(3, "ERROR: Error 4: Set");
        const char* proxy = Setting_GetString("Communication", "Internet Proxy Type");
        // The first proxy type name stands for a direct connection here: only a type that is set
        // and differs from it leads to the proxy wording.
        const char* const* names = Setting_GetProxyTypeNames();
        if (proxy != nullptr && std::strcmp(proxy, names[0]) != 0) {
            Log_Write(3, "ERROR: Error 4: Set: Proxy");
            Status_SetMessage(
                "The proxy hostname could not be resolved. Is it correct? Does your computer "
                "have Internet access?");
            Log_Write(3, "ERROR: Error 4: Set: Proxy: Done");
        } else {
            Log_Write(3, "ERROR: Error 4: Set: Direct");
            Status_SetMessage(
                "The server name could not be resolved. Does your computer have Internet "
                "access?");
            Log_Write(3, "ERROR: Error 4: Set: Direct: Done");
        }
        return;
    }
    Log_Write(3, "ERROR: Error 5");
    // These are compared as whole texts, so a failure with another HTTP status keeps its own
    // message.
    if (text == "mantv_QueryCusip() failed: Got HTTP 502" ||
        text == "mantv_QueryCusip() failed: Got HTTP 504") {
        Log_Write(3, "ERROR: Error 5: Set");
        Status_SetMessage(
            "%s's data supplier is currently unavailable. Please wait a little while and try "
            "again.",
            Appl_GetProductName());
        Log_Write(3, "ERROR: Error 5: Done");
        return;
    }
    Log_Write(3, "ERROR: Error 6");
    if (text == "mantv_QueryCusip() failed: Re-try count exceeded") {
        Log_Write(3, "ERROR: Error 6: Set");
        Status_SetMessage(
            "%s's data supplier is currently down. Please wait a little while and try again.",
            Appl_GetProductName());
        Log_Write(3, "ERROR: Error 6: Done");
        return;
    }
    Log_Write(3, "ERROR: Error 7");
    // Searched anywhere in the text, not just at its start. What precedes the phrase is dropped
    // and what follows it is kept: "abc: Prices not available! xyz" becomes "Prices not available!
    // xyz".
    const size_t found = text.find(kPricesMissing);
    if (found != std::string::npos) {
        Log_Write(3, "ERROR: Error 7: Set");
        Status_SetMessage("%s", text.c_str() + found);
        Log_Write(3, "ERROR: Error 7: Done");
    }
}
