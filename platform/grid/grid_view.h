// The scroll area behind GridCtrl: it turns Qt's events into the grid's calls and paints the
// viewport through the grid. Private to platform/grid.
#pragma once

#include "platform/ui/control_map.h"

#include <QAbstractScrollArea>

namespace plat {

class GridCtrl;

class GridView : public QAbstractScrollArea, public test::ControlMapParts {
public:
    GridView(GridCtrl* grid, QWidget* parent);

    // The current cell, "cell", for the desktop scenarios' control map.
    std::vector<std::pair<std::string, QRect>> MapParts() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    GridCtrl* grid_;
};

}  // namespace plat
