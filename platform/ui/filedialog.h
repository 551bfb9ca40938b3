// File and folder dialogs on Qt's own (non-native) file dialog.
//
// A dialog checks every choice before it closes: names the program cannot keep (outside
// Windows-1252), missing files when they must exist, the caller's check, and the overwrite
// question for an existing file in a save dialog. A refused choice keeps the dialog open; the
// check has told the user why. In tests the modal test hook answers without a window
// (AnswerFileDialog, AnswerFolderDialog); a refused answer takes the next one. Texts and paths
// are Windows-1252.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace plat {

struct FileDialogOptions {
    bool open = true;    // open (else save)
    bool multi = false;  // several files (open only)
    bool must_exist = false;
    bool overwrite_prompt = false;
    bool path_must_exist = false;  // save: the chosen file's folder must be there already
    // Existence (must-exist, overwrite) also counts a file whose name differs in letter case
    // only, as the programs' Windows users expect.
    bool ignore_case = false;
    std::string title;
    std::string ok_text;  // '&' marks a mnemonic; empty: the dialog's own
    std::string folder;   // initial folder; empty: the current one
    std::string name;     // initial name
    std::string default_ext;
    // "description|patterns|description|patterns|": patterns separated by ';'.
    std::string filter;
    int filter_index = 1;  // 1-based entry of filter selected at start
};

// Asked with the chosen full paths and the selected filter entry before the dialog closes;
// false keeps it open (after telling the user why).
using FileDialogCheck = std::function<bool(const std::vector<std::string>& paths, int index)>;

// Runs the dialog. res::IDOK with the chosen full paths (and the filter entry selected, when
// asked), res::IDCANCEL when cancelled.
int RunFileDialog(QWidget* parent, const FileDialogOptions& options, const FileDialogCheck& check,
                  std::vector<std::string>* paths, int* filter_index = nullptr);

// The folder picker: the chosen folder's path, nullopt when cancelled or when the folder's
// name cannot be held in Windows-1252.
std::optional<std::string> BrowseFolder(QWidget* parent, std::string_view title);

// The path of an existing file or folder as the file system stores its name: the path itself
// when it exists, else the one entry of its folder whose name equals the last part ignoring
// letter case. Empty when there is none or more than one.
std::string StoredPathName(const std::string& path);

}  // namespace plat
