#include "admin/core/entr_files.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "admin/core/admin_app.h"
#include "admin/core/entr_records.h"
#include "foundation/appl.h"
#include "foundation/entr.h"
#include "foundation/log.h"
#include "foundation/password.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/pref.h"
#include "foundation/progress.h"
#include "foundation/settings.h"
#include "foundation/shared_file.h"
#include "platform/core/threads.h"

namespace {

constexpr const char* kUserPrefix = "Enterprise.User.";
constexpr mode_t kSharedFileMode = 0644;
// Hashes at once: each takes a core for about a tenth of a second.
constexpr unsigned kMaxHashThreads = 8;

// Reads of the enterprise file taken again while another save replaces it.
constexpr int kSteadyReadAttempts = 5;

struct EditedFile {
    AdminFileKind kind = AdminFileKind::kNone;
    std::string path;
    std::string id;  // the group id or login of a group or user file
    FileBytes read;  // the file's bytes when it was loaded, compared before it is replaced
};

struct QueuedDeletion {
    AdminFileKind kind;  // kGroup or kUser
    std::string id;
    std::string path;
    FileBytes read;  // the file's bytes when its deletion was chosen
};

EditedFile g_edited;
std::vector<QueuedDeletion> g_queue;

// Missing means the system says so; any other failure to look counts as present, so that a
// file we may not even see is never taken for a new one.
bool MayExist(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return true;
    return errno != ENOENT && errno != ENOTDIR;
}

// Why the file cannot be read: the errno of one more attempt.
int ReadFailure(const std::string& path) {
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file) return errno;
    char byte = 0;
    const bool failed = std::fread(&byte, 1, 1, file) == 0 && std::ferror(file);
    const int err = failed ? errno : 0;
    std::fclose(file);
    return err;
}

StatusCode RefuseUnreadable(const std::string& path, int err) {
    if (!err) err = ReadFailure(path);
    Status_SetMessage("Could not read the settings file %s: %s. Nothing was changed.", path.c_str(),
                      std::strerror(err ? err : EIO));
    Log_Write(2, "ADMIN: Refused to edit over the unreadable file %s", path.c_str());
    Admin_EndEdit();
    return kStatusAppError;
}

// Loads the enterprise file and keeps the bytes it was read from: read before and after the
// load, taken again while another save changes the file in between.
StatusCode LoadEnterpriseSteady(FileBytes* read) {
    for (int attempt = 0; attempt < kSteadyReadAttempts; ++attempt) {
        FileBytes before;
        FileBytes after;
        const bool readable = SharedFile_Read(Entr_GetFilePath(), &before);
        const StatusCode rc = Entr_LoadFile();
        if (rc < 0) return rc;
        if (!readable || (SharedFile_Read(Entr_GetFilePath(), &after) && after == before)) {
            *read = std::move(before);
            return kStatusOk;
        }
        Setting_FreeAll();
    }
    Status_SetMessage(
        "Could not read the settings file %s: it keeps changing. Nothing was changed.",
        Entr_GetFilePath());
    return kStatusAppError;
}

bool g_conflict = false;

// Reads one file of the stack into its layer. A missing file adds nothing; one that exists
// but could not be read is refused.
StatusCode Load(SettingLayer layer, const std::string& path) {
    if (path.empty()) return kStatusOk;
    errno = 0;
    const int read = layer == SettingLayer::kMain ? Setting_LoadMain(path.c_str())
                                                  : Setting_LoadUser(path.c_str());
    const int err = errno;
    if (read || !MayExist(path)) return kStatusOk;
    return RefuseUnreadable(path, err);
}

// Reads the file being edited into the user layer from the bytes kept for the save's compare.
StatusCode LoadEdited(const std::string& path, FileBytes* read) {
    if (path.empty() || SharedFile_LoadUser(path, read)) return kStatusOk;
    return RefuseUnreadable(path, errno);
}

// Fresh layers with the current application's defaults and the enterprise file beneath.
// The enterprise file's path comes from the defaults alone, as the programs find it.
StatusCode LoadBeneath() {
    Admin_EndEdit();
    const StatusCode rc = Appl_InstallDefaults();
    if (rc < 0) return rc;
    return Load(SettingLayer::kMain, Entr_GetFilePath());
}

// The group file of the id beneath the layers as they stand; empty without a group.
std::string GroupPathOf(const std::string& group) {
    return group.empty() ? std::string() : std::string(Entr_GetGroupFilePath(group.c_str()));
}

StatusCode Finish(AdminFileKind kind, const std::string& path, const std::string& id,
                  FileBytes read) {
    (void)Appl_MigrateSettings();
    g_edited = EditedFile{kind, path, id, std::move(read)};
    return kStatusOk;
}

bool SameId(const std::string& a, const char* b) {
    return b && strcasecmp(a.c_str(), b) == 0;
}

// The id as the list spells it (compared without case); the id itself when it is not listed.
std::string SpelledId(const std::vector<std::string>& ids, const char* id) {
    for (const std::string& listed : ids) {
        if (SameId(listed, id)) return listed;
    }
    return id ? id : "";
}

StatusCode Conflict(const std::string& path) {
    g_conflict = true;
    Status_SetMessage(
        "Another administrator changed this file after you opened it:\r\r%s\r\rYour changes "
        "were not saved. The file is shown again as it is now, so that you can make them again.",
        path.c_str());
    Log_Write(2, "ADMIN: Not saved: %s changed since it was read", path.c_str());
    return kStatusAppError;
}

// The lock of a file to replace or delete, taken and compared with the bytes it was read from.
StatusCode LockUnchanged(const std::string& path, const FileBytes& read,
                         std::vector<std::unique_ptr<SharedFileLock>>* held) {
    held->push_back(std::make_unique<SharedFileLock>(path));
    switch (held->back()->Check(path, read)) {
        case SharedFileCheck::kUnchanged:
            return kStatusOk;
        case SharedFileCheck::kChanged:
            return Conflict(path);
        case SharedFileCheck::kFailed:
            break;
    }
    return kStatusAppError;
}

// The queued files whose group or user the file about to be saved no longer holds, each locked
// and still as it was when its deletion was chosen (files gone meanwhile are left out).
StatusCode LockDeletions(std::vector<const QueuedDeletion*>* doomed,
                         std::vector<std::unique_ptr<SharedFileLock>>* held) {
    for (const QueuedDeletion& entry : g_queue) {
        const bool still_there = entry.kind == AdminFileKind::kGroup
                                     ? Entr_GroupExists(entry.id.c_str()) == kStatusOk
                                     : Entr_UserExists(entry.id.c_str()) == kStatusOk;
        if (still_there) continue;
        const StatusCode rc = LockUnchanged(entry.path, entry.read, held);
        if (rc != kStatusOk) return rc;
        if (entry.read) doomed->push_back(&entry);
    }
    return kStatusOk;
}

void Delete(const std::vector<const QueuedDeletion*>& doomed) {
    for (const QueuedDeletion* entry : doomed) {
        if (!Path_Delete(entry->path.c_str())) {
            Log_Write(2, "ADMIN: Could not delete %s: %s", entry->path.c_str(),
                      std::strerror(errno));
        }
    }
}

// Writes the user layer to the edited file of that kind (and id), holding its lock and only
// while it still holds the bytes it was loaded from; the enterprise file's save also deletes the
// queued files, under their own locks and compares.
StatusCode SaveEdited(AdminFileKind kind, const char* id) {
    if (g_edited.kind != kind || (!g_edited.id.empty() && !SameId(g_edited.id, id)) ||
        g_edited.path.empty()) {
        return kStatusBadArgument;
    }
    const std::string& path = g_edited.path;
    const char* folder = Path_GetFolder(path.c_str());
    if (folder && *folder && !Path_MakeFolders(folder)) {
        const int err = errno;
        Status_SetMessage("Could not save settings to %s: %s", path.c_str(), std::strerror(err));
        return kStatusAppError;
    }
    std::vector<std::unique_ptr<SharedFileLock>> held;
    std::vector<const QueuedDeletion*> doomed;
    StatusCode rc = LockUnchanged(path, g_edited.read, &held);
    if (rc == kStatusOk && kind == AdminFileKind::kEnterprise) rc = LockDeletions(&doomed, &held);
    if (rc != kStatusOk) return rc;
    std::string bytes;
    {
        auto lock = Setting_Lock();
        bytes = Pref_Format(Setting_GetLayer(SettingLayer::kUser));
    }
    // Another user's link in the shared folders would make this save replace a file of theirs.
    rc = SharedFile_Write(path, bytes, kSharedFileMode, plat::LinkRule::kOwnedLinks);
    if (rc != kStatusOk) return rc;
    g_edited.read = std::move(bytes);
    Delete(doomed);
    if (kind == AdminFileKind::kEnterprise) g_queue.clear();
    return kStatusOk;
}

void Queue(AdminFileKind kind, const char* id, const char* path) {
    if (!path || !*path) return;
    QueuedDeletion entry{kind, id, path, {}};
    // A file that cannot be read is compared as missing, so its deletion is refused.
    if (!SharedFile_Read(entry.path, &entry.read)) entry.read.reset();
    g_queue.push_back(std::move(entry));
}

struct ClearPassword {
    std::string section;
    std::string clear;
    std::string hashed;
};

std::vector<ClearPassword> CollectClearPasswords() {
    std::vector<ClearPassword> found;
    auto lock = Setting_Lock();
    const PrefStore* store = Setting_GetLayer(SettingLayer::kUser);
    if (!store) return found;
    const size_t n = std::strlen(kUserPrefix);
    for (const auto& section : store->sections) {
        if (strncasecmp(section->name.c_str(), kUserPrefix, n) != 0) continue;
        // The entries read directly: a look-up by name would scan every section again.
        for (const auto& entry : section->entries) {
            if (strcasecmp(entry->key.c_str(), "Pass") != 0) continue;
            if (!entry->value.empty() && !Password_IsHashed(entry->value.c_str()))
                found.push_back(ClearPassword{section->name, entry->value, {}});
        }
    }
    return found;
}

// Hashes every entry on a few threads; the caller's thread reports the progress.
int HashAll(std::vector<ClearPassword>* passwords) {
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::atomic<bool> failed{false};
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t count = passwords->size();
    const size_t threads = std::min<size_t>({count, cores, kMaxHashThreads});
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < count; i = next++) {
                ClearPassword& entry = (*passwords)[i];
                entry.hashed = Entr_HashPassword(entry.clear.c_str());
                if (entry.hashed.empty()) failed = true;
                ++done;
            }
        });
    }
    while (done < count) {
        (void)Progress_Update(static_cast<int>(done * 100 / count), nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (std::thread& thread : pool) thread.join();
    return failed ? -1 : 0;
}

}  // namespace

StatusCode Admin_LoadEnterpriseFile() {
    Admin_EndEdit();
    FileBytes read;
    const StatusCode rc = LoadEnterpriseSteady(&read);
    if (rc != kStatusOk) {
        Admin_EndEdit();
        return rc;
    }
    for (const EntrLoadedFile& file : Entr_GetLoadedFiles()) {
        if (file.role != "enterprise") continue;
        if (!file.read && MayExist(file.path)) return RefuseUnreadable(file.path, 0);
        g_edited = EditedFile{AdminFileKind::kEnterprise, file.path, {}, read};
    }
    if (g_edited.path.empty()) {
        Status_SetMessage("No folder for the enterprise file");
        Admin_EndEdit();
        return kStatusAppError;
    }
    const EntrDamagedLine damaged = read ? Entr_FindDamagedLine(*read) : EntrDamagedLine{};
    if (damaged.line) {
        // Saved, the entries read into the section before it would stay there for good.
        Status_SetMessage(
            "The settings file %s has a damaged section header at line %d: \"%s\" %s. Correct "
            "the line before editing the file. Nothing was changed.",
            g_edited.path.c_str(), damaged.line, damaged.text.c_str(), damaged.fault.c_str());
        Log_Write(2, "ADMIN: Refused to edit %s: damaged line %d", g_edited.path.c_str(),
                  damaged.line);
        Admin_EndEdit();
        return kStatusAppError;
    }
    return kStatusOk;
}

bool Admin_SaveConflicted() {
    return g_conflict;
}

int Admin_HashClearPasswords() {
    std::vector<ClearPassword> passwords = CollectClearPasswords();
    if (passwords.empty()) return 0;
    (void)Progress_Push(0, 0, "Protecting %zu passwords...", passwords.size());
    plat::Worker worker;
    int rc = kEntrHashFailed;
    if (worker.Start([&passwords] { return HashAll(&passwords); })) {
        (void)plat::WaitPumping(worker);
        rc = worker.Result();
    }
    (void)Progress_Pop();
    if (rc != 0) return kEntrHashFailed;
    auto lock = Setting_Lock();
    PrefStore* store = Setting_GetLayer(SettingLayer::kUser);
    int replaced = 0;
    for (const ClearPassword& entry : passwords) {
        PrefSection* section = Pref_FindSection(store, entry.section.c_str());
        if (!section) continue;
        for (const auto& value : section->entries) {
            // Only the value hashed: an edit made meanwhile stays as it is.
            if (strcasecmp(value->key.c_str(), "Pass") == 0 && value->value == entry.clear) {
                value->value = entry.hashed;
                ++replaced;
            }
        }
    }
    return replaced;
}

StatusCode Entr_SaveFile() {
    if (g_edited.kind != AdminFileKind::kEnterprise) return kStatusBadArgument;
    if (Admin_HashClearPasswords() < 0) {
        Status_SetMessage("Could not protect the passwords of %s; nothing was saved.",
                          g_edited.path.c_str());
        return kStatusAppError;
    }
    return SaveEdited(AdminFileKind::kEnterprise, nullptr);
}

StatusCode Entr_LoadApplFile(int install_side) {
    StatusCode rc = LoadBeneath();
    if (rc != kStatusOk) return rc;
    const std::string path = Entr_GetProductFilePath(install_side);
    FileBytes read;
    rc = LoadEdited(path, &read);
    if (rc != kStatusOk) return rc;
    return Finish(AdminFileKind::kApplication, path, {}, std::move(read));
}

StatusCode Entr_SaveApplFile(int install_side) {
    if (g_edited.kind == AdminFileKind::kApplication && !install_side) return kStatusBadArgument;
    return SaveEdited(AdminFileKind::kApplication, nullptr);
}

StatusCode Entr_LoadGroupFile(const char* id) {
    if (!Entr_IsSafeId(id)) return kStatusBadArgument;
    StatusCode rc = LoadBeneath();
    if (rc != kStatusOk) return rc;
    // The programs name the file after the id as the group's section spells it.
    const std::string spelled = SpelledId(Entr_ListGroups(false), id);
    const std::string appl = Entr_GetProductFilePath(1);
    const std::string group = Entr_GetGroupFilePath(spelled.c_str());
    FileBytes read;
    rc = Load(SettingLayer::kMain, appl);
    if (rc == kStatusOk) rc = LoadEdited(group, &read);
    if (rc != kStatusOk) return rc;
    return Finish(AdminFileKind::kGroup, group, id, std::move(read));
}

StatusCode Entr_SaveGroupFile(const char* id) {
    return SaveEdited(AdminFileKind::kGroup, id);
}

StatusCode Admin_LoadUserFile(const char* login) {
    if (!Entr_IsSafeId(login)) return kStatusBadArgument;
    StatusCode rc = LoadBeneath();
    if (rc != kStatusOk) return rc;
    const std::string appl = Entr_GetProductFilePath(1);
    const std::string group = GroupPathOf(Entr_GetUserGroup(login));
    const std::string user = Entr_GetUserFilePath(SpelledId(Entr_ListUsers(), login).c_str());
    FileBytes read;
    rc = Load(SettingLayer::kMain, appl);
    if (rc == kStatusOk) rc = Load(SettingLayer::kMain, group);
    if (rc == kStatusOk) rc = LoadEdited(user, &read);
    if (rc != kStatusOk) return rc;
    return Finish(AdminFileKind::kUser, user, login, std::move(read));
}

StatusCode Admin_SaveUserFile(const char* login) {
    return SaveEdited(AdminFileKind::kUser, login);
}

void Admin_DeleteGroup(const char* id) {
    // The programs name the file after the id as its section spells it.
    const std::string spelled = SpelledId(Entr_ListGroups(false), id);
    if (Entr_IsSafeId(spelled.c_str()))
        Queue(AdminFileKind::kGroup, spelled.c_str(), Entr_GetGroupFilePath(spelled.c_str()));
    Entr_DeleteGroup(id);
}

void Admin_DeleteUser(const char* login) {
    const std::string spelled = SpelledId(Entr_ListUsers(), login);
    if (Entr_IsSafeId(spelled.c_str()))
        Queue(AdminFileKind::kUser, spelled.c_str(), Entr_GetUserFilePath(spelled.c_str()));
    Entr_DeleteUser(login);
}

void Admin_EndEdit() {
    Setting_FreeAll();
    g_edited = EditedFile{};
    g_conflict = false;
    g_queue.clear();
}

AdminFileKind Admin_EditedFileKind() {
    return g_edited.kind;
}

std::string Admin_EditedFilePath() {
    return g_edited.path;
}
