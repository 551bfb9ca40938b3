// Field templates come from report layouts and export settings users edit: whatever the text,
// expanding it against a row stays within its limits and touches no memory it should not.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "reports/field_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string templ(reinterpret_cast<const char*>(data), size);
    FieldRow row;
    (void)Field_SetValue(&row, nullptr, kFieldName, 0, "APPLE INC");
    (void)Field_SetValue(&row, nullptr, kFieldMeanMean, 0, "149.750000");
    (void)Field_SetValue(&row, nullptr, kFieldDescSec, 1, std::string(1023, 'x').c_str());
    for (int line = 0; line < 3; ++line) {
        int value_flag = 0;
        int accrual_flag = 0;
        const auto text = Field_Expand(row, templ.c_str(), line, &value_flag, &accrual_flag);
        if (text && text->size() > static_cast<size_t>(kFieldLineMax)) std::abort();
        if (value_flag > 1 || accrual_flag > 1) std::abort();
    }
    return 0;
}
