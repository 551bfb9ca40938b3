// The Excel (CSV) layout (export type 3): every row of a lot as lines of the report's templates,
// each line led by the lot number. Spreadsheets read the file: a text cell that a spreadsheet
// would take for a formula gets a leading "'", numbers stay as they are.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/report_types.h"
#include "foundation/status.h"
#include "reports/export_writers.h"

namespace {

constexpr const char* kTemplates[] = {
    R"~("{Shares}","{%s |Name}({%s|Cusip})")~",
    R"~("","{Desc.Sec}")~",
    R"~("","{Desc.Lot}")~",
    R"~("","{Desc.Inv}")~",
    R"~("","{Desc.Act}")~",
    R"~("","Acquired on {Acq}")~",
    R"~("","{Source}")~",
    R"~("","{DTD: %s |Bond.Issue}{Mat: %s |Bond.Maturity}{%s%% |Bond.Rate}")~",
    R"~("","{Mat: %s |Mbs.Maturity}{%s%% |Mbs.Rate}{Fact: %s|Mbs.Factor}")~",
    R"~("","{Last.Date}",{Last.High:+},{Last.Low:+},"{Last.Type}")~",
    R"~("","{Next.Date}",{Next.High:+},{Next.Low:+},"{Next.Type}")~",
    R"~("","","","","",{Mean.Mean},"","",{Price.Val})~",
    R"~("","{Close.Date}",{Close.Close})~",
    R"~("","Indicated Income: {Income.Income}")~",
    R"~("","Accrual: {Price.Acc.Date} through {Date.Acc:-}:","","","","",{Price.Acc.Acc})~",
    R"~("","Int: {Bond.Coupon} to {Date.Acc:-}:","","","","",{Bond.Acc})~",
    R"~("","{Divi.Adj.Text:-}: {Divi.Adj.Divi} Ex: {Divi.Adj.Ex} Rec: {Divi.Adj.Rec} Pay: {Divi.Adj.Pay}","","","",{%s|Divi.Adj.Adj})~",
    R"~("","","","","",{Mean.Adj})~",
    R"~("","{Acc.Text}:","","","","",{Acc.Acc})~",
    R"~("","{Divi.Acc.Text:-}: {Divi.Acc.Divi} Ex: {Divi.Acc.Ex} Rec: {Divi.Acc.Rec} Pay: {Divi.Acc.Pay}","","","","",{Divi.Acc.Acc})~",
    R"~("","{Divi.Val.Text:-}: {Divi.Val.Divi} Ex: {Divi.Val.Ex} Rec: {Divi.Val.Rec} Pay: {Divi.Val.Pay}","","","","","",{Divi.Val.Val})~",
    R"~("","Int: {Mbs.Now.Date} to {Date.Acc:-}","","","","",{Mbs.Now.Acc})~",
    R"~("","Int: {Mbs.Acc.Date.Start} to {Mbs.Acc.Date.Finish}, payable {Mbs.Acc.Pay}","","","","",{Mbs.Acc.Acc})~",
    R"~("","Prin: {Mbs.Val.Date.Start} to {Mbs.Val.Date.Finish}, payable {Mbs.Val.Pay}","","","","","",{Mbs.Val.Val})~",
    R"~("","Prin adjustment, {Mbs.Adj.Acc.Date} through {Mbs.Adj.Val.Date}","","","","","",{Mbs.Adj.Val})~",
    R"~("","Prin adjustment, {Uit.Adj.Acc.Date} through {Uit.Adj.Val.Date}","","","","","",{Uit.Adj.Val})~",
    R"~("","Prices for {Last.Date:-} adjusted for dividend(s): {Last.Adj}")~",
    R"~("","Prices for {Next.Date:-} adjusted for dividend(s): {Next.Adj}")~",
    R"~("","Principal adjusted for {Nation.Name:-} exchange rate of {Nation.Val.Rate}")~",
    R"~("","Accruals adjusted for {Nation.Name:-} exchange rate of {Nation.Acc.Rate}")~",
    R"~("","{Price.Info}")~",
    R"~("","{Bond.Comment}")~",
    R"~("","{Bond.Info}")~",
    R"~("","{Bond.Status}")~",
    R"~("","{Mbs.Info}")~",
    R"~("","{Last.Info}")~",
    R"~("","{Divi.Info}")~",
    R"~("","{Split}")~",
    R"~("","Mean is {Mean.Acc} accrual, {Mean.Val} principal")~",
    R"~("","{Note}")~",
};

// A text a spreadsheet would start a formula with: "=", "+", "@", a tab, a carriage return, or
// a "-" that does not begin a number.
bool LooksLikeFormula(const std::string& text) {
    if (text.empty()) return false;
    const char c = text[0];
    if (c == '=' || c == '+' || c == '@' || c == '\t' || c == '\r') return true;
    return c == '-' && !(text.size() > 1 && std::isdigit(static_cast<unsigned char>(text[1])));
}

struct Cell {
    std::string text;
    bool quoted;
};

// The cells of a line whose quoted cells have their quotes doubled; false when it is not such
// a line.
bool SplitCells(const std::string& line, std::vector<Cell>* cells) {
    size_t at = 0;
    for (;;) {
        Cell cell{std::string(), false};
        if (at < line.size() && line[at] == '"') {
            cell.quoted = true;
            ++at;
            for (;;) {
                if (at >= line.size()) return false;
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        cell.text += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                cell.text += line[at++];
            }
        } else {
            while (at < line.size() && line[at] != ',') cell.text += line[at++];
        }
        cells->push_back(std::move(cell));
        if (at == line.size()) return true;
        if (line[at] != ',') return false;
        ++at;
    }
}

// The line with every text cell that looks like a formula led by "'".
std::string Guarded(const std::string& line) {
    std::vector<Cell> cells;
    if (!SplitCells(line, &cells)) return line;
    bool any = false;
    for (const Cell& cell : cells) any = any || (cell.quoted && LooksLikeFormula(cell.text));
    if (!any) return line;
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += ',';
        const Cell& cell = cells[i];
        if (!cell.quoted) {
            out += cell.text;
            continue;
        }
        const std::string text = LooksLikeFormula(cell.text) ? "'" + cell.text : cell.text;
        out += '"' + Export_DoubleQuotes(text.c_str()) + '"';
    }
    return out;
}

}  // namespace

StatusCode Export_WriteCsv(const ExportTextJob& job, std::string* out) {
    // The row builder makes rows of the valuation types only: any other type would give an
    // empty file.
    if (job.report_type < kReportDeath || job.report_type > kReportDeathClose) {
        const char* title = Report_GetTitle(job.report_type);
        const bool named = title && title[std::strspn(title, " ")] != '\0';
        Status_SetMessage("Excel (CSV) cannot write the report type %d%s%s%s: it has no rows",
                          static_cast<int>(job.report_type), named ? " (" : "", named ? title : "",
                          named ? ")" : "");
        return kStatusBadArgument;
    }
    const ExportWalk walk = Export_WalkOf(job, "Lotus", false);
    return Export_WalkRows(job.portfolio, walk, [&](const ExportRow& r) {
        FieldRow storage;
        const FieldRow& row = Export_QuoteRow(r.row, false, &storage);
        const int lines = Export_RowLines(row);
        const std::string number = r.number > 0 ? std::to_string(r.number) : std::string();
        for (const char* templ : kTemplates) {
            for (int line = 0; line < lines; ++line) {
                const auto text = Field_Expand(row, templ, line, nullptr, nullptr);
                if (!text) continue;
                Export_Printf(out, "\"%s\",%s%s", number.c_str(), Guarded(*text).c_str(),
                              kExportEol);
            }
        }
        return kStatusOk;
    });
}
