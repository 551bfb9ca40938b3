// CFdControlList: the research view's details list. It keeps its own copies of the shown lines
// (at most 99) and draws each as one whole line, an ampersand as itself.
#pragma once

#include "framework/control_list.h"
#include "research/core/fd_lines.h"

class QPainter;
class QRect;

class CFdControlList : public CControlList {
public:
    // Takes copies of the lines (the first 99), then fills the list as SetRows does.
    void SetItems(const FdLines& lines, int double_click_command, int row);
    const FdLines& Items() const { return items_; }

protected:
    void OnAttached() override;

private:
    void DrawItem(QPainter& painter, const QRect& rect, int row, bool selected) const;

    FdLines items_;
};
