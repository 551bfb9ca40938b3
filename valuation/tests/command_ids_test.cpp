// The valuation programs' command ids: one name per value, apart from the framework's, and a
// name for every command tolvane32's menu images list.
#include "valuation/core/program_identity.h"
#include "valuation/tests/command_id_checks.h"

#include <gtest/gtest.h>

namespace {

TEST(ValuationCommandIds, EveryNameHasAValueOfItsOwn) {
    const plat::CommandClash clash = plat::CommandIds_FindClash(kValuationCommandLists);
    EXPECT_EQ(clash.one, nullptr) << clash.one << " and " << clash.other << " share a value";
}

TEST(ValuationCommandIds, MenuImagesListNamedCommands) {
    EXPECT_EQ(UnnamedCommandIds(kTvMenuBitmaps), std::vector<int>());
}

}  // namespace
