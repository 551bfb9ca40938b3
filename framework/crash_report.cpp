/*
 * Prepares a crash guard in the running program and, in the process started after a crash, reports
 * to the user. CrashReport_InstallGuard registers the reporter's arguments with the default
 * address, and CrashReport_UseSettings later replaces them with the configured one. In the
 * reporter, CrashReport_Run reads those arguments by position and picks the message box or, where
 * no one can answer it, standard error and the log.
 */
#include "framework/crash_report.h"

#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "framework/clipboard_text.h"
#include "framework/maker_support.h"
#include "platform/core/crash_guard.h"
#include "platform/ui/app.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string SupportAddress() {
    const char* mail = Setting_GetString("Support", "Mail");
    return mail && *mail ? mail : kSupportMail;
}

// No one could answer a box: no display to show it on, or the offscreen platform (a headless
// run, such as a vendor exchange started by another program).
bool NoOneToAnswer() {
    // A platform named here decides alone, and the display variables are not looked at. Only the
    // start of the name is compared, so "offscreen" followed by options matches as well.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) {
        const std::string name(platform);
        return name.rfind("offscreen", 0) == 0 || name.rfind("minimal", 0) == 0;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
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
    // The order is fixed by the readers: CrashReport_IsRequested looks for the word at argv[1],
    // and CrashReport_Run takes the log from argv[2] and the address from argv[3]. The first entry
    // fills the program name's place.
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

int CrashReport_Tell(const char* log, const char* address) {
    // One line per paragraph of the box.
    const std::string text = Str_ReplaceAll(CrashReport_Text(address).c_str(), "\r\r", "\n");
    const std::string log_name = log && *log ? log : "";
    std::fprintf(stderr, "Fatal Error\n%s\nDebug log: %s\n", text.c_str(), log_name.c_str());
    std::fflush(stderr);
    if (!log_name.empty()) {
        // This is a new process, so the log file must be named again before writing to it.
        Log_SetFile(log_name.c_str());
        Log_SetLevel(3);
        std::string line = CrashReport_Text(address);
        // Line breaks become blanks to keep the report on one log line.
        std::replace(line.begin(), line.end(), '\r', ' ');
        Log_Write(3, "CRASH REPORT: Fatal Error: %s", line.c_str());
    }
    return -1;
}

int CrashReport_Run(int argc, char** argv) {
    // The crashed process may have left signals blocked; the reporter starts clean.
    sigset_t none;
    sigemptyset(&none);
    // A signal mask survives both fork and exec, so it has to be cleared explicitly.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const char* log = argc > 2 ? argv[2] : "";
    const char* address = argc > 3 ? argv[3] : kSupportMail;
    // Must come before the application object is made, since Qt ends the process when it cannot
    // open a display.
    if (NoOneToAnswer()) return CrashReport_Tell(log, address);
    plat::Application app(argc, argv);
    return CrashReport_Show(log, address);
}
