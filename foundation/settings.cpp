/*
 * Keeps settings in two in-memory stores: a main layer for the installation and a user layer for
 * overrides. Setting_Create has to come before loading, installing defaults and setting values,
 * which otherwise fail with EINVAL. Reads of a single key take the user layer where it holds the
 * key, else the main one. The Set functions change only the user layer, and Setting_Save writes
 * that layer to disk. One recursive mutex guards both stores.
 */
#include "foundation/settings.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <string_view>

#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"

namespace {

// A static inside the function is built on first use, so it is ready even for calls made during
// static initialization. It is recursive because a caller holding Setting_Lock goes on to call
// functions that lock again.
std::recursive_mutex& Mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// Both are null until Setting_Create and again after Setting_FreeAll.
PrefStore* g_main = nullptr;
PrefStore* g_user = nullptr;

using Lock = std::lock_guard<std::recursive_mutex>;

// The layer a read takes: the user layer whenever it holds the key.
const PrefStore* Chosen(const char* section, const char* key) {
    if (g_user && Pref_HasKey(g_user, section, key)) return g_user;
    // Also the answer when neither layer holds the key; it is null while there are no layers.
    return g_main;
}

int NoLayers() {
    errno = EINVAL;
    return 0;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    size_t pos = 0;
    // from must not be empty, since an empty text is found at every position.
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Steps over the inserted text, so a replacement that itself contains from is not expanded
        // again without end.
        pos += to.size();
    }
}

int Load(PrefStore* layer, const char* path) {
    if (!layer) return NoLayers();
    return Pref_Read(layer, path, "Default", 1);
}

// Writes into the user layer unless the main layer holds an equal value, in which case the
// user's override goes: the user file keeps only what differs from the installation.
template <typename Equal>
int SetOverride(const char* section, const char* key, const char* text, Equal equal_to_main) {
    if (!g_main || !g_user) return NoLayers();
    // The presence test comes first, so equal_to_main runs only when there is a main value to
    // compare. With 5 in main and 7 in user, setting 5 deletes the 7, and reads fall back to
    // main's 5.
    if (Pref_HasKey(g_main, section, key) && equal_to_main()) {
        if (Pref_HasSection(g_user, section)) (void)Pref_DeleteKey(g_user, section, key);
        return 1;
    }
    return Pref_SetString(g_user, section, key, text, 2);
}

}  // namespace

int Setting_Create() {
    Lock lock(Mutex());
    // A repeated call keeps the layers and what has been loaded into them.
    if (g_main && g_user) return 1;
    PrefStore* main = nullptr;
    PrefStore* user = nullptr;
    // Both stores are made in locals and published only when both exist, so a failure leaves the
    // globals as they were.
    if (!Pref_Create(&main, {{"Driver", "PDF", "Microsoft Print to PDF"}})) return 0;
    if (!Pref_Create(&user)) {
        // Keeps the reason of the failed creation across the cleanup.
        const int err = errno;
        Pref_Free(&main);
        errno = err;
        return 0;
    }
    Pref_Free(&g_main);
    Pref_Free(&g_user);
    g_main = main;
    g_user = user;
    return 1;
}

int Setting_FreeAll() {
    Lock lock(Mutex());
    Pref_Free(&g_main);
    Pref_Free(&g_user);
    return 1;
}

int Setting_LoadMain(const char* path) {
    Lock lock(Mutex());
    Log_Write(3, "PREF LOAD: Main preferences from file %s", path ? path : "");
    return Load(g_main, path);
}

int Setting_LoadUser(const char* path) {
    Lock lock(Mutex());
    Log_Write(3, "PREF LOAD: User preferences from file %s", path ? path : "");
    return Load(g_user, path);
}

int Setting_Save(const char* path) {
    Lock lock(Mutex());
    if (!g_user) return NoLayers();
    if (!path || !*path) {
        errno = ENOENT;
        return 0;
    }
    Log_Write(3, "PREF SAVE: Writing preferences to file %s", path);
    const char* folder_text = Path_GetFolder(path);
    const std::string folder = folder_text ? folder_text : "";
    // A bare file name has no folder part, so there is nothing to make; otherwise the folders must
    // exist before the write.
    if (!folder.empty() && !Path_MakeFolders(folder.c_str())) return 0;
    return Pref_Write(g_user, path);
}

int Setting_InstallDefaults(const char* section, std::initializer_list<SettingPair> pairs) {
    Lock lock(Mutex());
    if (!g_main) return NoLayers();
    for (const SettingPair& pair : pairs) {
        // A null key ends the list early, and pairs after it are ignored.
        if (!pair.key) break;
        // A failure stops here, with the earlier pairs already installed.
        if (!Pref_SetString(g_main, section, pair.key, pair.value, 0)) return 0;
    }
    return 1;
}

const char* Setting_GetString(const char* section, const char* key) {
    Lock lock(Mutex());
    return Pref_GetString(Chosen(section, key), section, key);
}

int Setting_GetBool(const char* section, const char* key) {
    Lock lock(Mutex());
    return Pref_GetBool(Chosen(section, key), section, key);
}

int Setting_GetInt(const char* section, const char* key) {
    Lock lock(Mutex());
    return Pref_GetInt(Chosen(section, key), section, key);
}

double Setting_GetDouble(const char* section, const char* key) {
    Lock lock(Mutex());
    return Pref_GetDouble(Chosen(section, key), section, key);
}

int Setting_GetEnum(const char* section, const char* key, const char* const* names) {
    Lock lock(Mutex());
    return Pref_GetEnum(Chosen(section, key), section, key, names, 0);
}

const char* Setting_GetText(const char* section, const char* key) {
    thread_local std::string text;
    {
        Lock lock(Mutex());
        const char* value = Pref_GetString(Chosen(section, key), section, key);
        if (!value) return nullptr;
        // Copied under the lock, so the expansion below can run without it and leaves the stored
        // value unchanged. The buffer belongs to the thread and is overwritten by its next call.
        text = value;
    }
    // Texts without a placeholder skip the date work.
    if (text.find("{{") == std::string::npos) return text.c_str();
    // Read once, so {{YEAR}} and {{DATE}} agree even when midnight passes during the call.
    const DateSerial today = Date_Today();
    const DateParts* parts = Date_ToParts(today);
    char year[16] = "";
    // When the date cannot be split, year stays empty and {{YEAR}} simply disappears from the
    // text.
    if (parts) std::snprintf(year, sizeof year, "%04d", static_cast<int>(parts->year));
    const std::string date = Date_Format(today, kDateMmDdYyyy);
    ReplaceAll(text, "{{NEWLINE}}", "\n");
    ReplaceAll(text, "{{YEAR}}", year);
    ReplaceAll(text, "{{DATE}}", date);
    return text.c_str();
}

int Setting_Exists(const char* section, const char* key) {
    Lock lock(Mutex());
    return Pref_HasKey(g_user, section, key) || Pref_HasKey(g_main, section, key) ? 1 : 0;
}

int Setting_SectionExists(const char* section) {
    Lock lock(Mutex());
    return Pref_HasSection(g_main, section) || Pref_HasSection(g_user, section) ? 1 : 0;
}

std::vector<std::string> Setting_GetSectionLines(const char* section) {
    Lock lock(Mutex());
    std::vector<std::string> lines;
    // The layers are listed one after the other without merging: a key with 1 in main and 2 in
    // user yields "KEY=1" and later "KEY=2".
    for (const PrefStore* layer : {g_main, g_user}) {
        const PrefSection* found = Pref_FindSection(const_cast<PrefStore*>(layer), section);
        if (!found) continue;
        for (const auto& entry : found->entries) lines.push_back(entry->key + "=" + entry->value);
    }
    return lines;
}

const char* Setting_GetNthValue(const char* section, int n) {
    Lock lock(Mutex());
    // n counts within each layer separately, so the user's n-th entry and the main layer's n-th
    // entry may belong to different keys.
    if (const char* value = Pref_GetEntryValue(g_user, section, n)) return value;
    return Pref_GetEntryValue(g_main, section, n);
}

std::vector<std::string> Setting_GetSectionNames() {
    Lock lock(Mutex());
    std::vector<std::string> names = Pref_ListNames(g_main);
    for (const std::string& name : Pref_ListNames(g_user)) {
        // Asking the main store, instead of comparing strings here, leaves it to the store's own
        // rules when two names are the same.
        if (!Pref_HasSection(g_main, name.c_str())) names.push_back(name);
    }
    return names;
}

int Setting_SetString(const char* section, const char* key, const char* value) {
    Lock lock(Mutex());
    // The comparison below would build a string_view from value, which null does not allow.
    if (!value) {
        errno = EINVAL;
        return 0;
    }
    return SetOverride(section, key, value, [&] {
        return std::string_view(Pref_GetString(g_main, section, key)) == value;
    });
}

int Setting_SetBool(const char* section, const char* key, int flag) {
    Lock lock(Mutex());
    // Both sides are reduced to true or false first, so a flag of 5 equals a stored value that
    // reads as 1.
    return SetOverride(section, key, flag ? "TRUE" : "FALSE",
                       [&] { return (Pref_GetBool(g_main, section, key) != 0) == (flag != 0); });
}

int Setting_SetInt(const char* section, const char* key, int number) {
    Lock lock(Mutex());
    const std::string text = std::to_string(number);
    // Compared as numbers, so a main value spelled differently but reading as the same number
    // still counts as equal.
    return SetOverride(section, key, text.c_str(),
                       [&] { return Pref_GetInt(g_main, section, key) == number; });
}

int Setting_SetDouble(const char* section, const char* key, double number) {
    Lock lock(Mutex());
    if (!g_main || !g_user) return NoLayers();
    // Follows the same rule as SetOverride, but stores through Pref_SetDouble instead of a ready
    // text. The comparison is exact, so a value differing in the last bit becomes an override, and
    // a NaN never matches.
    if (Pref_HasKey(g_main, section, key) && Pref_GetDouble(g_main, section, key) == number) {
        if (Pref_HasSection(g_user, section)) (void)Pref_DeleteKey(g_user, section, key);
        return 1;
    }
    return Pref_SetDouble(g_user, section, key, number, 2);
}

int Setting_Delete(const char* section, const char* key) {
    Lock lock(Mutex());
    if (!g_main || !g_user) return NoLayers();
    // Both layers are cleared, because removing only the user's value would bring the main one
    // back into view. An absent key still gives 1.
    if (Pref_HasSection(g_main, section)) (void)Pref_DeleteKey(g_main, section, key);
    if (Pref_HasSection(g_user, section)) (void)Pref_DeleteKey(g_user, section, key);
    return 1;
}

int Setting_DeleteSection(const char* section) {
    Lock lock(Mutex());
    // Both results are taken before they are combined; calling inside the || would skip the user
    // layer once the main one succeeded.
    const int in_main = g_main ? Pref_DeleteSection(g_main, section) : 0;
    const int in_user = g_user ? Pref_DeleteSection(g_user, section) : 0;
    return in_main || in_user ? 1 : 0;
}

std::unique_lock<std::recursive_mutex> Setting_Lock() {
    // The mutex stays held until the returned object is destroyed or unlocked, which lets a caller
    // make several calls as one step.
    return std::unique_lock<std::recursive_mutex>(Mutex());
}

PrefStore* Setting_GetLayer(SettingLayer layer) {
    Lock lock(Mutex());
    // The lock here ends with the return, so a caller working on the store should hold
    // Setting_Lock for as long as it uses the pointer.
    return layer == SettingLayer::kMain ? g_main : g_user;
}
