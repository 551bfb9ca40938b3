// Events dispatched as the main loop dispatches them (not a command's wait) until a condition
// holds, in a bounded number of short rounds: for what reaches the program through its event
// loop, such as a signal's byte on a pipe.
#pragma once

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace plat::test {

inline constexpr int kPumpRounds = 400;

template <class Done>
bool PumpUntil(Done done) {
    for (int round = 0; round < kPumpRounds && !done(); ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

}  // namespace plat::test
