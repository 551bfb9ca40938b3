// CDoc: the document base of the framework programs. It turns the document operations into
// six hooks over the program's own content (create, clear, destroy, load, save, and whether
// unsaved changes must be saved), owns the open and save dialogs of the program's document
// type, refuses a PDF named like a document, and reports failures of opening and saving in
// the framework message box. Paths are Windows-1252.
#pragma once

#include "foundation/status.h"
#include "platform/ui/doc_view.h"

#include <functional>
#include <string>
#include <string_view>

namespace plat {
class AtomicFile;
}

class CDoc : public plat::Document {
public:
    CDoc();
    ~CDoc() override;

    // Hooks the program fills.
    // Creates the content of a new document: 0, non-zero refuses the new document.
    [[nodiscard]] virtual StatusCode CreateContents() { return kStatusOk; }
    // Empties the content (whenever the document is cleared).
    virtual void ClearContents() {}
    // Frees the content when the document closes for good.
    virtual void DestroyContents() {}
    // Reads the file into the content: a StatusCode (0 success).
    [[nodiscard]] virtual StatusCode LoadFile(const char* path) { return kStatusOk; }
    // Writes the content to the file, a StatusCode: kStatusOk (0) success, kStatusUserAbort (-4)
    // cancelled by the user (no message), else failure.
    [[nodiscard]] virtual StatusCode SaveFile(const char* path) { return kStatusOk; }
    // kStatusOk (0) when the document must be saved before it is closed, another StatusCode to
    // go on without.
    [[nodiscard]] virtual StatusCode QuerySave() { return kStatusNotFound; }

    // Saves to path without a dialog when ask is 0 and path is not empty, else through the
    // save dialog; remember_path makes the chosen path the document's. True when saved.
    bool SaveAs(const char* path, int ask, int remember_path);

    // The file-open command: the open dialog, then the application's open of the chosen file.
    void OnFileOpen();
    // The close command: a new empty document replaces this one (after SaveModified).
    void OnFileClose();

    // plat::Document.
    void SetTitle(std::string_view title) override;
    void DeleteContents() override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    void OnCloseDocument() override;
    bool SaveModified() override;
    bool DoSave(const std::string& path, bool replace = true) override;

    // The open and save dialogs' filter: "%s Files (*.%s)|*.%s|" of the document type.
    static std::string FileFilter();

    // Writes a file the way every save must: the bytes go to a temporary file beside it that
    // replaces the old file only when every byte was written (write returns false on failure,
    // after Status_SetMessage when it has a reason). 0; -1 (errno) or -2 on failure, the old
    // file untouched.
    [[nodiscard]] static StatusCode WriteReplacing(
        const char* path, const std::function<bool(plat::AtomicFile& file)>& write);

    // The one box of a failed save: "Could not save '<path>'!" and the status text.
    static void ShowSaveError(const char* path, StatusCode status);
};
