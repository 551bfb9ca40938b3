// Evaluation data passes: for a list of identifiers (items: identifier texts) and a date, each
// pass looks at the security records the portfolio holds and asks the pricing service (or the
// simulator) only for what is missing, one family of data per pass.
//
// Common shape: log "EVAL: <pass> start", show the pass's progress text (Eval_ShowPassProgress),
// send one data request per security that needs any want byte, then, when anything was sent,
// the end of the batch and the reading of its replies; log "EVAL: <pass> end". A field is empty
// when it holds a zero number or date or an empty text. A priced type is any type but 0, 10, 11,
// 12, 15 and 16.
//
// Results of every pass: 0, or the first failure of a log-on, send or reply read (replies read
// before it are stored). A pass that sends nothing succeeds. -202 for a null list or portfolio.
#pragma once

#include <cstdint>

#include "foundation/dates.h"
#include "foundation/status.h"

struct List;
struct Portfolio;

// The estimate counter of engine/query_job.h (that header clashes with engine/portfolio.h).
using QueryEstimate = std::int32_t;

// Type, CUSIP, name, source and country (4, 25, 0, 5, 31); then the description (1); then names
// the securities the service does not know ("Unknown CUSIP", ...) as type 16.
[[nodiscard]] StatusCode GetQsipBase(List* identifiers, DateSerial date, Portfolio* portfolio);
// The empty bond terms by security type and country.
[[nodiscard]] StatusCode GetQsipBond(List* identifiers, DateSerial date, Portfolio* portfolio);
// The previous coupon date (30) of mortgage-backed securities without one.
[[nodiscard]] StatusCode GetQsipCrnt(List* identifiers, DateSerial date, Portfolio* portfolio);
// Pool factors of up to periods (1 to 3) periods, for each frequency 1 to 4 in turn.
[[nodiscard]] StatusCode GetQsipFact(List* identifiers, DateSerial date, Portfolio* portfolio,
                                     int periods);
// One frequency of GetQsipFact: a batch per period, dated periods back, read into date's record.
[[nodiscard]] StatusCode GetQsipFactStep(List* identifiers, DateSerial date, Portfolio* portfolio,
                                         int periods, int frequency);
// Prices (byte 2, value 2 for a fund, with the high/low mode). With a counter nothing is sent:
// it grows by one per security needing a price and per security of type 0.
[[nodiscard]] StatusCode GetQsipPric(List* identifiers, DateSerial date, Portfolio* portfolio,
                                     QueryEstimate* counter);
// Closes (23) of priced types without one; the counter form as GetQsipPric.
[[nodiscard]] StatusCode GetQsipClos(List* identifiers, DateSerial date, Portfolio* portfolio,
                                     QueryEstimate* counter);
// Up to count (1 or 4) dividends, fetched backwards one single-request batch at a time (all
// securities when unquoted_only is 0, measured from the next quote; else only those whose last
// quote has no date), then the split factors of "New Shares" dividends.
[[nodiscard]] StatusCode GetQsipDivi(List* identifiers, DateSerial date, Portfolio* portfolio,
                                     int count, int unquoted_only);
// The value (21) of "CASH" (type 16).
[[nodiscard]] StatusCode GetQsipValu(List* identifiers, DateSerial date, Portfolio* portfolio);
// The generic accrual (20) of unit investment trusts (type 13).
[[nodiscard]] StatusCode GetQsipAccl(List* identifiers, DateSerial date, Portfolio* portfolio);
// The generic accrual (34) of mutual funds (type 2).
[[nodiscard]] StatusCode GetQsipMilAccl(List* identifiers, DateSerial date, Portfolio* portfolio);
// The currency (28) of priced types: at date, then per security at its last quote's date.
[[nodiscard]] StatusCode GetQsipCurr(List* identifiers, DateSerial date, Portfolio* portfolio);
// The income (24) of types 1, 2 and 13.
[[nodiscard]] StatusCode GetQsipIncm(List* identifiers, DateSerial date, Portfolio* portfolio);
// The paydown (22) of unit investment trusts.
[[nodiscard]] StatusCode GetQsipPayd(List* identifiers, DateSerial date, Portfolio* portfolio);
// The split factor (19) of types 1 and 2; progress_text null shows "Getting split information...".
[[nodiscard]] StatusCode GetQsipSplt(List* identifiers, DateSerial date, Portfolio* portfolio,
                                     const char* progress_text);

// 0 when shares has a value above 0, or is empty and fallback has a value above 0; else -203.
// Null texts count as empty.
[[nodiscard]] StatusCode Eval_SharesPositive(const char* shares, const char* fallback);
