// The framework's command ids: one name per value, apart from the platform's standard ones.
#include "framework/command_ids.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace {

TEST(FrameworkCommandIds, EveryNameHasAValueOfItsOwn) {
    const std::span<const plat::CommandName> lists[] = {plat::kStandardCommands,
                                                        kFrameworkCommands};
    const plat::CommandClash clash = plat::CommandIds_FindClash(lists);
    EXPECT_EQ(clash.one, nullptr) << clash.one << " and " << clash.other << " share a value";
}

}  // namespace
