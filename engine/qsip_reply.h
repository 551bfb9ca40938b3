// Security data replies: the data tags 100 to 231 of a MESG_TYPE_RES_SYMBOL reply, the want
// vector of a data request, and SetQsip, which stores one reply into a security list.
//
// A reply carries MESG_TAG_SYMBOL (the identifier), MESG_TAG_DATE (required, value unused: the
// data belong to the date of the request batch, 0 = static data) and any data tags; a missing
// tag leaves its field as it was. Wire types: short (read signed and widened), long, text,
// double (a number text). Texts are cut to their field; an unknown currency or country text
// gives code 0. Every stored record is merged with marker 1 (from the pricing service).
#pragma once

#include <cstdint>

#include "comm/mesg.h"
#include "foundation/dates.h"
#include "foundation/status.h"

struct List;
struct ChargeGatherList;
struct Portfolio;

// Data tags of security replies.
enum DataTag : std::uint16_t {
    kTagName = 100,             // text, 64 kept
    kTagSource = 104,           // text, 48 kept
    kTagDescription = 105,      // text, first description line, 64 kept
    kTagIncome = 106,           // double
    kTagCusip = 107,            // text, 21 kept
    kTagWant27 = 108,           // double; the answer to want byte 27, not stored
    kTagSecType = 120,          // short, SecType
    kTagPoolType = 121,         // short, MbsType
    kTagMaturityDate = 130,     // long
    kTagIssueDate = 131,        // long
    kTagCallDate = 132,         // long
    kTagFirstCouponDate = 133,  // long
    kTagRate = 134,             // double
    kTagFrequency = 135,        // short, CouponFrequency
    kTagStatus = 136,           // short, AccrualStatus
    kTagFactor = 137,           // double
    kTagFactor1 = 138,          // double
    kTagFactor2 = 139,          // double
    kTagDelay = 141,            // short, days
    kTagPrevCouponDate = 142,   // long
    kTagSplitFactor = 166,      // double; also sets the split date to 1995-01-01
    kTagTrustAccrual = 167,     // double, generic accrual
    kTagPaydown = 168,          // double
    kTagGenericValue = 170,     // double
    kTagPriceCurrency = 200,    // text, currency code
    kTagLastDate = 201,         // long
    kTagLastLow = 202,          // double
    kTagLastHigh = 203,         // double
    kTagLastKind = 204,         // short, PriceKind
    kTagNextDate = 205,         // long
    kTagNextLow = 206,          // double
    kTagNextHigh = 207,         // double
    kTagNextKind = 208,         // short
    kTagCloseCurrency = 209,    // text
    kTagCloseDate = 210,        // long
    kTagClosePrice = 211,       // double
    kTagDivExDate = 212,        // long
    kTagDivRecordDate = 213,    // long
    kTagDivPayDate = 214,       // long
    kTagDivKind = 215,          // short, DivKind
    kTagDivAmount = 216,        // double
    kTagDivPrincipal = 217,     // double
    kTagDivCurrency = 218,      // text
    kTagCurrency = 219,         // text
    kTagCountry = 220,          // text, country name or code
    kTagDivFlag = 221,          // short
    kTagDivNote = 222,          // text, 128 kept
    kTagAccrualType = 223,      // short, DayCount
    kTagPutOption = 224,        // short, 1 = yes
    kTagFundAccrual = 225,      // double, generic accrual (wins over 167)
    kTagLastMode = 228,         // short, HiloMode
    kTagNextMode = 229,         // short
    kTagCloseMode = 230,        // short; sent with a close, not stored
    kTagNote = 231,             // text, 128 kept
};

// Exchange-rate reply tags.
inline constexpr std::uint16_t MESG_TAG_TV_CURRTYPE = 150;  // text, currency code
inline constexpr std::uint16_t MESG_TAG_TV_CURRRATE = 151;  // double

// Bytes of the want vector; a non-zero byte asks for that kind of data.
enum WantByte : int {
    kWantName = 0,
    kWantDescription = 1,
    kWantPrice = 2,  // 2 for a mutual fund, 1 otherwise
    kWantType = 4,
    kWantSource = 5,
    kWantMaturityDate = 6,
    kWantIssueDate = 7,
    kWantCallDate = 8,
    kWantFirstCouponDate = 9,
    kWantRate = 10,
    kWantFrequency = 11,  // securities of the United States and Canada
    kWantStatus = 12,
    kWantFactor = 13,
    kWantFactor1 = 14,
    kWantFactor2 = 15,
    kWantDividend = 18,
    kWantSplit = 19,
    kWantTrustAccrual = 20,
    kWantValue = 21,
    kWantPaydown = 22,
    kWantClose = 23,
    kWantIncome = 24,
    kWantCusip = 25,
    kWantResearch = 26,
    kWant27 = 27,
    kWantCurrency = 28,
    kWantDelay = 29,
    kWantPrevCouponDate = 30,
    kWantCountry = 31,
    kWantAccrualType = 32,
    kWantPutOption = 33,
    kWantFundAccrual = 34,
    kWantForeignFrequency = 35,
    kWantFundFrequency = 36,
};
inline constexpr int kWantSize = 38;

// Wire types of the data tags.
enum DataWire : int { kWireNone = 0, kWireShort, kWireLong, kWireText, kWireDouble };

// The wire type of a data tag (those stored, and 108 and 230); kWireNone for any other tag.
DataWire DataTag_GetWire(int tag);
// The tags that answer a want byte, ending with 0; an empty list for a byte no evaluation sets.
// A constant list.
const std::uint16_t* Want_GetAnsweringTags(int byte);

// Stores one reply into the record of (the reply's identifier, request_date) in securities and
// merges it with marker 1; a first low (unless the record's type is gather's excluded type) or
// a first close marks the pair as priced in gather (which may be null). 0; -2 with the message
// "MESG_TYPE_RES_SYMBOL without MESG_TAG_SYMBOL" or "... without MESG_TAG_DATE"; -100 when
// memory runs out; -202 without a reply or list.
[[nodiscard]] StatusCode SetQsip(const Mesg* reply, DateSerial request_date, List* securities,
                                 ChargeGatherList* gather);
// SetQsip into the portfolio's security list, marking into the evaluation's current gather list
// (none between evaluations). -202 also for a null portfolio.
[[nodiscard]] StatusCode SetQsip(const Mesg* reply, DateSerial request_date, Portfolio* portfolio);
