// Port_Read on arbitrary bytes: the XML reader first, the legacy reader when the file is not
// XML. It never crashes; a file it reads saves as XML and reads back with the same fields
// (port_compare.h: lots, actions, security records with their country and currency, dates),
// and that save is the portfolio's fixed point: saved again after the read it gives the same
// bytes (legacy values the XML file cannot carry are settled when the legacy file is read).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/port_file.h"
#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "fuzz/port_compare.h"

namespace {

std::string TempPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + std::to_string(getpid());
}

std::string Slurp(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setting_Create();
    // As the programs install it: lots numbered up to the grid's size load.
    Setting_SetString("Input", "Portfolio Maximum", "10000");
    const std::string in = TempPath("port_read_in");
    const std::string out = TempPath("port_read_out");
    const std::string again = TempPath("port_read_again");
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    Portfolio* p = nullptr;
    Check(Port_Create(&p) == kStatusOk);
    if (Port_Read(p, in.c_str()) == kStatusOk) {
        Check(Port_WriteXml(out.c_str(), PortFileInfo{}, p) == kStatusOk);
        Portfolio* back = nullptr;
        Check(Port_Create(&back) == kStatusOk);
        Check(Port_Read(back, out.c_str()) == kStatusOk);
        Check(List_Count(back->lots) == List_Count(p->lots));
        const std::string difference =
            port_compare::Difference(port_compare::Of(p), port_compare::Of(back));
        if (!difference.empty())
            std::fprintf(stderr, "changed by the save: %s\n", difference.c_str());
        Check(difference.empty());
        Check(Port_WriteXml(again.c_str(), PortFileInfo{}, back) == kStatusOk);
        Check(Slurp(out) == Slurp(again));
        (void)Port_Destroy(&back);
    }
    (void)Port_Destroy(&p);
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(again.c_str());
    return 0;
}
