// The inventory dialog: filling and writing back the edit record, the action kinds and the date
// field, the marks and OK, the warning box, the identifier rules and Advanced.
#include "valuation/inventory_dialog.h"

#include "engine/lots.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "framework/framework_res.h"
#include "framework/program_start.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "valuation/core/tests/lot_fixture.h"
#include "valuation/lot_dialogs_res.h"
#include "valuation/tests/ui_checks.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>

#include <QLineEdit>
#include <QPalette>

#include <cstdlib>
#include <cstring>
#include <string>

namespace test = plat::test;
using lot_fixture::D;
using namespace plat::res;

namespace {

// An option symbol of 21 characters: AAPL padded to six with two spaces, the date 240119, C, and
// the strike 00150000 (150.00). The inner spaces are what a careless trim or cut would lose.
const std::string kOption = "AAPL  240119C00150000";

// The colour is read from the widget's palette, not from its pixels, so a style that paints a
// disabled field differently does not show here.
plat::ColorRef Back(const test::Probe& p) {
    return plat::ToColorRef(p.widget()->palette().color(QPalette::Base));
}

// A mark is the yellow background together with a tooltip that gives the reason.
// EXPECT_FALSE(Marked(...)) therefore also passes when just one of the two is missing.
bool Marked(const test::Probe& p) {
    return Back(p) == plat::kMarkerYellow && !p.widget()->toolTip().isEmpty();
}

// Replaces a date field's text by typing the digits (mmddyyyy; "" leaves it empty).
void TypeDate(const test::Probe& p, const std::string& digits) {
    // A failed ASSERT leaves only this helper; the calling script goes on.
    auto* line = qobject_cast<QLineEdit*>(p.widget());
    ASSERT_NE(line, nullptr);
    line->setFocus();
    // The old date is selected and deleted first, so that the digits start at the first place of
    // the field. The field supplies the slashes: "01142024" reads 01/14/2024.
    line->selectAll();
    p.key(Qt::Key_Delete);
    p.type(digits);
}

// The tests share one path: AddAction prepares a row of the lot, Read fills an edit record from
// it, RunOn shows the dialog on that record, and the record and the two text buffers are checked
// afterwards.
class InventoryDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // The screen scale is fixed, so that the layout checks and the screenshots do not depend
        // on the machine.
        qmk_test::SetDpiState(96, 100, 1.0);
        Program_RegisterResources();
        LotDialogs_RegisterResources();
    }

    // Runs the dialog on row of the page of kind with the script; the result of Run.
    int RunOn(InventoryEdit* edit, ReportType kind, int row, test::Script script) {
        // Run blocks until the dialog is closed, so its script has to be queued first.
        test::ExpectModal(std::move(script));
        DateSerial page = 0;
        (void)Port_ReportDate(f.portfolio.get(), kind, &page);
        // The dialog learns only whether it is on row 0 or on an action, not which action; the
        // record in edit already holds the chosen one. That is why some tests read the last row
        // and still pass 1 here. The result is 0 after OK and -4 after Cancel.
        return CTvInv().Run(edit, &name, &description, page, kind, row > 0, f.portfolio.get(),
                            f.lot);
    }

    // Row 0 is the lot's own holding and the actions of the page count from 1, so right after
    // AddAction the new action is row Lot_CountActions.
    InventoryEdit Read(ReportType kind, int row) {
        InventoryEdit e{};
        EXPECT_EQ(Lot_GetInventory(f.lot, f.portfolio.get(), kind, row, &e), kStatusOk);
        return e;
    }

    // gtest builds a new fixture for each test, but inside one test the actions added in a loop
    // pile up on the same lot.
    lot_fixture::Fixture f;
    // The dialog gets pointers to these two buffers: it shows their text and writes to them on OK
    // if the user has edited the security's name or description.
    std::string name = "International Business Machines";
    std::string description = "Common";
};

TEST_F(InventoryDialogTest, FillsTheFieldsAndOkWritesTheRecordBack) {
    PortAction* a = f.AddAction(kReportAlternate, kActionSold, "40", D("2024-03-10"));
    std::strcpy(a->description, "Part sold");
    // The acquisition date lies between the date of death and the sale of 03/10, so OK closes the
    // dialog without a warning box.
    a->acquisition_date = D("2024-02-01");
    InventoryEdit e = Read(kReportAlternate, 1);
    const int rc = RunOn(&e, kReportAlternate, 1, [&](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Alternate Date Inventory Information");
        EXPECT_EQ(c.item(kInvIdentifier).text(), "IBM");
        EXPECT_EQ(c.item(kInvShares).text(), "40");
        EXPECT_EQ(c.item(kInvAction).text(), "Sold");
        EXPECT_EQ(c.item(kInvDate).text(), "03/10/2024");
        EXPECT_TRUE(c.item(kInvDate).isEnabled());
        EXPECT_EQ(c.item(kInvType).text(), "[Unknown]");
        EXPECT_EQ(c.item(kInvDescription).text(), "Part sold");
        EXPECT_EQ(c.item(kInvAcqDate).text(), "02/01/2024");
        EXPECT_EQ(c.item(kInvName).text(), "International Business Machines");
        EXPECT_FALSE(c.item(kInvName).isEnabled()) << "user-defined box unchecked";
        EXPECT_FALSE(c.item(kInvActionText).isVisible());
        // The typing starts in the shares, not in the identifier above them.
        EXPECT_EQ(c.window->focusWidget(), c.item(kInvShares).widget());
        EXPECT_TRUE(c.item(IDOK).isEnabled());
        ui_checks::CheckLayout(c.window);
        ui_checks::SaveShot(c.window, "inventory-dialog");

        c.item(kInvShares).setText("30");
        c.item(kInvDescription).setText("Sold to the trust");
        // The order follows the dialog: the action text exists only for "Other", and the value and
        // the name open only with the user-defined box, so each choice is made before its fields
        // are filled.
        c.item(kInvAction).select("Other");
        c.item(kInvActionText).setText("  swap  ");
        c.item(kInvUseUserDefined).check(true);
        c.item(kInvValue).setText("12.5");
        c.item(kInvName).setText("IBM (typed)");
        // The list position is what the record stores: entry 2 comes back as currency 2 below.
        c.item(kInvCurrency).select(2);
        c.item(IDOK).click();
    });
    ASSERT_EQ(rc, 0);
    EXPECT_STREQ(e.identifier, "IBM");
    EXPECT_STREQ(e.shares, "30");
    EXPECT_EQ(e.kind, kActionOther);
    EXPECT_STREQ(e.other, "swap") << "stored trimmed";
    EXPECT_EQ(e.date, D("2024-03-10"));
    EXPECT_STREQ(e.description, "Sold to the trust");
    EXPECT_EQ(e.acquisition_date, D("2024-02-01"));
    // The value 12.5 is enough with the accrual left at 0, because only two zeros together hold OK
    // back.
    EXPECT_EQ(e.override.manual, 1);
    EXPECT_EQ(e.override.value, 12.5);
    EXPECT_EQ(e.override.accrual, 0);
    EXPECT_EQ(e.override.currency, 2);
    EXPECT_EQ(name, "IBM (typed)") << "the box is checked: the buffers take the fields";
    // The description was not edited, so the buffer gets the same text back.
    EXPECT_EQ(description, "Common");
}

TEST_F(InventoryDialogTest, CancelLeavesTheRecordAndBuffers) {
    f.AddAction(kReportAlternate, kActionSold, "40", D("2024-03-10"));
    InventoryEdit e = Read(kReportAlternate, 1);
    const InventoryEdit before = e;
    const int rc = RunOn(&e, kReportAlternate, 1, [](test::ModalCtx& c) {
        // The script changes fields of both kinds, those of the edit record and those of the text
        // buffers, so that Cancel has to protect both.
        c.item(kInvShares).setText("1");
        c.item(kInvUseUserDefined).check(true);
        c.item(kInvValue).setText("3");
        c.item(kInvName).setText("changed");
        c.item(IDCANCEL).click();
    });
    EXPECT_EQ(rc, -4);
    // Comparing the whole record also catches a change in a field this test does not name.
    EXPECT_EQ(std::memcmp(&e, &before, sizeof e), 0);
    EXPECT_EQ(name, "International Business Machines");
}

TEST_F(InventoryDialogTest, SoldEmptiesThePageDateAndHeldShowsItAgain) {
    // The action has no date of its own (0), so the dialog shows the page's date, 07/15/2024, and
    // keeps the field locked.
    f.AddAction(kReportAlternate, kActionHeld, "10", 0);
    InventoryEdit e = Read(kReportAlternate, 1);
    RunOn(&e, kReportAlternate, 1, [](test::ModalCtx& c) {
        EXPECT_EQ(c.item(kInvDate).text(), "07/15/2024");
        EXPECT_FALSE(c.item(kInvDate).isEnabled());
        c.item(kInvAction).select("Sold");
        EXPECT_TRUE(c.item(kInvDate).isEnabled());
        // A sale needs its own date. The page's date is taken out instead of being left as a value
        // the user may overlook, and the focus goes to the empty field.
        EXPECT_EQ(c.item(kInvDate).text(), "__/__/____");
        EXPECT_EQ(c.window->focusWidget(), c.item(kInvDate).widget());
        EXPECT_TRUE(Marked(c.item(kInvDate))) << "no date lies before the date of death";
        EXPECT_FALSE(c.item(IDOK).isEnabled());
        c.item(kInvAction).select("Held");
        EXPECT_FALSE(c.item(kInvDate).isEnabled());
        // Back on Held, the page's date returns, the mark goes and OK is free again without any
        // typing.
        EXPECT_EQ(c.item(kInvDate).text(), "07/15/2024");
        EXPECT_FALSE(Marked(c.item(kInvDate)));
        EXPECT_TRUE(c.item(IDOK).isEnabled());
        c.end(IDCANCEL);
    });
}

TEST_F(InventoryDialogTest, ActionTextOnlyForOther) {
    f.AddAction(kReportAlternate, kActionSold, "10", D("2024-02-01"));
    InventoryEdit e = Read(kReportAlternate, 1);
    const int rc = RunOn(&e, kReportAlternate, 1, [](test::ModalCtx& c) {
        // The width is kept before the change: the action list gives up room to the text field for
        // "Other" and must get exactly the same width back.
        const int wide = c.item(kInvAction).widget()->width();
        c.item(kInvAction).select("Other");
        EXPECT_TRUE(c.item(kInvActionText).isVisible());
        EXPECT_TRUE(c.item(kInvActionTextLabel).isVisible());
        EXPECT_LT(c.item(kInvAction).widget()->width(), wide) << "narrowed beside the text";
        ui_checks::CheckLayout(c.window);
        // A text typed under "Other" is left behind when the action becomes Sold. It must not be
        // stored with the sale, so the record's text is empty at the end.
        c.item(kInvActionText).setText("gift");
        c.item(kInvAction).select("Sold");
        EXPECT_FALSE(c.item(kInvActionText).isVisible());
        EXPECT_EQ(c.item(kInvAction).widget()->width(), wide);
        c.item(IDOK).click();
    });
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(e.kind, kActionSold);
    EXPECT_STREQ(e.other, "");
}

TEST_F(InventoryDialogTest, DateKindsShapeTheDialog) {
    // The pages differ in the number of actions offered, in whether the accrual fields are shown
    // at all, and in the label, which reads "Income: " on the appraisal page.
    struct Row {
        ReportType kind;
        const char* caption;
        int actions;
        bool accrual_shown;
        const char* accrual_label;
        const char* shot;
    } rows[] = {
        {kReportDeath, "Date of Death Inventory Information", 15, true,
         "Accrual: ", "inventory-dialog-death"},
        {kReportDistribution, "Distribution Date Inventory Information", 2, false,
         "Accrual: ", "inventory-dialog-distribution"},
        {kReportAppraisal, "Appraisal Date Inventory Information", 2, true,
         "Income: ", "inventory-dialog-appraisal"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caption);
        InventoryEdit e = Read(r.kind, 0);
        RunOn(&e, r.kind, 0, [&](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, r.caption);
            // The number of entries is checked as the list is built for the page: 15 for the date
            // of death, 2 for the others here.
            EXPECT_EQ(qobject_cast<QComboBox*>(c.item(kInvAction).widget())->count(), r.actions);
            EXPECT_EQ(c.item(kInvAccrual).isVisible(), r.accrual_shown);
            EXPECT_EQ(c.item(kInvAccrualKind).isVisible(), r.accrual_shown);
            EXPECT_EQ(c.item(kInvAccrualLabel).isVisible(), r.accrual_shown);
            // The label is compared on the distribution page too, where it is hidden and keeps its
            // usual text.
            EXPECT_EQ(c.item(kInvAccrualLabel).text(), r.accrual_label);
            // Row 0: neither identifier nor action can change, and there is no Acq. Date.
            EXPECT_FALSE(c.item(kInvIdentifier).isEnabled());
            EXPECT_FALSE(c.item(kInvAction).isEnabled());
            EXPECT_FALSE(c.item(kInvAcqDate).isVisible());
            EXPECT_FALSE(c.item(kInvAcqDateLabel).isVisible());
            ui_checks::CheckLayout(c.window);
            ui_checks::SaveShot(c.window, r.shot);
            // The script closes the dialog itself, as nothing is to be stored.
            c.end(IDCANCEL);
        });
    }
}

TEST_F(InventoryDialogTest, ActionDateBeforeDeathBlocksOkOnlyOnTheAlternatePage) {
    struct Row {
        ReportType kind;
        // Whether OK stays enabled with an action dated before the date of death: no on the
        // alternate page, yes on the distribution page.
        bool ok;
    } rows[] = {{kReportAlternate, false}, {kReportDistribution, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        // The stored date is a good one, so OK starts enabled on both pages and the typed date
        // alone makes the difference.
        f.AddAction(r.kind, kActionSold, "10", D("2024-02-01"));
        InventoryEdit e = Read(r.kind, Lot_CountActions(f.lot, r.kind));
        RunOn(&e, r.kind, 1, [&](test::ModalCtx& c) {
            EXPECT_TRUE(c.item(IDOK).isEnabled());
            TypeDate(c.item(kInvDate), "01142024");
            EXPECT_EQ(c.item(kInvDate).text(), "01/14/2024");
            // OK and the mark go together: the field is marked exactly where the date blocks OK.
            EXPECT_EQ(c.item(IDOK).isEnabled(), r.ok);
            EXPECT_EQ(Marked(c.item(kInvDate)), !r.ok);
            c.end(IDCANCEL);
        });
    }
}

// The colours a field keeps for its enabled state (the marker's yellow, the window's white) do
// not make a disabled field look editable: it looks as any disabled field of the system does.
TEST_F(InventoryDialogTest, DisabledFieldsLookDisabled) {
    // Row 0 locks the identifier and the unchecked user-defined box locks the value, while the
    // shares stay open as the field to compare with.
    InventoryEdit e = Read(kReportAlternate, 0);
    RunOn(&e, kReportAlternate, 0, [](test::ModalCtx& c) {
        QWidget* shares = c.item(kInvShares).widget();
        QWidget* identifier = c.item(kInvIdentifier).widget();
        QWidget* value = c.item(kInvValue).widget();
        ASSERT_TRUE(shares->isEnabled());
        ASSERT_FALSE(identifier->isEnabled());
        ASSERT_FALSE(value->isEnabled());
        // A plain field without colours of its own, disabled, as the proxy fields are.
        QLineEdit plain(c.window);
        // The plain field is a child of the same window, so it takes the same style and palette.
        // It is placed one window height lower, where it covers no field of the dialog; grab still
        // paints it there.
        plain.setGeometry(identifier->geometry().translated(0, c.window->height()));
        plain.setEnabled(false);
        // The field's face right of any text, inside its frame.
        const auto face = [](QWidget* w) {
            // The pixel is taken five from the right edge at half height, where short left-aligned
            // text does not reach.
            const QImage image = w->grab().toImage();
            return image.pixelColor(image.width() - 5, image.height() / 2);
        };
        const auto text = [](QWidget* w) {
            // The colour group is chosen by the field's own state, so an enabled field in a window
            // that is not active still gives its normal text colour.
            return w->palette().color(w->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                      QPalette::Text);
        };
        // Two checks are needed: the disabled face differs from the editable one, and it equals
        // that of a plain disabled field.
        EXPECT_NE(face(identifier), face(shares));
        EXPECT_EQ(face(identifier), face(&plain));
        EXPECT_EQ(face(value), face(&plain));
        EXPECT_NE(text(identifier), text(shares));
        EXPECT_EQ(text(identifier), text(&plain));
        ui_checks::SaveShot(c.window, "inventory-dialog-disabled");
        // Enabled by the user-defined box, a field takes its own colours again.
        c.item(kInvUseUserDefined).check(true);
        ASSERT_TRUE(value->isEnabled());
        // Once enabled, the value is a marked field at once, so its face has to be the marker's
        // yellow and not the disabled colour.
        EXPECT_EQ(face(value), plat::FromColorRef(plat::kMarkerYellow)) << "both values are 0";
        c.end(IDCANCEL);
    });
}

TEST_F(InventoryDialogTest, UserDefinedValuesBothZeroMarkBothFields) {
    InventoryEdit e = Read(kReportAlternate, 0);
    RunOn(&e, kReportAlternate, 0, [](test::ModalCtx& c) {
        // While the box is unchecked, the zeros do not matter and nothing is marked.
        EXPECT_FALSE(Marked(c.item(kInvValue)));
        c.item(kInvUseUserDefined).check(true);
        EXPECT_TRUE(c.item(kInvValue).isEnabled());
        // Zero in both fields means that nothing has been entered, so both are marked and OK is
        // off.
        EXPECT_TRUE(Marked(c.item(kInvValue)));
        EXPECT_TRUE(Marked(c.item(kInvAccrual)));
        EXPECT_FALSE(c.item(IDOK).isEnabled());
        ui_checks::SaveShot(c.window, "inventory-dialog-marked");
        // One number other than 0 is enough for the pair: 0.5 in the accrual also clears the mark
        // on the value, which is still 0.
        c.item(kInvAccrual).setText("0.5");
        EXPECT_FALSE(Marked(c.item(kInvValue)));
        EXPECT_FALSE(Marked(c.item(kInvAccrual)));
        EXPECT_TRUE(c.item(IDOK).isEnabled());
        c.item(kInvUseUserDefined).check(false);
        EXPECT_FALSE(c.item(kInvValue).isEnabled());
        c.end(IDCANCEL);
    });
}

TEST_F(InventoryDialogTest, SharesZeroForASaleBlocksOk) {
    f.AddAction(kReportAlternate, kActionSold, "10", D("2024-02-01"));
    InventoryEdit e = Read(kReportAlternate, 1);
    RunOn(&e, kReportAlternate, 1, [](test::ModalCtx& c) {
        // The action itself is valid, sold on 02/01 with 10 shares, so the zero is the only reason
        // for the mark and for OK being off.
        c.item(kInvShares).setText("0");
        EXPECT_TRUE(Marked(c.item(kInvShares)));
        EXPECT_EQ(c.item(kInvShares).widget()->toolTip().toStdString(),
                  "Shares/Par are zero for an action before the Alternate Date.");
        EXPECT_FALSE(c.item(IDOK).isEnabled());
        // The rule depends on the kind of action: the same zero shares are accepted for a
        // spin-off, and changing the kind alone checks the shares again.
        c.item(kInvAction).select("Held (via Spin-Off)");
        EXPECT_FALSE(Marked(c.item(kInvShares)));
        EXPECT_TRUE(c.item(IDOK).isEnabled());
        c.end(IDCANCEL);
    });
}

// Only the acquisition date warns with OK enabled (the other warnings come with conditions that
// keep OK off; their texts are tested with the rules).
TEST_F(InventoryDialogTest, WarningBoxClosesOrReturnsToTheDialog) {
    struct Row {
        const char* name;
        int answer;  // IDOK "Close", IDCANCEL "&Correct"
        // "Close" accepts the item despite the warning, so Run returns 0. "Correct" leads back to
        // the dialog, which the script then cancels, giving -4.
        int rc;
    } rows[] = {{"Close", IDOK, 0}, {"Correct", IDCANCEL, -4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PortAction* a = f.AddAction(kReportDistribution, kActionHeld, "10", 0);
        a->acquisition_date = D("2024-06-01");  // after the distribution date
        // The second pass adds a second action to the same lot; the count picks the one just
        // added.
        InventoryEdit e = Read(kReportDistribution, Lot_CountActions(f.lot, kReportDistribution));
        const int rc = RunOn(&e, kReportDistribution, 1, [&](test::ModalCtx& c) {
            EXPECT_TRUE(Marked(c.item(kInvAcqDate)));
            EXPECT_TRUE(c.item(IDOK).isEnabled()) << "an acquisition date only warns";
            // The box opens from within the click on OK below, so its answer has to be queued
            // before that click.
            test::ExpectModal([&](test::ModalCtx& box) {
                const std::string text = box.item(20202).text();
                EXPECT_NE(text.find("There is a warning for this inventory item:"),
                          std::string::npos)
                    << text;
                EXPECT_NE(text.find("Acquisition Date is before the As-of Date, or after the "
                                    "Action Date."),
                          std::string::npos)
                    << text;
                EXPECT_NE(text.find("Do you want to correct it?"), std::string::npos) << text;
                // The buttons have their own captions but keep the usual ids: IDOK closes and
                // IDCANCEL goes back to correct.
                EXPECT_EQ(box.item(IDOK).text(), "Close");
                EXPECT_EQ(box.item(IDCANCEL).text(), "&Correct");
                ui_checks::SaveShot(box.window, "inventory-warning");
                box.end(r.answer);
            });
            c.item(IDOK).click();
            // After "Close" the dialog has already ended. After "Correct" it is still open, and
            // without this end the script would leave it waiting.
            if (r.answer == IDCANCEL) {
                EXPECT_TRUE(c.window->isVisible()) << "back to the dialog";
                c.end(IDCANCEL);
            }
        });
        EXPECT_EQ(rc, r.rc);
    }
}

TEST_F(InventoryDialogTest, StoredOptionIdentifierComesBackWhole) {
    f.AddAction(kReportAlternate, kActionSold, "10", D("2024-02-01"), kOption.c_str());
    InventoryEdit e = Read(kReportAlternate, 1);
    // This checks the start of the test: the record itself holds all 21 characters before the
    // dialog sees them.
    ASSERT_EQ(std::string(e.identifier), kOption);
    const int rc = RunOn(&e, kReportAlternate, 1, [](test::ModalCtx& c) {
        EXPECT_EQ(c.item(kInvIdentifier).text(), kOption);
        EXPECT_FALSE(Marked(c.item(kInvIdentifier)));
        EXPECT_TRUE(c.item(IDOK).isEnabled());
        // OK is clicked without touching the identifier, so showing it and reading it back must
        // not trim it or take it for a mistyped symbol.
        c.item(IDOK).click();
    });
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(std::string(e.identifier), kOption);
}

TEST_F(InventoryDialogTest, TypedIdentifierIsValidatedAndNormalisedWhenLeft) {
    f.AddAction(kReportAlternate, kActionSold, "10", D("2024-02-01"));
    InventoryEdit e = Read(kReportAlternate, 1);
    const int rc = RunOn(&e, kReportAlternate, 1, [](test::ModalCtx& c) {
        // The check digit for 03783310 is 0, so 037833100 is valid and the final 1 makes the
        // number wrong.
        c.item(kInvIdentifier).setText("037833101");  // wrong check digit
        EXPECT_TRUE(Marked(c.item(kInvIdentifier)));
        EXPECT_EQ(c.item(kInvIdentifier).widget()->toolTip().toStdString(), "Symbol is required.");
        EXPECT_FALSE(c.item(IDOK).isEnabled());
        // setText does not move the focus, so the notification for leaving the field is sent by
        // hand. Checking marks the field while it is being changed; emptying and normalising
        // happen only when it is left.
        c.dialog->SendCommand(kInvIdentifier, plat::EN_KILLFOCUS);
        EXPECT_EQ(c.item(kInvIdentifier).text(), "") << "refused: emptied";
        // An empty identifier is no better than a wrong one, so OK stays off until a valid symbol
        // is entered.
        EXPECT_FALSE(c.item(IDOK).isEnabled());
        c.item(kInvIdentifier).setText("msft");
        c.dialog->SendCommand(kInvIdentifier, plat::EN_KILLFOCUS);
        // Leaving the field writes the symbol back in capitals, and this is also the form that
        // gets stored.
        EXPECT_EQ(c.item(kInvIdentifier).text(), "MSFT");
        EXPECT_TRUE(c.item(IDOK).isEnabled());
        c.item(IDOK).click();
    });
    ASSERT_EQ(rc, 0);
    EXPECT_STREQ(e.identifier, "MSFT");
}

TEST_F(InventoryDialogTest, IdentifierTypedAndConfirmedWithEnterIsStoredNormalised) {
    f.AddAction(kReportAlternate, kActionSold, "10", D("2024-02-01"));
    InventoryEdit e = Read(kReportAlternate, 1);
    const int rc = RunOn(&e, kReportAlternate, 1, [](test::ModalCtx& c) {
        c.item(kInvIdentifier).setText("msft");
        // Enter confirms while the focus is still in the field, so the dialog cannot count on the
        // field having been left. Without its own normalising on this path, "msft" would be stored
        // as typed.
        c.item(kInvIdentifier).key(Qt::Key_Return);
    });
    ASSERT_EQ(rc, 0);
    EXPECT_STREQ(e.identifier, "MSFT");
}

// Shares typed beyond their limits and confirmed with Enter (no focus loss to limit them): OK
// stops once on the limited number, and the next Enter stores it.
TEST_F(InventoryDialogTest, SharesBeyondTheirLimitsStopEnterOnceAtTheLimit) {
    struct Case {
        const char* typed;
        double stored;
    };
    // The two limits are not symmetric: 99,999,999.99 upwards and 9,999,999.99 downwards. Written
    // out, each takes eleven characters, the minus sign included.
    const Case cases[] = {{"99999999999", 99999999.99}, {"-99999999", -9999999.99}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        f.AddAction(kReportAlternate, kActionSold, "10", D("2024-02-01"));
        // The cases share one lot, so the row of the action just added is 1 in the first pass and
        // 2 in the second.
        const int row = Lot_CountActions(f.lot, kReportAlternate);
        InventoryEdit e = Read(kReportAlternate, row);
        // The script notes what it sees after the first Enter, and the checks follow once the
        // dialog has returned.
        bool stopped = false;
        double shown = 0;
        const int rc = RunOn(&e, kReportAlternate, row, [&](test::ModalCtx& c) {
            auto* shares = qobject_cast<QLineEdit*>(c.item(kInvShares).widget());
            shares->setFocus();
            shares->selectAll();
            // The number is typed key by key over the selected text, as a user would do it, so
            // that the focus stays in the field.
            c.item(kInvShares).type(k.typed);
            c.item(kInvShares).key(Qt::Key_Return);
            // A visible window here means that the first Enter did not close the dialog: the user
            // gets to see the changed number before it is stored.
            stopped = c.window->isVisible();
            shown = std::strtod(c.item(kInvShares).text().c_str(), nullptr);
            EXPECT_EQ(c.window->focusWidget(), shares) << "the focus is on the limited field";
            c.item(kInvShares).key(Qt::Key_Return);
        });
        ASSERT_EQ(rc, 0);
        EXPECT_TRUE(stopped) << "the first Enter shows the limited number";
        // The texts are compared as numbers. strtod stops at a comma, so a field that showed
        // thousands separators would fail here.
        EXPECT_DOUBLE_EQ(shown, k.stored);
        EXPECT_DOUBLE_EQ(std::strtod(e.shares, nullptr), k.stored);
    }
}

TEST_F(InventoryDialogTest, AdvancedEditsTheSecurityAndTheBuffersTakeIt) {
    // The lot starts with a finished look-up and a looked-up name, so that the test can see both
    // being cleared by the user's own edit.
    f.lot->lookup_state = kLookupFound;
    std::strcpy(f.lot->name, "Looked up");
    InventoryEdit e = Read(kReportAlternate, 0);
    const int rc = RunOn(&e, kReportAlternate, 0, [](test::ModalCtx& c) {
        // The security dialog opens inside the click on Advanced, so its script is queued first.
        // When the click returns, that dialog is closed and its values are in the fields.
        test::ExpectModal([](test::ModalCtx& sec) {
            EXPECT_EQ(sec.caption, "Security Information");
            sec.item(kSecType).select("Stock");
            sec.item(kSecName).setText("IBM Corp");
            sec.item(kSecDescription1).setText("Common stock");
            sec.item(IDOK).click();
        });
        c.item(kInvAdvanced).click();
        EXPECT_EQ(c.item(kInvName).text(), "IBM Corp");
        EXPECT_EQ(c.item(kInvSecDescription).text(), "Common stock");
        EXPECT_EQ(c.item(kInvType).text(), "Stock");
        c.item(IDOK).click();
    });
    ASSERT_EQ(rc, 0);
    // The user-defined box was not touched here, so a change made through Advanced must be enough
    // for the buffers to be written.
    EXPECT_EQ(name, "IBM Corp") << "edited through Advanced: the buffers take the fields";
    EXPECT_EQ(description, "Common stock");
    // The looked-up name would compete with the typed one, so it is emptied and the look-up state
    // goes back to idle.
    EXPECT_STREQ(f.lot->name, "");
    EXPECT_EQ(f.lot->lookup_state, kLookupIdle);
    // Merged at the alternate date as typed by the user.
    const Qsip* undated = Qsip_Find(f.portfolio->securities, "IBM", 0);
    ASSERT_NE(undated, nullptr);
    EXPECT_STREQ(undated->name, "IBM Corp");
    EXPECT_EQ(undated->sec_type, kSecTypeStock);
    // The marker records that the name comes from the user and not from a look-up.
    EXPECT_EQ(undated->markers[kQsipFieldName], kQsipMarkUser);
}

}  // namespace

namespace {

// An action of any kind on the Distribution and Appraisal pages, whose list offers only Held
// and Sold: Edit and OK keep its kind, the list shows it, and a kind the user picks is stored.
TEST_F(InventoryDialogTest, EditAndOkKeepTheActionsKindUnlessTheUserChangesIt) {
    for (const ReportType page : {kReportDistribution, kReportAppraisal}) {
        // Every kind is tried, not only Held and Sold, because a stored action may be of a kind
        // this page does not offer.
        for (int kind = 0; kind < kPortActionKinds; ++kind) {
            SCOPED_TRACE(std::to_string(page) + " kind " + std::to_string(kind));
            DateSerial date = 0;
            (void)Port_ReportDate(f.portfolio.get(), page, &date);
            // The action is dated on the page's own date, so no kind is held back by its date when
            // OK is clicked.
            f.AddAction(page, kind, "10", date);
            const int row = Lot_CountActions(f.lot, page);
            InventoryEdit e = Read(page, row);
            std::string shown;
            const int rc = RunOn(&e, page, row, [&](test::ModalCtx& c) {
                // The text is copied out while the dialog is open, as the list is gone after OK.
                shown = qobject_cast<QComboBox*>(c.item(kInvAction).widget())
                            ->currentText()
                            .toStdString();
                if (kind == kActionMerger) ui_checks::SaveShot(c.window, "inventory-kept-kind");
                c.item(IDOK).click();
            });
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(e.kind, kind);
            // A kind outside the list must appear under its own name; showing the first entry
            // instead would turn a merger into another action on OK.
            EXPECT_EQ(shown, Port_ActionName(kind, 1));
        }
        // The user's own pick is stored.
        f.AddAction(page, kActionMerger, "10", 0);
        // All the kinds added in the loop are still on the lot, so the new merger is the last row.
        const int row = Lot_CountActions(f.lot, page);
        InventoryEdit e = Read(page, row);
        ASSERT_EQ(RunOn(&e, page, row,
                        [](test::ModalCtx& c) {
                            // The counterpart to the loop: keeping the stored kind must not
                            // override a choice the user really makes.
                            c.item(kInvAction).select("Held");
                            c.item(IDOK).click();
                        }),
                  0);
        EXPECT_EQ(e.kind, kActionHeld);
    }
    // Failures noted by the modal hook, apart from those gtest sees itself, are fetched here and
    // must be none.
    EXPECT_TRUE(test::TakeFailures().empty());
}

}  // namespace
