// qmkdev zane: the ONESOURCE column layout as the exchange reads it, or its first error.
#include <cstdio>
#include <string>

#include "foundation/pref.h"
#include "foundation/status.h"
#include "reports/zane_layout.h"
#include "tools/qmkdev/command.h"

namespace {

constexpr char kUsage[] = "  zane FILE   the layout file (built-in when missing) as its sections\n";

int ZaneCommand(const QmkdevArgs& args) {
    if (args.size() != 1) return Qmkdev_Fail(kUsage);
    // The loader fills a plain pointer, and PrefStorePtr takes it over only after the status
    // check. From there every return releases the configuration.
    ZaneConfig* raw = nullptr;
    StatusCode status = Zane_LoadConfig(&raw, args[0].c_str());
    if (status != kStatusOk) return Qmkdev_Fail(Status_GetText(status));
    const PrefStorePtr config(raw);
    for (const char* section : {"HEADER", "TRANS", "OUTPUT"}) {
        char** fields = nullptr;
        status = Zane_GetFields(config.get(), section, &fields);
        if (status != kStatusOk) return Qmkdev_Fail(Status_GetText(status));
        std::printf("%s", section);
        // The list ends with a null pointer, so no count is needed. It belongs to this loop pass
        // and goes back through Zane_FreeList before the next section reuses the variable.
        for (char** f = fields; *f; ++f) std::printf("\t%s", *f);
        std::printf("\n");
        Zane_FreeList(fields);
    }
    char header[kZaneConstMax + 1];
    char footer[kZaneConstMax + 1];
    status = Zane_GetConst(config.get(), header, footer);
    if (status != kStatusOk) return Qmkdev_Fail(Status_GetText(status));
    std::printf("CONST\t%s\t%s\n", header, footer);
    // Standard output is buffered, so a full disk may show up only at the flush; its result
    // therefore decides the exit code.
    return std::fflush(stdout) == 0 ? 0 : Qmkdev_Fail("cannot write standard output");
}

const QmkdevRegistrar kRegistrar("zane", kUsage, ZaneCommand);

}  // namespace
