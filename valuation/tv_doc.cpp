/*
 * Keeps one open portfolio in step with its file, its form view and the menu commands that work on
 * it. Edits live in the form until SaveToPortfolio copies them, so the code that saves, compares,
 * names or reports on the portfolio calls that first. Loading goes through LoadFile, which empties
 * the portfolio again after a failure; saving goes through DoFileSave or SaveOwnFile, which check
 * the file on disk before SaveFile or Port_Save writes it. CreateContents must run before a load
 * or save, since both refuse to work without a portfolio. Commands reach the view through Form(),
 * which falls back to a do-nothing object, so they need no test for a missing view.
 */
#include "valuation/tv_doc.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/port_file.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "framework/frame.h"
#include "framework/interaction.h"
#include "framework/select.h"
#include "platform/core/atomic_file.h"
#include "reports/exchange_types.h"
#include "reports/import_file.h"
#include "reports/report_gate.h"
#include "reports/runners.h"
#include "reports/stored_reports.h"
#include "valuation/core/default_name.h"
#include "valuation/core/name_lookup.h"
#include "valuation/core/query_texts.h"
#include "valuation/core/untouched.h"
#include "valuation/doc_support.h"

namespace {

// The form stand-in of a document without a form view: the portfolio is the form.
class NoForm : public ValuationFormOps {
public:
    explicit NoForm(CTvDoc* doc) : doc_(doc) {}
    void SaveToPortfolio() override {}
    // With no view there are no controls holding newer values, so the input check reads its fields
    // straight from the portfolio.
    InputFields FormFields() override { return InputCheck_FromPortfolio(doc_->GetPortfolio()); }
    void SetLookupActive(bool) override {}
    void StopLookup() override {}
    void RefreshGrid() override {}
    void ClearDefaultBasisDate() override {}
    void SetDateFromPortfolio() override {}
    void CloseTools() override {}
    void PreviewReport(List*, int, int, const char*, PreviewExportFn, int) override {}
    void PrintBill(BillRecord*) override {}
    void PreviewBill(BillRecord*) override {}

private:
    // Not owned: the document owns this object through no_form_, so the pointer stays good for the
    // object's whole life.
    CTvDoc* doc_;
};

// The list carries no length; the closing -1 is what stops the functions that walk it.
constexpr int kResearchTypes[] = {16, 17, -1};

// The most lines of texts not kept that the open names one by one.
constexpr std::size_t kCutLinesShown = 20;

// The open's notice of the texts the read could not keep as the file has them.
std::string CutNotice(const char* path, const std::vector<std::string>& cuts) {
    // With 23 texts, for example, the first 20 get a line each and the last line reads "and 3
    // more"; with exactly 20 there is no such line.
    std::string lines;
    for (std::size_t i = 0; i < cuts.size() && i < kCutLinesShown; ++i) lines += cuts[i] + "\r";
    if (cuts.size() > kCutLinesShown)
        lines += "and " + std::to_string(cuts.size() - kCutLinesShown) + " more\r";
    return Str_Format(
        "Some texts of '%s' are longer than %s can keep, or hold characters it cannot show:\r\r"
        "%s\rThe portfolio is opened without its file name, so that saving it never overwrites "
        "the file with the shortened texts: Save asks for a new name.",
        path, Appl_GetShortName(), lines.c_str());
}

}  // namespace

CTvDoc::CTvDoc() : no_form_(std::make_unique<NoForm>(this)) {
    OnCommand(ID_RESEARCH_DEATH, [this] { OnResearch(kReportResearchDeath); });
    OnCommand(ID_RESEARCH_ALTERNATE, [this] { OnResearch(kReportResearchAlternate); });
    OnCommand(ID_RESEARCH_LIST, [this] { OnReportList(kResearchTypes, true); });
    OnCommandRange(ID_EVALUATE_FIRST, ID_EVALUATE_LAST,
                   [this](plat::CommandId id) { OnEvaluate(id); });
    // The list of types is fetched when the command runs, so it follows the program kind in force
    // at that moment.
    OnCommand(ID_REPORT_LIST, [this] { OnReportList(Report_ListTypes(Appl_GetKind()), false); });
    OnCommandRange(ID_REPORT_FIRST, ID_REPORT_LAST, [this](plat::CommandId id) { OnReport(id); });
    OnCommand(ID_SORT_IDENTIFIER, [this] { SortLots(LotSortKey::kIdentifier); });
    OnCommand(ID_SORT_CUSIP, [this] { SortLots(LotSortKey::kCusip); });
    OnCommand(ID_SORT_NAME, [this] { SortLots(LotSortKey::kName); });
    OnCommand(ID_SORT_TYPE, [this] { SortLots(LotSortKey::kType); });
    RegisterExchangeCommands();
}

CTvDoc::~CTvDoc() = default;

ValuationFormOps& CTvDoc::Form() {
    if (!Views().empty())
        if (auto* form = dynamic_cast<ValuationFormOps*>(Views().front())) return *form;
    return *no_form_;
}

CFrame* CTvDoc::MainFrame() const {
    return GetDocTemplate() ? dynamic_cast<CFrame*>(GetDocTemplate()->GetFrame()) : nullptr;
}

// ---- file hooks

StatusCode CTvDoc::CreateContents() {
    // A second call keeps the existing portfolio and its contents and reports success.
    if (portfolio_) return kStatusOk;
    Portfolio* portfolio = nullptr;
    const StatusCode status = Port_Create(&portfolio);
    portfolio_.reset(portfolio);
    return status;
}

// Empties the portfolio in place, so GetPortfolio() returns the same object before and after; only
// DestroyContents gives the object up.
void CTvDoc::ClearContents() {
    if (portfolio_) (void)Port_Clear(portfolio_.get());
    NameLookup_Forget();
    Form().ClearDefaultBasisDate();
}

// The look-up is stopped before the portfolio is freed, so it cannot go on working for rows whose
// data is gone.
void CTvDoc::DestroyContents() {
    Form().StopLookup();
    portfolio_.reset();
}

StatusCode CTvDoc::LoadFile(const char* path) {
    Log_Write(3, "DOCUMENT LOAD: Start with File \"%s\"", path ? path : "");
    // Stored before the argument check, so the early return below already has a message to show.
    Status_SetMessage("Unknown file type");
    if (!portfolio_ || !path) return kStatusBadArgument;
    const StatusCode status = LoadInto(path);
    // A failed import or read leaves the cleared empty portfolio: no lots read before the
    // failure, and no path a later save could write over.
    if (status != kStatusOk) {
        // Port_Clear may change errno, so the value left by the failed load is put back for a
        // caller that explains the failure from it.
        const int error = errno;
        (void)Port_Clear(portfolio_.get());
        errno = error;
    }
    return status;
}

// Chooses between reading and importing by the extension alone, ignoring case: with "qmk" as the
// program's own, "SMITH.QMK" is read and "smith.txt" is imported. A file without an extension, or
// a program without one of its own, leads to the import. It may return with the portfolio half
// filled; LoadFile does the clearing.
StatusCode CTvDoc::LoadInto(const char* path) {
    const char* extension = Path_GetExtension(path);
    const char* own = Appl_GetFileExtension();
    if (extension && own && *own && strcasecmp(extension, own) == 0) {
        Log_Write(3, "DOCUMENT LOAD: Loading as portfolio");
        const StatusCode status = Port_Read(portfolio_.get(), path);
        Log_Write(3, "DOCUMENT LOAD: Loaded portfolio with status %d", status);
        // Shortened texts do not turn the read into a failure: the status stays kStatusOk, so
        // LoadFile keeps the lots and only the tie to the file is cut.
        if (status == kStatusOk && !Port_ReadCuts(portfolio_.get()).empty()) ForgetCutFile(path);
        return status;
    }
    // Another program's file: one estate of it imported as the setting "Import"/"Type" reads.
    Log_Write(3, "DOCUMENT LOAD: Attemtping import");
    const int type = Setting_GetEnum("Import", "Type", Import_GetTypeNames());
    List* scanned = nullptr;
    StatusCode status = Import_ScanFile(path, type, &scanned);
    Log_Write(3, "DOCUMENT LOAD: Import list with status %d", status);
    if (status != kStatusOk) return status;
    const ListPtr names(scanned);
    (void)Progress_Hide();
    int index = 0;
    CSelect select;
    // Giving up the choice counts as a failed load, so LoadFile clears the portfolio and the open
    // ends without contents.
    if (select.Run("Import", "Select estate to import:", names.get(), &index, 1) != kStatusOk)
        return kStatusUserAbort;
    void* estate = nullptr;
    // The name is only peeked at, not taken out, so names has to stay alive until the import below
    // has used it.
    if (List_PeekAt(names.get(), index, &estate) != 1) return kStatusUserAbort;
    ReportType report_type = kReportDeath;
    ImportCounts counts;
    status =
        Thread_RunImport(portfolio_.get(), &report_type, path, static_cast<const char*>(estate),
                         type, 0, "manual/portfolio", &counts);
    if (status != kStatusOk) return status;
    // The lines that gave no holding, or not the file's, are the user's to check.
    const std::string note = Import_Note(counts);
    if (!note.empty()) {
        CInteraction box;
        box.Information("%s", note.c_str());
    }
    // A portfolio of the same estate is not the import's file: name the import after the next
    // free name, which a save then asks about as for any file not written yet.
    Str_Copy(portfolio_->path, Import_FreePath(portfolio_->path), sizeof portfolio_->path);
    return kStatusOk;
}

void CTvDoc::ForgetCutFile(const char* path) {
    const std::vector<std::string> cuts = Port_ReadCuts(portfolio_.get());
    // The log gets each text, while the box names at most kCutLinesShown of them.
    for (const std::string& cut : cuts)
        Log_Write(3, "DOCUMENT LOAD: Not kept as the file has it: %s", cut.c_str());
    // Built before the portfolio's path is emptied, so the notice would name the file even if path
    // pointed into that buffer.
    const std::string notice = CutNotice(path, cuts);
    // As after a failed read: no path a save could write over, and no lock on the file.
    portfolio_->path[0] = '\0';
    (void)File_CloseText(&portfolio_->file_lock);
    (void)Progress_Hide();
    CInteraction box;
    box.Warning("%s", notice.c_str());
}

StatusCode CTvDoc::SaveFile(const char* path) {
    if (!portfolio_ || !path) return kStatusBadArgument;
    // The buffer needs one byte for the closing zero, so a path of exactly sizeof characters is
    // refused too. The test comes before anything is changed: a refused name leaves the
    // portfolio's present path as it was.
    if (std::strlen(path) >= sizeof portfolio_->path) {
        Status_SetMessage("The path is too long");
        return kStatusAppError;
    }
    // Save and Save As store what the form shows, not only what the last command copied.
    Form().SaveToPortfolio();
    // Port_Save takes no path of its own, so the new one must be in the portfolio before the call.
    Str_Copy(portfolio_->path, path, sizeof portfolio_->path);
    return Port_Save(portfolio_.get());
}

StatusCode CTvDoc::QuerySave() {
    // Copied first, so that an edit still sitting in the form counts as a change in the tests
    // below.
    Form().SaveToPortfolio();
    // Only a change is saved: a close never rewrites a file as it was read or written.
    if (Port_IsUnchanged(portfolio_.get())) return kStatusNotFound;
    if (Valuation_IsUntouched(portfolio_.get())) return kStatusNotFound;
    // Only a portfolio without a path leads to a question; one with a path returns kStatusOk below
    // and is saved without asking.
    if (GetPathName().empty()) return AskQuerySave(true);
    return kStatusOk;
}

// Saves straight to the known path only when the file exists, can be written and is still the one
// last read or written. Otherwise the user confirms a name, and the call returns false when the
// user cancels.
bool CTvDoc::DoFileSave() {
    const std::string path = GetPathName();
    if (!path.empty()) {
        // Read-only is the file's own mark (no write bit), whoever runs the program; a path
        // with no file yet (an import's name) is confirmed in the dialog too.
        if (access(path.c_str(), F_OK) != 0 || plat::IsReadOnlyFile(path))
            return SaveAs(nullptr, 1, 1);
        switch (AskIfReplaced()) {
            case OwnFile::kCancel:
                return false;
            case OwnFile::kNewName:
                return SaveAs(nullptr, 1, 1);
            case OwnFile::kOverwrite:
                break;
        }
        // The second argument is 0 here and 1 in the other calls: this name is already settled and
        // needs no dialog.
        return SaveAs(path.c_str(), 0, 1);
    }
    // The proposed name is built from the portfolio's data, so the form's latest entries have to
    // be in it first.
    Form().SaveToPortfolio();
    const std::string name = Valuation_DefaultFileName(portfolio_.get());
    return SaveAs(name.c_str(), 1, 1);
}

// Shows a box only when the file was replaced; in the usual case it returns kOverwrite silently,
// so callers can ask before each save.
CTvDoc::OwnFile CTvDoc::AskIfReplaced() {
    Form().SaveToPortfolio();
    if (!Port_FileReplaced(portfolio_.get())) return OwnFile::kOverwrite;
    Log_Write(3, "FILE SAVE: \"%s\" was replaced by another program", portfolio_->path);
    // Escape and the close box take the second button: they never overwrite.
    (void)Progress_Hide();
    CInteraction box;
    const int answer = box.Show(
        kInteractionWarning, nullptr, nullptr, false, "Save &As...", "Cancel", "&Overwrite",
        plat::kMarkerYellow, plat::kDefaultColor,
        "The file '%s' was changed by another program after %s last opened or saved it.\r\r"
        "Do you want to overwrite the other version, or save this portfolio under a new name?",
        portfolio_->path, Appl_GetShortName());
    // The answers follow the order of the buttons above, so moving a button means changing these
    // tests. Anything but the first and third counts as Cancel.
    if (answer == kAnswerFirst) return OwnFile::kNewName;
    if (answer == kAnswerThird) return OwnFile::kOverwrite;
    return OwnFile::kCancel;
}

StatusCode CTvDoc::SaveOwnFile(Portfolio* portfolio) {
    // The question concerns the document's own file; another portfolio passed in is written
    // without it.
    if (portfolio == portfolio_.get()) {
        switch (AskIfReplaced()) {
            case OwnFile::kCancel:
                return kStatusUserAbort;
            case OwnFile::kNewName:
                // SaveAs does the writing itself, so this case returns instead of going on to
                // Port_Save, which would write a second time.
                return SaveAs(nullptr, 1, 1) ? kStatusOk : kStatusUserAbort;
            case OwnFile::kOverwrite:
                break;
        }
    }
    return Port_Save(portfolio);
}

// Once a portfolio exists, the path passed in is ignored and the portfolio's own is shown. This
// matters when loading has changed it: an import shows its new free name and not the imported
// file's, and a portfolio with shortened texts shows none.
void CTvDoc::SetPathName(std::string_view path, bool add_to_recent) {
    if (!portfolio_) {
        CValuationDoc::SetPathName(path, add_to_recent);
        return;
    }
    // A portfolio opened without its path is no recent file.
    CValuationDoc::SetPathName(portfolio_->path, add_to_recent && portfolio_->path[0]);
}

void CTvDoc::OnCloseDocument() {
    Form().CloseTools();
    // The look-up ends while the view is still there to end it.
    Form().StopLookup();
    // Comes last because Form() must still find the view for the two calls above.
    CValuationDoc::OnCloseDocument();
}

// ---- commands

void CTvDoc::OnEvaluate(plat::CommandId id) {
    LookupPause pause(Form());
    // The command's offset in its range is the report type: ID_EVALUATE_FIRST + 2 gives type 2.
    // The menu ids must therefore keep the order of ReportType. The zeros passed below stand where
    // a stored report would pass its recorded dates.
    const int type = id - ID_EVALUATE_FIRST;
    RunQuery(portfolio_.get(), static_cast<ReportType>(type), 0, 0);
    // For these two types the form takes its date back from the portfolio after the run. RunQuery
    // returns no status, so this happens whatever the outcome.
    if (type == kReportBasis || type == kReportGift) Form().SetDateFromPortfolio();
}

void CTvDoc::OnResearch(ReportType type) {
    LookupPause pause(Form());
    RunQuery(portfolio_.get(), type, 0, 0);
}

void CTvDoc::OnReport(plat::CommandId id) {
    LookupPause pause(Form());
    // The dates below are worked out from the portfolio, so the form's entries must reach it
    // first.
    Form().SaveToPortfolio();
    // Starts zeroed, so a date that Report_GetDates does not set stays 0.
    QueryJob job{};
    job.report_type = static_cast<std::uint32_t>(id - ID_REPORT_FIRST);
    job.portfolio = portfolio_.get();
    (void)Report_GetDates(&job.date1, &job.date2, static_cast<ReportType>(job.report_type),
                          portfolio_.get());
    ShowReport(&job);
}

void CTvDoc::OnReportList(const int* types, bool research) {
    LookupPause pause(Form());
    // A virtual call, so a derived program's own chooser is used here.
    const StatusCode status = ChooseReport(portfolio_.get(), types);
    if (research) {
        if (status == kStatusNotFound) {
            CInteraction box;
            box.Information("No Research Reports are currently available!");
        }
    } else if (status != kStatusOk) {
        CInteraction box;
        box.Information("No %s Evaluation Reports are currently available!", Appl_GetShortName());
    }
}

StatusCode CTvDoc::ChooseReport(Portfolio* portfolio, const int* types) {
    return ChooseReportAs(Appl_GetKind(), portfolio, types);
}

StatusCode CTvDoc::ChooseReportGift(Portfolio* portfolio, const int* types) {
    return ChooseReportAs(kApplGift, portfolio, types);
}

StatusCode CTvDoc::ChooseReportCost(Portfolio* portfolio, const int* types) {
    return ChooseReportAs(kApplBasis, portfolio, types);
}

// Works in two passes over the history: one makes the list of texts, the other finds the record
// for the chosen line. The index fits only because both passes get the same types and the same
// portfolio.
StatusCode CTvDoc::ChooseReportAs(int kind, Portfolio* portfolio, const int* types) {
    List* texts_raw = nullptr;
    if (History_ListReports(types, portfolio, &texts_raw) != kStatusOk) return kStatusNotFound;
    ListPtr texts(texts_raw);
    if (List_Count(texts.get()) <= 0) return kStatusNotFound;
    int index = 0;
    CSelect select;
    // A cancelled choice returns kStatusOk, so OnReportList does not claim that there are no
    // reports.
    if (select.Run("Report List", "The current portfolio has the following Reports available:",
                   texts.get(), &index, 0) != kStatusOk)
        return kStatusOk;
    PortHistory* found = nullptr;
    if (History_FindNth(&found, types, index, portfolio) != kStatusOk) return kStatusNotFound;
    // A copy: a research run adds to the history the record lives in.
    const PortHistory record = *found;
    // Asked before anything is run or shown; a null result means that this kind of program may
    // show the report.
    if (const char* sibling = Report_RefusedBy(kind, record.type)) {
        CInteraction box;
        box.Error(kStoredReportRefusal, sibling, kStoredReportCompany);
        return kStatusUserAbort;
    }
    // A stored research report is run again with its recorded dates, while an evaluation is shown
    // from the portfolio as it stands.
    if (IsResearch(static_cast<ReportType>(record.type))) {
        RunQuery(portfolio, static_cast<ReportType>(record.type), record.date1, record.date2);
        return kStatusOk;
    }
    QueryJob job{};
    job.report_type = static_cast<std::uint32_t>(record.type);
    job.date1 = record.date1;
    job.date2 = record.date2;
    job.portfolio = portfolio;
    ShowReport(&job);
    return kStatusOk;
}

void CTvDoc::SortLots(LotSortKey key) {
    LookupPause pause(Form());
    int count = 0;
    // The count only feeds the question; for the identifier sort it stays 0.
    if (key != LotSortKey::kIdentifier) {
        Form().SaveToPortfolio();
        count = Valuation_CountUnsorted(portfolio_.get(), key);
    }
    CInteraction ask;
    if (Interaction_IsYes(ask.Question("%s", Valuation_SortQuestion(key, count).c_str()))) {
        StatusCode status = kStatusOk;
        {
            // The inner block ends the busy window before an error box can open.
            BusyLevel level("Sorting...");
            status = Valuation_Sort(portfolio_.get(), key);
        }
        if (status != kStatusOk) {
            CInteraction box;
            box.Error("%s", Status_GetText(status));
        }
    }
    // Reached after a No and after a failed sort as well, so the grid shows the portfolio's
    // present order in each case.
    Form().RefreshGrid();
    UpdateAllViews(nullptr);
}
