// The folder a file dialog proposes: a setting's folder may name one that does not exist
// ("<Desktop>" on a system without a desktop folder).
#pragma once

#include <functional>
#include <string>

// Whether the path names an existing folder (a link to one counts).
using FolderTest = std::function<bool(const std::string& path)>;
bool Folder_IsFolder(const std::string& path);

// The first of the setting's folder (expanded already), the folder of the document's path and
// the user's documents folder that the test finds; the documents folder when none is found.
// Empty candidates are passed over.
std::string Folder_Proposed(const std::string& setting_folder, const std::string& document_path,
                            const FolderTest& is_folder = Folder_IsFolder);
