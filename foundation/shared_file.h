// Settings files that several users' programs replace (the enterprise, application, group and
// user files of an installation): every writer keeps the bytes it read, and replaces or deletes
// the file only while it holds the side lock "<file>.lock" and the file still holds those bytes.
// A writer whose file changed meanwhile is refused, so that nobody's change is lost silently.
//
// The lock file is private to its owner, or shared with the folder's group where that group may
// write the folder (plat::SideLock, LockShare::kFolderGroup).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "foundation/status.h"
#include "platform/core/atomic_file.h"
#include "platform/core/files.h"

// A file's bytes as read; none when it did not exist.
using FileBytes = std::optional<std::string>;

// Reads the whole file. False with errno when it exists but could not be read (a file we may not
// even see counts as existing, never as a new one).
bool SharedFile_Read(const std::string& path, FileBytes* bytes);

// Reads the file over the settings' user layer (as Setting_LoadUser does, logged alike) from the
// bytes it keeps in *bytes for the save's compare. False with errno when it exists but could not
// be read; true with no bytes for a missing file, which adds nothing.
bool SharedFile_LoadUser(const std::string& path, FileBytes* bytes);

enum class SharedFileCheck {
    kUnchanged,  // locked, and the file holds the bytes expected: replace or delete it now
    kChanged,    // locked, but another writer changed the file since it was read
    kFailed,     // not locked or not readable; the status message says why
};

// The side lock of one shared file, held for the object's life.
class SharedFileLock {
public:
    // Takes "<path>.lock", waiting a few seconds for another holder.
    explicit SharedFileLock(const std::string& path);
    SharedFileLock(const SharedFileLock&) = delete;
    SharedFileLock& operator=(const SharedFileLock&) = delete;

    // Compares the file with the bytes expected. kFailed sets the message "Could not save
    // settings to %s: %s": a lock still held after the wait names the lock file and says that
    // another process holds it; a lock file that cannot be opened names it with the reason.
    SharedFileCheck Check(const std::string& path, const FileBytes& expected);

private:
    plat::SideLock lock_;
};

// Replaces the file with the bytes (temporary file and rename; a new file gets new_file_mode),
// following links by the rule. kStatusOk; kStatusAppError with the message "Could not save
// settings to %s: %s" (a refused link named), the previous file untouched.
[[nodiscard]] StatusCode SharedFile_Write(const std::string& path, std::string_view bytes,
                                          mode_t new_file_mode, plat::LinkRule rule);
