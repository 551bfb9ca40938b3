/*
 * Reads and edits the groups, users and installation values held in the settings layers; nothing
 * here touches the file on disk. Lists come from scanning section names for a prefix, and the id
 * is whatever follows that prefix. The setters for groups and users run through SetRecord, which
 * checks the id and marks the section to be kept, and then through SetOrRemove, which turns an
 * empty value into a removed key. Entr_ListUserRows reads the raw layers itself under the settings
 * lock, so that a large file is walked once and not once per user.
 */
#include "admin/core/entr_records.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "foundation/appl.h"
#include "foundation/entr.h"
#include "foundation/password.h"
#include "foundation/paths.h"
#include "foundation/pref.h"
#include "foundation/settings.h"

namespace {

constexpr const char* kInstallSection = "Enterprise.Install";
constexpr const char* kGroupPrefix = "Enterprise.Group.";
constexpr const char* kUserPrefix = "Enterprise.User.";
// Stands for "no group" in lists and is accepted as such by Entr_SetUserGroup, which stores no key
// for it. Admin_UserListRows spells the same text itself, so both must change together.
constexpr const char* kNoGroup = "[None]";
constexpr const char* kDefaultAdmin = "QMK Administrator";

// Turns null into empty text, since building a std::string from a null pointer is undefined.
std::string Text(const char* text) {
    return text ? text : "";
}

// Ids that differ only in letter case count as equal here; the stable sorts that use this then
// leave them in the order they arrived.
bool NoCaseLess(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// Changes A to Z only and leaves other bytes as they are. The results serve as map keys in
// Entr_ListUserRows.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The ids of the sections named prefix + id (prefix with letter case, id not empty), in the
// order of Setting_GetSectionNames.
std::vector<std::string> SectionIds(const char* prefix) {
    std::vector<std::string> ids;
    const size_t n = std::strlen(prefix);
    for (const std::string& name : Setting_GetSectionNames()) {
        // The length test drops a section that is the bare prefix. "Enterprise.Group." has 17
        // characters, so "Enterprise.Group.A1" gives the id "A1".
        if (name.size() > n && name.compare(0, n, prefix) == 0) ids.push_back(name.substr(n));
    }
    return ids;
}

bool HasId(const char* prefix, const char* id) {
    // A null or empty id is never found, which also keeps null away from strcasecmp.
    if (!id || !*id) return false;
    for (const std::string& found : SectionIds(prefix)) {
        if (strcasecmp(found.c_str(), id) == 0) return true;
    }
    return false;
}

std::string Value(const char* section, const char* key) {
    return Text(Setting_GetString(section, key));
}

// Stores the value, or removes the key for an empty one.
bool SetOrRemove(const std::string& section, const char* key, const char* value) {
    if (!value || !*value) {
        (void)Setting_Delete(section.c_str(), key);
        // The result of the deletion is ignored: clearing a key that was not there is a success.
        return true;
    }
    return Setting_SetString(section.c_str(), key, value) != 0;
}

// "Save" = "TRUE" keeps the section in the file even when it holds nothing else.
StatusCode SetRecord(const char* prefix, const char* id, const char* key, const char* value) {
    // The id becomes part of a section name and may later name a file, so it is checked before
    // anything is written.
    if (!Entr_IsSafeId(id)) return kStatusBadArgument;
    const std::string section = prefix + std::string(id);
    if (!Setting_SetString(section.c_str(), "Save", "TRUE")) return kStatusBadArgument;
    return SetOrRemove(section, key, value) ? kStatusOk : kStatusBadArgument;
}

StatusCode SetInstallValue(const char* key, const char* value) {
    return SetOrRemove(kInstallSection, key, value) ? kStatusOk : kStatusBadArgument;
}

// Gives the first entry whose key matches without letter case. The entry still belongs to the
// layer, so the pointer is good only while the layer stays unchanged; callers hold the settings
// lock. A null section gives null, so a user present in one layer needs no special case.
const PrefEntry* FindEntry(const PrefSection* section, const char* key) {
    if (!section) return nullptr;
    for (const auto& entry : section->entries) {
        if (strcasecmp(entry->key.c_str(), key) == 0) return entry.get();
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> Entr_ListGroups(bool with_none) {
    std::vector<std::string> ids = SectionIds(kGroupPrefix);
    std::stable_sort(ids.begin(), ids.end(), NoCaseLess);
    // Inserted after the sort so that it stays first whatever the ids are.
    if (with_none) ids.insert(ids.begin(), kNoGroup);
    return ids;
}

// The list is built anew on each call, so a position holds only until a group is added or removed.
std::string Entr_GetGroupAt(int index) {
    const std::vector<std::string> ids = Entr_ListGroups(false);
    if (index < 0 || index >= static_cast<int>(ids.size())) return {};
    return ids[static_cast<size_t>(index)];
}

std::string Entr_GetGroupName(const char* id) {
    return Value((kGroupPrefix + Text(id)).c_str(), "Name");
}

StatusCode Entr_GroupExists(const char* id) {
    return HasId(kGroupPrefix, id) ? kStatusOk : kStatusNotFound;
}

int Entr_CountGroupUsers(const char* id) {
    // This test also guards the loop: it turns away a null id, which strcasecmp could not take,
    // and an empty one, which would match the users without a group.
    if (Entr_GroupExists(id) != kStatusOk) return 0;
    int count = 0;
    for (const EntrUserRow& row : Entr_ListUserRows()) {
        if (strcasecmp(row.group.c_str(), id) == 0) ++count;
    }
    return count;
}

StatusCode Entr_SetGroup(const char* id, const char* name) {
    return SetRecord(kGroupPrefix, id, "Name", name);
}

// Users keep their "Group" value. Entr_ListUserRows then finds no section for it and leaves their
// group empty.
void Entr_DeleteGroup(const char* id) {
    Entr_DeleteSection((kGroupPrefix + Text(id)).c_str());
}

std::string Entr_GetUserAt(int index) {
    const std::vector<std::string> logins = Entr_ListUsers();
    if (index < 0 || index >= static_cast<int>(logins.size())) return {};
    return logins[static_cast<size_t>(index)];
}

std::string Entr_GetUserName(const char* login) {
    return Entr_GetUserValue(login, "Name");
}

std::string Entr_GetUserPass(const char* login) {
    return Entr_GetUserValue(login, "Pass");
}

StatusCode Entr_UserExists(const char* login) {
    return HasId(kUserPrefix, login) ? kStatusOk : kStatusNotFound;
}

StatusCode Entr_SetUserName(const char* login, const char* name) {
    return SetRecord(kUserPrefix, login, "Name", name);
}

StatusCode Entr_SetUserPass(const char* login, const char* password) {
    const std::string typed = Text(password);
    // An empty text removes the key, and a text already in stored form is written unchanged, so
    // that saving a user again does not hash the hash.
    if (typed.empty() || Password_IsHashed(typed.c_str()))
        return SetRecord(kUserPrefix, login, "Pass", typed.c_str());
    const std::string stored = Entr_HashPassword(typed.c_str());
    // An empty hash of a typed password means the random source failed: store nothing clear.
    if (stored.empty()) return kStatusBadArgument;
    return SetRecord(kUserPrefix, login, "Pass", stored.c_str());
}

StatusCode Entr_SetUserGroup(const char* login, const char* group_id) {
    // "[none]" in any letter case becomes empty, and null passes through; SetOrRemove removes the
    // key for both. Whether the group exists is not checked here.
    const char* id = group_id && strcasecmp(group_id, kNoGroup) == 0 ? "" : group_id;
    return SetRecord(kUserPrefix, login, "Group", id);
}

void Entr_DeleteUser(const char* login) {
    Entr_DeleteSection((kUserPrefix + Text(login)).c_str());
}

std::vector<EntrUserRow> Entr_ListUserRows() {
    std::vector<EntrUserRow> rows;
    // Held to the end, because the maps below keep pointers into the layers.
    auto lock = Setting_Lock();
    const PrefStore* layers[] = {Setting_GetLayer(SettingLayer::kMain),
                                 Setting_GetLayer(SettingLayer::kUser)};
    // Sections by lower-case name: the main layer's and the user layer's of the same name.
    std::map<std::string, std::pair<const PrefSection*, const PrefSection*>> users;
    std::vector<std::string> order;             // lower-case user section names, main layer's first
    std::map<std::string, std::string> groups;  // lower-case id -> id as first spelled
    const size_t user_n = std::strlen(kUserPrefix);
    const size_t group_n = std::strlen(kGroupPrefix);
    for (int layer = 0; layer < 2; ++layer) {
        if (!layers[layer]) continue;
        for (const auto& section : layers[layer]->sections) {
            const std::string& name = section->name;
            if (name.size() > group_n && name.compare(0, group_n, kGroupPrefix) == 0) {
                groups.emplace(Lower(name.substr(group_n)), name.substr(group_n));
            } else if (name.size() > user_n && name.compare(0, user_n, kUserPrefix) == 0) {
                const std::string key = Lower(name);
                // emplace adds nothing when the key is there, so a user found in both layers gets
                // one row, with the login as the main layer spells it.
                auto [it, added] = users.emplace(key, std::make_pair(nullptr, nullptr));
                if (added) {
                    order.push_back(key);
                    rows.push_back(EntrUserRow{name.substr(user_n), {}, {}});
                }
                (layer == 0 ? it->second.first : it->second.second) = section.get();
            }
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& [main, user] = users[order[i]];
        // An entry in the user layer wins even when its value is empty; the main layer is asked
        // only when the key is missing there.
        auto value = [&](const char* key) {
            const PrefEntry* entry = FindEntry(user, key);
            if (!entry) entry = FindEntry(main, key);
            return entry ? entry->value : std::string();
        };
        rows[i].name = value("Name");
        // "Group" = "SALES" with a section "Enterprise.Group.Sales" gives "Sales"; a value without
        // a section leaves the group empty.
        const auto group = groups.find(Lower(value("Group")));
        if (group != groups.end()) rows[i].group = group->second;
    }
    // Sorting comes last: until here rows[i] and order[i] describe the same user.
    std::stable_sort(rows.begin(), rows.end(), [](const EntrUserRow& a, const EntrUserRow& b) {
        return NoCaseLess(a.login, b.login);
    });
    return rows;
}

StatusCode Entr_SetInstallName(const char* name) {
    const std::string text = Text(name);
    // A name that spells the program's own folder is what an empty name shows.
    if (Path_Equal(text.c_str(), Appl_GetProgramFolder())) return SetInstallValue("Name", "");
    return SetInstallValue("Name", text.c_str());
}

StatusCode Entr_SetAdminName(const char* name) {
    const std::string text = Text(name);
    // Compared exactly, so the same words in another letter case are stored.
    return SetInstallValue("Admin", text == kDefaultAdmin ? "" : text.c_str());
}

StatusCode Entr_SetContact(const char* text) {
    return SetInstallValue("Contact", text);
}

StatusCode Entr_SetDataPath(const char* path) {
    // Empty is a choice of its own (the install folder), so it is stored too.
    return Setting_SetString(kInstallSection, "Data", Text(path).c_str()) ? kStatusOk
                                                                          : kStatusBadArgument;
}

int Path_Equal(const char* a, const char* b) {
    const char* lower_a = Path_ToLower(a);
    if (!lower_a) return 0;
    // Copied before the second call, so the comparison holds even if Path_ToLower hands out one
    // buffer again. A null from either call gives 0, so two failures do not count as equal.
    const std::string first = lower_a;
    const char* lower_b = Path_ToLower(b);
    return lower_b && first == lower_b ? 1 : 0;
}

void Entr_DeleteSection(const char* section) {
    (void)Setting_DeleteSection(section);
}

std::vector<std::string> Admin_UserListRows(std::vector<std::string>* logins) {
    std::vector<std::string> rows;
    if (logins) logins->clear();
    // One pass over the file: a group look-up per user would scan every section each time.
    for (const EntrUserRow& user : Entr_ListUserRows()) {
        // A user u1 without a group gives "u1\tUser One\t[None]". rows and logins grow together,
        // so one position serves both.
        rows.push_back(user.login + "\t" + user.name + "\t" +
                       (user.group.empty() ? "[None]" : user.group));
        if (logins) logins->push_back(user.login);
    }
    return rows;
}
