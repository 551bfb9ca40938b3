#include "framework/crash_report.h"

#include "foundation/log.h"
#include "foundation/settings.h"
#include "framework/clipboard_text.h"
#include "framework/maker_support.h"
#include "platform/core/crash_guard.h"
#include "platform/ui/app.h"

#include <algorithm>
#include <csignal>
#include <cstring>

namespace {

std::string SupportAddress() {
    const char* mail = Setting_GetString("Support", "Mail");
    return mail && *mail ? mail : kSupportMail;
}

}  // namespace

std::string CrashReport_Text(const char* address) {
    return std::string(
               "This QMK Office program has crashed.\r\rThe debug log filename has been added to "
               "your clipboard. Please attach the file to an e-mail to ") +
           (address && *address ? address : kSupportMail) +
           ".\r\rThank you very much, and we apologize for the inconvenience.";
}

std::vector<std::string> CrashReport_Arguments(const std::string& log, const std::string& address) {
    return {"crash-reporter", kCrashReportWord, log, address};
}

bool CrashReport_IsRequested(int argc, char** argv) {
    return argc >= 2 && std::strcmp(argv[1], kCrashReportWord) == 0;
}

bool CrashReport_InstallGuard() {
    const std::string log = Log_GetFileName();
    return plat::CrashGuard_Install(log, CrashReport_Arguments(log, kSupportMail));
}

void CrashReport_UseSettings() {
    plat::CrashGuard_SetReporter(CrashReport_Arguments(Log_GetFileName(), SupportAddress()));
}

int CrashReport_Show(const char* log, const char* address) {
    (void)Clipboard_SetText(log);
    std::string text = CrashReport_Text(address);
    std::replace(text.begin(), text.end(), '\r', '\n');
    (void)plat::SystemMessageBox("Fatal Error", text, plat::MB_OK | plat::MB_ICONERROR);
    return -1;
}

int CrashReport_Run(int argc, char** argv) {
    // The crashed process may have left signals blocked; the reporter starts clean.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const char* log = argc > 2 ? argv[2] : "";
    const char* address = argc > 3 ? argv[3] : kSupportMail;
    plat::Application app(argc, argv);
    return CrashReport_Show(log, address);
}
