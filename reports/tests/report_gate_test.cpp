/*
 * Checks the gate that each report run passes before it starts. A case fixes the clock, fills a
 * portfolio and calls Report_Prepare, which works out the dates and tests them against the data
 * available at that time. It then either completes the job with its pass-through text and billing
 * record, or answers a status, in most refusals with a message for the user. The program identity,
 * the settings and the message text outlive a single call, so the cases set, reset or restore
 * them. Date rules that differ between the estate, gift and cost programs are tested both directly
 * and through the running program's identity.
 */
#include "reports/report_gate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/query_job.h"
#include "engine/tests/engine_fixture.h"
#include "foundation/appl.h"
#include "foundation/bill_record.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "reports/field_rows.h"
#include "testsupport/clock_override.h"

namespace {

using engine_test::Day;
using engine_test::Port;

// Builds the time with timegm, which reads the fields as UTC whatever the time zone of the
// process. Years count from 1900 and months from 0 in std::tm, so June 2024 is stored as 124 and
// 5.
std::time_t Utc(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return timegm(&t);
}

// The text last set for an application error. A run that passes leaves it alone, so a test that
// expects an empty or unchanged text has to set it before the call.
std::string Message() {
    return Status_GetText(kStatusAppError);
}

// A job that frees its billing record.
struct Job {
    // Zeroed, so the billing record starts out null and a test can tell whether the gate made one.
    QueryJob job{};
    // Runs on a refused job as well, where the record is still null. A Job must not be copied, or
    // both copies would free the same record.
    ~Job() { (void)Query_FreeJob(&job); }
    QueryJob* get() { return &job; }
};

// Used by SetUp and again by TearDown. The third and fifth arguments show up in the title of the
// billing record, which BillingRecordOfTheRun compares.
StatusCode SetEstateIdentity() {
    return Appl_SetIdentity(kApplEstate, "Tolvane Estate", "tolvane32", "24.1.0", "24.1", "",
                            nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr);
}

// Fixture for the gate: it runs each case as the estate program and in UTC, and offers helpers to
// build portfolios and to change a lot's alternate holdings.
class ReportGate : public engine_test::EngineTest {
protected:
    void SetUp() override {
        // A failed ASSERT leaves SetUp at once, so the base fixture is not set up under a wrong
        // identity.
        ASSERT_EQ(SetEstateIdentity(), kStatusOk);
        EngineTest::SetUp();
        // Takes the machine's own time zone out of the results; tzset makes the C library read the
        // new value.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // Some cases run as the gift or cost program: the later cases of the process run as the
    // estate program again.
    void TearDown() override {
        (void)SetEstateIdentity();
        EngineTest::TearDown();
    }

    // A saved portfolio with a date of death and one lot per identifier.
    static void Fill(Port& p, DateSerial death, std::vector<const char*> identifiers) {
        p->date = death;
        // A path that is not empty is what makes the portfolio count as saved. Its stem, "Smith
        // Estate", is also the file name the billing test expects.
        std::snprintf(p->path, sizeof p->path, "/home/user/Estates/Smith Estate.qmk");
        int number = 1;
        // Lots are numbered from 1 in the order given, and their shares are the default of AddLot.
        for (const char* id : identifiers) p.AddLot(number++, id);
    }

    // Alternate inventory shares of a lot ("" holds the date-of-death shares).
    static void SetAlternateShares(PortLot* lot, const char* shares) {
        std::snprintf(lot->alternate.shares, sizeof lot->alternate.shares, "%s", shares);
    }

    // Lot_AddAction returns only a status, so the new action is fetched as the last of the list
    // and filled in afterwards. The ASSERTs leave this helper but not the calling test.
    static void AddAlternateAction(PortLot* lot, DateSerial date, const char* shares) {
        ASSERT_EQ(Lot_AddAction(lot, kReportAlternate), kStatusOk);
        PortAction* action = nullptr;
        ASSERT_EQ(List_Last(Lot_GetActions(lot, kReportAlternate), &action), 1);
        action->date = date;
        std::snprintf(action->shares, sizeof action->shares, "%s", shares);
    }
};

// Availability by the Pacific day: the data of a day can be had from midnight UTC-8 after it.
TEST_F(ReportGate, DataIsAvailableFromPacificMidnightAfterTheFirstTradingDay) {
    // The limit is 08:00 UTC all year, with no daylight time: the June rows refuse at 07:59:59 and
    // pass at 08:00. A weekend date waits for its next trading day. Saturday 06/15 needs Monday's
    // data, so it is refused on the 17th and passes at 09:00 UTC on the 18th.
    const struct Row {
        const char* name;
        std::time_t now;
        DateSerial death;
        StatusCode expected;
        const char* message;
    } rows[] = {
        {"yesterday, a Thursday", Utc(2024, 6, 14, 20), Day(2024, 6, 13), kStatusOk, ""},
        {"today", Utc(2024, 6, 14, 20), Day(2024, 6, 14), kStatusAppError,
         "Date of Death Evaluation Reports are not available until midnight Pacific Time on "
         "06/14/2024."},
        {"a Saturday answers the Monday after", Utc(2024, 6, 17, 20), Day(2024, 6, 15),
         kStatusAppError,
         "Date of Death Evaluation Reports are not available until midnight Pacific Time on "
         "06/17/2024."},
        {"a Saturday, data of Monday out", Utc(2024, 6, 18, 9), Day(2024, 6, 15), kStatusOk, ""},
        {"07:59:59 UTC is still the day before in the Pacific", Utc(2024, 6, 15, 7, 59, 59),
         Day(2024, 6, 14), kStatusAppError,
         "Date of Death Evaluation Reports are not available until midnight Pacific Time on "
         "06/14/2024."},
        {"08:00 UTC is Pacific midnight", Utc(2024, 6, 15, 8), Day(2024, 6, 14), kStatusOk, ""},
    };
    for (const Row& row : rows) {
        qmk_test::ScopedClock clock(row.now);
        // Portfolio and job are new for each row, so no date or billing record carries over.
        Port p;
        Fill(p, row.death, {"459200101"});
        Job job;
        // Clears the refusal of the row before, which a passing run would otherwise leave in place
        // and fail the comparison with "".
        Status_SetMessage("%s", "");
        // Zero for the first date asks the gate to derive the dates from the portfolio. The last
        // argument is the user's confirmation, 0 for not given.
        const StatusCode rc = Report_Prepare(job.get(), kReportDeath, 0, 0, p.get(), 0);
        EXPECT_EQ(rc, row.expected) << row.name;
        EXPECT_EQ(Message(), row.message) << row.name;
        // A billing record exists exactly when the run may go ahead.
        EXPECT_EQ(job.job.bill != nullptr, rc == kStatusOk) << row.name;
    }
}

// Every lot's data must exist: a foreign lot whose market was closed on the data date makes the
// run wait for its next trading day, wherever it stands in the list.
TEST_F(ReportGate, LatestAvailabilityOverAllLotsDecides) {
    qmk_test::ScopedClock clock(Utc(2024, 4, 2, 12));  // Pacific 04/02, UK open again
    const DateSerial easter_monday = Day(2024, 4, 1);  // New York open, London closed
    const std::string refused =
        "Date of Death Evaluation Reports are not available until midnight Pacific Time on "
        "04/02/2024.";
    // At this time the data of 04/01 is out and that of 04/02 is not. The US lot is valued on
    // 04/01 and passes; the UK lot has to wait for 04/02. The two mixed rows swap the order, so a
    // gate that looked only at the first or only at the last lot would fail one of them.
    const struct Row {
        const char* name;
        std::vector<const char*> lots;
        StatusCode expected;
    } rows[] = {
        {"US only", {"459200101"}, kStatusOk},
        {"UK lot first, US last", {"GB0002634946", "459200101"}, kStatusAppError},
        {"US first, UK last", {"459200101", "GB0002634946"}, kStatusAppError},
    };
    for (const Row& row : rows) {
        Port p;
        Fill(p, easter_monday, row.lots);
        Job job;
        Status_SetMessage("%s", "");
        EXPECT_EQ(Report_Prepare(job.get(), kReportDeath, 0, 0, p.get(), 0), row.expected)
            << row.name;
        // The message names the later day, 04/02, and not the date of death.
        EXPECT_EQ(Message(), row.expected == kStatusOk ? "" : refused) << row.name;
    }
}

TEST_F(ReportGate, MissingDatesAndLots) {
    qmk_test::ScopedClock clock(Utc(2024, 6, 14, 20));
    // For a distribution the report's own date is asked for first: with neither date set the
    // message names the Distribution Date, and the As-of Date is named only once that one is
    // there. The alternate and research types ask for the date of death. The two rows without lots
    // do have a date, so only the missing lot can refuse them.
    const struct Row {
        const char* name;
        ReportType type;
        DateSerial death;
        DateSerial second;  // distribution or appraisal date
        int date_mode;
        bool lots;
        const char* message;
    } rows[] = {
        {"death", kReportDeath, 0, 0, 0, true,
         "You must enter a Date of Death before you can generate Date of Death Evaluation "
         "Reports!"},
        {"alternate", kReportAlternate, 0, 0, 0, true,
         "You must enter a Date of Death before you can generate Alternate Date Evaluation "
         "Reports!"},
        {"close", kReportDeathClose, 0, 0, 0, true,
         "You must enter a Date of Death before you can generate Date of Death with Close "
         "Evaluation Reports!"},
        {"research", kReportResearchAlternate, 0, 0, 0, true,
         "You must enter a Date of Death before you can generate Alternate Date Research "
         "Reports!"},
        {"distribution, neither date", kReportDistribution, 0, 0, 0, true,
         "You must enter a Distribution Date before you can generate Distribution Date "
         "Evaluation Reports!"},
        {"distribution, no distribution date", kReportDistribution, Day(2024, 1, 5), 0, 0, true,
         "You must enter a Distribution Date before you can generate Distribution Date "
         "Evaluation Reports!"},
        {"appraisal, neither date", kReportAppraisal, 0, 0, 0, true,
         "You must enter an Appraisal Date before you can generate Appraisal Date Evaluation "
         "Reports!"},
        {"distribution date without date of death", kReportDistribution, 0, Day(2024, 2, 5), 0,
         true,
         "You must enter an As-of Date before you can generate Distribution Date Evaluation "
         "Reports!"},
        {"basis, as-of mode", kReportBasis, 0, 0, kDateModeAsOf, true,
         "You must enter an As-of Date before you can generate Basis Date Evaluation Reports!"},
        {"gift", kReportGift, 0, 0, 0, true,
         "You must enter a Date of Gift before you can generate Date of Gift Evaluation "
         "Reports!"},
        {"no lots", kReportDeath, Day(2024, 1, 5), 0, 0, false,
         "You must enter at least one lot before you can generate Date of Death Evaluation "
         "Reports!"},
        {"no lots, research", kReportResearchDeath, Day(2024, 1, 5), 0, 0, false,
         "You must enter at least one lot before you can generate Date of Death Research "
         "Reports!"},
    };
    for (const Row& row : rows) {
        Port p;
        // Filled without lots; one is added below only where the row asks for it.
        Fill(p, row.death, {});
        if (row.lots) p.AddLot(1, "459200101");
        // The same value goes into both fields, since a report type reads at most one of them.
        p->distribution_date = row.second;
        p->appraisal_date = row.second;
        p->date_mode = row.date_mode;
        Job job;
        EXPECT_EQ(Report_Prepare(job.get(), row.type, 0, 0, p.get(), 0), kStatusAppError)
            << row.name;
        EXPECT_EQ(Message(), row.message) << row.name;
        EXPECT_EQ(job.job.bill, nullptr) << row.name;
        // The type is stored in the job even when the run is refused.
        EXPECT_EQ(job.job.report_type, static_cast<std::uint32_t>(row.type)) << row.name;
    }
}

TEST_F(ReportGate, EarliestDates) {
    qmk_test::ScopedClock clock(Utc(2024, 6, 14, 20));
    // The limit depends on the kind of report: 01/01/1968 for evaluations and 01/01/1986 for
    // research. A date in June 1985 is therefore refused for research and accepted for an
    // evaluation.
    const struct Row {
        const char* name;
        ReportType type;
        DateSerial death;
        StatusCode expected;
        const char* message;
    } rows[] = {
        {"12/31/1967", kReportDeath, Day(1967, 12, 31), kStatusAppError,
         "You can't generate Date of Death Evaluation Reports prior to 01/01/1968!"},
        {"01/02/1968", kReportDeath, Day(1968, 1, 2), kStatusOk, ""},
        {"research on 06/30/1985", kReportResearchDeath, Day(1985, 6, 30), kStatusAppError,
         "You can't generate Date of Death Research Reports prior to 01/01/1986!"},
        {"research on 01/02/1986", kReportResearchDeath, Day(1986, 1, 2), kStatusOk, ""},
        {"evaluation on 06/30/1985", kReportDeath, Day(1985, 6, 28), kStatusOk, ""},
    };
    for (const Row& row : rows) {
        Port p;
        Fill(p, row.death, {"459200101"});
        Job job;
        // Needed for the passing rows, which expect an empty text right after a row that was
        // refused.
        Status_SetMessage("%s", "");
        EXPECT_EQ(Report_Prepare(job.get(), row.type, 0, 0, p.get(), 0), row.expected) << row.name;
        EXPECT_EQ(Message(), row.message) << row.name;
    }
}

// Alternate Date runs wait for the alternate date's data while lots still hold shares then.
TEST_F(ReportGate, AlternateDateHoldingsMessages) {
    qmk_test::ScopedClock clock(Utc(2024, 6, 13, 20));
    const DateSerial death = Day(2023, 12, 14);  // alternate date 06/14/2024, tomorrow
    // Ends without a full stop, because each row goes on with either the full stop or the reason.
    const std::string head =
        "Alternate Date Evaluation Reports are not available until midnight Pacific Time on "
        "06/14/2024";
    // Describes the lots by counts, and the loop below builds them. With 3 lots and 1 holding, lot
    // 1 keeps its shares and lots 2 and 3 are set to "0".
    struct Row {
        const char* name;
        int lots;
        int holding;             // lots 1..holding keep their shares, the rest are sold
        DateSerial action_date;  // one action on lot 1 (0: none)
        const char* action_shares;
        std::string message;
    };
    // The reason is given only when there is an action; without one the message stops after the
    // date. Lot numbers are listed for 10 holdings but not for 12, and not when the portfolio has
    // just one lot. One holding switches the wording to "1 lot still has" and "That lot number
    // is".
    const Row rows[] = {
        {"12 holding, an old action", 12, 12, Day(2024, 3, 1), "5",
         head + ", because 12 lots still have holdings."},
        {"12 holding, no action", 12, 12, 0, "", head + "."},
        {"1 holding with an action tomorrow, 3 lots", 3, 1, Day(2024, 6, 14), "5",
         head + ", because 2 lots still have holdings.\r\r(Those lot numbers are 1, 1.)"},
        {"1 holding, an old action, 3 lots", 3, 1, Day(2024, 3, 1), "5",
         head + ", because 1 lot still has holdings.\r\r(That lot number is 1.)"},
        {"1 holding, an old action, 1 lot", 1, 1, Day(2024, 3, 1), "5",
         head + ", because 1 lot still has holdings."},
        {"10 holding list all ten", 10, 10, Day(2024, 3, 1), "5",
         head + ", because 10 lots still have holdings.\r\r(Those lot numbers are 1, 2, 3, 4, 5, "
                "6, 7, 8, 9, 10.)"},
    };
    for (const Row& row : rows) {
        Port p;
        // Fill is not used here, because each lot needs its own treatment as it is added.
        p->date = death;
        std::snprintf(p->path, sizeof p->path, "/tmp/a.qmk");
        for (int n = 1; n <= row.lots; ++n) {
            PortLot* lot = p.AddLot(n, "459200101");
            // Alternate shares of "0" mean the lot was sold by the alternate date. Lots left alone
            // have an empty text and so still hold their date-of-death shares.
            if (n > row.holding) SetAlternateShares(lot, "0");
            // Only lot 1 ever gets an action.
            if (n == 1 && row.action_date != 0) {
                AddAlternateAction(lot, row.action_date, row.action_shares);
            }
        }
        Job job;
        EXPECT_EQ(Report_Prepare(job.get(), kReportAlternate, 0, 0, p.get(), 0), kStatusAppError)
            << row.name;
        EXPECT_EQ(Message(), row.message) << row.name;
    }
}

// Lots all sold before the alternate date: the date of death's data decides, and a run before
// the alternate date asks for confirmation; confirmed, the earliest-date test still applies.
TEST_F(ReportGate, EarlyAlternateRunNeedsConfirmation) {
    // The order of the tests shows in the 1967 rows: without confirmation the gate asks for it
    // first, and only the confirmed run reaches the earliest-date test and is refused. For that
    // death the alternate date is 06/30/1968, so 06/01/1968 is still before it.
    const struct Row {
        const char* name;
        std::time_t now;
        DateSerial death;
        int confirmed;
        StatusCode expected;
        const char* message;
    } rows[] = {
        {"before the alternate date", Utc(2024, 6, 13, 20), Day(2023, 12, 14), 0,
         kReportNeedsConfirmation, "unchanged"},
        {"confirmed", Utc(2024, 6, 13, 20), Day(2023, 12, 14), 1, kStatusOk, "unchanged"},
        {"after the alternate date", Utc(2024, 6, 15, 20), Day(2023, 12, 14), 0, kStatusOk,
         "unchanged"},
        {"1967 death, before the alternate date", Utc(1968, 6, 1, 20), Day(1967, 12, 31), 0,
         kReportNeedsConfirmation, "unchanged"},
        {"1967 death, confirmed", Utc(1968, 6, 1, 20), Day(1967, 12, 31), 1, kStatusAppError,
         "You can't generate Alternate Date Evaluation Reports prior to 01/01/1968!"},
    };
    for (const Row& row : rows) {
        qmk_test::ScopedClock clock(row.now);
        Port p;
        // The cash lot keeps its shares. The run is not made to wait for it, so cash does not
        // count as a holding here.
        Fill(p, row.death, {"459200101", "CASH"});
        PortLot* lot = nullptr;
        ASSERT_EQ(List_First(p->lots, &lot), 1);
        SetAlternateShares(lot, "0");
        Job job;
        // A marker instead of an empty text: it shows that the gate writes no message when it asks
        // for confirmation or passes.
        Status_SetMessage("%s", "unchanged");
        EXPECT_EQ(Report_Prepare(job.get(), kReportAlternate, 0, 0, p.get(), row.confirmed),
                  row.expected)
            << row.name;
        EXPECT_EQ(Message(), row.message) << row.name;
        // The alternate date is in the job whatever the answer, so it is there when the user is
        // asked to confirm.
        EXPECT_EQ(job.job.date2, Date_AddHalfYear(row.death)) << row.name;
        // The request for confirmation brings no billing record; the record comes with a second
        // call that passes 1.
        EXPECT_EQ(job.job.bill != nullptr, row.expected == kStatusOk) << row.name;
    }
}

TEST_F(ReportGate, UnsavedPortfolioWantsSavingFirst) {
    qmk_test::ScopedClock clock(Utc(2024, 6, 14, 20));
    Port p;
    Fill(p, Day(2024, 6, 3), {"459200101"});
    // Fill has set a path, and emptying it is the only thing that keeps this run from passing.
    p->path[0] = '\0';
    Job job;
    Status_SetMessage("%s", "unchanged");
    // An unsaved portfolio has a status of its own and no message, so the caller has to recognise
    // it by the status.
    EXPECT_EQ(Report_Prepare(job.get(), kReportDeath, 0, 0, p.get(), 0), kStatusNotFound);
    EXPECT_EQ(Message(), "unchanged");
    EXPECT_EQ(job.job.bill, nullptr);
}

TEST_F(ReportGate, PassThroughTextBySetting) {
    qmk_test::ScopedClock clock(Utc(2024, 6, 14, 20));
    // Longer than the pass-through text may be. The last row expects the first 252 characters and
    // three dots, 255 in all.
    const std::string long_name(300, 'n');
    // The setting is matched exactly: "filename" in small letters gives an empty text, as do
    // "None" and no setting. The combined setting joins its four parts with bars and puts a
    // placeholder where the name or account is empty.
    const struct Row {
        const char* setting;  // null: none
        const char* name;
        const char* account;
        const char* path;
        std::string expected;
    } rows[] = {
        {"Filename", "Smith", "A-1", "/home/u/Smith Estate.qmk", "Smith Estate.qmk"},
        {"Name", "Smith", "A-1", "/home/u/s.qmk", "Smith"},
        {"Account", "Smith", "A-1", "/home/u/s.qmk", "A-1"},
        {"Custom", "Smith", "A-1", "/home/u/s.qmk", "custom text"},
        {"Name, Account, Date, Report Type", "", "", "/home/u/s.qmk",
         "[No Name]|[No Account]|06/03/2024|Date of Death"},
        {"Name, Account, Date, Report Type", "Smith", "A-1", "/home/u/s.qmk",
         "Smith|A-1|06/03/2024|Date of Death"},
        {"filename", "Smith", "A-1", "/home/u/s.qmk", ""},
        {"None", "Smith", "A-1", "/home/u/s.qmk", ""},
        {nullptr, "Smith", "A-1", "/home/u/s.qmk", ""},
        {"Filename", "Smith", "A-1", nullptr, std::string(252, 'n') + "..."},
    };
    for (const Row& row : rows) {
        // The setting stays from row to row, so the row without one has to delete it.
        if (row.setting != nullptr) {
            ASSERT_EQ(Setting_SetString("Billing", "Passthrough", row.setting), 1);
        } else {
            (void)Setting_Delete("Billing", "Passthrough");
        }
        Port p;
        Fill(p, Day(2024, 6, 3), {"459200101"});
        // A null path in a row stands for the long file name.
        const std::string path = row.path ? row.path : "/home/u/" + long_name;
        std::snprintf(p->path, sizeof p->path, "%s", path.c_str());
        std::snprintf(p->name, sizeof p->name, "%s", row.name);
        std::snprintf(p->account, sizeof p->account, "%s", row.account);
        // Set in every row, to show that it is used only when the setting is "Custom".
        std::snprintf(p->passthrough, sizeof p->passthrough, "custom text");
        Job job;
        ASSERT_EQ(Report_Prepare(job.get(), kReportDeath, 0, 0, p.get(), 0), kStatusOk)
            << Message();
        EXPECT_EQ(std::string(job.job.pass_through), row.expected)
            << (row.setting ? row.setting : "(none)");
    }
}

// The Cost Basis date comes from the lots' basis dates in Pricing Date mode, and the
// portfolio keeps it even when the gate refuses the run.
TEST_F(ReportGate, CostBasisDateDerivation) {
    qmk_test::ScopedClock clock(Utc(2024, 6, 14, 20));
    // In Pricing Date mode a portfolio without a date takes the latest basis date of its lots:
    // 01/05 and 03/07/2023 give 03/07. A date already set wins over the lots, and in as-of mode
    // nothing is derived, so the run is refused for its missing date. In the refused pricing row
    // the data of 06/14/2024 is not out yet.
    const struct Row {
        const char* name;
        int mode;
        DateSerial portfolio_date;
        DateSerial basis[2];
        DateSerial expected_date;
        StatusCode expected;
    } rows[] = {
        {"latest basis date",
         kDateModePricing,
         0,
         {Day(2023, 1, 5), Day(2023, 3, 7)},
         Day(2023, 3, 7),
         kStatusOk},
        {"refused, the date stays",
         kDateModePricing,
         0,
         {Day(2024, 6, 14), Day(2023, 3, 7)},
         Day(2024, 6, 14),
         kStatusAppError},
        {"a date already set",
         kDateModePricing,
         Day(2022, 2, 2),
         {Day(2023, 1, 5), 0},
         Day(2022, 2, 2),
         kStatusOk},
        {"as-of mode keeps 0", kDateModeAsOf, 0, {Day(2023, 1, 5), 0}, 0, kStatusAppError},
    };
    for (const Row& row : rows) {
        Port p;
        Fill(p, row.portfolio_date, {"459200101", "459200101"});
        p->date_mode = row.mode;
        int i = 0;
        PortLot* lot = nullptr;
        ASSERT_EQ(List_First(p->lots, &lot), 1);
        // Fill made two lots, one for each entry of basis; a third lot would read past the end of
        // the array.
        do {
            lot->basis_date = row.basis[i++];
        } while (List_Next(p->lots, &lot) == 1);
        Job job;
        EXPECT_EQ(Report_Prepare(job.get(), kReportBasis, 0, 0, p.get(), 0), row.expected)
            << row.name << ": " << Message();
        // The gate writes the derived date back into the portfolio, also when it then refuses the
        // run.
        EXPECT_EQ(p->date, row.expected_date) << row.name;
        EXPECT_EQ(job.job.date1, row.expected_date) << row.name;
    }
}

TEST_F(ReportGate, GetDatesPerType) {
    Port p;
    // Chosen for the half-year step: six months after 08/31 there is no 02/31, so the alternate
    // date is the last day of February, the 29th in the leap year 2024.
    p->date = Day(2023, 8, 31);
    p->distribution_date = Day(2024, 1, 10);
    p->appraisal_date = Day(2024, 2, 20);
    // Types with a single date get 0 as the second, except research at the date of death, which
    // gets the same date twice. Unknown types are no error: the answer is still kStatusOk, with
    // both dates 0.
    const struct Row {
        ReportType type;
        DateSerial date1;
        DateSerial date2;
    } rows[] = {
        {kReportDeath, Day(2023, 8, 31), 0},
        {kReportAlternate, Day(2023, 8, 31), Day(2024, 2, 29)},
        {kReportDistribution, Day(2023, 8, 31), Day(2024, 1, 10)},
        {kReportAppraisal, Day(2023, 8, 31), Day(2024, 2, 20)},
        {kReportBasis, Day(2023, 8, 31), 0},
        {kReportGift, Day(2023, 8, 31), 0},
        {kReportDeathClose, Day(2023, 8, 31), 0},
        {kReportResearchDeath, Day(2023, 8, 31), Day(2023, 8, 31)},
        {kReportResearchAlternate, Day(2023, 8, 31), Day(2024, 2, 29)},
        {static_cast<ReportType>(7), 0, 0},
        {static_cast<ReportType>(-1), 0, 0},
    };
    for (const Row& row : rows) {
        // Starting from -1 shows that the call writes both dates, also where the result is 0.
        DateSerial d1 = -1;
        DateSerial d2 = -1;
        EXPECT_EQ(Report_GetDates(&d1, &d2, row.type, p.get()), kStatusOk);
        // Compared as text, so a failure shows two readable dates and not two serial numbers.
        EXPECT_EQ(engine_test::DayText(d1), engine_test::DayText(row.date1)) << row.type;
        EXPECT_EQ(engine_test::DayText(d2), engine_test::DayText(row.date2)) << row.type;
    }
}

// The variants change only the Appraisal Date: the gift program has no appraisal date and
// values both dates at the date of gift; the cost-basis program leaves date 2 empty.
TEST_F(ReportGate, VariantDateRulesOfTheAppraisalDate) {
    Port p;
    p->date = Day(2024, 3, 15);
    p->appraisal_date = Day(2024, 6, 14);
    // Date of death and appraisal date differ, so the three appraisal rows tell the rules apart:
    // the gift rule gives 03/15 twice, the cost rule gives 0 and the estate rule gives 06/14. The
    // other types follow the common rule, for example 09/15 as the alternate date under the gift
    // rule.
    const struct Row {
        const char* name;
        ReportDatesRule rule;
        ReportType type;
        DateSerial date1;
        DateSerial date2;
    } rows[] = {
        {"gift appraisal", Report_GetDatesGift, kReportAppraisal, Day(2024, 3, 15),
         Day(2024, 3, 15)},
        {"gift date of gift", Report_GetDatesGift, kReportGift, Day(2024, 3, 15), 0},
        {"gift alternate", Report_GetDatesGift, kReportAlternate, Day(2024, 3, 15),
         Day(2024, 9, 15)},
        {"cost appraisal", Report_GetDatesCost, kReportAppraisal, Day(2024, 3, 15), 0},
        {"cost basis", Report_GetDatesCost, kReportBasis, Day(2024, 3, 15), 0},
        {"estate appraisal", Report_GetDatesEstate, kReportAppraisal, Day(2024, 3, 15),
         Day(2024, 6, 14)},
    };
    for (const Row& row : rows) {
        DateSerial d1 = -1;
        DateSerial d2 = -1;
        // The rule is called directly, so the identity of the running program plays no part here.
        EXPECT_EQ(row.rule(&d1, &d2, row.type, p.get()), kStatusOk) << row.name;
        EXPECT_EQ(engine_test::DayText(d1), engine_test::DayText(row.date1)) << row.name;
        EXPECT_EQ(engine_test::DayText(d2), engine_test::DayText(row.date2)) << row.name;
    }
    DateSerial d1 = 0;
    // Both date pointers are required, even under the rules that do not use the appraisal date.
    EXPECT_EQ(Report_GetDatesGift(&d1, nullptr, kReportAppraisal, p.get()), kStatusBadArgument);
    EXPECT_EQ(Report_GetDatesCost(&d1, nullptr, kReportAppraisal, p.get()), kStatusBadArgument);
}

// The gate and Report_GetDates take the date rule of the running program's entry.
TEST_F(ReportGate, RunningProgramChoosesTheDateRule) {
    // Late enough for the data of 06/14 to be out, so availability cannot refuse a run in this
    // test.
    qmk_test::ScopedClock clock(Utc(2024, 6, 17, 20));
    Port p;
    Fill(p, Day(2024, 3, 15), {"459200101"});
    p->appraisal_date = Day(2024, 6, 14);

    ASSERT_EQ(Appl_SetIdentity(kApplGift, "Brismel Gift", "brismel32", "24.1.0", "24.1", "",
                               nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              kStatusOk);
    DateSerial d1 = 0;
    DateSerial d2 = 0;
    ASSERT_EQ(Report_GetDates(&d1, &d2, kReportAppraisal, p.get()), kStatusOk);
    // The estate rule would answer 06/14 here, so this value shows that the gift rule was taken.
    EXPECT_EQ(d2, Day(2024, 3, 15));
    Job gift;
    ASSERT_EQ(Report_Prepare(gift.get(), kReportAppraisal, 0, 0, p.get(), 0), kStatusOk)
        << Message();
    EXPECT_EQ(gift.job.date2, Day(2024, 3, 15));

    ASSERT_EQ(Appl_SetIdentity(kApplBasis, "Quorrin Cost", "quorrin32", "24.1.0", "24.1", "",
                               nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              kStatusOk);
    Job cost;
    // The cost rule leaves the second date 0, and the gate reports it as missing although the
    // portfolio has an appraisal date.
    EXPECT_EQ(Report_Prepare(cost.get(), kReportAppraisal, 0, 0, p.get(), 0), kStatusAppError);
    EXPECT_EQ(Message(),
              "You must enter an Appraisal Date before you can generate Appraisal Date "
              "Evaluation Reports!");
    EXPECT_EQ(cost.job.bill, nullptr);

    // The named entries whatever program runs.
    Job named_gift;
    // The cost program is still the running one, so this passes only because the named entry
    // brings its own rule.
    EXPECT_EQ(Report_PrepareGift(named_gift.get(), kReportAppraisal, 0, 0, p.get(), 0), kStatusOk)
        << Message();
    Job named_cost;
    EXPECT_EQ(Report_PrepareCost(named_cost.get(), kReportAppraisal, 0, 0, p.get(), 0),
              kStatusAppError);
}

// Given dates are kept: only date 1 = 0 asks the gate to derive them.
TEST_F(ReportGate, GivenDatesAreKept) {
    qmk_test::ScopedClock clock(Utc(2024, 6, 14, 20));
    Port p;
    Fill(p, Day(2024, 1, 2), {"459200101"});
    Job job;
    // Derived dates would be 01/02 and 07/02/2024. The given ones differ from both, so their
    // survival shows that nothing was derived.
    ASSERT_EQ(Report_Prepare(job.get(), kReportResearchAlternate, Day(2024, 2, 1), Day(2024, 3, 1),
                             p.get(), 0),
              kStatusOk);
    EXPECT_EQ(job.job.date1, Day(2024, 2, 1));
    EXPECT_EQ(job.job.date2, Day(2024, 3, 1));
    // The job points to the caller's portfolio and holds no copy, so the portfolio has to outlive
    // it.
    EXPECT_EQ(job.job.portfolio, p.get());
}

TEST_F(ReportGate, BillingRecordOfTheRun) {
    qmk_test::ScopedClock clock(Utc(2024, 6, 14, 20));
    ASSERT_EQ(Setting_SetString("Communication", "Account Code", "Q123"), 1);
    ASSERT_EQ(Setting_SetString("Privacy", "User Name", "Pat Doe"), 1);
    // This text becomes the label of the account note, as in "Client: A-1".
    ASSERT_EQ(Setting_SetString("Report", "General Text", "Client"), 1);
    // Makes the pass-through text the account, which the record is expected to carry in its extra
    // field.
    ASSERT_EQ(Setting_SetString("Billing", "Passthrough", "Account"), 1);
    // Holds for the whole process, so the end of the test sets it back to empty.
    Appl_SetEnterpriseUser("jdoe");
    // The first row fills in everything. The second leaves name, account and title empty: the
    // billing name then falls back to the file's stem, and the notes of the empty values are left
    // out instead of being written blank. Research also has its own column heads, with one column
    // more.
    const struct Row {
        const char* name;
        ReportType type;
        const char* portfolio_name;
        const char* account;
        const char* title0;
        std::string billing_name;
        std::vector<std::string> notes;
        const char* head0;
        const char* head1;
    } rows[] = {
        {"evaluation",
         kReportDeath,
         "Smith",
         "A-1",
         "Estate Valuation",
         "Smith",
         {"File: Smith Estate", "Title: Estate Valuation", "Name: Smith", "Client: A-1"},
         "Date        Identifier           ",
         "----------  ---------------------"},
        {"research without name or account",
         kReportResearchDeath,
         "",
         "",
         "",
         "Smith Estate",
         {"File: Smith Estate"},
         "Date        Identifier    Vornix # ",
         "----------  ------------  ---------"},
    };
    for (const Row& row : rows) {
        Port p;
        Fill(p, Day(2024, 6, 3), {"459200101"});
        std::snprintf(p->name, sizeof p->name, "%s", row.portfolio_name);
        std::snprintf(p->account, sizeof p->account, "%s", row.account);
        std::snprintf(p->titles[0], sizeof p->titles[0], "%s", row.title0);
        // The second title line is copied to the record but gets no note; only the first one does.
        std::snprintf(p->titles[1], sizeof p->titles[1], "Second line");
        Job job;
        ASSERT_EQ(Report_Prepare(job.get(), row.type, 0, 0, p.get(), 0), kStatusOk) << Message();
        const BillRecord* bill = job.job.bill;
        ASSERT_NE(bill, nullptr) << row.name;
        EXPECT_STREQ(bill->title, "tolvane32 24.1 Billing Record") << row.name;
        EXPECT_STREQ(bill->title_lines[0], row.title0) << row.name;
        EXPECT_STREQ(bill->title_lines[1], "Second line") << row.name;
        EXPECT_EQ(std::string(bill->name), row.billing_name) << row.name;
        EXPECT_STREQ(bill->code, "Q123") << row.name;
        EXPECT_STREQ(bill->user_id, "jdoe") << row.name;
        EXPECT_STREQ(bill->user_name, "Pat Doe") << row.name;
        // The report name is the wording used in the gate's messages, in the singular.
        EXPECT_EQ(std::string(bill->report),
                  std::string(row.type == kReportDeath ? "Date of Death Evaluation"
                                                       : "Date of Death Research") +
                      " Report")
            << row.name;
        // The record has a set of note slots, some of them empty; only the filled ones are
        // collected, in their order.
        std::vector<std::string> notes;
        for (const auto& note : bill->notes) {
            if (note[0] != '\0') notes.emplace_back(note);
        }
        EXPECT_EQ(notes, row.notes) << row.name;
        EXPECT_STREQ(bill->heads[0], row.head0) << row.name;
        EXPECT_STREQ(bill->heads[1], row.head1) << row.name;
        EXPECT_STREQ(bill->file, "Smith Estate") << row.name;
        EXPECT_STREQ(bill->portfolio_name, row.portfolio_name) << row.name;
        EXPECT_STREQ(bill->account, row.account) << row.name;
        EXPECT_STREQ(bill->extra, row.account) << row.name;
        // The record is stamped with the pinned clock.
        EXPECT_EQ(bill->time, Utc(2024, 6, 14, 20)) << row.name;
        // At this stage the record has its heads but no items.
        EXPECT_EQ(Bill_CountItems(bill), 0) << row.name;
    }
    Appl_SetEnterpriseUser("");
}

TEST_F(ReportGate, NullArguments) {
    Port p;
    // A plain job is enough here: both calls are refused, so there is no billing record to free.
    QueryJob job{};
    // In each call exactly one pointer is null, so each check is tested on its own.
    EXPECT_EQ(Report_Prepare(nullptr, kReportDeath, 0, 0, p.get(), 0), kStatusBadArgument);
    EXPECT_EQ(Report_Prepare(&job, kReportDeath, 0, 0, nullptr, 0), kStatusBadArgument);
    DateSerial d = 0;
    EXPECT_EQ(Report_GetDates(&d, nullptr, kReportDeath, p.get()), kStatusBadArgument);
    EXPECT_EQ(Report_GetDates(&d, &d, kReportDeath, nullptr), kStatusBadArgument);
}

}  // namespace
