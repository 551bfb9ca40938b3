// A dialog with every control kind, shown offscreen and saved as build/ui-demo/controls.png
// for a look by eye; the test checks what a user would notice first: everything inside the
// window, no caption or label cut off, nothing on top of anything else.
#include "platform/ui/button_ctl.h"
#include "platform/ui/combo_ctl.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit_ctl.h"
#include "platform/ui/list_box_ctl.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/progress_ctl.h"
#include "platform/ui/report_list_ctl.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/layout_check.h"
#include "platform/ui/tree_ctl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

using namespace plat;
using namespace plat::res;

namespace {

// Shows a modal dialog made from one template, fills its controls with sample data, checks the
// layout and saves a picture of the window. The template fixes ids and dialog-unit rectangles;
// Demo ties its members to those ids in DoDataExchange and fills them in OnInitDialog. The test
// must register the logo and queue its callback before DoModal, because the callback works on the
// open window and also ends it by clicking OK.
constexpr int kLogo = 64001;

// A combo box's height of 80 covers the dropped list, as in Win32: read as the closed box, item 21
// would reach from 32 to 112 and cover the combo at 48. Radios 30 and 31 form one group, since 30
// carries WS_GROUP and the next WS_GROUP is on 32.
const DialogTemplate kDemo = {
    64000,
    "Security Information",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    330,
    236,
    {
        {Kind::Picture, 10, nullptr, 7, 7, 20, 20, SS_CENTERIMAGE, 0, kLogo},
        {Kind::LText, IDC_STATIC, "Enter the security as it appears on the statement.", 32, 9, 200,
         16},
        {Kind::RText, IDC_STATIC, "&Identifier:", 7, 32, 50, 12, SS_CENTERIMAGE},
        {Kind::EditText, 20, "", 60, 32, 80, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {Kind::RText, IDC_STATIC, "&Type:", 150, 32, 40, 12, SS_CENTERIMAGE},
        {Kind::ComboBox, 21, "", 193, 32, 130, 80, CBS_DROPDOWNLIST | WS_TABSTOP},
        {Kind::RText, IDC_STATIC, "&Name:", 7, 48, 50, 12, SS_CENTERIMAGE},
        {Kind::ComboBox, 22, "", 60, 48, 263, 80, CBS_DROPDOWN | WS_TABSTOP},
        {Kind::GroupBox, IDC_STATIC, "Pricing", 7, 66, 150, 52, WS_GROUP},
        {Kind::Radio, 30, "&Mean of high and low", 14, 78, 130, 10, WS_GROUP | WS_TABSTOP},
        {Kind::Radio, 31, "&Closing price", 14, 90, 130, 10},
        {Kind::CheckBox, 32, "&Add accrued interest", 14, 103, 130, 10, WS_GROUP | WS_TABSTOP},
        {Kind::CText, IDC_STATIC, "Lots", 165, 66, 158, 10},
        {Kind::ListBox, 40, "", 165, 78, 158, 40, LBS_USETABSTOPS | WS_VSCROLL | WS_TABSTOP},
        {Kind::ListView, 50, "", 7, 124, 200, 60, WS_TABSTOP},
        {Kind::TreeView, 60, "", 213, 124, 110, 60, TVS_HASBUTTONS | TVS_LINESATROOT | WS_TABSTOP},
        {Kind::LText, IDC_STATIC, "Notes:", 7, 190, 40, 10},
        {Kind::EditText, 70, "", 50, 188, 157, 24, ES_MULTILINE | WS_VSCROLL | WS_TABSTOP},
        {Kind::Progress, 80, "", 213, 190, 110, 8},
        {Kind::Placeholder, 90, "", 213, 200, 110, 12},
        {Kind::PushButton, 100, "&Look Up...", 7, 216, 60, 14, WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 213, 216, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 273, 216, 50, 14, WS_TABSTOP},
    }};

QPixmap Logo() {
    QPixmap logo(32, 32);
    // A new QPixmap has undefined pixels, so it is filled before anything is drawn; transparent
    // lets the dialog show through around the circle.
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 28, 28);
    // The pen was off so that the circle gets no outline; drawText draws with the pen, so it has
    // to be set again.
    p.setPen(Qt::white);
    p.setFont(QFont("DejaVu Sans", 12, QFont::Bold));
    p.drawText(logo.rect(), Qt::AlignCenter, "Q");
    return logo;
}

class Demo : public Dialog {
public:
    Demo() : Dialog(kDemo) {}
    EditCtl identifier, notes;
    ComboCtl type, name;
    ListBoxCtl lots;
    ReportListCtl actions;
    TreeCtl groups;
    ProgressCtl progress;
    ButtonCtl mean, accrued;

protected:
    // The numbers must match the ids in kDemo. Items 31, 90 and 100 have no member here.
    void DoDataExchange() override {
        Bind(identifier, 20);
        Bind(type, 21);
        Bind(name, 22);
        Bind(mean, 30);
        Bind(accrued, 32);
        Bind(lots, 40);
        Bind(actions, 50);
        Bind(groups, 60);
        Bind(notes, 70);
        Bind(progress, 80);
    }
    bool OnInitDialog() override {
        // The members are used right after this call, so they have to be bound by the time it
        // returns.
        Dialog::OnInitDialog();
        identifier.SetText("459200101");
        for (const char* t : {"Stock", "Corporate Bond", "Mutual Fund", "Treasury Bill"})
            type.AddString(t);
        type.SetCurSel(0);
        for (const char* t : {"International Business Machines Corp", "Intel Corp"})
            name.AddString(t);
        name.SetCurSel(0);
        mean.SetCheck(1);
        accrued.SetCheck(1);
        // Two stops for three columns: each lot string holds two tabs.
        lots.SetTabStops({70, 120});
        lots.AddString("Lot 1\t01/15/2019\t100.000");
        lots.AddString("Lot 2\t06/03/2021\t25.500");
        lots.AddString("Lot 3\t11/30/2022\t7.125");
        lots.SetCurSel(1);
        actions.InsertColumn(0, "Date", 80);
        actions.InsertColumn(1, "Action", 120);
        actions.InsertColumn(2, "Shares", 90, 1);
        QImage warn(16, 16, QImage::Format_ARGB32);
        warn.fill(QColor(0xF0, 0xB0, 0x00));
        actions.SetImageList({QPixmap::fromImage(warn)});
        const char* rows[][3] = {{"03/10/2020", "Stock split 2:1", "200.000"},
                                 {"08/21/2023", "Cash dividend", "200.000"},
                                 {"12/29/2023", "Sale", "-50.000"}};
        for (int i = 0; i < 3; ++i) {
            // The row has to exist before its other columns are set. Only row 2 passes index 0,
            // the single picture in the image list; rows 0 and 1 pass -1, which names no picture.
            actions.InsertItem(i, rows[i][0], i == 2 ? 0 : -1);
            actions.SetItemText(i, 1, rows[i][1]);
            actions.SetItemText(i, 2, rows[i][2]);
        }
        actions.SetSelectedRow(0);
        TreeCtl::Item estate = groups.InsertItem("Estate of J. Doe");
        groups.InsertItem("Brokerage account", estate);
        groups.InsertItem("Savings bonds", estate);
        groups.Expand(estate, true);
        notes.SetText("Inherited from the decedent.\r\nBasis stepped up.");
        progress.SetPos(60);
        auto* status = new QLabel("Ready.");
        // The label has no parent yet; it takes the rectangle of placeholder 90 and from then on
        // belongs to the window.
        ReplaceItem(90, status);
        return true;
    }
};

TEST(Demo, EveryControlKindInOneDialog) {
    RegisterImage(kLogo, Logo());
    Demo dlg;
    QString saved;
    test::ExpectModal([&](test::ModalCtx& c) {
        QWidget* window = c.window;
        test::CheckLayout(window);
        const QString dir = QStringLiteral(QMK_BUILD_DIR "/ui-demo");
        // QPixmap::save does not create directories, so the folder must exist first.
        QDir().mkpath(dir);
        saved = dir + "/controls.png";
        EXPECT_TRUE(window->grab().save(saved));
        c.item(IDOK).click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // QFileInfo gives size 0 for a file that does not exist, so this also catches a picture that
    // was never written.
    EXPECT_TRUE(QFileInfo(saved).size() > 1000) << saved.toStdString();
    EXPECT_EQ(dlg.identifier.GetText(), "") << "no caching control: nothing after the end";
}

}  // namespace
