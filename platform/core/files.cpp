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

namespace {

// Opens of a lock file that another process removed in between.
constexpr int kLockOpenAttempts = 5;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Who may open the lock file: its owner, and the folder's group where that group may write the
// folder anyway. Nobody else: whoever may open it may hold the lock and block every save.
struct LockAccess {
    mode_t mode = S_IRUSR | S_IWUSR;
    gid_t group = static_cast<gid_t>(-1);  // the folder's group when it shares the file
};

LockAccess AccessFor(const std::string& path, LockShare share) {
    LockAccess access;
    struct stat folder {};
    if (share == LockShare::kFolderGroup && stat(FolderOf(path).c_str(), &folder) == 0 &&
        (folder.st_mode & S_IWGRP)) {
        access.mode |= S_IRGRP | S_IWGRP;
        access.group = folder.st_gid;
    }
    return access;
}

// Gives a lock file this call created the folder's group and the mode; group access only where
// the file really is the folder's group (a group we may not give it keeps it private).
void SetAccess(int fd, const LockAccess& access) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return;
    mode_t mode = access.mode;
    if (access.group != static_cast<gid_t>(-1) && st.st_gid != access.group &&
        fchown(fd, static_cast<uid_t>(-1), access.group) != 0)
        mode &= ~static_cast<mode_t>(S_IRWXG);
    if ((st.st_mode & 07777) != mode) (void)fchmod(fd, mode);
}

// Takes from a lock file this process owns what the access would not give (older builds left
// lock files open to every user); another user's file is left to its owner.
void Narrow(int fd, const LockAccess& access) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid()) return;
    const mode_t mode = st.st_mode & 07777;
    if (mode & ~access.mode) (void)fchmod(fd, mode & access.mode);
}

// Creates the lock file exclusively or opens the one there, never through a link, and only a
// regular file.
int OpenLockFile(const std::string& lock_path, const LockAccess& access) {
    for (int attempt = 0; attempt < kLockOpenAttempts; ++attempt) {
        const int fd =
            open(lock_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                 access.mode);
        if (fd >= 0) {
            SetAccess(fd, access);  // the umask and the creator's group are not the folder's
            return fd;
        }
        if (errno != EEXIST) return -1;
        const int existing = OpenRegular(lock_path, O_RDWR | O_NOFOLLOW);
        if (existing >= 0) {
            Narrow(existing, access);
            return existing;
        }
        if (errno != ENOENT) return -1;
    }
    errno = EAGAIN;
    return -1;
}

}  // namespace

SideLock::SideLock(const std::string& path, LockShare share, int wait_ms)
    : lock_path_(path + ".lock") {
    fd_ = OpenLockFile(lock_path_, AccessFor(path, share));
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        if (LockFile(fd_, LockMode::kExclusive) == 0) {
            locked_ = true;
            return;
        }
        error_ = errno;
        if (errno != EACCES) return;
        if (std::chrono::steady_clock::now() >= end) {
            busy_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

SideLock::~SideLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace plat
