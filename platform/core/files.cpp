#include "platform/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace plat {
namespace {

// Opens without blocking on a FIFO and refuses anything but a regular file.
int OpenRegular(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = err;
        return -1;
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

}  // namespace

int LockFile(int fd, LockMode mode) {
    struct flock lock {};
    lock.l_type = mode == LockMode::kExclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file, however it grows
    lock.l_pid = 0;  // required by open-file-description locks
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
    if (errno == EAGAIN) errno = EACCES;
    return -1;
}

std::FILE* OpenLockedForRead(const std::string& path, LockMode mode) {
    int fd = -1;
    LockMode taken = mode;
    if (mode == LockMode::kExclusive) {
        fd = OpenRegular(path, O_RDWR);
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY)) {
            fd = OpenRegular(path, O_RDONLY);
            taken = LockMode::kShared;
        }
    } else {
        fd = OpenRegular(path, O_RDONLY);
    }
    if (fd < 0) return nullptr;
    if (LockFile(fd, taken) != 0) {
        const int err = errno;
        close(fd);
        errno = err;
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, "r");
    if (!stream) {
        const int err = errno;
        close(fd);
        errno = err;
    }
    return stream;
}

bool HeldByAnother(const std::string& path, LockMode mode) {
    const int fd = OpenRegular(path, O_RDONLY);
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = mode == LockMode::kExclusive ? F_WRLCK : F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    probe.l_pid = 0;
    const bool held = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(fd);
    return held;
}

SideLock::SideLock(const std::string& path, int permissions, int wait_ms) {
    fd_ = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
               static_cast<mode_t>(permissions));
    if (fd_ < 0) return;
    // The umask may have narrowed what a shared lock file needs.
    (void)fchmod(fd_, static_cast<mode_t>(permissions));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        if (LockFile(fd_, LockMode::kExclusive) == 0) {
            locked_ = true;
            return;
        }
        if (errno != EACCES || std::chrono::steady_clock::now() >= end) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

SideLock::~SideLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace plat
