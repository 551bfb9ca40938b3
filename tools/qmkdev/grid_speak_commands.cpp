// qmkdev grid speak: what the portfolio grid would read aloud for a row, under the estate
// defaults (nothing printed when it would stay silent).
#include <cstdio>
#include <string>

#include "engine/product_defaults.h"
#include "foundation/settings.h"
#include "tools/qmkdev/command.h"
#include "valuation/core/read_aloud.h"

// Turns a row's identifier and shares into the text to be read aloud. Settings are rebuilt from
// the estate defaults before the text is asked for, so settings left from earlier do not count.
// Empty text prints no line and still succeeds.
int GridSpeakCommand(const QmkdevArgs& args) {
    static const char kUsage[] =
        "  grid speak IDENTIFIER SHARES [--field NAME] [--column C]   the row read aloud\n";
    if (args.size() < 3) return Qmkdev_Fail(kUsage);
    std::string field = kReadIdentifierAndShares;
    long column = 0;
    // Options start after the subcommand word, identifier and shares. In "speak ABC 100 --column
    // 2" the option is at 3 and its value at 4; an option at the very end has no value and gets
    // the usage text.
    for (size_t i = 3; i < args.size(); ++i) {
        const bool has_value = i + 1 < args.size();
        if (args[i] == "--field" && has_value) {
            field = args[++i];
        } else if (args[i] == "--column" && has_value) {
            if (!Qmkdev_ParseLong(args[++i], &column)) return Qmkdev_Fail(kUsage);
        } else {
            return Qmkdev_Fail(kUsage);
        }
    }
    Setting_FreeAll();
    if (Setting_Create() != 1) return Qmkdev_Fail("out of memory");
    const auto flavor = Defaults_ProgramFlavor(0);
    if (!flavor || Defaults_InstallFlavor(*flavor, "", "") != 0)
        return Qmkdev_Fail("defaults could not be installed");
    const std::string text = ReadAloud_Text(args[1], args[2], field, static_cast<int>(column));
    if (!text.empty()) std::printf("%s\n", text.c_str());
    return std::fflush(stdout) == 0 ? 0 : Qmkdev_Fail("cannot write standard output");
}
