/*
 * Describes the administrator's dialogs as constant tables and paints its icon and logo in code.
 * AdminRes_Register hands each table and both pictures to the platform's resource registry under
 * the numbers from the header. It has to run after the Qt application object exists, because
 * QPixmap needs one, and before a dialog or image is asked for. As in Windows dialog templates, a
 * control's four numbers are x, y, width and height in dialog units, which scale with the font.
 */
#include "admin/admin_res.h"

#include "platform/ui/resources.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

using namespace plat::res;

// The picture carries two numbers: kAdminLogo identifies the control, kAdminLogoImage the
// registered image it shows. The edit buttons sit 17 units apart (53, 70, 87, 104), 14 for the
// button and 3 for the gap, so one more would push Exit and the dialog's height of 143 down by 17.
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

// Rows are 16 units apart (7, 23, 39, 55). A label starts 2 units below its field's top, which
// centres 8 units of text in a field of 12: 7 + (12 - 8) / 2 = 9. ES_AUTOHSCROLL lets text run
// past the visible width; without it typing would stop at the edge.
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

constexpr uint32_t kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// LBS_USETABSTOPS expands tabs in an item into columns, LBS_NOINTEGRALHEIGHT keeps the box at its
// given height instead of cutting it to whole lines, and LBS_NOTIFY reports selections and double
// clicks to the dialog.
constexpr uint32_t kListStyle =
    LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP;

// A drop-down's height includes its opened list, so 60 may reach past the dialog's bottom edge (7
// + 60 = 67 against 50).
const DialogTemplate kApplication = {
    kDlgAdminApplication,
    "Application Information",
    kDialogStyle,
    {"MS Shell Dlg", 8},
    200,
    50,
    {
        {Kind::LText, IDC_STATIC, "Options for: ", 7, 9, 55, 8},
        {Kind::ComboBox, kApplProgram, "", 64, 7, 70, 60, CBS_DROPDOWNLIST | WS_TABSTOP},
        {Kind::PushButton, kApplEdit, "Edit", 143, 6, 50, 14, WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 75, 29, 50, 14, WS_TABSTOP},
    },
};

// The headings are labels separate from the list and do not follow its columns: a tab stop moved
// in the list needs its heading (x 9 or 73) moved too.
const DialogTemplate kGroups = {
    kDlgAdminGroups,
    "Group Information",
    kDialogStyle,
    {"MS Shell Dlg", 8},
    262,
    150,
    {
        {Kind::LText, IDC_STATIC, "Group", 9, 7, 50, 8},
        {Kind::LText, IDC_STATIC, "Name", 73, 7, 60, 8},
        {Kind::ListBox, kGroupList, "", 7, 17, 192, 126, kListStyle, WS_EX_CLIENTEDGE},
        {Kind::PushButton, kGroupAdd, "Add", 205, 17, 50, 14, WS_TABSTOP},
        {Kind::PushButton, kGroupDelete, "Delete", 205, 34, 50, 14, WS_TABSTOP},
        {Kind::PushButton, kGroupEdit, "Edit", 205, 51, 50, 14, WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 205, 129, 50, 14, WS_TABSTOP},
    },
};

const DialogTemplate kGroupAddDialog = {
    kDlgAdminGroupAdd,
    "Add Group",
    kDialogStyle,
    {"MS Shell Dlg", 8},
    200,
    62,
    {
        {Kind::LText, IDC_STATIC, "Group: ", 7, 9, 40, 8},
        {Kind::EditText, kGroupAddId, "", 50, 7, 143, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {Kind::LText, IDC_STATIC, "Name: ", 7, 25, 40, 8},
        {Kind::EditText, kGroupAddName, "", 50, 23, 143, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 89, 42, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 143, 42, 50, 14, WS_TABSTOP},
    },
};

// There is no field for the id, because the group's options file is named after it and a changed
// id would no longer lead to that file.
const DialogTemplate kGroupEditDialog = {
    kDlgAdminGroupEdit,
    "Edit Group",
    kDialogStyle,
    {"MS Shell Dlg", 8},
    200,
    64,
    {
        {Kind::LText, IDC_STATIC, "Name: ", 7, 9, 55, 8},
        {Kind::EditText, kGroupEditName, "", 64, 7, 129, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {Kind::LText, IDC_STATIC, "Options for: ", 7, 27, 55, 8},
        {Kind::ComboBox, kGroupEditProgram, "", 64, 25, 70, 60, CBS_DROPDOWNLIST | WS_TABSTOP},
        {Kind::PushButton, kGroupEditOptions, "Edit", 143, 24, 50, 14, WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 89, 44, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 143, 44, 50, 14, WS_TABSTOP},
    },
};

// The group list's layout made 110 units wider: the list grows from 192 to 302, the buttons move
// from 205 to 315 and the dialog grows from 262 to 372.
const DialogTemplate kUsers = {
    kDlgAdminUsers,
    "User Information",
    kDialogStyle,
    {"MS Shell Dlg", 8},
    372,
    150,
    {
        {Kind::LText, IDC_STATIC, "Login", 9, 7, 50, 8},
        {Kind::LText, IDC_STATIC, "Name", 69, 7, 80, 8},
        {Kind::LText, IDC_STATIC, "Group", 224, 7, 60, 8},
        {Kind::ListBox, kUserList, "", 7, 17, 302, 126, kListStyle, WS_EX_CLIENTEDGE},
        {Kind::PushButton, kUserAdd, "Add", 315, 17, 50, 14, WS_TABSTOP},
        {Kind::PushButton, kUserDelete, "Delete", 315, 34, 50, 14, WS_TABSTOP},
        {Kind::PushButton, kUserEdit, "Edit", 315, 51, 50, 14, WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 315, 129, 50, 14, WS_TABSTOP},
    },
};

// ES_PASSWORD only masks the typing. A clear password in the user's section is hashed later, by
// Admin_HashClearPasswords when the enterprise file is saved.
const DialogTemplate kUserAddDialog = {
    kDlgAdminUserAdd,
    "Add User",
    kDialogStyle,
    {"MS Shell Dlg", 8},
    200,
    94,
    {
        {Kind::LText, IDC_STATIC, "Login: ", 7, 9, 55, 8},
        {Kind::EditText, kUserAddLogin, "", 64, 7, 129, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {Kind::LText, IDC_STATIC, "Full Name: ", 7, 25, 55, 8},
        {Kind::EditText, kUserAddName, "", 64, 23, 129, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {Kind::LText, IDC_STATIC, "Password: ", 7, 41, 55, 8},
        {Kind::EditText, kUserAddPass, "", 64, 39, 129, 12,
         ES_AUTOHSCROLL | ES_PASSWORD | WS_TABSTOP},
        {Kind::LText, IDC_STATIC, "Group: ", 7, 57, 55, 8},
        {Kind::ComboBox, kUserAddGroup, "", 64, 55, 129, 80, CBS_DROPDOWNLIST | WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 89, 74, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 143, 74, 50, 14, WS_TABSTOP},
    },
};

// The login has no field here for the same reason as a group's id: the user's options file is
// named after it.
const DialogTemplate kUserEditDialog = {
    kDlgAdminUserEdit,
    "Edit User",
    kDialogStyle,
    {"MS Shell Dlg", 8},
    200,
    96,
    {
        {Kind::LText, IDC_STATIC, "Full Name: ", 7, 9, 55, 8},
        {Kind::EditText, kUserEditName, "", 64, 7, 129, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {Kind::LText, IDC_STATIC, "Password: ", 7, 25, 55, 8},
        {Kind::EditText, kUserEditPass, "", 64, 23, 129, 12,
         ES_AUTOHSCROLL | ES_PASSWORD | WS_TABSTOP},
        {Kind::LText, IDC_STATIC, "Group: ", 7, 41, 55, 8},
        {Kind::ComboBox, kUserEditGroup, "", 64, 39, 129, 80, CBS_DROPDOWNLIST | WS_TABSTOP},
        {Kind::LText, IDC_STATIC, "Options for: ", 7, 59, 55, 8},
        {Kind::ComboBox, kUserEditProgram, "", 64, 57, 70, 60, CBS_DROPDOWNLIST | WS_TABSTOP},
        {Kind::PushButton, kUserEditOptions, "Edit", 143, 56, 50, 14, WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 89, 76, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 143, 76, 50, 14, WS_TABSTOP},
    },
};

// A rounded square in the suite's blue with the letter Q: the program's window icon.
QPixmap Icon() {
    QPixmap image(32, 32);
    // A new pixmap's pixels are undefined, so without this the corners around the rounded square
    // could show garbage.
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
    // Text is drawn with the pen, which was switched off to give the square no outline.
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, "Q");
    return image;
}

}  // namespace

QPixmap AdminRes_Logo(QSize size) {
    // A zero or negative side becomes 1, as a painter cannot work on an empty pixmap.
    QPixmap image(size.expandedTo(QSize(1, 1)));
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int h = image.height();
    // Measures follow the height; the width only limits the words. At 240 x 46 the mark starts at
    // 6.9 with sides of 32.2, so its right edge is at 39.1.
    const QRectF mark(h * 0.15, h * 0.15, h * 0.7, h * 0.7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1F, 0x4E, 0x8C));
    painter.drawRoundedRect(mark, h * 0.12, h * 0.12);
    QFont font("Sans Serif");
    font.setBold(true);
    // At height 1 the cast gives 0, which Qt does not accept as a pixel size.
    font.setPixelSize(std::max(1, static_cast<int>(h * 0.5)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(mark, Qt::AlignCenter, "Q");
    // Leaves 0.2 h after the mark and 0.1 h at the right: at 240 x 46 the words start at 48.3 and
    // have 187.1. In a narrow image this width can be negative.
    const QRectF words(mark.right() + h * 0.2, 0, image.width() - mark.right() - h * 0.3, h);
    // The largest size up to a third of the height at which the words fit.
    for (int pixels = std::max(1, static_cast<int>(h * 0.36)); pixels > 1; --pixels) {
        // Height 46 starts at 16 (16.56 cut down). If no size fits, the loop ends with 2 set. Up
        // to height 5 the start is 1, so the loop does not run and the letter's size stays.
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance("QMK Administrator") <= words.width()) break;
    }
    // The painter keeps its own copy of the font, so the size found counts only once it is set
    // again.
    painter.setFont(font);
    painter.setPen(QColor(0x1F, 0x4E, 0x8C));
    painter.drawText(words, Qt::AlignVCenter | Qt::AlignLeft, "QMK Administrator");
    return image;
}

void AdminRes_Register() {
    Register(kMain);
    Register(kInstallation);
    // Pointers, because a braced list of the templates themselves would copy each one.
    for (const DialogTemplate* tpl : {&kApplication, &kGroups, &kGroupAddDialog, &kGroupEditDialog,
                                      &kUsers, &kUserAddDialog, &kUserEditDialog}) {
        Register(*tpl);
    }
    RegisterImage(kAdminIconImage, Icon());
    RegisterImage(kAdminLogoImage, AdminRes_Logo(QSize(240, 46)));
}
