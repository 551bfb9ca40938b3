// The security dialog: fields filled from the record and written back on OK with the quote
// rules, Cancel, the CUSIP line, the groups shown per type and the mortgage-backed factor rows.
#include "valuation/security_dialog.h"

#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "framework/framework_res.h"
#include "framework/program_start.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "valuation/core/tests/lot_fixture.h"
#include "valuation/lot_dialogs_res.h"
#include "valuation/tests/ui_checks.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <cstring>
#include <string>

namespace test = plat::test;
using namespace plat::res;
using lot_fixture::D;

namespace {

// Runs the security dialog on a prepared record and checks both what it shows and what it leaves
// behind. SetUp builds a stock with quotes, a close and one dividend, and a test changes the
// fields it cares about before calling Run. The script handed to Run works the controls while the
// dialog is open and must end it by OK, Return or Cancel. What OK wrote, or Cancel left alone, can
// be checked on the shared record only after Run has returned. Tests about display and visibility
// end with Cancel and make their checks inside the script.
class SecurityDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // Fixed before any dialog opens, so that the layout checks and saved pictures do not vary
        // with the DPI of the machine.
        qmk_test::SetDpiState(96, 100, 1.0);
        Program_RegisterResources();
        LotDialogs_RegisterResources();
        // A new record for each test. Fields not set below are expected to be zero: the second
        // dividend's currency shows as "---" and the third dividend's kind comes back as 0.
        record = Qsip_Make();
        std::strcpy(record->identifier, "IBM");
        std::strcpy(record->cusip, "459200101");
        record->date = D("2024-01-15");
        record->sec_type = kSecTypeStock;
        std::strcpy(record->name, "IBM Corp");
        std::strcpy(record->description[0], "Common");
        record->country = 1;
        record->currency = 1;
        record->price.currency = 1;
        // The last quote and the close share 12 January, while the record itself is dated the 15th
        // and the next quote the 16th, so a date shown in the wrong field is noticed.
        record->price.last = {D("2024-01-12"), 160.5, 158.25, 0, 1, 1};
        record->close = {D("2024-01-12"), 159.75, 1, 1};
        record->price.next = {D("2024-01-16"), 161, 160, 0, 0, 1};
        // A reference into the record, so the lines below fill its first dividend in place; the
        // other dividends stay empty.
        QsipDividend& d = record->dividends[0];
        d.ex_date = D("2023-11-09");
        d.record_date = D("2023-11-10");
        d.pay_date = D("2023-12-09");
        d.kind = 6;
        d.amount = 1.66;
        d.currency = 1;
        std::strcpy(d.note, "Quarterly");
    }

    // The script is registered first because the dialog's Run returns only once the dialog has
    // ended. The result is 0 after OK and -4 after Cancel.
    int Run(test::Script script) {
        test::ExpectModal(std::move(script));
        return CTvSec().Run(record.get());
    }

    // Owned by the fixture. The dialog gets the bare pointer, so the record has to outlive each
    // Run.
    QsipPtr record;
};

// The item must be a combo box, since the cast gives null for any other widget.
int ComboCount(const test::Probe& p) {
    return qobject_cast<QComboBox*>(p.widget())->count();
}

// Goes through focus and key events instead of setText, so the field sees the edit as a user would
// make it. Empty digits leave the field just cleared.
void TypeDate(const test::Probe& p, const std::string& digits) {
    auto* line = qobject_cast<QLineEdit*>(p.widget());
    line->setFocus();
    line->selectAll();
    p.key(Qt::Key_Delete);
    p.type(digits);
}

// A dividend type stored beyond the list ("0" to "317") is shown as its own entry and comes back
// unchanged from OK, unless the user picks another.
TEST_F(SecurityDialogTest, DividendTypeBeyondTheListIsKeptByOk) {
    // Both kinds lie above 317: the first is left alone in the dialog, the second is replaced
    // there.
    record->dividends[0].kind = 400;
    record->dividends[1].kind = 512;
    const int rc = Run([](test::ModalCtx& c) {
        // Dividend controls are numbered six to a row with the type at offset 5, so row 0 has it
        // at +5 and row 1 at 6 + 5 = +11.
        EXPECT_EQ(c.item(kSecDividend + 5).text(), "400");
        EXPECT_EQ(ComboCount(c.item(kSecDividend + 5)), 319) << "0 to 317 and the stored type";
        EXPECT_EQ(ComboCount(c.item(kSecDividend + 6 + 5)), 319);
        c.item(kSecDividend + 6 + 5).select("12");
        // Return in a text field must act as OK, which the result of 0 below confirms.
        c.item(kSecName).key(Qt::Key_Return);
    });
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(record->dividends[0].kind, 400);
    EXPECT_EQ(record->dividends[1].kind, 12);
    EXPECT_EQ(record->dividends[2].kind, 0);
}

// The script first checks what the record put into the fields, then edits some of them. The checks
// after Run cover the edited fields as well as untouched ones, which must survive the round trip.
TEST_F(SecurityDialogTest, FillsTheFieldsAndOkWritesThemBack) {
    const int rc = Run([](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Security Information");
        EXPECT_EQ(c.item(kSecIdentifier).text(), "IBM");
        EXPECT_EQ(c.item(kSecCusip).text(), "459200101");
        EXPECT_TRUE(c.item(kSecCusip).isVisible());
        EXPECT_EQ(c.item(kSecDate).text(), "01/15/2024");
        EXPECT_EQ(c.item(kSecType).text(), "Stock");
        EXPECT_EQ(c.item(kSecName).text(), "IBM Corp");
        EXPECT_EQ(c.item(kSecLastDate).text(), "01/12/2024");
        EXPECT_EQ(c.item(kSecLastHigh).text(), "160.5");
        EXPECT_EQ(c.item(kSecMode).text(), "Composite");
        EXPECT_EQ(c.item(kSecPriceCurrency).text(), "USD");
        EXPECT_EQ(c.item(kSecDividend + 5).text(), "6");
        EXPECT_EQ(c.item(kSecDividendCurrency).text(), "USD");
        // Dividend currencies are numbered one per row, unlike the six-step dividend controls.
        // Currency 0 shows as "---" and must come back as 0.
        EXPECT_EQ(c.item(kSecDividendCurrency + 1).text(), "---");
        EXPECT_EQ(ComboCount(c.item(kSecDividend + 5)), 318) << "dividend types 0 to 317";
        EXPECT_EQ(ComboCount(c.item(kSecType)), 20);
        EXPECT_EQ(c.item(kSecAccrualType).text(), "TBD");
        EXPECT_EQ(c.item(kSecFrequency).text(), "[TBD]");
        ui_checks::CheckLayout(c.window);
        ui_checks::SaveShot(c.window, "security-dialog-stock");

        c.item(kSecName).setText("IBM Corporation");
        c.item(kSecSource).setText("Broker");
        c.item(kSecDividend + 5).select("7");
        c.item(kSecDividendCurrency).select("CAD");
        // The blanks around the text test trimming: the record must get "Special".
        c.item(kSecDividendNotes[0]).setText("  Special  ");
        c.item(kSecPriceCurrency).select("EUR");
        c.item(kSecNextHigh).setText("0");
        c.item(IDOK).click();
    });
    ASSERT_EQ(rc, 0);
    EXPECT_STREQ(record->name, "IBM Corporation");
    EXPECT_STREQ(record->source, "Broker");
    EXPECT_STREQ(record->identifier, "IBM");
    EXPECT_STREQ(record->cusip, "459200101");
    EXPECT_EQ(record->date, D("2024-01-15"));
    EXPECT_EQ(record->dividends[0].kind, 7);
    EXPECT_EQ(record->dividends[0].currency, Currency_FromText("CAD"));
    EXPECT_STREQ(record->dividends[0].note, "Special");
    EXPECT_EQ(record->dividends[1].currency, 0);
    EXPECT_EQ(record->price.currency, Currency_FromText("EUR"));
    EXPECT_EQ(record->close.currency, record->price.currency) << "one price currency for both";
    EXPECT_EQ(record->close.date, D("2024-01-12"));
    // A high of 0 does not empty the next quote, whose date stays. The last quote differs:
    // clearing its date zeroes its prices too.
    EXPECT_EQ(record->price.next.high, 0) << "the next quote as typed";
    EXPECT_EQ(record->price.next.date, D("2024-01-16"));
    EXPECT_EQ(record->markers[kQsipFieldName], 0) << "the dialog never touches markers";
}

// SetUp stored 160.5, 158.25 and a close of 159.75, so the zeros expected here can only come from
// OK. The close has a date of its own in the record, yet it goes together with the last quote's.
TEST_F(SecurityDialogTest, ClearingTheLastDateClearsTheQuoteAndTheClose) {
    const int rc = Run([](test::ModalCtx& c) {
        TypeDate(c.item(kSecLastDate), "");
        c.item(IDOK).click();
    });
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(record->price.last.date, 0);
    EXPECT_EQ(record->price.last.high, 0);
    EXPECT_EQ(record->price.last.low, 0);
    EXPECT_EQ(record->close.price, 0);
    EXPECT_EQ(record->close.date, 0);
}

TEST_F(SecurityDialogTest, CancelLeavesTheRecord) {
    // A snapshot taken before the dialog opens. The const fixes the pointer, not the record behind
    // it, so the copy can still fill it.
    const QsipPtr before = Qsip_Make();
    ASSERT_EQ(Qsip_Copy(record.get(), before.get()), kStatusOk);
    const int rc = Run([](test::ModalCtx& c) {
        c.item(kSecName).setText("changed");
        // Choosing a type regroups the controls at once, so this also shows that the choice stays
        // in the dialog until OK.
        c.item(kSecType).select("Text");
        c.item(IDCANCEL).click();
    });
    EXPECT_EQ(rc, -4);
    EXPECT_STREQ(record->name, before->name);
    EXPECT_EQ(record->sec_type, before->sec_type);
}

TEST_F(SecurityDialogTest, NoCusipLineWhenItEqualsTheIdentifier) {
    std::strcpy(record->cusip, "IBM");
    Run([](test::ModalCtx& c) {
        EXPECT_FALSE(c.item(kSecCusip).isVisible());
        EXPECT_FALSE(c.item(kSecCusipLabel).isVisible());
        // Ends the dialog directly with this result, without going through a button.
        c.end(IDCANCEL);
    });
}

TEST_F(SecurityDialogTest, StockToTextHidesQuotesAndDividends) {
    Run([](test::ModalCtx& c) {
        // Checked before the type changes, so that the hidden state found later is known to come
        // from the selection.
        for (int id : {kSecLastDate, kSecClose, kSecNextDate, kSecDividend, kSecIncome})
            EXPECT_TRUE(c.item(id).isVisible()) << id;
        EXPECT_FALSE(c.item(kSecValue).isVisible());
        c.item(kSecType).select("Text");
        for (int id : {kSecLastDate, kSecLastLabel, kSecHeadClose, kSecClose, kSecPriceCurrency,
                       kSecMode, kSecNextDate, kSecDividend, kSecDividend + 18, kSecHeadExDate,
                       kSecIncome, kSecCountry})
            EXPECT_FALSE(c.item(id).isVisible()) << id;
        for (int id : {kSecValue, kSecValueLabel, kSecGenericDescription, kSecGenericAccrual})
            EXPECT_TRUE(c.item(id).isVisible()) << id;
        ui_checks::CheckLayout(c.window);
        ui_checks::SaveShot(c.window, "security-dialog-text");
        c.end(IDCANCEL);
    });
}

// Sets the type in the record before opening, so it covers the groups as first shown, not a switch
// while the dialog is open. Controls named in neither list of a row are not checked.
TEST_F(SecurityDialogTest, GroupsShownPerType) {
    struct Row {
        int type;
        const char* shot;
        std::vector<int> shown, hidden;
    } rows[] = {
        {kSecTypeCorporateBond,
         "security-dialog-corporate-bond",
         {kSecDated, kSecMaturity, kSecFirstCoupon, kSecStatus, kSecCurrentCoupon, kSecRate,
          kSecCall, kSecAccrualType, kSecFrequency, kSecLastDate, kSecNextDate},
         {kSecMbsType, kSecDelay, kSecFactor0, kSecPut, kSecDividend, kSecGenericAccrual}},
        {kSecTypeLongTermCd,
         "security-dialog-long-term-cd",
         {kSecPut, kSecPutLabel, kSecFirstCoupon, kSecFrequency},
         {kSecMbsType, kSecGenericAccrual}},
        {kSecTypeUnitTrust,
         "security-dialog-unit-trust",
         {kSecIncome, kSecDividend, kSecDividend + 6, kSecPaydown, kSecGenericAccrual},
         {kSecDividend + 12, kSecDividend + 18, kSecDated}},
        {kSecTypeMutualFund,
         "security-dialog-mutual-fund",
         {kSecDividend + 18, kSecGenericDescription, kSecLastDate},
         {kSecNextDate, kSecPaydown}},
        {kSecTypeLimitedPartnership,
         "security-dialog-limited-partnership",
         {kSecLastDate},
         {kSecNextDate, kSecCountry, kSecCurrency}},
        {kSecTypeNone, "security-dialog-unknown", {kSecName, kSecNote}, {kSecLastDate}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shot);
        // The same record serves all rows. Each run ends in Cancel, so just the type differs from
        // one to the next.
        record->sec_type = r.type;
        // Capturing the row by reference is sound because the script has finished by the time Run
        // returns.
        Run([&](test::ModalCtx& c) {
            for (int id : r.shown) EXPECT_TRUE(c.item(id).isVisible()) << id;
            for (int id : r.hidden) EXPECT_FALSE(c.item(id).isVisible()) << id;
            ui_checks::CheckLayout(c.window);
            ui_checks::SaveShot(c.window, r.shot);
            c.end(IDCANCEL);
        });
    }
}

TEST_F(SecurityDialogTest, MortgageBackedFactorsFollowPoolTypeAndDelay) {
    record->sec_type = kSecTypeMortgageBacked;
    // Factor visibility depends on this date. Counting back from 5 March 2024, a leap year, 1
    // February is 29 + 4 = 33 days away and 1 January 31 + 29 + 4 = 64.
    record->date = D("2024-03-05");
    record->frequency = 4;  // monthly
    record->issue_date = D("2020-01-01");
    record->first_coupon_date = D("2020-02-01");
    record->maturity_date = D("2050-01-01");
    Run([](test::ModalCtx& c) {
        // "[TBD]": no frequency, delay or factor rows.
        EXPECT_EQ(c.item(kSecMbsType).text(), "[TBD]");
        for (int id : {kSecFrequency, kSecDelay, kSecFactor0, kSecFactor0 + 2, kSecFactor0 + 4})
            EXPECT_FALSE(c.item(id).isVisible()) << id;
        EXPECT_TRUE(c.item(kSecMbsType).isVisible());
        // Labels step back one monthly period at a time from the record's date, and their text is
        // set even while the factor fields are hidden. Factor ids and label ids both advance by
        // two per factor.
        EXPECT_EQ(c.item(kSecFactorLabel0).text(), "03/05/2024: ");
        EXPECT_EQ(c.item(kSecFactorLabel0 + 2).text(), "02/05/2024: ");
        EXPECT_EQ(c.item(kSecFactorLabel0 + 4).text(), "01/05/2024: ");

        c.item(kSecMbsType).select("FHLMC");  // 44 days reach one period back
        EXPECT_TRUE(c.item(kSecFrequency).isVisible());
        EXPECT_TRUE(c.item(kSecDelay).isVisible());
        EXPECT_TRUE(c.item(kSecFactor0).isVisible());
        EXPECT_TRUE(c.item(kSecFactor0 + 2).isVisible());
        EXPECT_FALSE(c.item(kSecFactor0 + 4).isVisible());

        c.item(kSecMbsType).select("FNMA");  // 24 days: no factor 1
        EXPECT_FALSE(c.item(kSecFactor0 + 2).isVisible());
        // A delay of 60 counts as 59 days: past the 33 needed for factor 1, short of the 64 for
        // factor 2.
        c.item(kSecDelay).setText("60");
        EXPECT_FALSE(c.item(kSecFactor0 + 2).isVisible()) << "the rules run when Delay is left";
        // Setting the text does not move the focus, so the notification for leaving the field is
        // sent by hand.
        c.dialog->SendCommand(kSecDelay, plat::EN_KILLFOCUS);
        EXPECT_TRUE(c.item(kSecFactor0 + 2).isVisible());
        EXPECT_FALSE(c.item(kSecFactor0 + 4).isVisible()) << "59 days are short of 64";
        ui_checks::CheckLayout(c.window);
        ui_checks::SaveShot(c.window, "security-dialog-mortgage-backed");

        // The period is now three months, so factor 1 moves from 5 February 2024 back to 5
        // December 2023.
        c.item(kSecFrequency).select("Quarterly");
        EXPECT_EQ(c.item(kSecFactorLabel0 + 2).text(), "12/05/2023: ");
        // Leaving the mortgage-backed type must replace the dated label with its placeholder.
        c.item(kSecType).select("Stock");
        EXPECT_EQ(c.item(kSecFactorLabel0).text(), "[Fac. 0]: ");
        c.end(IDCANCEL);
    });
}

TEST_F(SecurityDialogTest, UndatedRecordShowsNoDateAndTheCloseDateForTheLastQuote) {
    record->date = 0;
    // Only the quote's date is cleared. The close keeps 12 January from SetUp, which is the date
    // the last quote's field must then show.
    record->price.last.date = 0;
    Run([](test::ModalCtx& c) {
        EXPECT_EQ(c.item(kSecDate).text(), "");
        EXPECT_EQ(c.item(kSecLastDate).text(), "01/12/2024") << "the close's date";
        c.end(IDCANCEL);
    });
}

}  // namespace
