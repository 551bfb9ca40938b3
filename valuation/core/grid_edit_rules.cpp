/*
 * Carries a cell edit from the first key to the stored lot, and turns rows into lines of text for
 * the clipboard. EditSetup supplies the field's starting text, GridEdit_TypedChar judges each
 * character, and FinishEdit checks the result and creates, changes or removes the lot. Row r
 * stands for the lot numbered r + 1, and FinishEdit keeps a lot only while it has an identifier.
 * Identifier changes here go through SetIdentifier, which keeps the shared identifier counts in
 * step with the lots.
 */
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/shortcuts.h"
#include "foundation/appl.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "valuation/core/lot_grid_model.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

bool IsAlnum(char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) != 0;
}

bool IsNumberColumn(int col) {
    return col == EstateCol::kShares || col == EstateCol::kBasisValue ||
           col == EstateCol::kReturnValue || col == EstateCol::kReturnAccrual;
}

// An identifier field that holds no digit and no special prefix looks like a ticker.
bool LooksLikeTicker(std::string_view field) {
    // An empty field would pass too, but GridEdit_TypedChar has dealt with that case before it
    // asks.
    return field.find_first_of("0123456789#$!") == std::string_view::npos;
}

}  // namespace

GridCharAction GridEdit_TypedChar(int col, std::string_view field, int sel_start, char ch) {
    using A = GridCharAction;
    if (col == EstateCol::kIdentifier) {
        // A special prefix may only stand at the front, so the start of the selection decides, not
        // whether the field is empty.
        if (ch == '!' || ch == '#' || ch == '$') return sel_start == 0 ? A::kAccept : A::kRefuse;
        // In an empty field punctuation is refused here without the ticker message, as there is no
        // text yet to judge.
        if (field.empty()) return IsAlnum(ch) ? A::kAccept : A::kRefuse;
        // After "ABC" a "." brings the ticker message; after "12A" it is just dropped, because the
        // digit rules out a ticker.
        if (ch == '\'' || ch == '.' || ch == '/')
            return LooksLikeTicker(field) ? A::kTickerMessage : A::kRefuse;
        return IsAlnum(ch) ? A::kAccept : A::kRefuse;
    }
    if (IsNumberColumn(col)) {
        // At the front a minus is the number's sign. Later it means subtraction, so "100" followed
        // by "-" opens the calculator. A plus opens it in either place.
        if (ch == '-') return sel_start == 0 ? A::kAccept : A::kCalculator;
        if (ch == '(' || ch == ')' || ch == '*' || ch == '+' || ch == '/') return A::kCalculator;
    }
    return A::kAccept;
}

// The text must be exactly as long as the caret position, so a caret inside a longer text does not
// advance. Letters are checked as capitals, whatever case was typed.
bool GridEdit_AdvanceAfter(std::string_view text, int caret) {
    const std::string upper = Str_ToUpper(std::string(text).c_str());
    if (caret == 7 && upper.size() == 7) return Sedol_IsValid(upper.c_str()) == kStatusOk;
    if (caret == 9 && upper.size() == 9) return Cusip_IsValid(upper.c_str()) == kStatusOk;
    return false;
}

std::string GridEdit_TickerMessage() {
    return Str_Format(
        "%s does not support the use of tickers to enter preferred shares. Please use the "
        "CUSIP.",
        Str_OrEmpty(Appl_GetProductName()).c_str());
}

// ---- the model's editing ----------------------------------------------------------------

GridEditSetup LotGridModel::EditSetup(int col, int row) const {
    const PortLot* lot = LotAt(row);
    GridEditSetup setup;
    auto real = [&](const char* text, const char* fallback) {
        setup.kind = GridEditSetup::kReal;
        setup.text = lot ? text : fallback;
        setup.max_length = kGridNumberLength;
        setup.default_text = fallback;
    };
    switch (col) {
        case EstateCol::kIdentifier:
            setup.kind = GridEditSetup::kText;
            setup.text = lot ? lot->identifier : "";
            setup.max_length = kGridIdentifierLength;
            break;
        case EstateCol::kShares:
            // The arguments are evaluated before the lambda runs, so the lot must be tested here
            // as well as inside it.
            real(lot ? lot->death.shares : "", "1");
            break;
        case EstateCol::kBasisValue:
            real(lot ? lot->gift_basis : "", "0");
            break;
        case EstateCol::kBasisDate:
            setup.kind = GridEditSetup::kDate;
            setup.date = lot ? lot->basis_date : 0;
            break;
        case EstateCol::kReturnValue:
            real(lot ? lot->irs_value : "", "0");
            break;
        case EstateCol::kReturnAccrual:
            real(lot ? lot->irs_accrual : "", "0");
            break;
        default:
            break;
    }
    return setup;
}

// Can return null: MakeLot fails without a portfolio, or when the lot cannot be created or
// appended.
PortLot* LotGridModel::LotForRow(int row) {
    if (PortLot* lot = LotAt(row)) return lot;
    return MakeLot(row);
}

// Call this only for a row that has no lot, since nothing here looks for an existing one with the
// same number.
PortLot* LotGridModel::MakeLot(int row) {
    if (!portfolio()) return nullptr;
    PortLot* lot = nullptr;
    if (Lot_Create(&lot) != kStatusOk) return nullptr;
    lot->number = row + 1;
    Str_Copy(lot->death.shares, "1", sizeof lot->death.shares);
    // The row is known to have no lot: Port_AddLot's search for the number is not needed (a
    // paste of 10,000 rows would make 50 million comparisons).
    if (List_Append(portfolio()->lots, lot) != 1) {
        (void)Lot_Destroy(&lot);
        return nullptr;
    }
    return lot;
}

void LotGridModel::SetIdentifier(PortLot* lot, const std::string& identifier) {
    // The old identifier must be released before the copy overwrites it. The new one is added from
    // the lot's field and not from the argument, so that a later release names the very text that
    // was counted, even if the copy shortened it.
    Counts().Release(lot->identifier);
    Str_Copy(lot->identifier, identifier.c_str(), sizeof lot->identifier);
    Counts().Add(lot->identifier);
    // The name and the look-up state belonged to the old identifier.
    lot->name[0] = '\0';
    lot->lookup_state = kLookupIdle;
}

bool LotGridModel::StoreCalculated(int col, int row, const std::string& text) {
    PortLot* lot = LotAt(row);
    if (!lot || !IsNumberColumn(col)) return false;
    // The test above leaves four columns, so the last branch can only be the accrual.
    char* target = col == EstateCol::kShares        ? lot->death.shares
                   : col == EstateCol::kBasisValue  ? lot->gift_basis
                   : col == EstateCol::kReturnValue ? lot->irs_value
                                                    : lot->irs_accrual;
    Str_Copy(target, text.c_str(), sizeof lot->death.shares);
    return true;
}

// The steps depend on their order: check and complete the identifier, find or make the lot, store
// the value, remove the lot if it has no identifier, fill empty fields, and only then warn about a
// new identifier. The early returns leave accepted true except where an identifier is refused.
GridEditResult LotGridModel::FinishEdit(int col, int row, std::string_view typed,
                                        GridPrompt& prompt) {
    GridEditResult result;
    PortLot* lot = LotAt(row);
    std::string text(typed);
    if (col == EstateCol::kIdentifier) {
        text = Ident_Normalize(text.c_str());
        // Leaving a lot's identifier as it was changes nothing: a stored option symbol need
        // not pass the typed identifiers' checks.
        if (lot && text == lot->identifier) return result;
        // An option symbol reaches the field only by a paste; it is stored whole.
        const bool refused = !text.empty() && OccSymbol_IsValid(text.c_str()) != kStatusOk &&
                             (text.size() > size_t(kGridIdentifierLength) ||
                              Ident_Validate(text.c_str()) != kStatusOk);
        if (refused) {
            // The lot and its identifier stay; the grid empties the field (or shows the lot's
            // identifier again) for the user to type it anew.
            prompt.Bell(Setting_GetInt("Input", "Bad Cusip Bell"));
            if (Setting_GetBool("Input", "Bad Cusip Dialog"))
                prompt.Box(GridBoxKind::kError,
                           "You have entered an incorrect identifier. Please check it and try "
                           "again.");
            result.accepted = false;
            return result;
        }
        // Port_AddCheckDigit works in place on a character array, so the text goes through a
        // buffer of the lot field's full length.
        char buffer[kPortIdentifierMax + 1];
        Str_Copy(buffer, text.c_str(), sizeof buffer);
        Port_AddCheckDigit(buffer, 0);
        text = buffer;
    }
    // Only an identifier makes a lot; an empty row keeps no shares or values alone.
    if (!lot && (col != EstateCol::kIdentifier || text.empty())) return result;
    if (!lot) lot = LotForRow(row);
    // No lot could be made, so there is nowhere to store the text and the edit ends without a
    // change.
    if (!lot) return result;
    bool changed_identifier = false;
    switch (col) {
        case EstateCol::kIdentifier:
            // Compared again because the check digit step may have turned the text into the
            // identifier the lot already has. If two lots share the old identifier, 2 - 1 leaves
            // one, whose duplicate mark must go, so all rows are checked again. If three share it,
            // the remaining two are still duplicates.
            if (text != lot->identifier) {
                // The old identifier's duplicate marks go with it.
                if (lot->identifier[0] && Counts().Get(lot->identifier) - 1 < 2)
                    result.recheck_all = true;
                // Must come after the count test above, because it releases the old identifier and
                // so lowers that count.
                SetIdentifier(lot, text);
                lot->extraction = kExtractionNone;
                changed_identifier = true;
            }
            break;
        case EstateCol::kShares:
            // Shares changed by hand are no longer the extracted ones, so the lot loses its
            // extraction state; retyping the same number keeps it.
            if (text != lot->death.shares) lot->extraction = kExtractionNone;
            Str_Copy(lot->death.shares, text.c_str(), sizeof lot->death.shares);
            break;
        case EstateCol::kReturnValue:
            Str_Copy(lot->irs_value, text.c_str(), sizeof lot->irs_value);
            break;
        case EstateCol::kReturnAccrual:
            Str_Copy(lot->irs_accrual, text.c_str(), sizeof lot->irs_accrual);
            break;
        default:
            break;
    }
    // Reached when the identifier was emptied, and also when another column of a lot without an
    // identifier was edited. SetIdentifier has by then released an emptied identifier from the
    // counts.
    if (!lot->identifier[0]) {
        const int number = lot->number;
        // The lot is destroyed only once it has left the list; otherwise the list would keep a
        // pointer to freed memory.
        if (Port_RemoveLot(portfolio(), number) == kStatusOk) (void)Lot_Destroy(&lot);
        result.removed = true;
        return result;
    }
    // The same defaults that EditSetup offers, so a cleared number cell does not stay empty.
    if (!lot->death.shares[0]) Str_Copy(lot->death.shares, "1", sizeof lot->death.shares);
    if (!lot->irs_value[0]) Str_Copy(lot->irs_value, "0", sizeof lot->irs_value);
    if (!lot->irs_accrual[0]) Str_Copy(lot->irs_accrual, "0", sizeof lot->irs_accrual);
    // The warnings below concern a new identifier only and do not sound again for edits of shares
    // or values.
    if (!changed_identifier) return result;
    // One other lot with the same identifier is enough: the walk stops there, so the bell is asked
    // for once, and every row is checked again so that the partner gets its mark too.
    for (const PortLot* other : List_Items<PortLot>(portfolio()->lots)) {
        if (other != lot && std::strncmp(other->identifier, lot->identifier, 20) == 0) {
            prompt.Bell(Setting_GetInt("Input", "Duplicate Cusip Bell"));
            result.recheck_all = true;
            break;
        }
    }
    // kStatusOk means here that the identifier is a reserved one. It is still stored; the user is
    // only told.
    if (Cusip_IsUserReserved(lot->identifier) == kStatusOk) {
        prompt.Bell(Setting_GetInt("Input", "User Cusip Bell"));
        if (Setting_GetBool("Input", "User Cusip Dialog"))
            prompt.Box(GridBoxKind::kInformation,
                       Str_Format("\"%s\" is a User-Reserved CUSIP. %s may not be able to price "
                                  "it.",
                                  lot->identifier, Str_OrEmpty(Appl_GetProductName()).c_str()));
        result.to_shares = true;
    }
    return result;
}

// ---- the line codec -----------------------------------------------------------------------

std::vector<int> LotGridModel::LineColumns() const {
    using namespace EstateCol;
    if (Setting_GetBool("Input", "IRS"))
        return {kIdentifier, kShares, kReturnValue, kReturnAccrual};
    return {kIdentifier, kShares};
}

std::string LotGridModel::LineText(const PortLot& lot, int col) const {
    switch (col) {
        case EstateCol::kIdentifier:
            return lot.identifier;
        case EstateCol::kShares:
            return lot.death.shares;
        case EstateCol::kReturnValue:
            // An empty amount is written as "0", so its field in the line is never blank.
            return lot.irs_value[0] ? lot.irs_value : "0";
        case EstateCol::kReturnAccrual:
            return lot.irs_accrual[0] ? lot.irs_accrual : "0";
        default:
            return {};
    }
}

// Stores the text as given, without the checks, defaults and warnings of FinishEdit; those are
// left to the caller.
void LotGridModel::StoreLineText(PortLot* lot, int col, const std::string& text) {
    switch (col) {
        case EstateCol::kIdentifier:
            SetIdentifier(lot, text);
            break;
        case EstateCol::kShares:
            Str_Copy(lot->death.shares, text.c_str(), sizeof lot->death.shares);
            break;
        case EstateCol::kReturnValue:
            Str_Copy(lot->irs_value, text.c_str(), sizeof lot->irs_value);
            break;
        case EstateCol::kReturnAccrual:
            Str_Copy(lot->irs_accrual, text.c_str(), sizeof lot->irs_accrual);
            break;
        default:
            break;
    }
}

std::string LotGridModel::CopyRows(const std::vector<int>& list) const {
    // The order matters twice: the lines come out from top to bottom whatever order the rows were
    // selected in, and the binary search below needs sorted rows.
    const std::vector<int> rows = GridRows_Sorted(list);
    std::unordered_map<int, const PortLot*> by_number;
    // One walk over the lots gathers those wanted, instead of a search through the list for each
    // row. Lot number 5 is looked up as row 4.
    if (portfolio())
        for (const PortLot* lot : List_Items<PortLot>(portfolio()->lots))
            if (std::binary_search(rows.begin(), rows.end(), lot->number - 1))
                by_number[lot->number] = lot;
    const std::vector<int> columns = LineColumns();
    std::string text;
    for (int row : rows) {
        const auto found = by_number.find(row + 1);
        if (found != by_number.end()) {
            for (size_t i = 0; i < columns.size(); ++i) {
                if (i) text += ',';
                text += LineText(*found->second, columns[i]);
            }
        }
        // A row without a lot still gives an empty line, so the copied rows keep their distance
        // from one another.
        text += "\r\n";
    }
    return text;
}

// Only clears the rows. Their text must be fetched with CopyRows beforehand, as it cannot be read
// from them afterwards.
void LotGridModel::CutRows(const std::vector<int>& rows) {
    ClearRows(rows);
}
