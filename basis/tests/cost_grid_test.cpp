// quorrin32's portfolio grid offscreen, in a small host dialog through the modal test hook: the
// column widths (only "Pricing Date" of the lot columns, whatever Input/"IRS" says), one status
// icon, the window's width and the keyboard's column order.
#include "basis/tv_grid_cost.h"

#include "basis/core/cost_grid_model.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "framework/dpi.h"
#include "framework/framework_res.h"
#include "framework/program_start.h"
#include "platform/ui/modaltest.h"
#include "testsupport/clock_override.h"
#include "valuation/tests/grid_host.h"
#include "valuation/tests/tv_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Host = tv_test::BasicGridHost<CTvGridCost>;

// Holds a portfolio of two lots, IBM dated and MSFT undated, under program settings built anew for
// each test. Run shows them in a grid host and lets the test act while the dialog is open.
class CostGridTest : public testing::Test {
protected:
    void SetUp() override {
        Program_RegisterResources();
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        const auto flavor = Defaults_ProgramFlavor(kApplBasis);
        ASSERT_TRUE(flavor.has_value());
        ASSERT_EQ(Defaults_InstallFlavor(*flavor, "Quorrin", "9.2.0"), kStatusOk);
        ASSERT_EQ(Setting_SetString("Input", "Show Status", "TRUE"), 1);
        Portfolio* p = nullptr;
        ASSERT_EQ(Port_Create(&p), kStatusOk);
        portfolio.reset(p);
        for (int n = 1; n <= 2; ++n) {
            PortLot* lot = nullptr;
            ASSERT_EQ(Lot_Create(&lot), kStatusOk);
            lot->number = n;
            Str_Copy(lot->identifier, n == 1 ? "IBM" : "MSFT", sizeof lot->identifier);
            Str_Copy(lot->death.shares, "100", sizeof lot->death.shares);
            // A basis date of 0 stands for undated; the second lot needs it so that the grid has a
            // date to fill in.
            lot->basis_date = n == 1 ? Date_Parse("2024-01-31", kDateYyyyMmDdAny) : 0;
            ASSERT_EQ(Port_AddLot(portfolio.get(), lot), kStatusOk);
        }
    }
    void TearDown() override {
        portfolio.reset();
        Setting_FreeAll();
        // Failures collected by the modal test hook are handed to the test framework here, so that
        // they count against the test that caused them.
        for (const std::string& failure : plat::test::TakeFailures()) ADD_FAILURE() << failure;
    }
    void Run(const std::function<void(Host&)>& act, const std::string& png = "") {
        Host host(portfolio.get(), 100);
        // The handler is set before DoModal, which blocks until ctx.end closes the dialog. The
        // picture is taken after the checks and before the end, while the window still exists.
        plat::test::ExpectModal([&](plat::test::ModalCtx& ctx) {
            act(host);
            if (!png.empty()) tv_test::SaveDemo(ctx.window, png);
            ctx.end(plat::res::IDOK);
        });
        EXPECT_EQ(host.DoModal(), plat::res::IDOK);
    }

    // Monday 17 June 2024, noon UTC.
    qmk_test::ScopedClock clock{1718625600};
    PortfolioPtr portfolio;
};

TEST_F(CostGridTest, OnlyThePricingDateOfTheLotColumnsHasAWidth) {
    for (bool irs : {false, true}) {
        SCOPED_TRACE(irs);
        ASSERT_EQ(Setting_SetString("Input", "IRS", irs ? "TRUE" : "FALSE"), 1);
        Run(
            [&](Host& host) {
                CTvGridCost& g = host.grid;
                for (int col : {2, 3, 5, 6}) EXPECT_EQ(g.GetColWidth(col), 0) << col;
                EXPECT_GT(g.GetColWidth(4), 0);
                EXPECT_EQ(g.GetCellText(4, -1), "Pricing Date");
                EXPECT_EQ(g.GetColWidth(8), Dpi_Scale(20)) << "one status icon";
                // The sum starts at column 2, so BaseWidth must account for the rest of the
                // window. Columns 2, 3, 5 and 6 add 0.
                int width = g.BaseWidth();
                for (int col = 2; col < kGridColumns; ++col) width += g.GetColWidth(col);
                EXPECT_EQ(g.widget()->width(), width);
                // The rows show each lot's basis date; the undated lot got the first dated one.
                EXPECT_EQ(g.GetCellText(4, 0), "01/31/2024");
                EXPECT_EQ(g.GetCellText(4, 1), "01/31/2024");
                EXPECT_EQ(g.GetCellText(2, 0), "");
                // The keyboard skips columns without width: from 1 it passes 2 and 3 and lands on
                // 4, and after 4 there is no further stop, given as -1.
                EXPECT_EQ(g.Model().NextColumn(1), 4);
                EXPECT_EQ(g.Model().NextColumn(4), -1);
                EXPECT_EQ(&g.CostModel(), &g.Model());
            },
            irs ? "cost_grid_irs" : "cost_grid");
    }
}

}  // namespace
