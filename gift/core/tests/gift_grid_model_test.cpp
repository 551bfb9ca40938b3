// brismel32's grid rules without widgets, on a fixed clock: the default basis date, typed
// values, the gift line of Copy and the row paste, the keyboard's columns and the one status.
#include "gift/core/gift_grid_model.h"

#include "gift/core/tests/dated_grid_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dated_grid::D;
using dated_grid::Show;

class GiftGrid : public dated_grid::Fixture<GiftGridModel> {
protected:
    GiftGrid() : Fixture(kApplGift, "Brismel") {}
};

// The order of the default: the grid's default, the first dated lot in list order, the date of
// gift, the last trading day before today; the walk leaves the list's cursor where it was.
TEST_F(GiftGrid, DefaultBasisDateChainAndTheCursorComesBack) {
    struct Case {
        const char* name;
        const char* gift_date;
        std::vector<const char*> lots;  // "" for an undated lot
        const char* preset_default;
        const char* dates;
        int walks;
    };
    const Case cases[] = {
        {"date of gift", "03/15/2024", {"", "", ""}, "", "03/15/2024 03/15/2024 03/15/2024", 1},
        {"first dated lot",
         "03/15/2024",
         {"", "01/02/2020", "", "05/05/2021"},
         "",
         "01/02/2020 01/02/2020 01/02/2020 05/05/2021",
         1},
        {"last trading day", "", {"", ""}, "", "06/14/2024 06/14/2024", 1},
        {"the grid's default",
         "03/15/2024",
         {"", "01/02/2020"},
         "12/31/2023",
         "12/31/2023 01/02/2020",
         0},
        {"every lot dated", "", {"01/02/2020", "02/03/2021"}, "", "01/02/2020 02/03/2021", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        portfolio->date = D(c.gift_date);
        for (size_t i = 0; i < c.lots.size(); ++i)
            Lot(("L" + std::to_string(i + 1)).c_str(), D(c.lots[i]));
        if (*c.preset_default) {
            // A typed basis date sets the default.
            PortLot* dated = List_Items<PortLot>(portfolio->lots).back();
            const DateSerial kept = dated->basis_date;
            (void)model->FinishEdit(4, dated->number - 1, c.preset_default, prompt);
            dated->basis_date = kept;
        }
        // A caller's walk stands on the second lot while the rows fill.
        ASSERT_EQ(List_Seek(portfolio->lots, 1), 1);
        Refresh();
        EXPECT_EQ(List_GetIndex(portfolio->lots), 1);
        EXPECT_EQ(Dates(), c.dates);
        EXPECT_EQ(model->DefaultWalks(), c.walks);
    }
}

TEST_F(GiftGrid, ClearingTheDefaultMakesTheNextFillFindItAgain) {
    portfolio->date = D("03/15/2024");
    PortLot* lot = Lot("IBM");
    Refresh();
    EXPECT_EQ(Show(model->DefaultBasisDate()), "03/15/2024");
    model->ClearDefaultBasisDate();
    EXPECT_EQ(model->DefaultBasisDate(), 0);
    portfolio->date = D("04/01/2024");
    lot->basis_date = 0;
    Refresh();
    EXPECT_EQ(Show(lot->basis_date), "04/01/2024");
}

TEST_F(GiftGrid, TypedBasisDateBecomesTheDefaultOfLaterLots) {
    portfolio->date = D("03/15/2024");
    Lot("IBM");
    Refresh();
    (void)model->FinishEdit(4, 0, "12/31/2023", prompt);
    EXPECT_EQ(Show(List_Items<PortLot>(portfolio->lots)[0]->basis_date), "12/31/2023");
    // A lot typed into the next row.
    const GridEditResult made = model->FinishEdit(0, 1, "AAPL", prompt);
    ASSERT_TRUE(made.accepted);
    PortLot* added = model->LotAt(1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Show(added->basis_date), "12/31/2023");
    EXPECT_STREQ(added->gift_basis, "0");
    EXPECT_STREQ(added->death.shares, "1");
    // The empty mask gives the lot the current default.
    added->basis_date = D("01/01/2001");
    (void)model->FinishEdit(4, 1, "__/__/____", prompt);
    EXPECT_EQ(Show(added->basis_date), "12/31/2023");
}

TEST_F(GiftGrid, EmptiedDateWithoutADefaultWaitsForTheNextFill) {
    PortLot* lot = Lot("IBM", D("05/05/2021"));
    (void)model->FinishEdit(4, 0, "__/__/____", prompt);
    EXPECT_EQ(lot->basis_date, 0);
    Refresh();
    EXPECT_EQ(Show(lot->basis_date), "06/14/2024");  // no date of gift, no dated lot
}

TEST_F(GiftGrid, UnreadableTypedDateKeepsTheDatesAndMarksTheCell) {
    portfolio->date = D("03/15/2024");
    PortLot* lot = Lot("IBM", D("01/02/2020"));
    Lot("MSFT");
    Refresh();
    const DateSerial before = model->DefaultBasisDate();
    for (const char* typed : {"13/45/2024", "02/30/2024", "__/__/2024"}) {
        SCOPED_TRACE(typed);
        (void)model->FinishEdit(4, 0, typed, prompt);
        EXPECT_EQ(Show(lot->basis_date), "01/02/2020");
        EXPECT_EQ(model->DefaultBasisDate(), before);
        EXPECT_TRUE(model->FillRow(*lot).date_marker);
        EXPECT_EQ(model->CellRule(4, *lot), kGiftUnreadableDate);
        EXPECT_FALSE(model->FillRow(*model->LotAt(1)).date_marker);
    }
    (void)model->FinishEdit(4, 0, "2/29/2024", prompt);
    EXPECT_EQ(Show(lot->basis_date), "02/29/2024");
    EXPECT_FALSE(model->FillRow(*lot).date_marker);
    EXPECT_EQ(model->CellRule(4, *lot), "");
    // A date pasted over a marked cell takes the mark away too.
    (void)model->FinishEdit(4, 0, "13/45/2024", prompt);
    ASSERT_TRUE(model->FillRow(*lot).date_marker);
    Paste("IBM,10,omit,0,2024-01-31", 0, 0);
    EXPECT_EQ(Show(lot->basis_date), "01/31/2024");
    EXPECT_FALSE(model->FillRow(*lot).date_marker);
}

// A month and day typed without a year take the date field's year on the clock's Monday,
// 06/17/2024: this year, or the last for a day still to come; a day outside its month stays
// unreadable.
TEST_F(GiftGrid, TypedDateWithoutAYearTakesTheDateFieldsYear) {
    PortLot* lot = Lot("IBM", D("01/02/2020"));
    Refresh();
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"03/14/____", "03/14/2024"}, {"06/17/____", "06/17/2024"}, {"06/18/____", "06/18/2023"},
        {"12/25/____", "12/25/2023"}, {"02/29/____", "02/29/2024"}, {"02/30/____", "unreadable"},
        {"03/14/00__", "03/14/2000"}, {"03/14/2019", "03/14/2019"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        lot->basis_date = D("01/02/2020");
        lot->basis_date_unreadable = false;
        (void)model->FinishEdit(4, 0, c.typed, prompt);
        if (std::string(c.stored) == "unreadable") {
            EXPECT_TRUE(lot->basis_date_unreadable);
            EXPECT_EQ(Show(lot->basis_date), "01/02/2020");
        } else {
            EXPECT_FALSE(lot->basis_date_unreadable);
            EXPECT_EQ(Show(lot->basis_date), c.stored);
        }
    }
}

// The mark of an unreadable typed date belongs to the lot: it moves with the lot's row and
// goes when the lot is cut, so a lot pasted into the row (perhaps at the freed lot's address)
// starts unmarked.
TEST_F(GiftGrid, UnreadableDateMarkStaysWithItsLotAcrossMovesAndCuts) {
    portfolio->date = D("03/15/2024");
    PortLot* marked = Lot("IBM", D("01/02/2020"));
    Lot("MSFT");
    Refresh();
    (void)model->FinishEdit(4, 0, "13/45/2024", prompt);
    ASSERT_TRUE(model->FillRow(*marked).date_marker);
    ASSERT_TRUE(model->MoveRowDown(0, 50));
    EXPECT_TRUE(model->FillRow(*model->LotAt(1)).date_marker) << "the moved lot keeps its mark";
    EXPECT_FALSE(model->FillRow(*model->LotAt(0)).date_marker);
    const std::string copied = model->CopyRows(1, 1);
    model->CutRows(1, 1);
    ASSERT_EQ(model->LotAt(1), nullptr);
    Paste(copied, 0, 1);
    ASSERT_NE(model->LotAt(1), nullptr);
    EXPECT_FALSE(model->FillRow(*model->LotAt(1)).date_marker);
    EXPECT_EQ(model->CellRule(4, *model->LotAt(1)), "");
}

TEST_F(GiftGrid, TypedPaymentsAndBasisValue) {
    PortLot* lot = Lot("IBM");
    const std::pair<const char*, int> choices[] = {
        {"Include", 1}, {"Omit", 2}, {"Default", 0}, {"include", 0}, {"Omit ", 0}};
    for (const auto& [text, choice] : choices) {
        lot->gift_accrual = 1;
        (void)model->FinishEdit(2, 0, text, prompt);
        EXPECT_EQ(lot->gift_accrual, choice) << text;
    }
    (void)model->FinishEdit(3, 0, "1500", prompt);
    EXPECT_STREQ(lot->gift_basis, "1500");
    // No lot in the row: the column stores nothing.
    (void)model->FinishEdit(3, 5, "10", prompt);
    EXPECT_EQ(model->LotAt(5), nullptr);
}

TEST_F(GiftGrid, NextColumnAndRowSelectionFollowIrs) {
    struct Case {
        bool irs;
        std::vector<int> next;  // of columns 0 to 6
        int last;
    };
    const Case cases[] = {
        {false, {1, 2, 3, 4, -1, -1, -1}, 3},
        {true, {1, 2, 3, 4, 5, 6, -1}, 5},
    };
    for (const Case& c : cases) {
        Irs(c.irs);
        for (int col = 0; col <= 6; ++col)
            EXPECT_EQ(model->NextColumn(col), c.next[size_t(col)]) << col << " irs " << c.irs;
        EXPECT_EQ(model->RowSelectLastColumn(), c.last);
        EXPECT_EQ(model->ColumnShown(5), c.irs);
    }
    // The Put/Call look-up moves on from the shares to Payments.
    EXPECT_EQ(model->NextColumn(1), 2);
    for (int col : {2, 3, 4}) EXPECT_TRUE(model->ColumnShown(col));
    EXPECT_EQ(model->Columns()[5].heading, std::string("Basis Date"));
    EXPECT_EQ(model->Columns()[9].pixels, 20);  // one status icon
    EXPECT_TRUE(model->Profile().one_status);
}

TEST_F(GiftGrid, PastedRowsFillTheGiftColumns) {
    struct Case {
        const char* name;
        const char* gift_date;
        const char* line;
        const char* shares;
        int choice;
        const char* basis;
        const char* date;
    };
    const Case cases[] = {
        {"five fields", "03/15/2024", "IBM,10,omit,250.5,2024-01-31", "10", 2, "250.5",
         "01/31/2024"},
        {"m/d/y date", "03/15/2024", "IBM,10,Include,0,1/31/2024", "10", 1, "0", "01/31/2024"},
        {"unreadable date, date of gift", "03/15/2024", "IBM,10,x,7,13", "10", 0, "7",
         "03/15/2024"},
        {"unreadable date, yesterday", "", "IBM,10,o,7,13", "10", 2, "7", "06/16/2024"},
        {"empty date field", "03/15/2024", "IBM,10,i,7,", "10", 1, "7", "03/15/2024"},
        {"identifier alone", "", "IBM", "1", 0, "0", "06/16/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_EQ(Setting_SetString("Calc", "Payment Column", "Omit"), 1);
        portfolio->date = D(c.gift_date);
        Paste(c.line);
        PortLot* lot = model->LotAt(0);
        ASSERT_NE(lot, nullptr);
        EXPECT_STREQ(lot->identifier, "IBM");
        EXPECT_STREQ(lot->death.shares, c.shares);
        EXPECT_EQ(lot->gift_accrual, c.choice);
        EXPECT_STREQ(lot->gift_basis, c.basis);
        EXPECT_EQ(Show(lot->basis_date), c.date);
    }
}

TEST_F(GiftGrid, PastedTickerLineFillsFiveColumns) {
    portfolio->date = D("03/15/2024");
    Paste("X,10,omit,250.5,2024-01-31");
    Refresh();
    EXPECT_EQ(model->CopyRows(0, 0), "X,10,Omit,250.5,01/31/2024\r\n");
}

TEST_F(GiftGrid, EmptyPastedDateFieldKeepsTheLotsDate) {
    PortLot* lot = Lot("IBM", D("01/02/2020"));
    Paste("IBM,10,omit,250.5,\r\n");
    EXPECT_EQ(Show(lot->basis_date), "01/02/2020");
    EXPECT_STREQ(lot->gift_basis, "250.5");
}

TEST_F(GiftGrid, ColumnPasteTakesColumnsOneToFour) {
    portfolio->date = D("03/15/2024");
    for (const char* id : {"A1", "B1", "C1"}) Lot(id);
    Paste("Include\r\nDog\r\nomit\r\n", 2);
    EXPECT_EQ(model->LotAt(0)->gift_accrual, 1);
    EXPECT_EQ(model->LotAt(1)->gift_accrual, 0);
    EXPECT_EQ(model->LotAt(2)->gift_accrual, 2);
    Paste("2024-01-31\r\n13\r\n5/6/2022 later\r\n", 4);
    EXPECT_EQ(Dates(), "01/31/2024 03/15/2024 05/06/2022");
    Paste("1500\r\n2,500\r\n", 3);
    EXPECT_STREQ(model->LotAt(0)->gift_basis, "1500");
    EXPECT_STREQ(model->LotAt(1)->gift_basis, "2500");
    // The Basis Value is a number column: a decimal comma is refused, nothing changes.
    Paste("7\r\n2,5\r\n", 3);
    EXPECT_EQ(prompt.events.back(), std::string("BOX ") + kPasteWrongColumn);
    EXPECT_STREQ(model->LotAt(0)->gift_basis, "1500");
    Paste("1\r\n2\r\n", 5);
    EXPECT_EQ(prompt.events.back(), std::string("BOX ") + kPasteWrongColumn);
}

// The Payments cell opens no edit field: a single word pasted into it chooses at once.
TEST_F(GiftGrid, ASingleWordPastedIntoPaymentsChooses) {
    Lot("A1");
    GridPasteRequest request;
    request.text = "omit\r\n";
    request.col = 2;
    request.into_field = true;
    request.row_count = 50;
    const GridPasteResult result = model->PasteText(request, prompt);
    EXPECT_FALSE(result.single) << "no edit field to fill";
    EXPECT_EQ(model->LotAt(0)->gift_accrual, kGiftAccrualOmit);
}

TEST_F(GiftGrid, PasteCharacterRules) {
    struct Case {
        int col;
        const char* raw;
        const char* gathered;
    };
    const Case cases[] = {
        {2, "INCLUDE", "INCLUDE"},
        {2, "Omitted", "Omit"},
        {2, "dxf", "d"},
        {3, "$1,500.25", "1500.25"},
        {4, "2024-01-31", "2024-01-31"},
        {4, "01/31/2024X9", "01/31/2024"},
        {1, "123456789012", "12345678901"},
    };
    for (const Case& c : cases) {
        std::string out;
        for (char ch : std::string(c.raw))
            if (model->IsPasteCharAllowed(c.col, ch, int(out.size()), out)) out += ch;
        EXPECT_EQ(out, c.gathered) << c.col << " " << c.raw;
    }
    EXPECT_FALSE(model->IsPasteCharAllowed(7, 'A', 0, ""));
}

TEST_F(GiftGrid, CopyLineOfAnUndatedLot) {
    portfolio->date = D("06/30/2024");
    PortLot* lot = Lot("ID");
    lot->gift_accrual = kGiftAccrualInclude;
    EXPECT_EQ(model->CopyRows(0, 1), "ID,100,Include,0,06/30/2024\r\n\r\n");
    EXPECT_EQ(lot->basis_date, 0);  // Copy shows the date without storing it
    Irs(true);
    EXPECT_EQ(model->CopyRows(0, 0), "ID,100,Include,0,06/30/2024,0,0\r\n");
    portfolio->date = 0;
    Irs(false);
    EXPECT_EQ(model->CopyRows(0, 0), "ID,100,Include,0,06/16/2024\r\n");
}

TEST_F(GiftGrid, CopiedBlockPastesBackUnchanged) {
    ExpectCopiedRowsPasteBack([&] {
        portfolio->date = D("03/15/2024");
        PortLot* a = Lot("IBM", D("01/02/2020"), "250.5");
        a->gift_accrual = 2;
        Str_Copy(a->gift_basis, "1500", sizeof a->gift_basis);
        Str_Copy(a->irs_value, "12.5", sizeof a->irs_value);
        Lot("AAPL", 0, "10");
        PortLot* c = Lot("MSFT", D("12/31/2023"), "3");
        c->gift_accrual = 1;
    });
}

TEST_F(GiftGrid, OneStatusForTheDateOfGift) {
    portfolio->date = D("03/15/2024");
    PortLot* lot = Lot("IBM");
    model->UpdateRows();
    EXPECT_EQ(lot->price_status_death, kPriceNotEvaluated);
    EXPECT_EQ(lot->price_status_alternate, kPriceNone);
    EXPECT_TRUE(lot->inventory_warning.empty());
    EXPECT_EQ(model->Summary().death, kPriceNotEvaluated);
    EXPECT_EQ(model->Summary().alternate, kPriceNone);
    (void)Port_RemoveLot(portfolio.get(), 1);
    (void)Lot_Destroy(&lot);
    model->SummarizeLots();
    EXPECT_EQ(model->Summary().death, kPriceNone);  // no lots: the status cell draws nothing
}

}  // namespace
