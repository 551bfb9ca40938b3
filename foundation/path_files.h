// Files and folders named by paths: status, folder trees, temporary names, the locked open.
//
// Paths are normalised first (foundation/paths.h). Results in texts or records live in a
// buffer of the calling thread, one per function, valid until that thread's next call of the
// same function. Failures report through errno with a null or 0 result.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "foundation/status.h"

// The status record of the path (symbolic links followed), or null when it does not exist; a
// failing first stat is tried once more.
const struct stat* File_Stat(const char* path);

// 1 when the path is not null and exists.
int File_Exists(const char* path);

// 2 for a folder, 1 for a regular file, 0 with errno 2 for anything else or nothing.
int Path_GetKind(const char* path);
int Path_IsFolder(const char* path);  // 1 when Path_GetKind gives 2
int Path_IsFile(const char* path);    // 1 when Path_GetKind gives 1

// Adds the owner's write permission to an existing file or folder; 1 on success, 0 with errno.
int File_MakeWritable(const char* path);

// 1 when the file opens for reading and its first five bytes are "%PDF-".
int File_IsPdf(const char* path);

// Creates the folder and every missing parent with mode 0777 under the user's umask (the umask
// is never changed), writing "PATH MAKE:" lines to the debug log. 1 on success (also when the
// folder exists); 0 with errno when a part cannot be created or exists but is not a folder
// (ENOTDIR).
int Path_MakeFolders(const char* path);

// Deletes a file, or a folder with everything below it. Symbolic links are removed as links,
// never followed. Entries without the owner's write permission are not deleted (errno EACCES)
// unless force, which makes them writable first. 1 on success; 0 with errno at the first
// failure (errno 2 for a missing path).
int Path_DeleteTree(const char* path, int force);

// Path_DeleteTree with force.
int Path_Delete(const char* path);

// The per-user temporary folder with a trailing '/', or the current folder (with '/') when it
// cannot be had; null only when neither can.
const char* Path_GetTempFolder();

// The template's full path with its '*' characters replaced by capital letters so that no
// file of that name exists. With more than five stars the last four spell this process's id;
// the others count from a process-wide counter like an odometer. Null with errno 17 (EEXIST)
// when every name exists. The name is only free at the time of the call: a file that others
// could plant should be made with Path_CreateUnique instead.
const char* Path_MakeUnique(const char* templ);

// Path_MakeUnique of "T_" + the first two characters of the prefix (a one-character prefix
// gets '_' after it) + "******.TMP" in the temporary folder. Creates nothing.
const char* Path_GetTempName(const char* prefix);

// As Path_MakeUnique, but creates the file (empty, mode 0600, never through a symbolic link)
// and moves on while a name is taken, so no one can slip in between. When fd is not null it
// receives the open read-write descriptor (the caller closes it); otherwise it is closed.
// Null with errno 17 when every name is taken, or the errno of the failing create.
const char* Path_CreateUnique(const char* templ, int* fd);

// Path_CreateUnique of the name Path_GetTempName would give.
const char* Path_CreateTemp(const char* prefix, int* fd);

// Opens the file for reading and locks it against every other open that takes a lock (this
// program's included): an exclusive lock, or a shared one when the file may not be written.
// Closes *stream first when it holds one, then stores the new stream there. 0 on success;
// -202 with *stream null and errno set (13 when another program holds the file).
[[nodiscard]] StatusCode File_OpenText(std::FILE** stream, const char* path);

// Closes *stream (releasing the lock) when it holds one and sets it to null; 0.
[[nodiscard]] StatusCode File_CloseText(std::FILE** stream);

// A stdio stream that closes itself (for files opened without a lock).
struct FileClose {
    void operator()(std::FILE* file) const { (void)std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;
