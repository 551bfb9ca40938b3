// tolvane32: the estate-valuation program, run under the crash guard (a crash writes the stack
// into the debug log and restarts the program as its own crash reporter).
#include "framework/crash_report.h"
#include "platform/ui/app.h"
#include "valuation/tv_app.h"

int main(int argc, char** argv) {
    if (CrashReport_IsRequested(argc, argv)) return CrashReport_Run(argc, argv);
    (void)CrashReport_InstallGuard();
    plat::Application app(argc, argv);
    CTvApp tolvane;
    return tolvane.Run(app);
}
