/*
 * Lets the user choose import files, then either opens one as the document or turns each estate in
 * them into a saved portfolio. Opening only hands the path to the document template. The other way
 * goes file by file: scan for the estates, then create, import, name and save a portfolio for
 * each. A status other than kStatusOk passes straight up and ends the run, while the saved count
 * and the notes are filled through pointers and shown after success.
 */
#include "valuation/tv_import.h"

#include <string>

#include "engine/portfolio.h"
#include "foundation/framework_settings.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "framework/control_file.h"
#include "framework/interaction.h"
#include "platform/ui/doc_view.h"
#include "reports/exchange_types.h"
#include "reports/import_file.h"
#include "reports/runners.h"

namespace {

int ImportType() {
    return Setting_GetEnum("Import", "Type", Import_GetTypeNames());
}

std::string Filter() {
    const char* extension = Import_GetExtension();
    // Description and pattern, each closed by a bar: a type named "Lots" with extension "csv"
    // would give "Lots (*.csv)|*.csv|".
    return Str_Format("%s (*.%s)|*.%s|", Import_GetTypeName(ImportType()), extension, extension);
}

// The import folder, made when missing.
std::string ImportFolder() {
    const std::string folder = Str_OrEmpty(Setting_GetImportPath(1));
    // A folder that cannot be made is only logged and still returned, so the dialog opens all the
    // same.
    if (!folder.empty() && !Path_MakeFolders(folder.c_str()))
        Log_Write(3, "IMPORT: Cannot make the folder \"%s\"", folder.c_str());
    return folder;
}

bool OldFileDialog() {
    return Setting_GetBool("Controls", "Old File Dialog") != 0;
}

// Imports one estate of the file into a new portfolio file; *saved counts it, *notes gets what
// the user is to check of it.
StatusCode ImportEstate(const char* path, const char* estate, int type, int* saved,
                        std::string* notes) {
    Portfolio* raw = nullptr;
    StatusCode status = Port_Create(&raw);
    if (status != kStatusOk) return status;
    // Owned from here on, so the returns below need no release of their own.
    const PortfolioPtr portfolio(raw);
    ReportType report_type = kReportDeath;
    ImportCounts counts;
    status = Thread_RunImport(portfolio.get(), &report_type, path, estate, type, 0, "manual/files",
                              &counts);
    if (status != kStatusOk) return status;
    // Each note starts with its own line breaks, so it can be appended straight to the closing
    // message. If the save below fails, the error is shown without the notes.
    const std::string note = Import_Note(counts);
    if (!note.empty())
        *notes += Str_Format("\r\r%s (%s): %s", Path_GetFileName(path), estate, note.c_str());
    // A portfolio of the same estate keeps its history and overrides: take the next free name.
    Str_Copy(portfolio->path, Import_FreePath(portfolio->path), sizeof portfolio->path);
    (void)Path_MakeFolders(Path_GetFolder(portfolio->path));
    // The save gets no path of its own, so the free name must already stand in portfolio->path.
    // Only a successful save is counted.
    status = Port_Save(portfolio.get());
    if (status == kStatusOk) ++*saved;
    return status;
}

StatusCode ImportFiles(List* files, int* saved, std::string* notes) {
    // Read once, so all files of a run are scanned and imported as the same type.
    const int type = ImportType();
    for (const char* file : List_Items<const char>(files)) {
        (void)Progress_Update(kProgressKeepPercent, "Scanning...");
        List* scanned = nullptr;
        StatusCode status = Import_ScanFile(file, type, &scanned);
        if (status != kStatusOk) return status;
        // Holds the scanned list while its estate names are in use, one list for each file.
        const ListPtr estates(scanned);
        for (const char* estate : List_Items<const char>(estates.get())) {
            status = ImportEstate(file, estate, type, saved, notes);
            // Stops the remaining estates and files too: if the fourth of five estates fails,
            // three are saved and the fifth is not tried.
            if (status != kStatusOk) return status;
        }
    }
    return kStatusOk;
}

}  // namespace

void TvImport_ToTolvane(plat::SingleDocTemplate* doc_template, QWidget* parent) {
    const std::string folder = ImportFolder();
    const std::string filter = Filter();
    std::string path;
    CControlFile dialog(true, OldFileDialog(), parent);
    if (dialog.Run(0, OFN_FILEMUSTEXIST, "Import", "&Import", filter.c_str(), Import_GetExtension(),
                   path, folder.c_str()) != kStatusOk)
        return;
    // On null the path stays as the dialog gave it.
    const char* full = Path_GetFullPath(path.c_str());
    if (full) path = full;
    if (doc_template) (void)doc_template->OpenFile(path);
}

void TvImport_ToFiles(QWidget* parent) {
    const std::string folder = ImportFolder();
    const std::string filter = Filter();
    List* chosen = nullptr;
    CControlFile dialog(true, OldFileDialog(), parent);
    if (dialog.RunMultiple(0, OFN_FILEMUSTEXIST, "Import to Files", "&Import", filter.c_str(),
                           Import_GetExtension(), "", folder.c_str(), &chosen) != kStatusOk)
        return;
    const ListPtr files(chosen);
    (void)Progress_Push(kProgressKeepPercent, 0, "Import...");
    int saved = 0;
    std::string notes;
    // The status is kept and judged only after the progress level is popped, so success and
    // failure both leave the levels balanced before a message is shown.
    const StatusCode status = ImportFiles(files.get(), &saved, &notes);
    (void)Progress_Pop();
    if (status != kStatusOk) {
        CInteraction(parent).Error("Import failed!\r\r%s!", Status_GetText(status));
        return;
    }
    CInteraction(parent).Information("Import completed.\r\r%d portfolio%s imported.%s", saved,
                                     saved == 1 ? "" : "s", notes.c_str());
}
