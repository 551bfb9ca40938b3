// What a framework program does when it crashes: the crash guard (platform/core/crash_guard.h)
// writes the stack into the debug log and starts the program again as its own crash reporter,
// which shows the "Fatal Error" box with the support address, puts the debug log's file name
// on the clipboard and ends with -1 (255). The support address is the setting "Support"/"Mail"
// (kSupportMail when empty); the running program hands it over once its settings are read.
#pragma once

#include <string>
#include <vector>

// The word that makes a program its crash reporter: PROGRAM --crash-report LOG ADDRESS.
inline constexpr char kCrashReportWord[] = "--crash-report";

// The box's message for a support address (the line breaks are '\r').
std::string CrashReport_Text(const char* address);

// The reporter's argument vector for the running program.
std::vector<std::string> CrashReport_Arguments(const std::string& log, const std::string& address);

// True when the command line asks for the reporter.
bool CrashReport_IsRequested(int argc, char** argv);

// Installs the guard over the debug log with the default support address; false when it could
// not be installed (the program runs on without it).
bool CrashReport_InstallGuard();

// Hands the guard the support address of the settings (after the settings are read).
void CrashReport_UseSettings();

// The reporter (argv as CrashReport_Arguments made it): runs its own application object,
// shows the box, puts the log's name on the clipboard; -1. Headless it tells instead
// (CrashReport_Tell).
int CrashReport_Run(int argc, char** argv);

// The reporter without anyone to answer a box (no display, or the offscreen platform): the
// box's caption and text and the log's name on standard error, the text in the debug log; -1.
int CrashReport_Tell(const char* log, const char* address);

// The reporter's box and clipboard, inside an existing application object; -1.
int CrashReport_Show(const char* log, const char* address);
