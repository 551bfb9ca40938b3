// The stored-password reader on arbitrary texts: a stored text and a typed password separated by
// the first NUL. A damaged stored text never matches anything but what it would match as a clear
// value, and a fresh hash of the typed text always matches it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/password.h"

namespace {

// Counts beyond this make single inputs slow without reaching other code.
constexpr std::string_view kSlowCount = "$pbkdf2-sha512$";

bool TooSlow(const std::string& stored) {
    if (stored.compare(0, kSlowCount.size(), kSlowCount) != 0) return false;
    const size_t end = stored.find('$', kSlowCount.size());
    const std::string count = stored.substr(kSlowCount.size(), end - kSlowCount.size());
    return count.size() > 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string stored(input.substr(0, split));
    const std::string typed(split == std::string_view::npos ? "" : input.substr(split + 1));
    if (stored.find('\0') != std::string::npos || typed.find('\0') != std::string::npos) return 0;
    if (TooSlow(stored)) return 0;

    const int matched = Password_Matches(stored.c_str(), typed.c_str());
    if (!Password_IsHashed(stored.c_str()) && matched != (stored == typed ? 1 : 0)) std::abort();
    if (!typed.empty()) {
        const std::string hashed = Password_Hash(typed.c_str(), 2);
        if (hashed.empty() || !Password_Matches(hashed.c_str(), typed.c_str())) std::abort();
    }
    return 0;
}
