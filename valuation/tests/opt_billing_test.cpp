// The Billing page: a user price equal to the maker's is no override, the passthrough warning
// asked once per sheet, the price rows shown by "Print User-Defined Prices: " and the
// extraction row only while the maker charges it.
#include "valuation/opt_billing.h"
#include "foundation/bill_record.h"
#include "foundation/dates.h"
#include "foundation/settings.h"
#include "framework/dpi.h"
#include "valuation/opt_billing_res.h"
#include "valuation/tests/options_sheet.h"

#include <string>

namespace {

using plat::res::IDCANCEL;
using plat::res::IDOK;
namespace test = plat::test;

constexpr const char* kBilling = "Billing";
// The maker's prices have a section of their own. "Extraction Surcharge" exists in both sections:
// here it is what the maker charges, under kBilling it is the user's price.
constexpr const char* kMaker = "Billing (QMK Price)";

// Each test starts with no passthrough, with user prices shown and without a maker's surcharge,
// and changes just the settings it is about.
class BillingPage : public tv_test::OptionsSheetTest {
protected:
    void SetUp() override {
        OptionsSheetTest::SetUp();
        ASSERT_EQ(Setting_SetString(kBilling, "Passthrough", "None"), 1);
        ASSERT_EQ(Setting_SetBool(kBilling, "Show User Prices", 1), 1);
        ASSERT_EQ(Setting_SetString(kMaker, "Extraction Surcharge", "0"), 1);
    }
};

TEST_F(BillingPage, MakersOwnPriceForTheDateOfDeathDeletesTheUserPrice) {
    // Keys 16 and 17 hold the user prices behind the date of death and alternate date fields.
    ASSERT_EQ(Setting_SetString(kBilling, "16", "9.99"), 1);
    ASSERT_EQ(Setting_SetString(kBilling, "17", "9.50"), 1);
    const std::string maker = "2.65";
    // Checks the text typed below against the maker's price in force today, so a changed price
    // list fails here and not in the less obvious checks after OK.
    ASSERT_DOUBLE_EQ(Bill_GetMakerPrice(Date_Today(), 16, 0), 2.65);
    RunPage(
        "Billing",
        [&](test::ModalCtx& c) {
            tv_test::SaveDemo(c.window, "options_billing");
            EXPECT_EQ(c.item(kOptBillDeath).text(), "9.99");
            c.item(kOptBillDeath).setText(maker);
            c.item(kOptBillAlternate).setText("3.10");
        },
        IDOK);
    // A null pointer means that the key itself is gone, not that it holds an empty or zero price.
    EXPECT_EQ(Setting_GetString(kBilling, "16"), nullptr);
    EXPECT_EQ(Stored(kBilling, "17"), "3.10");
    // With the key deleted, the user price falls back to the maker's 2.65.
    EXPECT_DOUBLE_EQ(Bill_GetUserPrice(16, 0), 2.65);
}

TEST_F(BillingPage, PassthroughWarningIsAskedOncePerSheetAndCancelRestoresNone) {
    RunPage(
        "Billing",
        [&](test::ModalCtx& c) {
            // The expected box and its answer are registered before the selection, because the
            // selection itself raises the question.
            tv_test::ExpectBox("Sending \"Name\" data will allow you", IDCANCEL,
                               "options_billing_passthrough_warning");
            c.item(kOptBillPassthrough).select("Name");
            EXPECT_EQ(ComboText(c, kOptBillPassthrough), "None");
            // A refusal is not remembered: choosing "Name" again asks again, and OK is what
            // settles it for this sheet.
            tv_test::ExpectBox("stored at Quenmark, Inc. unencrypted", IDOK,
                               "options_billing_passthrough_ok");
            c.item(kOptBillPassthrough).select("Name");
            EXPECT_EQ(ComboText(c, kOptBillPassthrough), "Name");
            // Acknowledged: no second question during this sheet.
            c.item(kOptBillPassthrough).select("Account");
        },
        IDOK);
    EXPECT_EQ(Stored(kBilling, "Passthrough"), "Account");
}

TEST_F(BillingPage, PriceRowsFollowPrintUserDefinedPrices) {
    ASSERT_EQ(Setting_SetBool(kBilling, "Show User Prices", 0), 1);
    // A price whose row stays hidden at OK, for the check at the end.
    ASSERT_EQ(Setting_SetString(kBilling, "18", "4.00"), 1);
    RunPage(
        "Billing",
        [&](test::ModalCtx& c) {
            for (int id : {kOptBillDeath, kOptBillCmo, kOptBillForeign, kOptBillResearch,
                           kOptBillExtraction})
                EXPECT_FALSE(Shown(c, id)) << id;
            c.item(kOptBillShowPrices).select("Yes");
            // The extraction row is missing from this list because SetUp gave a maker's surcharge
            // of 0, which keeps it hidden even with "Yes".
            for (int id : {kOptBillDeath, kOptBillCmo, kOptBillForeign, kOptBillResearch})
                EXPECT_TRUE(Shown(c, id)) << id;
            // These three stay hidden whatever the list says.
            for (int id : {kOptBillUpdate, kOptBillBasis, kOptBillGift})
                EXPECT_FALSE(Shown(c, id)) << id;
            // Back to "No", so that OK stores the page while its price rows are hidden.
            c.item(kOptBillShowPrices).select("No");
        },
        IDOK);
    // Unchanged prices are stored again although no row was shown.
    EXPECT_EQ(Stored(kBilling, "18"), "4.00");
    EXPECT_FALSE(Setting_GetBool(kBilling, "Show User Prices"));
}

TEST_F(BillingPage, WithoutAnExtractionSurchargeItsRowHidesAndResearchQueryMovesUp) {
    struct Case {
        const char* surcharge;
        bool shown;
        // In dialog units. A visible extraction row pushes Research Query down by one row of 15,
        // from 172 to 187.
        int research_top;
    };
    for (const Case& row : {Case{"0", false, 172}, Case{"1.50", true, 187}}) {
        // The surcharge is set before the sheet opens, and each round opens a new sheet, so both
        // layouts are built from the start.
        ASSERT_EQ(Setting_SetString(kMaker, "Extraction Surcharge", row.surcharge), 1);
        RunPage(
            "Billing",
            [&](test::ModalCtx& c) {
                EXPECT_EQ(Shown(c, kOptBillExtraction), row.shown) << row.surcharge;
                EXPECT_EQ(Shown(c, kOptBillExtractionLabel), row.shown) << row.surcharge;
                EXPECT_EQ(c.item(kOptBillResearch).widget()->y(),
                          Dpi_DialogUnitsToPixelsY(row.research_top))
                    << row.surcharge;
                if (row.shown) tv_test::SaveDemo(c.window, "options_billing_extraction");
            },
            IDCANCEL);
    }
}

// A user extraction price left from an earlier surcharge goes once the maker charges none.
TEST_F(BillingPage, UnusedExtractionRowReadsZeroAndDeletesItsKey) {
    ASSERT_EQ(Setting_SetString(kBilling, "Extraction Surcharge", "0.75"), 1);
    // No script: the sheet is opened and closed with OK without an edit. SetUp's surcharge of 0
    // hides the row, it reads as zero, and storing that removes the old 0.75.
    RunPage("Billing", nullptr, IDOK);
    EXPECT_EQ(Setting_GetString(kBilling, "Extraction Surcharge"), nullptr);
}

}  // namespace
