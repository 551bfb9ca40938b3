// The administrator's editing runs, in the order its dialogs follow. Each builds the layers for
// one file, runs the editor (a dialog, an option sheet, or a script), saves on OK and always ends
// with the layers discarded. The editor answers true for OK.
//
//   enterprise   the enterprise file: installation, group and user lists
//   group/user   options of a group or user of one program, opened from an enterprise run: the
//                enterprise changes are saved first, the run goes on with the enterprise file
//                loaded again afterwards (also when the options could not be edited)
//   application  a program's installation-wide options
//
// The group and user runs and the application run leave the chosen program's identity
// registered, so the next enterprise run works under it.
#pragma once

#include <functional>

#include "foundation/status.h"

using AdminEditor = std::function<bool()>;
// Told the message when another administrator changed the file being edited (or a file whose
// deletion was chosen) before it was saved; true loads the file again as it is now and runs the
// editor once more.
using AdminConflict = std::function<bool(const char* message)>;

// Loads the enterprise file, runs the editor, saves on OK (Entr_SaveFile). 0 on OK, -4 when the
// editor cancelled, or the refusal or failure of the load or the save (nothing written then).
// A save refused because the file changed meanwhile goes to on_conflict, if any.
[[nodiscard]] StatusCode Admin_EditEnterprise(const AdminEditor& editor,
                                              const AdminConflict& on_conflict = {});

// Inside an enterprise run: saves the enterprise file, switches to the program with that index
// and edits the group's options file; the user's run first stores the chosen group
// (Entr_SetUserGroup). 0 on OK, -4 on cancel, or the failure (-202 for a bad index or id). A
// save refused because the options file changed meanwhile goes to on_conflict, as above.
[[nodiscard]] StatusCode Admin_EditGroupOptions(int index, const char* group_id,
                                                const AdminEditor& editor,
                                                const AdminConflict& on_conflict = {});
[[nodiscard]] StatusCode Admin_EditUserOptions(int index, const char* login, const char* group_id,
                                               const AdminEditor& editor,
                                               const AdminConflict& on_conflict = {});

// Switches to the program with that index and edits its installation-wide options file.
[[nodiscard]] StatusCode Admin_EditApplOptions(int index, const AdminEditor& editor,
                                               const AdminConflict& on_conflict = {});
