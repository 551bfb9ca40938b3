/*
 * Describes five dialogs as constant templates and draws the warning sign with the current Qt
 * style. FrameworkRes_Register files both under numeric ids, by which a dialog class finds its
 * template and binds its controls. Pixmaps and the style need a QApplication, so registration has
 * to come after that object is made.
 */
#include "framework/framework_res.h"

#include "platform/ui/resources.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>

namespace {

using namespace plat::res;

// Has neither a system menu nor a button, so the template gives the user nothing to close it with.
// SS_NOPREFIX shows an '&' in the text as it is.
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

// The text and the captions 1, 2 and 3 are fillers that CInteraction::OnInitDialog replaces. The
// text lacks SS_NOPREFIX, so a literal '&' must arrive doubled.
const DialogTemplate kInteraction = {
    kDlgInteraction,
    "",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    314,
    59,
    {
        {Kind::Picture, kInteractionIcon, "", 7, 7, 21, 20, SS_ICON},
        {Kind::LText, kInteractionText, "Text", 37, 7, 270, 24},
        {Kind::CheckBox, kInteractionCheck, "Do not show this dialog again", 7, 38, 137, 13,
         WS_TABSTOP},
        {Kind::DefPush, IDOK, "1", 202, 38, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "2", 257, 38, 50, 14, WS_TABSTOP},
        {Kind::PushButton, kInteractionButton3, "3", 147, 38, 50, 14, WS_TABSTOP},
    },
};

const DialogTemplate kCalculator = {
    kDlgCalculator,
    "Calculator",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    230,
    45,
    {
        {Kind::EditText, kCalcExpression, "", 7, 7, 150, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {Kind::CText, IDC_STATIC, "=", 157, 7, 16, 12},
        {Kind::LText, kCalcValue, "[Value]", 173, 7, 50, 12},
        {Kind::DefPush, IDOK, "OK", 118, 24, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 173, 24, 50, 14, WS_TABSTOP},
    },
};

// LBS_NOINTEGRALHEIGHT keeps the list at its full 120 units instead of shrinking it to whole rows.
const DialogTemplate kSelect = {
    kDlgSelect,
    "Select",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    264,
    161,
    {
        {Kind::LText, kSelectInstructions, "Instructions:", 7, 7, 250, 8},
        {Kind::ListBox, kSelectList, "", 7, 15, 250, 120,
         LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_BORDER |
             WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 152, 140, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 207, 140, 50, 14, WS_TABSTOP},
    },
};

// The loading text (y 110 to 120) lies inside the placeholder's area (y 7 to 219), so the two
// share that space.
const DialogTemplate kBrowser = {
    kDlgBrowser,
    "",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    340,
    250,
    {
        {Kind::CText, kBrowserLoading, "Loading...", 7, 110, 326, 10},
        {Kind::Placeholder, kBrowserHtml, "", 7, 7, 326, 212},
        {Kind::CheckBox, kBrowserNoShow, "Don't show this message again", 7, 230, 200, 10,
         WS_TABSTOP},
        {Kind::DefPush, IDCANCEL, "Close", 283, 228, 50, 14, WS_TABSTOP},
    },
};

// Fills first, because a new QPixmap starts with undefined pixels.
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
    Register(kInteraction);
    Register(kCalculator);
    Register(kSelect);
    Register(kBrowser);
    RegisterImage(25010, WarningSign(16, QColor(192, 192, 192)));
    const int sizes[] = {16, 24, 32, 48};
    for (int i = 0; i < 4; ++i) {
        // One drawing serves both sets: i = 0 registers 16 pixels as 25011 and 25015, i = 3
        // registers 48 pixels as 25014 and 25018.
        const QPixmap sign = WarningSign(sizes[i], Qt::transparent);
        RegisterImage(25011 + i, sign);
        RegisterImage(25015 + i, sign);
    }
}
