// qmkdev value: values every lot of a portfolio file from the security records and rates
// stored in it, with the estate program's defaults and without any evaluation or network.
#include <cstdio>
#include <string>

#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "tools/qmkdev/command.h"
#include "tools/qmkdev/value_print.h"

namespace {

constexpr char kUsage[] = "  value FILE [--type N]   LOT and TOTAL lines of report type N (0)\n";

int ValueCommand(const QmkdevArgs& args) {
    if (args.empty()) return Qmkdev_Fail(kUsage);
    long type = 0;
    for (size_t i = 1; i < args.size(); i += 2) {
        if (args[i] != "--type" || i + 1 >= args.size()) return Qmkdev_Fail(kUsage);
        if (!Qmkdev_ParseLong(args[i + 1], &type) || type < 0 || type > 6) {
            return Qmkdev_Fail("not a report type 0 to 6: " + args[i + 1]);
        }
    }
    Setting_FreeAll();
    if (Setting_Create() != 1) return Qmkdev_Fail("out of memory");
    const auto flavor = Defaults_ProgramFlavor(0);
    if (!flavor || Defaults_InstallFlavor(*flavor, "", "") != kStatusOk) {
        return Qmkdev_Fail("defaults could not be installed");
    }

    Portfolio* p = nullptr;
    if (Port_Create(&p) != kStatusOk) return Qmkdev_Fail("out of memory");
    const StatusCode read = Port_Read(p, args[0].c_str());
    if (read != kStatusOk) {
        const std::string why = Status_GetText(read);
        (void)Port_Destroy(&p);
        return Qmkdev_Fail("cannot read " + args[0] + ": " + why);
    }
    std::string error;
    const bool printed = Qmkdev_PrintValues(p, static_cast<ReportType>(type), &error);
    (void)Port_Destroy(&p);
    if (!printed) return Qmkdev_Fail(error);
    return std::fflush(stdout) == 0 ? 0 : Qmkdev_Fail("cannot write standard output");
}

const QmkdevRegistrar kRegistrar("value", kUsage, ValueCommand);

}  // namespace
