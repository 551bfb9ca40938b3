// The rules of the lot inventories sheet that need no widgets: the rows of one date kind's
// page (row 0 the inventory, row n its n-th action) with their texts and warning marks, the
// tab mark, the enabled buttons for a selected row and the message of a page whose date is
// missing.
//
// A page reads its rows through Lot_GetInventory until it fails, so an inventory read from a
// file with more actions than Add allows shows them all. Texts are code page 1252.
#pragma once

#include <string>
#include <vector>

#include "engine/portfolio.h"
#include "engine/report_types.h"

// Add stops at this many actions; the Date of Death page counts as one above it (51), so Add
// stays off there.
inline constexpr int kLotPageMaxActions = 50;

struct LotPageRow {
    InventoryEdit edit;  // as Lot_GetInventory read it
    bool marked = false;
};

// Enabled states of Add, Delete, Up and Down.
struct LotPageButtons {
    bool add = false;
    bool del = false;
    bool up = false;
    bool down = false;
};

// The rows of the page of the date kind (0 to 3); empty for a null lot or portfolio.
std::vector<LotPageRow> LotPage_ReadRows(PortLot* lot, const Portfolio* portfolio, ReportType kind);

// Whether row (0 the inventory) breaks a mark rule: on the Alternate Date page an action date
// before T or after D; for actions an acquisition date before T or after D; zero shares with a
// kind that is not a holding kind. T the date of death, D the page date.
bool LotPage_RowMarked(ReportType kind, int row, const InventoryEdit& edit, DateSerial death,
                       DateSerial page_date);

// The list text of a row: a tab, the short action name, the identifier, the shares text and the
// date as mm/dd/yyyy (empty for none), separated by tabs.
std::string LotPage_RowText(const InventoryEdit& edit);

// True when any row is marked.
bool LotPage_TabMarked(const std::vector<LotPageRow>& rows);

// The action count the buttons go by: Lot_CountActions for date kinds 1 to 3, 51 on the Date
// of Death page.
int LotPage_ActionCount(PortLot* lot, ReportType kind);

// Add while count < 50; Delete for row > 0; Up for row > 1; Down for 0 < row < count.
LotPageButtons LotPage_Buttons(int action_count, int row);

// False for the Distribution and Appraisal Date pages of a portfolio without that date.
bool LotPage_HasDate(const Portfolio* portfolio, ReportType kind);
// "You must enter a%s %s before you can edit this inventory." for such a page.
std::string LotPage_MissingDateMessage(ReportType kind);
