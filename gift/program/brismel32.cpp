// brismel32: the gift-valuation program, run under the crash guard as tolvane32 is.
#include "framework/crash_report.h"
#include "gift/tv_app_gift.h"
#include "platform/ui/app.h"

int main(int argc, char** argv) {
    if (CrashReport_IsRequested(argc, argv)) return CrashReport_Run(argc, argv);
    (void)CrashReport_InstallGuard();
    plat::Application app(argc, argv);
    CTvAppGift brismel;
    return brismel.Run(app);
}
