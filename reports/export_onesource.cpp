// The ONESOURCE column layout (export type 102, the WZANE vendor exchange): a header record, one
// record per lot and a footer, their fields named by the layout file beside the output
// (reports/zane_layout.h), every field quoted and separated by commas.
#include <strings.h>

#include <string>

#include "engine/portfolio.h"
#include "reports/export_writers.h"
#include "reports/zane_layout.h"

namespace {

bool Is(const char* field, const char* name) {
    return strcasecmp(field, name) == 0;
}

std::string Quoted(const std::string& text) {
    return '"' + Export_DoubleQuotes(text.c_str()) + '"';
}

// Writes the fields of a list separated by commas; a name write leaves empty is still
// separated.
template <class Write>
void Record(std::string* out, char** fields, const Write& write) {
    for (char** field = fields; field && *field; ++field) {
        if (field != fields) *out += ',';
        *out += write(*field);
    }
    *out += kExportEol;
}

}  // namespace

StatusCode Export_WriteOnesource(const ExportTextJob& job, std::string* out) {
    char letter = 'D';
    if (job.report_type == kReportAlternate) letter = 'A';
    if (job.report_type == kReportAppraisal) letter = 'C';
    const ExportWalk walk = Export_WalkOf(job, "Zane.Windows", true);
    ZaneLayout layout;
    const StatusCode loaded = Zane_LoadLayout(job.path, "OUTPUT", &layout);
    if (loaded != kStatusOk) return loaded;
    const Portfolio& p = *job.portfolio;
    const bool alternate = letter == 'A';
    const std::string date1 = Export_Date(walk.date1, kDateMmDdYyyy);
    const std::string date2 = Export_Date(walk.date2, kDateMmDdYyyy);
    Record(out, layout.header_fields.get(), [&](const char* field) -> std::string {
        if (Is(field, "HEADER")) return Quoted(layout.header);
        if (Is(field, "CLIENTID")) return Quoted(Export_FileTitle(p.path));
        if (Is(field, "PORTFOLIOID")) return Quoted(p.name);
        if (Is(field, "TYPE")) return Quoted(std::string(1, letter));
        if (Is(field, "DATE1")) return Quoted(alternate ? std::string() : date1);
        if (Is(field, "DATE2")) return Quoted(alternate ? date2 : std::string());
        if (Is(field, "VALFLD")) return Quoted("I");
        return std::string();
    });
    const StatusCode status = Export_WalkRows(job.portfolio, walk, [&](const ExportRow& r) {
        const CalcContext& c = r.c;
        const double unit = letter == 'C' ? c.close_price : c.mean + c.mean_adjustment;
        Record(out, layout.record_fields.get(), [&](const char* field) -> std::string {
            if (Is(field, "CUSIP")) return Quoted(c.identifier);
            if (Is(field, "UNIT")) return Quoted(Export_Num(11, unit));
            if (Is(field, "VALUE")) return Quoted(Export_Num(15, c.value));
            if (Is(field, "ACCRUAL")) return Quoted(Export_Num(15, c.accrual));
            if (Is(field, "UKEY")) return Quoted(c.lot_description);
            return std::string();
        });
        return kStatusOk;
    });
    if (status != kStatusOk) return status;
    Export_Printf(out, "%s%s", Quoted(layout.footer).c_str(), kExportEol);
    return kStatusOk;
}
