/*
 * Composes a message text that names a key, its section and the file behind it. PlaceOf searches
 * the loaded files by reading them again from disk, then falls back on a place chosen by layer and
 * role.
 */
#include "foundation/setting_place.h"

#include <vector>

#include "foundation/entr.h"
#include "foundation/pref.h"

namespace {

bool FileHolds(const std::string& path, const char* section, const char* key) {
    PrefStore* raw = nullptr;
    if (!Pref_Create(&raw)) return false;
    // Owning the raw pointer from here on frees the store on either outcome of the read.
    const PrefStorePtr store(raw);
    return Pref_Read(store.get(), path.c_str(), nullptr, 0) == 1 &&
           Pref_HasKey(store.get(), section, key) != 0;
}

// The file the key is read from, or where it would be: see the header.
const EntrLoadedFile* PlaceOf(const std::vector<EntrLoadedFile>& stack, const char* section,
                              const char* key) {
    for (const SettingLayer layer : {SettingLayer::kUser, SettingLayer::kMain}) {
        // Walks backwards, so the last file holding the key wins within its layer.
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (it->layer == layer && it->read && FileHolds(it->path, section, key)) return &*it;
        }
    }
    const EntrLoadedFile* main = nullptr;
    for (const EntrLoadedFile& file : stack) {
        if (file.path.empty()) continue;
        if (file.layer == SettingLayer::kMain && file.role == "install") return &file;
        // Overwritten on each match, so the last main-layer file remains unless an "install" file
        // returns first.
        if (file.layer == SettingLayer::kMain) main = &file;
    }
    if (main) return main;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (!it->path.empty()) return &*it;
    return nullptr;
}

}  // namespace

std::string Setting_DescribePlace(const char* section, const char* key) {
    std::string text = std::string("\"") + key + "\" in [" + section + "]";
    // Must outlive file, which points into this vector.
    const std::vector<EntrLoadedFile> stack = Entr_GetLoadedFiles();
    if (const EntrLoadedFile* file = PlaceOf(stack, section, key)) {
        text += " of " + file->path +
                (file->layer == SettingLayer::kMain ? " (main layer)" : " (user layer)");
    }
    return text;
}
