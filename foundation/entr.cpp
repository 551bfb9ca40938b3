/*
 * Builds the program's settings from a stack of files and writes the user's layer back. With a
 * login the files are read in the order enterprise, product, group and user, the last into a layer
 * of its own. The enterprise file has to come first, because its sections name the user's group. A
 * load into the user layer keeps the file's bytes, and Entr_SaveSettings replaces the file only
 * while it still matches them. Look-ups of users and groups answer from the sections loaded so
 * far. g_trace_mutex guards the load record and the kept bytes.
 */
#include "foundation/entr.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include "foundation/appl.h"
#include "foundation/folder_alias.h"
#include "foundation/log.h"
#include "foundation/password.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/pref_lines.h"
#include "foundation/shared_file.h"
#include "platform/core/osinfo.h"

namespace {

constexpr const char* kInstallSection = "Enterprise.Install";
constexpr const char* kUserPrefix = "Enterprise.User.";
constexpr const char* kGroupPrefix = "Enterprise.Group.";
constexpr const char* kEnterpriseFile = "qmk_entr.ini";
// DataFolder replaces this text in the Data entry by the install folder before it expands the
// path.
constexpr const char* kInstallationAlias = "<Installation Path>";
constexpr size_t kNetworkUserCapacity = 64;
// The user's settings may hold what only the user should read.
constexpr mode_t kUserFileMode = 0600;

// Appl_GetKind gives the index into this table, so the position of a row matters: a row put in the
// middle would give the products after it the wrong files.
const ProductPrefFiles kProductFiles[] = {
    {"tolvanes.ini", "tvg", "tvu"},
    {"quorrin32.ini", "qrg", "qru"},
    {"fendral32.ini", "fdg", "fdu"},
    {"brismel32.ini", "bmg", "bmu"},
};

// Guards both g_trace and g_user_read. It is not recursive, so LoadInto takes it only after
// LoadUser has released it.
std::mutex g_trace_mutex;
std::vector<EntrLoadedFile> g_trace;

// The file the user layer was last built from, with its bytes then: the save at exit replaces
// it only while it still holds them, so that an administrator's change made meanwhile stays.
struct UserFileRead {
    std::string path;
    FileBytes bytes;
};
// Replaced by every load into the user layer, that of the enterprise file included, which is why
// the save compares the path before it uses the bytes.
std::optional<UserFileRead> g_user_read;

void ClearTrace() {
    std::lock_guard<std::mutex> lock(g_trace_mutex);
    g_trace.clear();
}

// Control characters of outside texts would break the log line they are written to.
std::string Printable(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // replaced as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return out;
}

bool StartsWith(const std::string& text, const char* prefix, bool with_case) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    return with_case ? text.compare(0, n, prefix) == 0 : strncasecmp(text.c_str(), prefix, n) == 0;
}

// The part after the prefix of the section named prefix + id (compared without case), as the
// section spells it; empty when there is none.
std::string FindSectionId(const char* prefix, const char* id) {
    const std::string wanted = std::string(prefix) + (id ? id : "");
    for (const std::string& name : Setting_GetSectionNames()) {
        // Names that are equal apart from case have the same length, so cutting off the prefix by
        // its length leaves exactly the id.
        if (strcasecmp(name.c_str(), wanted.c_str()) == 0) return name.substr(std::strlen(prefix));
    }
    return {};
}

const ProductPrefFiles* CurrentFiles() {
    return Entr_GetProductPrefFiles(Appl_GetKind());
}

std::string InstallFolder() {
    // An entry that is missing, is not absolute or cannot be normalized falls through to the
    // program's own folder.
    const char* path = Setting_GetString(kInstallSection, "Path");
    // A folder that names a drive, or any relative text, is no folder of this system.
    if (path && *path && Path_HasDrive(path)) {
        const char* norm = Path_Normalize(path);
        if (norm) return norm;
    }
    return Appl_GetProgramFolder();
}

std::string ReplaceAll(std::string text, const std::string& find, const std::string& by) {
    size_t pos = 0;
    while ((pos = text.find(find, pos)) != std::string::npos) {
        text.replace(pos, find.size(), by);
        // Moving past the inserted text keeps a replacement that itself contains find from being
        // replaced forever. find must not be empty, or the loop would not end.
        pos += by.size();
    }
    return text;
}

std::string DataFolder() {
    const std::string install = InstallFolder();
    const char* data = Setting_GetString(kInstallSection, "Data");
    // With the install folder "/srv/office", the entry "<Installation Path>/data" goes to
    // Path_Expand as "/srv/office/data". When the expansion comes out empty, the install folder
    // itself serves as the data folder.
    const std::string text = ReplaceAll(data ? data : "", kInstallationAlias, install);
    const char* expanded = Path_Expand(text.c_str());
    if (expanded && !*expanded) return install;
    if (expanded && Path_HasDrive(expanded)) return expanded;
    // Unusable (a Windows path, an unknown alias, too long): the program's own default.
    const std::string fallback = Appl_GetDataFolder();
    return fallback.empty() ? install : fallback;
}

// The folder joined with the name; empty when the folder is not absolute or the result too
// long.
std::string JoinInFolder(const std::string& folder, const std::string& name) {
    // An empty result stands for "no usable path" and is passed on: LoadInto records it as not
    // read, and Entr_SaveSettings reports an error. The name is tested because WithExtension gives
    // an empty one when it fails.
    if (folder.empty() || !Path_HasDrive(folder.c_str()) || name.empty()) return {};
    const char* joined = Path_Join(folder.c_str(), name.c_str());
    return joined ? std::string(joined) : std::string();
}

std::string WithExtension(const char* id, const char* extension) {
    const char* named = Path_AddExtension(id, extension);
    return named ? std::string(named) : std::string();
}

std::string EnterpriseFilePath() {
    return JoinInFolder(InstallFolder(), kEnterpriseFile);
}

std::string ProductFilePath(bool install_side) {
    const ProductPrefFiles* files = CurrentFiles();
    if (!files) return {};
    // Both sides use the same file name, so the two paths are one file when the data folder is the
    // install folder.
    return JoinInFolder(install_side ? InstallFolder() : DataFolder(), files->main_file);
}

std::string GroupFilePath(const char* group_id) {
    const ProductPrefFiles* files = CurrentFiles();
    // The id becomes part of a file name and is therefore checked before the join; one that holds
    // "../" could otherwise lead out of the install folder.
    if (!files || !Entr_IsSafeId(group_id)) return {};
    return JoinInFolder(InstallFolder(), WithExtension(group_id, files->group_ext));
}

std::string UserFilePath(const char* login) {
    const ProductPrefFiles* files = CurrentFiles();
    if (!files || !Entr_IsSafeId(login)) return {};
    return JoinInFolder(DataFolder(), WithExtension(login, files->user_ext));
}

// Reads the file into the user layer from the bytes kept for the save's compare.
bool LoadUser(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_trace_mutex);
    // The old bytes are dropped before the read, so a failure cannot leave those of an earlier
    // file under the new path. The lock stays held during the read because the bytes are written
    // straight into g_user_read.
    g_user_read = UserFileRead{path, {}};
    return SharedFile_LoadUser(path, &g_user_read->bytes) && g_user_read->bytes;
}

// Reads one file of the stack over the layer and records the attempt. A missing file is
// skipped: the layers keep what they hold.
bool LoadInto(SettingLayer layer, const char* role, const std::string& path) {
    bool read = false;
    if (!path.empty()) {
        read = layer == SettingLayer::kMain ? Setting_LoadMain(path.c_str()) != 0 : LoadUser(path);
    }
    std::lock_guard<std::mutex> lock(g_trace_mutex);
    // An empty path is recorded too, as not read, so the trace shows each step of the stack that
    // was attempted.
    g_trace.push_back(EntrLoadedFile{layer, role, path, read});
    return read;
}

StatusCode RefuseId(const char* what, const char* id) {
    // The refused id goes through Printable for the message as well as for the log.
    // Entr_LoadSettings drops the returned status for a group id and goes on without the group
    // file.
    const std::string shown = Printable(id);
    Status_SetMessage("Illegal %s \"%s\": it may not name a file", what, shown.c_str());
    Log_Write(3, "ENTR: Refused %s \"%s\"", what, shown.c_str());
    return kStatusBadArgument;
}

// The key the reader gives a line it cannot read ("Bad.0", "Bad.1"...), also when such an entry
// was saved back and read again.
constexpr const char* kBadKeyPrefix = "Bad.";

// Whether an entry of the section is a damaged line: in a user's or a group's section every
// "Bad.N" entry is (the entries after it may be another user's, password included); in the other
// "Enterprise." sections one that looks like a section header.
bool IsDamage(const std::string& section, const std::string& key, const std::string& value) {
    // In a user's section "Bad.0" is damage whatever its value. In "Enterprise.Install" it is
    // damage with the value "[Enterprise.User.desk1" but not with "some words", and outside the
    // "Enterprise." sections it is not damage at all.
    if (!StartsWith(key, kBadKeyPrefix, false)) return false;
    if (StartsWith(section, kUserPrefix, false) || StartsWith(section, kGroupPrefix, false))
        return true;
    return StartsWith(section, "Enterprise.", false) && !value.empty() && value.front() == '[';
}

// What is wrong with a damaged line, in words.
std::string DamageFault(const PrefLine& line) {
    // Entries are sorted out first, since the tests below describe raw lines and front() needs a
    // text that is not empty. "[Enterprise.User.desk1" is reported for its missing bracket, "[a]
    // b" for the text after it.
    if (line.kind == PrefLineKind::kEntry)
        return "is a damaged line that an earlier save kept as an entry";
    if (line.text.front() != '[')
        return "is neither a section header in \"[\" and \"]\" nor an entry with \"=\"";
    if (line.text.find(']') == std::string_view::npos) return "has no closing \"]\"";
    return "has text after its closing \"]\"";
}

const char* Kept(std::string* buffer, std::string value) {
    *buffer = std::move(value);
    // The pointer holds until the same function is called again on the same thread. Each caller
    // has its own buffer, so the results of two different functions can be used together.
    return buffer->c_str();
}

}  // namespace

const ProductPrefFiles* Entr_GetProductPrefFiles(int kind) {
    if (kind < 0 || kind >= static_cast<int>(std::size(kProductFiles))) return nullptr;
    return &kProductFiles[kind];
}

int Entr_IsSafeId(const char* id) {
    if (!id || !*id) return 0;
    // Two dots are refused wherever they stand: "a..b" fails, "a.b" passes.
    if (std::strstr(id, "..")) return 0;
    for (const char* p = id; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return 0;
    }
    return 1;
}

StatusCode Entr_LoadFile() {
    ClearTrace();
    const StatusCode rc = Appl_InstallDefaults();
    if (rc < 0) return rc;
    // The enterprise file goes into the user layer here, the layer that Entr_SaveSettings writes
    // to a user's or product's file; Entr_LoadSettings therefore has to run before such a save. A
    // file that cannot be read is no error and shows only in Entr_GetLoadedFiles.
    LoadInto(SettingLayer::kUser, "enterprise", EnterpriseFilePath());
    (void)Appl_MigrateSettings();
    return kStatusOk;
}

StatusCode Entr_LoadSettings(const char* login) {
    ClearTrace();
    const bool with_login = login && *login;
    // Checked before anything is freed or loaded, so a refused login leaves the current settings
    // in place; only the trace has been cleared.
    if (with_login && !Entr_IsSafeId(login)) return RefuseId("login", login);
    StatusCode rc = Appl_InstallDefaults();
    if (rc < 0) return rc;

    if (with_login) {
        if (!LoadInto(SettingLayer::kMain, "enterprise", EnterpriseFilePath())) {
            // The administrator may be replacing the file: build everything once more.
            Log_Write(3, "ENTR: Enterprise file not read, trying again");
            Setting_FreeAll();
            rc = Appl_InstallDefaults();
            if (rc < 0) return rc;
            LoadInto(SettingLayer::kUser, "enterprise", EnterpriseFilePath());
            (void)Appl_MigrateSettings();
            Setting_FreeAll();
            // Forgets the failed attempts, so that the trace describes only the layers that are
            // built from here on. The read that follows is not repeated again; whether it worked
            // is seen in the trace.
            ClearTrace();
            rc = Appl_InstallDefaults();
            if (rc < 0) return rc;
            LoadInto(SettingLayer::kMain, "enterprise", EnterpriseFilePath());
        }
        LoadInto(SettingLayer::kMain, "install", ProductFilePath(true));
        // Needs the user's section from the enterprise file, so it cannot move above that load.
        // The copy is taken because the returned text lies in a buffer that the next call
        // overwrites.
        const std::string group = Entr_GetUserGroup(login);
        if (!group.empty()) {
            // A refused group does not stop the log-in: GroupFilePath gives an empty path for it,
            // and the group step is recorded as not read.
            if (!Entr_IsSafeId(group.c_str())) (void)RefuseId("group id", group.c_str());
            LoadInto(SettingLayer::kMain, "group", GroupFilePath(group.c_str()));
        }
        LoadInto(SettingLayer::kUser, "user", UserFilePath(login));
    } else {
        const char* install = Path_Expand(InstallFolder().c_str());
        // Without a login the product file of the install folder is read only for a program
        // installed in the system's program folder. The data folder's file is read in either case
        // and is the one saved later.
        if (install && Path_IsInProgramFiles(install)) {
            LoadInto(SettingLayer::kMain, "install", ProductFilePath(true));
        }
        LoadInto(SettingLayer::kUser, "data", ProductFilePath(false));
    }
    (void)Appl_MigrateSettings();
    return kStatusOk;
}

StatusCode Entr_SaveSettings(const char* login) {
    const bool with_login = login && *login;
    if (with_login && !Entr_IsSafeId(login)) return RefuseId("login", login);
    (void)Appl_OnSaveSettings();
    const std::string path = with_login ? UserFilePath(login) : ProductFilePath(false);
    if (path.empty()) {
        Status_SetMessage("Could not save settings: no folder for the settings file");
        Log_Write(2, "PREF SAVE: No folder for the settings file");
        return kStatusAppError;
    }
    const char* folder = Path_GetFolder(path.c_str());
    if (folder && *folder && !Path_MakeFolders(folder)) {
        // errno is copied at once, because the calls that follow may change it.
        const int err = errno;
        Status_SetMessage("Could not save settings to %s: %s", path.c_str(), std::strerror(err));
        Log_Write(2, "PREF SAVE: Could not write %s: %s", path.c_str(), std::strerror(err));
        return kStatusAppError;
    }
    // The administrator writes the same files under the same lock.
    FileBytes expected;
    {
        std::lock_guard<std::mutex> lock(g_trace_mutex);
        // With the bytes of the load at hand, a change made at any time during the session is
        // noticed. For a file this program did not load last, the present contents stand in, and
        // only a change between this read and the lock is noticed. The mutex is released before
        // the wait for the file lock.
        if (g_user_read && g_user_read->path == path)
            expected = g_user_read->bytes;
        else if (!SharedFile_Read(path, &expected))
            expected.reset();
    }
    // Held until the function returns, so that no other writer using this lock can come between
    // the check and the write.
    SharedFileLock lock(path);
    switch (lock.Check(path, expected)) {
        case SharedFileCheck::kUnchanged:
            break;
        case SharedFileCheck::kChanged:
            Status_SetMessage(
                "Could not save settings to %s: another program or the administrator changed "
                "the file after this program read it; the settings changed in this session were "
                "not saved",
                path.c_str());
            return kStatusAppError;
        case SharedFileCheck::kFailed:
            return kStatusAppError;
    }
    std::string bytes;
    {
        // The layer is shared, so the settings stay locked while it is turned into text; the block
        // ends before the file is written, which keeps other threads from waiting on the disk.
        auto settings = Setting_Lock();
        bytes = Pref_Format(Setting_GetLayer(SettingLayer::kUser));
    }
    // The user's own settings may be linked into place: links are followed.
    const StatusCode rc = SharedFile_Write(path, bytes, kUserFileMode, plat::LinkRule::kFollow);
    if (rc != kStatusOk) return rc;
    std::lock_guard<std::mutex> lock_read(g_trace_mutex);
    // The file now holds this text. Without the update, the next save in the same session would
    // take the program's own write for a change by somebody else.
    g_user_read = UserFileRead{path, std::move(bytes)};
    return kStatusOk;
}

StatusCode Entr_Shutdown() {
    // Nothing is saved here: changes that should last need Entr_SaveSettings before this call.
    Setting_FreeAll();
    return kStatusOk;
}

std::vector<EntrLoadedFile> Entr_GetLoadedFiles() {
    std::lock_guard<std::mutex> lock(g_trace_mutex);
    return g_trace;
}

const char* Entr_GetInstallFolder() {
    thread_local std::string buffer;
    return Kept(&buffer, InstallFolder());
}

const char* Entr_GetDataFolder() {
    thread_local std::string buffer;
    return Kept(&buffer, DataFolder());
}

const char* Entr_GetFilePath() {
    thread_local std::string buffer;
    return Kept(&buffer, EnterpriseFilePath());
}

const char* Entr_GetProductFilePath(int install_side) {
    thread_local std::string buffer;
    // Both sides share one buffer, so a caller that needs the two paths must copy the first before
    // asking for the second.
    return Kept(&buffer, ProductFilePath(install_side != 0));
}

const char* Entr_GetGroupFilePath(const char* group_id) {
    thread_local std::string buffer;
    return Kept(&buffer, GroupFilePath(group_id));
}

const char* Entr_GetUserFilePath(const char* login) {
    thread_local std::string buffer;
    return Kept(&buffer, UserFilePath(login));
}

std::vector<std::string> Entr_ListUsers() {
    std::vector<std::string> users;
    const size_t n = std::strlen(kUserPrefix);
    for (const std::string& name : Setting_GetSectionNames()) {
        // The size test leaves out a section whose name is the bare prefix, which would give a
        // user without a login.
        if (name.size() > n && StartsWith(name, kUserPrefix, true)) users.push_back(name.substr(n));
    }
    // The stable sort keeps logins that differ only in case in the order of their sections.
    std::stable_sort(users.begin(), users.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return users;
}

int Entr_CountUsers() {
    return static_cast<int>(Entr_ListUsers().size());
}

const char* Entr_FindUser(const char* login) {
    thread_local std::string buffer;
    if (!Entr_IsSafeId(login)) return nullptr;
    // The answer has the section's spelling, not the caller's: "DESK1" finds "desk1". UserFilePath
    // uses a login as it is given, so the spelling matters where file names are told apart by
    // case.
    buffer = FindSectionId(kUserPrefix, login);
    return buffer.empty() ? nullptr : buffer.c_str();
}

std::string Entr_FindDamagedHeader(SettingLayer layer, const char* section) {
    // Held for the whole scan, since store points into the shared layer.
    auto lock = Setting_Lock();
    const PrefStore* store = Setting_GetLayer(layer);
    if (!store) return {};
    for (const auto& found : store->sections) {
        // A given section is compared by its full name; null stands for every section that begins
        // with "Enterprise.".
        if (section ? strcasecmp(found->name.c_str(), section) != 0
                    : !StartsWith(found->name, "Enterprise.", false))
            continue;
        for (const auto& entry : found->entries) {
            // An entry with an empty value is reported by its key, because an empty result means
            // that nothing is damaged.
            if (IsDamage(found->name, entry->key, entry->value))
                return entry->value.empty() ? entry->key : entry->value;
        }
    }
    return {};
}

EntrDamagedLine Entr_FindDamagedLine(std::string_view bytes) {
    EntrDamagedLine found;
    // Works on the raw bytes of a file rather than on a loaded layer, which is how it can tell the
    // line number. Returning true goes on to the next line, and false stops at the first damage;
    // without any, found stays as it was created.
    Pref_VisitLines(bytes, [&](const PrefLine& line) {
        const bool bad = line.kind == PrefLineKind::kBad;
        if (!bad && line.kind != PrefLineKind::kEntry) return true;
        const std::string section(line.section);
        // A line that cannot be read has not been given a numbered key yet, so the bare prefix is
        // used, which is enough for the test in IsDamage.
        const std::string key = bad ? std::string(kBadKeyPrefix) : std::string(line.key);
        if (!IsDamage(section, key, std::string(line.value))) return true;
        found.line = line.number;
        found.text = std::string(line.text);
        found.fault = DamageFault(line);
        return false;
    });
    return found;
}

StatusCode Entr_CheckPassword(const char* login, const char* password) {
    if (!Entr_IsSafeId(login)) return kStatusBadArgument;
    const std::string section = std::string(kUserPrefix) + login;
    if (!Setting_SectionExists(section.c_str())) return kStatusBadArgument;
    // Both layers are searched before the password is looked at. If the header
    // "[Enterprise.User.desk2" lacks its bracket, the entries after it fall into the section of
    // desk1 above, and the Pass found there may be that of desk2.
    for (const SettingLayer layer : {SettingLayer::kMain, SettingLayer::kUser}) {
        const std::string damaged = Entr_FindDamagedHeader(layer, section.c_str());
        if (damaged.empty()) continue;
        Log_Write(2, "ENTR: Log-in refused: the section of \"%s\" holds the damaged header \"%s\"",
                  Printable(login).c_str(), Printable(damaged.c_str()).c_str());
        return kStatusBadArgument;
    }
    const char* stored = Setting_GetString(section.c_str(), "Pass");
    // A wrong password gives the same status as an unknown login or a damaged section; only the
    // log tells the last case apart.
    return Password_Matches(stored, password) ? kStatusOk : kStatusBadArgument;
}

std::string Entr_HashPassword(const char* password) {
    return Password_Hash(password);
}

int Entr_HashClearPasswords(PrefStore* store, int iterations) {
    if (!store) return 0;
    int replaced = 0;
    for (const auto& section : store->sections) {
        if (!StartsWith(section->name, kUserPrefix, false)) continue;
        for (const auto& entry : section->entries) {
            if (strcasecmp(entry->key.c_str(), "Pass") != 0) continue;
            // Values already hashed are left alone, so running this again on the same store does
            // not hash a hash.
            if (entry->value.empty() || Password_IsHashed(entry->value.c_str())) continue;
            std::string hashed = Password_Hash(entry->value.c_str(), iterations);
            // The entry is still unchanged at this point, but those before it have been replaced
            // already, so after a failure the caller holds a partly converted store.
            if (hashed.empty()) return kEntrHashFailed;
            entry->value = std::move(hashed);
            ++replaced;
        }
    }
    return replaced;
}

const char* Entr_GetUserValue(const char* login, const char* key) {
    thread_local std::string buffer;
    buffer.clear();
    // A missing login or key gives an empty text, and so does a null value, so callers never get a
    // null pointer.
    if (!login || !*login || !key) return buffer.c_str();
    const std::string section = std::string(kUserPrefix) + login;
    const char* value = Setting_GetString(section.c_str(), key);
    if (value) buffer = value;
    return buffer.c_str();
}

const char* Entr_GetUserGroup(const char* login) {
    thread_local std::string buffer;
    const std::string group = Entr_GetUserValue(login, "Group");
    // The group must have a section of its own: with Group = "SALES" and a section
    // "Enterprise.Group.sales" the result is "sales", and without that section it is empty, as if
    // the user had no group. Entr_LoadSettings builds the file name from this spelling.
    buffer = group.empty() ? std::string() : FindSectionId(kGroupPrefix, group.c_str());
    return buffer.c_str();
}

const char* Entr_GetUserDisplayName(const char* login) {
    thread_local std::string buffer;
    // Copied first, because login may point into this function's own buffer from an earlier call.
    const std::string id = login ? login : "";
    const std::string section = kUserPrefix + id;
    if (!id.empty() && Setting_Exists(section.c_str(), "Name")) {
        const char* name = Setting_GetString(section.c_str(), "Name");
        return Kept(&buffer, std::string(name ? name : "") + " (" + id + ")");
    }
    return Kept(&buffer, id);
}

const char* Entr_GetGroupDisplayName(const char* group_id) {
    thread_local std::string buffer;
    const std::string id = group_id ? group_id : "";
    // No group has a text of its own for display, unlike Entr_GetUserDisplayName, which gives an
    // empty text for an empty login.
    if (id.empty()) return Kept(&buffer, "[None]");
    const std::string section = kGroupPrefix + id;
    const char* name = Setting_GetString(section.c_str(), "Name");
    if (name && *name) return Kept(&buffer, std::string(name) + " (" + id + ")");
    return Kept(&buffer, id);
}

const char* Entr_GetInstallName() {
    thread_local std::string buffer;
    const char* value = Setting_GetString(kInstallSection, "Name");
    return Kept(&buffer, value && *value ? value : "QMK Office");
}

const char* Entr_GetAdminName() {
    thread_local std::string buffer;
    const char* value = Setting_GetString(kInstallSection, "Admin");
    return Kept(&buffer, value && *value ? value : "QMK Administrator");
}

const char* Entr_GetContact() {
    thread_local std::string buffer;
    const char* value = Setting_GetString(kInstallSection, "Contact");
    return Kept(&buffer, value ? value : "");
}

const char* Entr_GetAdminContact() {
    thread_local std::string buffer;
    std::string text = Entr_GetAdminName();
    const std::string contact = Entr_GetContact();
    // Contact has no default, so without one the text is the name alone; with it, "Help Desk" and
    // "ext. 12" give "Help Desk at ext. 12".
    if (!contact.empty()) text += " at " + contact;
    return Kept(&buffer, text);
}

const char* Entr_GetNetworkUserName() {
    thread_local std::string buffer;
    std::string name = plat::LoginName();
    if (name.size() > kNetworkUserCapacity) name.resize(kNetworkUserCapacity);
    return Kept(&buffer, name);
}
