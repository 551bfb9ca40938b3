// Identifier classification over arbitrary text: no crash, bounded output, stable results.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/ident.h"

namespace {

// Calls abort itself rather than assert, so the checks still stop the run in builds that define
// NDEBUG.
void Require(bool condition) {
    if (!condition) std::abort();
}

// Compares the text, not the pointer. A kind newly returned by Ident_GetKind must be added here
// too, or the first input that yields it aborts.
bool IsKnownKind(const char* kind) {
    static const char* const kKinds[] = {
        "cusip",  "isin",           "sedol", "poolnumber", "occsymbol", "currency", "commodity",
        "ticker", "cryptocurrency", "dummy", "error",      "unknown",   "invalid"};
    for (const char* known : kKinds) {
        if (std::strcmp(kind, known) == 0) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* input = text.c_str();  // stops at the first NUL byte, as a C text would

    const std::string normal = Ident_Normalize(input);
    Require(normal.size() <= kIdentMaxLength);
    // Normalizing must settle in one pass: feeding the result back in has to change nothing.
    Require(normal == Ident_Normalize(normal.c_str()));

    Require(IsKnownKind(Ident_GetKind(input)));
    Require(IsKnownKind(Ident_GetKind(normal.c_str())));
    const StatusCode valid = Ident_Validate(input);
    Require(valid == kStatusOk || valid == kStatusBadArgument);

    const int key = Ident_GetKeyLength(input);
    Require(key == 6 || key == 8 || key == 11 || key == 21);

    // A computed check digit completes a base into a valid identifier.
    const std::string cusip = Cusip_CheckDigit(normal.c_str());
    // An empty result means the base has no check digit, so nothing is tested. For the base
    // 03783310 the digit is 0, and 037833100 must then validate.
    if (!cusip.empty()) Require(Cusip_IsValid((normal + cusip).c_str()) == kStatusOk);
    // Room for one digit and its terminating NUL.
    char isin[2];
    if (*Isin_CheckDigit(normal.c_str(), isin) != '\0') {
        Require(Isin_IsValid((normal + isin).c_str()) == kStatusOk);
    }
    const std::string sedol = Sedol_CheckDigit(normal.c_str());
    if (!sedol.empty()) Require(Sedol_IsValid((normal + sedol).c_str()) == kStatusOk);
    (void)Sedol_ComputeCheckDigit(input, 1);
    return 0;
}
