/*
 * Wraps each long command in a lambda, passes it to Thread_RunOnWorker and returns the status that
 * comes back. The lambdas copy pointers, not the objects or texts behind them. Whatever the caller
 * passes must therefore stay valid, and be left alone by other threads, until the runner returns.
 */
#include "reports/runners.h"

#include "engine/query_run.h"
#include "reports/port_exchange.h"
#include "reports/report_pages.h"
#include "reports/vendor_exchange.h"

StatusCode Thread_RunReport(List** pages, QueryJob* job) {
    return Thread_RunOnWorker([=] { return Report_Generate(pages, job); });
}

StatusCode Thread_RunExport(Portfolio* portfolio, int export_type, ReportType report_type,
                            const char* extra, const char* path, const char* method, char* skipped,
                            int skipped_size) {
    // The worker writes through skipped, so the buffer must really have skipped_size characters.
    return Thread_RunOnWorker([=] {
        return Port_Export(portfolio, export_type, report_type, extra, path, method, skipped,
                           skipped_size);
    });
}

StatusCode Thread_RunImport(Portfolio* portfolio, ReportType* report_type, const char* path,
                            const char* name, int import_type, int usage_flag, const char* method,
                            ImportCounts* counts) {
    // report_type and counts are handed on as pointers; a null counts, the declared default,
    // reaches Port_Import as null.
    return Thread_RunOnWorker([=] {
        return Port_Import(portfolio, report_type, path, name, import_type, usage_flag, method,
                           counts);
    });
}

StatusCode Thread_RunVendorExport(Portfolio* portfolio, int code, const char* output_path,
                                  const char* default_folder, ReportType report_type,
                                  const char* extra) {
    return Thread_RunOnWorker([=] {
        // Null paths are replaced here, on the worker; extra goes through as it came, null
        // included.
        return Vendor_Export(portfolio, code, output_path ? output_path : "",
                             default_folder ? default_folder : "", report_type, extra);
    });
}

StatusCode Thread_RunVendorImport(Portfolio** portfolio, int code, const char* input_path,
                                  const char* default_folder, ReportType* report_type,
                                  DateSerial date, std::string* note) {
    return Thread_RunOnWorker([=] {
        // The new portfolio, the report type and the note come back through the caller's own
        // pointers.
        return Vendor_Import(portfolio, code, input_path ? input_path : "",
                             default_folder ? default_folder : "", report_type, date, note);
    });
}
