// Field formats come from settings files users edit: whatever the text, a format accepted for
// a value kind prints that value without touching memory it should not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "reports/field_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string format(reinterpret_cast<const char*>(data), size);
    char out[1024];
    if (Field_FormatFits(format.c_str(), FieldValueKind::kText)) {
        std::snprintf(out, sizeof out, format.c_str(), "Sample text");
    }
    if (Field_FormatFits(format.c_str(), FieldValueKind::kNumber)) {
        std::snprintf(out, sizeof out, format.c_str(), -12345.678901);
    }
    if (Field_FindName(format.c_str()) >= 0 && Field_FindName(format.c_str()) >= kFieldCount) {
        std::abort();
    }
    return 0;
}
