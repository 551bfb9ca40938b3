/*
 * Maps grid rows to a portfolio's lots by number alone: row commands renumber, remove and free
 * lots rather than reorder the list. Row lists are first sorted and stripped of repeats, because
 * the membership tests and gap counts rely on binary search. Removing a lot also lowers its
 * identifier's count, which the duplicate marks depend on. Fill, column and key rules only return
 * data for the window to apply, and several of them read the Input settings on each call.
 */
#include "valuation/core/lot_grid_model.h"

#include "engine/decimal.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/numtext.h"
#include "foundation/settings.h"

#include <algorithm>

namespace {

// Virtual-key codes of the grid's keys.
constexpr int kVkBack = 0x08;
constexpr int kVkTab = 0x09;
constexpr int kVkReturn = 0x0D;
// Prior and Next are the Page Up and Page Down keys.
constexpr int kVkPrior = 0x21;
constexpr int kVkNext = 0x22;
constexpr int kVkEnd = 0x23;
constexpr int kVkHome = 0x24;
constexpr int kVkUp = 0x26;
constexpr int kVkDown = 0x28;
constexpr int kVkDelete = 0x2E;

// Indexed by the lot's lookup_state, 0 to 7. A null entry means the lot's own name is shown; the
// \x95 bytes are bullets in the Windows-1252 code page.
const char* const kNameShown[] = {"", "\x95\x95\x95",        nullptr, nullptr, "", "",
                                  "", "[Unknown identifier]"};

}  // namespace

const GridProfile& LotGridModel::Profile() const {
    // Built once and kept for the life of the program, so the references handed out here and by
    // Columns() stay valid.
    static const GridProfile profile = {
        .columns =
            {
                {EstateCol::kRowHeading, "", 5, 0, true},
                {EstateCol::kIdentifier, "Identifier", 12, 0, true},
                {EstateCol::kShares, "Shares / Par", 11, 0, true},
                {EstateCol::kPayments, "Payments", 0, 84, false},
                {EstateCol::kBasisValue, "Basis Value", 11, 0, true},
                {EstateCol::kBasisDate, "Pricing Date", 10, 0, true},
                {EstateCol::kReturnValue, "Return Val.", 11, 0, true},
                {EstateCol::kReturnAccrual, "Return Acc.", 11, 0, true},
                {EstateCol::kName, "Name", 20, 0, true},
                {EstateCol::kStatus, "", 0, 38, true},
                {EstateCol::kExtraction, "", 0, 20, true},
            },
        .lot_columns = {},
    };
    return profile;
}

bool LotGridModel::ColumnShown(int col) const {
    const GridProfile& profile = Profile();
    switch (col) {
        // These three appear only when the product's profile lists them in lot_columns; the list
        // here is empty, so this grid hides them.
        case EstateCol::kPayments:
        case EstateCol::kBasisValue:
        case EstateCol::kBasisDate:
            return std::find(profile.lot_columns.begin(), profile.lot_columns.end(), col) !=
                   profile.lot_columns.end();
        case EstateCol::kReturnValue:
        case EstateCol::kReturnAccrual:
            // Both the product and the user's setting must agree before the return columns show.
            return profile.return_columns && Setting_GetBool("Input", "IRS") != 0;
        case EstateCol::kName:
            return Setting_GetBool("Input", "Show Name") != 0;
        case EstateCol::kStatus:
            return Setting_GetBool("Input", "Show Status") != 0;
        case EstateCol::kExtraction:
            return Port_HasExtraction(portfolio()) != 0;
        default:
            return true;
    }
}

GridRowFill LotGridModel::FillRow(PortLot& lot) {
    GridRowFill fill;
    fill.texts[EstateCol::kIdentifier] = lot.identifier;
    fill.texts[EstateCol::kShares] = lot.death.shares;
    fill.texts[EstateCol::kReturnValue] = lot.irs_value[0] ? lot.irs_value : "0";
    fill.texts[EstateCol::kReturnAccrual] = lot.irs_accrual[0] ? lot.irs_accrual : "0";
    const int state = lot.lookup_state;
    // Guards the table index: a state outside 0 to 7 leaves the name text empty.
    if (state >= 0 && state <= 7)
        fill.texts[EstateCol::kName] = kNameShown[state] ? kNameShown[state] : lot.name;
    if (state >= kLookupIdle && state <= kLookupFromRecord)
        fill.name_shade = GridShade::kFace;
    else if (state == kLookupUnknownIdentifier)
        fill.name_shade = GridShade::kMarker;
    fill.heading_marker = !lot.inventory_warning.empty() || !lot.par_warning.empty();
    fill.identifier_marker = !lot.duplicate.empty();
    return fill;
}

int LotGridModel::NextColumn(int col) const {
    // The estate grid edits the identifier and the shares, and the return columns with IRS.
    if (col == EstateCol::kIdentifier) return EstateCol::kShares;
    // With IRS on, the path runs identifier, shares, return value, return accrual; with it off,
    // the row ends at the shares.
    if (col == EstateCol::kShares && Setting_GetBool("Input", "IRS"))
        return EstateCol::kReturnValue;
    if (col == EstateCol::kReturnValue) return EstateCol::kReturnAccrual;
    return -1;
}

int LotGridModel::RowSelectLastColumn() const {
    return Setting_GetBool("Input", "IRS") ? EstateCol::kBasisDate : EstateCol::kPayments;
}

int LotGridModel::ClampRows(int requested) {
    // For example, 20 becomes 50, 12000 becomes 10000 and 300 stays 300.
    return std::clamp(requested, kGridMinRows, kGridMaxRows);
}

PortLot* LotGridModel::LotAt(int row) const {
    PortLot* lot = nullptr;
    if (!portfolio() || Port_FindLot(portfolio(), row + 1, &lot) != kStatusOk) return nullptr;
    return lot;
}

int LotGridModel::HighestNumber() const {
    int highest = 0;
    if (!portfolio()) return 0;
    // The whole list is scanned because its order need not follow the numbers: moving a row swaps
    // numbers and leaves the list as it was.
    for (const PortLot* lot : List_Items<PortLot>(portfolio()->lots))
        highest = std::max(highest, lot->number);
    return highest;
}

void LotGridModel::ReleaseAndFree(int number) {
    PortLot* lot = nullptr;
    if (Port_FindLot(portfolio(), number, &lot) != kStatusOk) return;
    // The count is lowered first, while the lot that holds the identifier text still exists.
    const_cast<LotGridModel*>(this)->Counts().Release(lot->identifier);
    // The lot is freed only once it has left the list, so the list never keeps a pointer to freed
    // memory.
    if (Port_RemoveLot(portfolio(), number) == kStatusOk) (void)Lot_Destroy(&lot);
}

int LotGridModel::InsertRow(int row, int row_count, const std::function<bool(int)>& ask) {
    if (!portfolio()) return kStatusBadArgument;
    // The last row's lot has to go before the shift, or it would be numbered row_count + 1 and
    // fall outside the grid. A missing ask counts as a refusal, and nothing has changed at that
    // point.
    if (Port_FindLot(portfolio(), row_count, nullptr) == kStatusOk) {
        if (!ask || !ask(row_count)) return kStatusUserAbort;
        ReleaseAndFree(row_count);
    }
    // Inserting at row 2 turns lots 3 and 4 into 4 and 5, while lots 1 and 2 stay; number 3 is
    // then free for the new row.
    for (PortLot* lot : List_Items<PortLot>(portfolio()->lots))
        if (lot->number >= row + 1) ++lot->number;
    return 0;
}

std::vector<int> GridRows_Range(int first, int last) {
    std::vector<int> rows;
    // The test keeps a reversed span from turning into a huge unsigned size; such a span yields an
    // empty list.
    if (last >= first) rows.reserve(size_t(last - first + 1));
    for (int row = first; row <= last; ++row) rows.push_back(row);
    return rows;
}

std::vector<int> GridRows_Sorted(std::vector<int> rows) {
    // Sorting comes first because unique drops only neighbouring repeats: {4, 2, 4} becomes {2,
    // 4}. A repeat left in would make RemoveRows close a gap twice.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void LotGridModel::RemoveRows(const std::vector<int>& list) {
    const std::vector<int> rows = GridRows_Sorted(list);
    if (!portfolio() || rows.empty()) return;
    // Each lot moves down by the number of removed rows above it.
    auto removed_below = [&](int number) {
        // With rows {1, 3} removed, lot 5 sits in row 4 and has two removed rows before it, so it
        // becomes lot 3.
        return int(std::lower_bound(rows.begin(), rows.end(), number - 1) - rows.begin());
    };
    for (PortLot* lot : List_Items<PortLot>(portfolio()->lots))
        if (std::binary_search(rows.begin(), rows.end(), lot->number - 1))
            ReleaseAndFree(lot->number);
    // A separate pass after the removals, since the test above matches rows against the old
    // numbers; renumbering in between would hit the wrong lots.
    for (PortLot* lot : List_Items<PortLot>(portfolio()->lots))
        lot->number -= removed_below(lot->number);
}

void LotGridModel::ClearRows(const std::vector<int>& list) {
    const std::vector<int> rows = GridRows_Sorted(list);
    if (!portfolio() || rows.empty()) return;
    // No renumbering follows, so the cleared rows stay as empty rows.
    for (PortLot* lot : List_Items<PortLot>(portfolio()->lots))
        if (std::binary_search(rows.begin(), rows.end(), lot->number - 1))
            ReleaseAndFree(lot->number);
}

bool LotGridModel::MoveRowUp(int row) {
    if (!portfolio() || row <= 0) return false;
    // Both lots are looked up before either number changes, because LotAt finds by number. For row
    // 3, lot 4 becomes 3 and lot 3 becomes 4; if one row is empty, the other's lot simply moves
    // into it.
    PortLot* here = LotAt(row);
    PortLot* above = LotAt(row - 1);
    if (here) here->number = row;
    if (above) above->number = row + 1;
    return true;
}

bool LotGridModel::MoveRowDown(int row, int row_count) {
    // Row row_count - 1 is the last one and has nothing below it to swap with.
    if (!portfolio() || row < 0 || row >= row_count - 1) return false;
    PortLot* here = LotAt(row);
    PortLot* below = LotAt(row + 1);
    if (here) here->number = row + 2;
    if (below) below->number = row + 1;
    return true;
}

GridShareSum LotGridModel::SumShares(const std::vector<int>& list) const {
    const std::vector<int> rows = GridRows_Sorted(list);
    std::vector<std::string> texts;
    if (portfolio()) {
        for (const PortLot* lot : List_Items<PortLot>(portfolio()->lots))
            if (std::binary_search(rows.begin(), rows.end(), lot->number - 1))
                texts.push_back(lot->death.shares);
    }
    GridShareSum sum;
    std::string plain;
    // A failed sum shows as 0, and a sum that cannot be grouped is shown ungrouped.
    if (!Decimal_SumTexts(texts, &plain, &sum.not_numbers)) plain = "0";
    const char* grouped = Num_GroupText(plain.c_str());
    sum.text = grouped ? grouped : plain;
    return sum;
}

GridShareSum LotGridModel::SumAllShares() const {
    // The span reaches one row past the highest lot, which adds nothing because no lot has that
    // number. Without lots it covers row 0 alone and finds none.
    return SumShares(0, HighestNumber());
}

GridKeyResult LotGridModel::KeyRule(int vk, bool shift, bool ctrl) {
    using A = GridKeyAction;
    // Shift combinations are tried first; those not listed drop to the plain rules below, so
    // Shift+Delete still clears and Shift+Enter still goes to column 0.
    if (shift) {
        switch (vk) {
            case kVkTab:
                return {A::kFocusPrevious};
            case kVkUp:
            case kVkDown:
                return {A::kKit};
            case kVkHome:
                return {A::kSelectToTop};
            case kVkEnd:
                return {A::kSelectToLast};
            // A digit's virtual-key code ignores Shift, so the typed symbol is spelled out here as
            // on a US keyboard.
            case '1':
                return {A::kEdit, '!'};
            case '3':
                return {A::kEdit, '#'};
            case '4':
                return {A::kEdit, '$'};
            default:
                break;
        }
    }
    switch (vk) {
        case kVkHome:
            return {A::kHome};
        case kVkEnd:
            return {A::kEnd};
        case kVkTab:
        case kVkReturn:
            return {A::kColumnZero};
        case kVkUp:
            return {A::kBlockUp};
        case kVkDown:
            return {A::kBlockDown};
        case kVkDelete:
        case kVkBack:
            return {A::kClear};
        case kVkPrior:
        case kVkNext:
            return {A::kKit};
        default:
            break;
    }
    const bool letter_or_digit = (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z');
    // Virtual-key codes of digits and letters equal their ASCII digits and capitals, so the code
    // itself can start the edit; A always arrives as a capital. With Ctrl or Shift held they are
    // consumed without effect.
    if (letter_or_digit && !shift && !ctrl) return {A::kEdit, static_cast<char>(vk)};
    return {A::kNothing};
}

std::string GridSumMessage(const GridShareSum& sum, bool all) {
    std::string text = std::string("The sum of ") +
                       (all ? "all the shares" : "the shares in the selected rows") + " is " +
                       sum.text + ".";
    // The second line appears only when some text was counted as 0, with its wording matched to
    // one or several.
    if (sum.not_numbers > 0)
        text += "\r\n" + std::to_string(sum.not_numbers) +
                (sum.not_numbers == 1 ? " shares text is not a number and counts as 0."
                                      : " shares texts are not numbers and count as 0.");
    return text;
}
