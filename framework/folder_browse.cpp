/*
 * Shows the platform's folder dialog and hands the choice back as a C string.
 */
#include "framework/folder_browse.h"

#include "foundation/log.h"
#include "platform/ui/filedialog.h"

#include <string>

const char* Folder_Browse(QWidget* parent, const char* title) {
    thread_local std::string chosen;
    const std::optional<std::string> folder = plat::BrowseFolder(parent, title ? title : "");
    // Cancelling leaves the previous choice in the buffer.
    if (!folder) return nullptr;
    chosen = *folder;
    Log_Write(3, "FILE DIAL: Folder \"%s\" chosen", chosen.c_str());
    return chosen.c_str();
}
