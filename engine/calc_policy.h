// Which variant steps the valuation arithmetic runs for a program: the lot set-up step (how a
// split factor touches the shares and the notes) and whether the close-value step adds the
// income. One row per program kind; Calc_Create copies the running program's row into each
// context, so the steps read the context and never a global.
#pragma once

// How the lot set-up step treats a split factor f (|f|; 0 and non-finite count as 1).
enum class CalcSplitMode : int {
    AdjustShares,         // shares times |f|, noted as a split (estate: Calc_InitLot)
    KeepShares,           // shares as entered, no note (gift: Calc_InitLotGift)
    KeepSharesNotePrice,  // shares as entered, noted as a price adjustment (Calc_InitLotCost)
};

struct CalcPolicy {
    CalcSplitMode split_mode = CalcSplitMode::AdjustShares;
    // The close-value step adds the income by security type (Calc_CloseValue), or leaves the
    // income and its total as they were (Calc_CloseValueGift).
    bool closeAddsIncome = true;
};

// The policy of a program kind (ApplKind): 3 gift, 1 cost basis; every other kind the
// estate program's.
const CalcPolicy& Calc_PolicyFor(int kind);
