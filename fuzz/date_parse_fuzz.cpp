// Date_Parse over outside text in every layout code: no overrun, and every accepted text names a
// date of years 1 to 9999 that formats and parses back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/dates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text ends at its first NUL, as a C string from a file or field would.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string before = text;
    for (int layout = -1; layout <= 19; ++layout) {
        const DateSerial serial = Date_Parse(text.c_str(), layout);
        if (text != before) std::abort();
        if (serial == 0) continue;
        const DateParts parts = *Date_ToParts(serial);
        if (parts.year < 1 || parts.year > 9999) std::abort();
        if (Date_Parse(Date_Format(serial, kDateYyyymmdd).c_str(), kDateYyyymmdd) != serial)
            std::abort();
    }
    return 0;
}
