/*
 * Runs a small blocking server on a thread of its own, whose every wait for input also watches a
 * wake pipe. The constructor opens the pipe and the listening socket, then starts the thread.
 * Serve takes one client and loops: read a frame, record its body, parse it, collect the replies
 * of Train_Reply, let the script alter them, write them out framed. The test's thread shares only
 * the recorded bodies, under a mutex, and an atomic count.
 */
#include "engine/tests/peers/train_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "comm/frame.h"
#include "comm/mesg.h"
#include "engine/train.h"

namespace qmk_test {

namespace {

constexpr int kWaitMs = 10000;

// Waits for fd or the wake pipe; true when fd is readable.
bool WaitReadable(int fd, int wake_fd) {
    // The wake pipe wins over fd when both are ready. Its byte is never read, so once woken every
    // later wait fails too.
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    const int n = poll(fds, 2, kWaitMs);
    return n > 0 && (fds[1].revents & POLLIN) == 0 && (fds[0].revents & (POLLIN | POLLHUP)) != 0;
}

// Reads exactly count bytes; false at the end of the stream, an error or a time-out.
bool ReadAll(int fd, int wake_fd, uint8_t* buf, size_t count) {
    size_t done = 0;
    while (done < count) {
        if (!WaitReadable(fd, wake_fd)) return false;
        const ssize_t n = read(fd, buf + done, count - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* buf, size_t count) {
    size_t done = 0;
    while (done < count) {
        // MSG_NOSIGNAL turns a write to a client that has gone into an error; a SIGPIPE would by
        // default end the whole test process.
        const ssize_t n = send(fd, buf + done, count - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Each early return leaves port_ empty and no thread running; the destructor copes with whatever
// was opened.
TrainPeer::TrainPeer(Mode mode, Script script) : mode_(mode), script_(std::move(script)) {
    if (pipe(wake_fd_) != 0) return;
    listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listen_fd_ < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    addr.sin_port = 0;
    socklen_t length = sizeof addr;
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listen_fd_, 1) != 0 ||
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        return;
    }
    port_ = std::to_string(ntohs(addr.sin_port));
    thread_ = std::thread([this] { Serve(); });
}

// The thread must be woken and joined before the descriptors close, since it still polls them.
TrainPeer::~TrainPeer() {
    if (wake_fd_[1] >= 0) (void)!write(wake_fd_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) close(listen_fd_);
    for (int fd : wake_fd_) {
        if (fd >= 0) close(fd);
    }
}

void TrainPeer::Serve() {
    if (!WaitReadable(listen_fd_, wake_fd_[0])) return;
    const int fd = accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) return;
    for (;;) {
        uint8_t head[kFrameHeadSize];
        if (!ReadAll(fd, wake_fd_[0], head, sizeof head) || head[0] != 0) break;
        // The length is big-endian: head bytes 0, 1, 44 give 1 * 256 + 44 = 300 body bytes.
        std::vector<uint8_t> body(static_cast<size_t>(head[1] << 8 | head[2]));
        if (!ReadAll(fd, wake_fd_[0], body.data(), body.size())) break;
        {
            std::lock_guard<std::mutex> lock(recorded_mutex_);
            recorded_.push_back(body);
        }
        // Counted after recording, so a test that sees n requests finds at least n bodies stored.
        ++requests_;
        if (mode_ == Mode::kCloseAfterFirst) break;
        if (mode_ == Mode::kSilent) continue;
        Mesg* raw = nullptr;
        if (Mesg_CreateFromBuffer(&raw, body.data(), static_cast<uint32_t>(body.size())) == 0) {
            break;
        }
        MesgPtr request(raw);
        std::vector<MesgPtr> replies;
        if (Train_Reply(request.get(), &replies) != 0) break;
        if (script_ && !script_(*request, &replies)) break;
        bool sent = true;
        for (const MesgPtr& reply : replies) {
            const uint8_t* bytes = nullptr;
            uint32_t size = 0;
            (void)Mesg_GetBuffer(reply.get(), &bytes, &size);
            uint8_t reply_head[kFrameHeadSize];
            Frame_PutHead(reply_head, static_cast<uint16_t>(size));
            // After the first failed write the && chain skips all remaining replies.
            sent = sent && WriteAll(fd, reply_head, sizeof reply_head) && WriteAll(fd, bytes, size);
        }
        if (!sent) break;
    }
    close(fd);
}

TrainPeer::Script TrainPeer::AcceptLogOn(Script then) {
    return [then](const Mesg& request, std::vector<MesgPtr>* replies) {
        uint16_t type = 0;
        if (Mesg_GetShort(&request, MESG_TAG_TYPE, &type) == 1 && type == MESG_TYPE_LOGON) {
            Mesg* raw = nullptr;
            if (Mesg_Create(&raw) == 0) return false;
            MesgPtr ok(raw);
            (void)Mesg_PutShort(raw, MESG_TAG_TYPE, MESG_TYPE_LOGON);
            (void)Mesg_PutString(raw, MESG_TAG_TEXT, "OK");
            replies->push_back(std::move(ok));
            return true;
        }
        return then ? then(request, replies) : true;
    };
}

std::vector<MesgPtr> TrainPeer::recorded() const {
    std::lock_guard<std::mutex> lock(recorded_mutex_);
    std::vector<MesgPtr> copies;
    for (const std::vector<uint8_t>& body : recorded_) {
        Mesg* raw = nullptr;
        // A body that does not parse is left out, so the result can be shorter than requests().
        if (Mesg_CreateFromBuffer(&raw, body.data(), static_cast<uint32_t>(body.size())) != 0) {
            copies.emplace_back(raw);
        }
    }
    return copies;
}

}  // namespace qmk_test
