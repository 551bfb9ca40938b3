#include "framework/program_start.h"

#include "foundation/appl.h"
#include "framework/about.h"
#include "framework/framework_res.h"
#include "framework/interaction.h"
#include "framework/login.h"
#include "framework/user_dialogs.h"

void Program_RegisterResources() {
    // Folder aliases first: the identity and the paths of the settings expand them.
    Appl_RegisterFolderAliases();
    FrameworkRes_Register();
    Login_RegisterResources();
    About_RegisterResources();
    UserDialogs_RegisterResources();
    Interaction_RegisterSink();
}
