// The calculator's expression evaluator and the date field's text reader over arbitrary input:
// no overrun, no hang, and every value the evaluator gives is finite; every date read lies in
// years 1 to 9999.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/date_entry.h"
#include "foundation/expr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string message;
    const double value = Expr_Evaluate(text.c_str(), &message);
    if (!std::isfinite(value)) std::abort();
    if (value != kExprError && !message.empty()) std::abort();
    char small[8];
    Expr_Evaluate(text.c_str(), small, sizeof small);

    const DateParts today{6, 15, 2023};
    const DateSerial serial = DateEntry_ToSerialAt(text.c_str(), Date_FromParts(&today));
    if (serial != 0) {
        const DateParts parts = *Date_ToParts(serial);
        if (parts.year < 1 || parts.year > 9999) std::abort();
    }
    return 0;
}
