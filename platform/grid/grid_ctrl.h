// GridCtrl: a spreadsheet-like grid that paints only the cells in view.
//
// One QAbstractScrollArea holds the whole grid: a heading row (-1), a row-heading column (-1)
// and up to 10,000 rows of one height over columns of pixel widths (0 hides a column). Cells
// are sparse: a cell stores only the properties that differ from its column's default, so a
// grid of 10,000 rows costs what its filled cells cost and creates no widget per cell.
//
// The grid steers nothing itself that its owner may want to decide: every event ends in a
// virtual notification (OnCellClick, OnKey, OnEditStart, ...), and the owner moves the current
// cell, the selection and the edit field through the operations below. Texts are Windows-1252.
#pragma once

#include "platform/ui/commands.h"
#include "platform/ui/control.h"
#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAbstractScrollArea;
class QPainter;
class QTimer;

namespace plat {

class GridCtrl;
class GridView;
class MaskedEditCtl;

// Alignment flags of a cell's text.
constexpr int kGridAlignLeft = 0x01;
constexpr int kGridAlignRight = 0x02;
constexpr int kGridAlignCenter = 0x04;
constexpr int kGridAlignVCenter = 0x10;

// Cell option: a cell type's button shows only in the current cell.
constexpr int kGridCellTypeButtonCurrentOnly = 512;

// Border flags of a cell: thin lines drawn in the shadow colour.
constexpr int kGridBorderLeft = 0x01;
constexpr int kGridBorderRight = 0x02;
constexpr int kGridBorderBottom = 0x04;

// Key flags of the selection handler's calls.
constexpr int kGridKeyShift = 0x01;
constexpr int kGridKeyCtrl = 0x02;

// A cell type's notification of a chosen drop-list item (OnCellTypeNotify's msg).
constexpr int kGridNotifyDropSelected = 1;

// The properties of a cell; a property counts only when its flag is in `set`.
struct GridCell {
    enum : unsigned {
        kText = 1u << 0,
        kLabel = 1u << 1,
        kFont = 1u << 2,
        kTextColor = 1u << 3,
        kBackColor = 1u << 4,
        kSelTextColor = 1u << 5,
        kSelBackColor = 1u << 6,
        kAlign = 1u << 7,
        kCellType = 1u << 8,
        kOptions = 1u << 9,
        kBorder = 1u << 10,
    };
    unsigned set = 0;
    std::string text;
    std::string label;  // a drop list's choices, separated by "\n"
    QFont font;
    ColorRef text_color = kDefaultColor;
    ColorRef back_color = kDefaultColor;
    ColorRef sel_text_color = kDefaultColor;
    ColorRef sel_back_color = kDefaultColor;
    int align = kGridAlignLeft | kGridAlignVCenter;
    int cell_type = 0;  // 0: plain text
    int options = 0;
    int border = 0;

    void SetText(std::string_view value) { text = std::string(value), set |= kText; }
    void SetLabel(std::string_view value) { label = std::string(value), set |= kLabel; }
    void SetFont(const QFont& value) { font = value, set |= kFont; }
    void SetTextColor(ColorRef value) { text_color = value, set |= kTextColor; }
    void SetBackColor(ColorRef value) { back_color = value, set |= kBackColor; }
    void SetSelTextColor(ColorRef value) { sel_text_color = value, set |= kSelTextColor; }
    void SetSelBackColor(ColorRef value) { sel_back_color = value, set |= kSelBackColor; }
    void SetAlign(int value) { align = value, set |= kAlign; }
    void SetCellType(int value) { cell_type = value, set |= kCellType; }
    void SetOptions(int value) { options = value, set |= kOptions; }
    void SetBorder(int value) { border = value, set |= kBorder; }
    // Takes every property that other has set.
    void Overlay(const GridCell& other);
};

// How a cell is being drawn.
struct GridDrawState {
    bool current = false;   // the current cell
    bool selected = false;  // in a selected block or the highlighted current row
    bool heading = false;   // in the heading row or the row-heading column
};

// A cell type draws its cells and may take their clicks, keys and focus loss. Registered with
// GridCtrl::AddCellType, which owns nothing: the caller keeps the object alive.
class GridCellType {
public:
    virtual ~GridCellType() = default;
    virtual const char* Name() const { return "Text"; }
    // Draws the cell; the default draws the background and the text.
    virtual void Draw(GridCtrl& grid, QPainter& painter, const QRect& rect, int col, int row,
                      const GridCell& cell, const GridDrawState& state);
    // Button press (down) or release in the cell, at a point in grid coordinates; true
    // consumes it.
    virtual bool OnLClicked(GridCtrl& grid, int col, int row, bool down, const QPoint& point) {
        return false;
    }
    // Mouse moved with the left button held over the cell.
    virtual void OnMouseMove(GridCtrl& grid, int col, int row, const QPoint& point) {}
    // A key (virtual-key code) or a typed character in the current cell; true consumes it.
    virtual bool OnKeyDown(GridCtrl& grid, int col, int row, int vk) { return false; }
    virtual bool OnCharDown(GridCtrl& grid, int col, int row, char ch) { return false; }
    // The current cell moves away from this cell, or the grid loses the focus.
    virtual void OnKillFocus(GridCtrl& grid, int col, int row) {}
    // The width the cell's contents want.
    virtual int BestWidth(GridCtrl& grid, int col, int row, const GridCell& cell);

    // The plain drawing: background, then the text inside rect by the cell's alignment.
    static void DrawText(GridCtrl& grid, QPainter& painter, const QRect& rect, const GridCell& cell,
                         const GridDrawState& state);
};

// A block of selected cells, corners included.
struct GridBlock {
    int col1, row1, col2, row2;
    bool Contains(int col, int row) const;
};

// A run of selected rows, first <= last.
struct GridRowSpan {
    int first, last;
};

// The selection of blocks, with the rules for starting and extending them by the mouse;
// replace it (GridCtrl::SetMultiSelect) for other rules.
class GridMultiSelect {
public:
    explicit GridMultiSelect(GridCtrl* grid) : grid_(grid) {}
    virtual ~GridMultiSelect() = default;

    // A button press at the cell: Shift extends the last block, Ctrl adds a block, otherwise
    // the selection becomes this one cell's block.
    virtual void StartBlock(int col, int row, int key_flags);
    // The pointer moved with the button held: the last block stretches to the cell.
    virtual void DragBlock(int col, int row, int key_flags);

    void ClearAll();
    void AddBlock(int col, int row);    // a new one-cell block
    void ExtendLast(int col, int row);  // the last block's far corner moves
    bool IsSelected(int col, int row) const;
    bool Any() const { return !blocks_.empty(); }
    const std::vector<GridBlock>& Blocks() const { return blocks_; }
    // The row the last block started at (-1 with none).
    int AnchorRow() const { return blocks_.empty() ? -1 : blocks_.back().row1; }

protected:
    GridCtrl* grid() const { return grid_; }

private:
    GridCtrl* grid_;
    std::vector<GridBlock> blocks_;
};

class GridCtrl {
public:
    GridCtrl();
    virtual ~GridCtrl();
    GridCtrl(const GridCtrl&) = delete;
    GridCtrl& operator=(const GridCtrl&) = delete;

    // Creates the window as a child of parent (null: top level); id is its control id.
    void Create(QWidget* parent, int id);
    QWidget* widget() const;
    Wnd Window() const { return Wnd(widget()); }

    // Size and shape.
    void SetNumberCols(int count);
    int GetNumberCols() const { return int(col_widths_.size()) - 1; }
    void SetNumberRows(int count);
    int GetNumberRows() const { return int(rows_.size()); }
    void SetColWidth(int col, int width);
    int GetColWidth(int col) const;
    void SetRowHeight(int height);
    int GetRowHeight() const { return row_height_; }
    void SetHeadingHeight(int height);
    int GetHeadingHeight() const { return heading_height_; }
    // The vertical scroll bar's width.
    int ScrollBarWidth() const;

    // Cells: row -1 is the heading row, col -1 the row-heading column. A column default
    // applies to every data row of the column (not to the heading row).
    GridCell& ColumnDefault(int col);
    // The cell's own properties (created empty when missing); nothing valid outside the grid.
    GridCell* EditCell(int col, int row);
    // The properties in force: the column default under the cell's own.
    GridCell GetCell(int col, int row) const;
    // Removes the cell's own properties (the column default shows again).
    void ClearCell(int col, int row);
    void SetCellText(int col, int row, std::string_view text);
    std::string QuickGetText(int col, int row) const;
    void SetCellBackColor(int col, int row, ColorRef color);
    // Removes the data rows' own properties of every column (the row headings stay).
    void ClearAllRows();

    // Cell types: the index to put in GridCell::cell_type (0 is the plain text).
    int AddCellType(GridCellType* type);
    GridCellType* CellTypeOf(int index) const;

    // Current cell and scrolling.
    // Moves the current cell (clamped) after OnCanMove agrees; false when it refused.
    bool GotoCell(int col, int row);
    int GetCurrentCol() const { return cur_col_; }
    int GetCurrentRow() const { return cur_row_; }
    int GetTopRow() const;
    void SetTopRow(int row);
    int VisibleRows() const;
    // Brings the row into view.
    void EnsureVisible(int row);
    // The cell under a point of the grid's viewport (false outside every cell); the row is -1
    // over the heading, the column -1 over the row headings.
    bool CellAt(const QPoint& point, int* col, int* row) const;
    // The cell's rectangle in viewport coordinates (empty when scrolled out of view).
    QRect CellRect(int col, int row) const;

    // Selection.
    void SetMultiSelect(std::unique_ptr<GridMultiSelect> handler);
    GridMultiSelect& MultiSelect() { return *multi_; }
    void ClearSelections();
    void SelectRange(int col1, int row1, int col2, int row2);
    // First and last row of the selection: 0, or kNoSelection (-202, the value of the status
    // code kStatusBadArgument, which this layer stands below) when nothing is selected. The rows
    // between need not be selected (Ctrl adds blocks): GetSelectedRowBlocks tells which are.
    static constexpr int kNoSelection = -202;
    int GetSelectedRows(int* first, int* last) const;
    // The selected rows as runs in ascending order, each row once (blocks that overlap or touch
    // are joined); empty when nothing is selected.
    std::vector<GridRowSpan> GetSelectedRowBlocks() const;
    // The current row is drawn highlighted over every column.
    void SetHighlightRow(bool on) { highlight_row_ = on; }

    // The in-cell edit field: shown over the cell from OnEditStart until it ends. first_key
    // (when not 0) is typed into the field first.
    bool StartEdit(int col, int row, char first_key = 0);
    bool IsEditing() const { return edit_ != nullptr; }
    // Ends the edit as Enter would (cancel: as Escape would); false when OnEditFinish refused.
    bool EndEdit(bool cancel = false);

    // Context menu: the items and whether right clicks open it.
    void SetMenu(std::vector<res::MenuItem> items) { menu_items_ = std::move(items); }
    // Opens the menu for a cell at a point of the viewport (what a right click does).
    void ShowMenu(int col, int row, const QPoint& point);

    // The hint of the cell under a point of the viewport ("" for none).
    std::string HintAt(const QPoint& point);

    // Timers: OnTimer(id) every ms until killed.
    void SetTimer(int id, int ms);
    void KillTimer(int id);

    // Painting: off, changes are not painted until it is on again.
    void SetRedraw(bool redraw);
    void RedrawCell(int col, int row);
    void RedrawRow(int row);
    void RedrawAll();
    // Paint calls counted (for the speed measurements).
    long PaintCount() const { return paints_; }
    // The system colours of the paint in progress (read once per paint).
    struct PaintColors {
        QColor window, window_text, highlight, highlight_text, face, button_text;
    };
    const PaintColors& Colors() const { return colors_; }
    // Sets the painter's font unless it has that font already (fonts resolve slowly).
    void UseFont(QPainter& painter, const QFont& font);

    // Notifications.
    // The current cell is about to move; false keeps it.
    virtual bool OnCanMove(int old_col, int old_row, int new_col, int new_row) { return true; }
    virtual void OnCellClick(int col, int row, bool down) {}
    virtual void OnRClicked(int col, int row, bool down) {}
    // A key (virtual-key code) that no cell type took; true consumes it, false lets the grid
    // move (arrows, pages, Home, End, Tab, Shift+arrows extend the selection).
    virtual bool OnKey(int vk) { return false; }
    // A typed character no cell type took (after OnKey passed its key). A cell type sees the
    // character before OnKey sees its key.
    virtual void OnCharDown(char ch) {}
    // A cell type's notification (kGridNotifyDropSelected with the chosen text).
    virtual void OnCellTypeNotify(int col, int row, int msg, std::string_view text) {}
    // Editing of a cell starts: set *edit to the field to show (null: no editing).
    virtual bool OnEditStart(int col, int row, MaskedEditCtl** edit) { return false; }
    // A key (virtual-key code, Qt modifiers; Shift+Tab as Tab with Shift) pressed in the edit
    // field before the grid's own handling (Enter, Tab, arrows, Escape end the edit); true
    // consumes it.
    virtual bool OnEditKey(int vk, int modifiers) { return false; }
    // Editing ends with the field's text; false keeps the field open (the text refused).
    // last_key is the virtual-key code that ended it (0 for focus loss).
    virtual bool OnEditFinish(int col, int row, MaskedEditCtl* edit, std::string_view text,
                              bool cancel, int last_key) {
        return true;
    }
    // Per menu item before the menu shows: enable or grey it.
    virtual void OnMenuStart(int col, int row, CmdUI& ui) {}
    virtual void OnMenuCommand(int col, int row, CommandId id) {}
    virtual std::string GetHintText(int col, int row) { return {}; }
    // Local files dropped on the grid (Windows-1252 paths).
    virtual void OnDropFiles(const std::vector<std::string>& paths) {}
    virtual void OnTimer(int id) {}
    // The wheel turned by delta (120 a notch); true consumes it. The default scrolls a row
    // per notch.
    virtual bool OnWheel(int delta);
    // The grid window gained the focus.
    virtual void OnSetFocus() {}

    // Shift or Ctrl held during the event being handled (or held now).
    bool ShiftHeld() const;
    bool CtrlHeld() const;

    // Called by the view (not for owners).
    void PaintViewport(QPainter& painter, const QRect& area);
    void HandleMouse(int kind, const QPoint& point, int buttons, int modifiers);
    bool HandleKey(int vk, int modifiers, char ch);
    void HandleWheel(int delta);
    void HandleFocusIn();
    void HandleFocusOut();
    void HandleViewportResize();
    void PlaceEdit();
    bool FinishEditFromField(int last_key, bool cancel);

private:
    struct CellEntry {
        int col;
        GridCell cell;
    };
    struct Row {
        std::vector<CellEntry> cells;  // sorted by column, few
    };
    int ColX(int col) const;  // left edge in content coordinates (col -1 at 0)
    int TotalWidth() const;
    void UpdateScroll();
    void DefaultKey(int vk, int modifiers);
    void RowChanged();
    bool InGrid(int col, int row) const;

    QPointer<QAbstractScrollArea> view_;
    std::vector<int> col_widths_;         // index col + 1
    std::vector<GridCell> col_defaults_;  // index col + 1
    std::vector<GridCell> headings_;      // heading row, index col + 1
    std::vector<Row> rows_;
    std::vector<GridCellType*> types_;
    int row_height_ = 20;
    int heading_height_ = 20;
    int cur_col_ = 0;
    int cur_row_ = 0;
    bool highlight_row_ = true;
    std::unique_ptr<GridMultiSelect> multi_;
    MaskedEditCtl* edit_ = nullptr;
    int edit_col_ = -1;
    int edit_row_ = -1;
    bool ending_edit_ = false;
    std::vector<res::MenuItem> menu_items_;
    std::map<int, QTimer*> timers_;
    int redraw_off_ = 0;
    PaintColors colors_;
    QFont painter_font_;
    long paints_ = 0;
    int modifiers_ = 0;  // of the mouse or key event in progress
    bool left_down_ = false;
    int press_col_ = -1;
    int press_row_ = -1;
};

}  // namespace plat
