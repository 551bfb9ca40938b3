// The lot dialog and its inventory pages: rows and marks, tab marks before a visit, the
// missing-date message, the buttons and what Add, Delete, Up, Down, Edit and Advanced do to
// the lot, and the three lot fields.
#include "valuation/lot_sheet.h"

#include "engine/lots.h"
#include "foundation/qsip.h"
#include "framework/framework_res.h"
#include "framework/program_start.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "valuation/core/tests/lot_fixture.h"
#include "valuation/inventory_dialog.h"
#include "valuation/lot_dialogs_res.h"
#include "valuation/tests/lot_dialog_helpers.h"
#include "valuation/tests/ui_checks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

#include <cstring>
#include <string>
#include <vector>

namespace test = plat::test;
using namespace plat::res;
using namespace lot_dialog_helpers;
using lot_fixture::D;

namespace {

using Strings = std::vector<std::string>;

// Each test builds its own portfolio and dialog, then drives the real modal dialog from a script.
// Checks inside the script see the controls while the dialog is open; checks after Run see what is
// left in the lot.
class LotSheetTest : public testing::Test {
protected:
    void SetUp() override {
        // Set before a dialog is built, so the layout checks and the saved shots start from one
        // fixed scale.
        qmk_test::SetDpiState(96, 100, 1.0);
        Program_RegisterResources();
        LotDialogs_RegisterResources();
    }

    // Runs the lot dialog on lot 1 with the script (dlg gives the pages).
    int Run(std::function<void(test::ModalCtx&)> script) {
        // The script must be registered first: Run returns after the dialog has closed, and
        // closing it is the script's job, through a button click or c.end.
        test::ExpectModal(std::move(script));
        return dlg.Run(f.portfolio.get(), f.lot, 1);
    }

    // Shows page n as a click on its tab would.
    void Visit(int n) { Tabs(dlg)->setCurrentIndex(n); }

    // Reads the lot itself rather than the list widget, so a test can tell a changed inventory
    // from a merely redrawn list. The Held row for the inventory itself is not an action and does
    // not appear here.
    std::vector<std::string> Identifiers(ReportType kind) {
        std::vector<std::string> out;
        for (const PortAction* a : List_Items<const PortAction>(Lot_GetActions(f.lot, kind)))
            out.push_back(a->identifier);
        return out;
    }

    // Declared before dlg, so it is destroyed after it: the portfolio and lot whose pointers Run
    // hands over outlive the dialog.
    lot_fixture::Fixture f;
    CTvLot dlg;
};

TEST_F(LotSheetTest, OpensOnTheDateOfDeathPageWithItsOneRow) {
    // Put on another page on purpose: the first page must still show one row, and the alternate
    // page two.
    f.AddAction(kReportAlternate, kActionSold, "40", D("2024-03-10"));
    const int rc = Run([&](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Lot 1 Information");
        QTabWidget* tabs = Tabs(dlg);
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->count(), 4);
        EXPECT_EQ(tabs->tabText(0).toStdString(), "Date of Death");
        EXPECT_EQ(tabs->tabText(1).toStdString(), "Alternate Date");
        EXPECT_EQ(tabs->tabText(2).toStdString(), "Distribution Date");
        EXPECT_EQ(tabs->tabText(3).toStdString(), "Appraisal Date");
        EXPECT_EQ(tabs->currentIndex(), 0);
        // Row 0 stands for the inventory's own holding, with the page's date in the last column;
        // actions follow from row 1. That is why the same 100 shares show a different date on each
        // page.
        EXPECT_EQ(Rows(dlg), (Strings{"-|Held|IBM|100|01/15/2024"}));
        // The date of death page allows no Add, Delete, Up or Down, although Edit and Advanced
        // stay usable on its single row.
        EXPECT_EQ(Buttons(dlg), "0000");
        EXPECT_TRUE(PageItem(dlg, kLotPageEdit).isEnabled());
        EXPECT_TRUE(PageItem(dlg, kLotPageAdvanced).isEnabled());
        EXPECT_EQ(PageItem(dlg, kLotPageUp).widget()->font().family(),
                  PageItem(dlg, kLotPageAdd).widget()->font().family());
        // OK and Cancel sit under the sheet, inside the dialog.
        const QRect sheet = c.item(kLotSheet).widget()->geometry();
        EXPECT_GT(c.item(IDOK).widget()->y(), sheet.top());
        ui_checks::CheckLayout(c.window);
        ui_checks::CheckLayout(dlg.Sheet()->GetActivePage()->widget());
        ui_checks::SaveShot(c.window, "lot-dialog");
        Visit(1);
        EXPECT_EQ(Rows(dlg), (Strings{"-|Held|IBM|100|07/15/2024", "-|Sold|IBM|40|03/10/2024"}));
        ui_checks::CheckLayout(dlg.Sheet()->GetActivePage()->widget());
        ui_checks::SaveShot(c.window, "lot-dialog-alternate");
        Visit(2);
        EXPECT_EQ(Rows(dlg), (Strings{"-|Held|IBM|100|03/01/2024"}));
        ui_checks::SaveShot(c.window, "lot-dialog-distribution");
        Visit(3);
        EXPECT_EQ(Rows(dlg), (Strings{"-|Held|IBM|100|04/01/2024"}));
        ui_checks::SaveShot(c.window, "lot-dialog-appraisal");
        c.item(IDCANCEL).click();
    });
    // Run tells the two ways of closing apart: Cancel gives -4 here, while OK gives 0 in the lot
    // fields test.
    EXPECT_EQ(rc, -4);
}

TEST_F(LotSheetTest, TabsAreMarkedBeforeTheirPagesAreVisited) {
    // The fixture's date of death is 01/15/2024, so this sale is one day too early.
    f.AddAction(kReportAlternate, kActionSold, "10", D("2024-01-14"));  // before the death
    // A held action has no date of its own, hence the 0. Its acquisition date is what gets
    // checked, against the appraisal date of 04/01/2024.
    PortAction* a = f.AddAction(kReportAppraisal, kActionHeld, "10", 0);
    a->acquisition_date = D("2024-05-01");  // after the appraisal date
    Run([&](test::ModalCtx& c) {
        QTabWidget* tabs = Tabs(dlg);
        // Nothing has been visited yet, so the marks on tabs 1 and 3 can't depend on their pages
        // having been shown. The two unmarked tabs show that a mark belongs to its own inventory.
        EXPECT_TRUE(tabs->tabIcon(0).isNull());
        EXPECT_FALSE(tabs->tabIcon(1).isNull());
        EXPECT_TRUE(tabs->tabIcon(2).isNull());
        EXPECT_FALSE(tabs->tabIcon(3).isNull());
        ui_checks::SaveShot(c.window, "lot-dialog-tab-marks");
        Visit(1);
        // Once the page is shown, the mark sits on the offending row alone, and the holding above
        // it stays unmarked.
        EXPECT_EQ(Rows(dlg), (Strings{"-|Held|IBM|100|07/15/2024", "!|Sold|IBM|10|01/14/2024"}));
        c.end(IDCANCEL);
    });
}

TEST_F(LotSheetTest, PagesWithoutTheirDateShowTheMessage) {
    // A zero date means that the date has not been entered.
    f.portfolio->distribution_date = 0;
    f.portfolio->appraisal_date = 0;
    Run([&](test::ModalCtx& c) {
        Visit(2);
        // Fetched after Visit because PageItem looks in the active page; the same id fetched
        // earlier would give another page's control.
        test::Probe message = PageItem(dlg, kLotPageMessage);
        EXPECT_TRUE(message.isVisible());
        EXPECT_EQ(message.text(),
                  "You must enter a Distribution Date before you can edit this inventory.");
        // The message replaces the list and its buttons: they are hidden, not just disabled.
        for (int id : {kLotPageList, kLotPageAdd, kLotPageDelete, kLotPageUp, kLotPageDown,
                       kLotPageEdit, kLotPageAdvanced})
            EXPECT_FALSE(PageItem(dlg, id).isVisible()) << id;
        ui_checks::CheckLayout(dlg.Sheet()->GetActivePage()->widget());
        ui_checks::SaveShot(c.window, "lot-dialog-missing-date");
        Visit(3);
        EXPECT_EQ(PageItem(dlg, kLotPageMessage).text(),
                  "You must enter an Appraisal Date before you can edit this inventory.");
        c.end(IDCANCEL);
    });
}

TEST_F(LotSheetTest, ButtonsFollowTheSelectedRow) {
    // Three actions make rows 1 to 3 below the holding in row 0, which gives a first, a middle and
    // a last action to select.
    for (const char* id : {"A", "B", "C"})
        f.AddAction(kReportDistribution, kActionHeld, "1", 0, id);
    Run([&](test::ModalCtx& c) {
        Visit(2);
        // The digits are Add, Delete, Up and Down. Row 0 is no action, so it can't be deleted or
        // moved. Row 1 has no Up, since it may not pass the holding, and row 3 has no Down: "1101"
        // and "1110".
        struct Row {
            int row;
            const char* buttons;
        } rows[] = {{0, "1000"}, {1, "1101"}, {2, "1111"}, {3, "1110"}};
        for (const Row& r : rows) {
            PageItem(dlg, kLotPageList).select(r.row);
            EXPECT_EQ(Buttons(dlg), r.buttons) << "row " << r.row;
        }
        c.end(IDCANCEL);
    });
}

TEST_F(LotSheetTest, AddStopsAtFiftyActions) {
    // One below the limit on one page and exactly at it on the next, so the pair pins the
    // boundary: 49 still allows Add, 50 does not. It also shows that the limit counts per
    // inventory, not per lot.
    for (int i = 0; i < 49; ++i) f.AddAction(kReportAlternate, kActionHeld, "1", 0);
    for (int i = 0; i < 50; ++i) f.AddAction(kReportDistribution, kActionHeld, "1", 0);
    Run([&](test::ModalCtx& c) {
        Visit(1);
        // With the holding selected, the last three digits are 0 in both cases, so the Add digit
        // is the only difference.
        PageItem(dlg, kLotPageList).select(0);
        EXPECT_EQ(Buttons(dlg), "1000");
        Visit(2);
        PageItem(dlg, kLotPageList).select(0);
        EXPECT_EQ(Buttons(dlg), "0000");
        c.end(IDCANCEL);
    });
}

TEST_F(LotSheetTest, DeleteUpAndDownChangeTheActionsInPlace) {
    for (const char* id : {"A", "B", "C", "D"})
        f.AddAction(kReportDistribution, kActionHeld, "1", 0, id);
    Run([&](test::ModalCtx& c) {
        Visit(2);
        test::Probe list = PageItem(dlg, kLotPageList);
        // Row 2 is B, because row 0 is the holding and A is row 1. Up swaps it with A and leaves
        // it selected in row 1.
        list.select(2);
        PageItem(dlg, kLotPageUp).click();
        EXPECT_EQ(Identifiers(kReportDistribution), (Strings{"B", "A", "C", "D"}));
        EXPECT_EQ(PageList(dlg)->currentIndex().row(), 1) << "the selection follows";
        // Both clicks rely on the selection moving along with B: from row 1 to 2, then to 3. If it
        // stayed on row 1, the second click would move A instead.
        PageItem(dlg, kLotPageDown).click();
        PageItem(dlg, kLotPageDown).click();
        EXPECT_EQ(Identifiers(kReportDistribution), (Strings{"A", "C", "B", "D"}));
        EXPECT_EQ(PageList(dlg)->currentIndex().row(), 3);
        PageItem(dlg, kLotPageDelete).click();  // B: the next action takes its row
        // The lot has already changed while the dialog is still open; these buttons do not wait
        // for OK.
        EXPECT_EQ(Identifiers(kReportDistribution), (Strings{"A", "C", "D"}));
        EXPECT_EQ(PageList(dlg)->currentIndex().row(), 3);
        list.select(3);
        PageItem(dlg, kLotPageDelete).click();  // the last: the new last row is selected
        EXPECT_EQ(Identifiers(kReportDistribution), (Strings{"A", "C"}));
        EXPECT_EQ(PageList(dlg)->currentIndex().row(), 2);
        // Two actions are left, plus the holding's row.
        EXPECT_EQ(Rows(dlg).size(), 3u);
        c.end(IDCANCEL);
    });
}

TEST_F(LotSheetTest, CancelAfterAddLeavesNoAction) {
    Run([&](test::ModalCtx& c) {
        Visit(1);
        // The inner script is registered before the click, since the click opens the editor and
        // comes back after it has closed.
        test::ExpectModal([](test::ModalCtx& inv) {
            EXPECT_EQ(inv.caption, "Alternate Date Inventory Information");
            EXPECT_EQ(inv.item(kInvAction).text(), "Held");
            EXPECT_EQ(inv.item(kInvShares).text(), "0");
            inv.item(IDCANCEL).click();
        });
        PageItem(dlg, kLotPageAdd).click();
        // Cancel in the editor must leave neither a stored action nor an extra row, so both the
        // lot and the list are checked.
        EXPECT_EQ(Lot_CountActions(f.lot, kReportAlternate), 0);
        EXPECT_EQ(Rows(dlg).size(), 1u);
        c.end(IDCANCEL);
    });
}

TEST_F(LotSheetTest, AddThenOkStoresTheAction) {
    Run([&](test::ModalCtx& c) {
        Visit(1);
        test::ExpectModal([](test::ModalCtx& inv) {
            inv.item(kInvAction).select("Sold");
            inv.item(kInvShares).setText("25");
            auto* date = qobject_cast<QLineEdit*>(inv.item(kInvDate).widget());
            date->setFocus();
            // The digits alone are typed; the field puts in the slashes, and 02202024 is shown as
            // 02/20/2024.
            inv.item(kInvDate).type("02202024");
            inv.item(IDOK).click();
        });
        PageItem(dlg, kLotPageAdd).click();
        EXPECT_EQ(Rows(dlg), (Strings{"-|Held|IBM|100|07/15/2024", "-|Sold|IBM|25|02/20/2024"}));
        c.end(IDOK);
    });
    ASSERT_EQ(Lot_CountActions(f.lot, kReportAlternate), 1);
}

// A kind changed to a sale asks for the sale's date: OK waits for it, and the action is never
// dropped for want of it.
TEST_F(LotSheetTest, ASaleWithoutItsDateWaitsForItInsteadOfBeingRemoved) {
    // Held with no date is valid, so changing the kind is what creates the need for one.
    f.AddAction(kReportDistribution, kActionHeld, "5", 0);
    Run([&](test::ModalCtx& c) {
        Visit(2);
        test::ExpectModal([](test::ModalCtx& inv) {
            inv.item(kInvAction).select("Sold");  // empties the date
            EXPECT_EQ(inv.item(kInvDate).text(), "__/__/____");
            EXPECT_FALSE(inv.item(IDOK).isEnabled()) << "the sale needs its date";
            // Enter is tried from a different field, as it could reach the default button even
            // though OK can't be clicked.
            inv.item(kInvDescription).key(Qt::Key_Return);
            EXPECT_TRUE(inv.window->isVisible()) << "Enter does not close it either";
            auto* date = qobject_cast<QLineEdit*>(inv.item(kInvDate).widget());
            date->setFocus();
            inv.item(kInvDate).type("02202024");
            EXPECT_TRUE(inv.item(IDOK).isEnabled());
            inv.item(IDOK).click();
        });
        // Row 1 is the first action; row 0 would open the editor on the holding.
        PageItem(dlg, kLotPageList).select(1);
        PageItem(dlg, kLotPageEdit).click();
        EXPECT_EQ(Rows(dlg)[1], "-|Sold|IBM|5|02/20/2024");
        c.end(IDOK);
    });
    ASSERT_EQ(Lot_CountActions(f.lot, kReportDistribution), 1);
}

// A sale dated on the page's own date opens with that date; changing only its description
// and confirming with Enter keeps the sale (on every page that has a date of its own).
TEST_F(LotSheetTest, EditThenEnterKeepsASaleDatedOnThePagesDate) {
    struct Case {
        ReportType kind;
        int tab;
        const char* date;
        const char* shown;
    };
    // Each date equals the date of that page's holding row, the case in which a sale's date could
    // be mistaken for the page's default.
    const Case cases[] = {
        {kReportAlternate, 1, "2024-07-15", "07/15/2024"},
        {kReportDistribution, 2, "2024-03-01", "03/01/2024"},
        {kReportAppraisal, 3, "2024-04-01", "04/01/2024"},
    };
    // The cases share one lot and one dialog, but each adds its sale to a different inventory, so
    // the count after each run is 1.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown);
        f.AddAction(k.kind, kActionSold, "40", D(k.date));
        Run([&](test::ModalCtx& c) {
            Visit(k.tab);
            test::ExpectModal([&](test::ModalCtx& inv) {
                EXPECT_EQ(inv.item(kInvDate).text(), k.shown) << "the sale keeps its date";
                EXPECT_TRUE(inv.item(IDOK).isEnabled());
                auto* description = qobject_cast<QLineEdit*>(inv.item(kInvDescription).widget());
                description->setFocus();
                inv.item(kInvDescription).type("Broker");
                inv.item(kInvDescription).key(Qt::Key_Return);
            });
            PageItem(dlg, kLotPageList).select(1);
            PageItem(dlg, kLotPageEdit).click();
            c.end(IDOK);
        });
        const List* actions = Lot_GetActions(f.lot, k.kind);
        ASSERT_EQ(List_Count(actions), 1) << "the sale is still there";
        PortAction* sale = nullptr;
        ASSERT_EQ(List_PeekAt(actions, 0, &sale), 1);
        EXPECT_EQ(sale->date, D(k.date));
        EXPECT_STREQ(sale->description, "Broker");
        EXPECT_STREQ(sale->shares, "40");
    }
}

TEST_F(LotSheetTest, CancelAfterEditLeavesTheActionUnchanged) {
    PortAction* a = f.AddAction(kReportAlternate, kActionSold, "40", D("2024-03-10"));
    // A copy, not a pointer, because the editor works on the same lot and could change the action
    // in place.
    const PortAction before = *a;
    Run([&](test::ModalCtx& c) {
        Visit(1);
        test::ExpectModal([](test::ModalCtx& inv) {
            inv.item(kInvShares).setText("1");
            inv.item(kInvDescription).setText("changed");
            inv.item(IDCANCEL).click();
        });
        // A double click on a row opens the editor just as the Edit button does.
        PageItem(dlg, kLotPageList).doubleClick(1);
        c.end(IDCANCEL);
    });
    PortAction* after = nullptr;
    ASSERT_EQ(List_GetAt(Lot_GetActions(f.lot, kReportAlternate), 0, &after), 1);
    // Compares the whole record, so a change to a field that the editor does not show would be
    // caught too.
    EXPECT_EQ(std::memcmp(after, &before, sizeof before), 0);
}

TEST_F(LotSheetTest, EditThenOkKeepsAnOptionIdentifierWhole) {
    // 21 characters with two spaces inside: cutting it short or splitting it at the spaces would
    // show up. The script changes the shares alone, so the identifier has to survive the trip
    // through the editor.
    const std::string option = "AAPL  240119C00150000";
    f.AddAction(kReportAlternate, kActionSold, "2", D("2024-03-10"), option.c_str());
    Run([&](test::ModalCtx& c) {
        Visit(1);
        test::ExpectModal([&](test::ModalCtx& inv) {
            EXPECT_EQ(inv.item(kInvIdentifier).text(), option);
            inv.item(kInvShares).setText("3");
            inv.item(IDOK).click();
        });
        PageItem(dlg, kLotPageList).select(1);
        PageItem(dlg, kLotPageEdit).click();
        EXPECT_EQ(Rows(dlg)[1], "-|Sold|" + option + "|3|03/10/2024");
        c.end(IDOK);
    });
    EXPECT_EQ(Identifiers(kReportAlternate), (Strings{option}));
}

TEST_F(LotSheetTest, AdvancedMergesTheSecurityAndForgetsTheLookedUpName) {
    // Starts from a lot whose name was already looked up, so the test can see that state being
    // reset.
    f.lot->lookup_state = kLookupFound;
    std::strcpy(f.lot->name, "Looked up");
    Run([&](test::ModalCtx& c) {
        test::ExpectModal([](test::ModalCtx& sec) {
            EXPECT_EQ(sec.item(kSecIdentifier).text(), "IBM");
            EXPECT_EQ(sec.item(kSecDate).text(), "01/15/2024");
            sec.item(kSecName).setText("IBM Corp");
            sec.item(IDOK).click();
        });
        PageItem(dlg, kLotPageAdvanced).click();
        // Cancel on purpose: the security was merged when its own dialog closed with OK, and this
        // must not undo it.
        c.end(IDCANCEL);
    });
    // The dialog opened with the date of death, yet the name is looked for under date 0, the
    // undated entry.
    const Qsip* undated = Qsip_Find(f.portfolio->securities, "IBM", 0);
    ASSERT_NE(undated, nullptr) << "merged, and kept after the lot dialog's Cancel";
    EXPECT_STREQ(undated->name, "IBM Corp");
    EXPECT_EQ(f.lot->lookup_state, kLookupIdle);
    EXPECT_STREQ(f.lot->name, "");
}

TEST_F(LotSheetTest, LotFieldsAndTheAcquisitionDateMark) {
    std::strcpy(f.lot->description, "Old");
    const int rc = Run([&](test::ModalCtx& c) {
        EXPECT_EQ(c.item(kLotDescription).text(), "Old");
        EXPECT_EQ(c.item(kLotPrice).text(), "0");
        test::Probe acq = c.item(kLotAcqDate);
        // Reads the palette anew at each call, since the background changes as the date is typed.
        auto back = [&] { return plat::ToColorRef(acq.widget()->palette().color(QPalette::Base)); };
        EXPECT_NE(back(), plat::kMarkerYellow);
        acq.widget()->setFocus();
        acq.type("02012024");  // after the date of death
        EXPECT_EQ(back(), plat::kMarkerYellow);
        EXPECT_EQ(acq.widget()->toolTip().toStdString(),
                  "The Acquisition Date is after the Date of Death.");
        ui_checks::SaveShot(c.window, "lot-dialog-acquisition-mark");
        // Emptying the field must clear both the colour and the tooltip, and it leaves the mask
        // blank for the next date.
        qobject_cast<QLineEdit*>(acq.widget())->selectAll();
        acq.key(Qt::Key_Delete);
        EXPECT_NE(back(), plat::kMarkerYellow);
        EXPECT_TRUE(acq.widget()->toolTip().isEmpty());
        acq.type("01102024");
        c.item(kLotDescription).setText("New description");
        c.item(kLotPrice).setText("1234.5");
        c.item(IDOK).click();
    });
    ASSERT_EQ(rc, 0);
    EXPECT_STREQ(f.lot->description, "New description");
    // 1234.5 has an exact binary value, so a plain equality check is enough.
    EXPECT_EQ(f.lot->cost, 1234.5);
    EXPECT_EQ(f.lot->acquisition_date, D("2024-01-10"));
}

}  // namespace

// After the editor that Add or Edit opened closes, the focus is back in the actions list, and
// Enter there presses the dialog's default button (OK), not the button that opened it.
TEST_F(LotSheetTest, EnterAfterAnEditorPressesOkNotTheEditorsButtonAgain) {
    // The Add pass stores one action and the Edit pass adds none, so the count at the end is 1.
    // Another count would mean that Enter had pressed Add again or that the edit had made a new
    // action.
    for (int button : {kLotPageAdd, kLotPageEdit}) {
        SCOPED_TRACE(button);
        const int code = Run([&](test::ModalCtx& c) {
            Visit(1);
            // One editor is expected per pass. A second one would have no script waiting for it,
            // which the TakeFailures check below is there to notice.
            test::ExpectModal([](test::ModalCtx& inv) {
                inv.item(kInvShares).setText("25");
                inv.item(kInvShares).key(Qt::Key_Return);
            });
            // The button takes the focus as a click gives it, and Space presses it.
            QWidget* opener = PageItem(dlg, button).widget();
            opener->setFocus(Qt::MouseFocusReason);
            test::Probe(opener).key(Qt::Key_Space);
            // The dialog is active again once the editor has gone, as the window manager
            // makes it: its focus is where it left it.
            c.window->activateWindow();
            // Lets the activation be handled before the focus is read.
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), PageList(dlg));
            // The key goes to whatever holds the focus, as a real key press would, so the outcome
            // depends on where the editor left it.
            test::Probe(QApplication::focusWidget()).key(Qt::Key_Return);
        });
        EXPECT_EQ(code, kStatusOk) << "Enter pressed OK";
        EXPECT_EQ(test::TakeFailures(), std::vector<std::string>()) << "no editor opened again";
    }
    EXPECT_EQ(Lot_CountActions(f.lot, kReportAlternate), 1);
}
