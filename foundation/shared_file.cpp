/*
 * Reads a settings file while keeping its exact bytes, and replaces it later only if the disk
 * still holds them. A caller loads with SharedFile_LoadUser or SharedFile_Read, builds a
 * SharedFileLock, passes the kept bytes to Check and, on kUnchanged, calls SharedFile_Write while
 * the lock object still lives. SharedFile_Write does not look at the lock, so this order is the
 * caller's duty.
 */
#include "foundation/shared_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/log.h"
#include "foundation/settings.h"

namespace {

// How long a save waits for another writer's save of the same file to end.
constexpr int kLockWaitMs = 5000;

// Missing means the system says so; any other failure to look counts as present.
bool MayExist(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return true;
    // ENOTDIR means a parent in the path is no folder, so the file cannot exist. EACCES, for
    // example, counts as present and makes SharedFile_Read fail instead of reporting a new file.
    return errno != ENOENT && errno != ENOTDIR;
}

StatusCode CouldNotSave(const std::string& path, const std::string& reason) {
    Status_SetMessage("Could not save settings to %s: %s", path.c_str(), reason.c_str());
    Log_Write(2, "PREF SAVE: Could not write %s: %s", path.c_str(), reason.c_str());
    return kStatusAppError;
}

}  // namespace

bool SharedFile_Read(const std::string& path, FileBytes* bytes) {
    bytes->reset();
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    // A missing file is a success that leaves *bytes without a value; an existing empty file gives
    // an empty string, so Check can tell the two apart.
    if (!file) return !MayExist(path);
    std::string text;
    char chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    const bool failed = std::ferror(file) != 0;
    // Taken before fclose, which may change errno.
    const int err = errno;
    std::fclose(file);
    if (failed) {
        errno = err ? err : EIO;
        return false;
    }
    *bytes = std::move(text);
    return true;
}

bool SharedFile_LoadUser(const std::string& path, FileBytes* bytes) {
    Log_Write(3, "PREF LOAD: User preferences from file %s", path.c_str());
    if (!SharedFile_Read(path, bytes)) return false;
    if (!*bytes) return true;
    // Locked only after the disk read, so a slow file does not hold up other threads' settings
    // calls, and kept until the layer is filled.
    auto lock = Setting_Lock();
    PrefStore* layer = Setting_GetLayer(SettingLayer::kUser);
    if (!layer) {
        errno = EINVAL;
        return false;
    }
    return Pref_ReadBuffer(layer, **bytes, "Default", 1) != 0;
}

SharedFileLock::SharedFileLock(const std::string& path)
    : lock_(path, plat::LockShare::kFolderGroup, kLockWaitMs) {}

SharedFileCheck SharedFileLock::Check(const std::string& path, const FileBytes& expected) {
    // The constructor has no result, so a lock that was not obtained is first reported here.
    if (!lock_.locked()) {
        const std::string& name = lock_.lock_path();
        if (lock_.busy()) {
            (void)CouldNotSave(path, "another process holds its lock file " + name +
                                         "; try again when it has finished");
        } else {
            (void)CouldNotSave(path, "its lock file " + name + " could not be opened (" +
                                         std::strerror(lock_.error()) + ")");
        }
        return SharedFileCheck::kFailed;
    }
    FileBytes now;
    if (!SharedFile_Read(path, &now)) {
        const int err = errno;
        Status_SetMessage("Could not read the settings file %s: %s. Nothing was changed.",
                          path.c_str(), std::strerror(err));
        return SharedFileCheck::kFailed;
    }
    // No value equals only no value: a file created or deleted since the read also counts as
    // changed.
    if (now != expected) {
        Log_Write(2, "PREF SAVE: Not saved: %s changed since it was read", path.c_str());
        return SharedFileCheck::kChanged;
    }
    return SharedFileCheck::kUnchanged;
}

StatusCode SharedFile_Write(const std::string& path, std::string_view bytes, mode_t new_file_mode,
                            plat::LinkRule rule) {
    Log_Write(3, "PREF SAVE: Writing preferences to file %s", path.c_str());
    plat::AtomicFile file;
    file.SetLinkRule(rule);
    if (file.Open(path, new_file_mode) && file.Write(bytes) && file.Commit()) return kStatusOk;
    // Saved before the calls below can overwrite errno.
    const int err = errno;
    if (!file.RefusedLink().empty()) {
        return CouldNotSave(path, "it is reached through the link " + file.RefusedLink() +
                                      ", which belongs to another user; a link there is "
                                      "followed only when it is yours or the folder owner's. "
                                      "Nothing was saved.");
    }
    return CouldNotSave(path, std::strerror(err));
}
