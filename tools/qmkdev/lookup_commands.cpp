// qmkdev occ TICKER YYYY-MM-DD C|P STRIKE: the OCC option symbol, a tab and the shares one
// option stands for. qmkdev lookup currency|crypto|metal [WORD...]: the names the look-up
// dialog lists for the words, in table order, one a line.
#include <cstdio>
#include <string>

#include "foundation/dates.h"
#include "tools/qmkdev/command.h"
#include "valuation/core/identifier_lookup.h"

namespace {

int Occ(const QmkdevArgs& args) {
    if (args.size() != 4 || (args[2] != "C" && args[2] != "P"))
        return Qmkdev_Fail("usage: occ TICKER YYYY-MM-DD C|P STRIKE");
    const DateSerial expiration = Date_Parse(args[1].c_str(), kDateYyyyMmDdAny);
    if (expiration == 0) return Qmkdev_Fail("not a date: " + args[1]);
    double strike = 0;
    if (!Qmkdev_ParseDouble(args[3], &strike)) return Qmkdev_Fail("not a number: " + args[3]);
    const std::string symbol = PutCall_Symbol(args[0], expiration, args[2] == "C", args[3]);
    std::printf("%s\t%d\n", symbol.c_str(), PutCall_SharesPerOption(args[0]));
    return 0;
}

int Lookup(const QmkdevArgs& args) {
    static const char* const kKinds[] = {"currency", "crypto", "metal"};
    int kind = -1;
    for (int i = 0; i < 3; ++i)
        if (!args.empty() && args[0] == kKinds[i]) kind = i;
    if (kind < 0) return Qmkdev_Fail("usage: lookup currency|crypto|metal [WORD...]");
    std::string search;
    for (std::size_t i = 1; i < args.size(); ++i) search += (i > 1 ? " " : "") + args[i];
    for (const std::string& name : Lookup_FilterNames(kind, search))
        std::printf("%s\n", name.c_str());
    return 0;
}

const QmkdevRegistrar kOcc("occ", "  occ TICKER YYYY-MM-DD C|P STRIKE   OCC option symbol\n", Occ);
const QmkdevRegistrar kLookup("lookup",
                              "  lookup currency|crypto|metal [WORD...]   look-up names\n", Lookup);

}  // namespace
