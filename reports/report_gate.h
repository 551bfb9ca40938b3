// The report gate: fills the query job of an evaluation, research run or report and decides
// whether the run may start. The dates must be present, the portfolio must have lots, the data
// of the data date must be available (the maker's data for a day is complete at midnight
// Pacific Time, taken as UTC-8 all year), the date must not lie before the earliest date the
// data covers, and the portfolio must have a file. The gate also composes the billing
// pass-through text and creates the run's billing record.
//
// "Now" and "today" come from Clock_Now. No state of its own: it may run on the user-interface
// thread or on a worker.
#pragma once

#include "engine/query_job.h"
#include "foundation/dates.h"
#include "foundation/status.h"

struct Portfolio;

// Result of Report_Prepare when an early Alternate Date run needs the user's confirmation.
inline constexpr StatusCode kReportNeedsConfirmation = -500;

// Fills job (type, dates, portfolio, pass-through text, a new billing record owned by the job)
// and tests the run. date1 0 derives both dates from the portfolio by the date rule of the
// running program's entry (FieldRow_Rules of Appl_GetKind). 0 when the run may start; -2 with
// the reason stored by Status_SetMessage; -500 (no message) for an early Alternate Date run not
// yet confirmed (call again with confirmed non-zero); -203 (no message) for a portfolio without
// a path; -202 for a null job or portfolio. A refusal leaves the job partly filled and creates
// no billing record; the Cost Basis date derivation may change the portfolio's date even then.
[[nodiscard]] StatusCode Report_Prepare(QueryJob* job, ReportType type, DateSerial date1,
                                        DateSerial date2, Portfolio* portfolio, int confirmed);
// Report_Prepare with the gift and the cost-basis program's date rule.
[[nodiscard]] StatusCode Report_PrepareGift(QueryJob* job, ReportType type, DateSerial date1,
                                            DateSerial date2, Portfolio* portfolio, int confirmed);
[[nodiscard]] StatusCode Report_PrepareCost(QueryJob* job, ReportType type, DateSerial date1,
                                            DateSerial date2, Portfolio* portfolio, int confirmed);

// The two dates a report type uses, by the running program's date rule. 0; -202 for a null
// argument.
[[nodiscard]] StatusCode Report_GetDates(DateSerial* date1, DateSerial* date2, ReportType type,
                                         Portfolio* portfolio);

// Whether the dates a report type needs are there, by the gate's rule: 0; -2 with the gate's
// own message ("You must enter an Appraisal Date before you can generate ... Reports!") when one
// is 0.
[[nodiscard]] StatusCode Report_CheckDates(ReportType type, DateSerial date1, DateSerial date2);

// The Appraisal Date's own date, which a report or an export checks before it writes anything
// (without it every lot would come out empty): 0; for type 3 without an appraisal date (date2 0)
// -2 with the gate's message. Every other type: 0.
[[nodiscard]] StatusCode Report_CheckAppraisalDate(ReportType type, DateSerial date1,
                                                   DateSerial date2);

// The estate program's rule: 0, 5, 6 the date of death and 0; 1, 17 the date of death and six
// months later; 2 and 3 the date of death and the distribution or appraisal date; 4 the
// portfolio's date (first set to the latest lot basis date when it is 0 in Pricing Date mode:
// the portfolio changes); 16 the date of death twice; any other type 0 and 0. 0; -202 for a
// null argument.
[[nodiscard]] StatusCode Report_GetDatesEstate(DateSerial* date1, DateSerial* date2,
                                               ReportType type, Portfolio* portfolio);
// The gift program's rule: type 3 the date of gift twice (the program keeps no appraisal
// date); every other type the estate rule.
[[nodiscard]] StatusCode Report_GetDatesGift(DateSerial* date1, DateSerial* date2, ReportType type,
                                             Portfolio* portfolio);
// The cost-basis program's rule: type 3 the portfolio's date and 0, so an Appraisal Date run is
// refused for its missing appraisal date; every other type the estate rule.
[[nodiscard]] StatusCode Report_GetDatesCost(DateSerial* date1, DateSerial* date2, ReportType type,
                                             Portfolio* portfolio);
