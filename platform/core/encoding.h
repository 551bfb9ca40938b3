// Text encodings: Windows code page 1252 (the 8-bit texts of the procedural layers, stored
// files and the protocol) and UTF-8 (file-system calls, XML bodies, Qt).
//
// The code page maps bytes 0x80..0x9F to typographic characters (0x80 is the euro sign); the five
// bytes it leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code points of the same
// number, so every byte converts and converts back. Pure functions, safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// UTF-8 of a code page 1252 text, byte by byte.
std::string AnsiToUtf8(std::string_view ansi);

// The UTF-8 bytes of a code point below U+10000 appended to out.
void AppendUtf8(char32_t code_point, std::string* out);

// Code page 1252 of a UTF-8 text: a character outside the code page becomes one '?'; a byte
// that does not start a valid sequence (cut off, overlong, surrogate, beyond U+10FFFF, a stray
// continuation) becomes '?' and decoding goes on with the next byte.
std::string Utf8ToAnsi(std::string_view utf8);

// The Unicode code point of one code page 1252 byte.
char32_t AnsiToCodePoint(unsigned char byte);

// The code page 1252 byte of a code point, or -1 when the code page has none.
int CodePointToAnsi(char32_t code_point);

}  // namespace plat
