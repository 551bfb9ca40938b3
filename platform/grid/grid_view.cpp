/*
 * Turns the Qt events of a scroll area into calls on the GridCtrl it was built with, and holds no
 * cell data itself. Input is reduced to plain values (viewport points, virtual-key codes,
 * Windows-1252 text) and handed over; the grid decides what it means. When a scroll bar moves, the
 * edit field is placed again and the viewport repainted.
 */
#include "platform/grid/grid_view.h"

#include "platform/grid/grid_ctrl.h"
#include "platform/ui/keys.h"
#include "platform/ui/text.h"

#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

namespace plat {

namespace {

// URLs that are not local files are skipped. The three drag handlers take an empty result as
// nothing to accept.
std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(Ansi(url.toLocalFile()));
    return paths;
}

}  // namespace

GridView::GridView(GridCtrl* grid, QWidget* parent) : QAbstractScrollArea(parent), grid_(grid) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Drag events arrive at the viewport, so it must accept drops. With tracking off, moves come
    // only while a button is held.
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

std::vector<std::pair<std::string, QRect>> GridView::MapParts() const {
    const QRect cell = grid_->CellRect(grid_->GetCurrentCol(), grid_->GetCurrentRow());
    return {{"cell", cell.translated(viewport()->pos())}};
}

void GridView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    grid_->PaintViewport(painter, event->rect());
}

void GridView::mousePressEvent(QMouseEvent* event) {
    // Kinds passed to HandleMouse: 0 left press, 1 move with left held, 2 left release, 3 right
    // press; other buttons give -1 and are dropped.
    const int kind = event->button() == Qt::RightButton  ? 3
                     : event->button() == Qt::LeftButton ? 0
                                                         : -1;
    if (kind >= 0)
        grid_->HandleMouse(kind, event->position().toPoint(), int(event->buttons()),
                           int(event->modifiers()));
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        grid_->HandleMouse(1, event->position().toPoint(), int(event->buttons()),
                           int(event->modifiers()));
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        grid_->HandleMouse(2, event->position().toPoint(), int(event->buttons()),
                           int(event->modifiers()));
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends this in place of the second press, so without it a fast second click would not
    // reach the grid as a press.
    mousePressEvent(event);
}

void GridView::wheelEvent(QWheelEvent* event) {
    grid_->HandleWheel(event->angleDelta().y());
    event->accept();
}

void GridView::keyPressEvent(QKeyEvent* event) {
    int vk = KeyFromQtKey(event->key());
    // Qt reports Shift+Tab as Backtab; the grid gets it as Tab with Shift set.
    if (event->key() == Qt::Key_Backtab) vk = int(Key::Tab);
    const std::string text = Ansi(event->text());
    // A key that types one character passes it ('a', or 13 for Enter); arrows have no text and
    // pass 0.
    const char ch = text.size() == 1 ? text[0] : 0;
    int modifiers = int(event->modifiers());
    if (event->key() == Qt::Key_Backtab) modifiers |= Qt::ShiftModifier;
    if (!grid_->HandleKey(vk, modifiers, ch)) QAbstractScrollArea::keyPressEvent(event);
}

void GridView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    grid_->HandleFocusIn();
}

void GridView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    grid_->HandleFocusOut();
}

void GridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    grid_->HandleViewportResize();
}

void GridView::scrollContentsBy(int, int) {
    // The scroll offsets are unused because the whole viewport is repainted.
    grid_->PlaceEdit();
    viewport()->update();
}

bool GridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::string hint = grid_->HintAt(help->pos());
        // An empty hint also removes a tip still showing from another cell.
        if (hint.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), Qs(hint), viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void GridView::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void GridView::dragMoveEvent(QDragMoveEvent* event) {
    if (!LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void GridView::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = LocalFiles(event->mimeData());
    if (paths.empty()) return;
    event->acceptProposedAction();
    grid_->OnDropFiles(paths);
}

bool GridView::focusNextPrevChild(bool) {
    // Qt asks here before it delivers Tab; false lets the key reach keyPressEvent.
    return false;  // Tab belongs to the grid's own moves
}

}  // namespace plat
