/*
 * Runs a modal preview of the host's text pages and carries out the commands of its button bar.
 * ShowPage is the centre: it paints the current page through the same page printer that print jobs
 * use, scales the image for the zoom state and updates the buttons, so changes of page or zoom end
 * there. The export commands ask for a path and write the host's whole page list. PDF output
 * instead goes through the host's own printing, with the target path handed over as the host's
 * title. Printing from the bar closes the dialog first, and Run then starts the print command.
 */
#include "framework/preview.h"

#include "foundation/framework_settings.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/proposed_folder.h"
#include "foundation/report_write.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "foundation/text_page.h"
#include "framework/clipboard_text.h"
#include "framework/control_file.h"
#include "framework/dpi.h"
#include "framework/interaction.h"
#include "framework/open_document.h"
#include "platform/core/atomic_file.h"
#include "platform/pdf/pdf_merge.h"
#include "platform/ui/popup.h"
#include "platform/ui/print.h"
#include "platform/ui/resources.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace plat::res;

constexpr int kBarHeight = 22;  // dialog units above the page area
// The cover variant divides these 36 units into a button of 26 and an arrow of 10, so it fills the
// same place as the plain PDF button.
constexpr int kButtonWidth = 36;
// Button n starts at 4 + n * 40, which leaves 4 units between neighbours: Write covers 44 to 80
// and the PDF button starts at 84.
constexpr int kButtonStep = 40;

// The bar in its order; the two PDF buttons share a place (one of them shows).
const DialogTemplate kPreviewBar = {
    kDlgPreviewBar,
    "Print Preview",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    13 * kButtonStep + 8,
    340,
    {
        {Kind::PushButton, kPreviewPrint, "&Print", 4, 4, kButtonWidth, 14, WS_TABSTOP},
        {Kind::PushButton, kPreviewWrite, "&Write", 4 + 1 * kButtonStep, 4, kButtonWidth, 14,
         WS_TABSTOP},
        {Kind::PushButton, kPreviewPdf, "P&DF", 4 + 2 * kButtonStep, 4, kButtonWidth, 14,
         WS_TABSTOP},
        {Kind::PushButton, kPreviewPdfCover, "P&DF", 4 + 2 * kButtonStep, 4, kButtonWidth - 10, 14,
         WS_TABSTOP, ITEM_HIDDEN},
        {Kind::PushButton, kPreviewPdfDrop, "", 4 + 2 * kButtonStep + kButtonWidth - 10, 4, 10, 14,
         0, ITEM_HIDDEN},
        {Kind::PushButton, kPreviewExcel, "&Excel", 4 + 3 * kButtonStep, 4, kButtonWidth, 14,
         WS_TABSTOP},
        {Kind::PushButton, kPreviewCopy, "&Copy", 4 + 4 * kButtonStep, 4, kButtonWidth, 14,
         WS_TABSTOP},
        {Kind::PushButton, kPreviewNext, "&Next", 4 + 5 * kButtonStep, 4, kButtonWidth, 14,
         WS_TABSTOP},
        {Kind::PushButton, kPreviewPrev, "Pre&v", 4 + 6 * kButtonStep, 4, kButtonWidth, 14,
         WS_TABSTOP},
        {Kind::PushButton, kPreviewFirst, "&First", 4 + 7 * kButtonStep, 4, kButtonWidth, 14,
         WS_TABSTOP},
        {Kind::PushButton, kPreviewLast, "&Last", 4 + 8 * kButtonStep, 4, kButtonWidth, 14,
         WS_TABSTOP},
        {Kind::PushButton, kPreviewZoomIn, "&In", 4 + 9 * kButtonStep, 4, kButtonWidth, 14,
         WS_TABSTOP},
        {Kind::PushButton, kPreviewZoomOut, "&Out", 4 + 10 * kButtonStep, 4, kButtonWidth, 14,
         WS_TABSTOP},
        {Kind::PushButton, kPreviewClose, "Close", 4 + 11 * kButtonStep, 4, kButtonWidth, 14,
         WS_TABSTOP},
        {Kind::Placeholder, kPreviewPane, "", 0, kBarHeight, 13 * kButtonStep + 8,
         340 - kBarHeight},
    },
};

// The static initializer registers the template once, however many previews are constructed.
void RegisterTemplate() {
    static const bool done = [] {
        Register(kPreviewBar);
        return true;
    }();
    (void)done;
}

// A missing setting becomes an empty string, so callers can look at the first character without a
// null check.
const char* CoverSetting() {
    const char* cover = Setting_GetString("Report", "PDF Prepend");
    return cover ? cover : "";
}

int OldFileDialog() {
    return Setting_GetBool("Controls", "Old File Dialog");
}

// A page of the list by its number from 1, or null.
TextPage* PageAt(List* pages, int number) {
    // The list counts from 0, so page 1 is entry 0. The pointer returned refers to the list's own
    // entry, not to a copy.
    void* data = nullptr;
    if (!pages || !List_GetAt(pages, number - 1, &data)) return nullptr;
    return static_cast<TextPage*>(data);
}

// An empty result stands for a file that could not be opened as well as for an empty one; OnPdf
// takes both as a failed copy.
std::string ReadWholeFile(const std::string& path) {
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char buffer[65536];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    std::fclose(file);
    return bytes;
}

// Letter paper in inches.
constexpr double kPaperShort = 8.5;
// At 96 pixels per inch a portrait sheet becomes 816 x 1056 pixels; landscape swaps the two sides.
constexpr double kPaperLong = 11.0;

}  // namespace

// The page image: clicks zoom the preview in and out around the point.
class PreviewEvents : public QLabel {
public:
    explicit PreviewEvents(CPreview* preview) : preview_(preview) {
        setAlignment(Qt::AlignCenter);
        setBackgroundRole(QPalette::Dark);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
            // The position is relative to the label, which has the size of the scaled image, so
            // ClickPage can turn it into a fraction of the page.
            preview_->ClickPage(event->position().toPoint(), event->button() == Qt::LeftButton);
        }
    }

private:
    CPreview* preview_;
};

CPreview::CPreview(CPreviewHost& host, QWidget* parent)
    : CControlDialog(kDlgPreviewBar, parent), host_(host) {
    RegisterTemplate();
}

CPreview::~CPreview() = default;

// A negative count from the list is treated as no pages.
int CPreview::PageCount() const {
    const int count = List_Count(host_.HostPages());
    return count < 0 ? 0 : count;
}

int CPreview::Run() {
    end_code_ = 0;
    const int code = DoModal();
    // The host prints only after DoModal has returned, so the preview is no longer running its
    // modal loop by then.
    if (code == kPreviewPrint) host_.HostPrintCommand();
    return code;
}

// The bar has buttons and the page area but no fields, so there is nothing to exchange.
void CPreview::DoDataExchange() {}

bool CPreview::OnInitDialog() {
    CControlDialog::OnInitDialog();
    pane_ = new QScrollArea();
    label_ = new PreviewEvents(this);
    // The scroll area takes ownership of the label; label_ is only a pointer for later access.
    pane_->setWidget(label_);
    pane_->setAlignment(Qt::AlignCenter);
    pane_->setBackgroundRole(QPalette::Dark);
    ReplaceItem(kPreviewPane, pane_);
    if (auto* drop = qobject_cast<QPushButton*>(Item(kPreviewPdfDrop).widget())) {
        drop->setIcon(drop->style()->standardIcon(QStyle::SP_ArrowDown));
    }
    // The order matters: Layout gives the page area the size that the fit is computed from, and
    // OnActivate takes over the host's zoom mode, both before ShowPage draws the first image.
    Layout();
    OnActivate();
    ShowPage();
    return false;
}

void CPreview::Layout() {
    // A layout needs both the page area and the window, and does nothing until they exist.
    if (!pane_ || !widget()) return;
    const int top = Item(kPreviewClose).Rect().bottom() + 6;
    // The page area starts 6 pixels below the buttons and takes the rest of the window, at least
    // 10 pixels high even when the window is smaller than the bar.
    pane_->setGeometry(0, top, widget()->width(), std::max(10, widget()->height() - top));
}

// The page area follows the window, and the whole-page zooms fit the page to it again.
void CPreview::OnSize(int, int) {
    if (!pane_) return;
    Layout();
    // State 2 shows the page at full size whatever the window measures, so a resize needs no new
    // image.
    if (zoom_ != 2) ShowPage();
}

void CPreview::OnActivate() {
    Item(kPreviewPrint).Focus();
    // The setting is read at each activation, so a cover chosen or removed in the meantime swaps
    // the plain PDF button and the split one.
    const bool cover = *CoverSetting() != '\0';
    Item(kPreviewPdf).Show(!cover);
    Item(kPreviewPdfCover).Show(cover);
    Item(kPreviewPdfDrop).Show(cover);
    // The host's mode is taken over only once; later activations keep the zoom the user has
    // chosen. A mode outside 0 to 2 leaves the zoom as it was.
    if (!zoom_set_) {
        zoom_set_ = true;
        const int mode = host_.HostPreviewMode();
        if (mode >= 0 && mode <= 2) zoom_ = mode;
    }
}

// For an empty list page_ is 1 and the count 0, so all four paging buttons are disabled.
void CPreview::UpdateBar() {
    const int count = PageCount();
    Item(kPreviewNext).Enable(page_ < count);
    Item(kPreviewPrev).Enable(page_ > 1);
    Item(kPreviewFirst).Enable(page_ > 1);
    Item(kPreviewLast).Enable(page_ < count);
    Item(kPreviewZoomIn).Enable(zoom_ < 2);
    Item(kPreviewZoomOut).Enable(zoom_ > 0);
    Item(kPreviewExcel).Enable(host_.HostExportFn() != nullptr);
}

// The factor from the full-size image to the label. An image of 816 x 1056 in a view of 824 x 536
// fits at min(816 / 816, 528 / 1056) = 0.5, so state 0 gives 0.5, state 1 the midpoint 0.75 and
// state 2 gives 1. The 8 pixels taken off leave a small border, and the lower limit of 8 keeps the
// factor positive in a tiny view.
double CPreview::Scale() const {
    if (image_.isNull() || !pane_) return 1.0;
    const QSize view = pane_->viewport()->size();
    const double fit =
        std::min(static_cast<double>(std::max(view.width() - 8, 8)) / image_.width(),
                 static_cast<double>(std::max(view.height() - 8, 8)) / image_.height());
    switch (zoom_) {
        case 0:
            return fit;
        case 1:
            return (fit + 1.0) / 2;
        default:
            return 1.0;
    }
}

void CPreview::ShowPage() {
    List* pages = host_.HostPages();
    const int count = PageCount();
    // The list may have become shorter since the last call. The upper bound is at least 1 because
    // std::clamp requires it not to lie below the lower one.
    page_ = std::clamp(page_, 1, std::max(1, count));
    TextPage* first = PageAt(pages, 1);
    TextPage* page = PageAt(pages, page_);
    plat::PrinterDevice device = plat::Printer_AppDefaults();
    // The first page decides the orientation for every page shown, as it also decides the font.
    device.landscape = first && first->landscape;
    const QSize printable = plat::Printer_PrintableSize(device);
    const int resolution = std::max(1, plat::Printer_Resolution(device));
    const int screen = std::max(1, Dpi_GetLogPixels(widget()));
    const double long_px = kPaperLong * screen;
    const double short_px = kPaperShort * screen;
    const int paper_w = static_cast<int>(device.landscape ? long_px : short_px);
    const int paper_h = static_cast<int>(device.landscape ? short_px : long_px);
    // Converts printer dots to screen pixels, multiplying first to keep precision: 4800 dots at a
    // resolution of 600 become 4800 * 96 / 600 = 768 pixels on a 96 pixel screen.
    const int w = printable.width() * screen / resolution;
    const int h = printable.height() * screen / resolution;
    image_ = QImage(paper_w, paper_h, QImage::Format_RGB32);
    image_.fill(Qt::white);
    // Without a page the sheet stays blank. The block also ends the painter before the image is
    // read for scaling below.
    if (page && first) {
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Centres the printable area on the sheet: 768 pixels on a sheet of 816 start at 24.
        painter.translate((paper_w - w) / 2, (paper_h - h) / 2);
        // A font kept from an earlier call could be for another size or weight. The weight has to
        // be set before DrawPage, which makes the new font from it.
        printer_.Reset();
        printer_.SetWeight(host_.HostPrintWeight());
        printer_.DrawPage(painter, w, h, *page, *first);
    }
    if (label_) {
        const double scale = Scale();
        const QSize size(std::max(1, static_cast<int>(image_.width() * scale)),
                         std::max(1, static_cast<int>(image_.height() * scale)));
        // image_ keeps the full-size drawing and only the label gets the scaled copy, so Scale
        // still measures against the unscaled page.
        label_->setPixmap(QPixmap::fromImage(
            image_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        label_->resize(size);
    }
    UpdateBar();
}

void CPreview::SetZoomState(int state) {
    zoom_ = std::clamp(state, 0, 2);
    ShowPage();
}

// A left click steps through the states 0, 1, 2 and back to 0; a right click goes the other way,
// from 0 to 2.
void CPreview::ClickPage(QPoint point, bool left) {
    if (!label_ || label_->width() <= 0 || label_->height() <= 0) return;
    // The fractions must be taken before SetZoomState, because ShowPage resizes the label.
    const double fx = static_cast<double>(point.x()) / label_->width();
    const double fy = static_cast<double>(point.y()) / label_->height();
    SetZoomState(left ? (zoom_ == 2 ? 0 : zoom_ + 1) : (zoom_ == 0 ? 2 : zoom_ - 1));
    // Keep the point clicked in the middle of the page area.
    const QSize view = pane_->viewport()->size();
    // A click at half the width of a label that then becomes 612 wide, in a view of 500, scrolls
    // to 306 - 250 = 56. The scroll bar itself limits values outside its range.
    pane_->horizontalScrollBar()->setValue(static_cast<int>(fx * label_->width()) -
                                           view.width() / 2);
    pane_->verticalScrollBar()->setValue(static_cast<int>(fy * label_->height()) -
                                         view.height() / 2);
}

// Commands are told apart by id alone; the notification code matters only to the base class, which
// gets the ids not handled here.
bool CPreview::OnCommand(int id, int code) {
    switch (id) {
        case kPreviewPrint:
            // Run recognises this end code and starts the host's print command; Close ends with a
            // different one.
            EndDialog(kPreviewPrint);
            return true;
        case kPreviewClose:
            EndDialog(IDCANCEL);
            return true;
        case kPreviewWrite:
            OnWrite();
            return true;
        case kPreviewPdf:
            OnPdf(false);
            return true;
        case kPreviewPdfCover:
            OnPdf(true);
            return true;
        case kPreviewPdfDrop:
            OnPdfDropDown();
            return true;
        case kPreviewExcel:
            // OnExcel calls the export function without a check of its own, so a host without one
            // must be stopped here.
            if (host_.HostExportFn()) OnExcel();
            return true;
        case kPreviewCopy:
            OnCopy();
            return true;
        case kPreviewNext:
            if (page_ < PageCount()) ++page_;
            ShowPage();
            return true;
        case kPreviewPrev:
            if (page_ > 1) --page_;
            ShowPage();
            return true;
        case kPreviewFirst:
            page_ = 1;
            ShowPage();
            return true;
        case kPreviewLast:
            page_ = std::max(1, PageCount());
            ShowPage();
            return true;
        case kPreviewZoomIn:
            if (zoom_ < 2) SetZoomState(zoom_ + 1);
            return true;
        case kPreviewZoomOut:
            if (zoom_ > 0) SetZoomState(zoom_ - 1);
            return true;
        default:
            return CControlDialog::OnCommand(id, code);
    }
}

// Builds the path a save dialog starts with. Without a title the document title is joined to the
// export folder; a bare title such as "list.txt" becomes "list" in that folder; a title with a
// slash keeps its own folder and loses only the extension.
std::string CPreview::SuggestedName(const std::string& title, const std::string& document_title) {
    // The export folder may not exist ("<Desktop>" without a desktop folder).
    const std::string folder =
        Folder_Proposed(Str_OrEmpty(Setting_GetExportPath(1)), OpenDocumentPath());
    if (title.empty()) {
        const char* joined = Path_Join(folder.c_str(), document_title.c_str());
        return joined ? joined : folder;
    }
    const char* bare = Path_RemoveExtension(title.c_str());
    const std::string without = bare ? bare : title;
    // OnPdf leaves the chosen path as the host's title, so a title can already name a folder and
    // must not be joined to another.
    if (title.find('/') != std::string::npos) return without;
    const char* joined = Path_Join(folder.c_str(), without.c_str());
    return joined ? joined : without;
}

// path carries the suggestion in and the user's choice out. A result of false covers a cancelled
// dialog as well as a failed one, and the callers then leave without a message.
bool CPreview::AskPath(const char* title, const char* ok_text, const char* filter, const char* ext,
                       std::string& path) {
    CControlFile dialog(false, OldFileDialog() != 0, widget());
    return dialog.Run(0, OFN_PATHMUSTEXIST, title, ok_text, filter, ext, path, nullptr) ==
           kStatusOk;
}

void CPreview::OnWrite() {
    char filter[128];
    std::snprintf(filter, sizeof filter, "Rich Text Files (*.%s)|*.%s|Text Files (*.%s)|*.%s|",
                  "rtf", "rtf", "txt", "txt");
    std::string path = SuggestedName(host_.HostTitle(), host_.HostDocumentTitle());
    Log_Write(3, "PRINT PREVIEW WRITE: Mask: %s", filter);
    Log_Write(3, "PRINT PREVIEW WRITE: Path going in: %s", path.c_str());
    if (!AskPath("Write", "&Write", filter, "rtf", path)) return;
    Log_Write(3, "PRINT PREVIEW WRITE: Path coming out: %s", path.c_str());
    plat::AtomicFile file;
    // The file is opened before the text is built, so a path that cannot be written is reported
    // without that work.
    if (!file.Open(path, 0644)) {
        Log_Write(3, "PRINT PREVIEW WRITE: Could not open write");
        CInteraction(widget()).Error("Could not open '%s'!", path.c_str());
        return;
    }
    (void)Progress_Push(-1, 0, "Writing...");
    Log_Write(3, "PRINT PREVIEW WRITE: Writing...");
    const char* ext = Path_GetExtension(path.c_str());
    // The extension decides the format regardless of case: "A.RTF" gets rich text, while another
    // extension or none gets plain text.
    const bool rich = ext && strcasecmp(ext, "rtf") == 0;
    std::string text;
    int result = Report_WriteText(host_.HostPages(), &text, rich ? 1 : 0);
    // Commit is reached only after the report was built and written in full; a failure in any of
    // the three steps leads to the error message below.
    if (result == 0 && !(file.Write(text) && file.Commit())) result = kStatusAppError;
    Log_Write(3, "PRINT PREVIEW WRITE: Result: %d", result);
    (void)Progress_Pop();
    if (result != 0) CInteraction(widget()).Error("Could not write to '%s'!", path.c_str());
    Log_Write(3, "PRINT PREVIEW WRITE: Done");
}

// Returns 0 as soon as the file can be opened for reading, and -1 after the time limit or on an
// error that waiting would not cure. The pauses double from 10 to 2560 milliseconds, so a quick
// file is noticed early and a slow one is not polled too often.
int CPreview::WaitForFile(const std::string& path, int limit_ms) {
    const auto start = std::chrono::steady_clock::now();
    int wait = 10;
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return 0;
        }
        // A file that is missing or not yet readable may still become available; other errors end
        // the wait at once.
        if (errno != ENOENT && errno != EACCES) return -1;
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
        if (spent > limit_ms) return -1;
        // The pause is cut to the time left plus one: with a limit of 20000 and 19900 spent it is
        // at most 101, so the next check can pass the limit and end the loop.
        Sys_WaitPumping(static_cast<int>(std::min<long long>(wait, limit_ms - spent + 1)));
        if (wait < 2560) wait *= 2;
    }
}

// Without a cover the host prints straight to the chosen path. With one it prints to a temporary
// file, which is merged behind the cover into the chosen path and then removed.
void CPreview::OnPdf(bool with_cover) {
    Log_Write(3, "PDF: Start");
    char filter[64];
    std::snprintf(filter, sizeof filter, "PDF Files (*.%s)|*.%s|", "pdf", "pdf");
    Log_Write(3, "PDF: Mask: %s", filter);
    std::string path = SuggestedName(host_.HostTitle(), host_.HostDocumentTitle());
    Log_Write(3, "PDF: Path: %s", path.c_str());
    if (!AskPath("Save PDF", "&Save", filter, "pdf", path)) return;

    // An empty cover setting leads to the direct route even when the cover button was used.
    const std::string cover = with_cover ? CoverSetting() : "";
    std::string target = path;
    if (!cover.empty()) {
        // The report goes to a private temporary file first; the merge writes the chosen one.
        const char* temp = Path_CreateTemp("eo", nullptr);
        if (!temp) {
            CInteraction(widget()).Error("Could not create a temporary file for the report!");
            host_.HostSetPreviewActive(true);
            Log_Write(3, "PDF: Done");
            return;
        }
        target = temp;
    }
    host_.HostSetPdfMode(true);
    host_.HostSetPreviewActive(false);
    // The title tells the host where the PDF goes, so it must be set before HostPrintPages.
    host_.HostSetTitle(target);
    Log_Write(3, "PDF: Calling OnFilePrint()");
    const int printed = host_.HostPrintPages();

    if (!cover.empty()) {
        if (printed == 0) {
            (void)Progress_Push(-1, 0, "Waiting for report...");
            if (WaitForFile(target, 20000) != 0) {
                (void)Progress_Pop();
                CInteraction(widget()).Error(
                    "PDF did not appear from spooler! Report was not created.");
            } else {
                (void)Progress_Update(-2, "Merging...");
                Sys_WaitPumping(100);
                std::string message;
                // A failed merge still tries to save the report alone under the chosen name. The
                // user gets an error either way, with an ending that tells whether the plain copy
                // was made.
                if (plat::Pdf_MergeCover(cover, target, path, &message) != 0) {
                    (void)Progress_Update(-2, "Copying...");
                    const std::string bytes = ReadWholeFile(target);
                    // Empty bytes count as a failure, so an unreadable report does not replace the
                    // chosen file with an empty one.
                    const bool copied = !bytes.empty() && plat::WriteFileAtomic(path, bytes, 0644);
                    message +=
                        copied ? "; report PDF created without merge" : "; report creation failed";
                    (void)Progress_Pop();
                    CInteraction(widget()).Error("PDF merger failed: %s! ", message.c_str());
                } else {
                    (void)Progress_Pop();
                }
            }
        }
        ::unlink(target.c_str());
    }
    // The title may still name the temporary file, which is gone by now; the chosen path takes its
    // place and later suggestions build on it.
    host_.HostSetTitle(path);
    host_.HostSetPreviewActive(true);
    Log_Write(3, "PDF: Done");
}

void CPreview::OnPdfDropDown() {
    QWidget* button = Item(kPreviewPdfCover).widget();
    if (!button) return;
    const std::vector<MenuItem> items = {
        {plat::CommandId{kPreviewPdfCover}, "Cover Page and Report Merged"},
        {plat::CommandId{kPreviewPdf}, "Report Only"},
    };
    // The drop-down's items are the bar's two PDF buttons.
    const int chosen = plat::ToInt(
        plat::TrackPopup(items, button->mapToGlobal(button->rect().bottomLeft()), widget()));
    // Going through OnCommand makes a menu choice act exactly like its button; another value, as
    // from a dismissed menu, does nothing.
    if (chosen == kPreviewPdfCover || chosen == kPreviewPdf) OnCommand(chosen, 0);
}

void CPreview::OnExcel() {
    char filter[64];
    std::snprintf(filter, sizeof filter, "Excel Files (*.%s)|*.%s|", "xlsx", "xlsx");
    std::string path = SuggestedName(host_.HostTitle(), host_.HostDocumentTitle());
    if (!AskPath("Save as Excel", "&Save", filter, "xlsx", path)) return;
    // The export function gets the whole page list and the host's own data; a result other than 0
    // is reported as a failed write.
    if (host_.HostExportFn()(host_.HostPages(), path.c_str(), host_.HostExportData()) != 0) {
        CInteraction(widget()).Error("Could not write to '%s'!", path.c_str());
    }
}

// Copies the plain text of the whole page list, not just the page on view, in the form OnWrite
// uses for text files.
void CPreview::OnCopy() {
    std::string text;
    (void)Report_WriteText(host_.HostPages(), &text, 0);
    if (Clipboard_SetText(text.c_str()) == 0) {
        CInteraction(widget()).Information("The text has been placed on the clipboard.");
    } else {
        CInteraction(widget()).Error("Could not copy text to the clipboard!");
    }
}
