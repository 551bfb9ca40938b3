// Printers and print jobs.
//
// Besides the system's printers (Qt print support, CUPS) there is always one more: the virtual
// PDF printer, which writes a PDF file through Qt's PDF writer. It is listed first, answers to
// its own name and to the name older settings give the PDF driver, and makes printing and
// preview work on a machine without any printer. A job with an output file always writes PDF
// to that file; a job on the virtual printer needs one.
//
// Geometry: every job is US Letter in its orientation, drawn in device units (dots) of the
// job's resolution inside the printable area (the page less a quarter inch all round on the
// virtual printer, the printer's own margins on a real one).
#pragma once

#include <QSize>

#include <memory>
#include <string>
#include <vector>

class QPainter;
class QWidget;
class QPagedPaintDevice;
class QSaveFile;

namespace plat {

// The virtual PDF printer's name, and the name settings written elsewhere give it.
inline constexpr const char* kPdfPrinterName = "Print to PDF";
inline constexpr const char* kPdfPrinterAlias = "Microsoft Print to PDF";
// Dots per inch of the virtual printer.
inline constexpr int kPdfPrinterDpi = 600;

// What a job prints on: the printer, the paper orientation and where the output goes.
struct PrinterDevice {
    std::string name;          // as Printer_List names it
    bool virtual_pdf = false;  // the virtual PDF printer
    bool landscape = false;
    int copies = 1;
    std::string output_file;  // not empty: the job writes PDF there
};

// Every printer: the virtual PDF printer first, then the system's printers.
std::vector<std::string> Printer_List();

// The printer a new job starts on: the system's default printer, else the virtual one.
std::string Printer_DefaultName();

// The device of a printer known by name (the virtual printer also by its alias), portrait,
// one copy, no output file. 1 with *device filled; 0 when there is no such printer.
int Printer_GetDevice(const std::string& name, PrinterDevice* device);

// The application's printer settings, which every job starts from (the default printer until
// the user picks another in the print dialog). UI thread only.
PrinterDevice& Printer_AppDefaults();

// The printable area of a device in device units, and its resolution in dots per inch.
QSize Printer_PrintableSize(const PrinterDevice& device);
int Printer_Resolution(const PrinterDevice& device);

// One print job: Start opens the output, each page after the first begins with NewPage, End
// finishes it. A PDF goes to a temporary file beside its target and replaces the target only
// at End, so an aborted or failed job leaves any old file as it was.
class PrintJob {
public:
    PrintJob();
    ~PrintJob();  // aborts a job that was not ended
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Opens the output for the document name (the spooler's job title). False with Error()
    // when the printer or the file cannot be opened.
    bool Start(const PrinterDevice& device, const std::string& document_name);
    // The painter of the current page (valid between Start and End).
    QPainter* Painter();
    // The printable area in device units, and the resolution in dots per inch.
    QSize PrintableSize() const;
    int Resolution() const;
    // Starts the next page. False with Error() when the device refuses.
    bool NewPage();
    // Finishes the job (the PDF takes its place). False with Error() when it could not be
    // written; nothing of it is left then.
    bool End();
    // Abandons the job: nothing is printed or written.
    void Abort();

    const std::string& Error() const { return error_; }

private:
    std::unique_ptr<QPagedPaintDevice> device_;
    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<QPainter> painter_;
    std::string error_;
};

// The print dialog (template kDlgPrint): the printer, the page range, the copies and printing
// to a file.
inline constexpr int kDlgPrint = 1538;
inline constexpr int kPrintPrinter = 1136;  // combo box of Printer_List
inline constexpr int kPrintToFile = 1040;   // check box
inline constexpr int kPrintAll = 1056;      // radio: every page
inline constexpr int kPrintPages = 1058;    // radio: the pages from .. to
inline constexpr int kPrintFrom = 1152;
inline constexpr int kPrintTo = 1153;
inline constexpr int kPrintCopies = 1154;

struct PrintRequest {
    PrinterDevice device;  // in: the printer preselected; out: the one chosen
    int min_page = 1;
    int max_page = 1;
    int from_page = 1;  // out: the range chosen (all pages: min to max)
    int to_page = 1;
    bool print_to_file = false;
};

// Shows the print dialog over parent (null: the main window). True when the user chose OK:
// request holds the printer (its orientation kept), copies, range (clamped to min..max, from
// never above to) and the print-to-file choice; false when cancelled (request unchanged).
bool PrintDialog_Run(PrintRequest& request, QWidget* parent = nullptr);

}  // namespace plat
