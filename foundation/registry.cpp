/*
 * Keeps named texts under key paths in one INI file on disk; no store outlives the call that
 * loaded it. A read fills a fresh store from the file, copies one value out and frees the store. A
 * change goes through ChangeRegistry, which holds a lock across reading, editing and writing. The
 * profile functions build a key path and hand it to the value functions.
 */
#include "foundation/registry.h"

#include <cerrno>
#include <cstring>

#include "foundation/appl.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/pref.h"
#include "platform/core/files.h"
#include "platform/core/folders.h"

namespace {

constexpr const char* kDefaultValueName = "@";
// How long a change waits for another program's change to finish.
constexpr int kLockWaitMs = 2000;

const char* ValueName(const char* name) {
    return name && *name ? name : kDefaultValueName;
}

bool HasLineBreak(const char* text) {
    return text && std::strpbrk(text, "\r\n") != nullptr;
}

// Names that would not read back as written are refused rather than stored under another name.
bool NamesReadBack(const char* key, const char* name) {
    if (!key || !*key || HasLineBreak(key) || HasLineBreak(name)) return false;
    // The name is mapped before the test, so a null or empty one is checked as "@" and strpbrk is
    // not given a null pointer.
    return std::strpbrk(ValueName(name), "=:") == nullptr;
}

// Reads the file (a missing one is an empty registry), applies the change, writes it back.
template <typename Change>
int ChangeRegistry(Change change) {
    const std::string path = Reg_GetFilePath();
    if (path.empty()) {
        errno = ENOENT;
        return 0;
    }
    const char* folder_text = Path_GetFolder(path.c_str());
    // A null result becomes an empty text, because a std::string may not be built from null. The
    // folder has to exist before the lock, which is made beside the file.
    const std::string folder = folder_text ? folder_text : "";
    if (folder.empty() || !Path_MakeFolders(folder.c_str())) return 0;
    // Taken before the read and held until the function returns. If the lock came after the read,
    // a change written by another program in between would be overwritten.
    plat::SideLock lock(path, plat::LockShare::kOwner, kLockWaitMs);
    if (!lock.locked()) {
        errno = lock.error() ? lock.error() : EACCES;
        return 0;
    }
    PrefStore* store = nullptr;
    if (!Pref_Create(&store)) return 0;
    int ok = 1;
    // Only ENOENT is let through, and the change then starts from an empty store. After any other
    // read failure a write would replace the existing file with little more than the new value.
    if (!Pref_Read(store, path.c_str(), nullptr, 1) && errno != ENOENT) ok = 0;
    if (ok) ok = change(store);
    if (ok) ok = Pref_Write(store, path.c_str());
    // Freeing the store may alter errno, so the reason of a failed read or write is kept across
    // it.
    const int err = errno;
    Pref_Free(&store);
    errno = err;
    return ok;
}

std::string ProfileKey(const char* section) {
    return std::string("HKEY_CURRENT_USER\\Software\\QMK Systems\\") + Appl_GetShortName() + "\\" +
           (section ? section : "");
}

}  // namespace

std::string Reg_GetFilePath() {
    const std::string config = plat::ConfigFolder();
    if (config.empty()) return {};
    return config + "/QMK Systems/registry.ini";
}

const char* Reg_GetValue(const char* key, const char* name) {
    thread_local std::string value;
    const std::string path = Reg_GetFilePath();
    if (path.empty() || !key) return nullptr;
    PrefStore* store = nullptr;
    if (!Pref_Create(&store)) return nullptr;
    const char* found = nullptr;
    if (Pref_Read(store, path.c_str(), nullptr, 1)) {
        if (const char* text = Pref_GetString(store, key, ValueName(name))) {
            // Copied out because the store is freed before the return.
            value = text;
            found = value.c_str();
        }
    }
    Pref_Free(&store);
    return found;
}

int Reg_SetValue(const char* key, const char* name, const char* value) {
    if (!NamesReadBack(key, name) || !value || HasLineBreak(value)) {
        errno = EINVAL;
        return 0;
    }
    return ChangeRegistry(
        [&](PrefStore* store) { return Pref_SetString(store, key, ValueName(name), value, 1); });
}

int Reg_DeleteValue(const char* key, const char* name) {
    if (!key || !*key) {
        errno = EINVAL;
        return 0;
    }
    // An absent value is answered here, without taking the lock or rewriting the file.
    if (!Reg_GetValue(key, name)) return 1;
    return ChangeRegistry([&](PrefStore* store) {
        (void)Pref_DeleteKey(store, key, ValueName(name));
        // Another program may have removed the value between the check above and the lock, which
        // still counts as done.
        return 1;
    });
}

const char* Reg_GetProfileString(const char* section, const char* entry) {
    return Reg_GetValue(ProfileKey(section).c_str(), entry);
}

int Reg_WriteProfileString(const char* section, const char* entry, const char* value) {
    const std::string key = ProfileKey(section);
    // Only null removes the entry; an empty text goes on to Reg_SetValue and is stored.
    if (!value) return Reg_DeleteValue(key.c_str(), entry);
    return Reg_SetValue(key.c_str(), entry, value);
}
