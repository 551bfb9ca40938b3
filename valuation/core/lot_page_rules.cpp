/*
 * Builds the rows of a lot's inventory page and decides which are marked and which buttons apply.
 * Reading asks the engine for row after row until it refuses and marks each row as it is read, so
 * the tab test only looks at stored flags. The button rules take the action count and the selected
 * row as plain numbers, and nothing here keeps state between calls.
 */
#include "valuation/core/lot_page_rules.h"

#include "engine/lots.h"
#include "foundation/numtext.h"
#include "foundation/reftables.h"
#include "reports/report_names.h"

#include <cstdlib>

namespace {

// Both ends count as inside, so a date equal to the date of death or the page date is not marked.
bool Outside(DateSerial date, DateSerial death, DateSerial page_date) {
    return date < death || date > page_date;
}

// "0", "0.00", "" and other texts that read as zero.
bool ReadsZero(const char* shares) {
    return std::strtod(shares, nullptr) == 0;
}

}  // namespace

std::vector<LotPageRow> LotPage_ReadRows(PortLot* lot, const Portfolio* portfolio,
                                         ReportType kind) {
    std::vector<LotPageRow> rows;
    if (!lot || !portfolio) return rows;
    DateSerial page_date = 0;
    (void)Port_ReportDate(portfolio, kind, &page_date);
    for (int row = 0;; ++row) {
        LotPageRow r{};
        if (Lot_GetInventory(lot, portfolio, kind, row, &r.edit) != kStatusOk) break;
        r.marked = LotPage_RowMarked(kind, row, r.edit, portfolio->date, page_date);
        rows.push_back(r);
        // The date-of-death inventory has no actions.
        if (kind == kReportDeath) break;
    }
    return rows;
}

bool LotPage_RowMarked(ReportType kind, int row, const InventoryEdit& edit, DateSerial death,
                       DateSerial page_date) {
    // A date of 0 means none and is not held against the range. This test covers row 0 too, while
    // the acquisition date is checked only for actions.
    if (kind == kReportAlternate && edit.date != 0 && Outside(edit.date, death, page_date))
        return true;
    if (row > 0 && edit.acquisition_date != 0 && Outside(edit.acquisition_date, death, page_date))
        return true;
    return ReadsZero(edit.shares) && !Inv_IsHeldKind(edit.kind);
}

std::string LotPage_RowText(const InventoryEdit& edit) {
    return std::string("\t") + Port_ActionName(edit.kind, 0) + "\t" + edit.identifier + "\t" +
           edit.shares + "\t" + Date_Format(edit.date, kDateMmDdYyyy);
}

bool LotPage_TabMarked(const std::vector<LotPageRow>& rows) {
    for (const LotPageRow& row : rows)
        if (row.marked) return true;
    return false;
}

int LotPage_ActionCount(PortLot* lot, ReportType kind) {
    if (kind == kReportDeath) return kLotPageMaxActions + 1;
    return Lot_CountActions(lot, kind);
}

// With 3 actions, row 1 can go down but not up, row 3 up but not down, and row 0 can be neither
// moved nor deleted.
LotPageButtons LotPage_Buttons(int action_count, int row) {
    LotPageButtons b;
    b.add = action_count < kLotPageMaxActions;
    b.del = row > 0;
    b.up = row > 1;
    b.down = row > 0 && row < action_count;
    return b;
}

bool LotPage_HasDate(const Portfolio* portfolio, ReportType kind) {
    if (!portfolio) return false;
    if (kind == kReportDistribution) return portfolio->distribution_date != 0;
    if (kind == kReportAppraisal) return portfolio->appraisal_date != 0;
    return true;
}

std::string LotPage_MissingDateMessage(ReportType kind) {
    return std::string("You must enter a") + (kind == kReportAppraisal ? "n" : "") + " " +
           Report_GetTypeName(kind) + " before you can edit this inventory.";
}
