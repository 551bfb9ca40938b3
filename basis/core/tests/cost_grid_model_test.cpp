// quorrin32's grid rules without widgets, on a fixed clock and the built-in calendar: the lot
// check against each lot's own basis date and the Pricing-Date date it stores, the columns and
// keyboard order, typed dates, the cost-basis line of Copy and the paste.
#include "basis/core/cost_grid_model.h"

#include "engine/query_job.h"
#include "engine/query_run.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/status.h"
#include "gift/core/tests/dated_grid_fixture.h"
#include "reports/report_gate.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dated_grid::D;
using dated_grid::Show;

// Puts the portfolio in the mode Pricing Date and collects the name requests of the model. Tests
// that loop over cases call TearDown and SetUp themselves to get a new portfolio and model;
// `requests` is not emptied by that, so look at its last entry.
class CostGrid : public dated_grid::Fixture<CostGridModel> {
protected:
    CostGrid() : Fixture(kApplBasis, "Quorrin") {}
    void SetUp() override {
        Fixture::SetUp();
        portfolio->date_mode = kDateModePricing;
        model->SetNameSink([this](const std::string& text) { requests.push_back(text); });
    }
    // A dollar stock as a cost-basis evaluation leaves it at the date: its close dated `close`
    // with the value, and no last quote.
    void Stock(const char* identifier, DateSerial date, DateSerial close, double value = 10.0) {
        Qsip* priced = Fixture::Stock(identifier, date, 0);
        // Blanks the quote, so that a status can come only from the close.
        priced->price = QsipPriceBlock{};
        // A dollar security trades by the United States' calendar.
        Record(identifier, 0)->currency = priced->currency = kCurrencyUsd;
        // DeathStatus reads the date, price and currency of this block. With no currency here and
        // none in the record, the lot would count as not evaluated whatever its price.
        priced->close = QsipCloseBlock{close, value, 1.0, kCurrencyUsd};
    }
    std::vector<std::string> requests;
};

// Each lot is priced on its own basis date; the portfolio's Pricing-Date date (the latest basis
// date, stored by the check) decides whether the lots count as evaluated.
TEST_F(CostGrid, LotStatusesFromTheCloseOnTheLotsBasisDate) {
    struct Case {
        const char* name;
        const char* basis;  // a Wednesday unless noted
        const char* close;  // "" for a close of 0
        bool manual;
        int status;
    };
    // The close is compared with the last trading day on or before the basis date. For Saturday
    // 02/03/2024 that day is Friday 02/02, so a close of 02/02 counts as priced; for 01/31/2024 it
    // is the day itself, so a close of 01/29 is too old. The last case supplies the latest basis
    // date, which the check stores in the portfolio.
    const Case cases[] = {
        {"close on the basis date", "01/31/2024", "01/31/2024", false, kPricePriced},
        {"close two trading days earlier", "01/31/2024", "01/29/2024", false, kPriceOffTradingDays},
        {"close 0", "01/31/2024", "", false, kPriceNotPriced},
        {"manual main inventory", "01/31/2024", "01/31/2024", true, kPriceUser},
        {"Saturday: Friday's close", "02/03/2024", "02/02/2024", false, kPricePriced},
        {"holiday Monday: Friday's close", "02/19/2024", "02/16/2024", false, kPricePriced},
        {"latest basis date of the portfolio", "03/15/2024", "03/15/2024", false, kPricePriced},
    };
    std::vector<PortLot*> lots;
    for (const Case& c : cases) {
        // Identifiers S1 to S7 give each case a record of its own.
        const std::string id = "S" + std::to_string(lots.size() + 1);
        PortLot* lot = Lot(id.c_str(), D(c.basis));
        lot->death.override.manual = c.manual ? 1 : 0;
        // An empty close means price 0 dated on the basis date, so the price and not the date
        // decides that status.
        Stock(id.c_str(), D(c.basis), *c.close ? D(c.close) : D(c.basis), *c.close ? 10.0 : 0);
        lots.push_back(lot);
    }
    // Not evaluated yet: every lot but the manual one shows 1, and the date is stored anyway.
    model->UpdateRows();
    EXPECT_EQ(Show(portfolio->date), "03/15/2024");
    for (size_t i = 0; i < lots.size(); ++i)
        EXPECT_EQ(lots[i]->price_status_death, cases[i].manual ? kPriceUser : kPriceNotEvaluated)
            << cases[i].name;
    // The entry is for 03/15/2024, the date the first refresh stored. Without it DeathStatus would
    // return "not evaluated" before it looks at a close.
    ASSERT_EQ(History_Add(kReportBasis, D("03/15/2024"), 0, D("03/16/2024"), portfolio.get()),
              kStatusOk);
    model->UpdateRows();
    for (size_t i = 0; i < lots.size(); ++i) {
        EXPECT_EQ(lots[i]->price_status_death, cases[i].status) << cases[i].name;
        EXPECT_EQ(lots[i]->price_status_alternate, kPriceNone);
        EXPECT_TRUE(lots[i]->inventory_warning.empty());
    }
    // The lots now show four different statuses; the summary reports "not priced" for them
    // together.
    EXPECT_EQ(model->Summary().death, kPriceNotPriced);
    EXPECT_EQ(model->Summary().alternate, kPriceNone);
}

// After a real cost-basis evaluation (Training Mode) every priced lot counts as priced: the
// evaluation brings each lot's close on its basis date, never a last quote.
TEST_F(CostGrid, LotsPricedByACostBasisEvaluationShowAsPriced) {
    ASSERT_EQ(Setting_SetString("Input", "Portfolio Kind", "training"), 1);
    const std::string path = qmk_test::MakeTempDir("costgrid") + "/cost.qmk";
    // 03/01/2020 is a Sunday, so the first lot counts as priced with a close of Friday 02/28/2020;
    // 07/15/2021 is a trading day itself.
    qmk_test::WriteFile(path,
                        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
                        "<kdr version=\"1.18\" application=\"Quorrin/9.2.0\">\r\n"
                        " <portfolio name=\"Cost\" kind=\"training\">\r\n"
                        "  <lot number=\"1\" symbol=\"IBM\"><inventory shares=\"100\" />\r\n"
                        "   <application name=\"Quorrin\"><date>20200301</date>"
                        "</application>\r\n"
                        "  </lot>\r\n"
                        "  <lot number=\"2\" symbol=\"MSFT\"><inventory shares=\"60\" />\r\n"
                        "   <application name=\"Quorrin\"><date>20210715</date>"
                        "</application>\r\n"
                        "  </lot>\r\n"
                        " </portfolio>\r\n"
                        "</kdr>\r\n");
    ASSERT_EQ(Port_Read(portfolio.get(), path.c_str()), kStatusOk)
        << Status_GetText(kStatusAppError);
    // Set again after the read, so that the mode holds for the evaluation whatever reading the
    // file did to it.
    portfolio->date_mode = kDateModePricing;
    // Port_Read filled the portfolio without going through the model, so the model has to count
    // the identifiers anew.
    model->CountIdentifiers();
    QueryJob job{};
    ASSERT_EQ(Report_PrepareCost(&job, kReportBasis, 0, 0, portfolio.get(), 1), kStatusOk)
        << Status_GetText(kStatusAppError);
    // The result is kept and checked only after the job is freed, because a failing ASSERT leaves
    // the test at once and would skip the release.
    const StatusCode run = Query_Run(&job, nullptr);
    EXPECT_EQ(Query_FreeJob(&job), kStatusOk);
    ASSERT_EQ(run, kStatusOk) << Status_GetText(kStatusAppError);

    model->UpdateRows();
    for (PortLot* lot : List_Items<PortLot>(portfolio->lots)) {
        EXPECT_EQ(lot->price_status_death, kPricePriced) << lot->identifier;
    }
    EXPECT_EQ(model->Summary().death, kPricePriced);
}

TEST_F(CostGrid, TextTypesAndUnknownSecuritiesAsTheEstateCheck) {
    struct Case {
        const char* id;
        int type;
        const char* name;
        const char* cusip;
        int currency;
        int status;
    };
    // T1 and T2 share type and currency, so name and CUSIP alone separate "not priced" from
    // "priced". T4 has a type but no currency in close or record, and T5 has a currency but type
    // 0; either lack is enough for "not evaluated".
    const Case cases[] = {
        {"T1", 16, "Unknown Identifier", "", 0, kPriceNotPriced},
        {"T2", 16, "Cash", "CASH", 0, kPricePriced},
        {"T3", 15, "Painting", "CASH", 0, kPriceUser},
        {"T4", 1, "No data currency", "", 0, kPriceNotEvaluated},
        {"T5", 0, "", "", 1, kPriceNotEvaluated},
    };
    const DateSerial basis = D("01/31/2024");
    std::vector<PortLot*> lots;
    for (const Case& c : cases) {
        lots.push_back(Lot(c.id, basis));
        // Type, name and CUSIP go into the record without a date, the close currency into the one
        // for the basis date. The fetch for identifier and basis date has to bring both together.
        Qsip* info = Record(c.id, 0);
        info->sec_type = c.type;
        Str_Copy(info->name, c.name, sizeof info->name);
        Str_Copy(info->cusip, c.cusip, sizeof info->cusip);
        Record(c.id, basis)->close.currency = c.currency;
    }
    // Added before the only refresh: that refresh stores 01/31/2024 as the latest basis date and
    // must already find the evaluation.
    ASSERT_EQ(History_Add(kReportBasis, basis, 0, basis, portfolio.get()), kStatusOk);
    model->UpdateRows();
    for (size_t i = 0; i < lots.size(); ++i)
        EXPECT_EQ(lots[i]->price_status_death, cases[i].status) << cases[i].id;
}

// The Pricing-Date date is stored only in that mode and only where there is none; the check
// requests the date once per refresh, not once per lot.
TEST_F(CostGrid, PricingDateDateIsRequestedOncePerRefreshAndStored) {
    struct Case {
        const char* name;
        int mode;
        const char* date;
        const char* stored;
    };
    const Case cases[] = {
        {"pricing date, no date", kDateModePricing, "", "04/30/2024"},
        {"pricing date, as-of date kept", kDateModePricing, "01/02/2024", "01/02/2024"},
        {"as-of date mode, no date", kDateModeAsOf, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new model, since DateRequests counts from the model's construction.
        TearDown();
        SetUp();
        portfolio->date_mode = c.mode;
        portfolio->date = D(c.date);
        // The latest date stands second and an undated lot comes third, so taking the first or the
        // last lot's date would fail.
        for (const char* basis : {"01/31/2024", "04/30/2024", "", "02/29/2024"})
            Lot("IBM", D(basis));
        model->UpdateRows();
        EXPECT_EQ(portfolio->date ? Show(portfolio->date) : "", c.stored);
        EXPECT_EQ(model->DateRequests(), 1);
        // The name requests carry the portfolio's date, or today without one.
        ASSERT_FALSE(requests.empty());
        // 06/17/2024 is today on the fixed clock; the as-of case without a date gets it, because
        // NameRequestDate returns 0 there.
        EXPECT_EQ(requests.back(),
                  "IBM-" + Date_Format(*c.stored ? D(c.stored) : D("06/17/2024"), 2));
        // Refreshing a single row asks for the date once more, which makes two.
        model->UpdateLotRow(0);
        EXPECT_EQ(model->DateRequests(), 2);
    }
}

TEST_F(CostGrid, ColumnsKeyboardOrderAndSelectionIgnoreIrs) {
    for (bool irs : {false, true}) {
        SCOPED_TRACE(irs);
        Irs(irs);
        // Indexed by column. Shares (1) jumps over the hidden columns to 4, yet 2 and 3 still lead
        // on to 4; the basis date (4) and the accrual (6) end the row with -1.
        const std::vector<int> next = {1, 4, 3, 4, -1, 6, -1};
        for (int col = 0; col <= 6; ++col) EXPECT_EQ(model->NextColumn(col), next[size_t(col)]);
        EXPECT_EQ(model->RowSelectLastColumn(), 3);
        for (int col : {2, 3, 5, 6}) EXPECT_FALSE(model->ColumnShown(col)) << col;
        EXPECT_TRUE(model->ColumnShown(4));
    }
    // Typing runs 0, 1, 4, next row.
    std::vector<int> visited = {0};
    // Each result is fed back in: 0 gives 1, 1 gives 4, and 4 gives -1, which ends the loop before
    // it is recorded.
    for (int col = 0; (col = Grid_NextColumnCost(col)) != -1;) visited.push_back(col);
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 4}));
    // Entry 5 of Columns() describes cell column 4, so these indexes are not CostCol values.
    EXPECT_EQ(model->Columns()[5].heading, std::string("Pricing Date"));
    EXPECT_EQ(model->Columns()[5].chars, 10);
    EXPECT_EQ(model->Columns()[9].pixels, 20);  // one status icon
    EXPECT_TRUE(model->Profile().one_status);
}

TEST_F(CostGrid, RowFillShowsTheBasisDateAndNoGiftColumns) {
    portfolio->date = D("03/15/2024");
    PortLot* lot = Lot("IBM");
    // The lot gets real gift values, so the empty texts below show that FillRow clears them and
    // not that there was nothing to show.
    lot->gift_accrual = kGiftAccrualInclude;
    Str_Copy(lot->gift_basis, "1500", sizeof lot->gift_basis);
    const GridRowFill fill = model->FillRow(*lot);
    EXPECT_EQ(fill.texts[2], "");
    EXPECT_EQ(fill.texts[3], "");
    EXPECT_EQ(fill.texts[4], "03/15/2024");
    // Filling the row stores the date in the undated lot as well as showing it.
    EXPECT_EQ(Show(lot->basis_date), "03/15/2024");
    // Without a portfolio date and without dated lots: the last trading day before today.
    TearDown();
    SetUp();
    PortLot* undated = Lot("IBM");
    Refresh();
    // Today is Monday 06/17/2024, so the last trading day before it is Friday 06/14. Copy and
    // paste use FallbackBasisDate instead, which takes off one calendar day and gives Sunday
    // 06/16.
    EXPECT_EQ(Show(undated->basis_date), "06/14/2024");
}

TEST_F(CostGrid, TypedBasisDateBecomesTheDefaultOfLaterLots) {
    // This older date competes with the typed one for the default.
    Lot("IBM", D("01/02/2020"));
    Refresh();
    (void)model->FinishEdit(4, 0, "12/31/2023", prompt);
    EXPECT_EQ(Show(model->LotAt(0)->basis_date), "12/31/2023");
    // Row 1 lies just after the only lot, so an identifier typed there creates a new lot, which is
    // then completed with default values.
    const GridEditResult made = model->FinishEdit(0, 1, "AAPL", prompt);
    ASSERT_TRUE(made.accepted);
    PortLot* added = model->LotAt(1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Show(added->basis_date), "12/31/2023");
    EXPECT_STREQ(added->death.shares, "1");
    EXPECT_STREQ(added->irs_value, "0");
    EXPECT_STREQ(added->gift_basis, "") << "no basis value in the cost-basis program";
    // An undated lot filled later takes it too, before the first dated lot's date.
    PortLot* undated = Lot("MSFT");
    Refresh();
    EXPECT_EQ(Show(undated->basis_date), "12/31/2023");
    // Payments and Basis Value store nothing.
    (void)model->FinishEdit(3, 1, "250", prompt);
    (void)model->FinishEdit(2, 1, "Omit", prompt);
    EXPECT_STREQ(added->gift_basis, "");
    // A new lot from the fixture supplies the untouched value for comparison.
    EXPECT_EQ(added->gift_accrual, Lot("X")->gift_accrual);
}

TEST_F(CostGrid, UnreadableTypedDateKeepsTheDatesAndMarksTheCell) {
    PortLot* lot = Lot("IBM", D("01/02/2020"));
    Refresh();
    const DateSerial before = model->DefaultBasisDate();
    (void)model->FinishEdit(4, 0, "13/45/2024", prompt);
    // Month 13 cannot be read: the lot and the default keep their dates, and only the marker in
    // the row fill tells the user.
    EXPECT_EQ(Show(lot->basis_date), "01/02/2020");
    EXPECT_EQ(model->DefaultBasisDate(), before);
    EXPECT_TRUE(model->FillRow(*lot).date_marker);
    (void)model->FinishEdit(4, 0, "2/29/2024", prompt);
    EXPECT_FALSE(model->FillRow(*lot).date_marker);
    // A date pasted over a marked cell, as a row or into the column, takes the mark away too.
    for (int col : {0, 4}) {
        SCOPED_TRACE(col);
        (void)model->FinishEdit(4, 0, "13/45/2024", prompt);
        // The mark is set again in each round, because the paste of the round before removed it.
        ASSERT_TRUE(model->FillRow(*lot).date_marker);
        // Column 0 takes a whole line and column 4 a bare date; these are separate ways into the
        // lot, and both must clear the mark.
        Paste(col == 0 ? "IBM,10,2024-01-31" : "2024-01-31", col, 0);
        EXPECT_EQ(Show(lot->basis_date), "01/31/2024");
        EXPECT_FALSE(model->FillRow(*lot).date_marker);
    }
}

TEST_F(CostGrid, PastedLinesFillIdentifierSharesAndBasisDate) {
    struct Case {
        const char* name;
        bool irs;
        const char* line;
        const char* shares;
        const char* date;
        const char* value;
    };
    // MakePastedLot dates a new lot 06/16/2024, the day before the fixed today, and a line with no
    // date or with "13" in its place ends up with that date. An identifier alone gets one share.
    const Case cases[] = {
        {"three fields", false, "ID,10,2024-01-31", "10", "01/31/2024", ""},
        {"m/d/y date", false, "ID,10,1/31/2024", "10", "01/31/2024", ""},
        {"no date field: yesterday", false, "ID,10", "10", "06/16/2024", ""},
        {"unreadable date: yesterday", false, "ID,10,13", "10", "06/16/2024", ""},
        {"identifier alone", false, "ID", "1", "06/16/2024", ""},
        {"returns with IRS", true, "ID,10,2024-01-31,12.5,3", "10", "01/31/2024", "12.5"},
        {"returns ignored without IRS", false, "ID,10,2024-01-31,12.5,3", "10", "01/31/2024", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // LineColumns reads this setting, which decides whether the fourth and fifth fields have a
        // column to go to.
        Irs(c.irs);
        portfolio->date = D("03/15/2024");  // a portfolio date is no paste fallback here
        Paste(c.line);
        PortLot* lot = model->LotAt(0);
        ASSERT_NE(lot, nullptr);
        EXPECT_STREQ(lot->identifier, "ID");
        EXPECT_STREQ(lot->death.shares, c.shares);
        EXPECT_EQ(Show(lot->basis_date), c.date);
        // Without a pasted return value the text stays empty, unlike the "0" a typed lot gets.
        EXPECT_STREQ(lot->irs_value, c.value);
        EXPECT_TRUE(prompt.events.empty());
    }
}

TEST_F(CostGrid, ColumnPasteTakesSharesAndBasisDatesOnly) {
    for (const char* id : {"A1", "B1", "C1"}) Lot(id, D("01/02/2020"));
    // "13" is no date, so the second lot changes from 01/02/2020 to yesterday instead of keeping
    // its date. Text after a readable date, as in "5/6/2022 later", is ignored.
    Paste("2024-01-31\r\n13\r\n5/6/2022 later\r\n", 4);
    EXPECT_EQ(Show(model->LotAt(0)->basis_date), "01/31/2024");
    EXPECT_EQ(Show(model->LotAt(1)->basis_date), "06/16/2024");
    EXPECT_EQ(Show(model->LotAt(2)->basis_date), "05/06/2022");
    Paste("7\r\n8\r\n", 1);
    EXPECT_STREQ(model->LotAt(1)->death.shares, "8");
    EXPECT_TRUE(prompt.events.empty());
    for (int col : {2, 3, 5, 6}) {
        prompt.events.clear();
        Paste("Include\r\n250\r\n", col);
        // Two lines are pasted but one message is expected: the column is refused as a whole, not
        // line by line.
        ASSERT_EQ(prompt.events.size(), 1u) << col;
        EXPECT_EQ(prompt.events.back(), "BOX You cannot insert data into this column of the grid.");
    }
    EXPECT_EQ(model->LotAt(0)->gift_accrual, Lot("X")->gift_accrual);
    EXPECT_STREQ(model->LotAt(0)->gift_basis, "");
}

TEST_F(CostGrid, SingleValuePastedIntoACell) {
    Lot("A1", D("01/02/2020"));
    // Pasting into the open field returns the text in field_text, without the "X" that a date
    // cannot hold.
    const GridPasteResult date = Paste("01/31/2024X", 4, 0, true);
    EXPECT_TRUE(date.single);
    EXPECT_EQ(date.field_text, "01/31/2024");
    // PasteText answers a lone value for a hidden column with an empty result before the gift grid
    // sees it.
    const GridPasteResult payments = Paste("omit", 2, 0, true);
    EXPECT_FALSE(payments.single);
    EXPECT_EQ(model->LotAt(0)->gift_accrual, Lot("X")->gift_accrual);
    // The date is offered one character at a time together with the text accepted so far, since
    // the check takes both position and field.
    std::string gathered;
    for (char ch : std::string("2024-01-31"))
        if (model->IsPasteCharAllowed(4, ch, int(gathered.size()), gathered)) gathered += ch;
    EXPECT_EQ(gathered, "2024-01-31");
    EXPECT_FALSE(model->IsPasteCharAllowed(2, 'o', 0, ""));
    EXPECT_FALSE(model->IsPasteCharAllowed(3, '1', 0, ""));
    // Only columns 2 and 3 are refused outright; column 5 is not shown either, but follows the
    // gift grid's rule and takes a digit.
    EXPECT_TRUE(model->IsPasteCharAllowed(5, '1', 0, ""));
}

TEST_F(CostGrid, CopyLineCarriesTheBasisDateOrYesterday) {
    // The portfolio date is set to show that Copy does not use it for the undated lot.
    portfolio->date = D("03/15/2024");
    PortLot* lot = Lot("ID", D("01/31/2024"));
    Lot("UNDATED");
    // Row 2 lies past the last lot and gives the empty line at the end.
    EXPECT_EQ(model->CopyRows(0, 2), "ID,100,01/31/2024\r\nUNDATED,100,06/16/2024\r\n\r\n");
    EXPECT_EQ(model->LotAt(1)->basis_date, 0) << "Copy shows the date without storing it";
    Irs(true);
    Str_Copy(lot->irs_value, "12.5", sizeof lot->irs_value);
    // The columns are read at each copy, so switching the setting lengthens the line of a lot that
    // already exists.
    EXPECT_EQ(model->CopyRows(0, 0), "ID,100,01/31/2024,12.5,0\r\n");
}

TEST_F(CostGrid, CopiedBlockPastesBackUnchanged) {
    // The lots cover fractional shares with a return value, a missing date and a plain dated lot.
    ExpectCopiedRowsPasteBack([&] {
        PortLot* a = Lot("IBM", D("01/02/2020"), "250.5");
        Str_Copy(a->irs_value, "12.5", sizeof a->irs_value);
        Lot("AAPL", 0, "10");
        Lot("MSFT", D("12/31/2023"), "3");
    });
}

}  // namespace
