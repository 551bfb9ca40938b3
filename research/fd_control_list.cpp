/*
 * Fills and paints a list of text lines: SetItems stores the copies that DrawItem later reads by
 * row number, and OnAttached routes row painting to DrawItem.
 */
#include "research/fd_control_list.h"

#include "platform/ui/text.h"

#include <QPainter>
#include <QWidget>

void CFdControlList::SetItems(const FdLines& lines, int double_click_command, int row) {
    // The copy comes first: the row pointers below point into items_, which must hold the lines
    // that DrawItem will look up.
    items_.assign(lines.begin(), lines.begin() + std::min<size_t>(lines.size(), kFdDetailLines));
    const std::vector<const char*> rows = Research_LinePointers(items_);
    SetRows(rows.data(), double_click_command, row);
}

void CFdControlList::OnAttached() {
    CControlList::OnAttached();
    SetDrawItem([this](QPainter& painter, const QRect& rect, int row, bool selected) {
        DrawItem(painter, rect, row, selected);
    });
}

void CFdControlList::DrawItem(QPainter& painter, const QRect& rect, int row, bool selected) const {
    // No selection is shown: the list only displays the text.
    const QPalette palette = widget()->palette();
    painter.fillRect(rect, palette.color(QPalette::Base));
    // A row outside the stored lines gets the background only.
    if (row < 0 || row >= static_cast<int>(items_.size())) return;
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(rect.adjusted(2, 0, 0, 0),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     plat::Qs(items_[static_cast<size_t>(row)]));
}
