// The document's Export, Export from Files and Merge commands: the dialogs and messages around
// the export runner (reports/runners.h), the proposed export path and the merge rules
// (valuation/core/export_path.h, merge_rules.h).
#include <string>

#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/framework_settings.h"
#include "foundation/list.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/proposed_folder.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "framework/control_file.h"
#include "framework/interaction.h"
#include "reports/exchange_types.h"
#include "reports/export_file.h"
#include "reports/runners.h"
#include "valuation/core/export_path.h"
#include "valuation/core/merge_rules.h"
#include "valuation/doc_support.h"
#include "valuation/tv_doc.h"

namespace {

// The export dispatcher's report of lots left out or securities replaced.
constexpr int kExportMessageSize = 2048;

// Read anew for each dialog, so a changed setting applies from the next one on.
bool OldFileDialog() {
    return Setting_GetBool("Controls", "Old File Dialog") != 0;
}

// "QMK Portfolio (*.qmk)|*.qmk|": the document type's filter.
std::string DocumentFilter() {
    const char* extension = Appl_GetFileExtension();
    return Str_Format("%s (*.%s)|*.%s|", Appl_GetFileTypeName(), extension, extension);
}

std::string ExportSchedule() {
    // An absent setting becomes an empty string, because a std::string must not be built from a
    // null pointer.
    return Str_OrEmpty(Setting_GetString("Export", "Schedule"));
}

// The message of an export that the dispatcher refused for this report type.
void ShowUnsupported(ReportType type, int export_type) {
    CInteraction box;
    box.Error("%s", Export_FailureText(kStatusBadArgument, type, export_type).c_str());
}

// Asks what to do with one duplicate lot; the merge rules call it through MergeHooks. The flag
// behind repeat works both ways: it sets the check box when the box opens and takes its state
// afterwards, whichever button was pressed.
MergeChoice AskDuplicate(const std::string& question, bool* repeat) {
    int check = *repeat ? 1 : 0;
    CInteraction box;
    const int answer = box.Show(kInteractionQuestion, &check, "Repeat for every duplicate lot",
                                true, "&Replace", "&Append", "&Skip", plat::kDefaultColor,
                                plat::kDefaultColor, "%s", question.c_str());
    *repeat = check != 0;
    // The first button counts as Yes, so it means Replace. A closed box falls through to Append,
    // which neither overwrites the existing lot nor drops the new one.
    if (Interaction_IsYes(answer)) return MergeChoice::kReplace;
    if (answer == kAnswerThird) return MergeChoice::kSkip;
    return MergeChoice::kAppend;  // also a closed box
}

}  // namespace

// Called from the constructor. In both ranges the offset from the first id is the report type, so
// the ids must stay in the order of ReportType.
void CTvDoc::RegisterExchangeCommands() {
    OnCommandRange(ID_EXPORT_FIRST, ID_EXPORT_LAST, [this](plat::CommandId id) {
        ExportPortfolio(static_cast<ReportType>(id - ID_EXPORT_FIRST));
    });
    OnCommandRange(ID_EXPORT_FILES_FIRST, ID_EXPORT_FILES_LAST, [this](plat::CommandId id) {
        ExportFromFiles(static_cast<ReportType>(id - ID_EXPORT_FILES_FIRST));
    });
    OnCommand(ID_MERGE, [this] { OnMerge(); });
}

StatusCode CTvDoc::BuildExportPath(Portfolio* portfolio, ReportType type, std::string* path,
                                   std::string* extension, int* export_type) {
    // The path rules get today's date and the two file tests through this structure and do not
    // fetch them themselves, which keeps the disk and the clock out of the rules.
    ExportPathEnv env;
    env.today = Date_Today();
    env.exists = [](const std::string& file) { return File_Exists(file.c_str()) != 0; };
    env.is_folder = Folder_IsFolder;
    ExportTarget target;
    const StatusCode status = ExportPath_Build(portfolio, type, env, &target);
    // Filled in before the status is tested, so that a caller can name the export type in its
    // error message. The path and extension are written on success only. Each of the three
    // pointers may be null when the caller has no use for the value.
    if (export_type) *export_type = target.type;
    if (status != kStatusOk) return status;
    if (path) *path = target.path;
    if (extension) *extension = target.extension;
    return kStatusOk;
}

// ---- Export

void CTvDoc::ExportPortfolio(ReportType type) {
    LookupPause pause(Form());
    Portfolio* portfolio = portfolio_.get();
    if (!portfolio) return;
    // Tested before the form is copied or a dialog opens, so a refused export changes nothing.
    if (portfolio->kind == kPortKindTraining) {
        CInteraction box;
        box.Error(
            "%s cannot export data when it is in Training Mode, to prevent that data from "
            "accidentally being used in real-world situations.",
            Appl_GetShortName());
        return;
    }
    // Both the proposed path and the exported data come from the portfolio, so the form's entries
    // must be in it before either is used.
    Form().SaveToPortfolio();
    std::string path;
    std::string extension;
    int export_type = -1;
    StatusCode status = BuildExportPath(portfolio, type, &path, &extension, &export_type);
    if (status != kStatusOk) {
        CInteraction box;
        box.Error("Could not export portfolio!\r\r%s!", Status_GetText(status));
        return;
    }
    // A Trustware export skips the dialog and goes to the proposed path; for the other types path
    // is the dialog's first proposal and then holds the user's choice.
    if (export_type != kExportTrustware) {
        const std::string title = Str_Format("Export %s", Report_GetTitle(type));
        const std::string filter = Str_Format("%s (*.%s)|*.%s|", Export_GetTypeName(export_type),
                                              extension.c_str(), extension.c_str());
        // The result can be null, which must not reach the std::string, hence the fallback to an
        // empty folder.
        const char* proposed = Path_GetFolder(path.c_str());
        const std::string folder = proposed ? proposed : "";
        CControlFile dialog(false, OldFileDialog());
        if (dialog.Run(0, OFN_PATHMUSTEXIST, title.c_str(), "&Export", filter.c_str(),
                       extension.c_str(), path, folder.c_str()) != kStatusOk)
            return;
    }
    // Zeroed so that an empty text after a successful run means that no lot was left out.
    char message[kExportMessageSize] = {};
    status = Thread_RunExport(portfolio, export_type, type, ExportSchedule().c_str(), path.c_str(),
                              "manual/portfolio", message, sizeof message);
    CInteraction box;
    // Success splits on whether a message came back. A refused type gets its own text, and an
    // abort by the user shows no box at all.
    if (status == kStatusOk && !message[0]) {
        box.Information("The portfolio has been exported.");
    } else if (status == kStatusOk) {
        std::string lots = message;
        // Safe on this branch because message[0] was tested above, so the string has at least one
        // character. With a comma as separator, "A,B," would become "A,B".
        lots.pop_back();  // the separator after the last lot
        box.Warning(
            "The portfolio has been exported. The following lots were excluded because their "
            "identifiers are too large for the Trustware format:\r\r%s",
            lots.c_str());
    } else if (status == kStatusBadArgument) {
        ShowUnsupported(type, export_type);
    } else if (status != kStatusUserAbort) {
        box.Error("Could not export portfolio!\r\r%s!", Status_GetText(status));
    }
}

// ---- Export from Files

void CTvDoc::ExportFromFiles(ReportType type) {
    LookupPause pause(Form());
    Form().SaveToPortfolio();
    const std::string title = Str_Format("Export %ss from Files", Report_GetTitle(type));
    const std::string filter = DocumentFilter();
    const std::string folder = Str_OrEmpty(Setting_GetFilePath(1));
    List* chosen = nullptr;
    CControlFile dialog(true, OldFileDialog());
    if (dialog.RunMultiple(0, OFN_FILEMUSTEXIST, title.c_str(), "&Export", filter.c_str(),
                           Appl_GetFileExtension(), "", folder.c_str(), &chosen) != kStatusOk)
        return;
    // Takes over the list of chosen files, so it is freed on each of the returns inside the loop.
    const ListPtr files(chosen);
    BusyLevel level("Exporting...");
    int exported = 0;
    for (const char* file : List_Items<const char>(files.get())) {
        const std::string file_title = Str_OrEmpty(Path_GetTitle(file));
        // Each file gets a fresh portfolio, freed at the end of its pass, so no lots carry over to
        // the next file and the open document's portfolio is not touched. The owner takes the
        // pointer before the status is tested, which covers the error returns.
        Portfolio* raw = nullptr;
        StatusCode status = Port_Create(&raw);
        const PortfolioPtr portfolio(raw);
        if (status == kStatusOk) status = Port_Read(portfolio.get(), file);
        if (status != kStatusOk) {
            // The busy window goes before the error box opens. The return then ends the whole
            // command: files exported earlier stay written, and the closing count is not shown.
            level.Pop();
            CInteraction box;
            box.Error("Could not open %s!\r\r%s!", file_title.c_str(), Status_GetText(status));
            return;
        }
        std::string path;
        int export_type = -1;
        // No dialog is shown per file, so the proposed path is used as it is; the extension is of
        // no use here and null is passed for it.
        status = BuildExportPath(portfolio.get(), type, &path, nullptr, &export_type);
        char message[kExportMessageSize] = {};
        if (status == kStatusOk)
            status = Thread_RunExport(portfolio.get(), export_type, type, ExportSchedule().c_str(),
                                      path.c_str(), "manual/files", message, sizeof message);
        // Covers a refusal by the path rules as well as by the export run; export_type is set in
        // both cases.
        if (status == kStatusBadArgument) {
            level.Pop();
            ShowUnsupported(type, export_type);
            return;
        }
        if (status != kStatusOk) {
            level.Pop();
            CInteraction box;
            box.Error("Could not export %s!\r\r%s!", file_title.c_str(), Status_GetText(status));
            return;
        }
        ++exported;
        // A warning does not stop the loop: the file has been counted, and the next one follows
        // once the box is closed.
        if (message[0]) {
            CInteraction box;
            box.Warning(
                "The portfolio has been exported. The following securities were replaced and "
                "may not be correct:\r%s",
                message);
        }
    }
    level.Pop();
    CInteraction box;
    box.Information("%s", ExportPath_CountText(exported).c_str());
}

// ---- Merge

void CTvDoc::OnMerge() {
    LookupPause pause(Form());
    Portfolio* current = portfolio_.get();
    if (!current) return;
    Form().SaveToPortfolio();
    const std::string filter = DocumentFilter();
    const std::string folder = Str_OrEmpty(Setting_GetFilePath(1));
    std::string path;
    CControlFile dialog(true, OldFileDialog());
    if (dialog.Run(0, OFN_FILEMUSTEXIST, "Merge Portfolio", "&Merge", filter.c_str(),
                   Appl_GetFileExtension(), path, folder.c_str()) != kStatusOk)
        return;
    // The other file is read into a portfolio of its own, so a failed read leaves the open one as
    // it was.
    Portfolio* raw = nullptr;
    StatusCode status = Port_Create(&raw);
    const PortfolioPtr merging(raw);
    if (status == kStatusOk) status = Port_Read(merging.get(), path.c_str());
    if (status != kStatusOk) {
        CInteraction box;
        box.Error("Could not load the merging portfolio: %s", Status_GetText(status));
        return;
    }
    // Asked before the first lot is taken, so a No leaves the open portfolio's lots unchanged.
    if (current->date != merging->date) {
        CInteraction ask;
        if (!Interaction_IsYes(ask.Question("The portfolios do not have the same Date of Death. "
                                            "Do you want to continue the merge?")))
            return;
    }
    // Connects the merge rules to the user and the form without the rules knowing either. The
    // functions capture this and are used while Merge_Lots runs, when the document is sure to
    // exist.
    MergeHooks hooks;
    hooks.choose = AskDuplicate;
    hooks.add_identifier = [this](const char* identifier) { Form().AddIdentifier(identifier); };
    hooks.release_identifier = [this](const char* identifier) {
        Form().ReleaseIdentifier(identifier);
    };
    const int maximum = Setting_GetInt("Input", "Portfolio Maximum");
    status = Merge_Lots(current, merging.get(), maximum, hooks, nullptr);
    // Ends here without taking security records or marking the document modified. Other failures
    // go on, so lots merged before them are still shown and marked as a change, and the memory
    // error is reported at the end.
    if (status == kStatusAppError) {
        CInteraction box;
        box.Error("%s.", Status_GetText(status));
        return;
    }
    // The records first, so the refreshed rows show the merged lots' names and statuses.
    const int copied = Merge_Securities(current, merging.get());
    // Set before the error box below, so a merge that stopped half-way still counts as a change.
    SetModifiedFlag();
    Form().RefreshGrid();
    UpdateAllViews(nullptr);
    if (copied < 0 || status != kStatusOk) {
        CInteraction box;
        box.Error("%s", Status_GetText(kStatusNoMemory));
    }
    // Worked out after lots and records are merged, while the other portfolio is still loaded; an
    // empty text means there is nothing to tell the user.
    const std::string advice = Merge_Advice(current, merging.get());
    if (!advice.empty()) {
        CInteraction box;
        box.Information("%s", advice.c_str());
    }
}
