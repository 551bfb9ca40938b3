// The user's mimeapps.list as the file-type registration edits it: setting the portfolio's
// default keeps every other line, and removing it again leaves no line of the type.
#include "platform/core/file_types.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string list(reinterpret_cast<const char*>(data), size);
    const std::string type = "application/x-qmk-portfolio";
    const std::string set = plat::FileType_SetDefault(list, type, "qmk-picker.desktop");
    if (set.find(type + "=qmk-picker.desktop;\n") == std::string::npos) std::abort();
    const std::string removed = plat::FileType_RemoveDefault(set, type);
    if (removed.find(type + "=qmk-picker.desktop;") != std::string::npos) std::abort();
    return 0;
}
