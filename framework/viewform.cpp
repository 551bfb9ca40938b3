/*
 * Hosts the programs' main form and sends its list of text pages to a printer, a PDF file or the
 * modal preview. AddPage fills pages_, and the view owns those pages until ClearPages frees them.
 * Printing and previewing both go through OnPreparePrinting, which settles the device and page
 * range; for a print job PrintOrPdf then runs it and OnPrint draws one page at a time. The flags
 * preview_active_, pdf_mode_ and silent_ steer that shared path, so they must be set before
 * preparation and dropped when the job or preview ends. Edit commands go to the focused text
 * field, billing commands to bills_.
 */
#include "framework/viewform.h"

#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/text_page.h"
#include "framework/control_file.h"
#include "framework/dpi.h"
#include "framework/interaction.h"
#include "platform/ui/app.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit_ctl.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/resources.h"
#include "platform/ui/text.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace {

// The result goes into "%s" formats, so a null name is turned into an empty string.
const char* ShortName() {
    const char* name = Appl_GetShortName();
    return name ? name : "";
}

// The DPI re-layout of the form happens once per process, as the first view comes up.
bool g_dpi_attached = false;

}  // namespace

// The result of List_Create is dropped, so pages_ may stay null; the page methods test it before
// use.
CViewform::CViewform() : bills_(*this) {
    (void)List_Create(&pages_);
    RegisterCommands();
}

// The pages go before the list, because the list holds the pointers needed to free them.
CViewform::~CViewform() {
    ClearPages();
    List_Free(&pages_);
    // A page made without a parent is the view's own (a frame's client owns the others; the
    // form's dialog destroys its window itself).
    if (!form_ && widget() && !widget()->parent()) delete widget();
}

// The handlers look up the focused field when they run, not when they are registered. QLineEdit,
// QPlainTextEdit and QTextEdit do not derive from one another, so at most one of the three casts
// in a handler succeeds, and without a focused field the command does nothing.
void CViewform::RegisterCommands() {
    OnCommand(ID_EDIT_COPY, [this] {
        if (auto* line = qobject_cast<QLineEdit*>(FocusEdit())) line->copy();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(FocusEdit())) plain->copy();
        if (auto* rich = qobject_cast<QTextEdit*>(FocusEdit())) rich->copy();
    });
    OnCommand(ID_EDIT_CUT, [this] {
        if (auto* line = qobject_cast<QLineEdit*>(FocusEdit())) line->cut();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(FocusEdit())) plain->cut();
        if (auto* rich = qobject_cast<QTextEdit*>(FocusEdit())) rich->cut();
    });
    OnCommand(ID_EDIT_PASTE, [this] {
        if (auto* line = qobject_cast<QLineEdit*>(FocusEdit())) line->paste();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(FocusEdit()))
            (void)plat::PasteClipboardText(plain);
        // insertPlainText changes a field even when it is read-only, hence the explicit test. It
        // also drops any formatting the clipboard offers, and "a\r\nb" goes in as "a\nb" so that
        // no stray carriage return ends up in the text.
        if (auto* rich = qobject_cast<QTextEdit*>(FocusEdit()); rich && !rich->isReadOnly()) {
            if (const std::optional<std::string> text = plat::GetClipboardText())
                rich->insertPlainText(plat::Qs(*text).replace(QStringLiteral("\r\n"), "\n"));
        }
    });
    OnCommand(ID_EDIT_UNDO, [this] {
        if (auto* line = qobject_cast<QLineEdit*>(FocusEdit())) line->undo();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(FocusEdit())) plain->undo();
        if (auto* rich = qobject_cast<QTextEdit*>(FocusEdit())) rich->undo();
    });
    // Copied into both update handlers below, so it outlives this function; it captures just the
    // view pointer.
    const auto has_selection = [this] {
        QWidget* focus = FocusEdit();
        if (auto* line = qobject_cast<QLineEdit*>(focus)) return line->hasSelectedText();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
            return plain->textCursor().hasSelection();
        if (auto* rich = qobject_cast<QTextEdit*>(focus)) return rich->textCursor().hasSelection();
        return false;
    };
    // The qualified name is needed: the view's own OnUpdate(View*, long) hides the command-target
    // overload of the same name.
    plat::CmdTarget::OnUpdate(ID_EDIT_COPY,
                              [has_selection](plat::CmdUI& ui) { ui.Enable(has_selection()); });
    plat::CmdTarget::OnUpdate(ID_EDIT_CUT,
                              [has_selection](plat::CmdUI& ui) { ui.Enable(has_selection()); });
    plat::CmdTarget::OnUpdate(ID_EDIT_PASTE, [this](plat::CmdUI& ui) {
        ui.Enable(FocusEdit() != nullptr && plat::ClipboardHasText());
    });
    // can stays false when no text field has the focus, which greys the command out.
    plat::CmdTarget::OnUpdate(ID_EDIT_UNDO, [this](plat::CmdUI& ui) {
        QWidget* focus = FocusEdit();
        bool can = false;
        if (auto* line = qobject_cast<QLineEdit*>(focus)) can = line->isUndoAvailable();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
            can = plain->document()->isUndoAvailable();
        if (auto* rich = qobject_cast<QTextEdit*>(focus)) can = rich->document()->isUndoAvailable();
        ui.Enable(can);
    });
    OnCommand(kCmdBillingViewRecord, [this] { bills_.OnBillingViewRecord(); });
    OnCommand(kCmdBillingPrintMonth, [this] { bills_.OnBillingPrintMonth(); });
    OnCommand(kCmdBillingExportMonth, [this] { bills_.OnBillingExportMonth(); });
}

// Looks at the focus of the whole application, not just of this form. qobject_cast gives null for
// a null pointer, so having no focus widget at all ends in the null return too.
QWidget* CViewform::FocusEdit() const {
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
        qobject_cast<QTextEdit*>(focus)) {
        return focus;
    }
    return nullptr;
}

// With a parent the dialog is created as its child, without one as a window of its own. The widget
// is set only after creation succeeded, so a failed Create leaves widget() as it was.
bool CViewform::Create(QWidget* parent) {
    if (plat::res::FindDialog(kDlgViewform)) {
        form_ = std::make_unique<plat::Dialog>(kDlgViewform, parent);
        if (!(parent ? form_->CreateChild(parent) : form_->Create(nullptr))) return false;
        SetWidget(form_->widget());
        return true;
    }
    SetWidget(new QWidget(parent));
    return true;
}

void CViewform::OnInitialUpdate() {
    plat::View::OnInitialUpdate();
    // The flag is set only by a view that has a form, so one on an empty page leaves the re-layout
    // to a later view.
    if (!g_dpi_attached && form_ && widget()) {
        g_dpi_attached = true;
        set_dpi_.Attach(widget(), kDlgViewform, Dpi_GetDialogDpi(widget()));
    }
}

// Repaints at once instead of queuing a paint event; sender and hint make no difference.
void CViewform::OnUpdate(plat::View* sender, long hint) {
    if (widget()) widget()->repaint();
}

void CViewform::AddPage(TextPage* page) {
    if (page) List_Append(pages_, page);
}

// Page_Free clears just the local pointer, so the list entries dangle until List_Clear drops them;
// nothing may read the list in between. The list itself stays usable for new pages.
void CViewform::ClearPages() {
    void* data = nullptr;
    if (pages_ && List_First(pages_, &data)) {
        do {
            TextPage* page = static_cast<TextPage*>(data);
            (void)Page_Free(&page);
        } while (List_Next(pages_, &data));
    }
    if (pages_) List_Clear(pages_);
}

// A negative count from the list is reported as 0, so callers can compare with 0 directly.
int CViewform::PageCount() const {
    const int count = pages_ ? List_Count(pages_) : 0;
    return count < 0 ? 0 : count;
}

// Page numbers start at 1 and list positions at 0: PageAt(1) reads position 0. Null means there is
// no such page, and callers test for it.
TextPage* CViewform::PageAt(int number) const {
    void* data = nullptr;
    if (!pages_ || !List_GetAt(pages_, number - 1, &data)) return nullptr;
    return static_cast<TextPage*>(data);
}

// In PDF mode this title is also the path of the output file, so the cut applies to that path too:
// of 300 characters the first 263 remain.
void CViewform::SetPrintTitle(const char* title) {
    title_ = title ? title : "";
    if (title_.size() > static_cast<std::size_t>(kViewformTitleChars)) {
        title_.resize(kViewformTitleChars);
    }
}

// Only stored here; the preview fetches both values through HostExportFn and HostExportData.
void CViewform::SetExportCallback(PreviewExportFn fn, int data) {
    export_fn_ = fn;
    export_data_ = data;
}

QWidget* CViewform::MessageParent() {
    return widget();
}

// Names the print job and serves as the proposed file name; the document's title wins over the
// frame's, and without either it is empty.
std::string CViewform::HostDocumentTitle() const {
    if (GetDocument()) return GetDocument()->GetTitle();
    if (GetParentFrame()) return GetParentFrame()->GetTitle();
    return {};
}

// Writes to the application-wide printer defaults, which OnPreparePrinting copies into the job, so
// it has to run before that. An empty list gives portrait.
void CViewform::OrientFromFirstPage() {
    const TextPage* first = PageAt(1);
    plat::Printer_AppDefaults().landscape = first && first->landscape;
}

// pdf_mode_ is cleared on both ways out, so a PDF request lasts for one call even when there was
// nothing to print or the job failed.
int CViewform::PrintPages() {
    if (PageCount() == 0) {
        CInteraction(MessageParent()).Error("There is nothing to print.");
        pdf_mode_ = false;
        return kStatusNotFound;
    }
    OrientFromFirstPage();
    const int result = PrintOrPdf();
    pdf_mode_ = false;
    return result;
}

// The silent state is held in members because OnPreparePrinting and PrintOrPdf read it deep inside
// PrintPages; it is cleared again before returning so that the next job shows the dialog.
int CViewform::PrintPagesTo(const std::string& printer) {
    silent_ = true;
    silent_printer_ = printer;
    const int result = PrintPages();
    silent_ = false;
    silent_printer_.clear();
    return result;
}

int CViewform::PrintOrPdf() {
    Log_Write(3, "FILEPRINT/PDF: Start");
    PrintInfo info;
    // False stands for a cancelled dialog as well as for a missing printer or driver. Both return
    // kStatusUserAbort, and any message has been shown by the preparation already.
    if (!OnPreparePrinting(info)) {
        Log_Write(3, "PDF: Done");
        return kStatusUserAbort;
    }
    Log_Write(3, "FILEPRINT/PDF: Prepare");
    // The PDF printer always writes a file: printing on it asks for one like printing to a file.
    if (silent_ && !pdf_mode_ && info.device.virtual_pdf) {
        // No one to ask for a file name: the PDF goes beside the document, named by the title.
        info.device.output_file = (title_.empty() ? HostDocumentTitle() : title_) + ".pdf";
        Log_Write(3, "FILEPRINT/PDF: Printing to %s", info.device.output_file.c_str());
    } else if (!pdf_mode_ && (info.print_to_file || info.device.virtual_pdf)) {
        Log_Write(3, "FILEPRINT/PDF: Print dialog: init");
        std::string path = HostDocumentTitle();
        CControlFile dialog(false, Setting_GetBool("Controls", "Old File Dialog") != 0,
                            MessageParent());
        Log_Write(3, "FILEPRINT/PDF: Print dialog");
        // A non-zero result means no file was chosen. The job has not started yet, so only the
        // page printer needs resetting before leaving.
        if (dialog.Run(0, OFN_PATHMUSTEXIST, "Print to File", "&Save", "PDF Files (*.pdf)|*.pdf|",
                       "pdf", path, nullptr) != 0) {
            Log_Write(3, "FILEPRINT/PDF: Print dialog: cancel");
            OnEndPrinting();
            return kStatusUserAbort;
        }
        Log_Write(3, "FILEPRINT/PDF: Print dialog: getting file");
        Log_Write(3, "FILEPRINT/PDF: Print dialog: %s", path.c_str());
        info.device.output_file = path;
    } else if (pdf_mode_) {
        Log_Write(3, "PDF: Start PDF exceptions");
        Log_Write(3, "PDF: Saving PDF to %s", title_.c_str());
        info.device.output_file = title_;
    }

    Log_Write(3, "PDF: Enter lower standard");
    std::string document_name = HostDocumentTitle();
    Log_Write(3, "PDF: Lower standard begin");
    Log_Write(3, "PDF: Lower standard begin: done");
    QWidget* main =
        plat::Application::Instance() ? plat::Application::Instance()->MainWindow() : nullptr;
    // Remembers the state so that a main window that was already disabled is not enabled by the
    // end of the job.
    const bool main_was_enabled = main && main->isEnabled();
    if (main) main->setEnabled(false);
    plat::PrintJob job;
    int result = kStatusOk;
    Log_Write(3, "PDF: Lower standard print: check");
    if (!job.Start(info.device, document_name)) {
        result = kStatusAppError;
    } else {
        Log_Write(3, "PDF: Lower standard print: go");
        const QSize area = job.PrintableSize();
        // Start leaves the job on its first page, so NewPage is called only between pages: a range
        // of 2 to 4 calls it before 3 and before 4. A failed NewPage ends the loop and leads to
        // Abort below.
        for (int n = info.from_page; n <= info.to_page; ++n) {
            if (n > info.from_page && !job.NewPage()) {
                result = kStatusAppError;
                break;
            }
            info.current_page = n;
            OnPrint(*job.Painter(), info, area.width(), area.height());
        }
        Log_Write(3, "PDF: Lower standard print: done");
        Log_Write(3, "PDF: Lower standard print: clean");
        // End can fail as well, so its result is taken before the decision to abort; a job that
        // already failed skips End and goes straight to Abort.
        if (result == kStatusOk && !job.End()) result = kStatusAppError;
        if (result != kStatusOk) job.Abort();
    }
    Log_Write(3, "PDF: Lower standard print: restore");
    if (main) main->setEnabled(main_was_enabled);
    OnEndPrinting();
    if (result != kStatusOk) {
        const std::string why = job.Error().empty() ? "Could not start print job." : job.Error();
        // The text is passed through "%s" because a percent sign in the job's own message would
        // otherwise be read as a format.
        CInteraction(MessageParent()).Error("%s", why.c_str());
    }
    Log_Write(3, "PDF: Lower standard print: detached");
    Log_Write(3, "PDF: Done");
    return result;
}

// Shared by printing and preview. Fills in the page range and device, asks the user where a dialog
// is due, and returns false when the job must not go on. Expects OrientFromFirstPage to have set
// the defaults and the mode flags to be in place.
bool CViewform::OnPreparePrinting(PrintInfo& info) {
    Log_Write(3, "PREPARE PRINT: Start");
    // A PDF job leaves its font behind, so one may still be held here.
    if (printer_.HasFont()) {
        Log_Write(3, "PREPARE PRINT: Delete font");
        printer_.Reset();
    }
    info.preview = preview_active_;
    info.min_page = 1;
    // At least 1, so the range stays valid with an empty list; OnPrint then finds no page and
    // draws nothing.
    info.max_page = std::max(1, PageCount());
    info.from_page = 1;
    info.to_page = info.max_page;
    info.current_page = 1;

    Log_Write(3, "PREPARE PRINT: Get defaults");
    info.device = plat::Printer_AppDefaults();
    // A silent job with a named printer replaces the default device; with an empty name the
    // default stays.
    if (silent_ && !silent_printer_.empty() &&
        !plat::Printer_GetDevice(silent_printer_, &info.device)) {
        CInteraction(MessageParent())
            .Error("%s could not find the printer \"%s\", so it could not print!", ShortName(),
                   silent_printer_.c_str());
        return false;
    }
    Log_Write(3, "PREPARE PRINT: Get defaults: done");
    Log_Write(3, "PREPARE PRINT: Get defaults: printer check");
    if (info.device.name.empty()) {
        // The preview stays quiet here because PreviewPages shows its own message when preparation
        // fails.
        if (!preview_active_) {
            CInteraction(MessageParent())
                .Error("%s could not find a printer, so it could not print!", ShortName());
        }
        return false;
    }

    // An active preview takes this branch even in PDF mode, so the PDF driver is looked up only
    // for a real PDF job.
    if (!pdf_mode_ || preview_active_) {
        Log_Write(3, "PREPARE PRINT: Preparing print");
        bool ok = true;
        if (!preview_active_ && !silent_) {
            plat::PrintRequest request;
            // The dialog works on a copy, so cancelling leaves both the job and the application's
            // defaults unchanged.
            request.device = info.device;
            request.min_page = info.min_page;
            request.max_page = info.max_page;
            ok = plat::PrintDialog_Run(request, MessageParent());
            if (ok) {
                // The printer chosen stays the application's for the next job.
                plat::Printer_AppDefaults() = request.device;
                info.device = request.device;
                info.from_page = request.from_page;
                info.to_page = request.to_page;
                info.print_to_file = request.print_to_file;
            }
        }
        Log_Write(3, "PREPARE PRINT: Preparing print: done");
        if (!ok) return false;
    } else {
        Log_Write(3, "PREPARE PRINT: Get device");
        const char* setting = Setting_GetString("Driver", "PDF");
        const std::string driver = setting ? setting : "";
        plat::PrinterDevice device;
        if (!plat::Printer_GetDevice(driver, &device)) {
            Log_Write(3, "PREPARE PRINT: Couldn't find driver \"%s\"", driver.c_str());
            CInteraction(MessageParent())
                .Error("%s could not find the \"%s\" driver, so it could not create a PDF!",
                       ShortName(), driver.c_str());
            return false;
        }
        Log_Write(3, "PREPARE PRINT: Set up printer");
        const TextPage* first = PageAt(1);
        // This device was looked up afresh and does not come from the defaults, so the orientation
        // is taken from the first page once more.
        device.landscape = first && first->landscape;
        info.device = device;
        info.from_page = 1;
        info.to_page = info.max_page;
    }
    Log_Write(3, "PREPARE PRINT: Setting page 1");
    Log_Write(3, "PREPARE PRINT: Done");
    return true;
}

// The first page goes along with each page to DrawPage. If either is missing the sheet stays
// blank.
void CViewform::OnPrint(QPainter& painter, const PrintInfo& info, int width, int height) {
    const TextPage* page = PageAt(info.current_page);
    const TextPage* first = PageAt(1);
    if (page && first) printer_.DrawPage(painter, width, height, *page, *first);
}

void CViewform::OnEndPrinting() {
    // In PDF mode the next preparation lets the font go.
    if (!pdf_mode_) printer_.Reset();
}

void CViewform::OnEndPrintPreview() {
    preview_active_ = false;
}

// Returns once the preview has closed. The PrintInfo is not used further: preparation serves here
// to confirm that there is a printer and to let go of an old font.
void CViewform::PreviewPages() {
    Log_Write(3, "PRINT PREVIEW LOOP: Enter");
    if (PageCount() == 0) {
        CInteraction(MessageParent()).Error("There is nothing to preview.");
        Log_Write(3, "PRINT PREVIEW LOOP: Exit -- nothing to preview");
        return;
    }
    Log_Write(3, "PRINT PREVIEW LOOP: Configure");
    OrientFromFirstPage();
    // Must come before OnPreparePrinting, which reads it to skip the print dialog and its own
    // error message.
    preview_active_ = true;
    Log_Write(3, "PRINT PREVIEW LOOP: Alloc");
    PrintInfo info;
    if (!OnPreparePrinting(info)) preview_active_ = false;
    if (!preview_active_) {
        CInteraction(MessageParent())
            .Error("%s could not find a printer, so it could not display the preview!",
                   ShortName());
        Log_Write(3, "PRINT PREVIEW LOOP: Exit -- no printer");
        return;
    }
    Log_Write(3, "PRINT PREVIEW LOOP: Show");
    QWidget* form = widget();
    // The form is hidden while the preview runs and shown again only if it was visible before, so
    // a view that was never shown does not pop up afterwards.
    const bool was_visible = form && form->isVisible();
    if (form) form->hide();
    CPreview preview(*this, form ? form->window() : nullptr);
    preview.Run();
    OnEndPrintPreview();
    if (form && was_visible) form->show();
    Log_Write(3, "PRINT PREVIEW LOOP: Done");
}

// Preview mode has to end first: while preview_active_ is set, OnPreparePrinting skips the print
// dialog. The frame's handler gets the first chance, and without pages the fallback does nothing,
// not even show a message.
void CViewform::HostPrintCommand() {
    OnEndPrintPreview();
    if (GetParentFrame() && GetParentFrame()->ExecuteCommand(ID_FILE_PRINT)) return;
    // No program handler took the command: print the pages as it would.
    if (PageCount() > 0) (void)PrintPages();
}

// The copies are appended to whatever the view already holds, and ClearPages at the end removes
// those earlier pages too. The caller's list must not be the view's own, since the loop would
// append to the list it is walking. A page that cannot be copied is left out.
void CViewform::PreviewReport(List* pages, int preview_mode, int weight, const char* title,
                              PreviewExportFn fn, int data) {
    void* item = nullptr;
    if (pages && List_First(pages, &item)) {
        do {
            TextPage* copy = nullptr;
            if (Page_Copy(&copy, static_cast<const TextPage*>(item)) == kStatusOk) AddPage(copy);
        } while (List_Next(pages, &item));
    }
    // These are set before PreviewPages because the preview reads them through the host methods.
    // They keep their values after the call, unlike the pages.
    SetPreviewMode(preview_mode);
    SetPrintWeight(weight);
    SetPrintTitle(title);
    SetExportCallback(fn, data);
    PreviewPages();
    ClearPages();
}

// This and the next three methods only forward to bills_, which was given this view at
// construction and works through it.
int CViewform::SelectBillMonth(int* month, int* year) {
    return bills_.SelectBillMonth(month, year);
}

int CViewform::LayoutBill(BillRecord* record, const char* footer) {
    return bills_.LayoutBill(record, footer);
}

void CViewform::PreviewBill(BillRecord* record, const char* footer) {
    bills_.PreviewBill(record, footer);
}

void CViewform::PrintBill(BillRecord* record, const char* footer) {
    bills_.PrintBill(record, footer);
}
