// The text writers behind Export_WriteText (reports/export_text.h), one per layout. Each checks
// nothing the dispatcher checked (the report type is one it accepts, the arguments are set),
// appends its records to out and returns 0 or the walk's status.
#pragma once

#include <string>

#include "foundation/status.h"
#include "reports/export_rows.h"
#include "reports/export_text.h"

StatusCode Export_WriteIdentifiers(const ExportTextJob& job, std::string* out);  // 1
StatusCode Export_WriteProbate(const ExportTextJob& job, std::string* out);      // 0 2 7 12 15
StatusCode Export_WriteCsv(const ExportTextJob& job, std::string* out);          // 3
StatusCode Export_WriteFaster(const ExportTextJob& job, std::string* out);       // 6
StatusCode Export_WriteGems(const ExportTextJob& job, bool epscom, std::string* out);  // 8 103
StatusCode Export_WriteMarketValue(const ExportTextJob& job, std::string* out);        // 9
StatusCode Export_WriteMerrillLynch(const ExportTextJob& job, std::string* out);       // 10
StatusCode Export_WriteNcas(const ExportTextJob& job, std::string* out);               // 11
StatusCode Export_WritePnc(const ExportTextJob& job, std::string* out);                // 13
StatusCode Export_WritePncAccrual(const ExportTextJob& job, std::string* out);         // 14
StatusCode Export_WriteTedec(const ExportTextJob& job, std::string* out);              // 16
StatusCode Export_WriteTrustware(const ExportTextJob& job, std::string* out);          // 17
StatusCode Export_WriteLackner(const ExportTextJob& job, std::string* out);            // 100
StatusCode Export_WriteOnesource(const ExportTextJob& job, std::string* out);          // 102

// The walk of a job: the report's dates (Report_GetDates), the section and the row kind.
ExportWalk Export_WalkOf(const ExportTextJob& job, const char* section, bool whole_lots);
