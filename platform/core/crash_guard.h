// The crash guard: a handler of the fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, on
// any thread) that writes the call stack into a log file and then replaces the crashed process
// with a crash reporter (execve of the running program with the reporter's arguments). Only
// async-signal-safe calls run in the handler: everything it needs (the log's descriptor, the
// argument vector, a first backtrace) is prepared when the guard is installed. When the
// reporter cannot be started the process ends with 255 (-1).
#pragma once

#include <string>
#include <vector>

namespace plat {

// Installs the guard: the stack goes to log_path (appended, created with mode 0600), then the
// running program (/proc/self/exe) starts with reporter as its argument vector (reporter[0]
// is its name). False when the log cannot be opened or a handler cannot be installed; the
// guard then stays as it was.
bool CrashGuard_Install(const std::string& log_path, const std::vector<std::string>& reporter);

// Replaces the reporter's argument vector (the old one is kept alive for a handler that may be
// running). Nothing before CrashGuard_Install.
void CrashGuard_SetReporter(const std::vector<std::string>& reporter);

// True while the guard is installed.
bool CrashGuard_Installed();

}  // namespace plat
