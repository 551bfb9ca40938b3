// The legacy portfolio reader on arbitrary bytes: it never crashes or loops, and every text it
// keeps fits its field.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/port_file.h"
#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setting_Create();
    const char* dir = std::getenv("TMPDIR");
    // The process id keeps fuzz processes that share a folder from overwriting each other's input
    // file.
    const std::string in =
        std::string(dir && *dir ? dir : "/tmp") + "/port_legacy_in" + std::to_string(getpid());
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    Portfolio* p = nullptr;
    if (Port_Create(&p) != kStatusOk) std::abort();
    // A refusal is a valid outcome for arbitrary bytes, so lengths are checked only after a
    // successful read; the portfolio is destroyed either way.
    if (Port_ReadLegacy(p, in.c_str()) == kStatusOk) {
        if (std::strlen(p->name) > kPortNameMax || std::strlen(p->note) > kPortNoteMax)
            std::abort();
        PortLot* lot = nullptr;
        // List_First already delivers a lot, hence the do-while: that lot is checked before
        // List_Next moves on, and a list without a first lot skips the loop.
        if (List_First(p->lots, &lot) == 1) {
            do {
                if (std::strlen(lot->identifier) > kPortIdentifierMax) std::abort();
            } while (List_Next(p->lots, &lot) == 1);
        }
    }
    (void)Port_Destroy(&p);
    std::remove(in.c_str());
    return 0;
}
