// qmkdev doc: the valuation document's rules on a portfolio file under the estate defaults.
#include <cstdio>
#include <string>

#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "tools/qmkdev/command.h"
#include "valuation/core/default_name.h"
#include "valuation/core/input_check.h"

namespace {

constexpr char kUsage[] =
    "  doc filename FILE [--set SECTION/KEY=VALUE]...   the name a first save proposes\n"
    "  doc check FILE [--set SECTION/KEY=VALUE]...      the input check's failure list, raw\n";

}  // namespace

// It stands outside the unnamed namespace because other command groups call it too.
// "Input/Portfolio Maximum=50" has its slash at 5 and its equals sign at 23, which gives section
// "Input", the 17 characters "Portfolio Maximum" as key, and value "50".
bool Qmkdev_ApplySetting(const std::string& text) {
    const size_t slash = text.find('/');
    // The search starts at the slash, so an equals sign in the section is not taken for the
    // separator. Later ones stay in the value: "A/B=c=d" sets "c=d".
    const size_t equals = text.find('=', slash == std::string::npos ? 0 : slash);
    if (slash == std::string::npos || equals == std::string::npos) return false;
    const std::string section = text.substr(0, slash);
    const std::string key = text.substr(slash + 1, equals - slash - 1);
    // A setting that is not stored also gives false, and callers report it like a malformed text.
    return Setting_SetString(section.c_str(), key.c_str(), text.substr(equals + 1).c_str()) == 1;
}

namespace {

int DocCommand(const QmkdevArgs& args) {
    // The count is tested first, so args[0] and the file name in args[1] exist from here on.
    if (args.size() < 2 || (args[0] != "filename" && args[0] != "check"))
        return Qmkdev_Fail(kUsage);
    Setting_FreeAll();
    if (Setting_Create() != 1) return Qmkdev_Fail("out of memory");
    const auto flavor = Defaults_ProgramFlavor(0);
    if (!flavor || Defaults_InstallFlavor(*flavor, "", "") != kStatusOk)
        return Qmkdev_Fail("defaults could not be installed");
    // Options come in pairs, hence the step of two; a "--set" without its value ends in the usage.
    // They are applied after the defaults, so they override them, and before the file is read, so
    // the reading sees them too.
    for (size_t i = 2; i < args.size(); i += 2) {
        if (args[i] != "--set" || i + 1 >= args.size()) return Qmkdev_Fail(kUsage);
        if (!Qmkdev_ApplySetting(args[i + 1]))
            return Qmkdev_Fail("not SECTION/KEY=VALUE: " + args[i + 1]);
    }
    PortfolioPtr portfolio;
    {
        Portfolio* p = nullptr;
        if (Port_Create(&p) != kStatusOk) return Qmkdev_Fail("out of memory");
        // From here the smart pointer owns the portfolio, so the early returns below release it.
        portfolio.reset(p);
    }
    const StatusCode read = Port_Read(portfolio.get(), args[1].c_str());
    if (read != kStatusOk)
        return Qmkdev_Fail("cannot read " + args[1] + ": " + Status_GetText(read));
    if (args[0] == "filename") {
        std::printf("%s\n", Valuation_DefaultFileName(portfolio.get()).c_str());
    } else {
        // Byte for byte: the bullets and CR LF pairs as the message box gets them.
        const std::string list = CheckInput(InputCheck_FromPortfolio(portfolio.get()));
        // Written by length and without an added newline, so the output is exactly the list, and
        // an empty list prints nothing.
        std::fwrite(list.data(), 1, list.size(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : Qmkdev_Fail("cannot write standard output");
}

const QmkdevRegistrar kRegistrar("doc", kUsage, DocCommand);

}  // namespace
