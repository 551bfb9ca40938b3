#include "admin/qa_app.h"

#include "admin/admin_res.h"
#include "admin/qa_appl.h"
#include "admin/qa_group.h"
#include "admin/qa_main.h"
#include "admin/qa_user.h"
#include "foundation/appl.h"
#include "framework/control_map_log.h"
#include "framework/program_start.h"
#include "platform/core/threads.h"
#include "platform/ui/session_end.h"

bool CQaApp::InitInstance() {
    // The message boxes and the user's folders, so that the programs' paths expand here as
    // they do for the user.
    Program_RegisterResources();
    ControlMap_StartLog();
    // The session's end ends the program as Exit does, from wherever it is.
    plat::SessionEndWatch watch([] { plat::PostQuit(0); }, plat::SessionEndWatch::When::kAtOnce);
    CQaMain dialog;
    dialog.SetEditor(kAdminEditApplication, Admin_EditApplication);
    dialog.SetEditor(kAdminEditGroups, Admin_EditGroups);
    dialog.SetEditor(kAdminEditUsers, Admin_EditUsers);
    (void)dialog.DoModal();
    return false;
}
