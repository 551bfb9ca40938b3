// quorrin32's Put/Call look-up (command 1521) offscreen against the local HTTPS identifier
// service on loopback: no date is needed in either mode, the adjustment date starts empty so
// the request carries a date only when the user enters one, and after the insert typing goes
// on in the Pricing Date column of the new lot, which shows the default basis date.
#include "basis/tv_grid_cost.h"
#include "basis/tv_viewform_cost.h"

#include "comm/tests/peers/web_peers.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/secret.h"
#include "foundation/settings.h"
#include "testsupport/test_env.h"
#include "valuation/res/lookup_ids.h"
#include "valuation/res/viewform_ids.h"
#include "valuation/tests/viewform_host.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::res;
using tv_test::ExpectBox;
namespace test = plat::test;

// The reply gives eight characters with a lower-case f, while the inserted lot is expected to hold
// nine, 78462F103. The ninth is the CUSIP check digit: 7, 8 doubled to 16 (1+6), 4, 6 doubled to
// 12 (1+2), 2, F as 15 doubled to 30 (3+0), 1 and 0 sum to 27, and 3 brings that to 30.
constexpr const char* kFound =
    "text:<?xml version=\"1.0\"?><result><cusip>78462f10</cusip><name>Spy Trust</name>"
    "<description>Jun 25 450.5 Call</description></result>";

DateSerial Day(const char* yyyy_mm_dd) {
    return Date_Parse(yyyy_mm_dd, kDateYyyyMmDdAny);
}

// The adjustment date field holds no date (its mask at most).
bool NoDigits(const std::string& text) {
    // An empty text passes as well as a mask of blanks and slashes; a single digit fails it.
    return text.find_first_of("0123456789") == std::string::npos;
}

// Leaves the adjustment date alone, so that each test decides whether the request carries one. The
// ASSERT returns from this helper and not from the calling test: with OK disabled, nothing is
// clicked here.
void FillAndLookUp(test::ModalCtx& c) {
    c.item(kPutcallTicker).setText("SPY7");
    c.item(kPutcallExpiration).setText("06/20/2025");
    c.item(kPutcallStrike).setText("450.5");
    c.item(kPutcallOptions).setText("1");
    ASSERT_TRUE(c.item(IDOK).isEnabled());
    c.item(IDOK).click();
}

class CostPutcallTest : public tv_test::ViewformTest {
protected:
    // The certificate bundle and the program folder come before the base set-up, so that anything
    // started there already sees this folder. The identifier host is stored last because it is
    // read from the running server.
    void SetUp() override {
        ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca_));
        folder_ = qmk_test::MakeTempDir("costputcall");
        ASSERT_TRUE(webapi_test::PlaceCaBundle(ca_, folder_));
        Appl_SetProgramFolder(folder_.c_str());
        ViewformTest::SetUp();
        // CreateObject hands over a plat::View, whose ownership is released and taken up again as
        // a CTvViewform. The cast is unchecked and relies on the created object being a form view.
        make_view = [] {
            std::unique_ptr<plat::View> view = CTvViewformCost::CreateObject();
            return std::unique_ptr<CTvViewform>(static_cast<CTvViewform*>(view.release()));
        };
        ASSERT_EQ(Setting_SetSecret("Communication", "Identifier Key",
                                    "0123456789abcdef0123456789abcdef01234567"),
                  1);
        ASSERT_EQ(Setting_SetSecret("Communication", "Account Password", "Acct-Pass-77"), 1);
        ASSERT_EQ(Setting_SetString("Communication", "Account Code", "12345"), 1);
        ASSERT_EQ(Setting_SetString("Privacy", "Send User", "FALSE"), 1);
        ASSERT_EQ(Setting_SetString("Input", "Check Digit", "TRUE"), 1);
        server_ = std::make_unique<webapi_test::WebServer>();
        ASSERT_TRUE(server_->Start(ca_.cert_file, ca_.key_file, "", {{"*", 200, 0, kFound, ""}}));
        ASSERT_EQ(Setting_SetString("Communication", "Identifier Host", server_->host().c_str()),
                  1);
    }
    void TearDown() override {
        ViewformTest::TearDown();
        Appl_SetProgramFolder(nullptr);
    }
    // Two dated lots: IBM of 01/31/2024 and MSFT of 02/15/2024.
    void OpenTwoLots(const char* date, int mode) {
        // The mode is set after opening, so it stands whatever opening chose. Two different basis
        // dates tell which lot a new lot's date agrees with: 01/31/2024 is lot 1's, 02/15/2024
        // that of the lot it pushes down.
        OpenPortfolio("Cost", date, 0, {"IBM", "MSFT"});
        P()->date_mode = mode;
        List_Items<PortLot>(P()->lots)[0]->basis_date = Day("2024-01-31");
        List_Items<PortLot>(P()->lots)[1]->basis_date = Day("2024-02-15");
    }
    // Number and identifier are joined in list order, as in "1:IBM 2:MSFT", so one comparison
    // catches a wrong position, a missed renumbering and a wrong identifier.
    std::string Identifiers() {
        std::string out;
        for (PortLot* lot : List_Items<PortLot>(P()->lots))
            out += (out.empty() ? "" : " ") + std::to_string(lot->number) + ":" + lot->identifier;
        return out;
    }
    static CTvGridCost& Grid(CTvViewform& view) {
        return *static_cast<CTvViewformCost&>(view).CostGrid();
    }

    qmk_test::TestCa ca_;
    std::string folder_;
    std::unique_ptr<webapi_test::WebServer> server_;
};

TEST_F(CostPutcallTest, WithoutAnAsOfDateLooksUpWithoutDateAndGoesOnInThePricingDate) {
    OpenTwoLots("", kDateModePricing);
    RunView([&](CTvViewform& view) {
        CTvGridCost& grid = Grid(view);
        // Column 0, row 1, both counted from zero: lot 2 is current, and the new lot is expected
        // to take its number and push it to 3.
        grid.GotoCell(0, 1);
        // No message first: the dialog opens at once, its adjustment date empty.
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Look Up Put/Call Identifier");
            EXPECT_TRUE(NoDigits(c.item(kPutcallAdjust).text())) << c.item(kPutcallAdjust).text();
            tv_test::SaveDemo(c.window, "cost_putcall");
            FillAndLookUp(c);
        });
        ExpectBox("Insert the Identifier for this call option into the portfolio?", IDOK,
                  "cost_putcall_question");
        // The command runs the dialog and the question before it returns, so both expectations
        // have to be queued ahead of it.
        EXPECT_TRUE(view.OnCmdMsg(kCmdLookupPutCall, nullptr));
        EXPECT_EQ(Identifiers(), "1:IBM 2:78462F103 3:MSFT");
        // Typing goes on in the new lot's Pricing Date, which holds the default basis date.
        EXPECT_EQ(grid.GetCurrentRow(), 1);
        EXPECT_EQ(grid.GetCurrentCol(), 4);
        EXPECT_EQ(grid.GetCellText(4, 1), "01/31/2024");
        PortLot* inserted = nullptr;
        ASSERT_EQ(Port_FindLot(P(), 2, &inserted), kStatusOk);
        EXPECT_EQ(inserted->basis_date, Day("2024-01-31"));
        EXPECT_EQ(static_cast<TvGridOnForm*>(view.Grid())->LookupPauses(), 0);
        tv_test::SaveDemo(view.widget()->window(), "cost_putcall_inserted");
    });
    const auto seen = server_->Requests();
    ASSERT_EQ(seen.size(), 1u);
    // SPY7 is padded with two blanks to six characters, then come 250620 for the expiration, C for
    // the call and the strike times 1000 in eight digits: 450.5 gives 00450500. No date parameter
    // appears, since the field was left empty.
    EXPECT_EQ(seen[0].path,
              "/identifier/cusip?identifier=SPY7%20%20250620C00450500&output=xml"
              "&appl=Tolvane/9.2.0&acct=12345");
}

TEST_F(CostPutcallTest, AsOfDateIsNotTheAdjustmentDateButAnEnteredOneIsSent) {
    OpenTwoLots("2024-03-15", kDateModeAsOf);
    RunView([&](CTvViewform& view) {
        // The form does have an as-of date here, 2024-03-15, so the empty field below shows that
        // the dialog does not take it over.
        EXPECT_EQ(static_cast<CTvViewformCost&>(view).DateModeShown(), kDateModeAsOf);
        test::ExpectModal([&](test::ModalCtx& c) {
            c.item(kPutcallAdvanced).click();
            EXPECT_TRUE(NoDigits(c.item(kPutcallAdjust).text())) << c.item(kPutcallAdjust).text();
            c.item(kPutcallAdjust).setText("01/31/2024");
            tv_test::SaveDemo(c.window, "cost_putcall_adjusted");
            FillAndLookUp(c);
        });
        // No to the question: the dialog opens again with the date entered.
        ExpectBox("Insert the Identifier for this call option", IDCANCEL, "cost_putcall_no");
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.item(kPutcallAdjust).text(), "01/31/2024");
            c.item(IDCANCEL).click();
        });
        EXPECT_TRUE(view.OnCmdMsg(kCmdLookupPutCall, nullptr));
        // The answer No followed by Cancel leaves the lots as they were, and the single request
        // counted below shows that reopening the dialog looks nothing up by itself.
        EXPECT_EQ(Identifiers(), "1:IBM 2:MSFT");
    });
    const auto seen = server_->Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path,
              "/identifier/cusip?identifier=SPY7%20%20250620C00450500&date=20240131&output=xml"
              "&appl=Tolvane/9.2.0&acct=12345");
}

}  // namespace
