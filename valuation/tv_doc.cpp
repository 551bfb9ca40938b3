#include "valuation/tv_doc.h"

#include <strings.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdarg>
#include <cstring>

#include "comm/news.h"
#include "engine/eval_requests.h"
#include "engine/query_run.h"
#include "foundation/appl.h"
#include "foundation/bill_file.h"
#include "foundation/bill_record.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "foundation/window_settings.h"
#include "framework/frame.h"
#include "framework/interaction.h"
#include "framework/select.h"
#include "reports/port_exchange.h"
#include "reports/report_gate.h"
#include "reports/report_pages.h"
#include "reports/runners.h"
#include "valuation/core/default_name.h"
#include "valuation/core/query_texts.h"
#include "valuation/core/untouched.h"
#include "valuation/form_ops.h"

namespace {

// The form stand-in of a document without a form view: the portfolio is the form.
class NoForm : public ValuationFormOps {
public:
    explicit NoForm(CTvDoc* doc) : doc_(doc) {}
    void SaveToPortfolio() override {}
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
    CTvDoc* doc_;
};

// Pauses the name look-up for the length of a command, whatever way it ends.
class LookupPause {
public:
    explicit LookupPause(ValuationFormOps& form) : form_(form) { form_.SetLookupActive(false); }
    ~LookupPause() { form_.SetLookupActive(true); }
    LookupPause(const LookupPause&) = delete;
    LookupPause& operator=(const LookupPause&) = delete;

private:
    ValuationFormOps& form_;
};

// Frees the job's billing record on every way out of a command.
class JobRelease {
public:
    explicit JobRelease(QueryJob* job) : job_(job) {}
    ~JobRelease() { (void)Query_FreeJob(job_); }
    JobRelease(const JobRelease&) = delete;
    JobRelease& operator=(const JobRelease&) = delete;

private:
    QueryJob* job_;
};

// A progress level that is popped once: early by Pop, else when the command ends.
class BusyLevel {
public:
    explicit BusyLevel(const char* text) {
        (void)Progress_Push(kProgressKeepPercent, 0, "%s", text);
    }
    ~BusyLevel() { Pop(); }
    void Pop() {
        if (open_) (void)Progress_Pop();
        open_ = false;
    }
    BusyLevel(const BusyLevel&) = delete;
    BusyLevel& operator=(const BusyLevel&) = delete;

private:
    bool open_ = true;
};

void QueryLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void QueryLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = Str_FormatV(format, args);
    va_end(args);
    Log_Write(3, "%s", line.c_str());
}

// The charge question (light yellow, Cancel the default, "Do not show this dialog again"):
// true when the user goes on, the box's tick then stored in Interaction/<key>. Cancel closes
// the busy level and says so with cancelled.
bool AskCharge(const std::string& question, const char* key, BusyLevel* busy,
               const char* cancelled) {
    (void)Progress_Hide();
    int check = 0;
    CInteraction box;
    const int answer = box.Show(kInteractionWarning, &check, "Do not show this dialog again", true,
                                "&Yes", "Cancel", nullptr, kInteractionYellow, plat::kDefaultColor,
                                "%s", question.c_str());
    if (answer != 0) {
        busy->Pop();
        CInteraction notice;
        notice.Information("%s", cancelled);
        return false;
    }
    (void)Setting_SetBool("Interaction", key, check);
    (void)Progress_Show();
    return true;
}

// Output/"Bill To": what happens to a bill with charges.
enum BillTo : int { kBillToNone = 0, kBillToPrinter = 1, kBillToScreen = 2, kBillToBoth = 3 };

bool IsEvaluation(ReportType type) {
    return static_cast<int>(type) <= kReportGift;
}
bool IsResearch(ReportType type) {
    return type == kReportResearchDeath || type == kReportResearchAlternate;
}

// The document whose report preview runs (the preview's Excel command carries only an int).
CTvDoc* g_previewing = nullptr;

constexpr int kEvaluationTypes[] = {0, 1, 2, 3, -1};
constexpr int kResearchTypes[] = {16, 17, -1};

}  // namespace

CTvDoc::CTvDoc() : no_form_(std::make_unique<NoForm>(this)) {
    OnCommand(ID_RESEARCH_DEATH, [this] { OnResearch(kReportResearchDeath); });
    OnCommand(ID_RESEARCH_ALTERNATE, [this] { OnResearch(kReportResearchAlternate); });
    OnCommand(ID_RESEARCH_LIST, [this] { OnReportList(kResearchTypes, true); });
    OnCommandRange(ID_EVALUATE_FIRST, ID_EVALUATE_LAST, [this](int id) { OnEvaluate(id); });
    OnCommand(ID_REPORT_LIST, [this] { OnReportList(kEvaluationTypes, false); });
    OnCommandRange(ID_REPORT_FIRST, ID_REPORT_LAST, [this](int id) { OnReport(id); });
    OnCommand(ID_SORT_IDENTIFIER, [this] { SortLots(LotSortKey::kIdentifier); });
    OnCommand(ID_SORT_CUSIP, [this] { SortLots(LotSortKey::kCusip); });
    OnCommand(ID_SORT_NAME, [this] { SortLots(LotSortKey::kName); });
    OnCommand(ID_SORT_TYPE, [this] { SortLots(LotSortKey::kType); });
}

CTvDoc::~CTvDoc() {
    if (g_previewing == this) g_previewing = nullptr;
}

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
    if (portfolio_) return kStatusOk;
    Portfolio* portfolio = nullptr;
    const StatusCode status = Port_Create(&portfolio);
    portfolio_.reset(portfolio);
    return status;
}

void CTvDoc::ClearContents() {
    if (portfolio_) (void)Port_Clear(portfolio_.get());
    Form().ClearDefaultBasisDate();
}

void CTvDoc::DestroyContents() {
    Form().StopLookup();
    portfolio_.reset();
}

StatusCode CTvDoc::LoadFile(const char* path) {
    Log_Write(3, "DOCUMENT LOAD: Start with File \"%s\"", path ? path : "");
    Status_SetMessage("Unknown file type");
    if (!portfolio_ || !path) return kStatusBadArgument;
    const char* extension = Path_GetExtension(path);
    const char* own = Appl_GetFileExtension();
    if (extension && own && *own && strcasecmp(extension, own) == 0) {
        Log_Write(3, "DOCUMENT LOAD: Loading as portfolio");
        const StatusCode status = Port_Read(portfolio_.get(), path);
        Log_Write(3, "DOCUMENT LOAD: Loaded portfolio with status %d", status);
        return status;
    }
    // Another program's file: listing its estates waits for the import formats.
    Log_Write(3, "DOCUMENT LOAD: Attemtping import");
    Status_SetMessage("Importing files is not yet available");
    Log_Write(3, "DOCUMENT LOAD: Import list with status %d", kStatusAppError);
    return kStatusAppError;
}

StatusCode CTvDoc::SaveFile(const char* path) {
    if (!portfolio_ || !path) return kStatusBadArgument;
    if (std::strlen(path) >= sizeof portfolio_->path) {
        Status_SetMessage("The path is too long");
        return kStatusAppError;
    }
    Str_Copy(portfolio_->path, path, sizeof portfolio_->path);
    return Port_Save(portfolio_.get());
}

StatusCode CTvDoc::QuerySave() {
    Form().SaveToPortfolio();
    if (Valuation_IsUntouched(portfolio_.get())) return kStatusNotFound;
    if (GetPathName().empty()) return AskQuerySave(true);
    return kStatusOk;
}

bool CTvDoc::DoFileSave() {
    const std::string path = GetPathName();
    if (!path.empty()) {
        // Read-only is the file's own mark (no write bit), whoever runs the program.
        struct stat st {};
        const bool writable = stat(path.c_str(), &st) == 0 &&
                              (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
                              access(path.c_str(), W_OK) == 0;
        return writable ? SaveAs(path.c_str(), 0, 1) : SaveAs(nullptr, 1, 1);
    }
    Form().SaveToPortfolio();
    const std::string name = Valuation_DefaultFileName(portfolio_.get());
    return SaveAs(name.c_str(), 1, 1);
}

void CTvDoc::SetPathName(std::string_view path, bool add_to_recent) {
    if (!portfolio_) {
        CValuationDoc::SetPathName(path, add_to_recent);
        return;
    }
    CValuationDoc::SetPathName(portfolio_->path, add_to_recent);
}

void CTvDoc::OnCloseDocument() {
    Form().CloseTools();
    // The look-up ends while the view is still there to end it.
    Form().StopLookup();
    CValuationDoc::OnCloseDocument();
}

int CTvDoc::ExportReportExcel(const char* path, const QueryJob* job) {
    if (!job || !job->portfolio) return kStatusBadArgument;
    // Type 4 is "Excel (XLSX)"; the export entry answers until its writer is there.
    return Port_Export(job->portfolio, 4, static_cast<ReportType>(job->report_type), nullptr, path,
                       "manual/report", nullptr, 0);
}

int CTvDoc::ExcelAdapter(List*, const char* path, int) {
    if (!g_previewing) return kStatusBadArgument;
    return g_previewing->ExportReportExcel(path, g_previewing->preview_job_);
}

// ---- commands

const char* CTvDoc::CheckInput(Portfolio*) {
    check_result_ = ::CheckInput(Form().FormFields());
    return check_result_.empty() ? nullptr : check_result_.c_str();
}

void CTvDoc::OnEvaluate(int id) {
    LookupPause pause(Form());
    const int type = id - ID_EVALUATE_FIRST;
    RunQuery(portfolio_.get(), static_cast<ReportType>(type), 0, 0);
    if (type == kReportBasis || type == kReportGift) Form().SetDateFromPortfolio();
}

void CTvDoc::OnResearch(ReportType type) {
    LookupPause pause(Form());
    RunQuery(portfolio_.get(), type, 0, 0);
}

void CTvDoc::OnReport(int id) {
    LookupPause pause(Form());
    Form().SaveToPortfolio();
    QueryJob job{};
    job.report_type = static_cast<std::uint32_t>(id - ID_REPORT_FIRST);
    job.portfolio = portfolio_.get();
    (void)Report_GetDates(&job.date1, &job.date2, static_cast<ReportType>(job.report_type),
                          portfolio_.get());
    ShowReport(&job);
}

void CTvDoc::OnReportList(const int* types, bool research) {
    LookupPause pause(Form());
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
    List* texts_raw = nullptr;
    if (History_ListReports(types, portfolio, &texts_raw) != kStatusOk) return kStatusNotFound;
    ListPtr texts(texts_raw);
    if (List_Count(texts.get()) <= 0) return kStatusNotFound;
    int index = 0;
    CSelect select;
    if (select.Run("Report List", "The current portfolio has the following Reports available:",
                   texts.get(), &index, 0) != kStatusOk)
        return kStatusOk;
    PortHistory* found = nullptr;
    if (History_FindNth(&found, types, index, portfolio) != kStatusOk) return kStatusNotFound;
    // A copy: a research run adds to the history the record lives in.
    const PortHistory record = *found;
    if (record.type == kReportBasis || record.type == kReportGift) {
        CInteraction box;
        box.Error(
            "The selected report was produced with %s, another product of %s.\r\rIf you "
            "would like to view it, please use that program.",
            Valuation_ProgramOfType(record.type), "QMK Systems");
        return kStatusUserAbort;
    }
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
    if (key != LotSortKey::kIdentifier) {
        Form().SaveToPortfolio();
        count = Valuation_CountUnsorted(portfolio_.get(), key);
    }
    CInteraction ask;
    if (ask.Question("%s", Valuation_SortQuestion(key, count).c_str()) == 0) {
        StatusCode status = kStatusOk;
        {
            BusyLevel level("Sorting...");
            status = Valuation_Sort(portfolio_.get(), key);
        }
        if (status != kStatusOk) {
            CInteraction box;
            box.Error("%s", Status_GetText(status));
        }
    }
    Form().RefreshGrid();
    UpdateAllViews(nullptr);
}

void CTvDoc::RunQuery(Portfolio* portfolio, ReportType type, DateSerial date1, DateSerial date2) {
    QueryLog("WIN/QUERY: Start");
    QueryJob job{};
    JobRelease release(&job);
    Form().SaveToPortfolio();

    QueryLog("WIN/QUERY: Check");
    if (const char* failures = CheckInput(portfolio)) {
        CInteraction box;
        box.Error(
            "You cannot evaluate this portfolio right now; some data is missing.\r\n\r\n%s"
            "Please add the missing information and try again.",
            failures);
        return;
    }

    const std::string title = Report_GetTitle(type);
    const bool training = portfolio && portfolio->kind == kPortKindTraining;
    int confirmed = 0;
    for (;;) {
        QueryLog("WIN/QUERY: Create");
        const StatusCode gate = Report_Prepare(&job, type, date1, date2, portfolio, confirmed);
        QueryLog("WIN/QUERY: Created: %d", gate);
        if (gate == kStatusOk) break;
        if (gate == kStatusNotFound) {
            CInteraction box;
            box.Information(
                "The current portfolio must be given a file name before a %s Report "
                "can be generated.",
                title.c_str());
            Form().SaveToPortfolio();
            if (!DoFileSave()) return;
            continue;
        }
        if (gate == kReportNeedsConfirmation) {
            CInteraction box;
            if (box.Question("You are about to run an Alternate Date Report before the normal "
                             "six-month period is over. You can do this because all your lots "
                             "have already been disposed. Are you sure you want to?") ==
                kStatusUserAbort)
                return;
            confirmed = 1;
            continue;
        }
        const std::string reason = Status_GetText(gate);
        CInteraction box;
        box.Error("%s", reason.c_str());
        return;
    }

    QueryLog("WIN/QUERY: Busy");
    BusyLevel busy("Querying...");
    const char* product = Appl_GetShortName();
    if (IsEvaluation(type)) {
        QueryLog("WIN/QUERY: History");
        if (History_Find(type, job.date1, job.date2, portfolio) == kStatusOk) {
            (void)Progress_Hide();
            CInteraction box;
            if (box.Question("%s has already valued the %s Report for this portfolio. Unless you "
                             "have added securities, there is no need to re-evaluate.\r\rIf you "
                             "are trying to print a previously valued report, cancel this dialog "
                             "and use the Report menu.\r\rDo you want to re-evaluate this "
                             "portfolio?",
                             product, title.c_str()) != 0)
                return;
            (void)Progress_Show();
        }
        QueryLog("WIN/QUERY: Interaction");
        if (!Setting_GetBool("Interaction", "Query Evaluation")) {
            QueryEstimate count = 0;
            const StatusCode counted = Thread_RunQuery(&job, &count);
            if (counted == kStatusOk && count > 0 && Popups_IsEnabled("Evaluation Cost")) {
                const ExtractionShare share = Valuation_ExtractionShare(portfolio);
                const std::string question = Valuation_CostQuestion(
                    product, title.c_str(), count, Valuation_Estimate(type, count, share),
                    Valuation_ExtractionText(share), training);
                if (!AskCharge(question, "Query Evaluation", &busy,
                               "The evaluation has been cancelled."))
                    return;
            }
        }
    } else if (IsResearch(type)) {
        QueryLog("WIN/QUERY: Query thread research");
        QueryEstimate count = 0;
        (void)Thread_RunQuery(&job, &count);
        if (count >= 1 && !Setting_GetBool("Interaction", "Query Research")) {
            const std::string question =
                Valuation_ResearchQuestion(product, title.c_str(), count, training);
            if (!AskCharge(question, "Query Research", &busy, "The research query was cancelled."))
                return;
        }
    }

    if (job.bill) (void)List_Clear(job.bill->items);
    QueryLog("WIN/QUERY: News");
    (void)News_Request(0, "Getting news...", nullptr);
    if (CFrame* frame = MainFrame()) {
        frame->UpdateMessageCenter(0);
        frame->UpdateUpgradeButton();
    }

    QueryLog("WIN/QUERY: Write before");
    (void)Port_Save(portfolio);
    QueryLog("WIN/QUERY: Start thread");
    const StatusCode run = Thread_RunQuery(&job, nullptr);
    // The run may have added records and a history entry: keep them whatever happened.
    const StatusCode written = Port_Save(portfolio);
    QueryLog("WIN/QUERY: Write after: %d", written);
    QueryLog("WIN/QUERY: Write after: done");

    if (run != kStatusOk) {
        QueryLog("ERROR: DoError()");
        Query_ShowError(run);
        const std::string reason = Status_GetText(run);
        CInteraction box;
        box.Error(
            "The %s Report did not complete!  Not all the required information was "
            "retrieved from the data source.\r\r%s",
            title.c_str(), reason.c_str());
        QueryLog("ERROR: Show progress");
        (void)Progress_Show();
        QueryLog("WIN/QUERY: Show error: done");
    }

    if (job.bill && !training) {
        QueryLog("WIN/QUERY: Start billing");
        const StatusCode saved = Bill_SaveRecord(job.bill, nullptr);
        QueryLog("WIN/QUERY: Billing created: %d", saved);
        if (saved != kStatusOk) {
            QueryLog("WIN/QUERY: Billing error");
            const std::string reason = Status_GetText(saved);
            (void)Progress_Hide();
            CInteraction box;
            box.Information("Could not save billing record!\r\r%s!", reason.c_str());
            QueryLog("WIN/QUERY: Billing error: done");
        }
        if (Bill_CountItems(job.bill) > 0) {
            QueryLog("WIN/QUERY: Billing record");
            (void)Progress_Hide();
            const int bill_to = Setting_GetInt("Output", "Bill To");
            const char* how = bill_to == kBillToPrinter  ? "print"
                              : bill_to == kBillToScreen ? "show"
                              : bill_to == kBillToBoth   ? "both"
                                                         : nullptr;
            if (how) {
                QueryLog("WIN/QUERY: Billing record %s", how);
                if (bill_to == kBillToPrinter || bill_to == kBillToBoth) Form().PrintBill(job.bill);
                if (bill_to == kBillToScreen || bill_to == kBillToBoth)
                    Form().PreviewBill(job.bill);
                QueryLog("WIN/QUERY: Billing record %s: done", how);
            }
            (void)Progress_Show();
        }
    }

    if (run == kStatusOk) {
        QueryLog("WIN/QUERY: Evaluation report");
        ShowReport(&job);
        QueryLog("WIN/QUERY: Evaluation report: done");
    }

    QueryLog("WIN/QUERY: Destroying query");
    (void)Query_FreeJob(&job);
    busy.Pop();
    QueryLog("WIN/QUERY: Refreshing grid");
    Form().RefreshGrid();
    QueryLog("WIN/QUERY: Updating views");
    UpdateAllViews(nullptr);
    QueryLog("WIN/QUERY: Exit");
}

void CTvDoc::ShowReport(QueryJob* job) {
    if (!job || !job->portfolio) return;
    Form().SaveToPortfolio();
    if (const char* failures = CheckInput(job->portfolio)) {
        CInteraction box;
        box.Error(
            "You cannot generate a report for this portfolio right now; some data is "
            "missing.\r\n\r\n%sPlease add the missing information and try again.",
            failures);
        return;
    }
    const auto type = static_cast<ReportType>(job->report_type);
    const std::string title = Report_GetTitle(type);
    if (IsEvaluation(type) &&
        History_Find(type, job->date1, job->date2, job->portfolio) != kStatusOk) {
        CInteraction box;
        box.Information(
            "The %s Report for this portfolio has not been evaluated!\r\rEither use "
            "the Evaluate menu to price the portfolio or select Report > List to view "
            "which Reports are available.",
            title.c_str());
        return;
    }
    List* pages = nullptr;
    const StatusCode built = Thread_RunReport(&pages, job);
    if (built != kStatusOk) {
        Report_FreePages(&pages);
        const std::string reason = Status_GetText(built);
        CInteraction box;
        box.Error("%s", reason.c_str());
        return;
    }
    (void)Progress_Hide();
    const char* stem = Path_RemoveExtension(job->portfolio->path);
    const std::string preview_title = std::string(stem ? stem : "") + " (" + title + ")";
    g_previewing = this;
    preview_job_ = job;
    Form().PreviewReport(pages, 0, Report_GetFontWeight(Setting_GetString("Report", "Font Weight")),
                         preview_title.c_str(), &CTvDoc::ExcelAdapter, 0);
    preview_job_ = nullptr;
    g_previewing = nullptr;
    (void)Progress_Show();
    Report_FreePages(&pages);
}
