#include "admin/core/edit_cycles.h"

#include <string>

#include "admin/core/admin_app.h"
#include "admin/core/entr_files.h"
#include "admin/core/entr_records.h"

namespace {

// Runs the editor over the file loaded and saves it on OK; the layers go in every case.
StatusCode RunEditor(StatusCode loaded, const AdminEditor& editor,
                     const std::function<StatusCode()>& save) {
    StatusCode rc = loaded;
    if (rc == kStatusOk) rc = editor() ? save() : kStatusUserAbort;
    Admin_EndEdit();
    return rc;
}

// An options run from inside an enterprise run: the enterprise changes are written first, and
// the enterprise file is loaded again afterwards whatever happened.
StatusCode RunOptions(int index, const std::function<StatusCode()>& load, const AdminEditor& editor,
                      const std::function<StatusCode()>& save) {
    if (!Admin_ApplicationName(index)) return kStatusBadArgument;
    StatusCode rc = Entr_SaveFile();
    if (rc != kStatusOk) return rc;
    Admin_EndEdit();
    (void)Admin_SetApplication(index);
    rc = RunEditor(load(), editor, save);
    const StatusCode reloaded = Admin_LoadEnterpriseFile();
    return rc != kStatusOk ? rc : reloaded;
}

}  // namespace

StatusCode Admin_EditEnterprise(const AdminEditor& editor, const AdminConflict& on_conflict) {
    for (;;) {
        StatusCode rc = Admin_LoadEnterpriseFile();
        if (rc == kStatusOk) rc = editor() ? Entr_SaveFile() : kStatusUserAbort;
        const bool again = rc != kStatusOk && Admin_SaveConflicted() && on_conflict &&
                           on_conflict(Status_GetText(rc));
        Admin_EndEdit();
        if (!again) return rc;
    }
}

StatusCode Admin_EditGroupOptions(int index, const char* group_id, const AdminEditor& editor) {
    const std::string id = group_id ? group_id : "";
    return RunOptions(
        index, [&] { return Entr_LoadGroupFile(id.c_str()); }, editor,
        [&] { return Entr_SaveGroupFile(id.c_str()); });
}

StatusCode Admin_EditUserOptions(int index, const char* login, const char* group_id,
                                 const AdminEditor& editor) {
    const std::string user = login ? login : "";
    if (!Admin_ApplicationName(index)) return kStatusBadArgument;
    const StatusCode rc = Entr_SetUserGroup(user.c_str(), group_id);
    if (rc != kStatusOk) return rc;
    return RunOptions(
        index, [&] { return Admin_LoadUserFile(user.c_str()); }, editor,
        [&] { return Admin_SaveUserFile(user.c_str()); });
}

StatusCode Admin_EditApplOptions(int index, const AdminEditor& editor) {
    if (Admin_SetApplication(index) != kStatusOk) return kStatusBadArgument;
    return RunEditor(Entr_LoadApplFile(1), editor, [] { return Entr_SaveApplFile(1); });
}
