/*
 * Builds report and export rows one at a time while walking the lots of a portfolio. Each call
 * takes the lot and sub-index from the cursor, lets the builder for the report type value the lot
 * and fill the row, and moves the cursor on. The cursor carries the position and the running
 * Alternate Date sums between calls, so a walk must hand the same one back each time. A builder
 * may leave a row out, and the loop in NextRowWith then goes on to the next. The program kind only
 * selects the rule entry that the valuation arguments start from.
 */
#include "reports/field_rows.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/lot_values.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/numtext.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "reports/exchange_types.h"
#include "reports/field_fill.h"
#include "reports/report_gate.h"

namespace {

// The first entry doubles as the fallback of FieldRow_Rules, so its place matters. The three lot_
// flags take effect only in DeathRow, where they replace the fixed value with the lot's own; the
// other builders use the fixed values as they stand.
constexpr FieldRowRules kRowRules[] = {
    {.kind = kApplEstate,
     .basis_value = -1,
     .basis_note = 1,
     .basis_as_of = 0,
     .payment = kGiftAccrualInclude,
     .lot_basis = false,
     .lot_basis_date = false,
     .lot_payment = false,
     .dates = Report_GetDatesEstate},
    {.kind = kApplGift,
     .basis_value = -1,
     .basis_note = 1,
     .basis_as_of = 0,
     .payment = kGiftAccrualInclude,
     .lot_basis = true,
     .lot_basis_date = true,
     .lot_payment = true,
     .dates = Report_GetDatesGift},
    {.kind = kApplBasis,
     .basis_value = -1,
     .basis_note = 1,
     .basis_as_of = 0,
     .payment = kGiftAccrualInclude,
     .lot_basis = false,
     .lot_basis_date = true,
     .lot_payment = false,
     .dates = Report_GetDatesCost},
};

constexpr int kIdentifierMatch = 8;  // an action holds the lot's security when these agree
// Lifts amounts that binary storage holds just under half a cent: 1.005 is stored slightly low and
// would print as 1.00, but with the nudge prints as 1.01. It also keeps a tiny negative such as
// -1e-12 from printing as -0.00.
constexpr double kNudge = 1e-10;

// Sub-indices of the Alternate Date.
constexpr int kSubFirst = 0;
// Reached only from an income row, which the first row becomes when the inventory names its own
// shares.
constexpr int kSubHeld = 1;
// Action n has sub-index n + 2, so sub-index 3 is the second action. Types 2 and 3 have no held
// row and use n + 1 instead.
constexpr int kSubActions = 2;
constexpr int kSubComparison = kFieldRowComparison;

// One call's state: the request, the lot, and the row being built.
struct Build {
    // The pointers are borrowed. The row belongs to the FieldRowPtr in NextRowWith, and a Build
    // lives for one pass of its loop.
    const FieldRowRequest& request;
    Portfolio* p;
    PortLot* lot;
    FieldRowCursor* cursor;
    FieldRow* row;
    const FieldRowRules& rules;
};

// An empty text means that there is nothing to compare with, which is kept apart from an entered
// amount of zero.
double Comparison(const char* text) {
    return text[0] != '\0' ? Num_FromText(text) : kCalcNoComparison;
}

double DeathShares(const PortLot* lot) {
    return Num_FromText(lot->death.shares);
}

List* Actions(PortLot* lot, ReportType type) {
    return InventoryOf(lot, type).actions;
}

// Null for a negative n or one past the end. The builders rely on this to find out whether another
// action row follows.
PortAction* ActionAt(PortLot* lot, ReportType type, int n) {
    void* data = nullptr;
    if (n < 0 || List_PeekAt(Actions(lot, type), n, &data) != 1) return nullptr;
    return static_cast<PortAction*>(data);
}

// When an action already concerns the lot's own security, the inventory row of types 2 and 3 goes
// without the price factor.
bool HoldsLotSecurity(PortLot* lot, ReportType type) {
    for (PortAction* a : List_Items<PortAction>(Actions(lot, type))) {
        if (std::strncmp(a->identifier, lot->identifier, kIdentifierMatch) == 0) return true;
    }
    return false;
}

// The arguments every row starts from: the program's rules and the request.
LotValueArgs BaseArgs(const Build& b) {
    LotValueArgs a;
    a.basis_value = b.rules.basis_value;
    a.basis_note = b.rules.basis_note;
    a.basis_as_of = b.rules.basis_as_of;
    a.payment = b.rules.payment;
    a.action = "";
    a.convert = b.request.convert;
    return a;
}

// Values through the lot-value module and fills the row from the context; false when no
// context came back.
bool ValueInto(const Build& b, ReportType type, const LotValueArgs& args) {
    LotValue valued;
    if (LotValue_ComputeWith(b.p, b.lot, type, &args, &valued) != kStatusOk || !valued.value) {
        return false;
    }
    // The differences go into the context before the fields are written from it, and the context
    // moves into the row last, because the pointer is empty after the move. When the valuation
    // fails the row simply stays without a context.
    Calc_Differences(valued.value.get());
    if (b.request.fill_fields)
        (void)Field_FillRow(b.row, valued.value.get(), b.request.format_name);
    b.row->context = std::move(valued.value);
    return true;
}

// A row without a context counts as 0, so a failed valuation adds nothing to the cursor's sums.
double RowValue(const FieldRow* row) {
    return row->context ? row->context->value : 0;
}
double RowAccrual(const FieldRow* row) {
    return row->context ? row->context->accrual : 0;
}

// Types 0, 5 and 6: one row per lot. What the program's entry names comes from the lot.
void DeathRow(Build& b) {
    LotValueArgs a = BaseArgs(b);
    // Under the gift rules a gift_basis of "12.5" gives basis_value 12.5, and an empty one gives 0
    // instead of the table's -1. The note flag is then 1 only for the two xlsx formats.
    if (b.rules.lot_basis) {
        a.basis_value = Field_LotBasisValue(b.lot->gift_basis);
        a.basis_note = Field_IsXlsxFormat(b.request.format_name);
    }
    if (b.rules.lot_basis_date) a.basis_as_of = b.lot->basis_date;
    if (b.rules.lot_payment) a.payment = b.lot->gift_accrual;
    a.date = b.request.date1;
    a.has_shares = true;
    a.shares = DeathShares(b.lot);
    a.comparison_accrual = Comparison(b.lot->irs_accrual);
    a.comparison_value = Comparison(b.lot->irs_value);
    (void)ValueInto(b, b.request.type, a);
    // Moves on even when the valuation failed, so that one bad lot cannot hold up the walk.
    ++b.cursor->lot_index;
}

// Type 4: the lot's basis date, the price factor against the date of death in "As-of Date"
// mode.
void BasisRow(Build& b) {
    LotValueArgs a = BaseArgs(b);
    a.has_shares = true;
    a.shares = DeathShares(b.lot);
    a.price_factor = b.p->date_mode == kDateModeAsOf;
    (void)ValueInto(b, kReportBasis, a);
    ++b.cursor->lot_index;
}

// Looks the security up as of date1, although Alternate Date rows are valued at date2.
int SecurityType(const Build& b) {
    QsipPtr record = Qsip_Make();
    if (!record) return kSecTypeNone;
    (void)Qsip_Fetch(record.get(), b.p->securities, b.lot->identifier, b.request.date1);
    return record->sec_type;
}

// Decides whether the lot gets a single row instead of the split into inventory and actions. The
// range test depends on the order of the security type enum: a type inserted between the two ends
// becomes a one-row type. The look-up is skipped when the request already asks for one row per
// lot.
bool AltOneRow(const Build& b) {
    if (b.request.one_per_lot) return true;
    const int t = SecurityType(b);
    return (t >= kSecTypeTreasuryBill && t <= kSecTypeShortTermCd) || t == kSecTypeSavingsNote;
}

// The Alternate Date row of an action (sub-index n + 2); false when there is none.
bool AltActionRow(Build& b, int n, const LotValueArgs& base) {
    PortAction* action = ActionAt(b.lot, kReportAlternate, n);
    if (action == nullptr) return false;
    // An action without a date counts as taking place on date2, both in the valuation and in the
    // text.
    const DateSerial date = action->date != 0 ? action->date : b.request.date2;
    const std::string text = Field_ValuedOnText(action->kind, action->other, date);
    LotValueArgs a = base;
    a.identifier = action->identifier;
    a.has_shares = true;
    a.shares = Num_FromText(action->shares);
    a.date = date;
    a.action = text.c_str();
    a.override = &action->override;
    a.has_acquisition = true;
    a.acquisition_date = action->acquisition_date;
    a.alt_part = LotValueAltPart::kValue;
    (void)ValueInto(b, kReportAlternate, a);
    b.cursor->value_sum += RowValue(b.row);
    // The row is valued for its value part, so its accrual joins the sum only when the action
    // carries a manual override.
    if (action->override.manual) b.cursor->accrual_sum += RowAccrual(b.row);
    return true;
}

// The comparison row that closes a lot with actions in IRS mode.
void AltComparisonRow(Build& b) {
    CalcContext* c = nullptr;
    if (Calc_Create(&c) != kStatusOk) return;
    // The row takes ownership at once, so the early return below leaks nothing; c stays usable as
    // a borrowed pointer.
    b.row->context.reset(c);
    const double irs_accrual = Num_FromText(b.lot->irs_accrual);
    const double irs_value = Num_FromText(b.lot->irs_value);
    c->report_type = kReportAlternate;
    c->comparison_accrual = irs_accrual;
    c->comparison_value = irs_value;
    // Subtracts the entered amounts from what the lot's earlier rows added up to: rows worth 10500
    // against an irs_value of 10000 give a difference of 500. Both differences are stored even
    // when no fields are to be filled.
    c->accrual_difference = b.cursor->accrual_sum - irs_accrual;
    c->value_difference = b.cursor->value_sum - irs_value;
    if (!b.request.fill_fields) return;
    const auto money = [&](int field, double amount) {
        const std::string text = Field_FormatNumber(amount + kNudge, "%.2f", b.row->thousands);
        (void)Field_SetValue(b.row, b.request.format_name, field, 0, text.c_str());
    };
    money(kFieldIrsAccAcc, irs_accrual);
    money(kFieldIrsAccDiff, c->accrual_difference);
    money(kFieldIrsValVal, irs_value);
    money(kFieldIrsValDiff, c->value_difference);
}

// Type 1. Returns false when the row was left out.
bool AlternateRow(Build& b) {
    // Each call builds the row at sub_index and then chooses the next. With inventory shares and
    // two actions the sub-indices run 0 (income), 1 (held value), 2, 3; without inventory shares
    // they run 0, 2, 3. The comparison row follows if the IRS setting is on.
    FieldRowCursor& at = *b.cursor;
    PortLot* lot = b.lot;
    const LotInventory& inventory = lot->alternate;
    LotValueArgs base = BaseArgs(b);
    base.date = b.request.date2;

    if (AltOneRow(b)) {
        LotValueArgs a = base;
        a.has_shares = true;
        a.shares = DeathShares(lot);
        a.price_factor = true;
        a.round_factor = true;
        a.comparison_accrual = Comparison(lot->irs_accrual);
        a.comparison_value = Comparison(lot->irs_value);
        a.alt_part = LotValueAltPart::kTogether;
        (void)ValueInto(b, kReportAlternate, a);
        ++at.lot_index;
        at.sub_index = kSubFirst;
        return true;
    }

    const int s = at.sub_index;
    const bool has_actions = List_Count(inventory.actions) > 0;
    bool income_row = false;
    bool kept = true;
    int next = s + 1;
    // Tested before the rest, since the last branch below would otherwise read this sub-index as
    // an action number.
    if (s == kSubComparison) {
        AltComparisonRow(b);
        ++at.lot_index;
        at.sub_index = kSubFirst;
        return true;
    }
    if (s == kSubFirst) {
        // The sums start afresh with each lot, so they are right only if the lot is entered at
        // sub-index 0.
        at.value_sum = 0;
        at.accrual_sum = 0;
        // Adds the actions on the lot's own security to the inventory and compares the total with
        // the shares at death. With 100 at death, 60 in the inventory and an action of 40 the
        // total agrees; an action of 30 gives 90 and marks the row.
        double shares =
            Num_FromText(inventory.shares[0] != '\0' ? inventory.shares : lot->death.shares);
        bool matched = false;
        for (PortAction* action : List_Items<PortAction>(inventory.actions)) {
            if (std::strncmp(action->identifier, lot->identifier, kIdentifierMatch) != 0) continue;
            shares += Num_FromText(action->shares);
            matched = true;
        }
        if (shares != DeathShares(lot)) b.row->shares_changed = 1;
        LotValueArgs a = base;
        // With actions, one row is not the whole lot, so the comparison is switched off here and
        // left to the closing row.
        a.comparison_accrual = has_actions ? kCalcNoComparison : Comparison(lot->irs_accrual);
        a.comparison_value = has_actions ? kCalcNoComparison : Comparison(lot->irs_value);
        a.has_shares = true;
        next = kSubActions;
        if (inventory.override.manual) {
            a.shares = shares;
            (void)ValueInto(b, kReportAlternate, a);
            at.value_sum += RowValue(b.row);
            at.accrual_sum += RowAccrual(b.row);
        } else if (inventory.shares[0] != '\0') {
            // All shares at death are valued for income only. Just the accrual is summed, because
            // the held row and the action rows supply the value.
            b.row->show_na = 0;
            income_row = true;
            const std::string text = Field_ValuedOnText(kActionHeld, "", b.request.date1);
            a.shares = DeathShares(lot);
            a.action = text.c_str();
            a.alt_part = LotValueAltPart::kIncome;
            (void)ValueInto(b, kReportAlternate, a);
            at.accrual_sum += RowAccrual(b.row);
            // An income row without accrual is left out, but the cursor still moves to the held
            // row, which NextRowWith then builds in the same call.
            kept = RowAccrual(b.row) != 0;
            next = kSubHeld;
        } else {
            a.shares = DeathShares(lot);
            // The factor applies only if no action concerns the lot's own security.
            a.price_factor = !matched;
            a.round_factor = true;
            a.alt_part = LotValueAltPart::kTogether;
            (void)ValueInto(b, kReportAlternate, a);
            at.value_sum += RowValue(b.row);
            at.accrual_sum += RowAccrual(b.row);
        }
    } else if (s == kSubHeld) {
        LotValueArgs a = base;
        a.has_shares = true;
        a.shares = Num_FromText(inventory.shares);
        a.alt_part = LotValueAltPart::kValue;
        (void)ValueInto(b, kReportAlternate, a);
        // Only the value is added; the income row before it has already counted the accrual.
        at.value_sum += RowValue(b.row);
        next = kSubActions;
    } else {
        kept = AltActionRow(b, s - kSubActions, base);
    }

    // Has to come first: next is 1 here, which would ask for action -1, find none and lose the
    // held row.
    if (s == kSubFirst && income_row) {
        at.sub_index = kSubHeld;
    } else if (ActionAt(lot, kReportAlternate, next - kSubActions) != nullptr) {
        at.sub_index = next;
    } else if (has_actions && Setting_GetBool("Input", "IRS")) {
        at.sub_index = kSubComparison;
    } else {
        ++at.lot_index;
        at.sub_index = kSubFirst;
    }
    return kept;
}

// Types 2 and 3: the inventory, then one row per action. Returns false when left out.
bool DatedInventoryRow(Build& b) {
    const ReportType type = b.request.type;
    FieldRowCursor& at = *b.cursor;
    PortLot* lot = b.lot;
    const LotInventory& inventory = InventoryOf(lot, type);
    LotValueArgs a = BaseArgs(b);
    a.date = b.request.date2;
    a.has_shares = true;
    // One row per lot ignores both the inventory shares and the actions and values the shares at
    // death.
    if (b.request.one_per_lot) {
        a.shares = DeathShares(lot);
        a.price_factor = true;
        (void)ValueInto(b, type, a);
        ++at.lot_index;
        at.sub_index = 0;
        return true;
    }
    const int s = at.sub_index;
    bool kept = true;
    std::string text;
    if (s == 0) {
        // Shares entered in the inventory are used as they are. Without them the shares at death
        // stand in, with the price factor unless an action concerns the same security.
        if (inventory.shares[0] != '\0') {
            a.shares = Num_FromText(inventory.shares);
        } else {
            a.shares = DeathShares(lot);
            a.price_factor = !HoldsLotSecurity(lot, type);
        }
        (void)ValueInto(b, type, a);
    } else if (PortAction* action = ActionAt(lot, type, s - 1)) {
        a.date = action->date != 0 ? action->date : b.request.date2;
        text = Field_ValuedOnText(action->kind, action->other, a.date);
        a.identifier = action->identifier;
        a.shares = Num_FromText(action->shares);
        a.action = text.c_str();
        a.override = &action->override;
        (void)ValueInto(b, type, a);
    } else {
        // No action at this sub-index: the row is left out, and the step below still moves the
        // cursor to the next lot.
        kept = false;
    }
    // Sub-index s belongs to action s - 1, so s is already the index of the next action: after the
    // inventory row at 0, action 0 gets sub-index 1.
    if (ActionAt(lot, type, s) != nullptr) {
        at.sub_index = s + 1;
    } else {
        ++at.lot_index;
        at.sub_index = 0;
    }
    return kept;
}

// The lot at the cursor's index. The list carries on from where its last look-up stopped, so a
// walk row by row costs one step a row, not a search from the head.
PortLot* LotAt(Portfolio* p, const FieldRowCursor* cursor) {
    // The cursor counts within whichever list is chosen here, so switching between the two during
    // a walk would shift its position.
    const List* lots = p->report_lots != nullptr ? p->report_lots : p->lots;
    void* lot = nullptr;
    if (cursor->lot_index < 0 || List_PeekAt(lots, cursor->lot_index, &lot) != 1) return nullptr;
    return static_cast<PortLot*>(lot);
}

}  // namespace

// An unknown kind gets the estate rules, so the reference is valid for any input.
const FieldRowRules& FieldRow_Rules(int kind) {
    for (const FieldRowRules& rules : kRowRules) {
        if (rules.kind == kind) return rules;
    }
    return kRowRules[0];
}

// Releases a row handed out by the Field_NextRow functions. The caller's pointer is cleared, so a
// second call deletes null and does nothing.
StatusCode Field_FreeRow(FieldRow** row) {
    if (row == nullptr) return kStatusOk;
    delete *row;  // the context goes with it
    *row = nullptr;
    return kStatusOk;
}

int Field_IsXlsxFormat(const char* format_name) {
    if (format_name == nullptr) return 0;
    return std::strcmp(format_name, Export_GetTypeName(kExportXlsx)) == 0 ||
           std::strcmp(format_name, Export_GetTypeName(kExportXlsxSimple)) == 0;
}

double Field_LotBasisValue(const char* text) {
    if (text == nullptr || text[0] == '\0') return 0;
    // Created once and kept for the life of the process. Reading in the "C" locale makes the point
    // the decimal sign whatever locale the program runs in.
    static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    if (c_locale == locale_t{}) return 0;
    char* end = nullptr;
    const double value = strtod_l(text, &end, c_locale);
    // The whole text must be a finite number: "12.5" gives 12.5, while "1,200", "12.5 " and "inf"
    // give 0.
    return end != text && *end == '\0' && std::isfinite(value) ? value : 0;
}

namespace {

StatusCode NextRowWith(const FieldRowRules& rules, FieldRow** out, const FieldRowRequest& request,
                       Portfolio* p, FieldRowCursor* cursor, int* lot_number) {
    if (out == nullptr || p == nullptr || cursor == nullptr) return kStatusBadArgument;
    if (request.type < kReportDeath || request.type > kReportDeathClose) {
        return kStatusBadArgument;
    }
    // Repeats only for rows left out. This ends because builders move the cursor even then, and
    // the dropped row is freed at the end of each pass.
    for (;;) {
        PortLot* lot = LotAt(p, cursor);
        // Running past the last lot also ends here, with the same status as a bad argument and
        // *out untouched.
        if (lot == nullptr) return kStatusBadArgument;
        // Set only on a lot's first row; later rows leave the caller's number alone. An unnumbered
        // lot at index 4 is reported as 5.
        if (lot_number != nullptr && cursor->sub_index == 0) {
            *lot_number = lot->number != 0 ? lot->number : cursor->lot_index + 1;
        }
        FieldRowPtr row(new (std::nothrow) FieldRow);
        if (!row) return kStatusNoMemory;
        // Both are set before the builder runs: money texts read the thousands flag, and the
        // builder advances the cursor, after which the row's own sub-index would be lost.
        row->thousands = request.thousands;
        row->sub_index = cursor->sub_index;
        Build b{request, p, lot, cursor, row.get(), rules};
        bool kept = true;
        switch (request.type) {
            case kReportDeath:
            case kReportGift:
            case kReportDeathClose:
                DeathRow(b);
                break;
            case kReportAlternate:
                kept = AlternateRow(b);
                break;
            case kReportDistribution:
            case kReportAppraisal:
                kept = DatedInventoryRow(b);
                break;
            case kReportBasis:
                BasisRow(b);
                break;
            default:
                return kStatusBadArgument;
        }
        if (kept) {
            *out = row.release();
            return kStatusOk;
        }
    }
}

}  // namespace

StatusCode Field_NextRow(FieldRow** out, const FieldRowRequest& request, Portfolio* p,
                         FieldRowCursor* cursor, int* lot_number) {
    return NextRowWith(FieldRow_Rules(Appl_GetKind()), out, request, p, cursor, lot_number);
}

// Applies the gift rules whatever kind of program is running, as Field_NextRowCost does with the
// basis rules.
StatusCode Field_NextRowGift(FieldRow** out, const FieldRowRequest& request, Portfolio* p,
                             FieldRowCursor* cursor, int* lot_number) {
    return NextRowWith(FieldRow_Rules(kApplGift), out, request, p, cursor, lot_number);
}

StatusCode Field_NextRowCost(FieldRow** out, const FieldRowRequest& request, Portfolio* p,
                             FieldRowCursor* cursor, int* lot_number) {
    return NextRowWith(FieldRow_Rules(kApplBasis), out, request, p, cursor, lot_number);
}
