// Property sheets: lazy pages, OK and Cancel only for opened pages, refusals, Help, tab
// images, the posted OK and the embedded child sheet.
#include "platform/ui/sheets.h"
#include "platform/ui/edit_ctl.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/testing/tab_walk.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>

#include <string>
#include <vector>

using namespace plat;
using namespace plat::res;

namespace {

// Builds a child page of 180 by 90 dialog units with a label and one edit. The edit's id is field,
// which must differ between pages so that a test can tell by id which page's controls exist.
DialogTemplate PageTemplate(int id, const char* caption, int field) {
    return {id,
            caption,
            WS_CHILD | DS_SETFONT,
            {"MS Shell Dlg", 8},
            180,
            90,
            {{Kind::LText, IDC_STATIC, "Value:", 5, 5, 40, 10},
             {Kind::EditText, field, "", 50, 5, 100, 12, WS_TABSTOP}}};
}

const DialogTemplate kGeneral = PageTemplate(6100, "General", 6101);
const DialogTemplate kBilling = PageTemplate(6200, "Billing", 6201);
const DialogTemplate kReports = PageTemplate(6300, "Reports", 6301);

// An option page: reads its value when shown, writes it on OK.
class OptionPage : public PropertyPage {
public:
    // The log belongs to the caller and is shared by several pages, so it shows the order of calls
    // across them; it must outlive those calls.
    OptionPage(const DialogTemplate& tpl, int field, std::vector<std::string>* log)
        : PropertyPage(tpl), field_(field), log_(log) {}
    // Copied into the edit when the page is made and back out on OK, so it stays "old" for a page
    // that was not opened or was cancelled.
    std::string stored = "old";
    bool refuse_leave = false;
    int helps = 0;

protected:
    void DoDataExchange() override { Bind(edit_, field_); }
    bool OnInitDialog() override {
        // The base set-up goes first; edit_ needs its control before it can take the text.
        PropertyPage::OnInitDialog();
        edit_.SetText(stored);
        log_->push_back("init " + Title());
        return true;
    }
    bool OnSetActive() override {
        log_->push_back("active " + Title());
        return true;
    }
    // Returning false vetoes leaving the page, be it by a tab change or by OK.
    bool OnKillActive() override { return !refuse_leave; }
    void OnOK() override {
        stored = edit_.GetText();
        log_->push_back("ok " + Title());
    }
    void OnCancel() override { log_->push_back("cancel " + Title()); }
    void OnHelp() override { ++helps; }

private:
    int field_;
    std::vector<std::string>* log_;
    EditCtl edit_;
};

// The three pages sit at indexes 0, 1 and 2. The sheet gets pointers to them and is declared after
// them, so it is destroyed first, while they still exist.
struct Sheet {
    std::vector<std::string> log;
    OptionPage general{kGeneral, 6101, &log};
    OptionPage billing{kBilling, 6201, &log};
    OptionPage reports{kReports, 6301, &log};
    PropertySheet sheet{"Options"};
    Sheet() {
        sheet.AddPage(&general);
        sheet.AddPage(&billing);
        sheet.AddPage(&reports);
    }
};

QTabWidget* Tabs(test::ModalCtx& c) {
    return qobject_cast<QTabWidget*>(c.item(PropertySheet::kTabControlId).widget());
}

// ExpectModal is given the steps before DoModal, which runs them while the sheet is open and
// returns once it closes. Going straight to index 2 skips Billing, so the log holds no entry for
// it.
TEST(PropertySheet, OnlyPagesThatWereOpenedWriteOnOk) {
    Sheet s;
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.kind, "sheet");
        EXPECT_EQ(c.caption, "Options");
        EXPECT_FALSE(c.item(6201).exists()) << "the Billing page is made when first shown";
        Tabs(c)->setCurrentIndex(2);
        c.item(6301).setText("new reports");
        c.item(IDOK).click();
    });
    EXPECT_EQ(s.sheet.DoModal(), IDOK);
    EXPECT_EQ(s.log, (std::vector<std::string>{"init General", "active General", "init Reports",
                                               "active Reports", "ok General", "ok Reports"}));
    EXPECT_EQ(s.general.stored, "old");
    EXPECT_EQ(s.billing.stored, "old") << "never opened, never written";
    EXPECT_EQ(s.reports.stored, "new reports");
    // The page's window is gone after the close, but the page object and its stored value remain.
    EXPECT_FALSE(s.reports.IsWindow());
}

TEST(PropertySheet, TabGoesFromTheTabsThroughThePageToOkThenCancel) {
    Sheet s;
    test::ExpectModal([&](test::ModalCtx& c) {
        test::ExpectSheetTabOrder(s.sheet, "the first page");
        // A page made later still comes between the tabs and the buttons.
        Tabs(c)->setCurrentIndex(2);
        test::ExpectSheetTabOrder(s.sheet, "a page made later");
        c.item(IDCANCEL).click();
    });
    EXPECT_EQ(s.sheet.DoModal(), IDCANCEL);
}

// A drop-down list would take Page Down for itself and change its choice, so the keys are sent to
// the focused combo: the page must switch while the list stays at entry 0. Going back from the
// first page wraps round to the last, index 2.
TEST(PropertySheet, CtrlTabAndCtrlPageDownSwitchPagesFromADropDownList) {
    static const DialogTemplate kChoice = {
        6400,
        "Choice",
        WS_CHILD | DS_SETFONT,
        {"MS Shell Dlg", 8},
        180,
        90,
        {{Kind::ComboBox, 6401, "", 50, 5, 100, 60, CBS_DROPDOWNLIST | WS_TABSTOP}}};
    std::vector<std::string> log;
    PropertyPage choice(kChoice);
    OptionPage general(kGeneral, 6101, &log);
    OptionPage billing(kBilling, 6201, &log);
    PropertySheet sheet("Options");
    sheet.AddPage(&choice);
    sheet.AddPage(&general);
    sheet.AddPage(&billing);
    test::ExpectModal([&](test::ModalCtx& c) {
        auto* combo = qobject_cast<QComboBox*>(c.item(6401).widget());
        ASSERT_NE(combo, nullptr);
        combo->addItems({"One", "Two", "Three"});
        combo->setCurrentIndex(0);
        const struct {
            int key, modifiers, page;
        } keys[] = {// from the first page each time: forward to the second, back to the last
                    {Qt::Key_PageDown, Qt::ControlModifier, 1},
                    {Qt::Key_Tab, Qt::ControlModifier, 1},
                    {Qt::Key_PageUp, Qt::ControlModifier, 2},
                    {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2}};
        for (const auto& k : keys) {
            combo->setFocus(Qt::TabFocusReason);
            test::Probe(combo).key(k.key, k.modifiers);
            EXPECT_EQ(Tabs(c)->currentIndex(), k.page) << "key " << k.key;
            EXPECT_EQ(combo->currentIndex(), 0) << "the list keeps its choice";
            // Back to the first page, so the next key starts from the same place and the combo is
            // shown again to take the focus.
            Tabs(c)->setCurrentIndex(0);
        }
        c.item(IDCANCEL).click();
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

// Cancel reaches General and Billing but not Reports, which was not opened. The typed text is
// dropped, as the page writes stored in OnOK.
TEST(PropertySheet, CancelTellsOpenedPagesOnly) {
    Sheet s;
    test::ExpectModal([](test::ModalCtx& c) {
        Tabs(c)->setCurrentIndex(1);
        c.item(6201).setText("lost");
        c.item(IDCANCEL).click();
    });
    EXPECT_EQ(s.sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(s.log,
              (std::vector<std::string>{"init General", "active General", "init Billing",
                                        "active Billing", "cancel General", "cancel Billing"}));
    EXPECT_EQ(s.billing.stored, "old");
}

TEST(PropertySheet, APageThatRefusesToBeLeftKeepsTheTabAndTheSheet) {
    Sheet s;
    s.general.refuse_leave = true;
    test::ExpectModal([&](test::ModalCtx& c) {
        // The refused change puts the tab back to 0, and Billing is not made because it was not
        // shown.
        Tabs(c)->setCurrentIndex(1);
        EXPECT_EQ(Tabs(c)->currentIndex(), 0);
        EXPECT_EQ(s.sheet.GetActiveIndex(), 0);
        EXPECT_FALSE(c.item(6201).exists());
        c.item(IDOK).click();  // refused too
        EXPECT_TRUE(c.window->isVisible());
        // Without lifting the refusal the sheet would stay open and DoModal would not return.
        s.general.refuse_leave = false;
        c.item(IDOK).click();
    });
    EXPECT_EQ(s.sheet.DoModal(), IDOK);
    EXPECT_EQ(s.log.back(), "ok General");
}

// The third constructor argument is the start page: with 1, page b opens first and a has no window
// until SetActivePage(0). An index past the last page is turned down with false.
TEST(PropertySheet, StartPageAndActivePageChanges) {
    std::vector<std::string> log;
    OptionPage a(kGeneral, 6101, &log), b(kBilling, 6201, &log);
    PropertySheet sheet("Dates", nullptr, 1);
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_FALSE(a.IsWindow());
        EXPECT_TRUE(sheet.SetActivePage(0));
        EXPECT_EQ(Tabs(c)->currentIndex(), 0);
        EXPECT_FALSE(sheet.SetActivePage(5));
        c.end(IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
}

// Two flags work together: the sheet's makes the Help button exist, the page's enables it while
// that page is active. A click goes to the active page, so Billing counts 1 and General 0.
TEST(PropertySheet, HelpButtonFollowsThePageAndReachesIt) {
    Sheet s;
    s.sheet.SetHasHelp(true);
    s.billing.SetHasHelp(true);
    test::ExpectModal([&](test::ModalCtx& c) {
        ASSERT_TRUE(c.item(IDHELP).exists());
        EXPECT_FALSE(c.item(IDHELP).isEnabled()) << "General has no help";
        Tabs(c)->setCurrentIndex(1);
        EXPECT_TRUE(c.item(IDHELP).isEnabled());
        c.item(IDHELP).click();
        c.end(IDCANCEL);
    });
    EXPECT_EQ(s.sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(s.billing.helps, 1);
    EXPECT_EQ(s.general.helps, 0);

    Sheet plain;
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_FALSE(c.item(IDHELP).exists());
        EXPECT_FALSE(c.item(0x3021).exists()) << "no Apply button";
        c.end(IDOK);
    });
    EXPECT_EQ(plain.sheet.DoModal(), IDOK);
}

// The image list holds one picture, so index 0 is the one valid choice; -1 takes the icon off and
// 7 gives none.
TEST(PropertySheet, TabImagesGoOnAndOff) {
    Sheet s;
    QImage warning(16, 16, QImage::Format_ARGB32);
    warning.fill(Qt::yellow);
    s.sheet.SetImageList({QPixmap::fromImage(warning)});
    test::ExpectModal([&](test::ModalCtx& c) {
        s.sheet.SetTabImage(2, 0);  // before the page was ever shown
        EXPECT_FALSE(Tabs(c)->tabIcon(2).isNull());
        EXPECT_TRUE(Tabs(c)->tabIcon(1).isNull());
        s.sheet.SetTabImage(2, -1);
        EXPECT_TRUE(Tabs(c)->tabIcon(2).isNull());
        s.sheet.SetTabImage(2, 7);  // no such image: none
        EXPECT_TRUE(Tabs(c)->tabIcon(2).isNull());
        c.end(IDOK);
    });
    EXPECT_EQ(s.sheet.DoModal(), IDOK);
}

TEST(PropertySheet, ATitleSetOnThePageNamesItsTab) {
    Sheet s;
    s.billing.SetTitle("Billing Record");
    EXPECT_EQ(s.billing.Title(), "Billing Record");
    EXPECT_EQ(s.general.Title(), "General") << "the template's caption otherwise";
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(Tabs(c)->tabText(1).toStdString(), "Billing Record");
        EXPECT_EQ(Tabs(c)->tabText(0).toStdString(), "General");
        c.end(IDCANCEL);
    });
    EXPECT_EQ(s.sheet.DoModal(), IDCANCEL);
}

TEST(PropertySheet, PageCanPressOkAfterItReturns) {
    Sheet s;
    // No control is clicked here: PressButton alone ends the sheet, and the log shows that the
    // page's OnOK still ran.
    test::ExpectModal([&](test::ModalCtx&) { s.sheet.PressButton(IDOK); });
    EXPECT_EQ(s.sheet.DoModal(), IDOK);
    EXPECT_EQ(s.log.back(), "ok General");
}

// The sheet is made inside the dialog and takes the place of the placeholder, so looking up 5304
// then finds the sheet's widget.
TEST(PropertySheet, ChildSheetHasNoButtonsAndSitsInItsDialog) {
    static const DialogTemplate kLot = {
        5300,
        "Lot",
        WS_POPUP | WS_CAPTION | DS_SETFONT,
        {"MS Shell Dlg", 8},
        260,
        150,
        {{Kind::Placeholder, 5304, "", 5, 5, 250, 120},
         {Kind::DefPush, IDOK, "OK", 205, 130, 50, 14, WS_TABSTOP}}};
    struct LotDialog : Dialog {
        LotDialog() : Dialog(kLot) {}
        std::vector<std::string> log;
        OptionPage page{kGeneral, 6101, &log};
        PropertySheet sheet{""};
        bool OnInitDialog() override {
            Dialog::OnInitDialog();
            sheet.AddPage(&page);
            // ReplaceItem runs only when Create succeeded, because it needs the sheet's widget; a
            // failure of either step is returned as false.
            return sheet.Create(widget()) && ReplaceItem(5304, sheet.widget());
        }
        void OnDestroy() override { sheet.DestroyWindow(); }
    } dlg;
    test::ExpectModal([&](test::ModalCtx& c) {
        QWidget* w = c.item(5304).widget();
        ASSERT_EQ(w, dlg.sheet.widget());
        // The search starts at the sheet's widget, because the dialog does have an OK of its own.
        EXPECT_FALSE(Wnd(w).Item(IDOK).IsWindow()) << "no OK inside the child sheet";
        c.item(6101).setText("typed");
        c.item(IDOK).click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(dlg.sheet.IsWindow());
    // The dialog's OK is not passed on to the embedded sheet, so the log has no "ok General" and
    // the typed text is not stored.
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"init General", "active General"}));
}

// No ExpectModal is set up: DoModal returns -1 instead of opening a window.
TEST(PropertySheet, WithoutPagesThereIsNoWindow) {
    PropertySheet empty("Nothing");
    EXPECT_EQ(empty.DoModal(), -1);
}

}  // namespace
