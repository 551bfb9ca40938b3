// CViewform: the main view of the framework programs, a form on template 19000 that each
// program derives from, and the printing path of the system.
//
// Everything printed is a list of text pages handed to the view (AddPage; the view owns
// them). The view prints them through the print dialog, or, in PDF mode (set by the preview's
// PDF commands for one job), straight to the PDF printer named by "Driver"/"PDF" into the file
// the title names; it previews them in the modal preview (CPreview). Pages are drawn by a
// CPagePrinter: monospaced lines sized to fill the printable area, with the page's watermark.
// The edit commands act on the text field that has the focus; the Billing menu's commands
// work on the running product's bill files (CBillViewer).
#pragma once

#include "framework/bill_viewer.h"
#include "framework/command_ids.h"
#include "framework/page_print.h"
#include "framework/preview.h"
#include "framework/set_dpi.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/print.h"

#include <memory>
#include <string>

class QPainter;
struct List;
struct TextPage;

namespace plat {
class Dialog;
}

// Template of the form.
inline constexpr int kDlgViewform = 19000;
// Longest title kept (longer ones are cut).
inline constexpr int kViewformTitleChars = 263;

// What one print job needs: the range, the current page and the device.
struct PrintInfo {
    bool preview = false;
    int min_page = 1;
    int max_page = 1;
    int from_page = 1;
    int to_page = 1;
    int current_page = 1;
    bool print_to_file = false;
    plat::PrinterDevice device;
};

class CViewform : public plat::View, public CPreviewHost, public CBillPages {
public:
    CViewform();
    ~CViewform() override;

    // plat::View: the form (template 19000 when the program registered one, else an empty
    // page), laid out for the dialog dpi at the first initial update of the process.
    bool Create(QWidget* parent) override;
    void OnInitialUpdate() override;
    void OnUpdate(plat::View* sender, long hint) override;

    // The form's dialog (null before Create or without a template).
    plat::Dialog* Form() const { return form_.get(); }

    // CBillPages and the page list.
    void AddPage(TextPage* page) override;
    void ClearPages() override;
    // Sets the title (null: empty); cut to 263 characters.
    void SetPrintTitle(const char* title) override;
    void SetPrintWeight(int weight) override { printer_.SetWeight(weight); }
    void SetPreviewMode(int mode) override { preview_mode_ = mode; }
    void SetExportCallback(PreviewExportFn fn, int data) override;
    // Prints the page list: "There is nothing to print." without pages; 0 when the job was
    // written, -4 when the user cancelled, else its failure was shown.
    int PrintPages() override;
    // Prints the page list without the print dialog (the command line's print switches) on
    // the printer named (empty: the application's default); the PDF printer writes the print
    // title with ".pdf" appended. 0 when the job was written, else its failure was shown.
    int PrintPagesTo(const std::string& printer);
    // Previews the page list; returns when the preview has ended.
    void PreviewPages() override;
    QWidget* MessageParent() override;

    // Copies the caller's pages (it keeps its own), sets the preview values, previews and
    // clears the copies.
    void PreviewReport(List* pages, int preview_mode, int weight, const char* title,
                       PreviewExportFn fn, int data);

    // Billing (CBillViewer on this view).
    int SelectBillMonth(int* month, int* year);
    int LayoutBill(BillRecord* record, const char* footer);
    void PreviewBill(BillRecord* record, const char* footer);
    void PrintBill(BillRecord* record, const char* footer);

    // The view's state, for the preview and tests.
    List* Pages() const { return pages_; }
    int PageCount() const;
    const std::string& PrintTitle() const { return title_; }
    int PrintWeight() const { return printer_.Weight(); }
    int PreviewMode() const { return preview_mode_; }
    bool IsPdfMode() const { return pdf_mode_; }
    bool IsPreviewActive() const { return preview_active_; }

    // CPreviewHost.
    List* HostPages() override { return pages_; }
    std::string HostTitle() const override { return title_; }
    void HostSetTitle(const std::string& title) override { SetPrintTitle(title.c_str()); }
    std::string HostDocumentTitle() const override;
    int HostPreviewMode() const override { return preview_mode_; }
    int HostPrintWeight() const override { return printer_.Weight(); }
    PreviewExportFn HostExportFn() const override { return export_fn_; }
    int HostExportData() const override { return export_data_; }
    void HostSetPdfMode(bool on) override { pdf_mode_ = on; }
    void HostSetPreviewActive(bool on) override { preview_active_ = on; }
    int HostPrintPages() override { return PrintPages(); }
    void HostPrintCommand() override;

private:
    int PrintOrPdf();
    bool OnPreparePrinting(PrintInfo& info);
    void OnPrint(QPainter& painter, const PrintInfo& info, int width, int height);
    void OnEndPrinting();
    void OnEndPrintPreview();
    void OrientFromFirstPage();
    TextPage* PageAt(int number) const;
    QWidget* FocusEdit() const;
    void RegisterCommands();

    std::unique_ptr<plat::Dialog> form_;
    CSetDPI set_dpi_;
    bool preview_active_ = false;
    bool pdf_mode_ = false;
    bool silent_ = false;  // PrintPagesTo: no print dialog
    std::string silent_printer_;
    int preview_mode_ = -1;
    List* pages_ = nullptr;
    std::string title_;
    CPagePrinter printer_;
    PreviewExportFn export_fn_ = nullptr;
    int export_data_ = 0;
    CBillViewer bills_;
};
