/*
 * Runs the life of one open file: the template makes the document, its frame and its view, asks
 * about unsaved changes before it reuses a document, and undoes what it made when an open is
 * refused. Documents and views hold plain pointers to each other, so both destructors and AddView
 * and RemoveView must keep the two sides in step. A save runs from DoFileSave through DoSave to
 * OnSaveDocument, and a path taken that way or by an open becomes the title and goes to the
 * recent-file sink. The sink and the application's command target are shared by the whole process.
 */
#include "platform/ui/doc_view.h"

#include "platform/core/atomic_file.h"
#include "platform/ui/app.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/resources.h"

#include <QMainWindow>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace plat {
namespace {

// A function-local static is built on first use, so a sink can be set even while other globals are
// still being initialized.
std::function<void(const std::string&)>& RecentSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

CmdTarget* g_app_target = nullptr;

// A path without a slash is returned whole; "/home/a.txt" gives "a.txt", and a path ending in a
// slash gives an empty name.
std::string FileNameOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Field n of a template string "window title\ndocument name\n...".
std::string StringField(const std::string& text, int n) {
    // With "Main\nNotes\nTxt" and n = 1, begin moves from 0 to 5, end is 10, and the result is
    // "Notes". A field past the last one gives an empty string.
    size_t begin = 0;
    for (int i = 0; i < n; ++i) {
        const size_t nl = text.find('\n', begin);
        if (nl == std::string::npos) return std::string();
        begin = nl + 1;
    }
    const size_t end = text.find('\n', begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// weakly_canonical resolves links and ".." and accepts a path whose last parts do not exist. When
// either path cannot be resolved, the spellings are compared as they stand.
bool SamePath(const std::string& a, const std::string& b) {
    std::error_code ec1;
    std::error_code ec2;
    const auto ca = std::filesystem::weakly_canonical(a, ec1);
    const auto cb = std::filesystem::weakly_canonical(b, ec2);
    if (ec1 || ec2) return a == b;
    return ca == cb;
}

}  // namespace

// An empty function turns reporting off, since SetPathName tests the sink before it calls it.
void SetRecentFileSink(std::function<void(const std::string& path)> sink) {
    RecentSink() = std::move(sink);
}

// Just the pointer is kept, so a target must be replaced or cleared here before it is destroyed.
void SetAppCommandTarget(CmdTarget* target) {
    g_app_target = target;
}

CmdTarget* AppCommandTarget() {
    return g_app_target;
}

// ---- Document

Document::Document() = default;

// The views may outlive the document. Clearing their pointers keeps ~View from calling RemoveView
// on a dead object, and RemoveDocument makes the template forget it too.
Document::~Document() {
    for (View* view : views_) view->document_ = nullptr;
    views_.clear();
    if (template_) template_->RemoveDocument(this);
}

void Document::SetTitle(std::string_view title) {
    title_ = std::string(title);
    if (template_ && template_->GetFrame()) template_->GetFrame()->OnUpdateFrameTitle(true);
}

void Document::SetPathName(std::string_view path, bool add_to_recent) {
    path_ = std::string(path);
    SetTitle(FileNameOf(path_));
    if (add_to_recent && RecentSink()) RecentSink()(path_);
}

bool Document::OnNewDocument() {
    DeleteContents();
    path_.clear();
    modified_ = false;
    return true;
}

bool Document::OnOpenDocument(const std::string&) {
    DeleteContents();
    modified_ = false;
    return true;
}

bool Document::OnSaveDocument(const std::string&) {
    modified_ = false;
    return true;
}

// An auto-deleting document is gone when this returns, so a caller must not touch it afterwards
// without checking the template's doc_, which the destructor clears.
void Document::OnCloseDocument() {
    const bool auto_delete_was = auto_delete;
    auto_delete = false;  // the frames going must not delete the document under us
    // The frames are gathered before any is destroyed, because a view that dies takes itself out
    // of views_ and would upset a loop over it. A frame with several views is listed once.
    std::vector<FrameWindow*> frames;
    for (View* view : views_)
        if (view->frame_ && std::find(frames.begin(), frames.end(), view->frame_) == frames.end())
            frames.push_back(view->frame_);
    for (FrameWindow* frame : frames) frame->DestroyWindow();
    auto_delete = auto_delete_was;
    DeleteContents();
    if (auto_delete) delete this;
}

// Answering no returns true but leaves the modified flag set; a failed or cancelled save returns
// false, so the caller stops as it does for cancel.
bool Document::SaveModified() {
    if (!modified_) return true;
    const std::string name = title_.empty() ? std::string("Untitled") : title_;
    const int answer =
        SystemMessageBox("", "Save changes to " + name + "?", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == res::IDCANCEL) return false;
    if (answer == res::IDNO) return true;
    return DoFileSave();
}

bool Document::DoFileSave() {
    // A file we may not write is saved under a new name, as a new one is.
    if (path_.empty() || IsReadOnlyFile(path_)) return DoSave(std::string());
    return DoSave(path_);
}

bool Document::DoSave(const std::string& path, bool replace) {
    std::string name = path;
    if (name.empty()) {
        // The dialog starts from the current path, or from the title when the document has never
        // had a file.
        name = path_.empty() ? title_ : path_;
        if (!PromptSaveName(name)) return false;
    }
    // A failed save keeps the old file: the writer replaces it only on success, and nothing
    // here removes what the user chose.
    if (!OnSaveDocument(name)) return false;
    // Runs after the write succeeded, so a failed save changes neither the path, the title nor the
    // recent files.
    if (replace) SetPathName(name);
    return true;
}

// The path goes in as the suggested name and is overwritten only when the user accepts one.
bool Document::PromptSaveName(std::string& path) {
    FileDialogOptions options;
    options.open = false;
    options.overwrite_prompt = true;
    options.title = "Save As";
    options.name = path;
    std::vector<std::string> paths;
    QWidget* parent = nullptr;
    if (template_ && template_->GetFrame()) parent = template_->GetFrame()->widget();
    if (RunFileDialog(parent, options, {}, &paths) != res::IDOK || paths.empty()) return false;
    path = paths.front();
    return true;
}

void Document::AddView(View* view) {
    if (!view || std::find(views_.begin(), views_.end(), view) != views_.end()) return;
    // A view has a single document pointer, so it must leave its old document's list first;
    // otherwise that list would keep a view that no longer knows about it.
    if (view->document_ && view->document_ != this) view->document_->RemoveView(view);
    views_.push_back(view);
    view->document_ = this;
}

void Document::RemoveView(View* view) {
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end()) return;
    views_.erase(it);
    view->document_ = nullptr;
}

void Document::UpdateAllViews(View* sender, long hint) {
    // The loop runs over a copy, so an OnUpdate that adds a view cannot invalidate it; the added
    // view is not called in this round.
    const std::vector<View*> views = views_;
    for (View* view : views)
        if (view != sender) view->OnUpdate(sender, hint);
}

// ---- View

View::View() = default;

View::~View() {
    if (document_) document_->RemoveView(this);
}

bool View::Create(QWidget* parent) {
    widget_ = new QWidget(parent);
    widget_->setObjectName(QStringLiteral("view"));
    return true;
}

void View::OnInitialUpdate() {
    OnUpdate(nullptr, 0);
}

void View::OnUpdate(View*, long) {
    if (widget_) widget_->update();
}

// ---- SingleDocTemplate

SingleDocTemplate::SingleDocTemplate(int resource_id, DocFactory doc, FrameFactory frame,
                                     ViewFactory view)
    : resource_id_(resource_id),
      new_doc_(std::move(doc)),
      new_frame_(std::move(frame)),
      new_view_(std::move(view)) {}

// The window goes first, and doc_ is read after that because a document that deletes itself
// meanwhile clears it. Cutting template_ before the delete keeps the document's destructor from
// calling back into this object.
SingleDocTemplate::~SingleDocTemplate() {
    if (frame_) frame_->DestroyWindow();
    if (doc_) {
        Document* doc = doc_;
        doc->template_ = nullptr;
        doc_ = nullptr;
        delete doc;
    }
    frame_.reset();
}

void SingleDocTemplate::RemoveDocument(Document* doc) {
    if (doc_ == doc) doc_ = nullptr;
}

// Field 1 of the resource string is the document name: "Main\nNotes" gives "Notes".
std::string SingleDocTemplate::DefaultTitle() const {
    const std::string name = StringField(res::LoadString(resource_id_), 1);
    return name.empty() ? std::string("Untitled") : name;
}

Document* SingleDocTemplate::OpenDocumentFile(const char* path, bool visible) {
    bool created = false;
    Document* doc = doc_;
    if (doc) {
        if (!doc->SaveModified()) return nullptr;  // the user kept the current document
    } else {
        std::unique_ptr<Document> made = new_doc_ ? new_doc_() : nullptr;
        if (!made) {
            SystemMessageBox("", "Failed to create empty document.", MB_OK | MB_ICONERROR);
            return nullptr;
        }
        doc = made.release();
        doc->template_ = this;
        doc_ = doc;
        created = true;
    }

    if (!frame_ || !frame_->IsWindow()) {
        std::unique_ptr<FrameWindow> frame = new_frame_ ? new_frame_() : nullptr;
        FrameWindow::CreateContext ctx{doc, new_view_};
        const bool auto_delete_was = doc->auto_delete;
        // Held off during the load so that a frame torn down halfway cannot delete the document
        // still used below.
        doc->auto_delete = false;
        const bool ok =
            frame &&
            frame->LoadFrame(resource_id_, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx);
        doc->auto_delete = auto_delete_was;
        if (!ok) {
            SystemMessageBox("", "Failed to create empty document.", MB_OK | MB_ICONERROR);
            if (frame) frame->DestroyWindow();
            if (created) {
                doc_ = nullptr;
                doc->template_ = nullptr;
                delete doc;
            }
            return nullptr;
        }
        // The frame is stored after loading succeeded, so GetFrame does not answer the new frame
        // while LoadFrame runs.
        frame_ = std::move(frame);
    }

    // A refused new or open of a document made for it closes both again.
    auto drop_created = [&] {
        doc->OnCloseDocument();  // deletes the document when it deletes itself
        // The document's destructor clears doc_, so a pointer still here means that the document
        // is alive and has to be deleted by hand. The captured doc may already dangle.
        if (doc_) {
            Document* left = doc_;
            doc_ = nullptr;
            left->template_ = nullptr;
            delete left;
        }
        if (frame_) frame_->DestroyWindow();
        frame_.reset();
    };

    if (!path) {
        // Set before OnNewDocument, so an override can still choose its own title.
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            if (created) drop_created();
            return nullptr;
        }
    } else {
        // After a "no" to saving, the flag is still set from the old content; it is cleared here
        // in case an override of OnOpenDocument does not do it.
        doc->SetModifiedFlag(false);
        if (!doc->OnOpenDocument(path)) {
            if (created) {
                drop_created();
            } else {
                // The failed open has emptied the content: what is left is a new untitled
                // document, never the previous file, so a later save cannot write the empty
                // content over it. Its views fill themselves again as for a new document: a
                // repaint alone would leave the previous document's texts in their fields.
                doc->ClearPathName();
                SetDefaultTitle(doc);
                doc->SetModifiedFlag(false);
                frame_->InitialUpdateFrame(doc, visible);
            }
            return nullptr;
        }
        // Comes after the successful read and replaces the title with the file's name.
        doc->SetPathName(path, true);
    }
    frame_->InitialUpdateFrame(doc, visible);
    return doc;
}

// An untitled document has an empty path and never counts as the same file. For a match the window
// is just shown, and unsaved changes stay as they are.
Document* SingleDocTemplate::OpenFile(const std::string& path) {
    if (doc_ && !doc_->GetPathName().empty() && SamePath(doc_->GetPathName(), path)) {
        if (frame_ && frame_->widget()) frame_->Window().Show(true);
        return doc_;
    }
    return OpenDocumentFile(path.c_str(), true);
}

// Does not ask about unsaved changes; a caller that wants the question calls SaveModified first.
void SingleDocTemplate::CloseAllDocuments() {
    if (doc_) doc_->OnCloseDocument();
}

}  // namespace plat
