#include "admin/admin_res.h"

#include "platform/ui/resources.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

using namespace plat::res;

const DialogTemplate kMain = {
    kDlgAdminMain,
    "QMK Administrator",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    164,
    143,
    {
        {Kind::Picture, kAdminLogo, "", 7, 7, 150, 30, SS_BITMAP | SS_CENTERIMAGE, WS_EX_CLIENTEDGE,
         kAdminLogoImage},
        {Kind::LText, kAdminVersion, "Version", 7, 41, 74, 8, SS_NOPREFIX},
        {Kind::RText, kAdminDate, "Date", 83, 41, 74, 8, SS_NOPREFIX},
        {Kind::PushButton, kAdminEditInstallation, "Edit Installation Information", 7, 53, 150, 14,
         WS_TABSTOP},
        {Kind::PushButton, kAdminEditApplication, "Edit Application Information", 7, 70, 150, 14,
         WS_TABSTOP},
        {Kind::PushButton, kAdminEditGroups, "Edit Group Information", 7, 87, 150, 14, WS_TABSTOP},
        {Kind::PushButton, kAdminEditUsers, "Edit User Information", 7, 104, 150, 14, WS_TABSTOP},
        {Kind::DefPush, kAdminExit, "Exit", 57, 124, 50, 14, WS_TABSTOP},
    },
};

const DialogTemplate kInstallation = {
    kDlgAdminInstallation,
    "Installation Information",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    257,
    103,
    {
        {Kind::LText, IDC_STATIC, "Installation Name: ", 7, 9, 90, 8},
        {Kind::EditText, kInstName, "", 100, 7, 150, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {Kind::LText, IDC_STATIC, "Administrator Name: ", 7, 25, 90, 8},
        {Kind::EditText, kInstAdmin, "", 100, 23, 150, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {Kind::LText, IDC_STATIC, "Administrator Contact: ", 7, 41, 90, 8},
        {Kind::EditText, kInstContact, "", 100, 39, 150, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {Kind::LText, IDC_STATIC, "User Options Path: ", 7, 57, 90, 8},
        {Kind::Placeholder, kInstDataPath, "[Path]", 100, 55, 150, 22, WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 146, 82, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 200, 82, 50, 14, WS_TABSTOP},
    },
};

// A rounded square in the suite's blue with the letter Q: the program's window icon.
QPixmap Icon() {
    QPixmap image(32, 32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1F, 0x4E, 0x8C));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QFont font("Sans Serif");
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, "Q");
    return image;
}

}  // namespace

QPixmap AdminRes_Logo(QSize size) {
    QPixmap image(size.expandedTo(QSize(1, 1)));
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int h = image.height();
    const QRectF mark(h * 0.15, h * 0.15, h * 0.7, h * 0.7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1F, 0x4E, 0x8C));
    painter.drawRoundedRect(mark, h * 0.12, h * 0.12);
    QFont font("Sans Serif");
    font.setBold(true);
    font.setPixelSize(std::max(1, static_cast<int>(h * 0.5)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(mark, Qt::AlignCenter, "Q");
    const QRectF words(mark.right() + h * 0.2, 0, image.width() - mark.right() - h * 0.3, h);
    // The largest size up to a third of the height at which the words fit.
    for (int pixels = std::max(1, static_cast<int>(h * 0.36)); pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance("QMK Administrator") <= words.width()) break;
    }
    painter.setFont(font);
    painter.setPen(QColor(0x1F, 0x4E, 0x8C));
    painter.drawText(words, Qt::AlignVCenter | Qt::AlignLeft, "QMK Administrator");
    return image;
}

void AdminRes_Register() {
    Register(kMain);
    Register(kInstallation);
    RegisterImage(kAdminIconImage, Icon());
    RegisterImage(kAdminLogoImage, AdminRes_Logo(QSize(240, 46)));
}
