// Enterprise settings and the layered preference files.
//
// An installation shared by several users keeps one enterprise file, "qmk_entr.ini", in its
// install folder: section "Enterprise.Install" (keys "Path", "Data", "Name", "Admin",
// "Contact"), one "Enterprise.Group.<id>" section per group ("Name", "Save") and one
// "Enterprise.User.<login>" section per user ("Name", "Pass", "Group", "Save"); it may hold any
// other setting too. The settings layers are built from a stack of files, later files winning
// key by key:
//   with a login:    defaults, enterprise file, installation product file, group file (main
//                    layer); user file (user layer)
//   without a login: defaults, installation product file only for a program-files
//                    installation (main layer); data product file (user layer)
// Only the user layer is saved, to the user file or the data product file.
//
// Folders: install folder = "Enterprise.Install"/"Path" when it is an absolute path, else the
// program folder; data folder = "Enterprise.Install"/"Data" with "<Installation Path>", folder
// aliases and environment references expanded, else the install folder when that gives an
// empty text, else the program's default data folder when it gives no absolute folder.
// Logins and group ids become file names: an id that is empty, contains '/', '\', ".." or a
// control character is refused (-202) and no file is read or written for it.
// Passwords ("Pass") are kept hashed (foundation/password.h); an old clear value is accepted.
// Texts come back in a buffer of the calling thread, one per function, valid until its next
// call of the same function; look-ups read through the settings layers as they are built.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/password.h"
#include "foundation/pref.h"
#include "foundation/settings.h"
#include "foundation/status.h"

// File names of one product, indexed by ApplKind.
struct ProductPrefFiles {
    const char* main_file;  // the main preference file ("tolvanes.ini")
    const char* group_ext;  // group file extension ("tvg")
    const char* user_ext;   // user file extension ("tvu")
};

// The names of a product; null for a kind outside 0 to 3.
const ProductPrefFiles* Entr_GetProductPrefFiles(int kind);

// 1 when the login or group id may name a file: not empty, no '/', '\', ".." or control
// character; else 0.
int Entr_IsSafeId(const char* id);

// Builds the layers from the defaults and the enterprise file alone (into the user layer), then
// migrates: enough to list the users before the log-in. 0, or the defaults' failure.
[[nodiscard]] StatusCode Entr_LoadFile();

// Builds the layers of the run for the login, or for nobody when it is null or empty (see the
// stack above). 0; -202 for a login that may not name a file (nothing is read for it); the
// defaults' failure.
[[nodiscard]] StatusCode Entr_LoadSettings(const char* login);

// Calls the program's save step, then writes the user layer to the user file of the login (or,
// without a login, to the data product file), creating its folder. 0; -202 for a login that may
// not name a file; -2 with the detail "Could not save settings to %s: %s" when the file cannot
// be written (the previous file is then untouched). The administrator writes the same files: the
// save holds the file's side lock (foundation/shared_file.h) and writes only while the file
// holds the bytes the user layer was last read from or saved as; a file changed meanwhile is
// left as it is (-2, the message says so).
[[nodiscard]] StatusCode Entr_SaveSettings(const char* login);

// Frees both layers. 0.
[[nodiscard]] StatusCode Entr_Shutdown();

// One file the last build of the layers tried, in the order tried.
struct EntrLoadedFile {
    SettingLayer layer;
    std::string role;  // "enterprise", "install", "group", "user" or "data"
    std::string path;
    bool read;  // false when it could not be read (missing files are skipped)
};

// The files the last Entr_LoadFile or Entr_LoadSettings tried.
std::vector<EntrLoadedFile> Entr_GetLoadedFiles();

// The install folder and the data folder as the layers give them now.
const char* Entr_GetInstallFolder();
const char* Entr_GetDataFolder();

// The enterprise file's path (install folder + "qmk_entr.ini"); empty when there is no folder.
const char* Entr_GetFilePath();

// Non-zero install_side: the installation product file; zero: the data product file. Whether
// the file exists or not; empty when there is no folder or the kind is unknown.
const char* Entr_GetProductFilePath(int install_side);

// The group file (install folder + id + "." + group extension); empty for an unsafe id.
const char* Entr_GetGroupFilePath(const char* group_id);

// The user file (data folder + login + "." + user extension); empty for an unsafe login.
const char* Entr_GetUserFilePath(const char* login);

// The logins of every section named "Enterprise.User." + login (the prefix with letter case),
// sorted without regard to letter case.
std::vector<std::string> Entr_ListUsers();

// The number of logins Entr_ListUsers gives.
int Entr_CountUsers();

// The login as its section spells it, found without regard to case; null when no user matches
// or the login may not name a file.
const char* Entr_FindUser(const char* login);

// 0 when the user's section exists (without regard to case) and its "Pass" matches the password
// byte for byte (hashed or an old clear value); -202 otherwise, also for an unsafe login, and for
// a section that holds a damaged header (Entr_FindDamagedHeader): the "Pass" read into it may be
// another user's.
[[nodiscard]] StatusCode Entr_CheckPassword(const char* login, const char* password);

// A line the reader cannot take ("[Enterprise.User.bob" without its "]", "Enterprise.User.bob]",
// "(Enterprise.User.bob)") is read as an entry "Bad.N" of the section before it, and the entries
// after it join that section; a save writes it back as such an entry. Any "Bad.N" entry of an
// "Enterprise.User." or "Enterprise.Group." section is therefore damage, as is one that looks like
// a section header in the other "Enterprise." sections. The text of the first such entry in the
// "Enterprise." sections of the layer (section: null) or in the named section of any layer; empty
// when there is none. Takes the settings lock.
std::string Entr_FindDamagedHeader(SettingLayer layer, const char* section = nullptr);

// The first line of an enterprise file's bytes that Entr_FindDamagedHeader would find once read.
struct EntrDamagedLine {
    int line = 0;       // 1-based; 0 when there is none
    std::string text;   // the line without its surrounding blanks
    std::string fault;  // what is wrong with it, in words ("has no closing ...")
};
EntrDamagedLine Entr_FindDamagedLine(std::string_view bytes);

// The stored form of a password for "Pass" (salted hash; empty for an empty password).
std::string Entr_HashPassword(const char* password);

// Replaces every clear "Pass" of the store's "Enterprise.User." sections by its hashed form
// (Password_Hash with the iterations), keeping the entry's place and save flag; the
// administrator calls it before writing the file. The number replaced, or kEntrHashFailed (-1)
// when hashing failed (the store then keeps the clear values not yet replaced).
inline constexpr int kEntrHashFailed = -1;
int Entr_HashClearPasswords(PrefStore* store, int iterations = kPasswordIterations);

// The value of the key in the user's section; empty when the login is empty or the key absent.
const char* Entr_GetUserValue(const char* login, const char* key);

// The user's "Group" as its "Enterprise.Group." section spells it (ids compared without case);
// empty when the user has no group or the group has no section.
const char* Entr_GetUserGroup(const char* login);

// "<Name> (<login>)" when the user's section has a "Name" key, else the login.
const char* Entr_GetUserDisplayName(const char* login);

// "[None]" for an empty id; "<Name> (<id>)" when the group's "Name" is not empty; else the id.
const char* Entr_GetGroupDisplayName(const char* group_id);

// "Enterprise.Install" "Name" ("QMK Office"), "Admin" ("QMK Administrator") and "Contact" ("")
// when absent or empty.
const char* Entr_GetInstallName();
const char* Entr_GetAdminName();
const char* Entr_GetContact();

// The administrator's name, then " at " and the contact when there is one.
const char* Entr_GetAdminContact();

// The name of the user the program runs as (the login name), cut to 64 characters; empty when
// the system gives none.
const char* Entr_GetNetworkUserName();
