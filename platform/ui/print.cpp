#include "platform/ui/print.h"

#include "platform/ui/text.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

namespace plat {
namespace {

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

bool WritesPdf(const PrinterDevice& device) {
    return device.virtual_pdf || !device.output_file.empty();
}

void SetUpPrinter(QPrinter& printer, const PrinterDevice& device) {
    printer.setPrinterName(Qs(device.name));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(OrientationOf(device));
    printer.setCopyCount(device.copies > 0 ? device.copies : 1);
}

}  // namespace

std::vector<std::string> Printer_List() {
    std::vector<std::string> names{kPdfPrinterName};
    for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(Ansi(name));
    return names;
}

std::string Printer_DefaultName() {
    const QString name = QPrinterInfo::defaultPrinterName();
    return name.isEmpty() ? std::string(kPdfPrinterName) : Ansi(name);
}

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

int Printer_Resolution(const PrinterDevice& device) {
    if (WritesPdf(device)) return kPdfPrinterDpi;
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, device);
    return printer.resolution();
}

QSize Printer_PrintableSize(const PrinterDevice& device) {
    if (WritesPdf(device)) return PdfLayout(device).paintRectPixels(kPdfPrinterDpi).size();
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, device);
    return printer.pageLayout().paintRectPixels(printer.resolution()).size();
}

PrintJob::PrintJob() = default;

PrintJob::~PrintJob() {
    if (painter_) Abort();
}

bool PrintJob::Start(const PrinterDevice& device, const std::string& document_name) {
    error_.clear();
    if (painter_) Abort();
    if (WritesPdf(device)) {
        if (device.output_file.empty()) {
            error_ = "No file was given for the PDF.";
            return false;
        }
        file_ = std::make_unique<QSaveFile>(QString::fromLocal8Bit(device.output_file.c_str()));
        if (!file_->open(QIODevice::WriteOnly)) {
            error_ = "Could not open '" + device.output_file + "': " + Ansi(file_->errorString());
            file_.reset();
            return false;
        }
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

QSize PrintJob::PrintableSize() const {
    if (!device_) return {};
    return device_->pageLayout().paintRectPixels(Resolution()).size();
}

int PrintJob::Resolution() const {
    if (!device_) return 0;
    if (auto* printer = dynamic_cast<QPrinter*>(device_.get())) return printer->resolution();
    return static_cast<QPdfWriter*>(device_.get())->resolution();
}

bool PrintJob::NewPage() {
    if (!painter_ || !device_->newPage()) {
        error_ = "Could not start a new page.";
        return false;
    }
    return true;
}

bool PrintJob::End() {
    if (!painter_) return false;
    const bool drawn = painter_->end();
    painter_.reset();
    device_.reset();  // the PDF writer finishes its file here
    bool ok = drawn;
    if (file_) {
        if (!ok) {
            file_->cancelWriting();
        } else if (!file_->commit()) {
            error_ =
                "Could not write '" + Ansi(file_->fileName()) + "': " + Ansi(file_->errorString());
            ok = false;
        }
        file_.reset();
    }
    if (!ok && error_.empty()) error_ = "Could not finish the print job.";
    return ok;
}

void PrintJob::Abort() {
    if (painter_) {
        if (auto* printer = dynamic_cast<QPrinter*>(device_.get())) printer->abort();
        painter_->end();
    }
    painter_.reset();
    device_.reset();
    if (file_) file_->cancelWriting();
    file_.reset();
}

}  // namespace plat
