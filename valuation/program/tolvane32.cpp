// tolvane32: the estate-valuation program, run under the crash guard (a crash writes the stack
// into the debug log and restarts the program as its own crash reporter).
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/crash_report.h"
#include "platform/ui/app.h"
#include "valuation/tv_app.h"
#include "valuation/tv_switch.h"

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

int main(int argc, char** argv) {
    if (CrashReport_IsRequested(argc, argv)) return CrashReport_Run(argc, argv);
    (void)CrashReport_InstallGuard();
    // Another program starts the vendor exchange, often where no display exists: it runs
    // without a window on the offscreen platform then.
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM") &&
        CTvSwitch::NamesVendor(words))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application app(argc, argv);
    CTvApp tolvane;
    return tolvane.Run(app);
}
