// The evaluation driver: which securities of a portfolio need which data on which dates, asked
// for in batches through the data and exchange-rate passes, and the billing pass that turns what
// the pricing service priced during the run into charge messages and billing lines.
//
// Each report type 0 to 6 runs a fixed sequence of phases; a phase selects identifiers from the
// lots (or their inventory actions) in lot order, notes securities for billing in the run's
// gather list (engine/charge_gather.h), cuts the list into batches of "Request"/"Security Count"
// identifiers (below 1: one batch) and runs its passes on each batch. The first failing data pass
// ends the run: nothing is charged and no lot changes its extraction state.
//
// Charge codes by report type: 0→16, 1→17, 2→18, 3→19, 4→23, 5→34, 6→35; whatever the type a CMO
// (security type 6, pool type 5) gives 22, a limited partnership (14) 21, a savings bond H/HH (9)
// 0. Charge flags: kBillForeign (price currency set, not USD or CAD), kBillExtraction.
//
// Query worker thread only: the gather list and the pass hook are process-wide and unlocked.
#pragma once

#include <string>

#include "engine/query_job.h"
#include "foundation/dates.h"
#include "foundation/status.h"

struct ChargeGatherList;
struct List;
struct Portfolio;

// Evaluates the job's portfolio for its report type (0 to 6; any other type does nothing).
// With an estimate counter only the counting price and close passes run and nothing is sent or
// charged. 0, or the first failure of a data pass or a currency-list pass; -202 for a null job
// or portfolio. A real run that succeeded appends one billing line per noted security to
// job->bill (when it has one) and turns pending extractions into billed ones.
[[nodiscard]] StatusCode Query_Evaluate(QueryJob* job, QueryEstimate* estimate);

// The charge code of a security priced by a run of report_type (see above); 0 for a type
// outside 0 to 6.
int Eval_ChargeCode(ReportType report_type, int sec_type, int pool_type);

// The billing line of charge number (from 1): "%d) %10s  %*s" with the date as mm/dd/yyyy (an
// empty text for 0: the following lines of one date) and the identifier right-aligned in 21.
std::string Eval_BillLine(int number, DateSerial date, const char* identifier);

// Sends one charge message per entry of the gather list (failures skip that message only),
// appends the billing lines to job->bill (when it has one) and turns every pending extraction
// of the portfolio into billed. 0, or the first failure to append a line (the pass goes on);
// -202 for a null job, portfolio or list.
[[nodiscard]] StatusCode Eval_BillingPass(QueryJob* job, const ChargeGatherList* gather);

// One pass call of an evaluation as the pass hook sees it.
struct EvalPassCall {
    const char* pass;         // the pass's name: "GetQsipBond", "GetCurrList", ...
    List* identifiers;        // the batch: identifier texts, or currency code texts
    DateSerial date;          // the phase's date
    Portfolio* portfolio;     // the job's portfolio
    int periods;              // GetQsipFact: periods; GetQsipDivi: dividends; else 0
    int flag;                 // GetQsipDivi: the unquoted-only flag; else 0
    QueryEstimate* estimate;  // GetQsipPric and GetQsipClos: the counter or null
};
using EvalPassHook = StatusCode (*)(const EvalPassCall& call, void* context);

// Test hook: every pass of later evaluations goes to hook instead of the real pass (null
// restores the real passes). The hook's result stands for the pass's.
void Eval_SetPassHook(EvalPassHook hook, void* context);
