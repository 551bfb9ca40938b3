// qmk_import_bench: a Cusip/Shares file of 1,000 and 10,000 lines imported into a new portfolio
// (Google Benchmark). Built with the project, run by hand like qmk_bench:
//     cmake -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMK_TESTS=OFF
//     cmake --build build-bench --target qmk_import_bench
//     build-bench/bench/qmk_import_bench
//
//   CusipShares   Port_Import of the file: every line an 8-character CUSIP base (the check digit
//                 added and validated) and a grouped shares number in quotes, then the shares
//                 made numbers; the goal is 10,000 lines well under 0.2 s
//   FixedColumns/<format>
//                 Import_ReadFile of 10,000 holding lines of each reader that takes its lot
//                 by character positions (Custom (Fixed), FSS, Key Trust, M & I, NCS11, PNC,
//                 SEI Assets, SEI Holdings, SunGard Global Plus); the goal is under 0.2 s each
//   ListColumns/<format>
//                 the same for the fixed-column lists of the trust and bank systems and the
//                 older programs (Trust/Rite, Trustware 11/98a and 11/98b, U.S. Bank, NBD,
//                 Zane DOS, GEMS), each with its own cusip and shares columns
//   ScanEstates   Import_ScanFile of a Key Trust file of 10,000 and of 100,000 estates, one
//                 holding line each: the names are kept in order of first appearance beside a
//                 hashed set, so the 100,000-estate scan takes at most 20 times the 10,000-estate
//                 scan (a search of the names so far for each line made it about 100 times)
// Everything goes to a temporary folder that stands in for HOME and the XDG folders.
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_home.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "reports/import_file.h"
#include "reports/port_exchange.h"

namespace {

namespace fs = std::filesystem;

fs::path g_folder;

// The file of that many lines, written once per size.
std::string CusipSharesFile(int lines) {
    const fs::path path = g_folder / ("holdings-" + std::to_string(lines) + ".csv");
    if (!fs::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        for (int n = 0; n < lines; ++n) {
            char line[64];
            std::snprintf(line, sizeof line, "%08d,\"%d,%03d.5\"\r\n", 10000000 + n * 7,
                          1 + n % 900, n % 1000);
            out << line;
        }
    }
    return path.string();
}

// One import of the file into a new portfolio as the import command runs it; false, with the
// run marked failed, when it fails or reads another number of lots.
bool ImportOnce(benchmark::State& state, const std::string& path, const char* estate, int code,
                int lots) {
    Portfolio* raw = nullptr;
    if (Port_Create(&raw) != kStatusOk) {
        state.SkipWithError("no portfolio");
        return false;
    }
    const PortfolioPtr portfolio(raw);
    ReportType type = kReportDeath;
    if (Port_Import(portfolio.get(), &type, path.c_str(), estate, code, 0, nullptr) != kStatusOk ||
        List_Count(portfolio->lots) != lots) {
        state.SkipWithError("the import failed");
        return false;
    }
    return true;
}

void BM_CusipShares(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const std::string path = CusipSharesFile(lines);
    for (auto _ : state)
        if (!ImportOnce(state, path, nullptr, 0, lines)) return;
    state.counters["per_line"] = benchmark::Counter(
        static_cast<double>(lines),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CusipShares)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A valid CUSIP for the line number.
std::string Cusip(int n) {
    char base[16];
    std::snprintf(base, sizeof base, "%08d", (10000000 + n * 7) % 100000000);
    return std::string(base) + Cusip_CheckDigit(base);
}

// The text placed at a position counted from 1 in the line, blanks before it.
void Put(std::string* line, int position, const std::string& text) {
    const std::size_t at = static_cast<std::size_t>(position - 1);
    if (line->size() < at + text.size()) line->resize(at + text.size(), ' ');
    line->replace(at, text.size(), text);
}

// One fixed-column format: its code, its first line (or none) and its holding line n.
struct FixedFormat {
    const char* name;
    int code;
    const char* estate;  // null: the file's title
    const char* first;
    std::string (*line)(int n);
};

const FixedFormat kFixedFormats[] = {
    {"CustomFixed", 1, nullptr, nullptr,
     [](int n) { return Cusip(n) + "   " + std::to_string(100 + n % 900) + "00"; }},
    {"Fss", 6, nullptr, "12/31/2023 Estate of Bench",
     [](int n) { return Cusip(n) + " " + std::to_string(1 + n % 900) + ".25"; }},
    {"KeyTrust", 7, "ACCT0001", nullptr,
     [](int n) {
         std::string line = "ACCT0001";
         Put(&line, 12, "ESTATE OF BENCH");
         Put(&line, 38, "123123");
         Put(&line, 46, Cusip(n));
         Put(&line, 59, std::to_string(1 + n % 900));
         return line;
     }},
    {"MAndI", 8, nullptr, nullptr,
     [](int n) {
         std::string line = "M&I HOLDINGS";
         char shares[16];
         std::snprintf(shares, sizeof shares, "%014d", 1000 + n);
         Put(&line, 140, Cusip(n));
         Put(&line, 149, shares);
         return line;
     }},
    {"Ncs11", 10, nullptr, "ACCOUNT ESTATE OF BENCH",
     [](int n) {
         std::string line = Cusip(n);
         Put(&line, 11, "SECURITY NAME");
         Put(&line, 51, "1," + std::to_string(100 + n % 900));
         return line;
     }},
    {"Pnc", 12, nullptr, nullptr, [](int n) { return "01" + Cusip(n) + "12/31/2023"; }},
    {"SeiAssets", 13, nullptr, "HOLDINGS AS OF 12/31/2023",
     [](int n) { return Cusip(n) + " " + std::to_string(1 + n % 900) + ".5"; }},
    {"SeiHoldings", 14, nullptr, nullptr,
     [](int n) {
         // A holding takes two lines: the identifier, then its shares.
         return n % 2 ? "          " + std::to_string(1 + n % 900) : Cusip(n) + " NAME";
     }},
    {"SunGardGlobalPlus", 16, nullptr, "HOLDINGS AS OF 12/31/2023",
     [](int n) {
         std::string line = std::to_string(1 + n % 900) + ",000.5";
         line.insert(0, 21 - line.size(), ' ');
         Put(&line, 25, "SECURITY NAME");
         Put(&line, 65, Cusip(n));
         return line;
     }},
};

// The file of that many holding lines, written once.
std::string FixedFile(const FixedFormat& format, int lines) {
    const fs::path path = g_folder / (std::string(format.name) + ".txt");
    if (!fs::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        if (format.first) out << format.first << "\r\n";
        for (int n = 0; n < lines; ++n) out << format.line(n) << "\r\n";
    }
    return path.string();
}

void BM_FixedColumns(benchmark::State& state, const FixedFormat& format) {
    constexpr int kLines = 10000;
    const std::string path = FixedFile(format, kLines);
    // SEI Holdings takes two lines a lot.
    const int lots = format.code == 14 ? kLines / 2 : kLines;
    for (auto _ : state)
        if (!ImportOnce(state, path, format.estate, format.code, lots)) return;
}

const bool kFixedRegistered = [] {
    for (const FixedFormat& format : kFixedFormats)
        benchmark::RegisterBenchmark((std::string("FixedColumns/") + format.name).c_str(),
                                     BM_FixedColumns, format)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

// One fixed-column list: its code, its first line (or none), its holding line n, how many lines
// a holding takes, and its fixed cusip and shares columns (from 1).
struct ListFormat {
    const char* name;
    int code;
    const char* estate;  // null: the file's title
    const char* first;
    std::string (*line)(int n);
    int lines_per_lot;
    const char* cusip_column;
    const char* shares_column;
};

std::string Shares(int n) {
    return std::to_string(1 + n % 900) + ".5";
}

const ListFormat kListFormats[] = {
    {"TrustRite", 18, nullptr, "HDR0001  ESTATE OF BENCH",
     [](int n) { return Cusip(n) + " " + Shares(n); }, 1, "1", "11"},
    {"Trustware98a", 19, nullptr, "ACCOUNT 0001-BENCH",
     [](int n) {
         // A holding takes two lines: the identifier, then its shares in 56-71.
         std::string line = n % 2 ? std::string() : Cusip(n) + " SECURITY NAME";
         if (n % 2) Put(&line, 56, "1," + std::to_string(100 + n % 900));
         return line;
     },
     2, "1", "11"},
    {"Trustware98b", 20, nullptr, "1E1231202312312023ESTATE OF BENCH",
     [](int n) { return "2" + Cusip(n) + Shares(n); }, 1, "1", "11"},
    {"UsBank", 21, "ESTATE OF BENCH", nullptr,
     [](int n) {
         std::string line = "0001 ESTATE OF BENCH";
         Put(&line, 42, "12312023");
         Put(&line, 51, Cusip(n));
         Put(&line, 61, Shares(n));
         return line;
     },
     1, "51", "61"},
    {"Nbd", -3, "ESTATE OF BENCH", nullptr,
     [](int n) {
         std::string line = "000000001";
         Put(&line, 12, "ESTATE OF BENCH");
         Put(&line, 45, Cusip(n));
         Put(&line, 55, Shares(n));
         return line;
     },
     1, "45", "55"},
    {"ZaneDos", -4, nullptr, "12/31/2023 ESTATE OF BENCH",
     [](int n) { return Cusip(n).substr(0, 8) + "  " + Shares(n); }, 1, "1", "11"},
    {"Gems", 101, nullptr, "12/31/2023 gems ESTATE OF BENCH",
     [](int n) { return Cusip(n) + " " + Shares(n); }, 1, "1", "11"},
};

void BM_ListColumns(benchmark::State& state, const ListFormat& format) {
    constexpr int kLines = 10000;
    const FixedFormat file{format.name, format.code, format.estate, format.first, format.line};
    const std::string path = FixedFile(file, kLines);
    (void)Setting_SetString("Import", "Fixed Cusip Column", format.cusip_column);
    (void)Setting_SetString("Import", "Fixed Shares Column", format.shares_column);
    for (auto _ : state)
        if (!ImportOnce(state, path, format.estate, format.code, kLines / format.lines_per_lot))
            break;
    // The other benchmarks read the columns of the defaults.
    (void)Setting_SetString("Import", "Fixed Cusip Column", "1");
    (void)Setting_SetString("Import", "Fixed Shares Column", "11");
}

// A Key Trust file of that many estates (account in columns 1-8), one holding line each.
std::string EstatesFile(int estates) {
    const fs::path path = g_folder / ("estates-" + std::to_string(estates) + ".txt");
    if (!fs::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        for (int n = 0; n < estates; ++n) {
            char account[16];
            std::snprintf(account, sizeof account, "K%07d", n);
            std::string line;
            Put(&line, 1, account);
            Put(&line, 12, "ESTATE OF SOMEONE");
            Put(&line, 38, "033124");
            Put(&line, 46, Cusip(n));
            Put(&line, 59, "100");
            out << line << "\r\n";
        }
    }
    return path.string();
}

void BM_ScanEstates(benchmark::State& state) {
    const int estates = static_cast<int>(state.range(0));
    const std::string path = EstatesFile(estates);
    for (auto _ : state) {
        List* names = nullptr;
        if (Import_ScanFile(path.c_str(), 7, &names) != kStatusOk || List_Count(names) != estates) {
            List_Free(&names);
            state.SkipWithError("the scan failed");
            return;
        }
        List_Free(&names);
    }
    state.counters["per_estate"] = benchmark::Counter(
        static_cast<double>(estates),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScanEstates)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

const bool kListRegistered = [] {
    for (const ListFormat& format : kListFormats)
        benchmark::RegisterBenchmark((std::string("ListColumns/") + format.name).c_str(),
                                     BM_ListColumns, format)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

// The estate program's defaults with room for the largest file, portfolios in the temporary
// folder.
bool InstallSettings() {
    const auto flavor = Defaults_ProgramFlavor(0);
    bool ok = Setting_Create() == 1 && flavor && Defaults_InstallFlavor(*flavor, "", "") == 0;
    ok = ok && Appl_SetIdentity(kApplEstate, "Tolvane", "Tolvane", "1.0", "1.0", "", "qmk.hlp",
                                "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr) == kStatusOk;
    ok = ok && Setting_SetString("Input", "Portfolio Maximum", "10000") == 1;
    ok = ok && Setting_SetString("File", "Path", g_folder.c_str()) == 1;
    // The fixed-column formats' layout: cusip in columns 1-9, shares in 11-26 (two implied
    // decimals for Custom (Fixed)).
    ok = ok && Setting_SetString("Import", "Fixed Cusip Length", "9") == 1;
    ok = ok && Setting_SetString("Import", "Fixed Shares Decimal", "2") == 1;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    g_folder = Bench_UseTemporaryHome();
    if (g_folder.empty()) {
        std::fprintf(stderr, "qmk_import_bench: no temporary folder\n");
        return 1;
    }
    const int status =
        Bench_Run(argc, argv, "qmk_import_bench", "the settings", &InstallSettings, g_folder);
    Setting_FreeAll();
    return status;
}
