// CTvDoc: the document of the valuation programs. It owns the open portfolio, reads and writes
// it through the portfolio file functions, proposes a new portfolio's file name, and runs the
// commands that work on the whole portfolio: Research, Evaluate, Report, the stored-report
// lists and the four sorts. It reaches its form view through ValuationFormOps; every command
// pauses the grid's name look-up for its length, whatever its outcome.
//
// The gift and cost-basis programs derive from it and replace the operations named virtual.
#pragma once

#include <memory>
#include <string>

#include "engine/portfolio.h"
#include "engine/query_job.h"
#include "framework/app_hooks.h"
#include "valuation/core/sort_rules.h"
#include "valuation/res/command_ids.h"

class CFrame;
class ValuationFormOps;

class CTvDoc : public CValuationDoc {
public:
    CTvDoc();
    ~CTvDoc() override;

    // The open portfolio; null before CreateContents and after DestroyContents.
    Portfolio* GetPortfolio() const { return portfolio_.get(); }

    // The form view: the first view when it is one, else a stand-in (see form_ops.h).
    ValuationFormOps& Form();

    // CDoc hooks.
    [[nodiscard]] StatusCode CreateContents() override;
    void ClearContents() override;
    void DestroyContents() override;
    // A portfolio file (the document extension, any case) is read; another file is an import.
    [[nodiscard]] StatusCode LoadFile(const char* path) override;
    [[nodiscard]] StatusCode SaveFile(const char* path) override;
    // kStatusNotFound (-203) for a portfolio unchanged since its file was read or written, and
    // for an untouched one; asks first when it has no path; kStatusOk (0, save) when it has.
    [[nodiscard]] StatusCode QuerySave() override;
    // Saves under the path, or asks for a name built from the default file-name template.
    bool DoFileSave() override;
    // Shows the portfolio's own path (after an import, the name the import gave it).
    void SetPathName(std::string_view path, bool add_to_recent = true) override;
    void OnCloseDocument() override;
    // Writes the job's report as an XLSX workbook (the preview's Excel command).
    int ExportReportExcel(const char* path, const QueryJob* job) override;

    // The input check of the form's fields: the failure list, or null when every rule holds.
    // The text stays valid until the next check.
    const char* CheckInput(Portfolio* portfolio);
    // Evaluates (types 0-5) or researches (16, 17) the portfolio with every question, save and
    // charge around the run, then shows the report.
    void RunQuery(Portfolio* portfolio, ReportType type, DateSerial date1, DateSerial date2);
    // Builds the job's report pages and previews them.
    void ShowReport(QueryJob* job);
    // The stored-report chooser over the types (ended by -1), refusing what the running
    // program's row of the refusal table leaves to a sibling: kStatusOk (0) when a report was
    // shown or the user cancelled, kStatusUserAbort (-4) when the report belongs to a sibling
    // program, kStatusNotFound (-203) when none matches.
    [[nodiscard]] virtual StatusCode ChooseReport(Portfolio* portfolio, const int* types);
    // The chooser with the gift and the cost-basis program's rows of the refusal table.
    [[nodiscard]] StatusCode ChooseReportGift(Portfolio* portfolio, const int* types);
    [[nodiscard]] StatusCode ChooseReportCost(Portfolio* portfolio, const int* types);

    // The sort commands' work: asks, sorts under "Sorting...", refreshes.
    void SortLots(LotSortKey key);

    // Export (tv_doc_export.cpp): writes the open portfolio as the export type of the settings
    // to a file the user chooses (Trustware 11: the proposed file); Training portfolios are
    // refused.
    void ExportPortfolio(ReportType type);
    // Export from Files: exports each portfolio file the user chooses; the first failure stops.
    void ExportFromFiles(ReportType type);
    // The export type, its extension and the proposed output path of the portfolio. 0, or -2
    // with a stored message.
    [[nodiscard]] StatusCode BuildExportPath(Portfolio* portfolio, ReportType type,
                                             std::string* path, std::string* extension,
                                             int* export_type);
    // Merge: takes the lots and security records of a portfolio file the user chooses.
    void OnMerge();

protected:
    // The main frame, for the Message Center refresh; null without one.
    CFrame* MainFrame() const;

private:
    // What a save over the portfolio's own file does once another program replaced that file.
    enum class OwnFile { kOverwrite, kNewName, kCancel };
    // Asks whether to overwrite the other version or save under a new name when the file on
    // disk is no longer the one last read or written; kOverwrite when it still is.
    OwnFile AskIfReplaced();
    // The run's saves over the portfolio's own file, after that question: kStatusOk (0) when
    // saved, kStatusUserAbort (-4) when the user gave up (a failed Save As has shown its own
    // box), else the writer's status.
    StatusCode SaveOwnFile(Portfolio* portfolio);
    // The steps of RunQuery (tv_doc_query.cpp). Before the busy level: a read-only file gets a
    // new name, the input check, the report gate and its questions; false ends the command.
    bool PrepareRun(QueryJob* job, Portfolio* portfolio, ReportType type, DateSerial date1,
                    DateSerial date2);
    // Clears the job's charges, asks for the news and refreshes the frame's buttons.
    void RefreshNews(QueryJob* job);
    // A run's save over the portfolio's own file (SaveOwnFile's results), the busy window
    // shown again after it.
    StatusCode SaveRunFile(Portfolio* portfolio);
    // Saves the run's billing record and prints or shows the bill as Output/"Bill To" says.
    void BillRun(QueryJob* job);
    // LoadFile's read or import, without the clearing after a failure.
    StatusCode LoadInto(const char* path);
    // After a read that could not keep some texts as the file has them: says which, and drops
    // the path and the lock, so only Save with a new name writes the shortened portfolio.
    void ForgetCutFile(const char* path);
    StatusCode ChooseReportAs(int kind, Portfolio* portfolio, const int* types);
    void OnEvaluate(plat::CommandId id);
    void OnResearch(ReportType type);
    void OnReport(plat::CommandId id);
    void OnReportList(const int* types, bool research);
    void RegisterExchangeCommands();
    // The preview's Excel command: the document whose preview runs, and its job.
    static int ExcelAdapter(List* pages, const char* path, int data);

    PortfolioPtr portfolio_;
    // The form of a document without a form view; lives as long as the document, so a pause
    // taken on it is resumed on the same object.
    std::unique_ptr<ValuationFormOps> no_form_;
    std::string check_result_;
    const QueryJob* preview_job_ = nullptr;
};
