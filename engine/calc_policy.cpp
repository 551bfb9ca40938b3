/*
 * Finds the policy of a program kind by walking a constant table; a kind without a row gets the
 * first row, so the estate entry must stay first for that default to hold.
 */
#include "engine/calc_policy.h"

#include "foundation/appl.h"

namespace {

struct CalcKindRow {
    int kind;
    CalcPolicy policy;
};

constexpr CalcKindRow kCalcTable[] = {
    {.kind = kApplEstate,
     .policy = {.split_mode = CalcSplitMode::AdjustShares, .closeAddsIncome = true}},
    {.kind = kApplGift,
     .policy = {.split_mode = CalcSplitMode::KeepShares, .closeAddsIncome = false}},
    {.kind = kApplBasis,
     .policy = {.split_mode = CalcSplitMode::KeepSharesNotePrice, .closeAddsIncome = false}},
};

}  // namespace

const CalcPolicy& Calc_PolicyFor(int kind) {
    for (const CalcKindRow& row : kCalcTable) {
        if (row.kind == kind) return row.policy;
    }
    return kCalcTable[0].policy;
}
