// The Methodology page: index lists stored as positions, the stale count's limit, the
// section-wide lock, the hidden payment column and the five rows' places.
#include "valuation/opt_calc.h"
#include "foundation/settings.h"
#include "framework/dpi.h"
#include "valuation/opt_calc_res.h"
#include "valuation/tests/options_sheet.h"

#include <QApplication>
#include <QFocusEvent>

namespace {

using plat::res::IDCANCEL;
using plat::res::IDOK;
namespace test = plat::test;

constexpr const char* kCalc = "Calc";

using CalcPage = tv_test::OptionsSheetTest;

TEST_F(CalcPage, FullCouponShowsItsNameAndAmountStoresZero) {
    // This list is stored as a position, where 0 is "Amount" and 1 is "Comment". "Hilo Mode" and
    // "User Defined Default" are stored as text.
    ASSERT_EQ(Setting_SetInt(kCalc, "Full Coupon", 1), 1);
    ASSERT_EQ(Setting_SetString(kCalc, "Hilo Mode", "Primary"), 1);
    RunPage(
        "Methodology",
        [&](test::ModalCtx& c) {
            tv_test::SaveDemo(c.window, "options_methodology");
            EXPECT_EQ(ComboText(c, kOptCalcCoupon), "Comment");
            EXPECT_EQ(ComboText(c, kOptCalcHilo), "Primary");
            c.item(kOptCalcCoupon).select("Amount");
            c.item(kOptCalcUser).select("Per Share");
        },
        IDOK);
    EXPECT_EQ(Stored(kCalc, "Full Coupon"), "0");
    EXPECT_EQ(Stored(kCalc, "User Defined Default"), "Per Share");
    // A list that was not touched is written back with the same text.
    EXPECT_EQ(Stored(kCalc, "Hilo Mode"), "Primary");
}

TEST_F(CalcPage, StaleCountAboveItsLimitIsCutWhenTheFieldIsLeft) {
    RunPage(
        "Methodology",
        [&](test::ModalCtx& c) {
            c.item(kOptCalcStale).setText("1000");
            // setText does not move the focus, so the event is sent by hand. sendEvent returns
            // after the field has handled it, and the cut from 1000 to 999 can be checked on the
            // next line.
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(c.item(kOptCalcStale).widget(), &out);
            EXPECT_EQ(c.item(kOptCalcStale).text(), "999");
        },
        IDOK);
    EXPECT_EQ(Setting_GetInt(kCalc, "Stale Count"), 999);
}

TEST_F(CalcPage, CalcReadonlyLocksEveryControl) {
    // "Readonly" alone locks the whole section; a key name before it, as in "Payment
    // Column.Readonly", locks that one row.
    ASSERT_EQ(Setting_SetBool(kCalc, "Readonly", 1), 1);
    RunPage(
        "Methodology",
        [&](test::ModalCtx& c) {
            // Goes through the page's own table, so a row added there is covered without a change
            // here.
            for (const OptRow& row : COptCalc::Rows())
                EXPECT_FALSE(c.item(row.id).isEnabled()) << row.key;
        },
        IDCANCEL);
}

TEST_F(CalcPage, PaymentColumnIsFilledButHiddenAndNeverStored) {
    ASSERT_EQ(Setting_SetString(kCalc, "Payment Column", "Omit"), 1);
    ASSERT_EQ(Setting_SetBool(kCalc, "Payment Column.Readonly", 1), 1);
    RunPage(
        "Methodology",
        [&](test::ModalCtx& c) {
            EXPECT_EQ(ComboText(c, kOptCalcPayment), "Omit");
            EXPECT_FALSE(c.item(kOptCalcPayment).isEnabled());
            EXPECT_FALSE(Shown(c, kOptCalcPayment));
            EXPECT_FALSE(Shown(c, kOptCalcPaymentLabel));
            // Tries to change the hidden, locked list; after OK the stored "Omit" must still
            // stand.
            c.item(kOptCalcPayment).select("Include");
        },
        IDOK);
    EXPECT_EQ(Stored(kCalc, "Payment Column"), "Omit");
}

TEST_F(CalcPage, EveryKeyTheEstateProfileWritesIsARowOfThePage) {
    COptCalc page;
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(page.Profile().written.has_value());
    // An empty result means that each key the profile writes has its row; a key without one would
    // be listed here.
    EXPECT_TRUE(OptRow_UnknownKeys(COptCalc::Rows(), *page.Profile().written).empty());
}

TEST_F(CalcPage, FiveListRowsSitFifteenUnitsApartFrom37) {
    RunPage(
        "Methodology",
        [&](test::ModalCtx& c) {
            const int ids[] = {kOptCalcCoupon, kOptCalcTrust, kOptCalcExtra, kOptCalcHilo,
                               kOptCalcUser};
            // The expected tops are 37, 52, 67, 82 and 97 dialog units, in the order of ids, all
            // with their left edge at 107. They are converted to pixels as the page's own units
            // are, so the test holds at any scaling.
            int top = 37;
            for (int id : ids) {
                QWidget* list = c.item(id).widget();
                // Ends the script here if the control has no widget, before the pointer is used.
                ASSERT_NE(list, nullptr);
                EXPECT_EQ(list->y(), Dpi_DialogUnitsToPixelsY(top)) << id;
                EXPECT_EQ(list->x(), Dpi_DialogUnitsToPixelsX(107)) << id;
                top += 15;
            }
        },
        IDCANCEL);
}

}  // namespace
