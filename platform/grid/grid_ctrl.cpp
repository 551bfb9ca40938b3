/*
 * Implements a scrolling grid of cells: storage, selection, in-place editing, painting and input.
 * A row stores just the cells that were given something of their own, and reading a cell lays it
 * over its column's defaults; column -1 and row -1 hold the headings. Key and left-press events
 * come in through HandleKey and HandleMouse, which offer them to the cell type before the grid
 * acts on them itself. Painting goes through the cell type too, with the system colours fetched
 * once per pass. Settings made before Create are stored and shape the view once it exists.
 */
#include "platform/grid/grid_ctrl.h"

#include "platform/grid/grid_view.h"
#include "platform/ui/keys.h"
#include "platform/ui/masked_edit.h"
#include "platform/ui/popup.h"
#include "platform/ui/text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace plat {

namespace {

// SetNumberRows cuts larger counts to this without a report, so a request for 12000 rows leaves
// 10000. Callers that then fill rows should go by GetNumberRows, not by the number they asked for.
constexpr int kMaxRows = 10000;

// Ends the edit field's life over the cell: Enter, Tab, arrows, Escape and focus loss.
class EditWatcher : public QObject {
public:
    explicit EditWatcher(GridCtrl* grid) : grid_(grid) {}

protected:
    // Returning true swallows the key so that the line edit never sees it. The grid's OnEditKey
    // gets the first say; after it, the keys that end an edit go to FinishEditFromField, and what
    // is left is typed into the field.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int vk = KeyFromQtKey(key->key());
            // Qt reports Shift+Tab as the separate key Backtab. It is passed on as Tab with the
            // modifiers beside it, so OnEditKey can tell the direction from Shift.
            if (grid_->OnEditKey(key->key() == Qt::Key_Backtab ? int(Key::Tab) : vk,
                                 int(key->modifiers())))
                return true;
            switch (Key(vk)) {
                case Key::Return:
                case Key::Tab:
                case Key::Up:
                case Key::Down:
                    // The key is swallowed even when the grid refuses the text and the edit stays
                    // open.
                    grid_->FinishEditFromField(vk, false);
                    return true;
                case Key::Escape:
                    grid_->FinishEditFromField(vk, true);
                    return true;
                default:
                    break;
            }
            if (key->key() == Qt::Key_Backtab) {
                grid_->FinishEditFromField(int(Key::Tab), false);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // A field in its destruction (the grid going) is no longer a line edit: it ends
            // nothing.
            if (!qobject_cast<QLineEdit*>(watched)) return QObject::eventFilter(watched, event);
            auto* focus = static_cast<QFocusEvent*>(event);
            // Opening a popup, such as the field's own context menu, takes the focus for a moment
            // and must not end the edit. Key 0 says that no key ended it, so a refused text does
            // not pull the focus back.
            if (focus->reason() != Qt::PopupFocusReason) grid_->FinishEditFromField(0, false);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    GridCtrl* grid_;
};

}  // namespace

// ---- GridCell, GridBlock ----------------------------------------------------------------

void GridCell::Overlay(const GridCell& other) {
    // The set bits say which fields the other cell really carries; the rest keep their present
    // value. With a right-aligned column default below and a cell that has just kText set, the
    // result has the cell's text, the default's alignment and both bits set.
    if (other.set & kText) text = other.text;
    if (other.set & kLabel) label = other.label;
    if (other.set & kFont) font = other.font;
    if (other.set & kTextColor) text_color = other.text_color;
    if (other.set & kBackColor) back_color = other.back_color;
    if (other.set & kSelTextColor) sel_text_color = other.sel_text_color;
    if (other.set & kSelBackColor) sel_back_color = other.sel_back_color;
    if (other.set & kAlign) align = other.align;
    if (other.set & kCellType) cell_type = other.cell_type;
    if (other.set & kOptions) options = other.options;
    if (other.set & kBorder) border = other.border;
    set |= other.set;
}

bool GridBlock::Contains(int col, int row) const {
    // The two corners may come in any order, because a drag upwards or to the left leaves col2 or
    // row2 smaller than the start. A block from row 7 to row 3 contains row 5.
    return col >= std::min(col1, col2) && col <= std::max(col1, col2) &&
           row >= std::min(row1, row2) && row <= std::max(row1, row2);
}

// ---- cell types ---------------------------------------------------------------------------

void GridCellType::DrawText(GridCtrl& grid, QPainter& painter, const QRect& rect,
                            const GridCell& cell, const GridDrawState& state) {
    const GridCtrl::PaintColors& sys = grid.Colors();
    auto pick = [](ColorRef value, const QColor& system) {
        return value == kDefaultColor ? system : FromColorRef(value);
    };
    QColor back;
    QColor text;
    if (state.heading) {
        back = pick(cell.back_color, sys.face);
        text = pick(cell.text_color, sys.button_text);
    } else if (state.selected) {
        // A selected cell ignores its normal colours and takes its own selection colours just when
        // their set bits are on. Even then kDefaultColor falls back to the system highlight.
        back = (cell.set & GridCell::kSelBackColor) ? pick(cell.sel_back_color, sys.highlight)
                                                    : sys.highlight;
        text = (cell.set & GridCell::kSelTextColor) ? pick(cell.sel_text_color, sys.highlight_text)
                                                    : sys.highlight_text;
    } else {
        back = pick(cell.back_color, sys.window);
        text = pick(cell.text_color, sys.window_text);
    }
    painter.fillRect(rect, back);
    // The background is filled before this return, so an empty cell still covers what was painted
    // there earlier.
    if (cell.text.empty()) return;
    painter.setPen(text);
    grid.UseFont(painter, (cell.set & GridCell::kFont) ? cell.font : grid.widget()->font());
    const QRect inner = rect.adjusted(2, 0, -2, 0);
    if (!(cell.align & (kGridAlignRight | kGridAlignCenter))) {
        // Left-aligned text needs no layout: a baseline centred in the cell.
        const QFontMetrics metrics = painter.fontMetrics();
        // With a cell 20 high, a font height of 14 and an ascent of 11, the baseline lies 3 + 11 =
        // 14 pixels below the cell's top.
        const int baseline =
            inner.top() + (inner.height() - metrics.height()) / 2 + metrics.ascent();
        painter.drawText(QPoint(inner.left(), baseline), Qs(cell.text));
        return;
    }
    const int flags = Qt::TextSingleLine | Qt::AlignVCenter |
                      ((cell.align & kGridAlignRight) ? Qt::AlignRight : Qt::AlignHCenter);
    painter.drawText(inner, flags, Qs(cell.text));
}

void GridCellType::Draw(GridCtrl& grid, QPainter& painter, const QRect& rect, int col, int row,
                        const GridCell& cell, const GridDrawState& state) {
    DrawText(grid, painter, rect, cell, state);
}

int GridCellType::BestWidth(GridCtrl& grid, int col, int row, const GridCell& cell) {
    const QFont font = (cell.set & GridCell::kFont) ? cell.font : grid.widget()->font();
    // The 4 extra pixels match the 2 pixels that DrawText leaves free on each side; without them a
    // column set to this width would cut its text.
    return QFontMetrics(font).horizontalAdvance(Qs(cell.text)) + 4;
}

// ---- selection ----------------------------------------------------------------------------

void GridMultiSelect::StartBlock(int col, int row, int key_flags) {
    // Shift stretches the last block to the clicked cell, Ctrl adds a block beside the existing
    // ones, and a plain click replaces them all. Shift with nothing selected falls through and
    // starts a new block.
    if ((key_flags & kGridKeyShift) && !blocks_.empty()) {
        ExtendLast(col, row);
        return;
    }
    if (!(key_flags & kGridKeyCtrl)) ClearAll();
    AddBlock(col, row);
}

void GridMultiSelect::DragBlock(int col, int row, int key_flags) {
    if (blocks_.empty()) AddBlock(col, row);
    ExtendLast(col, row);
}

void GridMultiSelect::ClearAll() {
    blocks_.clear();
}

void GridMultiSelect::AddBlock(int col, int row) {
    // A new block has both corners on the same cell; ExtendLast later moves the second corner and
    // leaves the first as the anchor.
    blocks_.push_back({col, row, col, row});
}

void GridMultiSelect::ExtendLast(int col, int row) {
    if (blocks_.empty()) {
        AddBlock(col, row);
        return;
    }
    blocks_.back().col2 = col;
    blocks_.back().row2 = row;
}

bool GridMultiSelect::IsSelected(int col, int row) const {
    // Blocks may overlap, so the first hit decides. This runs for each painted cell outside the
    // headings unless the row highlight has already settled it, and its cost grows with the number
    // of blocks.
    for (const GridBlock& block : blocks_)
        if (block.Contains(col, row)) return true;
    return false;
}

// ---- the grid -----------------------------------------------------------------------------

GridCtrl::GridCtrl() : multi_(std::make_unique<GridMultiSelect>(this)) {
    // One plain type serves every grid, so it must keep no state of a single grid. It takes slot
    // 0, which CellTypeOf relies on as its fallback, and for that reason it is added before any
    // other type.
    static GridCellType plain;
    types_.push_back(&plain);
    SetNumberCols(1);
}

GridCtrl::~GridCtrl() {
    // The timers have no Qt parent, so they are deleted here. Each callback holds this, and none
    // may fire once the grid is gone.
    for (auto& [id, timer] : timers_) delete timer;
    // The window may have gone with its parent already.
    delete view_.data();
}

void GridCtrl::Create(QWidget* parent, int id) {
    view_ = new GridView(this, parent);
    SetCtrlId(view_, id);
    // Rows, columns and heights set before this point could not reach a scroll bar, because
    // UpdateScroll returns early without a view. This call applies them.
    UpdateScroll();
}

QWidget* GridCtrl::widget() const {
    return view_;
}

void GridCtrl::SetNumberCols(int count) {
    count = std::max(count, 0);
    // The three vectors always have one entry more than there are columns: index 0 belongs to the
    // heading column -1 and column c lies at c + 1. Three columns give four entries. They must be
    // resized together, since the other methods check the column once and then index any of them.
    // Entries that exist keep their width, and new ones get 60.
    col_widths_.resize(count + 1, 60);
    col_defaults_.resize(count + 1);
    headings_.resize(count + 1);
    cur_col_ = std::min(cur_col_, std::max(count - 1, 0));
    UpdateScroll();
}

void GridCtrl::SetNumberRows(int count) {
    count = std::clamp(count, 0, kMaxRows);
    rows_.resize(count);
    rows_.shrink_to_fit();
    // Keeps the current row inside the grid when rows are removed; with no rows left it becomes 0,
    // so code that uses it still has to pass the InGrid check.
    cur_row_ = std::min(cur_row_, std::max(count - 1, 0));
    // RedrawAll also updates the scroll bar, but it does nothing while redrawing is off. The
    // direct call keeps the range right in that case as well.
    UpdateScroll();
    RedrawAll();
}

void GridCtrl::SetColWidth(int col, int width) {
    if (col < -1 || col >= GetNumberCols()) return;
    col_widths_[col + 1] = std::max(width, 0);
    UpdateScroll();
    RedrawAll();
}

int GridCtrl::GetColWidth(int col) const {
    if (col < -1 || col >= GetNumberCols()) return 0;
    return col_widths_[col + 1];
}

void GridCtrl::SetRowHeight(int height) {
    // At least 1, because VisibleRows and CellAt divide by the row height.
    row_height_ = std::max(height, 1);
    UpdateScroll();
    RedrawAll();
}

void GridCtrl::SetHeadingHeight(int height) {
    heading_height_ = std::max(height, 0);
    UpdateScroll();
    RedrawAll();
}

int GridCtrl::ScrollBarWidth() const {
    const QStyle* style = view_ ? view_->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_ScrollBarExtent);
}

bool GridCtrl::InGrid(int col, int row) const {
    return col >= -1 && col < GetNumberCols() && row >= -1 && row < GetNumberRows();
}

GridCell& GridCtrl::ColumnDefault(int col) {
    static GridCell nowhere;
    // An unknown column yields a shared scratch cell, reset on each such call, so writes to it are
    // lost instead of reaching another column's default.
    if (col < -1 || col >= GetNumberCols()) return nowhere = GridCell();
    return col_defaults_[col + 1];
}

GridCell* GridCtrl::EditCell(int col, int row) {
    if (!InGrid(col, row)) return nullptr;
    if (row == -1) return &headings_[col + 1];
    auto& cells = rows_[row].cells;
    // The entries of a row stay sorted by column, which this search needs; a missing cell is
    // inserted at its place. The returned pointer goes into the vector, so it is good just until
    // another cell of the row is inserted or erased, or the rows are resized.
    auto it = std::lower_bound(cells.begin(), cells.end(), col,
                               [](const CellEntry& e, int c) { return e.col < c; });
    if (it == cells.end() || it->col != col) it = cells.insert(it, CellEntry{col, GridCell()});
    return &it->cell;
}

GridCell GridCtrl::GetCell(int col, int row) const {
    if (!InGrid(col, row)) return GridCell();
    // Headings are returned as stored; the column defaults are not laid under them.
    if (row == -1) return headings_[col + 1];
    GridCell cell = col_defaults_[col + 1];
    for (const CellEntry& entry : rows_[row].cells) {
        if (entry.col == col) {
            cell.Overlay(entry.cell);
            break;
        }
    }
    return cell;
}

void GridCtrl::ClearCell(int col, int row) {
    if (!InGrid(col, row)) return;
    // Clearing a cell below the heading removes its entry, so the column default shows again. A
    // heading has no default behind it and becomes an empty cell.
    if (row == -1) {
        headings_[col + 1] = GridCell();
        return;
    }
    auto& cells = rows_[row].cells;
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [col](const CellEntry& e) { return e.col == col; }),
                cells.end());
}

void GridCtrl::SetCellText(int col, int row, std::string_view text) {
    if (GridCell* cell = EditCell(col, row)) cell->SetText(text);
}

std::string GridCtrl::QuickGetText(int col, int row) const {
    if (!InGrid(col, row)) return {};
    if (row == -1) return headings_[col + 1].text;
    // Finds the same text as GetCell without building the merged cell. An entry without the kText
    // bit, for instance one that has just a back colour, must not hide the column's default text.
    for (const CellEntry& entry : rows_[row].cells)
        if (entry.col == col && (entry.cell.set & GridCell::kText)) return entry.cell.text;
    return col_defaults_[col + 1].text;
}

void GridCtrl::SetCellBackColor(int col, int row, ColorRef color) {
    if (GridCell* cell = EditCell(col, row)) cell->SetBackColor(color);
}

void GridCtrl::ClearAllRows() {
    for (Row& row : rows_) {
        // Removes the contents but keeps the rows themselves and their entries in column -1, so
        // row headings survive. The number of rows does not change.
        row.cells.erase(std::remove_if(row.cells.begin(), row.cells.end(),
                                       [](const CellEntry& e) { return e.col >= 0; }),
                        row.cells.end());
    }
    RedrawAll();
}

int GridCtrl::AddCellType(GridCellType* type) {
    // The grid stores the bare pointer and never deletes it, so the type must outlive its use
    // here. The first added type gets index 1, as slot 0 is the plain type.
    types_.push_back(type);
    return int(types_.size()) - 1;
}

GridCellType* GridCtrl::CellTypeOf(int index) const {
    // Index 0, an index out of range and an empty slot all give the plain type, so callers can use
    // the result without a null check.
    if (index <= 0 || index >= int(types_.size()) || !types_[index]) return types_[0];
    return types_[index];
}

// ---- current cell and scrolling -------------------------------------------------------------

bool GridCtrl::GotoCell(int col, int row) {
    if (GetNumberRows() == 0) return false;
    col = std::clamp(col, 0, std::max(GetNumberCols() - 1, 0));
    row = std::clamp(row, 0, GetNumberRows() - 1);
    if (col != cur_col_ || row != cur_row_) {
        // The owner can refuse the move here, before anything has changed. A call for the cell
        // that is already current skips the question and still scrolls it into view.
        if (!OnCanMove(cur_col_, cur_row_, col, row)) return false;
        const int old_col = cur_col_;
        const int old_row = cur_row_;
        // The old cell is copied before the current position changes, since its type is needed for
        // the call below. By the time OnKillFocus runs, the new cell is already current, so the
        // old position is passed along.
        const GridCell old = GetCell(old_col, old_row);
        cur_col_ = col;
        cur_row_ = row;
        CellTypeOf(old.cell_type)->OnKillFocus(*this, old_col, old_row);
        RedrawRow(old_row);
    }
    EnsureVisible(row);
    RedrawRow(row);
    return true;
}

int GridCtrl::GetTopRow() const {
    return view_ ? view_->verticalScrollBar()->value() : 0;
}

void GridCtrl::SetTopRow(int row) {
    if (view_) view_->verticalScrollBar()->setValue(row);
}

int GridCtrl::VisibleRows() const {
    if (!view_) return 1;
    // Counts whole rows: a viewport 205 high with a heading of 20 and rows of 18 gives 185 / 18 =
    // 10. The lower limit of 1 keeps paging and scrolling moving in a tiny window.
    return std::max(1, (view_->viewport()->height() - heading_height_) / row_height_);
}

void GridCtrl::EnsureVisible(int row) {
    // Scrolls no further than needed. With top row 5 and 10 visible rows, row 14 moves nothing,
    // row 15 makes the top row 6, and row 3 makes it 3.
    const int top = GetTopRow();
    if (row < top)
        SetTopRow(row);
    else if (row >= top + VisibleRows())
        SetTopRow(row - VisibleRows() + 1);
}

int GridCtrl::ColX(int col) const {
    int x = 0;
    // Adds the widths from the heading column up to the one before col. With widths 30, 60 and 60
    // from column -1 on, column 1 starts at 90 and column -1 at 0.
    for (int c = -1; c < col; ++c) x += col_widths_[c + 1];
    return x;
}

int GridCtrl::TotalWidth() const {
    int x = 0;
    for (int w : col_widths_) x += w;
    return x;
}

bool GridCtrl::CellAt(const QPoint& point, int* col, int* row) const {
    if (point.x() < 0 || point.y() < 0) return false;
    int c = -1;
    int x = 0;
    // Walks the right edges until one lies beyond the point. A column of width 0 moves no edge and
    // so can never be hit. On failure neither output is written.
    for (; c < GetNumberCols(); ++c) {
        x += col_widths_[c + 1];
        if (point.x() < x) break;
    }
    if (c >= GetNumberCols()) return false;
    int r = -1;
    if (point.y() >= heading_height_) {
        r = GetTopRow() + (point.y() - heading_height_) / row_height_;
        if (r >= GetNumberRows()) return false;
    }
    *col = c;
    *row = r;
    return true;
}

QRect GridCtrl::CellRect(int col, int row) const {
    if (!InGrid(col, row)) return {};
    const int x = ColX(col);
    const int w = col_widths_[col + 1];
    if (row == -1) return QRect(x, 0, w, heading_height_);
    const int top = GetTopRow();
    // The row at top + VisibleRows() is let through because it may show in part at the bottom
    // edge. Rows out of sight give an empty rectangle, which the redraw, paint and edit code take
    // as "not on screen".
    if (row < top || row > top + VisibleRows()) return {};
    return QRect(x, heading_height_ + (row - top) * row_height_, w, row_height_);
}

void GridCtrl::UpdateScroll() {
    if (!view_) return;
    QScrollBar* bar = view_->verticalScrollBar();
    // The value is the top row, so the range ends where the last page is full: 100 rows with 10
    // visible allow 0 to 90.
    bar->setRange(0, std::max(0, GetNumberRows() - VisibleRows()));
    bar->setPageStep(VisibleRows());
    bar->setSingleStep(1);
}

// ---- selection ----------------------------------------------------------------------------

void GridCtrl::SetMultiSelect(std::unique_ptr<GridMultiSelect> handler) {
    // A null handler is ignored, so multi_ is never null and needs no check elsewhere. Blocks of
    // the old handler are not carried over.
    if (handler) multi_ = std::move(handler);
}

void GridCtrl::ClearSelections() {
    multi_->ClearAll();
    RedrawAll();
}

void GridCtrl::SelectRange(int col1, int row1, int col2, int row2) {
    multi_->ClearAll();
    multi_->AddBlock(col1, row1);
    multi_->ExtendLast(col2, row2);
    RedrawAll();
}

int GridCtrl::GetSelectedRows(int* first, int* last) const {
    // With no selection the outputs stay untouched, so callers must look at the return value
    // first. Otherwise the result is one span around all blocks, including unselected rows between
    // them; GetSelectedRowBlocks keeps the gaps.
    if (!multi_->Any()) return kNoSelection;
    int lo = GetNumberRows();
    int hi = -1;
    for (const GridBlock& block : multi_->Blocks()) {
        lo = std::min({lo, block.row1, block.row2});
        hi = std::max({hi, block.row1, block.row2});
    }
    *first = std::max(lo, 0);
    *last = std::min(hi, GetNumberRows() - 1);
    return 0;
}

std::vector<GridRowSpan> GridCtrl::GetSelectedRowBlocks() const {
    std::vector<GridRowSpan> spans;
    const int rows = GetNumberRows();
    for (const GridBlock& block : multi_->Blocks()) {
        // Puts the corners in order and cuts the block to existing rows. A block that lies wholly
        // outside ends up with first above last and is dropped.
        const int first = std::max(std::min(block.row1, block.row2), 0);
        const int last = std::min(std::max(block.row1, block.row2), rows - 1);
        if (first <= last) spans.push_back({first, last});
    }
    std::sort(spans.begin(), spans.end(),
              [](const GridRowSpan& a, const GridRowSpan& b) { return a.first < b.first; });
    std::vector<GridRowSpan> joined;
    for (const GridRowSpan& span : spans) {
        // Needs the sort above, because it compares with the last joined span alone. The + 1 also
        // joins spans that merely touch: 1-3, 4-6 and 9-9 become 1-6 and 9-9.
        if (!joined.empty() && span.first <= joined.back().last + 1)
            joined.back().last = std::max(joined.back().last, span.last);
        else
            joined.push_back(span);
    }
    return joined;
}

// ---- editing ------------------------------------------------------------------------------

bool GridCtrl::StartEdit(int col, int row, char first_key) {
    // Just one edit can be open at a time, and headings cannot be edited.
    if (edit_ || !view_ || !InGrid(col, row) || row < 0 || col < 0) return false;
    MaskedEditCtl* edit = nullptr;
    if (!OnEditStart(col, row, &edit) || !edit) return false;
    // An edit without a window gets a line edit of its own inside the viewport; one that already
    // has a field is moved there, so cell coordinates can be used as its geometry.
    if (!edit->IsWindow()) edit->Attach(new QLineEdit(view_->viewport()), nullptr);
    QWidget* field = edit->widget();
    if (field->parentWidget() != view_->viewport()) field->setParent(view_->viewport());
    // The same field may serve many edits. The property makes sure that it gets one watcher, as a
    // second would handle each key twice. The watcher is a child of the field and goes with it.
    if (!field->property("qmk_grid_watched").toBool()) {
        auto* watcher = new EditWatcher(this);
        watcher->setParent(field);
        field->installEventFilter(watcher);
        field->setProperty("qmk_grid_watched", true);
    }
    edit_ = edit;
    edit_col_ = col;
    edit_row_ = row;
    // Must come before PlaceEdit, since CellRect is empty for a row out of sight and the field
    // would then be parked off-screen.
    EnsureVisible(row);
    PlaceEdit();
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    if (first_key) {
        // The key replaces the text as typed into the field: through its own typing rules
        // and length limit.
        edit->SetSel(0, -1);
        const QString text = Qs(std::string(1, first_key));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(field, &press);
    }
    return true;
}

void GridCtrl::PlaceEdit() {
    if (!edit_ || !edit_->IsWindow()) return;
    const QRect rect = CellRect(edit_col_, edit_row_);
    // When its row is scrolled away, the field is moved out of view, not hidden: hiding would take
    // its focus, and the focus loss would end the edit through the watcher.
    edit_->widget()->setGeometry(rect.isEmpty() ? QRect(-1000, -1000, 10, 10) : rect);
}

bool GridCtrl::FinishEditFromField(int last_key, bool cancel) {
    // OnEditFinish may move the focus, for example by showing a message, and the field's focus
    // loss then calls this method again. The flag turns that inner call into a no-op so the text
    // is handed over once.
    if (!edit_ || ending_edit_) return true;
    ending_edit_ = true;
    MaskedEditCtl* edit = edit_;
    const std::string text = edit->GetText();
    const bool accepted = OnEditFinish(edit_col_, edit_row_, edit, text, cancel, last_key);
    ending_edit_ = false;
    // A refused text keeps the edit open, but a cancel always ends it. The focus goes back to the
    // field just when a key ended the edit; after a focus loss or a click it stays where the user
    // put it.
    if (!accepted && !cancel) {
        if (last_key != 0) edit->widget()->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const int row = edit_row_;
    // Cleared before the field is hidden, because hiding it can send a focus loss that comes back
    // here and must find no open edit.
    edit_ = nullptr;
    edit_col_ = edit_row_ = -1;
    if (edit->IsWindow()) {
        const bool had_focus = edit->widget()->hasFocus();
        edit->widget()->hide();
        if (had_focus || last_key != 0) view_->setFocus(Qt::OtherFocusReason);
    }
    RedrawRow(row);
    // The key that ended the edit moves on as it would without an edit.
    if (!cancel && (last_key == int(Key::Up) || last_key == int(Key::Down)))
        HandleKey(last_key, 0, 0);
    return true;
}

bool GridCtrl::EndEdit(bool cancel) {
    // Passes Return as the key, so a refused text puts the focus back into the field as it does
    // for a typed Return.
    return FinishEditFromField(int(Key::Return), cancel);
}

// ---- menu, hints, timers --------------------------------------------------------------------

void GridCtrl::ShowMenu(int col, int row, const QPoint& point) {
    if (menu_items_.empty() || !view_) return;
    const CommandId id = TrackPopup(menu_items_, view_->viewport()->mapToGlobal(point), view_,
                                    [&](CmdUI& ui) { OnMenuStart(col, row, ui); });
    if (id != kNoCommand) OnMenuCommand(col, row, id);
}

std::string GridCtrl::HintAt(const QPoint& point) {
    int col = 0;
    int row = 0;
    if (!CellAt(point, &col, &row)) return {};
    return GetHintText(col, row);
}

void GridCtrl::SetTimer(int id, int ms) {
    // An id has at most one timer: a second call for the same id restarts it with the new
    // interval, and the connection is made just once.
    QTimer*& timer = timers_[id];
    if (!timer) {
        timer = new QTimer();
        QObject::connect(timer, &QTimer::timeout, [this, id] { OnTimer(id); });
    }
    timer->start(ms);
}

void GridCtrl::KillTimer(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    delete it->second;
    timers_.erase(it);
}

// ---- painting -----------------------------------------------------------------------------

void GridCtrl::SetRedraw(bool redraw) {
    // A plain switch, not a counter: one call with true ends any number of calls with false.
    // Turning it on repaints everything, as the redraws requested meanwhile were dropped.
    redraw_off_ = redraw ? 0 : 1;
    if (redraw) RedrawAll();
}

void GridCtrl::RedrawCell(int col, int row) {
    if (!view_ || redraw_off_) return;
    const QRect rect = CellRect(col, row);
    if (!rect.isEmpty()) view_->viewport()->update(rect);
}

void GridCtrl::RedrawRow(int row) {
    if (!view_ || redraw_off_) return;
    const QRect rect = CellRect(-1, row);
    if (!rect.isEmpty()) view_->viewport()->update(QRect(0, rect.y(), TotalWidth(), rect.height()));
}

void GridCtrl::RedrawAll() {
    if (!view_ || redraw_off_) return;
    UpdateScroll();
    view_->viewport()->update();
}

void GridCtrl::UseFont(QPainter& painter, const QFont& font) {
    // Skips the font change when the painter already uses this font, which saves work as most
    // neighbouring cells share one. It works only while painter_font_ matches the painter, so cell
    // types should set fonts through here and not on the painter.
    if (painter_font_.isCopyOf(font)) return;
    painter.setFont(font);
    painter_font_ = font;
}

void GridCtrl::PaintViewport(QPainter& painter, const QRect& area) {
    ++paints_;
    colors_ = {FromColorRef(SysColor(COLOR_WINDOW)),    FromColorRef(SysColor(COLOR_WINDOWTEXT)),
               FromColorRef(SysColor(COLOR_HIGHLIGHT)), FromColorRef(SysColor(COLOR_HIGHLIGHTTEXT)),
               FromColorRef(SysColor(COLOR_BTNFACE)),   FromColorRef(SysColor(COLOR_BTNTEXT))};
    // A new painter knows nothing of the font remembered from the last pass, so both are put to
    // the same default before the first UseFont.
    painter_font_ = QFont();
    painter.setFont(painter_font_);
    const QColor line = FromColorRef(SysColor(COLOR_3DLIGHT));
    const QColor shadow = FromColorRef(SysColor(COLOR_BTNSHADOW));
    painter.fillRect(area, FromColorRef(SysColor(COLOR_BTNFACE)));
    const int top = GetTopRow();
    const int visible = VisibleRows() + 1;
    // Goes a little past the visible rows to include one shown in part; rows beyond that get an
    // empty rectangle from CellRect and are skipped.
    const int last = std::min(GetNumberRows() - 1, top + visible);
    auto paint_cell = [&](int col, int row, const QRect& rect) {
        if (rect.width() <= 0 || !rect.intersects(area)) return;
        const GridCell cell = GetCell(col, row);
        GridDrawState state;
        state.heading = row == -1 || col == -1;
        state.current = row == cur_row_ && col == cur_col_;
        state.selected = !state.heading && row >= 0 &&
                         ((highlight_row_ && row == cur_row_) || multi_->IsSelected(col, row));
        // The clip keeps a cell type from drawing into its neighbours. It is lifted before the
        // grid lines, which are drawn last so that the cell's background cannot cover them.
        painter.setClipRect(rect);
        CellTypeOf(cell.cell_type)->Draw(*this, painter, rect, col, row, cell, state);
        painter.setClipping(false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(state.heading ? shadow : line);
        painter.drawLine(rect.topRight(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        if (cell.border) {
            painter.setPen(shadow);
            if (cell.border & kGridBorderLeft) painter.drawLine(rect.topLeft(), rect.bottomLeft());
            if (cell.border & kGridBorderRight)
                painter.drawLine(rect.topRight(), rect.bottomRight());
            if (cell.border & kGridBorderBottom)
                painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        }
        if (state.current && !edit_ && view_->hasFocus()) {
            painter.setPen(QPen(FromColorRef(SysColor(COLOR_WINDOWTEXT)), 1, Qt::DotLine));
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
        }
    };
    for (int row = -1; row <= last; ++row) {
        if (row >= 0 && row < top) continue;
        for (int col = -1; col < GetNumberCols(); ++col) paint_cell(col, row, CellRect(col, row));
    }
}

// ---- events -------------------------------------------------------------------------------

bool GridCtrl::ShiftHeld() const {
    // Accepts either the modifiers of the last event handled or the key state right now, so it
    // also works outside an event.
    return (modifiers_ & Qt::ShiftModifier) || IsKeyDown(Key::Shift);
}

bool GridCtrl::CtrlHeld() const {
    return (modifiers_ & Qt::ControlModifier) || IsKeyDown(Key::Control);
}

// The kinds are 0 for a left press, 1 for a move, 2 for a left release and 3 for a right press. A
// press in the cells sets left_down_; moves and releases without it are ignored, so a drag that
// began elsewhere does nothing here.
void GridCtrl::HandleMouse(int kind, const QPoint& point, int buttons, int modifiers) {
    modifiers_ = modifiers;
    int col = 0;
    int row = 0;
    const bool inside = CellAt(point, &col, &row);
    const int flags = ((modifiers & Qt::ShiftModifier) ? kGridKeyShift : 0) |
                      ((modifiers & Qt::ControlModifier) ? kGridKeyCtrl : 0);
    if (kind == 3) {  // right press
        if (edit_) FinishEditFromField(0, false);
        if (!inside) return;
        // Runs before the menu opens, so a handler can still change the current cell or the menu
        // items for this click.
        OnRClicked(col, row, true);
        ShowMenu(col, row, point);
        return;
    }
    if (kind == 0) {
        if (!inside || row < 0) return;
        // An open edit is finished first. If its text is refused, the click is dropped and the
        // edit goes on.
        if (edit_ && !FinishEditFromField(0, false)) return;
        col = std::max(col, 0);
        if (view_) view_->setFocus(Qt::MouseFocusReason);
        // Set before the cell type is asked, so that a type which takes the press also gets the
        // moves and the release that follow.
        left_down_ = true;
        press_col_ = col;
        press_row_ = row;
        GridCell cell = GetCell(col, row);
        if (CellTypeOf(cell.cell_type)->OnLClicked(*this, col, row, true, point)) return;
        multi_->StartBlock(col, row, flags);
        // Shift extends from where the current cell stays.
        if (!(flags & kGridKeyShift)) GotoCell(col, row);
        RedrawAll();
        OnCellClick(col, row, true);
        return;
    }
    if (kind == 1) {
        if (!left_down_) return;
        if (!inside) {
            // Below the last row: the last row.
            if (point.y() < heading_height_) return;
            row = GetNumberRows() - 1;
            col = std::max(0, std::min(press_col_, GetNumberCols() - 1));
        }
        // Also covers a grid without rows, where the last row worked out above is -1.
        if (row < 0) return;
        col = std::max(col, 0);
        GridCell cell = GetCell(col, row);
        CellTypeOf(cell.cell_type)->OnMouseMove(*this, col, row, point);
        if (row != cur_row_ || col != cur_col_) {
            multi_->DragBlock(col, row, flags);
            cur_row_ = row;  // the current row follows the drag
            EnsureVisible(row);
            RedrawAll();
        }
        return;
    }
    if (kind == 2) {
        if (!left_down_) return;
        left_down_ = false;
        if (!inside || row < 0) {
            row = point.y() >= heading_height_ ? GetNumberRows() - 1 : 0;
            col = press_col_;
        }
        col = std::max(col, 0);
        GridCell cell = GetCell(col, row);
        if (CellTypeOf(cell.cell_type)->OnLClicked(*this, col, row, false, point)) return;
        OnCellClick(col, row, false);
    }
}

// The order is the cell type's OnKeyDown, its OnCharDown, the owner's OnKey, the grid's OnCharDown
// and at last DefaultKey. The first one to take the key ends the chain.
bool GridCtrl::HandleKey(int vk, int modifiers, char ch) {
    modifiers_ = modifiers;
    const GridCell cell = GetCell(cur_col_, cur_row_);
    GridCellType* type = CellTypeOf(cell.cell_type);
    if (vk && type->OnKeyDown(*this, cur_col_, cur_row_, vk)) return true;
    // A typed character belongs to the current cell first: a cell type that takes characters
    // keeps them from the owner's key rules, which may act on other cells.
    const bool typed = ch && static_cast<unsigned char>(ch) >= 0x20;
    if (typed && type->OnCharDown(*this, cur_col_, cur_row_, ch)) return true;
    if (vk && OnKey(vk)) return true;
    if (typed) {
        OnCharDown(ch);
        return true;
    }
    DefaultKey(vk, modifiers);
    return vk != 0;
}

void GridCtrl::DefaultKey(int vk, int modifiers) {
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    int col = cur_col_;
    int row = cur_row_;
    switch (Key(vk)) {
        case Key::Up:
            row -= 1;
            break;
        case Key::Down:
            row += 1;
            break;
        case Key::Left:
            col -= 1;
            break;
        case Key::Right:
            col += 1;
            break;
        case Key::Prior:
            row -= VisibleRows();
            break;
        case Key::Next:
            row += VisibleRows();
            break;
        case Key::Home:
            if (ctrl) row = 0;
            col = 0;
            break;
        case Key::End:
            if (ctrl) row = GetNumberRows() - 1;
            col = GetNumberCols() - 1;
            break;
        case Key::Tab:
            col += shift ? -1 : 1;
            break;
        default:
            return;
    }
    // Paging may overshoot: from row 3 with 10 visible rows, Page Up gives -7, which becomes 0.
    // The column is limited in GotoCell, so Tab on the last column stays there and does not wrap.
    row = std::clamp(row, 0, std::max(GetNumberRows() - 1, 0));
    if (shift && (Key(vk) == Key::Up || Key(vk) == Key::Down || Key(vk) == Key::Home ||
                  Key(vk) == Key::End)) {
        // The first Shift step anchors a block at the current cell; later ones move just its far
        // corner.
        if (!multi_->Any()) multi_->AddBlock(cur_col_, cur_row_);
        multi_->ExtendLast(col, row);
        cur_row_ = row;
        EnsureVisible(row);
        RedrawAll();
        return;
    }
    GotoCell(col, row);
}

void GridCtrl::HandleWheel(int delta) {
    if (!OnWheel(delta)) return;
}

bool GridCtrl::OnWheel(int delta) {
    // A delta of 240 moves the top row up by two and -120 moves it down by one. The scroll bar
    // keeps the value inside its range.
    SetTopRow(GetTopRow() - delta / 120);
    return true;
}

void GridCtrl::HandleFocusIn() {
    OnSetFocus();
    RedrawRow(cur_row_);
}

void GridCtrl::HandleFocusOut() {
    const GridCell cell = GetCell(cur_col_, cur_row_);
    CellTypeOf(cell.cell_type)->OnKillFocus(*this, cur_col_, cur_row_);
    RedrawRow(cur_row_);
}

void GridCtrl::HandleViewportResize() {
    // Comes first because a new range can move the top row, and PlaceEdit works out the field's
    // position from it.
    UpdateScroll();
    PlaceEdit();
}

}  // namespace plat
