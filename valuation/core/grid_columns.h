// The lot grid's columns by name. Every program's grid numbers them alike (the row heading -1,
// the lot columns 0 to 9), but its lot columns 2 to 4 hold what the program needs, so each grid
// profile has its own names: EstateCol (tolvane32, the base model's), GiftCol (brismel32,
// gift/core/gift_grid_model.h) and CostCol (quorrin32, basis/core/cost_grid_model.h). Each is a
// namespace of int constants, as the grid control addresses cells by int.
#pragma once

// The columns every profile holds alike.
namespace GridCol {
enum : int {
    kRowHeading = -1,  // the lot number, marked by inventory or par warnings
    kIdentifier = 0,
    kShares = 1,  // shares or par
    kReturnValue = 5,
    kReturnAccrual = 6,
    kName = 7,        // the security name
    kStatus = 8,      // the price status icons
    kExtraction = 9,  // shown for an extracted portfolio
};
}  // namespace GridCol

// The estate grid: its lot columns never have widths, but the base model edits and stores them
// for the programs that show them.
namespace EstateCol {
using namespace GridCol;
enum : int {
    kPayments = 2,
    kBasisValue = 3,  // the lot's gift basis
    kBasisDate = 4,   // the lot's basis date, headed "Pricing Date"
};
}  // namespace EstateCol
