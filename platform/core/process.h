// Starting other programs: always with an argument vector (posix_spawn), never through a shell,
// so no text handed to a program can change which program runs or add commands.
//
// Started programs read standard input from /dev/null and share our standard output and error.
// Waits pump the user interface through the waiting hook (platform/core/threads.h).
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Splits a command line into words at blanks and tabs; a pair of double quotes groups blanks
// into a word and is removed ("\"/opt/my browser/run\" %1" gives two words). No other shell
// syntax: '$', '`', ';', '|', '\' and the like are ordinary characters. An unclosed quote runs
// to the end of the line.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The path of the executable the name starts: a name holding '/' itself when it is an
// executable file, else the first executable file of that name in $PATH. Empty when none.
std::string FindProgram(const std::string& name);

// Starts argv[0] (searched in $PATH unless it holds a '/') with the argument vector. The child's
// pid, or -1 with errno (ENOENT when the program is not found, EINVAL for an empty vector).
pid_t StartProcess(const std::vector<std::string>& argv);

// Waits up to timeout_ms for the process to end, pumping meanwhile. True with its exit code
// (128 + the signal number when a signal ended it); false when it still runs (the process is
// left running) or is not our child.
bool WaitProcess(pid_t pid, int timeout_ms, int* exit_code);

// Leaves a running child to end on its own: a background thread reaps it, so no zombie stays.
void DetachProcess(pid_t pid);

// Starts argv and waits up to settle_ms: true when it ended with 0 or still runs then (it is
// then detached); false when it could not be started or ended with another code.
bool LaunchProcess(const std::vector<std::string>& argv, int settle_ms);

}  // namespace plat
