/*
 * Gives valuation documents their default saving, report export and closing question.
 */
#include "framework/app_hooks.h"

#include "framework/interaction.h"

bool CValuationDoc::DoFileSave() {
    return SaveAs(GetPathName().c_str(), GetPathName().empty() ? 1 : 0, 1);
}

int CValuationDoc::ExportReportExcel(const char*, const QueryJob*) {
    return kStatusBadArgument;
}

ReportExportFn CValuationDoc::ExportCallback() {
    // The lambda keeps a plain pointer to this document, so it must not outlive it; the virtual
    // call reaches a derived export.
    return [this](const char* path, const QueryJob* job) { return ExportReportExcel(path, job); };
}

StatusCode CValuationDoc::AskQuerySave(bool differs) {
    if (!differs) return kStatusUserAbort;
    CInteraction box;
    return Interaction_IsYes(box.Question("%s", kQuerySaveQuestion)) ? kStatusOk : kStatusUserAbort;
}
