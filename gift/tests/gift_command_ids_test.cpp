// brismel32's menu images list named commands of the valuation programs.
#include "gift/core/gift_identity.h"
#include "valuation/tests/command_id_checks.h"

#include <gtest/gtest.h>

namespace {

TEST(GiftCommandIds, MenuImagesListNamedCommands) {
    EXPECT_EQ(UnnamedCommandIds(kGiftMenuBitmaps), std::vector<int>());
}

}  // namespace
