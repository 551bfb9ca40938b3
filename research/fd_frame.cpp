/*
 * Sizes the main window to the details list's font and ends the research session when the window
 * closes. Both steps reach the view by casting the active view, and do without it when the cast
 * gives null.
 */
#include "research/fd_frame.h"

#include "research/fd_res.h"
#include "research/fd_viewform.h"

#include <QFontMetrics>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

CFdFrame::CFdFrame() = default;
CFdFrame::~CFdFrame() = default;

void CFdFrame::GetMinimumSize(int* min_width, int* min_height, int* max_width, int* max_height) {
    *min_width = 1;
    *min_height = 1;
    *max_width = 10000;
    *max_height = 10000;
}

uint32_t CFdFrame::AdjustStyle(uint32_t style) {
    return style & ~(plat::WS_MAXIMIZEBOX | plat::WS_THICKFRAME);
}

void CFdFrame::GetDefaultSize(int* width, int* height) {
    // A width other than -1 is a size already given, and both values stay as they are.
    if (*width != -1) return;
    auto* view = dynamic_cast<CFdViewform*>(GetActiveView());
    QWidget* list = view ? view->DetailList().Window().widget() : nullptr;
    if (!list || !widget()) return;
    const QFontMetrics metrics(list->font());
    // With cx 8 and cy 16 the width is 70 * 8 + 48 = 608, and the rows take 20 * 18 = 360 pixels
    // of the height.
    const int cx = metrics.horizontalAdvance(QLatin1Char('X'));
    const int cy = metrics.height();
    // The frame's geometry is its client area: there is no caption to add.
    int bars = 0;
    if (QMenuBar* menu = widget()->menuBar()) bars += menu->sizeHint().height();
    if (QToolBar* tools = GetToolBar().widget()) bars += tools->sizeHint().height();
    if (QStatusBar* status = GetStatusBar().widget()) bars += status->sizeHint().height();
    QWidget* print = view->FdForm()->Item(kFdPrintDetails).widget();
    *width = DefaultWidth(cx);
    *height = bars + 20 * (cy + 2) + (print ? print->height() : 0);
}

void CFdFrame::OnClose() {
    // A preview open: the close ends only the preview (through the view's close hook).
    auto* view = dynamic_cast<CFdViewform*>(GetActiveView());
    if (view && !view->IsPreviewActive()) (void)view->EndSession();
    CFrame::OnClose();
}
