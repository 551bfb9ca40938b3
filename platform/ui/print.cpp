/*
 * Printing goes either to a system printer or to a PDF file, and WritesPdf makes that choice for
 * the size and resolution queries and for the job alike, so a report is laid out for the device it
 * is drawn on. The print dialog turns a PrintRequest into a chosen device, page range and copy
 * count. A PrintJob then runs from Start through painting and NewPage to End or Abort. While a job
 * runs painter_ is set, and it draws on device_, which for a PDF writes into file_; they are taken
 * down in that order.
 */
#include "platform/ui/print.h"

#include "platform/core/atomic_file.h"
#include "platform/ui/button_ctl.h"
#include "platform/ui/combo_ctl.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit_ctl.h"
#include "platform/ui/resources.h"
#include "platform/ui/text.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

// Both names are accepted as input, but Printer_GetDevice stores only kPdfPrinterName in the
// device.
bool IsPdfPrinterName(const std::string& name) {
    return name == kPdfPrinterName || name == kPdfPrinterAlias;
}

QPageLayout::Orientation OrientationOf(const PrinterDevice& device) {
    return device.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The virtual printer's page: Letter with the quarter-inch border most printers cannot reach,
// so a PDF looks like the same report printed.
QPageLayout PdfLayout(const PrinterDevice& device) {
    return QPageLayout(QPageSize(QPageSize::Letter), OrientationOf(device),
                       QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
}

// An output file sends even a real printer's job down the PDF way, where the printer's name is no
// longer used.
bool WritesPdf(const PrinterDevice& device) {
    return device.virtual_pdf || !device.output_file.empty();
}

// Shared by the measuring functions and the job, so the printable size a caller is told is the one
// it prints on. A copy count of 0 or less becomes 1.
void SetUpPrinter(QPrinter& printer, const PrinterDevice& device) {
    printer.setPrinterName(Qs(device.name));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(OrientationOf(device));
    printer.setCopyCount(device.copies > 0 ? device.copies : 1);
}

using namespace res;

// Each row holds kind, id, text, x, y, width, height and styles. The right edges line up with a
// margin of 7: Cancel ends at 203 + 50 = 253, as the Copies box does at 144 + 109, in a dialog 260
// wide.
const DialogTemplate kPrintTemplate = {
    kDlgPrint,
    "Print",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    260,
    132,
    {
        {Kind::LText, IDC_STATIC, "&Name:", 7, 9, 30, 8},
        {Kind::ComboBox, kPrintPrinter, "", 40, 7, 150, 100, CBS_DROPDOWNLIST | WS_TABSTOP},
        {Kind::CheckBox, kPrintToFile, "Print to fi&le", 196, 8, 60, 10, WS_TABSTOP},
        {Kind::GroupBox, IDC_STATIC, "Print range", 7, 28, 130, 62},
        {Kind::Radio, kPrintAll, "&All", 14, 41, 60, 10, WS_GROUP | WS_TABSTOP},
        {Kind::Radio, kPrintPages, "Pa&ges", 14, 56, 40, 10},
        {Kind::LText, IDC_STATIC, "&from:", 24, 72, 20, 8},
        {Kind::EditText, kPrintFrom, "", 44, 70, 26, 12, ES_NUMBER | WS_TABSTOP},
        {Kind::LText, IDC_STATIC, "&to:", 76, 72, 14, 8},
        {Kind::EditText, kPrintTo, "", 92, 70, 26, 12, ES_NUMBER | WS_TABSTOP},
        {Kind::GroupBox, IDC_STATIC, "Copies", 144, 28, 109, 62},
        {Kind::LText, IDC_STATIC, "Number of &copies:", 151, 44, 64, 8},
        {Kind::EditText, kPrintCopies, "", 216, 42, 26, 12, ES_NUMBER | WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 148, 110, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 203, 110, 50, 14, WS_TABSTOP},
    },
};

// The request is only read here, by reference, and must outlive the dialog. Changes are collected
// in result, which counts only when ok is true.
class PrintDialog : public Dialog {
public:
    PrintDialog(PrintRequest& request, QWidget* parent)
        : Dialog(kPrintTemplate, parent), request_(request) {}

    std::string DebugName() const override { return "PrintDialog"; }

    bool ok = false;
    PrintRequest result;

protected:
    bool OnInitDialog() override {
        Bind(printer_, kPrintPrinter);
        Bind(to_file_, kPrintToFile);
        Bind(all_, kPrintAll);
        Bind(pages_, kPrintPages);
        Bind(from_, kPrintFrom);
        Bind(to_, kPrintTo);
        Bind(copies_, kPrintCopies);
        Dialog::OnInitDialog();
        for (const std::string& name : Printer_List()) printer_.AddString(name);
        // The list is filled before the search, which starts at the top with -1. A printer that is
        // no longer there falls back to row 0, the PDF printer, because Printer_List puts it first
        // and the box does not sort.
        const int at = printer_.FindStringExact(-1, request_.device.name);
        printer_.SetCurSel(at >= 0 ? at : 0);
        to_file_.SetCheck(request_.print_to_file ? 1 : 0);
        all_.SetCheck(1);
        pages_.SetCheck(0);
        // The fields show the full range, not an earlier choice, and are read only when the pages
        // button is set.
        from_.SetText(std::to_string(request_.min_page));
        to_.SetText(std::to_string(request_.max_page));
        copies_.SetText(std::to_string(std::max(1, request_.device.copies)));
        return true;
    }

    void OnOK() override {
        // Starting from the request keeps the values that the dialog does not show.
        result = request_;
        PrinterDevice chosen;
        // Printer_GetDevice fills a fresh device, so the orientation has to be carried over. If
        // the printer has vanished meanwhile, the request's device stays.
        if (Printer_GetDevice(printer_.GetLBText(printer_.GetCurSel()), &chosen)) {
            chosen.landscape = request_.device.landscape;
            result.device = chosen;
        }
        // atoi gives 0 for an empty field, which becomes one copy.
        result.device.copies = std::max(1, std::atoi(copies_.GetText().c_str()));
        result.print_to_file = to_file_.GetCheck() == 1;
        if (pages_.GetCheck() == 1) {
            const int from = std::atoi(from_.GetText().c_str());
            const int to = std::atoi(to_.GetText().c_str());
            // Needs min_page <= max_page, as std::clamp does. With pages 1 to 10, "0" and "99"
            // become 1 and 10. "8" and "3" become 8 and 8, because the end is clamped from the
            // chosen start, so the range never runs backwards.
            result.from_page = std::clamp(from, request_.min_page, request_.max_page);
            result.to_page = std::clamp(to, result.from_page, request_.max_page);
        } else {
            result.from_page = request_.min_page;
            result.to_page = request_.max_page;
        }
        // Set before the base class handles OK, so the result is complete when DoModal returns.
        ok = true;
        Dialog::OnOK();
    }

private:
    PrintRequest& request_;
    ComboCtl printer_;
    ButtonCtl to_file_;
    ButtonCtl all_;
    ButtonCtl pages_;
    EditCtl from_;
    EditCtl to_;
    EditCtl copies_;
};

}  // namespace

// The ok flag decides, not DoModal's return value. On Cancel the request is left unchanged.
bool PrintDialog_Run(PrintRequest& request, QWidget* parent) {
    PrintDialog dialog(request, parent);
    dialog.DoModal();
    if (!dialog.ok) return false;
    request = dialog.result;
    return true;
}

std::vector<std::string> Printer_List() {
    std::vector<std::string> names{kPdfPrinterName};
    for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(Ansi(name));
    return names;
}

std::string Printer_DefaultName() {
    const QString name = QPrinterInfo::defaultPrinterName();
    return name.isEmpty() ? std::string(kPdfPrinterName) : Ansi(name);
}

// Returns 1 on success and 0 for a null pointer, an empty name or an unknown printer. The device
// is written only on success and in full, so its earlier orientation, copies and output file are
// lost.
int Printer_GetDevice(const std::string& name, PrinterDevice* device) {
    if (!device) return 0;
    PrinterDevice found;
    if (IsPdfPrinterName(name)) {
        found.name = kPdfPrinterName;
        found.virtual_pdf = true;
    } else {
        if (name.empty() || QPrinterInfo::printerInfo(Qs(name)).isNull()) return 0;
        found.name = name;
    }
    *device = found;
    return 1;
}

// Set up once, on the first call. Callers get a reference, so their changes hold for the rest of
// the run. If the system's default printer cannot be found, the PDF printer is used, which always
// resolves.
PrinterDevice& Printer_AppDefaults() {
    static PrinterDevice defaults = [] {
        PrinterDevice device;
        if (!Printer_GetDevice(Printer_DefaultName(), &device)) {
            (void)Printer_GetDevice(kPdfPrinterName, &device);
        }
        return device;
    }();
    return defaults;
}

// Needs no running job: for a real printer a temporary QPrinter is set up just to be asked.
int Printer_Resolution(const PrinterDevice& device) {
    if (WritesPdf(device)) return kPdfPrinterDpi;
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, device);
    return printer.resolution();
}

QSize Printer_PrintableSize(const PrinterDevice& device) {
    // Letter less a quarter inch on each side leaves 8 by 10.5 inches, or 10.5 by 8 in landscape.
    // At 100 dots an inch that would be 800 by 1050.
    if (WritesPdf(device)) return PdfLayout(device).paintRectPixels(kPdfPrinterDpi).size();
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, device);
    return printer.pageLayout().paintRectPixels(printer.resolution()).size();
}

PrintJob::PrintJob() = default;

// A job not finished with End is discarded, so an early return in the caller leaves no
// half-written PDF.
PrintJob::~PrintJob() {
    if (painter_) Abort();
}

// A job still running is aborted first. On failure painter_, device_ and file_ are all empty and
// error_ holds the reason, so Start can be called again.
bool PrintJob::Start(const PrinterDevice& device, const std::string& document_name) {
    error_.clear();
    if (painter_) Abort();
    if (WritesPdf(device)) {
        if (device.output_file.empty()) {
            error_ = "No file was given for the PDF.";
            return false;
        }
        // The save file renames over the old one, which only the folder's permission stops.
        if (IsReadOnlyFile(device.output_file)) {
            error_ = "Could not open '" + device.output_file + "': " + std::strerror(EACCES);
            return false;
        }
        // QSaveFile writes to a temporary file and replaces the target only on commit, so an
        // existing PDF survives a job that fails or is aborted.
        file_ = std::make_unique<QSaveFile>(QString::fromLocal8Bit(device.output_file.c_str()));
        if (!file_->open(QIODevice::WriteOnly)) {
            error_ = "Could not open '" + device.output_file + "': " + Ansi(file_->errorString());
            file_.reset();
            return false;
        }
        // The writer keeps a plain pointer to the file, so device_ must be destroyed before file_.
        auto writer = std::make_unique<QPdfWriter>(file_.get());
        writer->setResolution(kPdfPrinterDpi);
        writer->setPageLayout(PdfLayout(device));
        writer->setTitle(Qs(document_name));
        writer->setCreator(QStringLiteral("QMK Office"));
        device_ = std::move(writer);
    } else {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        SetUpPrinter(*printer, device);
        printer->setDocName(Qs(document_name));
        if (!printer->isValid()) {
            error_ = "Could not open the printer \"" + device.name + "\".";
            return false;
        }
        device_ = std::move(printer);
    }
    painter_ = std::make_unique<QPainter>();
    // begin also opens the first page, so NewPage is called only between pages.
    if (!painter_->begin(device_.get())) {
        error_ = "Could not start print job.";
        painter_.reset();
        device_.reset();
        if (file_) file_->cancelWriting();
        file_.reset();
        return false;
    }
    return true;
}

QPainter* PrintJob::Painter() {
    return painter_.get();
}

// Without a job the size is invalid, and Resolution gives 0.
QSize PrintJob::PrintableSize() const {
    if (!device_) return {};
    return device_->pageLayout().paintRectPixels(Resolution()).size();
}

int PrintJob::Resolution() const {
    if (!device_) return 0;
    if (auto* printer = dynamic_cast<QPrinter*>(device_.get())) return printer->resolution();
    // The static cast holds because Start puts only a QPrinter or a QPdfWriter into device_.
    return static_cast<QPdfWriter*>(device_.get())->resolution();
}

bool PrintJob::NewPage() {
    // A set painter_ means that device_ is set too, so the first test also guards the call. After
    // a failure the job is still open and needs End or Abort.
    if (!painter_ || !device_->newPage()) {
        error_ = "Could not start a new page.";
        return false;
    }
    return true;
}

bool PrintJob::End() {
    if (!painter_) return false;
    // The order matters: the painter ends while its device exists, the device is destroyed next,
    // and only then is the file complete enough to commit.
    const bool drawn = painter_->end();
    painter_.reset();
    device_.reset();  // the PDF writer finishes its file here
    bool ok = drawn;
    if (file_) {
        if (!ok) {
            // If the painter could not finish, the temporary file is dropped and the target keeps
            // its old content.
            file_->cancelWriting();
        } else if (!file_->commit()) {
            error_ =
                "Could not write '" + Ansi(file_->fileName()) + "': " + Ansi(file_->errorString());
            ok = false;
        }
        file_.reset();
    }
    // The general text is used only when no more exact error is stored.
    if (!ok && error_.empty()) error_ = "Could not finish the print job.";
    return ok;
}

void PrintJob::Abort() {
    if (painter_) {
        // The printer is told before the painter ends, because ending the painter would otherwise
        // finish the job normally.
        if (auto* printer = dynamic_cast<QPrinter*>(device_.get())) printer->abort();
        painter_->end();
    }
    painter_.reset();
    device_.reset();
    // Throws away what was written, also what the PDF writer added while it was destroyed just
    // above.
    if (file_) file_->cancelWriting();
    file_.reset();
}

}  // namespace plat
