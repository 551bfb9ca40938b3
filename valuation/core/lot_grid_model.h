// The portfolio grid's model without widgets: its columns, the row each lot fills (texts and
// colours as data), the row commands, the share sums and the key rules. The grid window
// carries this data into the grid control and its events back; the gift and cost-basis grids
// derive from this model and replace its product hooks (columns, check, fill, next column).
//
// Row r shows the lot numbered r + 1; a row without such a lot is empty.
#pragma once

#include "valuation/core/grid_columns.h"
#include "valuation/core/grid_edit.h"
#include "valuation/core/grid_profile.h"
#include "valuation/core/grid_prompt.h"
#include "valuation/core/lot_check.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct Portfolio;
struct PortLot;

inline constexpr int kGridMinRows = 50;
inline constexpr int kGridMaxRows = 10000;
inline constexpr int kGridColumns = GridCol::kExtraction + 1;  // besides the row heading

// A cell background the fill asks for.
enum class GridShade { kKeep, kFace, kWindow, kMarker };

// What a lot shows in its row.
struct GridRowFill {
    std::string texts[GridCol::kName + 1];  // the columns up to the name
    GridShade name_shade = GridShade::kKeep;
    bool heading_marker = false;     // the row heading: inventory or par warnings
    bool identifier_marker = false;  // the identifier cell: a duplicate
    bool date_marker = false;        // the basis date cell: a typed date broke its rule
};

// What a key does when no cell is being edited.
enum class GridKeyAction {
    kKit,            // the grid control's own handling
    kNothing,        // consumed
    kFocusPrevious,  // Shift+Tab
    kSelectToTop,    // Shift+Home (then also the kit)
    kSelectToLast,   // Shift+End (then also the kit)
    kHome,           // column 0 of row 0 (then also the kit)
    kEnd,            // column 0 of the row after the highest lot (then also the kit)
    kColumnZero,     // column 0 of the current row (then also the kit)
    kBlockUp,        // above the selected block, or the kit without one
    kBlockDown,      // below the selected block, or the kit without one
    kClear,          // Clear the selected rows
    kEdit,           // edit column 0 of the current row, starting with `first`
};
struct GridKeyResult {
    GridKeyAction action = GridKeyAction::kNothing;
    char first = 0;
};

// The result of a share sum.
struct GridShareSum {
    std::string text;     // grouped, plain digits
    int not_numbers = 0;  // texts that were not numbers (counted as 0)
};

// The rows first..last as a list (empty when last < first).
std::vector<int> GridRows_Range(int first, int last);
// The rows of a list in ascending order, each once.
std::vector<int> GridRows_Sorted(std::vector<int> rows);

class LotGridModel : public LotChecker {
public:
    explicit LotGridModel(Portfolio* portfolio) : LotChecker(portfolio) {}

    // The product's columns and status cell.
    virtual const GridProfile& Profile() const;
    // The columns -1 to 9 of the product.
    const std::vector<GridColumnSpec>& Columns() const { return Profile().columns; }
    // Whether a column has its width under the current settings.
    virtual bool ColumnShown(int col) const;
    // The row a lot fills (a product's fill may complete the lot, as with a default date).
    virtual GridRowFill FillRow(PortLot& lot);
    // The rule a marked cell of the lot breaks, for its tool tip ("" when none).
    virtual std::string CellRule(int col, const PortLot& lot) const { return {}; }
    // Forgets what the grid defaulted for the portfolio (a new or opened portfolio).
    virtual void ClearDefaultBasisDate() {}
    // The column after col on Tab or Enter in the row (-1: the next row's column 0).
    virtual int NextColumn(int col) const;
    // The last column a row selection covers: 4 with Input/"IRS", else 2.
    virtual int RowSelectLastColumn() const;

    // Rows clamped to 50..10000.
    static int ClampRows(int requested);

    // The lot of a row, or null.
    PortLot* LotAt(int row) const;
    // The highest lot number (0 without lots).
    int HighestNumber() const;

    // Row commands. Insert before `row`, a StatusCode: a lot numbered `row_count` (the grid's
    // last row) is deleted when ask(number) agrees, else nothing changes and the result is
    // kStatusUserAbort (-4); kStatusBadArgument (-202) without a portfolio.
    int InsertRow(int row, int row_count, const std::function<bool(int number)>& ask);
    // The commands on "the selected rows" take the rows as a list (GridRows_Range makes one of
    // a span): a selection of several blocks leaves the rows between them alone.
    // Removes the lots of the rows and closes each gap.
    void RemoveRows(const std::vector<int>& rows);
    void RemoveRows(int first, int last) { RemoveRows(GridRows_Range(first, last)); }
    // Removes the lots of the rows, the other numbers kept.
    void ClearRows(const std::vector<int>& rows);
    void ClearRows(int first, int last) { ClearRows(GridRows_Range(first, last)); }
    // Swap the lots of row and row - 1 (row + 1); false when at the edge.
    bool MoveRowUp(int row);
    bool MoveRowDown(int row, int row_count);

    // The shares of the lots of the rows added exactly.
    GridShareSum SumShares(const std::vector<int>& rows) const;
    GridShareSum SumShares(int first, int last) const {
        return SumShares(GridRows_Range(first, last));
    }
    GridShareSum SumAllShares() const;

    // The key rule (virtual-key code) without an edit.
    static GridKeyResult KeyRule(int vk, bool shift, bool ctrl);

    // Cell editing (grid_edit_rules.cpp). The edit field's set-up for a cell.
    virtual GridEditSetup EditSetup(int col, int row) const;
    // An edit of a cell ended with text: stores it, creating or removing the row's lot.
    virtual GridEditResult FinishEdit(int col, int row, std::string_view text, GridPrompt& prompt);
    // The calculator's result stored into the row's lot; false without a lot.
    bool StoreCalculated(int col, int row, const std::string& text);

    // The line codec of Copy, Cut and the row paste: the columns of a line's fields in order
    // (identifier and shares, with Input/"IRS" also the return value and accrual), a lot's
    // text of a column as a line carries it, and storing a pasted field.
    virtual std::vector<int> LineColumns() const;
    virtual std::string LineText(const PortLot& lot, int col) const;
    virtual void StoreLineText(PortLot* lot, int col, const std::string& text);
    // The lines of the rows in ascending order, each row once, each line ended by CR LF (an
    // empty line for a row without a lot).
    std::string CopyRows(const std::vector<int>& rows) const;
    std::string CopyRows(int first, int last) const {
        return CopyRows(GridRows_Range(first, last));
    }
    // Cut's second half: the lots of the rows leave the counts and the portfolio.
    void CutRows(const std::vector<int>& rows);
    void CutRows(int first, int last) { CutRows(GridRows_Range(first, last)); }

    // Pasting (grid_paste.cpp). The typing rule of a pasted character: the column, the field
    // gathered so far (pos is its length).
    virtual bool IsPasteCharAllowed(int col, char ch, int pos, std::string_view field) const;
    // Puts the text into lots (or, a single value into the edit field, into the result).
    virtual GridPasteResult PasteText(const GridPasteRequest& request, GridPrompt& prompt);
    // The columns that hold numbers: a paste there reads numbers as people write them.
    virtual bool PastesNumbers(int col) const {
        return col == EstateCol::kShares || col == EstateCol::kReturnValue ||
               col == EstateCol::kReturnAccrual;
    }
    // How a paste into the column reads (GridPaste_ReadShares in a number column, else kOther).
    GridSharesText ReadPastedNumbers(int col, std::string_view text, std::string* plain) const;

protected:
    // A paste's numbers read (the text becomes plain numbers); false, after the warning, for a
    // decimal comma, which pastes nothing.
    bool ReadNumbers(GridPasteRequest* request, GridPrompt& prompt) const;
    // The column paste's start columns (the estate grid: the shares only).
    virtual bool ColumnPasteTakes(int col) const { return col == EstateCol::kShares; }
    // A pasted field of a column after its characters were gathered (not empty), as stored:
    // numbers limited to the cells' range (*limited tells).
    virtual std::string PastedValue(int col, const std::string& gathered, bool* limited) const;
    // The lot a pasted row makes for an empty row.
    virtual PortLot* MakePastedLot(int row) { return MakeLot(row); }
    // A field's characters by the column's typing rule: at most 64, ended by a blank after
    // the first gathered character.
    std::string GatherField(std::string_view raw, int col) const;
    // The row's lot, made (number row + 1, shares "1") and appended when missing; null when
    // memory ran out.
    PortLot* LotForRow(int row);
    // A new lot for a row known to have none.
    PortLot* MakeLot(int row);
    // The identifier of a lot replaced: the counts follow, the name and look-up state go.
    void SetIdentifier(PortLot* lot, const std::string& identifier);

private:
    GridPasteResult PasteColumn(const GridPasteRequest& request, GridPrompt& prompt);
    GridPasteResult PasteRows(const GridPasteRequest& request, char separator, GridPrompt& prompt);

    void ReleaseAndFree(int number);
};

// The information text of a sum: "The sum of %s is %s." with the count of texts that were not
// numbers when there were any.
std::string GridSumMessage(const GridShareSum& sum, bool all);
