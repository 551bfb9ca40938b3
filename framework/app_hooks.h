// What the framework asks of a valuation program beyond the hooks of its application (CApp),
// document (CDoc) and frame (CFrame): a document that saves under its default name and writes
// a report as a workbook for the preview, and a view that prints. The valuation program derives
// its classes from these and fills them; the framework calls them where they are named.
#pragma once

#include "foundation/status.h"
#include "framework/doc.h"

#include <functional>

struct QueryJob;

// The preview's export of a report: writes job's evaluation report as an XLSX workbook at
// path; 0 when the file was written, non-zero otherwise.
using ReportExportFn = std::function<int(const char* path, const QueryJob* job)>;

// The question a valuation document asks before it is closed with changes.
inline constexpr char kQuerySaveQuestion[] = "Do you want to save the current portfolio?";

class CValuationDoc : public CDoc {
public:
    // Saves under the default file name the output settings give, through SaveAs; true when
    // the document was saved. The base saves to the document's path (asking when it has none).
    bool DoFileSave() override;

    // ReportExportFn for the document's reports. The base writes nothing and answers -202.
    virtual int ExportReportExcel(const char* path, const QueryJob* job);

    // A ReportExportFn bound to this document (for the preview's export callback).
    ReportExportFn ExportCallback();

protected:
    // The QuerySave of a valuation document: 0 (save first) only after the user agreed to
    // kQuerySaveQuestion, which is asked only when differs (the content differs from an empty
    // new one); non-zero to go on without saving.
    [[nodiscard]] static StatusCode AskQuerySave(bool differs);
};

class CValuationView {
public:
    virtual ~CValuationView() = default;
    // The print command (57607): prints the view's pages when it holds some, else lays out the
    // form's holdings and opens them in the print preview.
    virtual void OnFilePrint() = 0;
};
