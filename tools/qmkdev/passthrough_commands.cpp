// qmkdev passthrough URL [--skip]: the billing pass-through list as the picker reads it, one
// leaf's pass-through text a line, depth-first in list order.
#include <cstdio>
#include <string>

#include "comm/http.h"
#include "foundation/settings.h"
#include "tools/qmkdev/command.h"
#include "valuation/core/passthrough_tree.h"

namespace {

int Passthrough(const QmkdevArgs& args) {
    const bool skip = args.size() == 2 && args[1] == "--skip";
    if (args.empty() || args.size() > 2 || (args.size() == 2 && !skip))
        return Qmkdev_Fail("usage: passthrough URL [--skip]");
    if (Setting_Create() != 1) return Qmkdev_Fail("no memory for the settings");
    const auto body = Http_GetUrl(args[0].c_str(), false);
    if (!body) return Qmkdev_Fail("Could not load passthorugh data from " + args[0] + ".");
    std::string refused;
    const auto root = PassTree_Build(*body, skip, &refused);
    if (!root) return Qmkdev_Fail(refused);
    for (const std::string& path : PassTree_LeafPaths(root.get()))
        std::printf("%s\n", path.c_str());
    return 0;
}

const QmkdevRegistrar kRegistrar("passthrough",
                                 "  passthrough URL [--skip]   leaves of a pass-through list\n",
                                 Passthrough);

}  // namespace
