// The administrator's edits of the enterprise file: its groups, users and installation values.
//
// Every operation works on the settings layers as the current editing run built them (the
// enterprise file as the user layer, admin/core/entr_files.h): setters write the user layer
// (Setting_SetString, which stores nothing that equals the layer beneath), removals take a key or
// section out of both layers. Group ids and logins compare without letter case; the section
// prefixes "Enterprise.Group." and "Enterprise.User." compare exactly. Lists are sorted without
// letter case. Ids that could not name a file (Entr_IsSafeId) are refused by the setters.
#pragma once

#include <string>
#include <vector>

#include "foundation/status.h"

// Groups.

// The group ids of every section named "Enterprise.Group." + id, sorted without case; with_none
// puts "[None]" first.
std::vector<std::string> Entr_ListGroups(bool with_none);

// The id at that position of Entr_ListGroups(false); empty outside the list.
std::string Entr_GetGroupAt(int index);

// The group's "Name"; empty when missing.
std::string Entr_GetGroupName(const char* id);

// 0 when a group of that id exists, -203 when not.
[[nodiscard]] StatusCode Entr_GroupExists(const char* id);

// The number of users whose group (Entr_GetUserGroup) is the id; 0 when the group does not exist.
int Entr_CountGroupUsers(const char* id);

// Writes "Save" = "TRUE", then "Name" = name, or removes "Name" for an empty name. 0; -202 for an
// id that may not name a file or a value that could not be stored.
[[nodiscard]] StatusCode Entr_SetGroup(const char* id, const char* name);

// Removes the section "Enterprise.Group." + id from both layers (nothing when it is missing).
void Entr_DeleteGroup(const char* id);

// Users.

// The login at that position of Entr_ListUsers; empty outside the list.
std::string Entr_GetUserAt(int index);

// The user's "Name" and "Pass" as stored (a password is kept hashed: never show it); empty when
// missing.
std::string Entr_GetUserName(const char* login);
std::string Entr_GetUserPass(const char* login);

// 0 when a user of that login exists, -203 when not.
[[nodiscard]] StatusCode Entr_UserExists(const char* login);

// Write "Save" = "TRUE", then the value, or remove the key for an empty value. The password is
// stored as its salted hash (Entr_HashPassword); a text already in the stored form is kept as it
// is. 0; -202 for a login that may not name a file or a value that could not be stored.
[[nodiscard]] StatusCode Entr_SetUserName(const char* login, const char* name);
[[nodiscard]] StatusCode Entr_SetUserPass(const char* login, const char* password);

// Writes "Save" = "TRUE", then "Group" = id, or removes "Group" when the id is empty or "[None]"
// (any case). 0; -202 as above.
[[nodiscard]] StatusCode Entr_SetUserGroup(const char* login, const char* group_id);

// Removes the section "Enterprise.User." + login from both layers.
void Entr_DeleteUser(const char* login);

// One row of the user list: the login as its section spells it, "Name" and the group
// (Entr_GetUserGroup: empty without a group section).
struct EntrUserRow {
    std::string login;
    std::string name;
    std::string group;
};

// Every user in Entr_ListUsers order, read in one pass over the layers (large files).
std::vector<EntrUserRow> Entr_ListUserRows();

// The rows of the User dialog's list, "login\tname\tgroup" ("[None]" without a group), in
// Entr_ListUsers order; the logins in the same order go to logins (may be null).
std::vector<std::string> Admin_UserListRows(std::vector<std::string>* logins);

// Installation values of section "Enterprise.Install".

// "Name": removed when empty or when, compared as a path (Path_Equal), it names the running
// program's folder; any other text, "QMK Office" included, is stored.
[[nodiscard]] StatusCode Entr_SetInstallName(const char* name);
// "Admin": removed when empty or "QMK Administrator".
[[nodiscard]] StatusCode Entr_SetAdminName(const char* name);
// "Contact": removed when empty.
[[nodiscard]] StatusCode Entr_SetContact(const char* text);
// "Data": stored as given (aliases unexpanded), also when empty, unless it equals the default
// data folder beneath the file.
[[nodiscard]] StatusCode Entr_SetDataPath(const char* path);

// 1 when both paths, normalised and lower-cased (Path_ToLower), are the same text, else 0. It
// only decides whether a name spells a folder: the file system's letter case is not consulted.
int Path_Equal(const char* a, const char* b);

// Removes the section (name compared without case) with its entries from both layers.
void Entr_DeleteSection(const char* section);
