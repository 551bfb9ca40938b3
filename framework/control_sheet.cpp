/*
 * Stretches a property sheet to the dialog dpi, gives its tabs a switchable image and asks the
 * pages before OK goes through. The constructor loads the image for the current scale.
 * OnInitDialog lets the base initialise the sheet, then places the tab control, the buttons below
 * it, and last the sheet's size, each step building on the edges found before.
 */
#include "framework/control_sheet.h"

#include "foundation/os_version.h"
#include "framework/control_dialog.h"
#include "framework/control_page.h"
#include "framework/dpi.h"
#include "platform/ui/app.h"
#include "platform/ui/resources.h"

#include <QTabWidget>

namespace {

constexpr int kOsWindowsXp64 = 208;
constexpr int kImageLowColour = 25010;
constexpr int kImageFirst = 25011;
constexpr int kImageFirstWindows11 = 25015;

// The warning sign for the tabs; none when the bitmap is missing.
std::vector<QPixmap> TabImages() {
    // Older systems and displays below 16 bits get the one 16-pixel bitmap, whatever the scale.
    if (Os_GetKind() < kOsWindowsXp64 || Dpi_GetColorBits(nullptr) < 16) {
        QPixmap image = plat::res::ImageFromStrip(kImageLowColour, 0, 16);
        if (image.isNull()) return {};
        return {image};
    }
    const int size = CControlSheet::TabImageSize();
    // The bitmap ids follow the sizes in order: size 32 gives index 2, so 25013, or 25017 on
    // Windows 11.
    const int index = size == 16 ? 0 : size == 24 ? 1 : size == 32 ? 2 : 3;
    const int id = (Framework_IsWindows11() ? kImageFirstWindows11 : kImageFirst) + index;
    QPixmap image = plat::res::ImageFromStrip(id, 0, size);
    if (image.isNull()) return {};
    return {image};
}

}  // namespace

CControlSheet::CControlSheet(std::string caption, QWidget* parent, int start_page,
                             bool with_buttons)
    : plat::PropertySheet(std::move(caption), parent, start_page), with_buttons_(with_buttons) {
    SetHasHelp(true);
    SetImageList(TabImages());
}

int CControlSheet::TabImageSize() {
    // Scaling 100 gives the scale as a percentage: 125 still takes 16 pixels, 150 takes 24, 176
    // takes 32 and 226 takes 48.
    const int scale = Dpi_Scale(100);
    if (scale <= 125) return 16;
    if (scale < 176) return 24;
    if (scale < 226) return 32;
    return 48;
}

void CControlSheet::SetTabImage(int tab, bool on) {
    // The list holds at most one image, so 0 names it and -1 means no image.
    plat::PropertySheet::SetTabImage(tab, on ? 0 : -1);
}

bool CControlSheet::OnInitDialog() {
    const bool result = plat::PropertySheet::OnInitDialog();
    QWidget* sheet = widget();
    if (!sheet) return result;
    // This loop reaches direct children alone, so the pages get their font in a loop of their own,
    // which skips those without a window.
    for (QObject* child : sheet->children())
        if (auto* w = qobject_cast<QWidget*>(child)) w->setFont(Dpi_GetDialogFont());
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i)->IsWindow()) GetPage(i)->widget()->setFont(Dpi_GetDialogFont());

    plat::Wnd tabs = Item(kTabControlId);
    const QRect r = tabs.Rect();
    // Win32 rectangle edges: right and bottom lie one past the last pixel.
    const int left = Dpi_StretchX(10);
    const int top = Dpi_StretchY(r.top());
    // The control is put 10 units in from the left whatever its own left edge was, so its right
    // edge is its width plus 10.
    const int right = Dpi_StretchX(r.width() + 10);
    const int bottom = Dpi_StretchY(r.top() + r.height());
    tabs.Move(left, top, right - left, bottom - top);

    const int y = bottom + Dpi_StretchY(5);
    int ok_height = 0;
    for (int id : {plat::res::IDHELP, plat::res::IDOK, plat::res::IDCANCEL}) {
        plat::Wnd button = Item(id);
        if (!button.IsWindow()) continue;
        const int w = Dpi_StretchX(button.Rect().width());
        const int h = Dpi_StretchY(button.Rect().height());
        int x = right - w;  // Cancel
        if (id == plat::res::IDHELP) x = left;
        if (id == plat::res::IDOK) {
            // Leaves room for Cancel, taken to be as wide as OK: unstretched, with right 410 and
            // width 75, Cancel starts at 335 and OK at 255, which ends 5 before it.
            x = right - 2 * w - Dpi_StretchX(5);
            ok_height = h;
        }
        button.Move(x, y, w, h);
    }

    // The left margin serves again as the space below the buttons; a sheet without buttons adds
    // nothing.
    const int b = with_buttons_ ? ok_height + left : 0;
    const QSize size(right + left - Dpi_StretchY(2),
                     bottom + b - Dpi_StretchY(2) + Dpi_StretchX(5));
    plat::Wnd(sheet).Move(QRect(sheet->pos(), size));

    SetActivePage(0);
    // An embedded sheet is a child widget and keeps its place.
    if (sheet->isWindow()) plat::Wnd(sheet).Center();
    return result;
}

bool CControlSheet::OnCommand(int id, int code) {
    if (id == plat::res::IDOK && code == plat::BN_CLICKED) {
        for (int i = 0; i < GetPageCount(); ++i) {
            auto* page = dynamic_cast<CControlPage*>(GetPage(i));
            if (!page || !page->IsWindow() || page->OnQueryOk()) continue;
            (void)SetActivePage(i);
            // Returning here keeps the OK from the base class, so the remaining pages are not
            // asked either.
            return true;
        }
    }
    return plat::PropertySheet::OnCommand(id, code);
}
