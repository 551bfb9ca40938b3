/*
 * Draws and drives the special cells of the lot grid: the payments drop list, the status and
 * extraction icons, and the blocks of selected rows. Icon pictures are painted once per size into
 * a strip, and a cell's state digit picks the picture to copy from it. Cells carry only text, so
 * the row's digits are decoded again at each draw, while a negative row takes its values from the
 * grid's summary. Key presses on the payments cell change the lot directly or move the current
 * cell through the owning grid.
 */
#include "valuation/tv_grid_cells.h"

#include "engine/portfolio.h"
#include "foundation/bill_record.h"
#include "foundation/dates.h"
#include "framework/dpi.h"
#include "platform/ui/keys.h"
#include "valuation/tv_grid.h"

#include <QListWidget>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>

namespace {

using plat::Key;

QColor Face() {
    return plat::FromColorRef(plat::SysColor(plat::COLOR_BTNFACE));
}

// One round badge with a mark: our own pictures of the statuses and extraction states.
void DrawBadge(QPainter& p, const QRect& box, const QColor& fill, const QString& mark) {
    // Everything scales from the box: a 16 pixel box gets a margin of 1 and a 10 pixel mark, a 48
    // pixel box a margin of 3 and a 30 pixel mark. The lower limits keep the outline and mark
    // visible in very small boxes.
    const int pad = std::max(1, box.width() / 16);
    const QRectF circle = QRectF(box).adjusted(pad, pad, -pad, -pad);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fill.darker(140), std::max(1.0, box.width() / 16.0)));
    p.setBrush(fill);
    p.drawEllipse(circle);
    QFont font("DejaVu Sans");
    font.setPixelSize(std::max(6, box.height() * 5 / 8));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(circle, Qt::AlignCenter, mark);
}

// Paints count square pictures side by side, picture i starting at x = i * size. The transparent
// fill matters because a callback may draw nothing for an index, and the cell's background must
// then show through.
QPixmap MakeStrip(int size, int count,
                  const std::function<void(QPainter&, int, const QRect&)>& one) {
    QPixmap strip(size * count, size);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < count; ++i) one(p, i, QRect(i * size, 0, size, size));
    return strip;
}

// The size must be the one the strip was made with, since it locates the source square. Callers
// check the index against the strip's range first.
void DrawFromStrip(QPainter& p, const QPixmap& strip, int size, int index, const QPoint& at) {
    p.drawPixmap(at, strip, QRect(index * size, 0, size, size));
}

}  // namespace

// Packs both states into two digits, which CTvGridStatus::Draw unpacks by position. Clamping keeps
// each to one character within the status strip: 3 and 7 give "35".
std::string TvGrid_StatusText(int death, int alternate) {
    return {char('0' + std::clamp(death, 0, 5)), char('0' + std::clamp(alternate, 0, 5))};
}

// The limits are inclusive: 150 still gives 16 pixels, 151 gives 24, and anything above 250 gives
// 48.
int TvGrid_IconSize(int scaled100) {
    if (scaled100 <= 150) return 16;
    if (scaled100 <= 200) return 24;
    if (scaled100 <= 250) return 32;
    return 48;
}

// Picture 0 stays transparent, so a status number serves directly as the index into the strip.
QPixmap TvGrid_StatusStrip(int size) {
    // 0 nothing, 1 not evaluated, 2 user value, 3 priced, 4 priced off the day, 5 not priced.
    return MakeStrip(size, 6, [](QPainter& p, int i, const QRect& box) {
        switch (i) {
            case 1:
                DrawBadge(p, box, QColor(0x80, 0x80, 0x80), "?");
                break;
            case 2:
                DrawBadge(p, box, QColor(0x1f, 0x5f, 0xbf), "U");
                break;
            case 3:
                DrawBadge(p, box, QColor(0x2e, 0x8b, 0x3a), QString(QChar(0x2713)));
                break;
            case 4:
                DrawBadge(p, box, QColor(0xe0, 0x9a, 0x10), "!");
                break;
            case 5:
                DrawBadge(p, box, QColor(0xc8, 0x28, 0x28), QString(QChar(0x2715)));
                break;
            default:
                break;
        }
    });
}

QPixmap TvGrid_ExtractStrip(int size) {
    // 0 none, 1 pending, 2 billed, 3 failed.
    return MakeStrip(size, 4, [](QPainter& p, int i, const QRect& box) {
        switch (i) {
            case 1:
                DrawBadge(p, box, QColor(0xe0, 0x9a, 0x10), QString(QChar(0x2026)));
                break;
            case 2:
                DrawBadge(p, box, QColor(0x2e, 0x8b, 0x3a), "$");
                break;
            case 3:
                DrawBadge(p, box, QColor(0xc8, 0x28, 0x28), QString(QChar(0x2715)));
                break;
            default:
                break;
        }
    });
}

// ---- Payments drop list ---------------------------------------------------------------------

bool CTvGridDrop::CanOpen(plat::GridCtrl& grid, int col, int row) {
    // A row whose column 0 is blank offers no list.
    return !grid.QuickGetText(0, row).empty();
}

QFont CTvGridDrop::ListFont(plat::GridCtrl& grid, const plat::GridCell& cell) {
    return (cell.set & plat::GridCell::kFont) ? Dpi_GetDialogFont() : grid.widget()->font();
}

void CTvGridDrop::Draw(plat::GridCtrl& grid, QPainter& painter, const QRect& rect, int col, int row,
                       const plat::GridCell& cell, const plat::GridDrawState& state) {
    // With this option, cells other than the current one show plain text, without button, arrow or
    // frame.
    if ((cell.options & plat::kGridCellTypeButtonCurrentOnly) && !state.current) {
        DrawText(grid, painter, rect, cell, state);
        return;
    }
    const bool in_column = grid.GetCurrentCol() == EstateCol::kPayments;
    const QRect button = ButtonRect(grid, rect);
    // The arrow is left out only when this cell is drawn as current while the grid's current
    // column is another one; the button is then filled with the highlight colour instead.
    const bool triangle = !state.current || in_column;
    painter.fillRect(button, plat::FromColorRef(plat::SysColor(triangle ? plat::COLOR_WINDOW
                                                                        : plat::COLOR_HIGHLIGHT)));
    if (triangle) {
        int w = Dpi_Scale(5);
        // An odd width gives the arrow a true middle pixel: a width of 10 becomes 11, the height
        // 5, and the tip sits at x + 5, five pixels from either end.
        if (w % 2 == 0) ++w;
        const int h = w / 2;
        const int x = button.left() + (button.width() - w) / 2;
        const int y = button.top() + (button.height() - h) / 2;
        QPolygon arrow;
        arrow << QPoint(x, y) << QPoint(x + w - 1, y) << QPoint(x + w / 2, y + h);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::black);
        painter.drawPolygon(arrow);
    }
    plat::GridDrawState text_state = state;
    // Within the payments column the text is drawn as in a cell that is not current; the frame
    // below is still drawn around it.
    if (in_column) text_state.current = false;
    DrawText(grid, painter, rect.adjusted(0, 0, -button.width() - 1, -1), cell, text_state);
    if (triangle) {
        painter.setPen(plat::FromColorRef(0x505050));
        painter.setBrush(Qt::NoBrush);
        // drawRect with a one pixel pen reaches one pixel past the given width and height, so the
        // rectangle is shrunk to stay inside the cell.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

// Cycles the lot's choice 0, 1, 2 and back to 0. The lot is changed first and the row refreshed
// from it afterwards, so the cell shows the stored value. A row without a lot is left alone.
void CTvGridDrop::StepChoice(int row) {
    PortLot* lot = grid_->Model().LotAt(row);
    if (!lot) return;
    lot->gift_accrual = (lot->gift_accrual + 1) % 3;
    grid_->RefreshRow(row, true);
}

// Returns true when the key is used up here, false to leave it to the caller. Moves go through
// GotoCell, with target rows held between 0 and the last row.
bool CTvGridDrop::OnKeyDown(plat::GridCtrl& grid, int col, int row, int vk) {
    const bool shift = grid.ShiftHeld();
    const int last = grid.GetNumberRows() - 1;
    switch (Key(vk)) {
        case Key::Tab:
            if (shift) {
                // Shift+Tab is used up even when the grid has no form to pass the focus to.
                if (grid_->Form()) grid_->Form()->FocusPreviousControl();
                return true;
            }
            [[fallthrough]];
        case Key::Return: {
            // A negative result means no further column in this row, so the move goes to the next
            // row's identifier. On the last row that is the same row's identifier.
            const int next = grid_->Model().NextColumn(col);
            if (next >= 0)
                grid_->GotoCell(next, row);
            else
                grid_->GotoCell(EstateCol::kIdentifier, std::min(row + 1, last));
            return true;
        }
        case Key::Space:
            StepChoice(row);
            return true;
        // Swallowed, so these keys have no effect in this cell.
        case Key::End:
        case Key::Left:
        case Key::Right:
            return true;
        case Key::Prior:
        case Key::Next: {
            const int page = grid.VisibleRows();
            // The view scrolls by the distance the row really moves, not by a full page. With 50
            // rows, a page of 10, row 45 and top row 40, Page Down goes to row 49 and asks for top
            // row 44.
            const int target = std::clamp(row + (Key(vk) == Key::Prior ? -page : page), 0, last);
            grid.SetTopRow(std::clamp(grid.GetTopRow() + target - row, 0, last));
            grid_->GotoCell(col, target);
            return true;
        }
        case Key::Home:
            if (!grid.CtrlHeld()) return false;
            grid_->GotoCell(col, 0);
            return true;
        case Key::Up:
            grid_->GotoCell(col, std::max(row - 1, 0));
            return true;
        case Key::Down:
            grid_->GotoCell(col, std::min(row + 1, last));
            return true;
        default:
            return false;
    }
}

// Whatever character is typed steps the choice; it isn't matched against the list's entries.
bool CTvGridDrop::OnCharDown(plat::GridCtrl&, int, int row, char) {
    StepChoice(row);
    return true;
}

void CTvGridDrop::OnKillFocus(plat::GridCtrl&, int, int) {
    // Opening the list moves the focus into it, which must not close it again.
    if (IsOpen() && List()->hasFocus()) return;
    // Nothing is pending here: a choice is stored into its lot the moment it is made (a key,
    // a pick from the list). The cell's text may already show another lot or portfolio (a
    // file opened, lots merged or sorted under it), so it is never stored back.
    CloseList();
}

// ---- status and extraction icons ------------------------------------------------------------

void CTvGridStatus::SetIconSize(int size) {
    // Size and strip change together, because Draw uses the size both to find a picture in the
    // strip and to place it.
    size_ = size;
    strip_ = TvGrid_StatusStrip(size);
}

void CTvGridStatus::Draw(plat::GridCtrl& grid, QPainter& painter, const QRect& rect, int col,
                         int row, const plat::GridCell& cell, const plat::GridDrawState& state) {
    painter.fillRect(rect, Face());
    const GridSummary& summary = grid_->Summary();
    // This test comes before the row's own text is looked at, so a summary without a status leaves
    // the rows' cells blank too.
    if (summary.death == 0) return;  // no lots
    int death = summary.death;
    int alternate = summary.alternate;
    if (row >= 0) {
        // Only text of exactly two digits, as TvGrid_StatusText makes it, is decoded; this also
        // guards the two character reads below.
        if (cell.text.size() != 2) return;  // an empty row
        death = cell.text[0] - '0';
        alternate = cell.text[1] - '0';
    }
    const int y = rect.top() + (rect.height() - size_) / 2;
    if (grid_->Model().Profile().one_status) {
        // One status, for the program's one date: centred.
        if (death > 0 && death < 6)
            DrawFromStrip(painter, strip_, size_, death,
                          QPoint(rect.left() + (rect.width() - size_) / 2, y));
        return;
    }
    // Each icon is centred in its half, then moved slightly towards the middle. In a cell 60 wide
    // with 16 pixel icons, half is 30 and the nudge 2, so they start at 9 and 35 from the left
    // edge.
    const int half = rect.width() / 2;
    const int nudge = half / 12;
    const int left = rect.left() + (half - size_) / 2 + nudge;
    const int right = rect.left() + half + (half - size_) / 2 - nudge;
    // Status 0 has no picture, and numbers above 5 would point past the strip's six pictures.
    if (death > 0 && death < 6) DrawFromStrip(painter, strip_, size_, death, QPoint(left, y));
    if (alternate > 0 && alternate < 6)
        DrawFromStrip(painter, strip_, size_, alternate, QPoint(right, y));
}

void CTvGridExtract::SetIconSize(int size) {
    size_ = size;
    strip_ = TvGrid_ExtractStrip(size);
}

// Chooses the picture only: a pending extraction appears as billed while the price looked up for
// today is 0, and the state held in the cell's text stays pending. The lookup is repeated at each
// draw of a pending state.
int CTvGridExtract::ImageOf(int state) {
    if (state == kExtractionPending && Bill_GetMakerPrice(Date_Today(), 0, 2) == 0)
        return kExtractionBilled;
    return state;
}

void CTvGridExtract::Draw(plat::GridCtrl& grid, QPainter& painter, const QRect& rect, int col,
                          int row, const plat::GridCell& cell, const plat::GridDrawState& state) {
    painter.fillRect(rect, Face());
    int extraction = grid_->Summary().extraction;
    if (row >= 0) {
        // The first character is the state digit; an empty cell counts as 0 and gets no icon,
        // though its background and left line are still drawn.
        extraction = cell.text.empty() ? 0 : cell.text[0] - '0';
        painter.setPen(plat::FromColorRef(plat::SysColor(plat::COLOR_3DLIGHT)));
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    }
    if (extraction <= 0 || extraction > 3) return;
    const QPoint at(rect.left() + (rect.width() - size_) / 2,
                    rect.top() + (rect.height() - size_) / 2);
    DrawFromStrip(painter, strip_, size_, ImageOf(extraction), at);
}

// ---- row blocks -----------------------------------------------------------------------------

void CTvGridMulti::StartBlock(int col, int row, int key_flags) {
    if (grid()->ShiftHeld()) {
        // With Shift held and a block already there, nothing is started or cleared; DragBlock then
        // extends the existing block.
        if (Any()) return;
        // The block runs from the current row to the cell.
        start_col_ = grid()->GetCurrentCol();
        start_row_ = grid()->GetCurrentRow();
        AddBlock(start_col_, start_row_);
        ExtendLast(col, row);
        return;
    }
    start_col_ = col;
    start_row_ = row;
    grid()->RedrawAll();
    if (key_flags & plat::kGridKeyShift) {
        ExtendLast(col, row);
        return;
    }
    // Without Ctrl the new block replaces the earlier ones, so clearing has to come before adding.
    // With Ctrl they are kept and this one joins them.
    if (!(key_flags & plat::kGridKeyCtrl)) ClearAll();
    AddBlock(col, row);
}

// Moves the end of the newest block to the cell reached. The row is also remembered in shift_row_,
// but only while Shift is held.
void CTvGridMulti::DragBlock(int col, int row, int key_flags) {
    if (grid()->ShiftHeld()) {
        ExtendLast(col, row);
        shift_row_ = row;
        return;
    }
    ExtendLast(col, row);
}
