/*
 * Answers from constant tables which stored report types a program lists and which sibling a
 * listed type belongs to.
 */
#include "reports/stored_reports.h"

#include "foundation/appl.h"

namespace {

constexpr int kEstateList[] = {0, 1, 2, 3, -1};
constexpr int kVariantList[] = {0, 1, 2, 3, 4, 5, 6, -1};

struct Refusal {
    int kind;
    int type;
    const char* program;
};

// A pair without a row is opened by the program itself: gift has no row for 5, basis none for 4.
constexpr Refusal kRefusals[] = {
    {kApplEstate, 4, "Quorrin"}, {kApplEstate, 5, "Brismel"},

    {kApplGift, 0, "Tolvane"},   {kApplGift, 1, "Tolvane"},   {kApplGift, 2, "Tolvane"},
    {kApplGift, 4, "Quorrin"},

    {kApplBasis, 0, "Tolvane"},  {kApplBasis, 1, "Tolvane"},  {kApplBasis, 2, "Tolvane"},
    {kApplBasis, 3, "Tolvane"},  {kApplBasis, 5, "Brismel"},
};

bool IsVariant(int kind) {
    return kind == kApplGift || kind == kApplBasis;
}

}  // namespace

const int* Report_ListTypes(int kind) {
    return IsVariant(kind) ? kVariantList : kEstateList;
}

const char* Report_RefusedBy(int kind, int type) {
    // Unknown kinds use the estate rows, matching the list they get.
    const int row_kind = IsVariant(kind) ? kind : kApplEstate;
    for (const Refusal& refusal : kRefusals) {
        if (refusal.kind == row_kind && refusal.type == type) return refusal.program;
    }
    return nullptr;
}
