// Evaluation requests and replies: the one way the data passes talk to the pricing service (a
// logged-on session) or, for a Training Mode portfolio (kind 1), to the simulator.
//
// Messages sent: the data request (type 3: TYPE, DATE unless 0, SYMBOL, the 38-byte WANT, HILO
// on price requests when "Calc"/"Hilo Mode" is not "Default"), the end of a batch (type 5) and
// the exchange-rate request (type 6: TYPE, DATE unless 0, CURRENCY). Replies are read until the
// batch's end reply; security data go to SetQsip, rates to the portfolio's rate list.
//
// Every read of server replies waits in 1000 ms slices and gives up after "Communication" /
// "Reply Timeout" seconds (default 300) without any reply: -200 with the stored message "No
// reply from the server within %d seconds". Runs on the query worker only; the send observer is
// process-wide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "comm/mesg.h"
#include "engine/qsip_reply.h"
#include "foundation/dates.h"
#include "foundation/status.h"

struct List;
struct Portfolio;

// The seconds a reader waits without any reply when "Communication"/"Reply Timeout" is absent.
inline constexpr int kEvalReplyTimeoutDefault = 300;
// The slice of one wait on the connections, in milliseconds.
inline constexpr int kEvalWaitSliceMs = 1000;

// Called with every message Eval_Send hands on (after the log-on, before the write); the
// message is only valid during the call.
using EvalSendObserver = void (*)(const Mesg* message, void* context);

// Installs the observer (null: none) with its context. For tests.
void Eval_SetSendObserver(EvalSendObserver observer, void* context);

// The identifier texts of a list of char* items, copied so that reading replies cannot disturb
// a walk over them; an invalid list gives none.
std::vector<std::string> Eval_Identifiers(List* list);

// Sends one message: for a portfolio not in Training Mode first makes sure the session is
// logged on (Talk_LogOn with the session's defaults), then hands it to the simulator
// (Train_Respond) or writes it (Talk_Write). The caller keeps the message. 0; the log-on's or
// write's failure; -202 for a null message or portfolio.
[[nodiscard]] StatusCode Eval_Send(const Mesg* message, Portfolio* portfolio);

// Sends a data request for identifier at date with the want vector (kWantSize bytes); hilo is
// the MESG_TAG_HILO text or null for none. Results of Eval_Send; -100 when memory runs out.
[[nodiscard]] StatusCode Eval_SendDataRequest(const char* identifier, DateSerial date,
                                              const std::uint8_t* want, const char* hilo,
                                              Portfolio* portfolio);

// Sends the end-of-batch message. Results of Eval_Send; -100 when memory runs out.
[[nodiscard]] StatusCode Eval_SendEndOfBatch(Portfolio* portfolio);

// The "Calc"/"Hilo Mode" text when it is set and not "Default", else null. The text is a copy
// in the calling thread's buffer.
const char* Eval_HiloText();

// Reads and handles replies until an end reply: 0; -2 with a stored message (server error,
// missing or foreign tags, unknown type, connection event or wait failure, Training Mode queue
// empty before the end); -200 after the reply time-out; or the failure of taking a message.
[[nodiscard]] StatusCode Eval_ReadReplies(int wanted_type, int end_type, DateSerial request_date,
                                          Portfolio* portfolio);

// Handles one reply: 0 to read on, -4 for an end reply (type 5 or 8), else a failure (-2 with a
// stored message, or SetQsip's or SetCurr's failure). The caller keeps the reply.
[[nodiscard]] StatusCode Eval_HandleReply(const Mesg* reply, int wanted_type, int end_type,
                                          DateSerial request_date, Portfolio* portfolio);

// Stores one exchange-rate reply into the portfolio's rate list. 0; -2 with "MESG_TYPE_RES_CURR
// without MESG_TAG_DATE", "... MESG_TAG_DATE does not equal request date", "... without
// MESG_TAG_TV_CURRTYPE" or "... without MESG_TAG_TV_CURRRATE"; -100; -202 for null arguments.
[[nodiscard]] StatusCode SetCurr(const Mesg* reply, DateSerial request_date, Portfolio* portfolio);

// Exchange-rate passes over an identifier list (items: identifier texts) at date: each unknown
// rate they pick is requested and read before the next; USD and no currency are never asked.
// 0, or the first failure of a send or read.
// Dividend currencies of the slots with ex-date <= date < record date, unless the record's,
// price or close currency.
[[nodiscard]] StatusCode GetCurrDivi(List* identifiers, DateSerial date, Portfolio* portfolio);
// Dividend currencies of the slots with record date <= date < pay date, unless the price or
// close currency.
[[nodiscard]] StatusCode GetCurrPaid(List* identifiers, DateSerial date, Portfolio* portfolio);
// The price currency of records with a last quote or a close.
[[nodiscard]] StatusCode GetCurrPric(List* identifiers, DateSerial date, Portfolio* portfolio);
// The record's own currency of records with a last quote or a close.
[[nodiscard]] StatusCode GetCurrData(List* identifiers, DateSerial date, Portfolio* portfolio);
// Each currency code text of the list (the request carries the text as given).
[[nodiscard]] StatusCode GetCurrList(List* code_texts, DateSerial date, Portfolio* portfolio);

// Shows the pass's progress text when "Interface"/"Busy" is "Progress" or else "Communication"
// /"Method" is "Modem"; nothing otherwise.
void Eval_ShowPassProgress(const char* text);

// Replaces the stored message by a readable text when the text of code is a known
// communication failure (dropped connection, blocked send or connection, unresolved name,
// data supplier unavailable or down, prices not available); else leaves it. Hides the busy
// window.
void Query_ShowError(StatusCode code);
