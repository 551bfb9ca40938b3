#include "platform/core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

namespace {

constexpr int kNameAttempts = 100;
// Links followed one by one before giving up, as the kernel does.
constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string RandomSuffix() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 gen{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
    std::string suffix(8, 'x');
    for (char& c : suffix) c = kLetters[pick(gen)];
    return suffix;
}

// Makes the rename itself durable; a folder that cannot be synced costs durability only.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Whether each link from path on to the file it names belongs to the saving user or to the owner
// of the folder holding it; the first that does not goes to *refused.
bool LinksOwned(const std::string& path, std::string* refused) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat link {};
        if (lstat(current.c_str(), &link) != 0) return false;
        if (!S_ISLNK(link.st_mode)) return true;
        struct stat folder {};
        if (stat(FolderOf(current).c_str(), &folder) != 0) return false;
        if (link.st_uid != geteuid() && link.st_uid != folder.st_uid) {
            *refused = current;
            errno = EPERM;
            return false;
        }
        char target[PATH_MAX];
        const ssize_t n = readlink(current.c_str(), target, sizeof target);
        if (n < 0) return false;
        if (n == static_cast<ssize_t>(sizeof target)) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string next(target, static_cast<size_t>(n));
        current = next.front() == '/' ? next : FolderOf(current) + "/" + next;
    }
    errno = ELOOP;
    return false;
}

}  // namespace

namespace plat {

AtomicFile::~AtomicFile() {
    Discard();
}

bool AtomicFile::Open(const std::string& path, mode_t new_file_mode) {
    Discard();
    error_ = 0;
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    target_ = path;
    refused_link_.clear();
    struct stat old {};
    bool exists = false;
    if (lstat(path.c_str(), &old) == 0) {
        if (S_ISLNK(old.st_mode)) {
            // Replace the file the link names, not the link: users link settings into place.
            if (link_rule_ == LinkRule::kOwnedLinks && !LinksOwned(path, &refused_link_))
                return false;
            char resolved[PATH_MAX];
            if (!realpath(path.c_str(), resolved)) return false;
            target_ = resolved;
            if (stat(resolved, &old) != 0) return false;
        }
        if (S_ISDIR(old.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (!S_ISREG(old.st_mode)) {
            errno = EINVAL;
            return false;
        }
        exists = true;
    } else if (errno != ENOENT) {
        return false;
    }

    const std::string folder = FolderOf(target_);
    const size_t slash = target_.rfind('/');
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string candidate = folder + "/." + base + ".tmp-" + RandomSuffix();
        // O_EXCL|O_NOFOLLOW: never write through a name someone else planted.
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            exists ? 0600 : new_file_mode);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = candidate;
            break;
        }
        if (errno != EEXIST) return false;
    }
    if (fd_ < 0) {
        errno = EEXIST;
        return false;
    }
    if (exists) {
        // Keep who may read the old file; only root may give it away to its old owner.
        if (fchown(fd_, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int ignored = fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
        }
        if (fchmod(fd_, old.st_mode & 07777) != 0) {
            const int err = errno;
            Discard();
            errno = err;
            return false;
        }
    }
    return true;
}

bool AtomicFile::Write(std::string_view bytes) {
    if (fd_ < 0) {
        errno = error_ ? error_ : EBADF;
        return false;
    }
    if (error_) {
        errno = error_;
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t n = write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool AtomicFile::Commit() {
    if (fd_ < 0) {
        errno = error_ ? error_ : EBADF;
        return false;
    }
    int err = error_;
    if (!err && fsync(fd_) != 0) err = errno;
    if (close(fd_) != 0 && !err) err = errno;
    fd_ = -1;
    if (!err && rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
    if (err) {
        unlink(temp_.c_str());
        temp_.clear();
        error_ = err;
        errno = err;
        return false;
    }
    temp_.clear();
    SyncFolder(FolderOf(target_));
    return true;
}

void AtomicFile::Discard() {
    const int saved = errno;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
    errno = saved;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, mode_t new_file_mode) {
    AtomicFile file;
    return file.Open(path, new_file_mode) && file.Write(bytes) && file.Commit();
}

}  // namespace plat
