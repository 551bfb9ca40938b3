// The lot check: price statuses per date, warnings, duplicates, names and the summary.
#include "valuation/core/tests/grid_fixture.h"

#include <gtest/gtest.h>

namespace {

using lot_fixture::D;

// Checks the status merge and the identifier counts on their own, then the lot check through a
// portfolio. The fixture tests make lots, give them records, quotes or overrides, call UpdateRows
// and read the results from the same lot objects, so pointers taken before the call show what it
// wrote. Summary merges the findings of the lots into one status per report and a few flags.
// Results hold as of the last UpdateRows, so each change of a lot, action or option needs another
// call before the next expectation.
TEST(LotStatusMerge, KeepsTheMoreUrgentStatus) {
    // 1, then 5, 2, 4, 3, 0; a merge from 0 takes what comes.
    struct Case {
        int current, next, merged;
    };
    // The pairs 5 with 1 and 1 with 5 both give 1, so the result depends on urgency and not on
    // which status came last. Merging 0 into 3 leaves 3: an empty status never wipes out a real
    // one.
    const Case cases[] = {{0, 4, 4}, {3, 4, 4}, {4, 2, 2}, {2, 5, 5}, {5, 1, 1},
                          {1, 5, 1}, {3, 0, 3}, {5, 2, 5}, {4, 3, 4}};
    for (const Case& c : cases) EXPECT_EQ(LotStatus_Merge(c.current, c.next), c.merged);
    // Extraction has its own order, 3 before 1 before 2 before 0. It is not numeric either: 1
    // merged into 2 gives 1.
    EXPECT_EQ(Extraction_Merge(0, 2), 2);
    EXPECT_EQ(Extraction_Merge(2, 1), 1);
    EXPECT_EQ(Extraction_Merge(1, 3), 3);
    EXPECT_EQ(Extraction_Merge(3, 1), 3);
}

TEST(IdentifierCounts, AddReleaseAndDefaults) {
    IdentifierCountTable counts;
    EXPECT_EQ(counts.Add("IBM"), 1);
    EXPECT_EQ(counts.Add("IBM"), 2);
    // Add and Release return the count after the change, here 2 down to 1.
    EXPECT_EQ(counts.Release("IBM"), 1);
    EXPECT_EQ(counts.Release("MSFT"), 0);  // absent counts 1
    // An empty identifier is not counted, so lots without one cannot become duplicates of each
    // other.
    EXPECT_EQ(counts.Add(""), 0);
    EXPECT_EQ(counts.Get("GONE", -1), -1);
    // The release above left MSFT in the table with 0, so Get returns that and not the default of
    // -1, which is for identifiers the table does not hold.
    EXPECT_EQ(counts.Get("MSFT", -1), 0);
}

// With no lot there is nothing to merge, and the statuses stay at 0, the value that gives way to
// whatever comes first.
TEST_F(GridRules, NoLotsSummaryIsZero) {
    model->UpdateRows();
    const GridSummary& s = model->Summary();
    EXPECT_EQ(s.death, 0);
    EXPECT_EQ(s.alternate, 0);
    EXPECT_EQ(s.extraction, 0);
    EXPECT_FALSE(s.warnings || s.duplicates || s.unknown);
}

TEST_F(GridRules, StockStatusByTheTradingDaysAroundTheDate) {
    Evaluated(kReportDeath);
    const DateSerial death = portfolio->date;  // a Wednesday
    PortLot* on_day = Lot("AAA");
    Stock("AAA", death, death);
    PortLot* stale = Lot("BBB");
    Stock("BBB", death, D("2024-01-15"));  // two trading days before
    PortLot* unpriced = Lot("CCC");
    // Neither a quote date nor a low price: the record exists but holds no price, which is
    // reported differently from a price of the wrong day.
    Stock("CCC", death, 0)->price.last.low = 0;
    PortLot* manual = Lot("DDD");
    // This lot gets no quote at all; a manual override is enough for the user status.
    manual->death.override.manual = 1;
    model->UpdateRows();
    EXPECT_EQ(on_day->price_status_death, kPricePriced);
    EXPECT_EQ(stale->price_status_death, kPriceOffTradingDays);
    EXPECT_EQ(unpriced->price_status_death, kPriceNotPriced);
    EXPECT_EQ(manual->price_status_death, kPriceUser);
    // One status stands for four lots, and the unpriced one outranks priced, user and off-day
    // prices.
    EXPECT_EQ(model->Summary().death, kPriceNotPriced);
}

// A date without trading needs the quotes on both sides of it: Friday 01/19 and Monday 01/22 for
// Saturday 01/20. BBB has the right Friday but a Tuesday quote after it, which skips a trading
// day, so it is off.
TEST_F(GridRules, SaturdayDateTakesFridayAndMondayQuotes) {
    // Changed before the Stock calls, which are given this date.
    portfolio->date = D("2024-01-20");
    Evaluated(kReportDeath);
    PortLot* lot = Lot("AAA");
    Stock("AAA", portfolio->date, D("2024-01-19"), D("2024-01-22"));
    PortLot* late = Lot("BBB");
    Stock("BBB", portfolio->date, D("2024-01-19"), D("2024-01-23"));
    model->UpdateRows();
    EXPECT_EQ(lot->price_status_death, kPricePriced);
    EXPECT_EQ(late->price_status_death, kPriceOffTradingDays);
}

// Evaluated is not called here. A quote on the very date then counts for nothing, while a manual
// price needs no evaluation and keeps its user status.
TEST_F(GridRules, NotEvaluatedUnlessManual) {
    PortLot* lot = Lot("AAA");
    Stock("AAA", portfolio->date, portfolio->date);
    PortLot* manual = Lot("BBB");
    manual->death.override.manual = 1;
    model->UpdateRows();
    EXPECT_EQ(lot->price_status_death, kPriceNotEvaluated);
    EXPECT_EQ(manual->price_status_death, kPriceUser);
    EXPECT_EQ(lot->price_status_alternate, kPriceNotEvaluated);
    EXPECT_EQ(model->Summary().death, kPriceNotEvaluated);
}

TEST_F(GridRules, TextSecuritiesUnknownOrUserOrCash) {
    Evaluated(kReportDeath);
    struct Case {
        const char* id;
        int type;
        const char* name;
        const char* cusip;
        double value;
        int status;
    };
    // A name that begins with "Unknown" is not priced unless a value was entered, as the 5.0 of T2
    // shows. The CUSIP "CASH" makes a security priced for type 16 but not for type 15, where T6
    // stays a user price.
    const Case cases[] = {
        {"T1", 16, "Unknown Identifier", "", 0, kPriceNotPriced},
        {"T2", 16, "Unknown CUSIP", "", 5.0, kPriceUser},
        {"T3", 16, "Cash", "CASH", 0, kPricePriced},
        {"T4", 16, "Savings", "X1", 0, kPriceUser},
        {"T5", 15, "Unknown ISIN", "", 0, kPriceNotPriced},
        {"T6", 15, "Painting", "CASH", 0, kPriceUser},
    };
    std::vector<PortLot*> lots;
    for (const Case& c : cases) {
        lots.push_back(Lot(c.id));
        // Type, name and CUSIP go into the record of date 0, the entered value into the record of
        // the portfolio's date.
        Qsip* info = Record(c.id, 0);
        info->sec_type = c.type;
        Str_Copy(info->name, c.name, sizeof info->name);
        Str_Copy(info->cusip, c.cusip, sizeof info->cusip);
        Record(c.id, portfolio->date)->generic_value = c.value;
    }
    model->UpdateRows();
    for (size_t i = 0; i < lots.size(); ++i)
        EXPECT_EQ(lots[i]->price_status_death, cases[i].status) << cases[i].id;
}

TEST_F(GridRules, AlternateMergesTheInventoryAndItsActions) {
    Evaluated(kReportAlternate);
    DateSerial alternate = 0;
    // The alternate date is asked from the portfolio, so that the quote below falls on the date
    // the check will use.
    ASSERT_EQ(Port_ReportDate(portfolio.get(), kReportAlternate, &alternate), kStatusOk);
    PortLot* lot = Lot("AAA");
    Stock("AAA", alternate, alternate);
    EXPECT_EQ(Lot_AddAction(lot, kReportAlternate), kStatusOk);
    PortAction* action = nullptr;
    // Lot_AddAction returns a status and not the action, so the new one is fetched as the last of
    // the list.
    ASSERT_EQ(List_Last(Lot_GetActions(lot, kReportAlternate), &action), 1);
    Str_Copy(action->identifier, "BBB", sizeof action->identifier);
    Str_Copy(action->shares, "50", sizeof action->shares);
    action->kind = kActionSpinOff;
    action->date = D("2024-03-06");
    // The action is judged by its own date, 03/06, and not by the alternate date. Its old quote
    // pulls down a lot whose own price is fine.
    Stock("BBB", action->date, D("2024-03-01"));  // stale
    model->UpdateRows();
    EXPECT_EQ(lot->price_status_alternate, kPriceOffTradingDays);
    action->override.manual = 1;
    action->override.value = 5;
    model->UpdateRows();
    // The user status of the action replaces the priced status of the lot itself in the merge.
    EXPECT_EQ(lot->price_status_alternate, kPriceUser);
}

TEST_F(GridRules, InventoryWarningsOncePerLotInOrder) {
    PortLot* lot = Lot("AAA");
    lot->alternate.override.manual = 1;  // value and accrual both zero
    // Two actions with the same faults: each warning must still appear once, not once per action.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Lot_AddAction(lot, kReportAlternate), kStatusOk);
        PortAction* action = nullptr;
        ASSERT_EQ(List_Last(Lot_GetActions(lot, kReportAlternate), &action), 1);
        action->kind = kActionSold;  // shares "0": not a holding
        // Lies before the portfolio's date, which makes it out of range and also puts the zero
        // shares before the valuation date.
        action->date = D("2023-12-01");
        action->acquisition_date = D("2023-01-01");
    }
    model->UpdateRows();
    EXPECT_EQ(lot->inventory_warning,
              "An Adjusted Inventory item has a user-defined accraul and value both set to zero."
              "An Adjusted Inventory item has shares/par of zero before the valuation date.\r\n"
              "An Adjusted Inventory item has an out-of-range date.\r\n"
              "An Adjusted Inventory item has an out-of-range acquisition date.\r\n");
    EXPECT_TRUE(model->Summary().warnings);
}

TEST_F(GridRules, ParWarningsOfMortgagesAndBonds) {
    struct Case {
        int type;
        const char* shares;
        int mortgage_input;
        const char* warning;
    };
    // The setting decides what par of a type 6 lot is compared with: 250000 passes with 0 and
    // warns with 1. For type 3, 950 and 1050 are taken for share counts while 1100 passes as par;
    // type 1 is not checked.
    const Case cases[] = {
        {6, "250000", 1, "Par value is not remaining principal, as Methodogy option expects.\r\n"},
        {6, "250500", 0, "Par value is not face-amount, as Methodogy option expects.\r\n"},
        {6, "250000", 0, ""},
        {3, "950", 0, "Fixed-income security entered as shares instead of par.\r\n"},
        {3, "1050", 0, "Fixed-income security entered as shares instead of par.\r\n"},
        {3, "1100", 0, ""},
        {1, "5", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.shares);
        ASSERT_EQ(Setting_SetInt("Calc", "Mortgage Input", c.mortgage_input), 1);
        // The highest number goes into the identifier, so each case gets a fresh record and no
        // type from the case before.
        PortLot* lot = Lot(("P" + std::to_string(model->HighestNumber())).c_str(), c.shares);
        Record(lot->identifier, 0)->sec_type = c.type;
        model->CheckLot(lot);
        EXPECT_EQ(lot->par_warning, c.warning);
    }
}

TEST_F(GridRules, DuplicatesMarkedOnlyWithTheOptionAndClearedWithTheLot) {
    ASSERT_EQ(Setting_SetBool("Input", "Duplicate Cusip Color", 1), 1);
    PortLot* a = Lot("IBM");
    PortLot* b = Lot("IBM");
    model->UpdateRows();
    EXPECT_EQ(a->duplicate, "Identifier appears multiple times.");
    EXPECT_EQ(b->duplicate, "Identifier appears multiple times.");
    EXPECT_TRUE(model->Summary().duplicates);
    // Rows count from 0, so this clears the second lot. IBM then occurs once, and the next update
    // has to take the mark off the lot that stays.
    model->ClearRows(1, 1);
    model->UpdateRows();
    EXPECT_EQ(a->duplicate, "");
    EXPECT_FALSE(model->Summary().duplicates);
    // IBM occurs twice again below, but without the option no mark is set.
    ASSERT_EQ(Setting_SetBool("Input", "Duplicate Cusip Color", 0), 1);
    Lot("IBM");
    model->UpdateRows();
    EXPECT_EQ(a->duplicate, "");
}

TEST_F(GridRules, NamesFromTheRecordATwinOrARequest) {
    ASSERT_EQ(Setting_SetBool("Input", "Show Name", 1), 1);
    PortLot* known = Lot("IBM");
    Str_Copy(Record("IBM", 0)->name, "Intl Business Machines", kQsipNameMax + 1);
    PortLot* unknown = Lot("ZZZ");
    Str_Copy(Record("ZZZ", 0)->name, "Unknown Identifier", kQsipNameMax + 1);
    // This lot carries its name itself. The twin with the same identifier takes it over, so ABC
    // needs no request.
    PortLot* named = Lot("ABC");
    Str_Copy(named->name, "Alpha Beta", sizeof named->name);
    named->lookup_state = kLookupFound;
    PortLot* twin = Lot("ABC");
    // An identifier of this form is set to unknown at once and never queued.
    PortLot* error = Lot("ERR0001");
    PortLot* asked = Lot("XYZ");
    PortLot* asked_again = Lot("XYZ");
    model->UpdateRows();
    EXPECT_EQ(std::string(known->name), "Intl Business Machines");
    EXPECT_EQ(known->lookup_state, kLookupFromRecord);
    EXPECT_EQ(std::string(unknown->name), "");
    EXPECT_EQ(unknown->lookup_state, kLookupUnknownIdentifier);
    EXPECT_EQ(std::string(twin->name), "Alpha Beta");
    EXPECT_EQ(twin->lookup_state, kLookupFromRecord);
    EXPECT_EQ(error->lookup_state, kLookupUnknownIdentifier);
    EXPECT_EQ(asked->lookup_state, kLookupQueued);
    EXPECT_EQ(asked_again->lookup_state, kLookupQueued);
    // The same text is not queued twice in a row.
    EXPECT_EQ(queued, std::vector<std::string>{"XYZ-20240117"});
    EXPECT_TRUE(model->Summary().unknown);
    // The fill shows the states.
    EXPECT_EQ(model->FillRow(*asked).texts[7], "\x95\x95\x95");
    // The bracketed text exists only in the fill; the lot's own name stays empty, as checked
    // above.
    EXPECT_EQ(model->FillRow(*unknown).texts[7], "[Unknown identifier]");
    EXPECT_EQ(model->FillRow(*unknown).name_shade, GridShade::kMarker);
    EXPECT_EQ(model->FillRow(*known).texts[7], "Intl Business Machines");
}

// The same kind of lot that is queued with the option on stays idle here: names are requested only
// when they are shown.
TEST_F(GridRules, NoRequestWithoutShowName) {
    ASSERT_EQ(Setting_SetBool("Input", "Show Name", 0), 1);
    PortLot* lot = Lot("XYZ");
    model->UpdateRows();
    EXPECT_EQ(lot->lookup_state, kLookupIdle);
    EXPECT_TRUE(queued.empty());
}

// Pending outranks billed. Extraction is merged apart from prices, so the death status still
// reports lots that were not evaluated.
TEST_F(GridRules, SummaryMergesExtraction) {
    Lot("A")->extraction = kExtractionBilled;
    Lot("B")->extraction = kExtractionPending;
    model->UpdateRows();
    EXPECT_EQ(model->Summary().extraction, kExtractionPending);
    EXPECT_EQ(model->Summary().death, kPriceNotEvaluated);
}

}  // namespace
