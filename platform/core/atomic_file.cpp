#include "platform/core/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/core/files.h"

namespace {

constexpr int kNameAttempts = 100;
constexpr char kTempInfix[] = ".tmp-";
constexpr size_t kSuffixLength = 8;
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
    std::string suffix(kSuffixLength, 'x');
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

// The temporary name's prefix for a target: ".<name>.tmp-".
std::string TempPrefix(const std::string& base) {
    return "." + base + kTempInfix;
}

// A temporary file of this target's name (the prefix and a suffix of our letters).
bool IsTempOf(const char* entry, const std::string& prefix) {
    if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) return false;
    const char* suffix = entry + prefix.size();
    if (std::strlen(suffix) != kSuffixLength) return false;
    for (const char* c = suffix; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))) return false;
    return true;
}

// Removes the temporary files of earlier replacements of this target whose writer is gone: a
// live writer holds its file's lock, so a file whose lock we can take has no writer.
void RemoveStaleTemps(const std::string& folder, const std::string& base) {
    const int dirfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return;
    DIR* dir = fdopendir(dirfd);
    if (!dir) {
        close(dirfd);
        return;
    }
    const std::string prefix = TempPrefix(base);
    std::vector<std::string> stale;
    while (const struct dirent* entry = readdir(dir)) {
        if (IsTempOf(entry->d_name, prefix)) stale.emplace_back(entry->d_name);
    }
    for (const std::string& name : stale) {
        const int fd = openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            plat::LockFile(fd, plat::LockMode::kShared) == 0) {
            (void)unlinkat(dirfd, name.c_str(), 0);
        }
        close(fd);
    }
    closedir(dir);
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

bool IsReadOnlyFile(int dirfd, const char* name, const struct stat& st) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return faccessat(dirfd, name, W_OK, 0) != 0 && errno != ENOENT;
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    return IsReadOnlyFile(AT_FDCWD, path.c_str(), st);
}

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
        if (IsReadOnlyFile(AT_FDCWD, target_.c_str(), old)) {
            errno = EACCES;
            return false;
        }
        exists = true;
    } else if (errno != ENOENT) {
        return false;
    }

    const std::string folder = FolderOf(target_);
    const size_t slash = target_.rfind('/');
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    RemoveStaleTemps(folder, base);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string candidate = folder + "/" + TempPrefix(base) + RandomSuffix();
        // O_EXCL|O_NOFOLLOW: never write through a name someone else planted.
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            exists ? 0600 : new_file_mode);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = candidate;
            // Held until the file is renamed or removed: the mark of a live writer.
            if (LockFile(fd_, LockMode::kExclusive) != 0) {
                const int err = errno;
                Discard();
                errno = err;
                return false;
            }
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
    // Renamed while still open: the writer's lock keeps the file its own up to the rename.
    if (!err && rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
    // The bytes are on disk already: a failing close changes nothing the rename made.
    close(fd_);
    fd_ = -1;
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
