// qmk_export_bench: the workbook, text and XML exports of an evaluated portfolio of 1,000 and
// 10,000 lots
// (Google Benchmark). Built with the project, run by hand like qmk_bench:
//     cmake -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMK_TESTS=OFF
//     cmake --build build-bench --target qmk_export_bench
//     build-bench/bench/qmk_export_bench
//
//   WorkbookFull    Export_WriteXlsx, full layout (type 4), of the Date of Death report
//   WorkbookSimple  the same in the simple layout (type 5)
//   Text/T          Export_WriteText of text export type T, Date of Death report, into memory;
//                   the goal is under 1 s at 10,000 lots for every type
//   XmlReport/C     Export_WriteXmlReport with prices converted (C 1, type 18) or not (type 19)
//   XlsxAlone       libxlsxwriter alone writing as many cells of the same shape as the full
//                   layout of the generated portfolio (per lot 6.7 texts and 5.0 numbers on 4.7
//                   rows and an empty one: the number, shares and name, two description lines, a
//                   quote line with date, high, low, kind and value, in 9 of 10 lots a mean, in 7
//                   of 10 a dividend line, in 1 of 10 an adjusted mean), then its sheet inflated
//                   and deflated once as the workbook's number pass does: the reference; the
//                   goal is the full workbook within twice its time (the ratio is printed after
//                   the report; WorkbookFull's counters numbers_per_lot and texts_per_lot give
//                   the cells the reference must match)
// Everything goes to a temporary folder that stands in for HOME and the XDG folders.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <unzip.h>
#include <xlsxwriter.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench/bench_home.h"
#include "bench/portfolio_gen.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "engine/query_job.h"
#include "engine/query_run.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "reports/export_text.h"
#include "reports/export_xlsx.h"
#include "reports/export_xml.h"
#include "reports/report_gate.h"
#include "reports/xlsx_numbers.h"

namespace {

namespace fs = std::filesystem;

fs::path g_folder;
std::map<int, PortfolioPtr> g_portfolios;  // by lot count

// An evaluated generated portfolio of that many lots, made once per size; null on failure.
Portfolio* Evaluated(int lots) {
    auto found = g_portfolios.find(lots);
    if (found != g_portfolios.end()) return found->second.get();
    Portfolio* raw = nullptr;
    PortfolioPtr p;
    if (Port_Create(&raw) == kStatusOk) p.reset(raw);
    bool ok = p && Bench_FillPortfolio(p.get(), lots) == kStatusOk;
    if (ok) {
        const std::string path = (g_folder / ("estate-" + std::to_string(lots) + ".qmk")).string();
        Str_Copy(p->path, path.c_str(), sizeof p->path);
        QueryJob job{};
        ok = Report_Prepare(&job, kReportDeath, 0, 0, p.get(), 1) == kStatusOk;
        QueryEstimate estimate = 0;
        ok = ok && Thread_RunQuery(&job, &estimate) == kStatusOk;
        ok = ok && Thread_RunQuery(&job, nullptr) == kStatusOk;
        (void)Query_FreeJob(&job);
    }
    if (!ok) p.reset();
    return g_portfolios.emplace(lots, std::move(p)).first->second.get();
}

void SetPerLot(benchmark::State& state) {
    state.counters["per_lot"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The sheet's cells of the workbook at path: numbers and texts (shared strings).
struct CellCount {
    int numbers = 0;
    int texts = 0;
};
CellCount CountCells(const std::string& path) {
    CellCount count;
    unzFile in = unzOpen64(path.c_str());
    if (!in) return count;
    std::string xml;
    if (unzLocateFile(in, "xl/worksheets/sheet1.xml", 1) == UNZ_OK &&
        unzOpenCurrentFile(in) == UNZ_OK) {
        char buffer[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(in, buffer, sizeof buffer)) > 0) xml.append(buffer, n);
        (void)unzCloseCurrentFile(in);
    }
    unzClose(in);
    for (std::size_t at = xml.find("<c "); at != std::string::npos; at = xml.find("<c ", at + 3)) {
        const std::size_t head_end = xml.find('>', at);
        if (head_end == std::string::npos || xml[head_end - 1] == '/') continue;
        const std::string head = xml.substr(at, head_end - at);
        if (head.find(" t=\"s\"") != std::string::npos) {
            ++count.texts;
        } else if (head.find(" t=\"") == std::string::npos) {
            ++count.numbers;
        }
    }
    return count;
}

template <int Full>
void BM_Workbook(benchmark::State& state) {
    const int lots = static_cast<int>(state.range(0));
    Portfolio* p = Evaluated(lots);
    if (!p) {
        state.SkipWithError("no evaluated portfolio");
        return;
    }
    const std::string path = (g_folder / "book.xlsx").string();
    for (auto _ : state) {
        if (Export_WriteXlsx(path.c_str(), p, kReportDeath, Full) != kStatusOk) {
            state.SkipWithError("export failed");
            break;
        }
    }
    SetPerLot(state);
    // What the reference must write to be of the same size.
    const CellCount cells = CountCells(path);
    state.counters["numbers_per_lot"] = static_cast<double>(cells.numbers) / lots;
    state.counters["texts_per_lot"] = static_cast<double>(cells.texts) / lots;
}

template <int Type>
void BM_Text(benchmark::State& state) {
    Portfolio* p = Evaluated(static_cast<int>(state.range(0)));
    if (!p) {
        state.SkipWithError("no evaluated portfolio");
        return;
    }
    const std::string path = (g_folder / "out.txt").string();
    const ExportTextJob job{p, kReportDeath, path.c_str(), "B", nullptr, 0};
    for (auto _ : state) {
        std::string text;
        if (Export_WriteText(Type, job, &text) != kStatusOk) {
            state.SkipWithError("export failed");
            break;
        }
        benchmark::DoNotOptimize(text.data());
    }
    SetPerLot(state);
}

template <int Convert>
void BM_XmlReport(benchmark::State& state) {
    Portfolio* p = Evaluated(static_cast<int>(state.range(0)));
    if (!p) {
        state.SkipWithError("no evaluated portfolio");
        return;
    }
    for (auto _ : state) {
        std::string text;
        if (Export_WriteXmlReport(&text, p, kReportDeath, "1.2", Convert) != kStatusOk) {
            state.SkipWithError("export failed");
            break;
        }
        benchmark::DoNotOptimize(text.data());
    }
    SetPerLot(state);
}

void BM_XlsxAlone(benchmark::State& state) {
    const int lots = static_cast<int>(state.range(0));
    const std::string path = (g_folder / "alone.xlsx").string();
    for (auto _ : state) {
        lxw_workbook* book = workbook_new(path.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        lxw_format* right = workbook_add_format(book);
        format_set_align(right, LXW_ALIGN_RIGHT);
        lxw_format* price = workbook_add_format(book);
        format_set_num_format(price, "0.00000");
        lxw_format* amount = workbook_add_format(book);
        format_set_num_format(amount, "#,##0.00");
        lxw_row_t row = 10;
        for (int lot = 1; lot <= lots; ++lot) {
            const std::string number = std::to_string(lot) + ")";
            const std::string name = "SECURITY NUMBER " + std::to_string(lot) + " (123456789)";
            const std::string acquired =
                "Acquired on 01/" + std::to_string(10 + lot % 20) + "/2023";
            worksheet_write_string(sheet, row, 0, number.c_str(), right);
            worksheet_write_number(sheet, row, 1, 100 + lot, right);
            worksheet_write_string(sheet, row, 2, name.c_str(), nullptr);
            worksheet_write_string(sheet, ++row, 2, "Cloud City Stock Market", nullptr);
            worksheet_write_string(sheet, ++row, 2, acquired.c_str(), nullptr);
            ++row;
            worksheet_write_string(sheet, row, 2, "03/15/2024", nullptr);
            worksheet_write_number(sheet, row, 3, 101.25 + lot, price);
            worksheet_write_number(sheet, row, 4, 99.75 + lot, price);
            worksheet_write_string(sheet, row, 5, "H/L", nullptr);
            worksheet_write_number(sheet, row, 8, 10050.0 + lot, amount);
            if (lot % 10 != 0) worksheet_write_number(sheet, row, 7, 100.5 + lot, price);
            if (lot % 10 < 7) {
                worksheet_write_string(sheet, ++row, 2,
                                       "Div: 1.33 Ex: 03/13/2024 Rec: 03/16/2024 Pay: 03/18/2024",
                                       nullptr);
            }
            if (lot % 10 == 0) worksheet_write_number(sheet, row, 6, 216.5 + lot, price);
            row += 2;
        }
        // The workbook's second pass costs at least one inflate and deflate of its sheet.
        if (workbook_close(book) != LXW_NO_ERROR || !Xlsx_RewriteSheet(path, false)) {
            state.SkipWithError("workbook not written");
            break;
        }
    }
    SetPerLot(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}

BENCHMARK(BM_Workbook<1>)->Name("BM_WorkbookFull")->Apply(Sizes);
BENCHMARK(BM_Workbook<0>)->Name("BM_WorkbookSimple")->Apply(Sizes);
BENCHMARK(BM_XlsxAlone)->Apply(Sizes);
BENCHMARK(BM_Text<0>)->Name("BM_Text/ProBATE")->Apply(Sizes);
BENCHMARK(BM_Text<1>)->Name("BM_Text/CusipShares")->Apply(Sizes);
BENCHMARK(BM_Text<3>)->Name("BM_Text/ExcelCsv")->Apply(Sizes);
BENCHMARK(BM_Text<6>)->Name("BM_Text/Faster")->Apply(Sizes);
BENCHMARK(BM_Text<8>)->Name("BM_Text/Gems")->Apply(Sizes);
BENCHMARK(BM_Text<10>)->Name("BM_Text/MerrillLynch")->Apply(Sizes);
BENCHMARK(BM_Text<11>)->Name("BM_Text/Ncas")->Apply(Sizes);
BENCHMARK(BM_Text<14>)->Name("BM_Text/PncAccrual")->Apply(Sizes);
BENCHMARK(BM_Text<17>)->Name("BM_Text/Trustware")->Apply(Sizes);
BENCHMARK(BM_Text<100>)->Name("BM_Text/Lackner")->Apply(Sizes);
BENCHMARK(BM_Text<102>)->Name("BM_Text/Onesource")->Apply(Sizes);
BENCHMARK(BM_XmlReport<1>)->Name("BM_XmlReport/Converted")->Apply(Sizes);
BENCHMARK(BM_XmlReport<0>)->Name("BM_XmlReport/Foreign")->Apply(Sizes);

// The estate program's defaults, evaluated in Training Mode without reply pauses and with room
// for the largest portfolio.
bool InstallSettings() {
    const auto flavor = Defaults_ProgramFlavor(0);
    bool ok = Setting_Create() == 1 && flavor && Defaults_InstallFlavor(*flavor, "", "") == 0;
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } kChanges[] = {{"Input", "Portfolio Kind", "training"},
                    {"Input", "Portfolio Maximum", "10000"},
                    {"Training", "Reply Delay", "0"}};
    for (const auto& c : kChanges) ok = ok && Setting_SetString(c.section, c.key, c.value) == 1;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    g_folder = Bench_UseTemporaryHome();
    if (g_folder.empty()) {
        std::fprintf(stderr, "qmk_export_bench: no temporary folder\n");
        return 1;
    }
    const int status = Bench_Run(
        argc, argv, "qmk_export_bench", "the settings", &InstallSettings, g_folder,
        {{"full workbook / libxlsxwriter alone, 1,000 lots", "BM_WorkbookFull/1000/process_time",
          "BM_XlsxAlone/1000/process_time", 2.0, false},
         {"full workbook / libxlsxwriter alone, 10,000 lots", "BM_WorkbookFull/10000/process_time",
          "BM_XlsxAlone/10000/process_time", 2.0, false}});
    g_portfolios.clear();
    Setting_FreeAll();
    return status;
}
