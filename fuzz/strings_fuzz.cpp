// Outside texts through the string readers: XML unescaping, UTF-8 decoding and tokenizing.
// The first byte picks the delimiter set of the tokenizer; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const kDelimiters[] = {",", "=;", " \t", "%$}", ""};
    const char* delimiters = kDelimiters[data[0] % 5];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const char* c = text.c_str();  // stops at an embedded zero, as the callers' texts do

    const char* unescaped = Str_XmlUnescape(c);
    if (unescaped == nullptr || std::strlen(unescaped) > std::strlen(c)) __builtin_trap();

    const char* converted = Text_Utf8ToAnsi(c);
    if (converted == nullptr || std::strlen(converted) > std::strlen(c)) __builtin_trap();
    const std::string ansi = converted;  // the next call reuses the buffer
    const char* utf8 = Text_AnsiToUtf8(ansi.c_str());
    if (utf8 == nullptr || Text_Utf8ToAnsi(utf8) != ansi) __builtin_trap();

    int position = 0;
    for (int guard = 0; guard <= static_cast<int>(size); ++guard) {
        const char* token = Str_NextToken(c, &position, delimiters);
        if (token == nullptr) break;
        ++position;
    }
    int rest_at = position;
    if (Str_Rest(c, &rest_at) == nullptr) __builtin_trap();
    return 0;
}
