/*
 * Lets the user pick a month's billing file and then view one record, print the whole month or
 * export it as comma-separated text. Free functions find the files and write the export, while
 * CBillViewer adds the dialogs and messages. A command first gets its month through
 * SelectBillMonth, then reads records by year, month and a number counted from 0. Viewing and
 * printing go through LayoutBill, which adds pages to the shared view_; these must be shown or
 * printed and then cleared before the next job, or they would mix with it.
 */
#include "framework/bill_viewer.h"

#include "foundation/appl.h"
#include "foundation/bill_file.h"
#include "foundation/bill_record.h"
#include "foundation/dates.h"
#include "foundation/framework_settings.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/path_files.h"
#include "foundation/progress.h"
#include "foundation/proposed_folder.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "foundation/text_page.h"
#include "framework/control_file.h"
#include "framework/interaction.h"
#include "framework/open_document.h"
#include "framework/select.h"
#include "platform/core/atomic_file.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

// The full year-month of a bill file name (YYMM after the first three characters).
long YearMonthOf(const char* name) {
    // Two-digit years split at 5000: 2403 becomes 202403, while 9907 becomes 199907, so plain
    // number order is date order across the century. A null or too short name counts as 0 and
    // gives 200000, just before January 2000.
    const long n = (name && std::strlen(name) > 3) ? std::atol(name + 3) : 0;
    return n <= 5000 ? n + 200000 : n + 190000;
}

std::tm LocalTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// A text field between double quotes: quotes doubled, and a leading character that a
// spreadsheet would take as the start of a formula neutralised by a single quote.
std::string Quoted(const char* text) {
    std::string value = text ? text : "";
    if (!value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' ||
                           value[0] == '@' || value[0] == '\t' || value[0] == '\r')) {
        value.insert(value.begin(), '\'');
    }
    const char* doubled = Str_ReplaceAll(value.c_str(), "\"", "\"\"");
    return "\"" + std::string(doubled ? doubled : value.c_str()) + "\"";
}

std::string UserText(const BillRecord* record) {
    const std::string id = record->user_id;
    const std::string name = record->user_name;
    if (name.empty()) return id;
    if (id.empty()) return name;
    return id + " (" + name + ")";
}

const char* ShortName() {
    // The name goes into %s formats, where a null pointer would be undefined behaviour, so null
    // becomes an empty text.
    const char* name = Appl_GetShortName();
    return name ? name : "";
}

QWidget* Parent(CBillPages& view) {
    return view.MessageParent();
}

}  // namespace

// Names of the same month compare equal, and the reverse setting only flips the sign, so std::sort
// gets a consistent order in both directions.
int Bill_CompareFileNames(const char* a, const char* b) {
    const long ya = YearMonthOf(a);
    const long yb = YearMonthOf(b);
    const int order = ya < yb ? -1 : (ya > yb ? 1 : 0);
    return Setting_GetBool("Billing", "Sort Reverse") ? -order : order;
}

// A folder that cannot be opened gives the same empty list as one without bills. The names come
// back without the folder, in the order the month dialog shows them.
std::vector<std::string> BillViewer_FindFiles() {
    std::vector<std::string> names;
    const char* folder_text = Setting_GetBillingPath(1);
    const std::string folder = folder_text ? folder_text : "";
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "%s-*.%s", Bill_GetProductCode(), "QMB");
    Log_Write(3, "BILL FILE: Looking for %s/%s", folder.c_str(), pattern);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
    if (!dir) return names;
    for (const dirent* entry = readdir(dir.get()); entry; entry = readdir(dir.get())) {
        if (fnmatch(pattern, entry->d_name, FNM_CASEFOLD) != 0) continue;
        int year = 0;
        int month = 0;
        // A name without a year and month could not be opened again as a month's file.
        if (Bill_ParseFileName(entry->d_name, &year, &month) != kStatusOk) continue;
        Log_Write(3, "BILL FILE: Found %s", entry->d_name);
        names.push_back(entry->d_name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Bill_CompareFileNames(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

// An unparsable name gives an empty entry. SelectBillMonth passes only names that
// BillViewer_FindFiles has already parsed, so its list gets no such blank.
std::string BillViewer_MonthEntry(const std::string& name) {
    int year = 0;
    int month = 0;
    if (Bill_ParseFileName(name.c_str(), &year, &month) != kStatusOk) return {};
    char entry[64];
    std::snprintf(entry, sizeof entry, "%s, %d", Date_MonthName(month), year);
    return entry;
}

std::string BillViewer_RecordLine(const BillRecord* record) {
    if (!record) return {};
    const std::tm tm = LocalTime(record->time);
    // Hours 0 and 12 both leave remainder 0 and show as 12: 00:05 becomes 12:05 am, 12:05 becomes
    // 12:05 pm and 14:05 becomes 02:05 pm.
    const int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    char line[64];
    std::snprintf(line, sizeof line, "%02d\t%02d:%02d %s", tm.tm_mday, hour, tm.tm_min,
                  tm.tm_hour < 12 ? "am" : "pm");
    std::string text = line;
    if (record->name[0]) text += std::string("\t\t") + record->name;
    return text;
}

std::string BillViewer_CsvHeader() {
    // The twelve titles must keep the order in which BillViewer_CsvLine appends its fields; a
    // column added in one place has to be added in the other. The line end is left to the caller.
    return "\"File\",\"Processing Time\",\"Name\",\"Account\",\"Title (Line 1)\","
           "\"Title (Line 2)\",\"Title (Line 3)\",\"Evaluation Date\",\"Identifier\","
           "\"Charge\",\"Code\",\"User\"";
}

std::string BillViewer_CsvLine(const BillRecord* record, const BillItem* item) {
    if (!record || !item) return {};
    const std::tm tm = LocalTime(record->time);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    const std::string processed = Date_Format(Date_FromTime(record->time), 4) + " " + clock;
    const char* title1 = record->title_lines[0][0] ? record->title_lines[0] : record->report;
    const char* ident = item->identifier[0] ? item->identifier : item->line;
    std::string line;
    line += Quoted(record->file) + ",";
    line += Quoted(processed.c_str()) + ",";
    line += Quoted(record->portfolio_name) + ",";
    line += Quoted(record->account) + ",";
    line += Quoted(title1) + ",";
    line += Quoted(record->title_lines[1]) + ",";
    line += Quoted(record->title_lines[2]) + ",";
    line += Quoted(Date_Format(item->date, 4).c_str()) + ",";
    line += Quoted(ident) + ",";
    // The charge is the one field without quotes: it stays a number for a spreadsheet, and a
    // negative amount avoids the single quote that Quoted would put before its minus sign.
    line += std::string(Num_ToText(15, Bill_GetShownPrice(item))) + ",";
    line += Quoted(record->code) + ",";
    line += Quoted(UserText(record).c_str());
    return line;
}

int BillViewer_ExportCsv(int year, int month, const std::string& path) {
    int count = 0;
    if (Bill_CountRecords(year, month, &count) != kStatusOk || count <= 0) return kStatusNotFound;
    plat::AtomicFile file;
    if (!file.Open(path, 0644)) return kStatusAppError;
    (void)Progress_Push(-1, 0, "Exporting...");
    bool ok = file.Write(BillViewer_CsvHeader() + "\r\n");
    // Numbers run up until Bill_ReadRecord gives no further record. Each item becomes its own row
    // with the record's fields repeated: a record with 3 items gives 3 rows, and one without items
    // gives none.
    for (int n = 0; ok; ++n) {
        BillRecord* raw = nullptr;
        if (Bill_ReadRecord(&raw, year, month, n) != kStatusOk) break;
        BillRecordPtr record(raw);
        for (int i = 0; ok && i < Bill_CountItems(record.get()); ++i) {
            ok = file.Write(BillViewer_CsvLine(record.get(), Bill_GetItem(record.get(), i)) +
                            "\r\n");
            Sys_PumpMessages();
        }
    }
    ok = ok && file.Commit();
    (void)Progress_Pop();
    return ok ? kStatusOk : kStatusAppError;
}

// Callers stay silent on kStatusUserAbort, a dialog left without a choice, and show a message for
// other failures. The month comes first here, while the Bill_ functions take the year first; both
// are int, so a swap would compile unnoticed.
int CBillViewer::SelectBillMonth(int* month, int* year) {
    (void)Progress_Push(-1, 0, "Scanning...");
    const std::vector<std::string> names = BillViewer_FindFiles();
    if (names.empty()) {
        (void)Progress_Pop();
        Log_Write(3, "BILL FILE: Nothing found!");
        return kStatusNotFound;
    }
    List* raw = nullptr;
    if (!List_Create(&raw)) {
        (void)Progress_Pop();
        return kStatusNoMemory;
    }
    ListPtr items(raw);
    std::vector<std::pair<int, int>> months;
    for (const std::string& name : names) {
        int y = 0;
        int m = 0;
        (void)Bill_ParseFileName(name.c_str(), &y, &m);
        const std::string entry = BillViewer_MonthEntry(name);
        List_AppendCopy(items.get(), entry.c_str(), entry.size() + 1);
        // months runs parallel to the list: entry i and pair i come from the same file, so the
        // chosen index gives year and month without parsing the shown text.
        months.emplace_back(y, m);
    }
    (void)Progress_Pop();
    int index = 0;
    CSelect select(Parent(view_));
    if (select.Run("Billing Information", "Select a month:", items.get(), &index, 0) != kStatusOk) {
        return kStatusUserAbort;
    }
    if (index < 0 || index >= static_cast<int>(months.size())) return kStatusUserAbort;
    if (year) *year = months[index].first;
    if (month) *month = months[index].second;
    return kStatusOk;
}

// Adds the record's pages to those the view already holds, which lets OnBillingPrintMonth collect
// a whole month by repeated calls.
int CBillViewer::LayoutBill(BillRecord* record, const char* footer) {
    (void)Progress_Push(-1, 0, "Laying out bill...");
    const int* starts = nullptr;
    int page_count = 0;
    double total = 0;
    if (Bill_Paginate(record, &starts, &page_count, &total, footer) == kStatusOk) {
        // Keep the page starts: building pages may paginate again on this thread.
        std::vector<int> bounds(starts, starts + page_count + 1);
        if (page_count == 0) {
            // A record without charges still gets its heading and total on one page.
            page_count = 1;
            bounds = {0, 0};
        }
        for (int i = 0; i < page_count; ++i) {
            (void)Progress_Update(-1, "Generating page %d...", i + 1);
            TextPage* page = nullptr;
            // Page i takes the entries from bounds[i] up to, but not including, bounds[i + 1]:
            // starts of 0, 20 and 35 make two pages, 0 to 19 and 20 to 34. That is why there is
            // one more start than pages.
            if (Bill_BuildPage(&page, record, bounds[i], bounds[i + 1], i, page_count, total,
                               footer) == kStatusOk) {
                view_.AddPage(page);
            }
        }
    }
    (void)Progress_Pop();
    return kStatusOk;
}

void CBillViewer::PreviewBill(BillRecord* record, const char* footer) {
    LayoutBill(record, footer);
    char title[128];
    std::snprintf(title, sizeof title, "%s Billing Record", ShortName());
    // Title, mode, weight and callback are state of the view, so they are set before PreviewPages
    // uses it.
    view_.SetPrintTitle(title);
    view_.SetPreviewMode(1);
    view_.SetPrintWeight(0);
    view_.SetExportCallback(nullptr, 0);
    view_.PreviewPages();
    view_.ClearPages();
}

void CBillViewer::PrintBill(BillRecord* record, const char* footer) {
    LayoutBill(record, footer);
    (void)view_.PrintPages();
    view_.ClearPages();
}

void CBillViewer::OnBillingViewRecord() {
    int month = 0;
    int year = 0;
    const int selected = SelectBillMonth(&month, &year);
    if (selected == kStatusUserAbort) return;
    if (selected != kStatusOk) {
        CInteraction(Parent(view_)).Information("No billing files found!");
        return;
    }
    FilePtr file(Bill_OpenFile(year, month));
    if (!file) {
        CInteraction(Parent(view_)).Error("Could not open billing file!");
        return;
    }
    BillRecord* raw = nullptr;
    if (Bill_CreateRecord(&raw, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != kStatusOk) {
        CInteraction(Parent(view_)).Error("Could not allocate billing structure!");
        return;
    }
    BillRecordPtr work(raw);
    List* list_raw = nullptr;
    if (!List_Create(&list_raw)) {
        CInteraction(Parent(view_)).Error("Could not allocate billing structure!");
        return;
    }
    ListPtr lines(list_raw);
    // Read once and kept, because the order of the list and the index conversion after the dialog
    // must agree.
    const bool reverse = Setting_GetBool("Billing", "Sort Reverse") != 0;
    (void)Progress_Push(-1, 0, "Scanning...");
    while (Bill_ReadHeader(file.get(), work.get()) == kStatusOk) {
        const std::string line = BillViewer_RecordLine(work.get());
        // Inserting before the first line turns the file's order around. When there is no first
        // line yet, the record is appended instead.
        if (reverse && List_Rewind(lines.get())) {
            List_InsertCopyBefore(lines.get(), line.c_str(), line.size() + 1);
        } else {
            List_AppendCopy(lines.get(), line.c_str(), line.size() + 1);
        }
    }
    // The scan is done, so the file is released before the dialog waits for the user; the chosen
    // record is read later by year, month and number, not through this handle.
    file.reset();
    (void)Progress_Pop();
    const int count = List_Count(lines.get());
    if (count <= 0) {
        CInteraction(Parent(view_)).Error("No %s billing records found in file!", ShortName());
        return;
    }
    char instructions[96];
    std::snprintf(instructions, sizeof instructions,
                  "Select a record from %s, %04d:", Date_MonthName(month), year);
    int index = 0;
    CSelect select(Parent(view_));
    if (select.Run("Billing Information", instructions, lines.get(), &index, 0) != kStatusOk)
        return;
    if (index < 0 || index >= count) return;
    // Turns the list position back into the file's record number: of 5 records in reverse order,
    // the top line, 0, is record 4 and the bottom line, 4, is record 0.
    if (reverse) index = count - index - 1;
    (void)Progress_Push(-1, 0, "Reading...");
    BillRecord* chosen_raw = nullptr;
    const int read = Bill_ReadRecord(&chosen_raw, year, month, index);
    (void)Progress_Pop();
    // Takes ownership before the status is tested, so a record handed back together with a failure
    // is freed too.
    BillRecordPtr chosen(chosen_raw);
    if (read != kStatusOk || !chosen) {
        CInteraction(Parent(view_)).Error("Could not read billing record!");
        return;
    }
    PreviewBill(chosen.get(), nullptr);
}

// True only with a chosen month that holds at least one record. A cancelled dialog gives false
// without a message; the other failures have already been shown, so callers just return.
bool CBillViewer::ChooseMonthWithRecords(int* month, int* year, int* count) {
    const int selected = SelectBillMonth(month, year);
    if (selected == kStatusUserAbort) return false;
    if (selected != kStatusOk) {
        CInteraction(Parent(view_)).Error("No billing files found!");
        return false;
    }
    if (Bill_CountRecords(*year, *month, count) != kStatusOk || *count <= 0) {
        CInteraction(Parent(view_)).Error("No %s billing records found in file!", ShortName());
        return false;
    }
    return true;
}

void CBillViewer::OnBillingPrintMonth() {
    int month = 0;
    int year = 0;
    int count = 0;
    if (!ChooseMonthWithRecords(&month, &year, &count)) return;
    for (int n = 0;; ++n) {
        BillRecord* raw = nullptr;
        if (Bill_ReadRecord(&raw, year, month, n) != kStatusOk) break;
        BillRecordPtr record(raw);
        char footer[64];
        std::snprintf(footer, sizeof footer, "Record %d (of %d)", n + 1, count);
        // Only laid out here; printing waits until after the loop, so the month goes out in one
        // PrintPages call instead of one per record.
        LayoutBill(record.get(), footer);
    }
    view_.SetPrintWeight(0);
    (void)view_.PrintPages();
    view_.ClearPages();
}

void CBillViewer::OnBillingExportMonth() {
    int month = 0;
    int year = 0;
    int count = 0;
    if (!ChooseMonthWithRecords(&month, &year, &count)) return;
    char name[64];
    // Year and month take two digits each: March 2024 gives 2403 after the product code and dash.
    std::snprintf(name, sizeof name, "%s-%02d%02d.csv", Bill_GetProductCode(), year % 100, month);
    std::string path = name;
    const std::string folder =
        Folder_Proposed(Str_OrEmpty(Setting_GetExportPath(1)), OpenDocumentPath());
    CControlFile dialog(false, Setting_GetBool("Controls", "Old File Dialog") != 0, Parent(view_));
    if (dialog.Run(0, OFN_PATHMUSTEXIST, "Export Billing", "&Export",
                   "Comma Separated Values (*.csv)|*.csv|", "csv", path, folder.c_str()) != 0) {
        return;
    }
    const int result = BillViewer_ExportCsv(year, month, path);
    // BillViewer_ExportCsv answers kStatusAppError for trouble with the file; its only other
    // failure is a month without records, which gets its own message.
    if (result == kStatusAppError) {
        CInteraction(Parent(view_)).Error("Could not open '%s' for export!", path.c_str());
    } else if (result != kStatusOk) {
        CInteraction(Parent(view_)).Error("No %s billing records found in file!", ShortName());
    } else {
        CInteraction(Parent(view_)).Information("Billing exported.");
    }
}

std::vector<plat::res::MenuItem> BillViewer_MenuItems() {
    return {
        {kCmdBillingViewRecord, "View &Record..."},
        {kCmdBillingPrintMonth, "Print &Month..."},
        {kCmdBillingExportMonth, "&Export Month..."},
    };
}
