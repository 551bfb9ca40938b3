// qmkdev ident: classifies identifiers.
#include <cstdio>

#include "foundation/ident.h"
#include "tools/qmkdev/command.h"

namespace {

// Prints each argument with its kind, validation result and normalised form on a tab-separated
// line. An identifier that fails validation shows this only in the third column; the exit code
// stays 0.
int Run(const QmkdevArgs& args) {
    if (args.empty()) return Qmkdev_Fail("usage: ident ID...");
    for (const std::string& id : args) {
        const char* kind = Ident_GetKind(id.c_str());
        const StatusCode valid = Ident_Validate(id.c_str());
        std::printf("%s\t%s\t%d\t%s\n", id.c_str(), kind, valid, Ident_Normalize(id.c_str()));
    }
    return 0;
}

const QmkdevRegistrar kIdent(
    "ident", "  ident ID...   identifier, kind, validation result, normalised form\n", Run);

}  // namespace
