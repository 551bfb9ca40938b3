// The grid's rules without widgets: rows, row commands, sums, the key rules and the fill.
#include "valuation/core/tests/grid_fixture.h"

#include <gtest/gtest.h>

namespace {

// Runs the grid model's rules without a window. The row command tests start with ten lots, L1 to
// L10, and compare Numbers(), which lists them as number:identifier; a row without a lot is simply
// a missing number. Commands take rows counted from 0 while lot numbers begin at 1, so row 2 holds
// lot 3. Commands that drop a lot must also lower its identifier count. The other tests cover the
// sums, key rules, fill and column choice, for which no UpdateRows is needed.
TEST(GridRows, RequestedCountsClampTo50And10000) {
    EXPECT_EQ(LotGridModel::ClampRows(10), 50);
    EXPECT_EQ(LotGridModel::ClampRows(1000), 1000);
    EXPECT_EQ(LotGridModel::ClampRows(20000), 10000);
}

class GridRowCommands : public GridRules {
protected:
    void SetUp() override {
        // The base comes first, because Lot needs what it sets up.
        GridRules::SetUp();
        for (int i = 1; i <= 10; ++i) Lot(("L" + std::to_string(i)).c_str());
    }
};

TEST_F(GridRowCommands, RemoveClosesTheGapClearKeepsNumbers) {
    // Rows 2 to 4 are the lots 3 to 5. The three numbers close up, so L6 moves from 6 to 3.
    model->RemoveRows(2, 4);
    EXPECT_EQ(Numbers(), "1:L1 2:L2 3:L6 4:L7 5:L8 6:L9 7:L10");
    EXPECT_EQ(model->Counts().Get("L3"), 0);
}

TEST_F(GridRowCommands, ClearLeavesTheOtherNumbers) {
    model->ClearRows(2, 4);
    EXPECT_EQ(Numbers(), "1:L1 2:L2 6:L6 7:L7 8:L8 9:L9 10:L10");
    EXPECT_EQ(model->Counts().Get("L4"), 0);
    // Lots outside the cleared range keep their count as well as their number.
    EXPECT_EQ(model->Counts().Get("L6"), 1);
}

TEST_F(GridRowCommands, InsertShiftsTheRowsBelow) {
    int asked = 0;
    // Number 3 becomes free and L3 moves to 4. The callback is asked only if a lot would fall off
    // the end, and with 50 rows none does.
    EXPECT_EQ(model->InsertRow(2, 50, [&](int) { return ++asked, true; }), 0);
    EXPECT_EQ(asked, 0);  // the last row was free
    EXPECT_EQ(Numbers(), "1:L1 2:L2 4:L3 5:L4 6:L5 7:L6 8:L7 9:L8 10:L9 11:L10");
}

TEST_F(GridRowCommands, InsertIntoAFullGridAsksAndNoChangesNothing) {
    const std::string before = Numbers();
    int asked_for = 0;
    // All ten rows are taken, so lot 10 would be lost and its number is passed to the callback.
    // The refusal returns -4 before any lot has moved.
    EXPECT_EQ(model->InsertRow(0, 10, [&](int number) { return asked_for = number, false; }), -4);
    EXPECT_EQ(asked_for, 10);
    EXPECT_EQ(Numbers(), before);
    EXPECT_EQ(model->InsertRow(0, 10, [](int) { return true; }), 0);
    EXPECT_EQ(Numbers(), "2:L1 3:L2 4:L3 5:L4 6:L5 7:L6 8:L7 9:L8 10:L9");
    // Agreeing drops the last lot, and its identifier must leave the counts too.
    EXPECT_EQ(model->Counts().Get("L10"), 0);
}

TEST_F(GridRowCommands, MoveUpAndDownSwapWithEmptyRowsAndStopAtTheEdges) {
    EXPECT_FALSE(model->MoveRowUp(0));
    EXPECT_TRUE(model->MoveRowUp(1));
    EXPECT_EQ(Numbers().substr(0, 11), "1:L2 2:L1 3");
    EXPECT_TRUE(model->MoveRowDown(9, 50));  // into the empty row 11
    EXPECT_NE(Numbers().find(" 9:L9 11:L10"), std::string::npos) << Numbers();
    // Row 49 is the last of 50, so there is nowhere to go.
    EXPECT_FALSE(model->MoveRowDown(49, 50));
}

TEST_F(GridRules, SumsAddExactlyAndCountTextsThatAreNotNumbers) {
    Lot("A", "0.1");
    Lot("B", "0.2");
    Lot("C", "");
    GridShareSum all = model->SumAllShares();
    // Added as binary doubles, 0.1 and 0.2 would show a tail behind 0.3, so the sum has to be
    // exact in decimals.
    EXPECT_EQ(all.text, "0.3");
    EXPECT_EQ(GridSumMessage(all, true), "The sum of all the shares is 0.3.");
    Lot("D", "1234567.5");
    Lot("E", "X1");
    // Rows 3 and 4 are the lots D and E; "X1" adds 0 and is counted.
    GridShareSum some = model->SumShares(3, 4);
    EXPECT_EQ(some.text, "1,234,567.5");
    EXPECT_EQ(some.not_numbers, 1);
    EXPECT_EQ(GridSumMessage(some, false),
              "The sum of the shares in the selected rows is 1,234,567.5.\r\n"
              "1 shares text is not a number and counts as 0.");
}

TEST(GridKeyRules, KeysWithoutAnEdit) {
    using A = GridKeyAction;
    struct Case {
        int vk;
        bool shift;
        A action;
        char first;
    };
    // The last field is the character that starts the edit. Shift with 3 gives '#', not '3', while
    // Shift with 5 or a letter does nothing.
    const Case cases[] = {
        {0x09, true, A::kFocusPrevious, 0}, {0x26, true, A::kKit, 0},
        {0x24, true, A::kSelectToTop, 0},   {0x23, true, A::kSelectToLast, 0},
        {0x24, false, A::kHome, 0},         {0x23, false, A::kEnd, 0},
        {0x09, false, A::kColumnZero, 0},   {0x0D, false, A::kColumnZero, 0},
        {0x26, false, A::kBlockUp, 0},      {0x28, false, A::kBlockDown, 0},
        {0x2E, false, A::kClear, 0},        {0x08, false, A::kClear, 0},
        {'A', false, A::kEdit, 'A'},        {'7', false, A::kEdit, '7'},
        {'3', true, A::kEdit, '#'},         {'1', true, A::kEdit, '!'},
        {'4', true, A::kEdit, '$'},         {'5', true, A::kNothing, 0},
        {'A', true, A::kNothing, 0},        {0x21, false, A::kKit, 0},
        {0x22, false, A::kKit, 0},          {0x70, false, A::kNothing, 0},
    };
    for (const Case& c : cases) {
        const GridKeyResult r = LotGridModel::KeyRule(c.vk, c.shift, false);
        EXPECT_EQ(r.action, c.action) << c.vk << " shift " << c.shift;
        EXPECT_EQ(r.first, c.first) << c.vk;
    }
}

TEST_F(GridRules, FillShowsTheLotAndItsMarks) {
    PortLot* lot = Lot("IBM", "250");
    // Set by hand, so the fill is tested apart from the check that normally writes these texts.
    lot->duplicate = "Identifier appears multiple times.";
    lot->par_warning = "x";
    GridRowFill fill = model->FillRow(*lot);
    EXPECT_EQ(fill.texts[0], "IBM");
    EXPECT_EQ(fill.texts[1], "250");
    EXPECT_EQ(fill.texts[5], "0");
    EXPECT_EQ(fill.texts[6], "0");
    EXPECT_TRUE(fill.heading_marker);
    EXPECT_TRUE(fill.identifier_marker);
    EXPECT_EQ(fill.name_shade, GridShade::kFace);
    lot->lookup_state = kLookupFailed;
    EXPECT_EQ(model->FillRow(*lot).name_shade, GridShade::kKeep);
}

TEST_F(GridRules, ColumnsFollowTheOptions) {
    ASSERT_EQ(Setting_SetBool("Input", "IRS", 0), 1);
    ASSERT_EQ(Setting_SetBool("Input", "Show Name", 1), 1);
    ASSERT_EQ(Setting_SetBool("Input", "Show Status", 0), 1);
    EXPECT_FALSE(model->ColumnShown(2));
    EXPECT_FALSE(model->ColumnShown(5));
    EXPECT_TRUE(model->ColumnShown(7));
    EXPECT_FALSE(model->ColumnShown(8));
    EXPECT_FALSE(model->ColumnShown(9));
    // Column 9 follows the lots and not an option: one lot with an extraction state brings it up.
    Lot("A")->extraction = kExtractionPending;
    EXPECT_TRUE(model->ColumnShown(9));
    ASSERT_EQ(Setting_SetBool("Input", "IRS", 1), 1);
    EXPECT_TRUE(model->ColumnShown(6));
    EXPECT_EQ(model->RowSelectLastColumn(), 4);
}

}  // namespace
