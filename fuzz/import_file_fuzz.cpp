// Import_ScanFile and Import_ReadFile on arbitrary files, the first byte choosing the import
// code (its remainder by the number of codes) and the custom formats' header and delimiter (the
// quotient). Neither crashes; every scanned name is non-empty, every lot read is numbered in file
// order with shares that are a non-zero number, and the portfolio path stays in its folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "reports/exchange_types.h"
#include "reports/import_file.h"

namespace {

std::string TempPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + std::to_string(getpid());
}

void Check(bool ok) {
    if (!ok) std::abort();
}

// Every code of the import table and one outside it.
constexpr int kCodes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,  15,  16,
                          17, 18, 19, 20, 21, 22, 23, -1, -2, -3, -4, -5, 101, 102, 103, 104, 99};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Setting_Create();
    Setting_SetString("Input", "Portfolio Maximum", "10000");
    const std::string folder = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    Setting_SetString("File", "Path", folder.c_str());
    const int code = kCodes[data[0] % std::size(kCodes)];
    // The option page's layout with two implied decimals, so the column and field readers read.
    const std::size_t variant = data[0] / std::size(kCodes);
    Setting_SetString("Import", "Header", Import_GetHeaderNames()[variant % 5]);
    Setting_SetString("Import", "Field Delimiter", Import_GetDelimiterNames()[variant % 4]);
    Setting_SetString("Import", "Fixed Cusip Column", "1");
    Setting_SetString("Import", "Fixed Cusip Length", "9");
    Setting_SetString("Import", "Fixed Shares Column", "11");
    Setting_SetString("Import", "Fixed Shares Length", "16");
    Setting_SetString("Import", "Fixed Shares Decimal", "2");
    Setting_SetString("Import", "Field Cusip", "1");
    Setting_SetString("Import", "Field Shares", "2");
    const std::string in = TempPath("import_in");
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    List* names = nullptr;
    if (Import_ScanFile(in.c_str(), code, &names) == kStatusOk) {
        for (const char* name : List_Items<const char>(names)) Check(*name != '\0');
        List_Free(&names);
    } else {
        Check(names == nullptr);
    }
    Portfolio* p = nullptr;
    Check(Port_Create(&p) == kStatusOk);
    ReportType type = kReportDeath;
    (void)Import_ReadFile(in.c_str(), "ESTATE", code, nullptr, p, &type);
    if (p->path[0] != '\0') Check(Path_IsInside(folder.c_str(), p->path) == 1);
    int number = 0;
    for (const PortLot* lot : List_Items<const PortLot>(p->lots)) {
        Check(lot->number == ++number);
        Check(std::strtod(lot->death.shares, nullptr) != 0);
    }
    (void)Port_Destroy(&p);
    std::remove(in.c_str());
    return 0;
}
