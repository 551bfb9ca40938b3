#include "framework/framework_res.h"

#include "platform/ui/resources.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>

namespace {

using namespace plat::res;

const DialogTemplate kBusy = {
    kDlgBusy,
    "Progress",
    WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    220,
    46,
    {
        {Kind::LText, kBusyText, "", 7, 7, 206, 18, SS_NOPREFIX},
        {Kind::Progress, kBusyBar, "", 7, 29, 206, 10},
    },
    WS_EX_TOOLWINDOW,
};

QPixmap WarningSign(int size, const QColor& background) {
    QPixmap image(size, size);
    image.fill(background);
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, size, size));
    return image;
}

}  // namespace

void FrameworkRes_Register() {
    Register(kBusy);
    RegisterImage(25010, WarningSign(16, QColor(192, 192, 192)));
    const int sizes[] = {16, 24, 32, 48};
    for (int i = 0; i < 4; ++i) {
        const QPixmap sign = WarningSign(sizes[i], Qt::transparent);
        RegisterImage(25011 + i, sign);
        RegisterImage(25015 + i, sign);
    }
}
