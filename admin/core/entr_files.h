// The files the administrator edits and how each is loaded into the settings layers and written
// back.
//
// The file being edited is always the user layer; what lies beneath it when the programs start
// is the main layer, so that a value equal to it is not stored again:
//   enterprise file   user layer over the current application's defaults
//   application file  over the defaults and the enterprise file
//   group file        over the defaults, the enterprise file and the application file
//   user file         over the defaults, the enterprise, application and group files
// Every path (install folder, data folder, the user's group) is taken from the enterprise file
// before any lower file is loaded, so that no application, group or user file can move where
// the administrator reads or writes. A file is written back to the path it was loaded from,
// atomically (temporary file and rename: a failed save leaves the previous file); a new file is
// made readable by every user (0644), since other users' programs read it; an existing file keeps
// its mode. A file that exists but cannot be read is refused for editing, as is the edit of any
// file while the enterprise file exists unread: saving it would drop what could not be read.
//
// Every save and every deletion of these files holds the file's side lock "<file>.lock"
// (foundation/shared_file.h) and goes ahead only while the file still holds the bytes it was
// loaded from (or held when its deletion was chosen): a file another administrator, or a
// program's save at exit, changed meanwhile is refused with a message naming it
// (Admin_SaveConflicted), never overwritten. In the shared folders a link to the file is followed
// only when it belongs to the administrator saving or to the folder's owner; another user's link
// refuses the save, naming the link.
//
// One editing run at a time, on one thread (the layers are process-wide). Admin_EndEdit ends it.
#pragma once

#include <string>

#include "foundation/status.h"

enum class AdminFileKind { kNone, kEnterprise, kApplication, kGroup, kUser };

// Frees the layers and loads the enterprise file for editing (Entr_LoadFile), keeping the bytes
// it was read from. 0; -2 when the file exists but could not be read ("Could not read the
// settings file %s: %s. Nothing was changed."), or when it holds a damaged line in a user's or a
// group's section (Entr_FindDamagedLine: the message names the file, the line's number and text
// and what is wrong with it): the layers are then freed and nothing can be saved; a defaults
// failure.
[[nodiscard]] StatusCode Admin_LoadEnterpriseFile();

// True when the last save of this run was refused because a file's bytes were no longer those it
// was loaded from (another administrator saved it meanwhile).
bool Admin_SaveConflicted();

// Replaces the clear passwords of the user layer's "Enterprise.User." sections by their salted
// hashes (on a worker, several at once, under a progress level), then, holding the locks of the
// enterprise file and of the options files queued by Admin_DeleteGroup and Admin_DeleteUser
// whose group or user the saved file no longer holds, and only while each is as it was read,
// writes the user layer to the file and deletes those options files. 0; -202 when the enterprise
// file is not the file being edited; -2 with the detail when hashing or writing failed, a lock
// could not be taken, or a file changed since it was read (Admin_SaveConflicted; the message
// names the file) (nothing written or deleted then, the queue kept).
[[nodiscard]] StatusCode Entr_SaveFile();

// Loads the current application's installation-side file (Entr_GetProductFilePath(1)) for
// editing. 0, or the refusal of an unreadable file as above.
[[nodiscard]] StatusCode Entr_LoadApplFile(int install_side);
// Writes it back, locked and compared as Entr_SaveFile. 0; -202 when it is not the file being
// edited; -2 when writing failed or the file changed since it was loaded (Admin_SaveConflicted).
[[nodiscard]] StatusCode Entr_SaveApplFile(int install_side);

// Loads the group file of the id for editing. 0; -202 for an id that may not name a file; the
// refusal of an unreadable file.
[[nodiscard]] StatusCode Entr_LoadGroupFile(const char* id);
// Writes it back, locked and compared. 0; -202 when that group's file is not the file being
// edited; -2 on failure or a change since it was loaded.
[[nodiscard]] StatusCode Entr_SaveGroupFile(const char* id);

// Loads the user file of the login for editing (the layers the user's program builds). 0; -202
// for a login that may not name a file; the refusal of an unreadable file.
[[nodiscard]] StatusCode Admin_LoadUserFile(const char* login);
// Writes it back, locked and compared. 0; -202 when that user's file is not the file being
// edited; -2 on failure or a change since it was loaded.
[[nodiscard]] StatusCode Admin_SaveUserFile(const char* login);

// Remove the group's or user's section (Entr_DeleteGroup, Entr_DeleteUser) and queue the
// current application's options file of that group or user, with its bytes now, for deletion by
// the next successful Entr_SaveFile; an id that may not name a file has no file to queue.
void Admin_DeleteGroup(const char* id);
void Admin_DeleteUser(const char* login);

// Ends the editing run: frees the layers, forgets the edited file and the queued deletions.
void Admin_EndEdit();

// The kind and path of the file being edited (kNone and empty between runs).
AdminFileKind Admin_EditedFileKind();
std::string Admin_EditedFilePath();

// Replaces the clear passwords of the user layer as Entr_SaveFile does. The number replaced, or
// kEntrHashFailed (-1) when hashing failed (nothing replaced then).
int Admin_HashClearPasswords();
