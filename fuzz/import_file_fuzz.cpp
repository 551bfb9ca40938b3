// Import_ScanFile and Import_ReadFile on arbitrary files, the first byte choosing the import
// code. Neither crashes; every scanned name is non-empty, and every lot read is numbered in file
// order with shares that are a non-zero number.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/settings.h"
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
    Setting_SetString("File", "Path", std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    const int code = kCodes[data[0] % std::size(kCodes)];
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
    int number = 0;
    for (const PortLot* lot : List_Items<const PortLot>(p->lots)) {
        Check(lot->number == ++number);
        Check(std::strtod(lot->death.shares, nullptr) != 0);
    }
    (void)Port_Destroy(&p);
    std::remove(in.c_str());
    return 0;
}
