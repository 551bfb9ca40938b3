#include "admin/core/edit_cycles.h"

#include <string>

#include "admin/core/admin_app.h"
#include "admin/core/entr_files.h"
#include "admin/core/entr_records.h"

namespace {

// Loads the file, runs the editor over it and saves it on OK; the layers go in every case. A
// save refused because another administrator changed the file goes to on_conflict, if any:
// true loads the file again as it is now and runs the editor once more.
StatusCode RunEditor(const std::function<StatusCode()>& load, const AdminEditor& editor,
                     const std::function<StatusCode()>& save, const AdminConflict& on_conflict) {
    for (;;) {
        StatusCode rc = load();
        if (rc == kStatusOk) rc = editor() ? save() : kStatusUserAbort;
        const bool again = rc != kStatusOk && Admin_SaveConflicted() && on_conflict &&
                           on_conflict(Status_GetText(rc));
        Admin_EndEdit();
        if (!again) return rc;
    }
}

// An options run from inside an enterprise run: the enterprise changes are written first, and
// the enterprise file is loaded again afterwards whatever happened.
StatusCode RunOptions(int index, const std::function<StatusCode()>& load, const AdminEditor& editor,
                      const std::function<StatusCode()>& save, const AdminConflict& on_conflict) {
    if (!Admin_ApplicationName(index)) return kStatusBadArgument;
    StatusCode rc = Entr_SaveFile();
    if (rc != kStatusOk) return rc;
    Admin_EndEdit();
    (void)Admin_SetApplication(index);
    rc = RunEditor(load, editor, save, on_conflict);
    const StatusCode reloaded = Admin_LoadEnterpriseFile();
    return rc != kStatusOk ? rc : reloaded;
}

}  // namespace

StatusCode Admin_EditEnterprise(const AdminEditor& editor, const AdminConflict& on_conflict) {
    return RunEditor(Admin_LoadEnterpriseFile, editor, Entr_SaveFile, on_conflict);
}

StatusCode Admin_EditGroupOptions(int index, const char* group_id, const AdminEditor& editor,
                                  const AdminConflict& on_conflict) {
    const std::string id = group_id ? group_id : "";
    return RunOptions(
        index, [&] { return Entr_LoadGroupFile(id.c_str()); }, editor,
        [&] { return Entr_SaveGroupFile(id.c_str()); }, on_conflict);
}

StatusCode Admin_EditUserOptions(int index, const char* login, const char* group_id,
                                 const AdminEditor& editor, const AdminConflict& on_conflict) {
    const std::string user = login ? login : "";
    if (!Admin_ApplicationName(index)) return kStatusBadArgument;
    const StatusCode rc = Entr_SetUserGroup(user.c_str(), group_id);
    if (rc != kStatusOk) return rc;
    return RunOptions(
        index, [&] { return Admin_LoadUserFile(user.c_str()); }, editor,
        [&] { return Admin_SaveUserFile(user.c_str()); }, on_conflict);
}

StatusCode Admin_EditApplOptions(int index, const AdminEditor& editor,
                                 const AdminConflict& on_conflict) {
    if (Admin_SetApplication(index) != kStatusOk) return kStatusBadArgument;
    return RunEditor([] { return Entr_LoadApplFile(1); }, editor,
                     [] { return Entr_SaveApplFile(1); }, on_conflict);
}
