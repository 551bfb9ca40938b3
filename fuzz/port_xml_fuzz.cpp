// The portfolio XML reader on arbitrary bytes: it never crashes, and whatever it reads writes
// and reads back with the same fields (port_compare.h) and to the same bytes (read, write, read,
// write: the two writes are identical).
// Bytes that are no XML go through Port_Read, whose legacy reader must reach the same fixed
// point.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/port_file.h"
#include "engine/portfolio.h"
#include "foundation/settings.h"
#include "fuzz/port_compare.h"

namespace {

std::string TempPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + std::to_string(getpid());
}

std::string Slurp(const std::string& path) {
    std::string out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
        std::fclose(f);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setting_Create();
    const std::string in = TempPath("port_xml_in");
    const std::string a = TempPath("port_xml_a");
    const std::string b = TempPath("port_xml_b");
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    Portfolio* p = nullptr;
    if (Port_Create(&p) != kStatusOk) std::abort();
    PortFileInfo info;
    StatusCode status = Port_ReadXml(in.c_str(), &info, p);
    if (status == kStatusBadArgument) {
        (void)Port_Destroy(&p);
        if (Port_Create(&p) != kStatusOk) std::abort();
        info = PortFileInfo{};
        status = Port_ReadLegacy(p, in.c_str());
    }
    if (status == kStatusOk) {
        if (Port_WriteXml(a.c_str(), info, p) != kStatusOk) std::abort();
        Portfolio* q = nullptr;
        if (Port_Create(&q) != kStatusOk) std::abort();
        PortFileInfo info_again;
        if (Port_ReadXml(a.c_str(), &info_again, q) != kStatusOk) std::abort();
        const std::string difference =
            port_compare::Difference(port_compare::Of(p), port_compare::Of(q));
        if (!difference.empty()) {
            std::fprintf(stderr, "changed by the save: %s\n", difference.c_str());
            std::abort();
        }
        if (Port_WriteXml(b.c_str(), info_again, q) != kStatusOk) std::abort();
        if (Slurp(a) != Slurp(b)) std::abort();
        (void)Port_Destroy(&q);
    }
    (void)Port_Destroy(&p);
    std::remove(in.c_str());
    std::remove(a.c_str());
    std::remove(b.c_str());
    return 0;
}
