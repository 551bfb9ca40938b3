// The INI reader on arbitrary bytes: whatever it reads, writing, reading and writing again gives
// the same bytes, and the written form has CR LF line ends only and no NUL.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/pref.h"

namespace {

std::string RoundTrip(std::string_view bytes, const char* default_section) {
    PrefStore* store = nullptr;
    if (!Pref_Create(&store)) std::abort();
    if (!Pref_ReadBuffer(store, bytes, default_section, 1)) std::abort();
    std::string out = Pref_Format(store);
    Pref_Free(&store);
    return out;
}

void Check(std::string_view input, const char* default_section) {
    const std::string first = RoundTrip(input, default_section);
    const std::string second = RoundTrip(first, default_section);
    if (first != second) std::abort();
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i] == '\0') std::abort();
        if (first[i] == '\r' && (i + 1 >= first.size() || first[i + 1] != '\n')) std::abort();
        if (first[i] == '\n' && (i == 0 || first[i - 1] != '\r')) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Check(input, nullptr);
    Check(input, "Default");
    return 0;
}
