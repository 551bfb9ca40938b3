// The document's drivers on the main road: the evaluate and research run with every question,
// save and charge around it, the report preview, the input check and the preview's Excel
// command.
#include "valuation/tv_doc.h"

#include <cstdarg>

#include "comm/news.h"
#include "engine/eval_requests.h"
#include "engine/query_run.h"
#include "foundation/appl.h"
#include "foundation/bill_file.h"
#include "foundation/bill_record.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "foundation/window_settings.h"
#include "framework/frame.h"
#include "framework/interaction.h"
#include "platform/core/atomic_file.h"
#include "reports/export_file.h"
#include "reports/report_gate.h"
#include "reports/report_pages.h"
#include "reports/runners.h"
#include "valuation/core/query_texts.h"
#include "valuation/doc_support.h"

namespace {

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
    int check = 0;
    int answer = kAnswerSecond;
    {
        ProgressPause pause;
        CInteraction box;
        answer = box.Show(kInteractionWarning, &check, "Do not show this dialog again", true,
                          "&Yes", "Cancel", nullptr, plat::kMarkerYellow, plat::kDefaultColor, "%s",
                          question.c_str());
    }
    if (!Interaction_IsYes(answer)) {
        busy->Pop();
        CInteraction notice;
        notice.Information("%s", cancelled);
        return false;
    }
    (void)Setting_SetBool("Interaction", key, check);
    return true;
}

// The questions under the busy level: re-evaluate a valued report, and the charge of an
// evaluation or a research query (counted first). False when the user stops the command.
bool AskToRun(QueryJob* job, Portfolio* portfolio, ReportType type, BusyLevel* busy) {
    const std::string title = Report_GetTitle(type);
    const bool training = portfolio && portfolio->kind == kPortKindTraining;
    const char* product = Appl_GetShortName();
    if (IsEvaluation(type)) {
        QueryLog("WIN/QUERY: History");
        if (History_Find(type, job->date1, job->date2, portfolio) == kStatusOk) {
            ProgressPause pause;
            CInteraction box;
            if (!Interaction_IsYes(box.Question(
                    "%s has already valued the %s Report for this portfolio. Unless you have "
                    "added securities, there is no need to re-evaluate.\r\rIf you are trying to "
                    "print a previously valued report, cancel this dialog and use the Report "
                    "menu.\r\rDo you want to re-evaluate this portfolio?",
                    product, title.c_str())))
                return false;
        }
        QueryLog("WIN/QUERY: Interaction");
        if (Setting_GetBool("Interaction", "Query Evaluation")) return true;
        QueryEstimate count = 0;
        const StatusCode counted = Thread_RunQuery(job, &count);
        if (counted != kStatusOk || count <= 0 || !Popups_IsEnabled("Evaluation Cost")) return true;
        const ExtractionShare share = Valuation_ExtractionShare(portfolio);
        const std::string question = Valuation_CostQuestion(
            product, title.c_str(), count, Valuation_Estimate(type, count, share),
            Valuation_ExtractionText(share), training);
        return AskCharge(question, "Query Evaluation", busy, "The evaluation has been cancelled.");
    }
    if (IsResearch(type)) {
        QueryLog("WIN/QUERY: Query thread research");
        QueryEstimate count = 0;
        (void)Thread_RunQuery(job, &count);
        if (count < 1 || Setting_GetBool("Interaction", "Query Research")) return true;
        const std::string question =
            Valuation_ResearchQuestion(product, title.c_str(), count, training);
        return AskCharge(question, "Query Research", busy, "The research query was cancelled.");
    }
    return true;
}

// The failed-save box of the run's saves; nothing when the user gave the save up.
void ShowRunSaveError(const Portfolio* portfolio, StatusCode status) {
    if (status == kStatusUserAbort) return;
    ProgressPause pause;
    CDoc::ShowSaveError(portfolio ? portfolio->path : "", status);
}

// The run did not complete: the reason, as the query's error step words it.
void ShowRunError(StatusCode run, const std::string& title) {
    QueryLog("ERROR: DoError()");
    {
        ProgressPause pause(ProgressPause::kAsIs);  // the error step hides it
        Query_ShowError(run);
        const std::string reason = Status_GetText(run);
        CInteraction box;
        box.Error(
            "The %s Report did not complete!  Not all the required information was "
            "retrieved from the data source.\r\r%s",
            title.c_str(), reason.c_str());
        QueryLog("ERROR: Show progress");
    }
    QueryLog("WIN/QUERY: Show error: done");
}

// Output/"Bill To": what happens to a bill with charges.
enum BillTo : int { kBillToNone = 0, kBillToPrinter = 1, kBillToScreen = 2, kBillToBoth = 3 };

// The document whose report preview runs (the preview's Excel command carries only an int).
CTvDoc* g_previewing = nullptr;

}  // namespace

const char* CTvDoc::CheckInput(Portfolio*) {
    check_result_ = ::CheckInput(Form().FormFields());
    return check_result_.empty() ? nullptr : check_result_.c_str();
}

int CTvDoc::ExportReportExcel(const char* path, const QueryJob* job) {
    if (!job || !job->portfolio) return kStatusBadArgument;
    // Type 4 is "Excel (XLSX)", the full layout of the report being previewed.
    return Export_WriteFile(path, job->portfolio, 4, static_cast<ReportType>(job->report_type),
                            nullptr, "manual/report", nullptr, 0);
}

int CTvDoc::ExcelAdapter(List*, const char* path, int) {
    if (!g_previewing) return kStatusBadArgument;
    return g_previewing->ExportReportExcel(path, g_previewing->preview_job_);
}

void CTvDoc::RunQuery(Portfolio* portfolio, ReportType type, DateSerial date1, DateSerial date2) {
    QueryLog("WIN/QUERY: Start");
    QueryJob job{};
    JobRelease release(&job);
    Form().SaveToPortfolio();
    if (!PrepareRun(&job, portfolio, type, date1, date2)) return;
    const bool training = portfolio && portfolio->kind == kPortKindTraining;

    QueryLog("WIN/QUERY: Busy");
    BusyLevel busy("Querying...");
    if (!AskToRun(&job, portfolio, type, &busy)) return;
    RefreshNews(&job);

    QueryLog("WIN/QUERY: Write before");
    // The run is kept in the file it is about to change: without that file it does not start,
    // so nothing is charged for a result that could not be kept.
    const StatusCode before = SaveRunFile(portfolio);
    if (before != kStatusOk) {
        QueryLog("WIN/QUERY: Write before failed: %d", before);
        ShowRunSaveError(portfolio, before);
        return;
    }
    QueryLog("WIN/QUERY: Start thread");
    const StatusCode run = Thread_RunQuery(&job, nullptr);
    // The run may have added records and a history entry: keep them whatever happened.
    const StatusCode written = SaveRunFile(portfolio);
    QueryLog("WIN/QUERY: Write after: %d", written);
    if (written != kStatusOk) ShowRunSaveError(portfolio, written);
    QueryLog("WIN/QUERY: Write after: done");

    if (run != kStatusOk) ShowRunError(run, Report_GetTitle(type));
    if (job.bill && !training) BillRun(&job);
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

bool CTvDoc::PrepareRun(QueryJob* job, Portfolio* portfolio, ReportType type, DateSerial date1,
                        DateSerial date2) {
    // The run writes into its file: a read-only one gets a new name first, as Save does.
    if (portfolio && portfolio->path[0] && plat::IsReadOnlyFile(portfolio->path)) {
        QueryLog("WIN/QUERY: Read-only file");
        if (!DoFileSave()) return false;
    }

    QueryLog("WIN/QUERY: Check");
    if (const char* failures = CheckInput(portfolio)) {
        CInteraction box;
        box.Error(
            "You cannot evaluate this portfolio right now; some data is missing.\r\n\r\n%s"
            "Please add the missing information and try again.",
            failures);
        return false;
    }

    const std::string title = Report_GetTitle(type);
    int confirmed = 0;
    for (;;) {
        QueryLog("WIN/QUERY: Create");
        const StatusCode gate = Report_Prepare(job, type, date1, date2, portfolio, confirmed);
        QueryLog("WIN/QUERY: Created: %d", gate);
        if (gate == kStatusOk) return true;
        if (gate == kStatusNotFound) {
            CInteraction box;
            box.Information(
                "The current portfolio must be given a file name before a %s Report "
                "can be generated.",
                title.c_str());
            Form().SaveToPortfolio();
            if (!DoFileSave()) return false;
            continue;
        }
        if (gate == kReportNeedsConfirmation) {
            CInteraction box;
            if (!Interaction_IsYes(
                    box.Question("You are about to run an Alternate Date Report before the "
                                 "normal six-month period is over. You can do this because all "
                                 "your lots have already been disposed. Are you sure you want "
                                 "to?")))
                return false;
            confirmed = 1;
            continue;
        }
        const std::string reason = Status_GetText(gate);
        CInteraction box;
        box.Error("%s", reason.c_str());
        return false;
    }
}

void CTvDoc::RefreshNews(QueryJob* job) {
    if (job->bill) (void)List_Clear(job->bill->items);
    QueryLog("WIN/QUERY: News");
    (void)News_Request(0, "Getting news...", nullptr);
    if (CFrame* frame = MainFrame()) {
        frame->UpdateMessageCenter(0);
        frame->UpdateUpgradeButton();
    }
}

StatusCode CTvDoc::SaveRunFile(Portfolio* portfolio) {
    // The question about a replaced file hides the busy window when it comes.
    ProgressPause after_question(ProgressPause::kAsIs);
    return SaveOwnFile(portfolio);
}

void CTvDoc::BillRun(QueryJob* job) {
    QueryLog("WIN/QUERY: Start billing");
    const StatusCode saved = Bill_SaveRecord(job->bill, nullptr);
    QueryLog("WIN/QUERY: Billing created: %d", saved);
    if (saved != kStatusOk) {
        QueryLog("WIN/QUERY: Billing error");
        const std::string reason = Status_GetText(saved);
        ProgressPause pause;
        CInteraction box;
        box.Information("Could not save billing record!\r\r%s!", reason.c_str());
        QueryLog("WIN/QUERY: Billing error: done");
    }
    if (Bill_CountItems(job->bill) <= 0) return;
    QueryLog("WIN/QUERY: Billing record");
    ProgressPause pause;
    const int bill_to = Setting_GetInt("Output", "Bill To");
    const char* how = bill_to == kBillToPrinter  ? "print"
                      : bill_to == kBillToScreen ? "show"
                      : bill_to == kBillToBoth   ? "both"
                                                 : nullptr;
    if (!how) return;
    QueryLog("WIN/QUERY: Billing record %s", how);
    if (bill_to == kBillToPrinter || bill_to == kBillToBoth) Form().PrintBill(job->bill);
    if (bill_to == kBillToScreen || bill_to == kBillToBoth) Form().PreviewBill(job->bill);
    QueryLog("WIN/QUERY: Billing record %s: done", how);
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
    ProgressPause pause;
    const char* stem = Path_RemoveExtension(job->portfolio->path);
    const std::string preview_title = std::string(stem ? stem : "") + " (" + title + ")";
    g_previewing = this;
    preview_job_ = job;
    Form().PreviewReport(pages, 0, Report_GetFontWeight(Setting_GetString("Report", "Font Weight")),
                         preview_title.c_str(), &CTvDoc::ExcelAdapter, 0);
    preview_job_ = nullptr;
    g_previewing = nullptr;
    Report_FreePages(&pages);
}
