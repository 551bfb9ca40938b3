// The valuation programs' command names as one program's lists, for the id tests of the three
// programs.
#pragma once

#include "valuation/res/command_ids.h"

#include <span>
#include <vector>

inline const std::span<const plat::CommandName> kValuationCommandLists[] = {
    plat::kStandardCommands, kFrameworkCommands, kValuationCommands};

// The ids of a list ended by -1 (a program's menu images) that no command name covers.
inline std::vector<int> UnnamedCommandIds(const int* ids) {
    std::vector<int> unnamed;
    for (; *ids != -1; ++ids)
        if (!plat::CommandIds_NameOf(kValuationCommandLists, plat::CommandId{*ids}))
            unnamed.push_back(*ids);
    return unnamed;
}
