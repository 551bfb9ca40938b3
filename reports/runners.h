// The runners of the long report commands: a report, an export, a vendor export or import runs
// on one worker thread while the user-interface thread waits (Thread_RunOnWorker,
// engine/query_run.h, with its failures of its own: -1 when no worker starts, -100 when the
// target runs out of memory). Each returns its target's result unchanged.
#pragma once

#include <string>

#include "engine/report_types.h"
#include "foundation/dates.h"
#include "foundation/status.h"

struct ImportCounts;
struct List;
struct Portfolio;
struct QueryJob;

// The report pages of the job into *pages on a worker (Report_Generate); its result.
[[nodiscard]] StatusCode Thread_RunReport(List** pages, QueryJob* job);

// Port_Export (reports/port_exchange.h) on a worker with the arguments unchanged; its result.
[[nodiscard]] StatusCode Thread_RunExport(Portfolio* portfolio, int export_type,
                                          ReportType report_type, const char* extra,
                                          const char* path, const char* method, char* skipped,
                                          int skipped_size);

// Port_Import (reports/port_exchange.h) on a worker with the arguments unchanged; its result.
[[nodiscard]] StatusCode Thread_RunImport(Portfolio* portfolio, ReportType* report_type,
                                          const char* path, const char* name, int import_type,
                                          int usage_flag, const char* method,
                                          ImportCounts* counts = nullptr);

// Vendor_Export (reports/vendor_exchange.h) on a worker; null paths count as empty; its result.
[[nodiscard]] StatusCode Thread_RunVendorExport(Portfolio* portfolio, int code,
                                                const char* output_path, const char* default_folder,
                                                ReportType report_type, const char* extra);

// Vendor_Import (reports/vendor_exchange.h) into *portfolio on a worker; null paths count as
// empty; its result.
[[nodiscard]] StatusCode Thread_RunVendorImport(Portfolio** portfolio, int code,
                                                const char* input_path, const char* default_folder,
                                                ReportType* report_type, DateSerial date,
                                                std::string* note = nullptr);
