// Documents, views and the single-document template.
//
// A program has one document at a time, shown by the views of one main frame; the template
// makes the three (from the program's factories), reuses the document for every new or opened
// file and closes it at the end. Commands reach the active view, its document, the frame and
// the application target in that order (platform/ui/commands.h). Ownership: the template owns
// the document (a document may also delete itself when it closes, which tells the template);
// the frame owns its views; the caller owns the template. Texts and paths are Windows-1252.
#pragma once

#include "platform/ui/commands.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class FrameWindow;
class SingleDocTemplate;
class View;

class Document : public CmdTarget {
public:
    Document();
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Title shown in the frame's caption.
    virtual void SetTitle(std::string_view title);
    const std::string& GetTitle() const { return title_; }

    // The file the document was read from or saved to; empty for a new one. Setting it also
    // sets the title to the file's name and hands the path to the recent-file sink.
    virtual void SetPathName(std::string_view path, bool add_to_recent = true);
    const std::string& GetPathName() const { return path_; }
    void ClearPathName() { path_.clear(); }

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    // A new empty document: DeleteContents, no path, not modified. True.
    virtual bool OnNewDocument();
    // Reads the file; the base empties the content and answers true.
    virtual bool OnOpenDocument(const std::string& path);
    // Writes the file; the base clears the modified flag and answers true.
    virtual bool OnSaveDocument(const std::string& path);
    // Closes the document for good: its frames and views go, the content is emptied, and the
    // document deletes itself when auto-delete is on.
    virtual void OnCloseDocument();
    // Empties the content.
    virtual void DeleteContents() {}

    // Before the content is replaced or closed: true to go on. The base asks the user
    // "Save changes to %s?" when the document is modified (yes saves through DoFileSave, cancel
    // answers false).
    virtual bool SaveModified();
    // Saves to the document's path (asking for one when it has none); true when saved.
    virtual bool DoFileSave();
    // Saves to path; an empty path asks for one with PromptSaveName. With replace the path
    // becomes the document's. True when saved.
    virtual bool DoSave(const std::string& path, bool replace = true);
    // The save dialog of the base: the name chosen into path; false when cancelled. The base
    // runs a plain save dialog.
    virtual bool PromptSaveName(std::string& path);

    // The Save and Save As commands.
    void OnFileSave() { DoFileSave(); }
    void OnFileSaveAs() { DoSave(std::string()); }

    // Views showing the document (not owned).
    void AddView(View* view);
    void RemoveView(View* view);
    const std::vector<View*>& Views() const { return views_; }
    // OnUpdate of every view except sender.
    void UpdateAllViews(View* sender, long hint = 0);

    SingleDocTemplate* GetDocTemplate() const { return template_; }

    // Off: OnCloseDocument leaves the object alive (a derived close deletes it itself).
    bool auto_delete = true;

private:
    friend class SingleDocTemplate;
    std::string title_;
    std::string path_;
    bool modified_ = false;
    std::vector<View*> views_;
    SingleDocTemplate* template_ = nullptr;
};

class View : public CmdTarget {
public:
    View();
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Makes the view's window inside parent (the frame's client area); the base makes an
    // empty widget. False when it cannot be made.
    virtual bool Create(QWidget* parent);

    // After the frame and document are ready (a new or opened file): the base calls OnUpdate.
    virtual void OnInitialUpdate();
    // The document changed (hint says how; sender is the view that changed it, or null).
    virtual void OnUpdate(View* sender, long hint);

    Document* GetDocument() const { return document_; }
    FrameWindow* GetParentFrame() const { return frame_; }
    QWidget* widget() const { return widget_.data(); }

protected:
    // A view's own window made by a derived Create.
    void SetWidget(QWidget* widget) { widget_ = widget; }

private:
    friend class Document;
    friend class FrameWindow;
    Document* document_ = nullptr;
    FrameWindow* frame_ = nullptr;
    QPointer<QWidget> widget_;
};

// The recent-file sink: called with every path a document takes by open or save.
void SetRecentFileSink(std::function<void(const std::string& path)> sink);

// The application's own command target, last in every route (null: none).
void SetAppCommandTarget(CmdTarget* target);
CmdTarget* AppCommandTarget();

class SingleDocTemplate {
public:
    using DocFactory = std::function<std::unique_ptr<Document>()>;
    using FrameFactory = std::function<std::unique_ptr<FrameWindow>()>;
    using ViewFactory = std::function<std::unique_ptr<View>()>;

    // resource_id names the frame's menu, accelerators and tool bar, and (as a string) the
    // default title ("Untitled" when there is none).
    SingleDocTemplate(int resource_id, DocFactory doc, FrameFactory frame, ViewFactory view);
    ~SingleDocTemplate();
    SingleDocTemplate(const SingleDocTemplate&) = delete;
    SingleDocTemplate& operator=(const SingleDocTemplate&) = delete;

    // Opens the file (null: a new empty document). With a document already there it first
    // asks SaveModified (false: nothing happens, null answered); else it makes the document,
    // the frame and the view. A refused new or open answers null: a frame made for it goes,
    // and a document whose content the failed open emptied becomes a new untitled one. On
    // success the frame gets its initial update (shown when visible) and the document is
    // answered.
    Document* OpenDocumentFile(const char* path, bool visible = true);

    // The application's open: a file that is the open document already is not read again
    // (the document is answered); otherwise OpenDocumentFile.
    Document* OpenFile(const std::string& path);

    // Closes the document (OnCloseDocument); nothing without one.
    void CloseAllDocuments();

    // The open document and its frame, or null.
    Document* GetDocument() const { return doc_; }
    FrameWindow* GetFrame() const { return frame_.get(); }

    int ResourceId() const { return resource_id_; }
    // "Untitled", or the template's string.
    std::string DefaultTitle() const;
    void SetDefaultTitle(Document* doc) const { doc->SetTitle(DefaultTitle()); }

private:
    friend class Document;
    void RemoveDocument(Document* doc);

    int resource_id_;
    DocFactory new_doc_;
    FrameFactory new_frame_;
    ViewFactory new_view_;
    Document* doc_ = nullptr;
    std::unique_ptr<FrameWindow> frame_;
};

}  // namespace plat
