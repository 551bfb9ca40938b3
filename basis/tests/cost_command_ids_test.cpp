// quorrin32's menu images list named commands of the valuation programs.
#include "basis/core/basis_identity.h"
#include "valuation/tests/command_id_checks.h"

#include <gtest/gtest.h>

namespace {

TEST(CostCommandIds, MenuImagesListNamedCommands) {
    EXPECT_EQ(UnnamedCommandIds(kBasisMenuBitmaps), std::vector<int>());
}

}  // namespace
