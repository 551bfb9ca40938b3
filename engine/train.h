// Training Mode simulator: answers the engine's requests with invented data, without a server.
//
// Every answer is a function of the request alone: the identifier (normalised), the date, the
// want vector and the high/low mode text, through MD5 seeds of the identifier with and without
// the date, and the trading-day calendar without a security (weekends and the "Holidays"
// overrides of bare dates). No clock, random source or state between requests enters, so the
// same request always gets byte-identical replies.
//
// Seeds: Train_Seed(text, date) = the first 5 hex digits of MD5(text followed by the date as
// yyyymmdd, or the text alone for date 0), 0 to 1,048,575. For identifier I and date D, s0 =
// Train_Seed(I, 0) decides everything static, s1 = Train_Seed(I, D) the dividend, and each
// quote the seed of its own date.
//
// The reply queue is process-wide: Train_Respond appends, Train_NextReply takes from the
// front and then pauses "Training" / "Reply Delay" milliseconds (absent: 0) while dispatching
// events, so that a window shows the replies arriving. Texts returned as const char* are
// buffers of the calling thread (Train_Words) or constants.
#pragma once

#include <vector>

#include "comm/mesg.h"
#include "engine/exchange.h"
#include "foundation/dates.h"
#include "foundation/status.h"

// Longest text of Train_Words, without the terminator.
inline constexpr int kTrainWordsMax = 128;
// The pause after each reply handed out when "Training" / "Reply Delay" is not set.
inline constexpr int kTrainDefaultDelayMs = 0;
// The longest pause a setting may ask for.
inline constexpr int kTrainMaxDelayMs = 1000;

// The seed of text (null counts as empty) and date: 0 to 1,048,575.
int Train_Seed(const char* text, DateSerial date);
// One or two invented upper-case words of the seed, in the calling thread's buffer.
const char* Train_Words(int seed);
// The invented name of an identifier: Train_Words of its static seed (identifier normalised).
const char* Train_MakeName(const char* identifier);
// The invented security type (SecType code) of a normalised identifier with static seed seed.
int Train_SecType(int seed, const char* identifier);
// The two-letter country of a normalised identifier of that seed and type; a constant text.
const char* Train_Country(int seed, int sec_type, const char* identifier);
// "CAD", "GBP", "JPY" or "EUR" for "CA", "GB", "JP", "DE"; "USD" for any other (and null).
const char* Train_CurrencyOf(const char* country);
// The invented price of a quote seed for a security type, 1000 times as much in "JPY".
double Train_Price(int seed, int sec_type, const char* currency);

// The replies to a request, appended to *replies in order (the caller owns them): a data
// request gets one reply per answered want byte, an end of batch its end, an exchange-rate
// request its rate and end; anything else nothing. 0; -100 when memory runs out (*replies then
// holds what was built before).
[[nodiscard]] StatusCode Train_Reply(const Mesg* request, std::vector<MesgPtr>* replies);

// Appends the replies to request to the reply queue. 0; -100 when memory runs out (nothing is
// queued then).
[[nodiscard]] StatusCode Train_Respond(const Mesg* request);
// Moves the first queued reply to *reply (the caller owns it), then pauses the reply delay.
// 0; -203 when the queue is empty (*reply unchanged).
[[nodiscard]] StatusCode Train_NextReply(Mesg** reply);
// The number of queued replies.
int Train_QueuedCount();
// Frees every queued reply.
void Train_ClearQueue();
// The pause after each reply in milliseconds: the setting, kept within 0 to kTrainMaxDelayMs.
int Train_ReplyDelay();
