/*
 * Carries a program's documents from command to content and back. OnFileOpen hands the chosen path
 * to the document template, and OnOpenDocument prepares empty content before it calls the LoadFile
 * hook. Saving goes through SaveAs, which settles the path, and OnSaveDocument, which calls the
 * SaveFile hook and clears the modified flag on success. Outcomes travel as status codes whose
 * text can depend on errno, so the text is copied before a message box is built. WriteReplacing is
 * a helper for SaveFile hooks and keeps that errno intact.
 */
#include "framework/doc.h"

#include "foundation/appl.h"
#include "foundation/framework_settings.h"
#include "foundation/log.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "framework/command_ids.h"
#include "framework/control_file.h"
#include "framework/interaction.h"
#include "platform/core/atomic_file.h"
#include "platform/ui/frame_window.h"

#include <QApplication>
#include <QMainWindow>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The wait cursor for the length of a save.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so this push needs exactly one pop. Copying is deleted
    // because a copy would pop twice.
    WaitCursor() {
        if (QApplication::instance()) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (QApplication::instance()) QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

bool OldFileDialog() {
    return Setting_GetBool("Controls", "Old File Dialog") != 0;
}

// Renames without ever replacing a file that is already there (a file of the new name stays
// as it was and the rename fails, as the original file move did).
bool RenameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    // EINVAL means the file system does not know the flag and ENOSYS that the kernel lacks the
    // call. Other errors, such as EEXIST, are final and must not reach the fallback.
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // File systems without the flag: a hard link fails on an existing name.
    if (link(from, to) != 0) return false;
    // The old name could not be removed, so the new link is taken back and one name remains. The
    // second unlink may overwrite errno, hence the saved copy.
    if (unlink(from) != 0) {
        const int error = errno;
        unlink(to);
        errno = error;
        return false;
    }
    return true;
}

// Building a std::string from a null pointer is undefined, so null becomes an empty string here.
std::string Copy(const char* text) {
    return text ? std::string(text) : std::string();
}

}  // namespace

// The save commands go to inherited handlers, while open and close have their own here. The
// content does not exist yet; CreateContents first runs in OnNewDocument.
CDoc::CDoc() {
    OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommand(ID_FILE_CLOSE, [this] { OnFileClose(); });
    OnCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    OnCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
}

CDoc::~CDoc() = default;

std::string CDoc::FileFilter() {
    const char* name = Appl_GetFileTypeName();
    const char* ext = Appl_GetFileExtension();
    char filter[512];
    // With the name "Portfolio" and the extension "abc" this gives "Portfolio Files
    // (*.abc)|*.abc|". The extension must come without its dot, and text beyond 511 characters is
    // cut.
    std::snprintf(filter, sizeof filter, "%s Files (*.%s)|*.%s|", name ? name : "", ext ? ext : "",
                  ext ? ext : "");
    return filter;
}

void CDoc::SetTitle(std::string_view title) {
    if (title.empty()) {
        plat::Document::SetTitle(GetDocTemplate() ? GetDocTemplate()->DefaultTitle()
                                                  : std::string("Untitled"));
        return;
    }
    // A string_view need not end in a null character, so it is copied before c_str() is taken.
    const std::string text(title);
    plat::Document::SetTitle(Copy(Path_GetTitle(text.c_str())));
}

void CDoc::DeleteContents() {
    ClearContents();
}

// The hook runs before the base class, so a refusal stops there. OnOpenDocument calls this as
// well, so CreateContents must cope with content left from an earlier call.
bool CDoc::OnNewDocument() {
    if (CreateContents() != kStatusOk) return false;
    return plat::Document::OnNewDocument();
}

bool CDoc::OnOpenDocument(const std::string& path) {
    OnNewDocument();  // the content exists and is empty, whatever follows
    const char* file = path.c_str();
    if (File_IsPdf(file)) {
        CInteraction ask;
        const int answer = ask.Question(
            "Could not open %s, because it is a misnamed PDF file. Would you like to rename the "
            "file correctly?",
            file);
        if (Interaction_IsYes(answer)) {
            const std::string stem = Copy(Path_RemoveExtension(file));
            const std::string renamed = Copy(Path_AddExtension(stem.c_str(), "pdf"));
            if (renamed.empty() || !RenameNoReplace(file, renamed.c_str())) {
                CInteraction error;
                error.Error("Could not rename '%s' to '%s'!", file, renamed.c_str());
            }
        }
        // A PDF is never loaded, so the open fails even after a successful rename and the document
        // stays empty.
        return false;
    }
    Log_Write(3, "DOCUMENT OPEN: Start with File %s", file);
    const StatusCode status = LoadFile(file);
    Log_Write(3, "DOCUMENT OPEN: Complete with status %d", status);
    if (status == kStatusOk) return true;
    const std::string reason = Copy(Status_GetText(status));  // before anything moves errno
    CInteraction error;
    error.Error("Could not open '%s'!\r\r%s!", file, reason.c_str());
    return false;
}

// The modified flag is cleared on success alone, so after a failure or a cancel the document still
// counts as unsaved.
bool CDoc::OnSaveDocument(const std::string& path) {
    const StatusCode status = SaveFile(path.c_str());
    if (status == kStatusOk) {
        SetModifiedFlag(false);
        return true;
    }
    if (status == kStatusUserAbort) return false;
    ShowSaveError(path.c_str(), status);
    return false;
}

void CDoc::ShowSaveError(const char* path, StatusCode status) {
    const std::string reason = Copy(Status_GetText(status));  // before anything moves errno
    CInteraction error;
    error.Error("Could not save '%s'!\r\r%s!", path ? path : "", reason.c_str());
}

void CDoc::OnCloseDocument() {
    // Cleared so that the base call leaves this object alive for DestroyContents. The object
    // deletes itself last, so it must live on the heap and no member may be touched afterwards.
    auto_delete = false;
    plat::Document::OnCloseDocument();  // frames and views go
    DestroyContents();
    delete this;
}

// No question is asked here: the hook decides whether a save is due, and then the result of that
// save decides whether closing may go on.
bool CDoc::SaveModified() {
    if (QuerySave() != kStatusOk) return true;
    return DoFileSave();
}

bool CDoc::DoSave(const std::string& path, bool replace) {
    return SaveAs(path.c_str(), path.empty() ? 1 : 0, replace ? 1 : 0);
}

bool CDoc::SaveAs(const char* path, int ask, int remember_path) {
    std::string chosen;
    if (ask == 0 && path && *path) {
        chosen = path;
    } else {
        std::string name;
        std::string folder;
        // A document that has a file proposes its own title and folder. Otherwise path serves as
        // the proposed name, even though ask forced the dialog.
        if (!GetPathName().empty()) {
            name = GetTitle();
            folder = Copy(Path_GetFolder(GetPathName().c_str()));
        } else {
            name = Copy(path);
            folder = Copy(Setting_GetFilePath(1));
        }
        if (!folder.empty() && !Path_MakeFolders(folder.c_str())) {
            CInteraction error;
            error.Error("Could not create the save folder '%s', defaulting to the Desktop!",
                        folder.c_str());
            // This changes the stored folder setting, so later dialogs start from the Desktop too.
            Setting_SetFilePath("<Desktop>");
            folder = Copy(Setting_GetFilePath(1));
            if (!folder.empty() && !Path_MakeFolders(folder.c_str()))
                Log_Write(3, "FILE SAVE: No Desktop folder %s", folder.c_str());
        }
        const std::string filter = FileFilter();
        CControlFile dialog(false, OldFileDialog());
        // name goes in as the proposal and holds the chosen path when the dialog succeeds.
        if (dialog.Run(0, OFN_PATHMUSTEXIST, "Save Portfolio", "&Save", filter.c_str(),
                       Appl_GetFileExtension(), name, folder.c_str()) != kStatusOk)
            return false;
        chosen = name;
    }
    bool saved = false;
    {
        WaitCursor wait;
        saved = OnSaveDocument(chosen);
    }
    // Set after a successful save, so a failed one leaves the document tied to its old file.
    if (saved && remember_path) SetPathName(chosen);
    return saved;
}

void CDoc::OnFileOpen() {
    Log_Write(3, "FILE OPEN: Start");
    const std::string filter = FileFilter();
    Log_Write(3, "FILE OPEN: Calling file dialog with Mask \"%s\"", filter.c_str());
    const std::string folder = Copy(Setting_GetFilePath(1));
    std::string path;
    CControlFile dialog(true, OldFileDialog());
    if (dialog.Run(0, OFN_FILEMUSTEXIST, "Open Portfolio", "&Open", filter.c_str(),
                   Appl_GetFileExtension(), path, folder.c_str()) == kStatusOk) {
        Log_Write(3, "FILE OPEN: Calling document open with Path \"%s\"", path.c_str());
        if (plat::SingleDocTemplate* tpl = GetDocTemplate()) tpl->OpenFile(path);
    }
    Log_Write(3, "FILE OPEN: Done");
}

void CDoc::OnFileClose() {
    // The null path asks the template for an empty document instead of a file.
    if (plat::SingleDocTemplate* tpl = GetDocTemplate()) tpl->OpenDocumentFile(nullptr, true);
}

StatusCode CDoc::WriteReplacing(const char* path,
                                const std::function<bool(plat::AtomicFile& file)>& write) {
    if (!path || !*path) {
        Status_SetMessage("No file name");
        return kStatusAppError;
    }
    plat::AtomicFile file;
    if (!file.Open(path, 0644)) return kStatusSystemError;
    // Cleared so that a false from write can be told apart: errno still 0 means the program's own
    // failure, anything else a system error. A callback failing for its own reason must therefore
    // leave errno at 0.
    errno = 0;
    if (!write(file)) {
        // Discard may change errno, so the cause is kept and put back for the status text.
        const int error = errno;
        file.Discard();
        if (error == 0) return kStatusAppError;
        errno = error;
        return kStatusSystemError;
    }
    if (!file.Commit()) return kStatusSystemError;
    return kStatusOk;
}
