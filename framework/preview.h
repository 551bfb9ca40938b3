// CPreview: the print preview over a view's page list, and every output the pages can go to
// from its bar: the printer, a rich-text or text file, a PDF (optionally behind a cover page),
// an Excel file through the view's export callback, and the clipboard.
//
// The preview is modal: CPreview::Run shows the pages one at a time in one of three zoom
// states (0 the whole page, 1 middle, 2 full size) and returns when the user closes it or
// prints. Texts are Windows-1252.
#pragma once

#include "framework/control_dialog.h"
#include "framework/page_print.h"

#include <QImage>

#include <string>

class QScrollArea;
class QLabel;
struct List;
struct TextPage;

// Ids of the preview bar.
inline constexpr int kDlgPreviewBar = 20300;
inline constexpr int kPreviewPrint = 20301;
inline constexpr int kPreviewWrite = 20302;
inline constexpr int kPreviewPdf = 20303;       // the report alone
inline constexpr int kPreviewPdfCover = 20304;  // with the cover merged in front
inline constexpr int kPreviewExcel = 20305;
inline constexpr int kPreviewCopy = 20306;
inline constexpr int kPreviewFirst = 20307;
inline constexpr int kPreviewLast = 20308;
inline constexpr int kPreviewPdfDrop = 20309;  // the drop-down arrow of 20304
inline constexpr int kPreviewPane = 20310;     // the page area
inline constexpr int kPreviewNext = 58114;
inline constexpr int kPreviewPrev = 58115;
inline constexpr int kPreviewZoomIn = 58117;
inline constexpr int kPreviewZoomOut = 58118;
inline constexpr int kPreviewClose = 58112;

// Writes the pages to an xlsx file at path; 0 when it was written.
using PreviewExportFn = int (*)(List* pages, const char* path, int data);

// What the preview needs of the view whose pages it shows.
class CPreviewHost {
public:
    virtual ~CPreviewHost() = default;
    // The page list (TextPage pointers); the view owns it.
    virtual List* HostPages() = 0;
    // The title of the pages; in PDF mode the path of the PDF to write.
    virtual std::string HostTitle() const = 0;
    virtual void HostSetTitle(const std::string& title) = 0;
    // The document's title (names the file when the pages have no title).
    virtual std::string HostDocumentTitle() const = 0;
    // The zoom state the preview starts in; -1 keeps the preview's own.
    virtual int HostPreviewMode() const = 0;
    virtual int HostPrintWeight() const = 0;
    virtual PreviewExportFn HostExportFn() const = 0;
    virtual int HostExportData() const = 0;
    virtual void HostSetPdfMode(bool on) = 0;
    virtual void HostSetPreviewActive(bool on) = 0;
    // Prints the pages (to the PDF file named by the title in PDF mode); 0 when the job
    // was written, else its failure was already shown.
    virtual int HostPrintPages() = 0;
    // The Print command of the bar, after the preview has closed.
    virtual void HostPrintCommand() = 0;
};

class CPreview : public CControlDialog {
public:
    // A null parent means the main window.
    explicit CPreview(CPreviewHost& host, QWidget* parent = nullptr);
    ~CPreview() override;

    // Shows the preview until it is closed; the bar's Print closes it and then gives the
    // view its Print command. -1 when the window could not be made.
    int Run();

    // State, for the view and tests.
    int ZoomState() const { return zoom_; }
    int CurrentPage() const { return page_; }  // from 1
    int PageCount() const;
    // The scale the page image is shown at (1 = full size).
    double Scale() const;
    // Zooms one step (in: up, unless 2; out: down, unless 0) or to a state.
    void SetZoomState(int state);
    // Acts as a click on the page at a point of the page area (left: up, right: down).
    void ClickPage(QPoint point, bool left);
    // The image of the page shown, at the screen's resolution.
    const QImage& PageImage() const { return image_; }

    // The name the file dialogs suggest (without extension).
    static std::string SuggestedName(const std::string& title, const std::string& document_title);

    // Waits until the file at path can be opened for reading, dispatching events, first 10
    // ms, each wait twice the last up to 2560 ms, then that again, until limit_ms have passed.
    // 0 when it opened; -1 when it did not.
    static int WaitForFile(const std::string& path, int limit_ms);

    std::string DebugName() const override { return "CPreview"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnSize(int width, int height) override;

private:
    void OnActivate();
    void UpdateBar();
    void ShowPage();
    void Layout();
    void OnWrite();
    void OnPdf(bool cover);
    void OnPdfDropDown();
    void OnExcel();
    void OnCopy();
    bool AskPath(const char* title, const char* ok_text, const char* filter, const char* ext,
                 std::string& path);

    friend class PreviewEvents;
    CPreviewHost& host_;
    CPagePrinter printer_;
    QScrollArea* pane_ = nullptr;
    QLabel* label_ = nullptr;
    QImage image_;
    int zoom_ = 0;
    bool zoom_set_ = false;
    int page_ = 1;
    int end_code_ = 0;
};
