/*
 * Decides whether a report may be generated for a portfolio and, if so, fills the query job for
 * it. The gate settles the two dates by the rules of the application kind, checks dates and lots,
 * works out the latest day whose data is needed and compares it with the current Pacific day.
 * Pass-through text and billing record come last, so a refused report creates no bill. The public
 * prepare functions differ only in the rules they hand to the gate. Refusals are mostly reported
 * through a stored message.
 */
#include "reports/report_gate.h"

#include <locale.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/portfolio.h"
#include "engine/report_types.h"
#include "foundation/account.h"
#include "foundation/appl.h"
#include "foundation/bill_record.h"
#include "foundation/calendar.h"
#include "foundation/clock.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/paths.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "reports/field_rows.h"
#include "reports/report_names.h"

namespace {

constexpr std::time_t kPacificOffsetSeconds = 8 * 60 * 60;
// Lot numbers past this many are still counted but no longer listed.
constexpr int kListedLotNumbers = 10;
// With the three dots added, a shortened text has 255 characters.
constexpr size_t kPassThroughKept = 252;
constexpr int kFileTitleNoteChars = 65;
constexpr int kCountryUnitedStates = 1;

DateSerial Day(int year, int month, int day) {
    // DateParts takes month, day, year, while this helper's arguments begin with the year.
    const DateParts parts{month, day, year};
    return Date_FromParts(&parts);
}

// A shares text read as a number in the C locale; 0 for text that is no number.
double SharesValue(const char* text) {
    // Created once and kept for the life of the program. Under a locale with a decimal comma,
    // plain strtod would stop at the point and read "12.5" as 12.
    static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    return strtod_l(text, nullptr, c_locale);
}

bool IsCash(const char* identifier) {
    return Ident_IsCash(identifier) == kStatusOk;
}

// The day, as a date, that it is now in Pacific Standard Time (UTC-8, no daylight saving).
DateSerial PacificDay(std::time_t now) {
    const std::time_t pacific = now - kPacificOffsetSeconds;
    std::time_t days = pacific / 86400;
    // Division truncates toward zero, so times before 1970 need one day less. With now = 3600,
    // pacific is -25200: the quotient is 0, the remainder is negative, and the day becomes -1,
    // December 31, 1969.
    if (pacific % 86400 < 0) --days;
    return Day(1970, 1, 1) + static_cast<DateSerial>(days);
}

// Today's local date of the gate's "now".
DateSerial Today(std::time_t now) {
    return Date_FromTime(static_cast<std::int64_t>(now));
}

// The article is part of the text because it is placed straight after "You must enter".
const char* MissingDateName(ReportType type) {
    switch (type) {
        case kReportBasis:
        case kReportDistribution:
        case kReportAppraisal:
            return "an As-of Date";
        case kReportGift:
            return "a Date of Gift";
        default:
            return "a Date of Death";
    }
}

// Gives 0 when there are no lots or none has a basis date.
DateSerial LatestBasisDate(Portfolio* portfolio) {
    DateSerial latest = 0;
    for (const PortLot* lot : List_Items<const PortLot>(portfolio->lots)) {
        if (lot != nullptr) latest = std::max(latest, lot->basis_date);
    }
    return latest;
}

// Lots still holding shares at the alternate date, and the actions on or after today.
struct AlternateWalk {
    int count = 0;
    std::string numbers;
    // Set by an action of any date, also a past one; the gate uses it to choose its wording.
    bool any_action = false;
    // The latest day whose data is needed, as far as the walk has come.
    DateSerial data_date = 0;

    void Count(int lot_number) {
        ++count;
        if (count > kListedLotNumbers) return;
        if (!numbers.empty()) numbers += ", ";
        numbers += std::to_string(lot_number);
    }
};

// Starts from the data date passed in and only moves it later, up to date2. Say date2 is July 1
// and today is March 1: an action on April 10 moves the data date to April 10, and a lot still
// held at the end moves it to July 1.
AlternateWalk WalkAlternate(Portfolio* portfolio, DateSerial date2, DateSerial today,
                            DateSerial data_date) {
    AlternateWalk walk;
    walk.data_date = data_date;
    for (const PortLot* lot : List_Items<const PortLot>(portfolio->lots)) {
        if (lot == nullptr) continue;
        const char* shares = lot->alternate.shares;
        // An empty shares text means still held, "0" means nothing left, and "12.5" means held.
        // Text that is no number reads as 0 and so counts as nothing left. Cash is passed over.
        if (!IsCash(lot->identifier) && (shares[0] == '\0' || SharesValue(shares) != 0.0)) {
            walk.data_date = date2;
            walk.Count(lot->number);
        }
        for (const PortAction* action : List_Items<const PortAction>(lot->alternate.actions)) {
            if (action == nullptr) continue;
            walk.any_action = true;
            // An action without a date is taken to happen on the alternate date itself.
            const DateSerial when = action->date != 0 ? action->date : date2;
            // Actions before today neither count nor move the data date.
            if (when < today) continue;
            walk.Count(lot->number);
            // An action in cash or with zero shares is counted above but does not move the data
            // date.
            if (!IsCash(action->identifier) && SharesValue(action->shares) != 0.0 &&
                when > walk.data_date && when <= date2) {
                walk.data_date = when;
            }
        }
    }
    return walk;
}

// The first day the data of data_date can be complete for every lot: per lot the first
// trading day on or after the data date (type 3: the last on or before it) by the calendar of
// its security's country; the latest over all lots, 0 when no lot has one.
DateSerial AvailabilityDay(Portfolio* portfolio, ReportType type, DateSerial data_date) {
    const QsipPtr owned = Qsip_Make();
    if (!owned) return 0;
    // One record is reused for all lots and released by its owner on return.
    Qsip* record = owned.get();
    DateSerial latest = 0;
    for (const PortLot* lot : List_Items<const PortLot>(portfolio->lots)) {
        if (lot == nullptr) continue;
        (void)Qsip_Fetch(record, portfolio->securities, lot->identifier, data_date);
        if (record->country == 0) {
            if (Isin_IsValid(lot->identifier) == kStatusOk) {
                // A valid ISIN begins with its two-letter country code, so "CA" at the front
                // selects Canada. Other identifiers without a country are treated as United States
                // securities.
                const std::string code(lot->identifier, 2);
                record->country = Country_FromText(code.c_str());
            } else {
                record->country = kCountryUnitedStates;
            }
        }
        // The shift by one day lets the data date itself qualify when it is a trading day. With
        // ordinary weekends, a Saturday gives the Friday before for an appraisal and the Monday
        // after for other types.
        DateSerial day = type == kReportAppraisal ? Cal_PrevTradingDay(record, data_date + 1)
                                                  : Cal_NextTradingDay(record, data_date - 1);
        if (day < 1) day = 0;
        // The latest day wins, so a single lot in a market with a longer closure holds back the
        // whole report.
        latest = std::max(latest, day);
    }
    return latest;
}

// The setting is matched by its exact text; an unset or unknown choice gives an empty result.
std::string PassThroughText(ReportType type, DateSerial date1, const Portfolio* portfolio) {
    const std::string choice = Str_OrEmpty(Setting_GetString("Billing", "Passthrough"));
    std::string text;
    if (choice == "Filename") {
        text = Str_OrEmpty(Path_GetFileName(portfolio->path));
    } else if (choice == "Name") {
        text = portfolio->name;
    } else if (choice == "Account") {
        text = portfolio->account;
    } else if (choice == "Custom") {
        text = portfolio->passthrough;
    } else if (choice == "Name, Account, Date, Report Type") {
        // The bracketed words keep the four parts in their places when name or account is empty,
        // as in "[No Name]|A1|" followed by date and type.
        text = std::string(portfolio->name[0] != '\0' ? portfolio->name : "[No Name]") + "|" +
               (portfolio->account[0] != '\0' ? portfolio->account : "[No Account]") + "|" +
               Date_Format(date1, kDateMmDdYyyy) + "|" + Report_GetTypeName(type);
    }
    if (text.size() > static_cast<size_t>(kQueryPassThroughMax)) {
        text = text.substr(0, kPassThroughKept) + "...";
    }
    return text;
}

// Gathers the bill's texts from portfolio, settings and account, then replaces the bill the job
// holds. It reads job->pass_through, which must be filled beforehand.
StatusCode CreateBill(QueryJob* job, ReportType type, const std::string& title,
                      const Portfolio* portfolio) {
    const std::string file_title = Str_OrEmpty(Path_GetTitle(portfolio->path));
    const std::string record_title =
        Str_Format("%s %s Billing Record", Appl_GetShortName(), Appl_GetVersion(1));
    const char* title_lines[kPortTitleLines] = {portfolio->titles[0], portfolio->titles[1],
                                                portfolio->titles[2]};
    // Without a portfolio name the bill goes under the file title; the unchanged name is still
    // passed separately below.
    const std::string billing_name = portfolio->name[0] != '\0' ? portfolio->name : file_title;
    const std::string code = Account_GetCode();
    const std::string user_name = Str_OrEmpty(Setting_GetString("Privacy", "User Name"));
    const std::string report = title + " Report";

    std::vector<std::string> note_texts;
    // The file note is always present, while title, name and account notes appear only when they
    // have text.
    note_texts.push_back("File: " + file_title.substr(0, kFileTitleNoteChars));
    if (portfolio->titles[0][0] != '\0')
        note_texts.push_back(Str_Format("Title: %s", portfolio->titles[0]));
    if (portfolio->name[0] != '\0') note_texts.push_back(Str_Format("Name: %s", portfolio->name));
    if (portfolio->account[0] != '\0') {
        note_texts.push_back(Str_OrEmpty(Setting_GetString("Report", "General Text")) + ": " +
                             portfolio->account);
    }
    // The pointers are taken only after note_texts is complete. Adding another string later could
    // move the stored ones and leave these pointers dangling.
    std::vector<const char*> notes;
    for (const std::string& n : note_texts) notes.push_back(n.c_str());
    // The list carries no count, so a null marks its end, as it does in heads.
    notes.push_back(nullptr);

    const bool research = type == kReportResearchDeath || type == kReportResearchAlternate;
    const char* heads[] = {
        research ? "Date        Identifier    Vornix # " : "Date        Identifier           ",
        research ? "----------  ------------  ---------" : "----------  ---------------------",
        nullptr};

    // A job prepared a second time still holds its earlier bill, which would leak if it were
    // overwritten.
    if (job->bill != nullptr) (void)Bill_FreeRecord(&job->bill);
    BillRecord* bill = nullptr;
    const StatusCode rc = Bill_CreateRecord(
        &bill, record_title.c_str(), title_lines, billing_name.c_str(), code.c_str(),
        Appl_GetEnterpriseUser(), user_name.c_str(), report.c_str(), notes.data(), heads,
        file_title.c_str(), portfolio->name, portfolio->account, job->pass_through);
    if (rc != kStatusOk) {
        Status_SetMessage("Could not create billing record: %s!", Status_GetText(rc));
        return kStatusAppError;
    }
    // The job gets the new bill only once it has been created successfully.
    job->bill = bill;
    return kStatusOk;
}

}  // namespace

// Both outputs are cleared first, so a type that is not listed returns success with two zero
// dates, which Report_CheckDates then rejects.
StatusCode Report_GetDatesEstate(DateSerial* date1, DateSerial* date2, ReportType type,
                                 Portfolio* portfolio) {
    if (date1 == nullptr || date2 == nullptr || portfolio == nullptr) return kStatusBadArgument;
    const DateSerial death = portfolio->date;
    *date1 = 0;
    *date2 = 0;
    switch (type) {
        case kReportDeath:
        case kReportGift:
        case kReportDeathClose:
            *date1 = death;
            break;
        case kReportAlternate:
        case kReportResearchAlternate:
            *date1 = death;
            *date2 = Date_AddHalfYear(death);
            break;
        case kReportDistribution:
            *date1 = death;
            *date2 = portfolio->distribution_date;
            break;
        case kReportAppraisal:
            *date1 = death;
            *date2 = portfolio->appraisal_date;
            break;
        case kReportBasis:
            // This case changes the portfolio: in pricing mode an empty date is replaced by the
            // latest basis date of the lots and stays stored for later calls.
            if (portfolio->date == 0 && portfolio->date_mode == kDateModePricing) {
                portfolio->date = LatestBasisDate(portfolio);
            }
            *date1 = portfolio->date;
            break;
        case kReportResearchDeath:
            *date1 = death;
            *date2 = death;
            break;
        default:
            break;
    }
    return kStatusOk;
}

// An appraisal uses the portfolio's one date for both outputs. Other types go to the estate
// function, and so do null arguments, which it rejects.
StatusCode Report_GetDatesGift(DateSerial* date1, DateSerial* date2, ReportType type,
                               Portfolio* portfolio) {
    if (type != kReportAppraisal || date1 == nullptr || date2 == nullptr || portfolio == nullptr)
        return Report_GetDatesEstate(date1, date2, type, portfolio);
    *date1 = portfolio->date;
    *date2 = portfolio->date;
    return kStatusOk;
}

// An appraisal leaves date2 at 0, which Report_CheckDates reports as a missing appraisal date.
StatusCode Report_GetDatesCost(DateSerial* date1, DateSerial* date2, ReportType type,
                               Portfolio* portfolio) {
    if (type != kReportAppraisal || date1 == nullptr || date2 == nullptr || portfolio == nullptr)
        return Report_GetDatesEstate(date1, date2, type, portfolio);
    *date1 = portfolio->date;
    *date2 = 0;
    return kStatusOk;
}

StatusCode Report_GetDates(DateSerial* date1, DateSerial* date2, ReportType type,
                           Portfolio* portfolio) {
    // The rules of the running application's kind choose the date function.
    return FieldRow_Rules(Appl_GetKind()).dates(date1, date2, type, portfolio);
}

// The later tests overwrite the earlier one, so an appraisal lacking both dates asks for the
// appraisal date first.
StatusCode Report_CheckDates(ReportType type, DateSerial date1, DateSerial date2) {
    const char* missing = date1 == 0 ? MissingDateName(type) : nullptr;
    if (date2 == 0 && type == kReportDistribution) missing = "a Distribution Date";
    if (date2 == 0 && type == kReportAppraisal) missing = "an Appraisal Date";
    if (missing == nullptr) return kStatusOk;
    Status_SetMessage("You must enter %s before you can generate %s Reports!", missing,
                      Report_GetTitle(type));
    return kStatusAppError;
}

// Looks at the second date of appraisals only; a missing first date alone passes here.
StatusCode Report_CheckAppraisalDate(ReportType type, DateSerial date1, DateSerial date2) {
    if (type != kReportAppraisal || date2 != 0) return kStatusOk;
    return Report_CheckDates(type, date1, date2);
}

namespace {

// The checks run in a fixed order because each builds on the one before: availability needs
// settled dates and at least one lot, and the bill needs the pass-through text.
StatusCode Gate(const FieldRowRules& rules, QueryJob* job, ReportType type, DateSerial date1,
                DateSerial date2, Portfolio* portfolio, int confirmed) {
    if (job == nullptr || portfolio == nullptr) return kStatusBadArgument;
    // Read once, so that the local day and the Pacific day below come from the same moment.
    const std::time_t now = Clock_Now();
    job->report_type = static_cast<std::uint32_t>(type);
    job->portfolio = portfolio;
    const std::string title = Report_GetTitle(type);

    // A zero first date asks for both dates from the portfolio, and a date2 passed along with it
    // is overwritten.
    if (date1 == 0) (void)rules.dates(&date1, &date2, type, portfolio);
    job->date1 = date1;
    job->date2 = date2;

    const StatusCode dates = Report_CheckDates(type, date1, date2);
    if (dates != kStatusOk) return dates;
    if (List_Count(portfolio->lots) <= 0) {
        Status_SetMessage("You must enter at least one lot before you can generate %s Reports!",
                          title.c_str());
        return kStatusAppError;
    }

    // Most types need data for the first date, these three for the second. The alternate report
    // may need less than its full period, so the walk below decides for it.
    DateSerial data_date = date1;
    if (type == kReportDistribution || type == kReportAppraisal ||
        type == kReportResearchAlternate) {
        data_date = date2;
    }
    const DateSerial today = Today(now);
    AlternateWalk walk;
    if (type == kReportAlternate) {
        walk = WalkAlternate(portfolio, date2, today, data_date);
        data_date = walk.data_date;
    }

    const DateSerial available = AvailabilityDay(portfolio, type, data_date);
    // The available day must be over in Pacific time. Data for March 10 is refused all through
    // March 10 and allowed from the start of March 11, which is 08:00 UTC.
    if (available >= PacificDay(now)) {
        std::string message = title + " Reports are not available until midnight Pacific Time on " +
                              Date_Format(available, kDateMmDdYyyy);
        if (type == kReportAlternate && walk.count >= 1 && walk.any_action) {
            const bool one = walk.count == 1;
            message += Str_Format(", because %d lot%s still %s holdings.", walk.count,
                                  one ? "" : "s", one ? "has" : "have");
            // The list of numbers is left out when it would be cut short, or when the portfolio
            // has only one lot.
            if (walk.count <= kListedLotNumbers && List_Count(portfolio->lots) >= 2) {
                message += Str_Format("\r\r(%s lot number%s %s.)", one ? "That" : "Those",
                                      one ? " is" : "s are", walk.numbers.c_str());
            }
        } else {
            message += ".";
        }
        Status_SetMessage("%s", message.c_str());
        return kStatusAppError;
    }

    // Reached when the needed data exists although the alternate date has not passed, for example
    // when every lot was sold in March and the date is July 1. The separate status lets the caller
    // ask and call again with a nonzero confirmed.
    if (type == kReportAlternate && date2 >= today && confirmed == 0 && available < date2) {
        return kReportNeedsConfirmation;
    }
    const bool research = type == kReportResearchDeath || type == kReportResearchAlternate;
    // The limit applies to the day whose data is needed, which for some types is the second date.
    const DateSerial earliest = Date_Parse(research ? "19860101" : "19680101", kDateYyyymmdd);
    if (data_date < earliest) {
        Status_SetMessage("You can't generate %s Reports prior to %s!", title.c_str(),
                          Date_Format(earliest, kDateMmDdYyyy).c_str());
        return kStatusAppError;
    }

    // Ends without a stored message. The bill takes its file title from this path.
    if (portfolio->path[0] == '\0') return kStatusNotFound;

    const std::string pass_through = PassThroughText(type, date1, portfolio);
    // Cut to the size of the job's buffer and always terminated.
    std::snprintf(job->pass_through, sizeof job->pass_through, "%s", pass_through.c_str());

    return CreateBill(job, type, title, portfolio);
}

}  // namespace

// Uses the rules of the running application, while the gift and cost variants below fix theirs.
StatusCode Report_Prepare(QueryJob* job, ReportType type, DateSerial date1, DateSerial date2,
                          Portfolio* portfolio, int confirmed) {
    return Gate(FieldRow_Rules(Appl_GetKind()), job, type, date1, date2, portfolio, confirmed);
}

// Applies the gift rules whatever kind of application is running.
StatusCode Report_PrepareGift(QueryJob* job, ReportType type, DateSerial date1, DateSerial date2,
                              Portfolio* portfolio, int confirmed) {
    return Gate(FieldRow_Rules(kApplGift), job, type, date1, date2, portfolio, confirmed);
}

// Applies the cost basis rules in the same way.
StatusCode Report_PrepareCost(QueryJob* job, ReportType type, DateSerial date1, DateSerial date2,
                              Portfolio* portfolio, int confirmed) {
    return Gate(FieldRow_Rules(kApplBasis), job, type, date1, date2, portfolio, confirmed);
}
