// Answers of the maker's document-extraction service (an outside HTTPS peer) through the
// answer reader and the review dialog's rows.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/settings.h"
#include "valuation/core/extraction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Initialised once per process, so later inputs reuse the first call's result and the settings
    // are not created again.
    static const bool ready = Setting_Create() == 1;
    if (!ready) return 0;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    ExtractionAnswer answer;
    std::string error;
    // A refused answer must come with a reason: an empty error text traps, while a refusal with
    // text ends the run normally.
    if (!Extraction_ReadAnswer(body, &answer, &error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (answer.billing < 0 || answer.billing > 2) __builtin_trap();
    for (const ExtractedHolding& row : answer.rows) {
        if (row.ticker.size() > 21 || row.identifier.size() > 21 || row.shares.size() > 11 ||
            row.page.size() > 4)
            __builtin_trap();
    }
    // With sum off or on, the dialog may hold fewer rows than the answer, even none, but never
    // more.
    for (bool sum : {false, true}) {
        const auto rows = Extraction_DialogRows(answer.rows, false, sum);
        if (rows.size() > answer.rows.size()) __builtin_trap();
        (void)Extraction_InsertText(rows);
    }
    return 0;
}
