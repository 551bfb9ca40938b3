// qmkdev vendor: runs the vendor exchange as tolvane32 does for its vendor words, headless.
#include <cstdio>
#include <ctime>
#include <string>

#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "testsupport/clock_override.h"
#include "tools/qmkdev/command.h"
#include "valuation/core/program_identity.h"
#include "valuation/core/vendor_args.h"

namespace {

constexpr char kUsage[] =
    "  vendor [--training] [--today YYYY-MM-DD] --folder DIR --program-folder DIR\n"
    "       [--settings INI] WORD ARGS...   the vendor exchange of WORD ARGS (portfolios in\n"
    "        DIR): PORTFOLIO and STATUS lines, the status's low 8 bits as exit code\n";

// The tool's own options, followed by the vendor's command line as VendorArgs_Take collects it.
struct Options {
    bool training = false;
    DateSerial today = 0;
    std::string folder;
    std::string program_folder;
    std::string settings;
    VendorArgs vendor;
};

// Folder settings take only absolute folders.
std::string Absolute(const std::string& folder) {
    const char* full = Path_GetFullPath(folder.c_str());
    // A path that cannot be resolved becomes empty, which Parse then treats like a missing folder
    // and answers with the usage.
    return full ? full : "";
}

// Reads the tool's options up to the first word it does not know and gives that word and all after
// it to the vendor parser. Options of the tool must therefore stand before the vendor word.
bool Parse(const QmkdevArgs& args, Options* o, std::string* error) {
    // Declared outside the loops because the second one goes on where the first stopped.
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--training") {
            o->training = true;
        } else if (a == "--today" && has_value) {
            o->today = Date_Parse(args[++i].c_str(), kDateYyyyMmDdAny);
            if (o->today == 0) {
                *error = "not a date: " + args[i];
                return false;
            }
        } else if (a == "--folder" && has_value) {
            o->folder = Absolute(args[++i]);
        } else if (a == "--program-folder" && has_value) {
            o->program_folder = Absolute(args[++i]);
        } else if (a == "--settings" && has_value) {
            o->settings = args[++i];
        } else {
            // Also reached by an option whose value is missing; it then goes to the vendor parser
            // as a word.
            break;
        }
    }
    // The rest is the vendor's command line, word by word as the program takes it.
    for (; i < args.size(); ++i) {
        if (!VendorArgs_Take(&o->vendor, args[i])) {
            *error = "not a vendor word or argument: " + args[i];
            return false;
        }
    }
    // Both folders and a vendor word are required; this is checked last because they may come in
    // any order among the options.
    if (o->folder.empty() || o->program_folder.empty() || o->vendor.vendor == kVendorNone) {
        *error = kUsage;
        return false;
    }
    return true;
}

// Noon UTC of the day, as the clock's "now".
std::time_t NoonOf(DateSerial day) {
    const DateParts epoch{1, 1, 1970};
    // Days since 1 January 1970 times 86400 seconds, plus half a day. For 2 January 1970 that is
    // 86400 + 43200 = 129600. The cast comes before the multiplication, so the product is computed
    // as time_t.
    return static_cast<std::time_t>(day - Date_FromParts(&epoch)) * 86400 + 12 * 3600;
}

int VendorCommand(const QmkdevArgs& args) {
    Options o;
    std::string error;
    if (!Parse(args, &o, &error)) return Qmkdev_Fail(error);
    // Set before the identity, settings and exchange are run, so they all see the same day.
    // Without --today the clock is left alone.
    if (o.today != 0) qmk_test::SetClock(NoonOf(o.today));

    // The estate program's identity on the given program folder, its defaults, then the user's.
    Appl_SetProgramFolder(o.program_folder.c_str());
    const ProgramIdentity& estate = ProgramIdentity_Estate();
    (void)ProgramIdentity_Register(estate);
    Setting_FreeAll();
    // Stops at the first step that fails; the defaults function is checked for null before it is
    // called, and a negative result means failure.
    if (Setting_Create() != 1 || !estate.defaults || estate.defaults() < 0)
        return Qmkdev_Fail("defaults could not be installed");
    // Loaded after the defaults, so that the user's values are laid over them.
    if (!o.settings.empty() && Setting_LoadUser(o.settings.c_str()) != 1)
        return Qmkdev_Fail("cannot read " + o.settings);
    // This and the folder below are set after the user's file, so the command line wins over what
    // that file says.
    if (o.training) Setting_SetString("Input", "Portfolio Kind", "training");
    Setting_SetString("File", "Path", o.folder.c_str());

    // The exchange reports failure through the result, not by ending the command, so the lines
    // below are printed in either case.
    const VendorRunResult result = VendorArgs_Run(o.vendor, Appl_GetProgramFolder());
    if (!result.portfolio.empty()) std::printf("PORTFOLIO\t%s\n", result.portfolio.c_str());
    if (!result.note.empty()) std::printf("NOTE\t%s\n", result.note.c_str());
    std::printf("STATUS\t%d\t%s\n", result.status, result.text.c_str());
    // Flushed before the error line goes to standard error, so the result is already out when both
    // streams share one terminal.
    if (std::fflush(stdout) != 0) return Qmkdev_Fail("cannot write standard output");
    if (result.status != 0) std::fprintf(stderr, "qmkdev: %s\n", result.text.c_str());
    // Only the low 8 bits are kept, as an exit code has no room for more: 258 gives 2 and -1 gives
    // 255. The STATUS line carries the full number.
    return result.status & 0xFF;
}

const QmkdevRegistrar kRegistrar("vendor", kUsage, VendorCommand);

}  // namespace
