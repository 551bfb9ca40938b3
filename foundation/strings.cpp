/*
 * Text helpers for C strings: bounded copying, scanning by position, trimming, replacing, XML
 * escaping, version comparison, MD5 and code page conversion. Functions that return const char*
 * mostly keep the result in a buffer of the calling thread, one per kind of result, so the text
 * lasts until that thread next calls a function using the same buffer. The scanning functions
 * share a caller-owned position, which moves only on success. Refused scans and overlong trims
 * return null with errno set through Refuse.
 */
#include "foundation/strings.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/encoding.h"
#include "platform/core/threads.h"

namespace {

// Longest token, run or trimmed text the callers may rely on; longer ones are refused.
constexpr std::size_t kTextCapacity = 16384;
// Version texts are compared on at most this many characters.
constexpr std::size_t kVersionCapacity = 128;
// 0xA0 is the no-break space of Latin-1 and the Windows Western code page; the trim functions
// compare single bytes.
constexpr char kWhitespace[] = " \t\n\r\xA0";

// Result buffers of the calling thread.
thread_local std::string t_token;
thread_local std::string t_span;
thread_local std::string t_rest;
thread_local std::string t_removed;
thread_local std::string t_trim_right;  // Str_TrimRight, Str_TrimRightChars
thread_local std::string t_trim_left;   // Str_TrimLeft, Str_Trim
thread_local std::string t_upper;
thread_local std::string t_replaced;
thread_local std::string t_escaped;
thread_local std::string t_unescaped;
thread_local std::string t_md5;
thread_local std::string t_utf8;
thread_local std::string t_ansi;
thread_local std::string t_serial;

const char* Refuse(int err) {
    errno = err;
    return nullptr;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Checks text and *position; sets *start to the text from the position.
bool AtPosition(const char* text, const int* position, const char** start) {
    if (text == nullptr || position == nullptr || *position < 0) return false;
    // A position equal to the length is accepted and yields an empty remainder.
    if (static_cast<std::size_t>(*position) > std::strlen(text)) return false;
    *start = text + *position;
    return true;
}

// Number of leading digits read as a value, saturating far above any version or code.
uint64_t LeadingNumber(std::string_view text, std::size_t* digits = nullptr) {
    // Capping at every step keeps value * 10 + 9 far inside 64 bits and lets the result fit
    // int64_t in PieceValue. All numbers from the cap upward therefore compare as equal.
    constexpr uint64_t kCap = 1'000'000'000'000ULL;
    uint64_t value = 0;
    std::size_t i = 0;
    while (i < text.size() && IsDigit(text[i])) {
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[i] - '0'), kCap);
        ++i;
    }
    if (digits != nullptr) *digits = i;
    return value;
}

// Returns at least one piece and keeps empty ones: "1..2" gives "1", "" and "2", and an empty text
// gives one empty piece. The pieces point into the argument, which must outlive them.
std::vector<std::string_view> SplitAtDots(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    for (;;) {
        const std::size_t dot = text.find('.', from);
        pieces.push_back(text.substr(from, dot == std::string_view::npos ? dot : dot - from));
        if (dot == std::string_view::npos) break;
        from = dot + 1;
    }
    return pieces;
}

// A piece read as the C library's atoi reads it: blanks, a sign, digits.
int64_t PieceValue(std::string_view piece) {
    std::size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || (piece[i] >= '\t' && piece[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) negative = piece[i++] == '-';
    const auto value = static_cast<int64_t>(LeadingNumber(piece.substr(i)));
    return negative ? -value : value;
}

// Replaces every "&#N;" whose N is a positive number the code page can hold: 1..255 stand for
// the byte of that value, larger numbers for their code page character. Anything else stays.
void UnescapeNumbers(std::string* s) {
    std::size_t pos = 0;
    while ((pos = s->find("&#", pos)) != std::string::npos) {
        std::size_t digits = 0;
        const uint64_t value = LeadingNumber(std::string_view(*s).substr(pos + 2), &digits);
        const std::size_t semicolon = s->find(';', pos + 2);
        // Stays -1, meaning "leave the text alone", when there are no digits, the number is zero
        // or no semicolon follows.
        int byte = -1;
        if (digits > 0 && value > 0 && semicolon != std::string::npos) {
            // The limit 0x110000 is one above the last Unicode code point, so a huge number cannot
            // wrap into a valid character when narrowed to char32_t.
            byte = value <= 255 ? static_cast<int>(value)
                                : plat::CodePointToAnsi(
                                      static_cast<char32_t>(std::min<uint64_t>(value, 0x110000)));
        }
        // Zero is refused too, because a zero byte would end the C string that Str_XmlUnescape
        // returns.
        if (byte <= 0) {
            ++pos;
            continue;
        }
        s->replace(pos, semicolon + 1 - pos, 1, static_cast<char>(byte));
        // The new character may complete an earlier "&#" (a digit after "&#0...", or '#' after
        // '&'): look again from there.
        std::size_t back = pos;
        while (back > 0 && (*s)[back - 1] == '0') --back;
        // In "&#0&#54;5;" the inner reference becomes '6', giving "&#065;". Stepping back over the
        // '0' and then two more places returns to the first '&', and the next round yields "A".
        // The loop ends because each replacement shortens the text.
        pos = back >= 2 ? back - 2 : 0;
    }
}

// The position stays put after a replacement, so nested escapes collapse in one call: "&amp;amp;"
// becomes "&amp;" and then "&". The entity must be longer than the one character put in its place,
// or the loop would not end.
void UnescapeRepeated(std::string* s, std::string_view entity, char with) {
    std::size_t pos = 0;
    // A replacement can only start a new match at its own position.
    while ((pos = s->find(entity, pos)) != std::string::npos)
        s->replace(pos, entity.size(), 1, with);
}

}  // namespace

std::string Str_Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = Str_FormatV(format, args);
    va_end(args);
    return out;
}

std::string Str_FormatV(const char* format, va_list args) {
    std::string out;
    if (format == nullptr) return out;
    // vsnprintf uses up its argument list, so the measuring pass works on a copy and leaves args
    // for the writing pass.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative length reports a formatting error and gives an empty text.
    if (length > 0) {
        out.resize(static_cast<std::size_t>(length));
        // The extra byte is the string's own terminator position, which vsnprintf overwrites with
        // the same zero.
        std::vsnprintf(out.data(), out.size() + 1, format, args);
    }
    return out;
}

std::string Str_OrEmpty(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

// Cuts the text to size - 1 characters and terminates it: with size 4, "abcdef" becomes "abc".
// strncpy also zero-fills the rest of the buffer, so size must not exceed the real one. A null
// source leaves dest as it was.
char* Str_Copy(char* dest, const char* source, std::size_t size) {
    if (dest == nullptr || source == nullptr || size == 0) return dest;
    std::strncpy(dest, source, size - 1);
    dest[size - 1] = '\0';
    return dest;
}

char* Str_Append(char* dest, const char* source, std::size_t size) {
    if (dest == nullptr || source == nullptr || size == 0) return dest;
    // Bounded, because dest may have no terminator within size; the length then equals size,
    // nothing is appended, and the last line of the function terminates the text.
    const std::size_t length = strnlen(dest, size);
    if (length < size - 1) {
        // With size 8 and "abcde" in dest, room is 2, so appending "xyz" gives "abcdexy".
        const std::size_t room = size - 1 - length;
        const std::size_t take = strnlen(source, room);
        std::memcpy(dest + length, source, take);
        dest[length + take] = '\0';
    }
    dest[size - 1] = '\0';
    return dest;
}

// Fills on the right to exactly width characters: "ab" with '.' and width 5 gives "ab..." and
// needs a buffer of 6. A text longer than width is refused, not cut, and leaves the buffer empty.
// The buffer is cleared before text is read, so the two must not overlap.
char* Str_Pad(const char* text, char fill, int width, char* buffer, std::size_t buffer_size) {
    if (buffer == nullptr || buffer_size == 0) return nullptr;
    buffer[0] = '\0';
    if (text == nullptr || width < 0) return nullptr;
    const auto w = static_cast<std::size_t>(width);
    const std::size_t length = std::strlen(text);
    if (buffer_size < w + 1 || length > w) return nullptr;
    std::memcpy(buffer, text, length);
    std::memset(buffer + length, fill, w - length);
    buffer[w] = '\0';
    return buffer;
}

// Returns the text up to the next delimiter and leaves the position on that delimiter. A last
// piece with no delimiter after it is refused and has to be fetched with Str_Rest. For "a,b" this
// gives "a" (position 1), Str_SpanChars over "," moves to 2, the next call here returns null, and
// Str_Rest gives "b".
const char* Str_NextToken(const char* text, int* position, const char* delimiters) {
    const char* start = nullptr;
    if (!AtPosition(text, position, &start)) return Refuse(ENOENT);
    const std::size_t length = std::strcspn(start, delimiters != nullptr ? delimiters : "");
    if (start[length] == '\0' || length > kTextCapacity) return Refuse(ENOENT);
    t_token.assign(start, length);
    *position += static_cast<int>(length);
    return t_token.c_str();
}

// An empty run is a success: it returns "" and leaves the position where it was, unlike the null
// of a refusal.
const char* Str_SpanChars(const char* text, int* position, const char* set) {
    const char* start = nullptr;
    if (!AtPosition(text, position, &start)) return Refuse(ENOENT);
    const std::size_t length = std::strspn(start, set != nullptr ? set : "");
    if (length > kTextCapacity) return Refuse(ENOENT);
    t_span.assign(start, length);
    *position += static_cast<int>(length);
    return t_span.c_str();
}

const char* Str_Rest(const char* text, int* position) {
    const char* start = nullptr;
    if (!AtPosition(text, position, &start)) return Refuse(ENOENT);
    // Has no length limit, unlike the other two scanning functions. At the end of the text it
    // returns "", not null.
    t_rest.assign(start);
    *position += static_cast<int>(t_rest.size());
    return t_rest.c_str();
}

int Str_HasAnyOf(const char* text, const char* set) {
    if (text == nullptr || set == nullptr) return 0;
    return std::strpbrk(text, set) != nullptr ? 1 : 0;
}

// Null and empty texts pass with any set; with a null set nothing else does.
int Str_IsAllOf(const char* text, const char* set) {
    if (text == nullptr) return 1;
    return text[std::strspn(text, set != nullptr ? set : "")] == '\0' ? 1 : 0;
}

char Str_LastChar(const char* text) {
    if (text == nullptr || text[0] == '\0') return '\0';
    return text[std::strlen(text) - 1];
}

int Str_IsEmailAddress(const char* text) {
    if (text == nullptr || std::strlen(text) <= 5) return 0;
    const char* at = std::strchr(text, '@');
    if (at == nullptr || at == text || std::strlen(at) <= 3) return 0;
    const char* dot = std::strchr(at, '.');
    if (dot == nullptr || std::strlen(dot) <= 2) return 0;
    return 1;
}

const char* Str_RemoveChars(const char* text, const char* set) {
    if (text == nullptr) return nullptr;
    t_removed.clear();
    for (const char* p = text; *p != '\0'; ++p) {
        // strchr would also match the terminator, but the loop condition keeps *p from being zero
        // here.
        if (set == nullptr || std::strchr(set, *p) == nullptr) t_removed.push_back(*p);
    }
    return t_removed.c_str();
}

const char* Str_TrimRightChars(const char* text, const char* set) {
    if (text == nullptr) return nullptr;
    const std::size_t length = std::strlen(text);
    if (length > kTextCapacity) return Refuse(E2BIG);
    t_trim_right.assign(text, length);
    if (set != nullptr && set[0] != '\0') {
        const std::size_t keep = t_trim_right.find_last_not_of(set);
        // npos means every character is in the set, which leaves an empty text.
        t_trim_right.resize(keep == std::string::npos ? 0 : keep + 1);
    }
    return t_trim_right.empty() ? "" : t_trim_right.c_str();
}

const char* Str_TrimRight(const char* text) {
    return Str_TrimRightChars(text, kWhitespace);
}

const char* Str_TrimLeft(const char* text) {
    if (text == nullptr) return nullptr;
    const std::size_t length = std::strlen(text);
    if (length > kTextCapacity) return Refuse(E2BIG);
    t_trim_left.assign(text, length);
    const std::size_t first = t_trim_left.find_first_not_of(kWhitespace);
    // Points past the leading blanks inside the buffer instead of moving the text.
    return first == std::string::npos ? "" : t_trim_left.c_str() + first;
}

// Needs the two separate trim buffers, because Str_TrimLeft reads its input from Str_TrimRight's.
// A call therefore replaces earlier results of both functions.
const char* Str_Trim(const char* text) {
    const char* right = Str_TrimRight(text);
    return right != nullptr ? Str_TrimLeft(right) : nullptr;
}

const char* Str_ToUpper(const char* text) {
    if (text == nullptr) return nullptr;
    t_upper.assign(text);
    for (char& c : t_upper) {
        // Only ASCII letters change, whatever the locale, so bytes of 0x80 and above, including
        // UTF-8 sequences, stay intact.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return t_upper.c_str();
}

const char* Str_ReplaceAll(const char* text, const char* find, const char* replacement) {
    if (text == nullptr) return nullptr;
    const std::string_view source(text);
    // A view of the caller's text, which must not be this function's previous result: the buffer
    // is cleared before the text is read.
    t_replaced.clear();
    if (find == nullptr || find[0] == '\0') {
        t_replaced.assign(source);
        return t_replaced.c_str();
    }
    const std::string_view needle(find);
    const std::string_view with(replacement != nullptr ? replacement : "");
    std::size_t from = 0;
    for (;;) {
        const std::size_t hit = source.find(needle, from);
        if (hit == std::string_view::npos) break;
        t_replaced.append(source.substr(from, hit - from));
        t_replaced.append(with);
        // Continues after the match in the source, so replacements are not searched again and
        // matches do not overlap: replacing "aa" by "b" in "aaa" gives "ba".
        from = hit + needle.size();
    }
    t_replaced.append(source.substr(from));
    return t_replaced.c_str();
}

const char* Str_XmlEscape(const char* text) {
    if (text == nullptr) return nullptr;
    t_escaped.clear();
    for (const char* p = text; *p != '\0'; ++p) {
        switch (*p) {
            // An '&' is escaped even when it already starts an entity, so escaping "&lt;" gives
            // "&amp;lt;".
            case '&':
                t_escaped += "&amp;";
                break;
            case '<':
                t_escaped += "&lt;";
                break;
            case '>':
                t_escaped += "&gt;";
                break;
            case '\'':
                t_escaped += "&apos;";
                break;
            case '"':
                t_escaped += "&quot;";
                break;
            default:
                t_escaped += *p;
                break;
        }
    }
    return t_escaped.c_str();
}

const char* Str_XmlUnescape(const char* text) {
    if (text == nullptr) return nullptr;
    t_unescaped.assign(text);
    // The second pass decodes entities completed by the number step: "&#38;quot;" becomes "&quot;"
    // in the first pass and a quotation mark in the second. "&lt;", "&gt;" and "&apos;" are left
    // as they are.
    for (int pass = 0; pass < 2; ++pass) {
        UnescapeRepeated(&t_unescaped, "&amp;", '&');
        UnescapeRepeated(&t_unescaped, "&quot;", '"');
        UnescapeNumbers(&t_unescaped);
    }
    return t_unescaped.c_str();
}

// Returns -1 when a is the lower version, 1 when it is the higher and 0 when equal. Text before
// the first digit is skipped and missing pieces count as 0, so "v1.2" equals "1.2.0"; pieces
// compare as numbers, so "1.10" is above "1.9". A null or digitless text has no pieces and equals
// "0".
int Str_CompareVersion(const char* a, const char* b) {
    const auto numbers = [](const char* text) {
        std::vector<uint64_t> out;
        if (text == nullptr) return out;
        std::string_view view(text, strnlen(text, kVersionCapacity));
        const std::size_t first = view.find_first_of("0123456789");
        if (first == std::string_view::npos) return out;
        for (std::string_view piece : SplitAtDots(view.substr(first))) {
            out.push_back(LeadingNumber(piece));
        }
        return out;
    };
    const std::vector<uint64_t> x = numbers(a);
    const std::vector<uint64_t> y = numbers(b);
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const uint64_t u = i < x.size() ? x[i] : 0;
        const uint64_t v = i < y.size() ? y[i] : 0;
        if (u != v) return u < v ? -1 : 1;
    }
    return 0;
}

// The sign is the reverse of Str_CompareVersion: 1 means a is the older one, and null counts as
// older than any text. Nothing is skipped before the first digit, so the piece "v1" reads as 0.
int Str_VersionOrder(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) {
        if (a == nullptr && b == nullptr) return 0;
        return a == nullptr ? 1 : -1;
    }
    // The pieces are views of the callers' texts: nothing is written into them.
    const std::vector<std::string_view> x = SplitAtDots(a);
    const std::vector<std::string_view> y = SplitAtDots(b);
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        const int64_t u = PieceValue(x[i]);
        const int64_t v = PieceValue(y[i]);
        if (u != v) return u < v ? 1 : -1;
    }
    if (x.size() == y.size()) return 0;
    // With equal common pieces the shorter text is the older: "1.2" against "1.2.0" gives 1, where
    // Str_CompareVersion finds them equal.
    return x.size() < y.size() ? 1 : -1;
}

const char* Str_Md5Hex(const void* data, std::size_t length) {
    if (data == nullptr && length > 0) return nullptr;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    static const unsigned char kNothing = 0;
    // Null data with length 0 is hashed as empty input, through a valid pointer to a dummy byte.
    if (EVP_Digest(data != nullptr ? data : &kNothing, length, digest, &size, EVP_md5(), nullptr) !=
        1) {
        return nullptr;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    t_md5.clear();
    for (unsigned int i = 0; i < size; ++i) {
        t_md5 += kHex[digest[i] >> 4];
        t_md5 += kHex[digest[i] & 0x0F];
    }
    return t_md5.c_str();
}

const char* Text_AnsiToUtf8(const char* text) {
    if (text == nullptr) return nullptr;
    t_utf8 = plat::AnsiToUtf8(text);
    return t_utf8.c_str();
}

const char* Text_Utf8ToAnsi(const char* text) {
    if (text == nullptr) return nullptr;
    t_ansi = plat::Utf8ToAnsi(text);
    return t_ansi.c_str();
}

const char* Sys_FormatVolumeSerial(const char* machine_id) {
    t_serial.clear();
    // Fewer than eight characters, or a non-hex digit among the first eight, gives an empty text,
    // not null.
    if (machine_id == nullptr || strnlen(machine_id, 8) < 8) return t_serial.c_str();
    unsigned long value = 0;
    for (int i = 0; i < 8; ++i) {
        const char c = machine_id[i];
        if (!IsHexDigit(c)) return t_serial.c_str();
        // Setting bit 0x20 lowers a letter, so 'B' and 'b' both give 11.
        const int digit = IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * 16 + static_cast<unsigned long>(digit);
    }
    char buffer[16];
    // Leading zeros are dropped: an id starting with "0012ab34" gives "12AB34". Eight hex digits
    // at most fit the buffer.
    std::snprintf(buffer, sizeof buffer, "%lX", value);
    t_serial = buffer;
    return t_serial.c_str();
}

const char* Sys_GetVolumeSerial(const char* /*root*/) {
    std::ifstream in("/etc/machine-id");
    std::string line;
    // An unreadable or empty file leaves the line empty, which the formatter turns into an empty
    // serial.
    if (!in || !std::getline(in, line)) line.clear();
    return Sys_FormatVolumeSerial(line.c_str());
}

void Sys_PumpMessages() {
    plat::PumpPending(200);
}

void Sys_WaitPumping(int milliseconds) {
    plat::SleepPumping(milliseconds);
}
