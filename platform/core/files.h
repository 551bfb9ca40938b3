// Advisory file locks: the Linux form of Windows' sharing modes.
//
// Locks are open-file-description locks over the whole file: they conflict with the locks of
// every other open of the file, in this process or another, and with the POSIX record locks
// (fcntl/lockf) of other programs; two shared locks never conflict. A conflict reports errno 13
// (EACCES), as Windows reports a sharing violation, so retry loops work unchanged. A lock lasts
// until the descriptor's last copy is closed. Programs that never ask for a lock are not stopped.
#pragma once

#include <cstdio>
#include <string>

namespace plat {

enum class LockMode {
    kShared,     // others may read (and take shared locks), nobody may take an exclusive one
    kExclusive,  // nobody else may take any lock
};

// Takes the lock without waiting. 0 on success; -1 with errno EACCES on a conflict, EBADF for
// an exclusive lock on a descriptor not open for writing, or the system's errno otherwise.
int LockFile(int fd, LockMode mode);

// Opens an existing regular file for reading and locks it. An exclusive lock needs the file
// opened for writing too; a file we may not write is opened read-only under a shared lock
// instead (nobody can change it then). The stream is the caller's (fclose releases the lock).
// Null with errno: EACCES when another holds a conflicting lock, EISDIR/EINVAL for a folder or
// a non-regular file, or the open's errno.
std::FILE* OpenLockedForRead(const std::string& path, LockMode mode);

// True when the file opens for reading but another open of it holds a lock that conflicts with
// mode: the file is in use by another program (or another open of this one), not forbidden.
bool HeldByAnother(const std::string& path, LockMode mode);

// Who besides its owner may open a lock file made by SideLock. Nobody else ever may: whoever
// can open it can hold the lock and so block every save.
enum class LockShare {
    kOwner,        // the owner alone (0600)
    kFolderGroup,  // also the folder's group, when that group may write the folder (0660)
};

// An exclusive lock on "<path>.lock" held for the object's life, for one read-change-write of a
// file that is replaced by a rename: a lock on the file itself would not outlive the save. Waits
// up to wait_ms for another holder; locked() says whether the lock was taken. The lock file is
// never opened through a link and must be a regular file; it is created exclusively with the
// share's mode and the folder's group, and an existing one this process owns loses any access
// the share would not give.
class SideLock {
public:
    SideLock(const std::string& path, LockShare share, int wait_ms);
    ~SideLock();
    SideLock(const SideLock&) = delete;
    SideLock& operator=(const SideLock&) = delete;

    bool locked() const { return locked_; }
    // Another process held the lock for the whole wait.
    bool busy() const { return busy_; }
    // The errno of the failure when the lock was not taken.
    int error() const { return error_; }
    const std::string& lock_path() const { return lock_path_; }

private:
    std::string lock_path_;
    int fd_ = -1;
    bool locked_ = false;
    bool busy_ = false;
    int error_ = 0;
};

}  // namespace plat
