// qmkdev defaults: the valuation programs' built-in settings from the shell.
#include <cstdio>
#include <string>

#include "engine/product_defaults.h"
#include "engine/product_options.h"
#include "engine/settings_migration.h"
#include "foundation/settings.h"
#include "tools/qmkdev/command.h"

namespace {

constexpr const char* kUsage =
    "  defaults dump CODE SHORTNAME VERSION   the main layer after the installer of the program\n"
    "                                          with product code CODE (footer names SHORTNAME,\n"
    "                                          VERSION), as INI text\n"
    "  defaults layouts CODE                  the report layouts a user of that program can pick\n"
    "  defaults migrate CODE FILE             the user file FILE after the migration, as saved\n";

// True only when the whole text was taken and the flush succeeded; the flush brings out an error
// that buffering would hold back until exit. An empty text passes.
bool Write(const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
           std::fflush(stdout) == 0;
}

// Fresh layers with the program's defaults.
int Build(const std::string& code_text, const char* short_name, const char* version) {
    long code = 0;
    // The limit refuses outsized numbers before the cast to int below; -1000 and 1000 themselves
    // pass.
    if (!Qmkdev_ParseLong(code_text, &code) || code < -1000 || code > 1000) {
        return Qmkdev_Fail("not a product code: " + code_text);
    }
    // Old layers go first, so that nothing set earlier shows up among the defaults.
    Setting_FreeAll();
    if (Setting_Create() != 1) return Qmkdev_Fail("out of memory");
    const auto flavor = Defaults_ProgramFlavor(static_cast<int>(code));
    // A code without a flavor is no error: the fresh layers simply stay without a program's
    // defaults. Only a failed installation stops the command.
    if (flavor && Defaults_InstallFlavor(*flavor, short_name, version) != kStatusOk) {
        return Qmkdev_Fail("defaults could not be installed");
    }
    return 0;
}

int Dump(const QmkdevArgs& args) {
    if (args.size() != 4) return Qmkdev_Fail("usage: defaults dump CODE SHORTNAME VERSION");
    // Build has already written its message, so only the exit code is passed on.
    if (Build(args[1], args[2].c_str(), args[3].c_str()) != 0) return 1;
    return Write(Defaults_DumpMainLayer()) ? 0 : Qmkdev_Fail("cannot write standard output");
}

int Layouts(const QmkdevArgs& args) {
    if (args.size() != 2) return Qmkdev_Fail("usage: defaults layouts CODE");
    if (Build(args[1], "", "") != 0) return 1;
    std::string out;
    // The names are gathered into one text first, so a single Write covers the whole list and its
    // error check.
    for (const std::string& name : Opt_ListReportDrivers()) out += name + "\n";
    return Write(out) ? 0 : Qmkdev_Fail("cannot write standard output");
}

int Migrate(const QmkdevArgs& args) {
    if (args.size() != 3) return Qmkdev_Fail("usage: defaults migrate CODE FILE");
    if (Build(args[1], "", "") != 0) return 1;
    // The user file is loaded after Build, which frees all layers and would drop it, and before
    // the migration, which works on what is loaded.
    if (Setting_LoadUser(args[2].c_str()) != 1) return Qmkdev_Fail("cannot read " + args[2]);
    if (Defaults_Migrate() != kStatusOk) return Qmkdev_Fail("migration failed");
    // The lock is a local, so it is held until the layer has been formatted and written by the
    // return expression.
    auto lock = Setting_Lock();
    return Write(Pref_Format(Setting_GetLayer(SettingLayer::kUser)))
               ? 0
               : Qmkdev_Fail("cannot write standard output");
}

// The test for an empty list comes before args[0] is read; no word or an unknown one gives the
// full usage.
int Defaults(const QmkdevArgs& args) {
    if (!args.empty() && args[0] == "dump") return Dump(args);
    if (!args.empty() && args[0] == "layouts") return Layouts(args);
    if (!args.empty() && args[0] == "migrate") return Migrate(args);
    return Qmkdev_Fail(std::string("usage:\n") + kUsage);
}

const QmkdevRegistrar registrar("defaults", kUsage, Defaults);

}  // namespace
