// A document type registered for the user the desktop's way (freedesktop.org shared MIME info
// and desktop entries), below $XDG_DATA_HOME and $XDG_CONFIG_HOME only:
//   $XDG_DATA_HOME/mime/packages/<mime id>.xml      the MIME type and its "*.<ext>" pattern
//   $XDG_DATA_HOME/applications/<desktop id>        the desktop entry of the handler
//   $XDG_CONFIG_HOME/mimeapps.list                  the handler as the type's default
// Every file is written through a temporary file and a rename; other entries of mimeapps.list
// are kept. The MIME database is refreshed with update-mime-database when it is installed.
#pragma once

#include <string>

namespace plat {

struct FileTypeSpec {
    std::string mime_type;    // "application/x-qmk-portfolio"
    std::string extension;    // "qmk" (no point)
    std::string description;  // "QMK Portfolio"
    std::string desktop_id;   // "qmk-picker.desktop"
    std::string app_name;     // the handler's name in menus
    std::string program;      // absolute path of the handler; it gets the file as one argument
};

// The MIME package file, the desktop entry and the mimeapps.list path of a spec (empty when
// the system gives no data or configuration folder).
std::string FileType_MimePackagePath(const FileTypeSpec& spec);
std::string FileType_DesktopEntryPath(const FileTypeSpec& spec);
std::string FileType_MimeAppsPath();

// The text of the MIME package and of the desktop entry (the program quoted as desktop entries
// quote arguments).
std::string FileType_MimePackage(const FileTypeSpec& spec);
std::string FileType_DesktopEntry(const FileTypeSpec& spec);

// mimeapps.list text with the type's default set to the desktop id in [Default Applications]
// (the section made when missing, the key replaced when present); every other line kept.
std::string FileType_SetDefault(const std::string& list, const std::string& mime_type,
                                const std::string& desktop_id);
// mimeapps.list text without the type's default.
std::string FileType_RemoveDefault(const std::string& list, const std::string& mime_type);

// Writes the three files. False with errno when one could not be written (those written stay).
bool FileType_Register(const FileTypeSpec& spec);
// Removes the MIME package, the desktop entry and the default. False with errno when a file
// could not be changed; files already absent count as removed.
bool FileType_Unregister(const FileTypeSpec& spec);

}  // namespace plat
