/*
 * Gathers three candidate folders as strings, an empty one standing for a candidate that is not
 * available, and returns the first that passes the test.
 */
#include "foundation/proposed_folder.h"

#include <sys/stat.h>

#include "foundation/folder_alias.h"
#include "foundation/paths.h"

bool Folder_IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Folder_Proposed(const std::string& setting_folder, const std::string& document_path,
                            const FolderTest& is_folder) {
    const char* document_folder =
        document_path.empty() ? nullptr : Path_GetFolder(document_path.c_str());
    // Copied before Path_Expand runs, so nothing depends on the earlier pointer staying valid.
    const std::string own = document_folder ? document_folder : "";
    const char* documents_expanded = Path_Expand("<My Documents>");
    const std::string documents = documents_expanded ? documents_expanded : "";
    for (const std::string* folder : {&setting_folder, &own, &documents}) {
        if (!folder->empty() && is_folder(*folder)) return *folder;
    }
    // Can be empty, when Path_Expand returned null.
    return documents;
}
