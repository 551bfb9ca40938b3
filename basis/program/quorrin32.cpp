// quorrin32: the cost-basis program, run under the crash guard as tolvane32 is.
#include "basis/tv_app_cost.h"
#include "framework/crash_report.h"
#include "platform/ui/app.h"

int main(int argc, char** argv) {
    if (CrashReport_IsRequested(argc, argv)) return CrashReport_Run(argc, argv);
    (void)CrashReport_InstallGuard();
    plat::Application app(argc, argv);
    CTvAppCost quorrin;
    return quorrin.Run(app);
}
