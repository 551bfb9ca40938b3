// A second process for tests: started with an argument vector, talked to through its standard
// input and output, stopped by its pid. Every wait has a time-out, so a test never hangs.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qmk_test {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();  // kills (SIGKILL) and reaps the child when it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (searched in PATH) with pipes on its standard input and output; false
    // (and a test failure) when it cannot be started.
    bool Start(const std::vector<std::string>& argv);

    // The next line of its output without the newline; empty when none came within timeout_ms
    // or the output ended.
    std::string ReadLine(int timeout_ms);

    // Closes its standard input (the usual "you may end now" signal).
    void CloseInput();

    // Its exit code, or -1 when it did not end within timeout_ms (it is then killed).
    int Wait(int timeout_ms);

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string pending_;
};

}  // namespace qmk_test
