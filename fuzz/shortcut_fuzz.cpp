// Identifiers as users type them: expanding shortcuts and adding check digits never writes past
// the identifier's buffer and keeps it a text of at most 21 characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/portfolio.h"
#include "engine/shortcuts.h"
#include "foundation/settings.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void InstallSettings() {
    Setting_Create();
    Setting_InstallDefaults("Input", {{"Use Shortcuts", "TRUE"}, {"Check Digit", "TRUE"}});
    Setting_InstallDefaults("Shortcut", {{"ibm", "459200101"},
                                         {"bond", "E6901"},
                                         {"long", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = (InstallSettings(), true);
    (void)installed;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The first byte picks a buffer size, the rest is the typed text.
    const std::size_t buffer_size = size ? 1 + data[0] % (kPortIdentifierMax + 1) : 1;
    std::string buffer(buffer_size, '\0');
    if (size > 1) std::strncpy(buffer.data(), text.c_str() + 1, buffer_size - 1);
    (void)Port_ExpandShortcut(buffer.data(), buffer_size);
    Require(std::strlen(buffer.c_str()) < buffer_size);
    Port_AddCheckDigit(buffer.data(), buffer_size, 1);
    Require(std::strlen(buffer.c_str()) < buffer_size);
    Require(std::strlen(buffer.c_str()) <= static_cast<std::size_t>(kPortIdentifierMax));
    return 0;
}
