// qmkdev settings: the effective settings of a program as it builds them at start.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/entr.h"
#include "foundation/pref.h"
#include "foundation/settings.h"
#include "tools/qmkdev/command.h"

namespace {

// One program the dump can stand in for. Its position in kProducts is the number --product takes
// and the one passed to Appl_SetIdentity, so the order of the table matters.
struct Product {
    const char* name;
    // Decides whether Dump passes "qmk" or null in the identity call.
    bool documents;
};

// The products as their programs name themselves.
const Product kProducts[] = {
    {"Tolvane", true},
    {"Quorrin", true},
    {"Fendral", false},
    {"Brismel", true},
};

struct DumpOptions {
    // A long because Qmkdev_ParseLong writes one; Dump checks the range before it is used as an
    // index or narrowed to int.
    long product = kApplEstate;
    std::string program_folder;
    std::string login;
    // Empty means all sections; otherwise the name is compared without regard to case.
    std::string section;
};

// One output line. It holds its own copies of the texts, so it stays valid after the settings lock
// and the file stores are gone.
struct Row {
    std::string section;
    std::string key;
    std::string value;
    std::string layer;
};

// Secrets are never shown: any key with a word "Pass" or "Password" ("Internet Proxy Pass",
// "Pass" of a user section); "Passthrough" is no secret.
bool IsSecretKey(const std::string& key) {
    std::string word;
    // Runs one step past the end with a made-up space, so the last word is closed and compared as
    // well. Without that step "Internet Proxy Pass" would end with "Pass" still unchecked.
    for (size_t i = 0; i <= key.size(); ++i) {
        const char c = i < key.size() ? key[i] : ' ';
        if (c == ' ' || c == '.' || c == '(' || c == ')') {
            // Whole words are compared, ignoring case: "Proxy.PASS" splits into "Proxy" and "PASS"
            // and matches, while "Passthrough" stays one word and does not.
            if (strcasecmp(word.c_str(), "pass") == 0 || strcasecmp(word.c_str(), "password") == 0)
                return true;
            word.clear();
        } else {
            word += c;
        }
    }
    return false;
}

// A settings file paired with its own parsed content. "file" points into the vector held by
// CollectRows, which must not change meanwhile; "store" is freed there with Pref_Free.
struct FileStore {
    const EntrLoadedFile* file;
    PrefStore* store;
};

// Which file of the stack gave the value: the last file read into the layer that holds the key
// with that value; otherwise the defaults (main layer) or the migration (user layer).
std::string LayerOf(const std::vector<FileStore>& files, SettingLayer layer,
                    const std::string& section, const std::string& key, const std::string& value) {
    // Goes from the last file read to the first, so when two files of a layer hold the same value
    // the later one is named. If the later file has another value or lacks the key, the search
    // moves on to the earlier one.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (it->file->layer != layer) continue;
        const char* text = Pref_GetString(it->store, section.c_str(), key.c_str());
        if (text && value == text) return it->file->role;
    }
    return layer == SettingLayer::kMain ? "default" : "migration";
}

std::vector<Row> CollectRows(const std::string& only_section) {
    // The entries of "files" point into this vector, so it must outlive them and must not grow.
    std::vector<EntrLoadedFile> loaded = Entr_GetLoadedFiles();
    std::vector<FileStore> files;
    for (const EntrLoadedFile& file : loaded) {
        // Files that were not read gave no values and cannot be the source of one.
        if (!file.read) continue;
        PrefStore* store = nullptr;
        if (!Pref_Create(&store)) continue;
        (void)Pref_Read(store, file.path.c_str(), "Default", 1);
        // Each file is parsed again into a store of its own, because the merged layers no longer
        // tell which file a value came from.
        files.push_back(FileStore{&file, store});
    }

    // Keyed by section and key in lower case, so "Path" in one layer and "path" in the other meet
    // in a single row.
    std::map<std::pair<std::string, std::string>, Row> rows;
    {
        // Held while the live layers are walked, since the loops follow pointers into them. The
        // inner block ends the lock as soon as the rows are copied.
        auto lock = Setting_Lock();
        for (SettingLayer layer : {SettingLayer::kMain, SettingLayer::kUser}) {
            const PrefStore* store = Setting_GetLayer(layer);
            if (!store) continue;
            for (const auto& section : store->sections) {
                if (!only_section.empty() &&
                    strcasecmp(section->name.c_str(), only_section.c_str()) != 0) {
                    continue;
                }
                for (const auto& entry : section->entries) {
                    // Comment entries are kept under this key in a section; they are no settings.
                    if (entry->key == "#Comment") continue;
                    // The user layer wins: it is read second and replaces the main row.
                    std::string folded_section = section->name;
                    std::string folded_key = entry->key;
                    for (char& c : folded_section)
                        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    for (char& c : folded_key)
                        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    // Assignment replaces an existing row whole, so the spelling, value and layer
                    // shown all come from the same layer.
                    rows[{folded_section, folded_key}] =
                        Row{section->name, entry->key, entry->value,
                            LayerOf(files, layer, section->name, entry->key, entry->value)};
                }
            }
        }
    }
    // Can only come after the loops above, because LayerOf looks into these stores for each row.
    for (FileStore& file : files) Pref_Free(&file.store);

    std::vector<Row> out;
    for (auto& [id, row] : rows) out.push_back(std::move(row));
    // Sorts by the spelling shown, byte by byte, which differs from the map's lower-case order:
    // "Zeta" comes before "alpha" here.
    std::sort(out.begin(), out.end(), [](const Row& a, const Row& b) {
        return a.section != b.section ? a.section < b.section : a.key < b.key;
    });
    return out;
}

// Sets up the chosen program's identity, settles the user, loads the settings and prints them. The
// user has to be known before Entr_LoadSettings, which takes it as its argument.
int Dump(const DumpOptions& options) {
    // Must come before the table is indexed. With four products, 0 to 3 pass, and -1 or 4 is
    // refused.
    if (options.product < 0 || options.product >= static_cast<long>(std::size(kProducts))) {
        return Qmkdev_Fail("settings dump: --product must be 0 to 3");
    }
    const Product& product = kProducts[options.product];
    Appl_RegisterFolderAliases();
    // Set before the identity and before the enterprise file's path is asked for; without the
    // option the folder is left as it is.
    if (!options.program_folder.empty()) Appl_SetProgramFolder(options.program_folder.c_str());
    (void)Appl_SetIdentity(static_cast<int>(options.product), product.name, product.name, "1.0",
                           "1.0", "", "qmk.hlp", product.documents ? "qmk" : nullptr,
                           "QMK Portfolio", Defaults_InstallRunning, Defaults_MigrateRunning,
                           nullptr, nullptr, nullptr, nullptr, nullptr);

    // The log-in step: the enterprise file alone tells whether users must log in.
    const std::string enterprise_file = Entr_GetFilePath();
    StatusCode rc = Entr_LoadFile();
    if (rc != kStatusOk) return Qmkdev_Fail("settings dump: " + std::string(Status_GetText(rc)));
    // Only an installation that lists users needs --login; with no users listed the option is
    // ignored.
    if (Entr_CountUsers() > 0) {
        if (options.login.empty()) {
            return Qmkdev_Fail("settings dump: the installation lists users: give --login ID");
        }
        // The user found in the enterprise file, not the text typed, is what the later load works
        // with.
        const char* user = Entr_FindUser(options.login.c_str());
        if (!user) {
            return Qmkdev_Fail("settings dump: no user \"" + options.login + "\" in " +
                               enterprise_file);
        }
        Appl_SetEnterpriseUser(user);
    }
    // Clears the settings held so far, so that the dump shows what the following load builds.
    Setting_FreeAll();
    rc = Entr_LoadSettings(Appl_GetEnterpriseUser());
    if (rc != kStatusOk) return Qmkdev_Fail("settings dump: " + std::string(Status_GetText(rc)));

    for (const Row& row : CollectRows(options.section)) {
        // An empty secret is printed as empty, so one can see that it is not set; any other is
        // replaced by a mask of fixed length, which does not give away its size.
        const bool hide = IsSecretKey(row.key) && !row.value.empty();
        std::printf("%s\t%s\t%s\t%s\n", row.section.c_str(), row.key.c_str(),
                    hide ? "********" : row.value.c_str(), row.layer.c_str());
    }
    (void)Entr_Shutdown();
    return 0;
}

int SettingsCommand(const QmkdevArgs& args) {
    const char* usage =
        "usage: settings dump [--product N] [--program-folder DIR] [--login ID] [--section NAME]";
    if (args.empty() || args[0] != "dump") return Qmkdev_Fail(usage);
    DumpOptions options;
    // Options come strictly in pairs after "dump", so each step is two words. A name without a
    // value gives the usage, and a repeated option keeps its last value.
    for (size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return Qmkdev_Fail(usage);
        const std::string& name = args[i];
        const std::string& value = args[i + 1];
        if (name == "--product") {
            if (!Qmkdev_ParseLong(value, &options.product)) return Qmkdev_Fail(usage);
        } else if (name == "--program-folder") {
            options.program_folder = value;
        } else if (name == "--login") {
            options.login = value;
        } else if (name == "--section") {
            options.section = value;
        } else {
            return Qmkdev_Fail(usage);
        }
    }
    return Dump(options);
}

const QmkdevRegistrar kSettings(
    "settings",
    "  settings dump [--product N] [--program-folder DIR] [--login ID] [--section NAME]\n"
    "                            effective settings: section, key, value, layer\n",
    SettingsCommand);

}  // namespace
