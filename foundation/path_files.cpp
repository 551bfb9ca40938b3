/*
 * Answers questions about files and folders, creates and deletes them, and makes unique names. The
 * query and delete functions normalize the path first, and the kind tests all rest on one stat
 * record per thread, which the next query overwrites. Unique names come from one search that
 * either looks for a free name or creates the file; the temporary variants feed it a template
 * built from the temp folder. Failures are mostly told by 0 or null with the reason in errno, so
 * several steps save errno around cleanup.
 */
#include "foundation/path_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/strings.h"
#include "platform/core/atomic_file.h"
#include "platform/core/files.h"
#include "platform/core/folders.h"

namespace {

std::string Normalized(const char* path) {
    return Str_OrEmpty(Path_Normalize(path));
}

// Deletes name (relative to dirfd) and, for a folder, everything below it, never following a
// symbolic link: links are stat'ed and removed as links, folders are opened with O_NOFOLLOW.
bool DeleteEntry(int dirfd, const char* name, bool force) {
    struct stat st {};
    if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // Anything that is not a folder, links included, goes with a plain unlink. Links skip the
    // read-only test because only the link itself is removed.
    if (!S_ISDIR(st.st_mode)) {
        // Linux lets the folder's owner unlink a read-only file; the check keeps the meaning
        // of "force" that callers expect.
        if (!S_ISLNK(st.st_mode) && plat::IsReadOnlyFile(dirfd, name, st) && !force) {
            errno = EACCES;
            return false;
        }
        return unlinkat(dirfd, name, 0) == 0;
    }
    // Emptying a folder needs read, write and search rights for its owner. With force a 0555
    // folder becomes 0755 first; without it the folder is refused untouched.
    if ((st.st_mode & S_IRWXU) != S_IRWXU) {
        if (!force) {
            errno = EACCES;
            return false;
        }
        if (fchmodat(dirfd, name, (st.st_mode & 07777) | S_IRWXU, 0) != 0) return false;
    }
    const int fd = openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        // fdopendir takes over the descriptor only on success, so it is closed by hand here, with
        // errno kept from close.
        const int err = errno;
        close(fd);
        errno = err;
        return false;
    }
    // The names are collected before anything is deleted, because removing entries during readdir
    // leaves it unspecified which ones it still returns.
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
    // them apart.
    errno = 0;
    while (const struct dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    bool ok = errno == 0;
    for (const std::string& child : names) {
        // The first failure stops the walk. Entries already deleted stay deleted, so a failed call
        // can leave a partly emptied folder.
        if (!ok) break;
        ok = DeleteEntry(::dirfd(dir), child.c_str(), force);
    }
    const int err = errno;
    closedir(dir);
    errno = err;
    return ok && unlinkat(dirfd, name, AT_REMOVEDIR) == 0;
}

// Shared by all threads, so that searches running at once start from different names.
std::atomic<std::uint64_t> g_counter{0};

// Fills the stars of the template's full path and tries names until one is free (or, with
// create, until one is created).
const char* UniqueName(std::string& buffer, const char* templ, bool create, int* fd_out) {
    const char* full_text = Path_GetFullPath(templ);
    if (!full_text) return nullptr;
    std::string full = full_text;
    std::vector<size_t> stars;
    for (size_t i = 0; i < full.size(); ++i) {
        if (full[i] == '*') {
            full[i] = 'A';
            stars.push_back(i);
        }
    }
    size_t counting = stars.size();
    // With six or more stars the last four hold the low 16 bits of the process id and stay fixed;
    // only the stars before them are searched. A pid of 0x1234 gives "BCDE", and six stars leave
    // two to count with.
    if (stars.size() > 5) {
        counting = stars.size() - 4;
        unsigned pid = static_cast<unsigned>(getpid());
        for (size_t k = 0; k < 4; ++k) {
            full[stars[stars.size() - 1 - k]] = static_cast<char>('A' + (pid & 0xF));
            pid >>= 4;
        }
    }
    std::uint64_t value = g_counter.fetch_add(1);
    // The start value is written four bits per star, lowest first, so it uses only A to P: 27
    // (0x1B) gives 'L' in the first star and 'B' in the second.
    for (size_t k = 0; k < counting && k < 16; ++k) {
        full[stars[k]] = static_cast<char>('A' + (value & 0xF));
        value >>= 4;
    }
    std::uint64_t tries = 1;
    // One try for each combination, held at UINT64_MAX instead of overflowing: two counting stars
    // give 676. A template without stars gets a single try.
    for (size_t k = 0; k < counting; ++k) {
        tries = tries > UINT64_MAX / 26 ? UINT64_MAX : tries * 26;
    }
    for (std::uint64_t n = 0; n < tries; ++n) {
        if (create) {
            // O_EXCL makes the existence test and the creation one step, so two processes cannot
            // both get the same name.
            const int fd =
                open(full.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) {
                const char* result = Path_HandBack(&buffer, full);
                if (!result) {
                    // Without a name to return the caller could not find the new file, so it is
                    // removed again.
                    unlink(full.c_str());
                    close(fd);
                    errno = ENAMETOOLONG;
                    return nullptr;
                }
                if (fd_out) {
                    *fd_out = fd;
                } else {
                    // The file stays on disk, empty, when the caller wants only its name.
                    close(fd);
                }
                return result;
            }
            if (errno != EEXIST) return nullptr;
        } else {
            struct stat st {};
            // lstat rather than stat, so a link whose target is gone still counts as a taken name.
            if (lstat(full.c_str(), &st) != 0) return Path_HandBack(&buffer, full);
        }
        // Counts like an odometer with the first star fastest: "ZA" becomes "AB". Because it
        // wraps, every combination is reached from any start.
        for (size_t k = 0; k < counting; ++k) {
            char& c = full[stars[k]];
            if (c < 'Z') {
                ++c;
                break;
            }
            c = 'A';
        }
    }
    errno = EEXIST;
    return nullptr;
}

// Uses at most two characters of the prefix: "x" gives "T_x_******.TMP" and "inv" gives
// "T_in******.TMP".
std::string TempTemplate(const char* prefix) {
    const char* folder = Path_GetTempFolder();
    std::string name = "T_";
    const size_t len = prefix ? std::strlen(prefix) : 0;
    if (len == 1) {
        name += prefix[0];
        name += '_';
    } else if (len >= 2) {
        name.append(prefix, 2);
    }
    // A separator from the prefix would otherwise turn part of the name into a folder.
    for (char& c : name) {
        if (c == '/' || c == '\\') c = '_';
    }
    return std::string(folder ? folder : "") + name + "******.TMP";
}

}  // namespace

// Follows links, so the record describes the target. Copy what is needed before another query on
// the same thread.
const struct stat* File_Stat(const char* path) {
    thread_local struct stat record;
    if (!path) {
        errno = ENOENT;
        return nullptr;
    }
    const std::string norm = Normalized(path);
    if (norm.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    if (stat(norm.c_str(), &record) == 0 || stat(norm.c_str(), &record) == 0) return &record;
    return nullptr;
}

int File_Exists(const char* path) {
    return path && File_Stat(path) ? 1 : 0;
}

int Path_GetKind(const char* path) {
    const struct stat* st = File_Stat(path);
    if (st && S_ISDIR(st->st_mode)) return 2;
    if (st && S_ISREG(st->st_mode)) return 1;
    // Other kinds, such as a FIFO or a device, are reported like a missing path.
    errno = ENOENT;
    return 0;
}

int Path_IsFolder(const char* path) {
    return Path_GetKind(path) == 2 ? 1 : 0;
}

int Path_IsFile(const char* path) {
    return Path_GetKind(path) == 1 ? 1 : 0;
}

int File_MakeWritable(const char* path) {
    const struct stat* st = File_Stat(path);
    if (!st) return 0;
    // The mask drops the file type and keeps the other mode bits: 0444 becomes 0644.
    const mode_t mode = (st->st_mode & 07777) | S_IWUSR;
    return chmod(Normalized(path).c_str(), mode) == 0 ? 1 : 0;
}

int File_IsPdf(const char* path) {
    const std::string norm = Normalized(path);
    if (norm.empty()) return 0;
    // Non-blocking, so that a FIFO given as a path cannot hang us.
    const int fd = open(norm.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return 0;
    char head[5] = {};
    struct stat st {};
    // The checks use the open descriptor, so type and content belong to the same file. A file
    // shorter than five bytes fails the length test.
    const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
                    std::memcmp(head, "%PDF-", 5) == 0;
    close(fd);
    return ok ? 1 : 0;
}

int Path_MakeFolders(const char* path) {
    const char* full_text = Path_GetFullPath(path);
    if (!full_text) {
        Log_Write(3, "PATH MAKE: Make partial, failed: %d", errno);
        return 0;
    }
    // The added slash lets the loop handle the last folder too: "/a/b/" yields "/a" and then
    // "/a/b". The root gets none, and the loop finds nothing to make.
    const std::string full = std::string(full_text) + (full_text[1] ? "/" : "");
    Log_Write(3, "PATH MAKE: Normalized %s", full.c_str());
    for (size_t i = 1; i < full.size(); ++i) {
        if (full[i] != '/') continue;
        const std::string part = full.substr(0, i);
        struct stat st {};
        if (stat(part.c_str(), &st) != 0) {
            Log_Write(3, "PATH MAKE: Make partial: %s", part.c_str());
            // No umask change: it is process-wide, and the user's mask decides who may look.
            if (mkdir(part.c_str(), 0777) == 0) continue;
            const int err = errno;
            // Another process may have made it in between.
            if (err == EEXIST && stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            Log_Write(3, "PATH MAKE: Make partial, failed: %d", err);
            // Set again because the logging call may have changed it.
            errno = err;
            return 0;
        }
        if (!S_ISDIR(st.st_mode)) {
            Log_Write(3, "PATH MAKE: Make partial, failed: %d", ENOTDIR);
            errno = ENOTDIR;
            return 0;
        }
    }
    Log_Write(3, "PATH MAKE: success");
    return 1;
}

int Path_DeleteTree(const char* path, int force) {
    const std::string norm = Normalized(path);
    if (norm.empty()) {
        errno = ENOENT;
        return 0;
    }
    // Refuses the root whatever force says.
    if (norm == "/") {
        errno = EPERM;
        return 0;
    }
    return DeleteEntry(AT_FDCWD, norm.c_str(), force != 0) ? 1 : 0;
}

int Path_Delete(const char* path) {
    return Path_DeleteTree(path, 1);
}

const char* Path_GetTempFolder() {
    thread_local std::string buffer;
    std::string folder = plat::TempFolder();
    // Falls back to the current folder when the platform names no temp folder.
    if (folder.empty()) {
        std::vector<char> cwd(kPathCapacity);
        if (!getcwd(cwd.data(), cwd.size())) return nullptr;
        folder = cwd.data();
    }
    if (folder.back() != '/') folder += '/';
    return Path_HandBack(&buffer, std::move(folder));
}

const char* Path_MakeUnique(const char* templ) {
    thread_local std::string buffer;
    return UniqueName(buffer, templ, false, nullptr);
}

const char* Path_GetTempName(const char* prefix) {
    thread_local std::string buffer;
    // The temporary template string lives until the full call ends, so its c_str() stays valid
    // throughout the search.
    return UniqueName(buffer, TempTemplate(prefix).c_str(), false, nullptr);
}

const char* Path_CreateUnique(const char* templ, int* fd) {
    thread_local std::string buffer;
    return UniqueName(buffer, templ, true, fd);
}

const char* Path_CreateTemp(const char* prefix, int* fd) {
    thread_local std::string buffer;
    return UniqueName(buffer, TempTemplate(prefix).c_str(), true, fd);
}

StatusCode File_OpenText(std::FILE** stream, const char* path) {
    if (!stream) {
        errno = EINVAL;
        return kStatusBadArgument;
    }
    // On entry *stream must be null or an open stream, since any other value would reach fclose.
    // The old stream is closed even if the new open then fails.
    if (*stream) {
        std::fclose(*stream);
        *stream = nullptr;
    }
    const std::string norm = Normalized(path);
    if (norm.empty()) {
        errno = ENOENT;
        return kStatusBadArgument;
    }
    *stream = plat::OpenLockedForRead(norm, plat::LockMode::kExclusive);
    return *stream ? kStatusOk : kStatusBadArgument;
}

StatusCode File_CloseText(std::FILE** stream) {
    // Clearing the pointer after closing makes a second call harmless.
    if (stream && *stream) {
        std::fclose(*stream);
        *stream = nullptr;
    }
    return kStatusOk;
}
