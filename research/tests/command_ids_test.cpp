// fendral32's command ids: one name per value, apart from the framework's, and a name for
// every command its menu images list.
#include "research/core/fd_identity.h"
#include "research/fd_command_ids.h"

#include <gtest/gtest.h>

#include <span>

namespace {

const std::span<const plat::CommandName> kLists[] = {plat::kStandardCommands, kFrameworkCommands,
                                                     kResearchCommands};

TEST(ResearchCommandIds, EveryNameHasAValueOfItsOwn) {
    const plat::CommandClash clash = plat::CommandIds_FindClash(kLists);
    EXPECT_EQ(clash.one, nullptr) << clash.one << " and " << clash.other << " share a value";
}

TEST(ResearchCommandIds, MenuImagesListNamedCommands) {
    for (const int* id = kFdMenuBitmapIds; *id != -1; ++id)
        EXPECT_NE(plat::CommandIds_NameOf(kLists, plat::CommandId{*id}), nullptr) << *id;
}

}  // namespace
