// The grid's read-aloud (offscreen): a row is read once when the current cell arrives at its
// lot, again after another lot or when forced, never with Read Grid off; Read from Grid needs
// a voice.
#include <gtest/gtest.h>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "framework/framework_res.h"
#include "framework/program_start.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "valuation/core/name_lookup.h"
#include "valuation/tests/grid_host.h"
#include "valuation/tests/tv_fixture.h"
#include "valuation/tv_grid.h"

using namespace plat::res;

namespace {

// The grid alone, with 50 rows.
class Host : public tv_test::GridHost {
public:
    explicit Host(Portfolio* portfolio) : GridHost(portfolio, 50) {}
};

// Two lots in a fixed order: lot 1, !AUAM with 12.5, is shown in grid row 0, and lot 2, IBM with
// 1, in row 1. The spoken texts in the test depend on these shares, so a change here has to be
// carried over there.
class ReadAloud : public testing::Test {
protected:
    void SetUp() override {
        Program_RegisterResources();
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        const auto flavor = Defaults_ProgramFlavor(0);
        ASSERT_TRUE(flavor.has_value());
        ASSERT_EQ(Defaults_InstallFlavor(*flavor, "Tolvane", "1.0"), kStatusOk);
        Portfolio* p = nullptr;
        ASSERT_EQ(Port_Create(&p), kStatusOk);
        portfolio_.reset(p);
        int number = 0;
        for (auto [id, shares] : {std::pair{"!AUAM", "12.5"}, {"IBM", "1"}}) {
            PortLot* lot = nullptr;
            ASSERT_EQ(Lot_Create(&lot), kStatusOk);
            lot->number = ++number;
            Str_Copy(lot->identifier, id, sizeof lot->identifier);
            Str_Copy(lot->death.shares, shares, sizeof lot->death.shares);
            ASSERT_EQ(Port_AddLot(portfolio_.get(), lot), kStatusOk);
        }
    }
    // The name lookup is stopped before the portfolio and the settings are freed. Failures
    // collected by the modal hook become failures of the test here.
    void TearDown() override {
        NameLookup_Stop();
        portfolio_.reset();
        Setting_FreeAll();
        for (const std::string& failure : plat::test::TakeFailures()) ADD_FAILURE() << failure;
    }
    PortfolioPtr portfolio_;
};

TEST_F(ReadAloud, RowReadOnceOnArrivalAgainOnAnotherLotOrWhenForced) {
    ASSERT_EQ(Setting_SetString("Input", "Read Grid", "TRUE"), 1);
    Host host(portfolio_.get());
    plat::test::ExpectModal([&](plat::test::ModalCtx& ctx) {
        CTvGrid& grid = host.grid;
        // Counts are compared with this value, so reads made while the grid opened do not matter.
        // GotoCell takes the column first and then the row: (0, 1) is the IBM lot, (1, 0) the gold
        // one.
        const int before = grid.ReadCount();
        grid.GotoCell(0, 1);
        EXPECT_EQ(grid.LastRead(), "I B M, 1 share");
        grid.GotoCell(1, 1);  // the same lot: not again
        EXPECT_EQ(grid.ReadCount(), before + 1);
        grid.GotoCell(1, 0);
        EXPECT_EQ(grid.LastRead(), "Morning Gold, 12 point 5 troy ounces");
        // Row 0 was the last one read, so the fourth argument is what causes this read. The reads
        // are now IBM, gold and gold again, hence before + 3.
        grid.GotoCell(0, 0, false, true);  // forced
        EXPECT_EQ(grid.ReadCount(), before + 3);
        grid.GotoCell(0, 5);  // an empty row reads nothing
        EXPECT_EQ(grid.ReadCount(), before + 3);
        // The last lot read was the gold one, so arriving at IBM would be read if the setting were
        // still on. The grid has to obey the change while it is open.
        ASSERT_EQ(Setting_SetString("Input", "Read Grid", "FALSE"), 1);
        grid.GotoCell(0, 1);
        EXPECT_EQ(grid.ReadCount(), before + 3);
        tv_test::SaveDemo(ctx.window, "grid_read_aloud");
        ctx.end(IDOK);
    });
    EXPECT_EQ(host.DoModal(), IDOK);
}

}  // namespace
