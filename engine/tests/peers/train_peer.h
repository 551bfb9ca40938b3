// A message-server stand-in on loopback that answers every request frame with the Training
// Mode simulator's replies, so a test can run the engine over a real connection and compare
// with the simulator itself. It serves one connection on 127.0.0.1 (a free port) in a thread
// of the test and ends with the connection, after 10 s without a client, or when destroyed.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/exchange.h"

namespace qmk_test {

class TrainPeer {
public:
    enum class Mode {
        kAnswer,           // answers every request
        kCloseAfterFirst,  // reads one request, answers nothing and closes
        kSilent,           // reads requests and never answers
    };

    // Called in the peer's thread for each request with the simulator's replies, which it may
    // change, drop or add to; false closes the connection without sending them.
    using Script = std::function<bool(const Mesg& request, std::vector<MesgPtr>* replies)>;

    explicit TrainPeer(Mode mode = Mode::kAnswer, Script script = nullptr);
    ~TrainPeer();
    TrainPeer(const TrainPeer&) = delete;
    TrainPeer& operator=(const TrainPeer&) = delete;

    // A script that answers the log-on with "OK" (the simulator has no log-on), then calls then
    // (when given) for the other requests.
    static Script AcceptLogOn(Script then = nullptr);

    // The port as text; empty when the peer could not listen.
    const std::string& port() const { return port_; }
    // The number of request frames read so far.
    int requests() const { return requests_.load(); }
    // Copies of the request messages read so far, in order.
    std::vector<MesgPtr> recorded() const;

private:
    void Serve();

    Mode mode_;
    Script script_;
    mutable std::mutex recorded_mutex_;
    std::vector<std::vector<uint8_t>> recorded_;
    int listen_fd_ = -1;
    int wake_fd_[2] = {-1, -1};
    std::string port_;
    std::atomic<int> requests_{0};
    std::thread thread_;
};

}  // namespace qmk_test
