// The Billing menu's commands over the running product's bill files: view one record, print
// a month, export a month's charges as CSV; and the lay-out, preview and print of one record
// for the programs' own commands. The pages go to a view's page list (CBillPages).
//
// The CSV file: a header line of the twelve column names, then one line per charge; every
// field but the charge between double quotes, with each double quote inside doubled and a text
// that begins with '=', '+', '-', '@', a tab or a CR led by a single quote, so that no name can
// break the columns or be taken for a spreadsheet formula. Lines end with CR LF.
#pragma once

#include "framework/command_ids.h"
#include "framework/preview.h"
#include "platform/ui/resources.h"

#include <string>
#include <vector>

class QWidget;
struct BillItem;
struct BillRecord;
struct TextPage;

// What the billing commands need of the view whose page list they fill.
class CBillPages {
public:
    virtual ~CBillPages() = default;
    // Appends a page; the view takes ownership.
    virtual void AddPage(TextPage* page) = 0;
    // Frees every page.
    virtual void ClearPages() = 0;
    virtual void SetPrintTitle(const char* title) = 0;
    virtual void SetPrintWeight(int weight) = 0;
    virtual void SetPreviewMode(int mode) = 0;
    virtual void SetExportCallback(PreviewExportFn fn, int data) = 0;
    // Previews the page list and returns when the preview has ended.
    virtual void PreviewPages() = 0;
    // Prints the page list; 0 when the job was written.
    virtual int PrintPages() = 0;
    // The window messages are parented to.
    virtual QWidget* MessageParent() = 0;
};

// Sort order of two bill file names by the year and month after their first three characters
// (YYMM; 5000 and below are 20YY): negative when a comes first, 0 when equal, positive after.
// With "Billing"/"Sort Reverse" TRUE the order is reversed (newest first).
int Bill_CompareFileNames(const char* a, const char* b);

// The running product's bill files in the billing folder, in Bill_CompareFileNames order
// (names only). Names whose year and month cannot be read are left out.
std::vector<std::string> BillViewer_FindFiles();

// The pick-list entry of a bill file name: "<month name>, <four-digit year>"; empty when the
// name gives no year and month.
std::string BillViewer_MonthEntry(const std::string& name);

// The pick-list line of a record header: day, time on a 12-hour clock, "am"/"pm", then two
// tabs and the record's name when it has one.
std::string BillViewer_RecordLine(const BillRecord* record);

// The CSV header line and the data line of one charge of a record (without line end).
std::string BillViewer_CsvHeader();
std::string BillViewer_CsvLine(const BillRecord* record, const BillItem* item);

// Writes the running product's records of the month as CSV to path (replacing the file only
// when complete). 0; -203 when the month has no record; -2 when the file cannot be written.
int BillViewer_ExportCsv(int year, int month, const std::string& path);

class CBillViewer {
public:
    explicit CBillViewer(CBillPages& view) : view_(view) {}

    // Lets the user choose a month that has a bill file: 0 with the month and year, -4 when
    // cancelled, -203 when there is no bill file.
    int SelectBillMonth(int* month, int* year);
    // Appends the record's bill pages (footer text or null) to the view's page list; 0.
    int LayoutBill(BillRecord* record, const char* footer);
    // Lays the record out, previews it titled "<short name> Billing Record" and clears the
    // pages.
    void PreviewBill(BillRecord* record, const char* footer);
    // Lays the record out, prints it and clears the pages.
    void PrintBill(BillRecord* record, const char* footer);

    // The commands View Record, Print Month and Export Month.
    void OnBillingViewRecord();
    void OnBillingPrintMonth();
    void OnBillingExportMonth();

private:
    // Asks for a month and counts its records; false (after telling the user why, unless they
    // cancelled) when there is nothing to print or export.
    bool ChooseMonthWithRecords(int* month, int* year, int* count);

    CBillPages& view_;
};

// The Billing menu's items, for the programs' menu tables.
std::vector<plat::res::MenuItem> BillViewer_MenuItems();
