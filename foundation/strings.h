// Strings of the procedural layer: zero-terminated 8-bit texts in code page 1252.
//
// Functions that return a text hand back a buffer of the calling thread, one per function (the
// trimmers share two), valid until that thread calls the function again: copy the result first.
// A null input text gives a null result unless noted. Capacities where the callers rely on a
// refusal: tokens and trims take at most 16,384 characters.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// printf into a string of any length (the C library's formatting, so numbers follow the
// C locale the programs keep); "" for a null format or a format error.
std::string Str_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with the arguments as a va_list (args is used once, as vsnprintf uses it).
std::string Str_FormatV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// The text, or "" for null.
std::string Str_OrEmpty(const char* text);

// Copies at most size - 1 characters (zero-filling the rest, as strncpy does) and always ends
// dest at size - 1; a null source leaves dest unchanged, size 0 does nothing. Returns dest.
char* Str_Copy(char* dest, const char* source, std::size_t size);
// Appends what fits in size - 1 characters and always ends dest at size - 1; a null source
// changes nothing, size 0 does nothing. Returns dest.
char* Str_Append(char* dest, const char* source, std::size_t size);
// The text followed by fill characters to exactly width, in buffer; when buffer_size < width + 1
// or the text is longer than width, buffer becomes empty and the result is null.
char* Str_Pad(const char* text, char fill, int width, char* buffer, std::size_t buffer_size);

// The characters from *position up to the first one of delimiters; *position moves to that
// delimiter (the caller steps over it). Null with errno 2 and *position unchanged when the text
// ends first, the token is longer than 16,384 characters or *position is outside the text.
const char* Str_NextToken(const char* text, int* position, const char* delimiters);
// The run of characters from *position that belong to set (maybe empty); *position moves past
// it. Null with errno 2 for a run longer than 16,384 characters or a position outside the text.
const char* Str_SpanChars(const char* text, int* position, const char* set);
// The text from *position to its end; *position becomes the text's length. Null with errno 2
// for a position outside the text.
const char* Str_Rest(const char* text, int* position);

// 1 when a character of set occurs in text, else 0.
int Str_HasAnyOf(const char* text, const char* set);
// 1 when every character of text belongs to set (also for an empty text), else 0.
int Str_IsAllOf(const char* text, const char* set);
// The last character of text; 0 for an empty or null text.
char Str_LastChar(const char* text);
// 1 for a text that looks like an e-mail address (more than 5 characters, '@' not first, a '.'
// after it with at least 2 characters following), else 0.
int Str_IsEmailAddress(const char* text);

// The text without every character of set.
const char* Str_RemoveChars(const char* text, const char* set);
// The text without trailing space, tab, CR, LF and 0xA0; null with errno 7 (E2BIG) beyond
// 16,384 characters.
const char* Str_TrimRight(const char* text);
// The text without trailing characters of set (an empty set changes nothing); shares the
// buffer of Str_TrimRight; null with errno 7 beyond 16,384 characters.
const char* Str_TrimRightChars(const char* text, const char* set);
// The text without leading whitespace; null with errno 7 beyond 16,384 characters.
const char* Str_TrimLeft(const char* text);
// The text without leading and trailing whitespace (uses both trim buffers); null with errno 7
// beyond 16,384 characters.
const char* Str_Trim(const char* text);
// The text with a-z made upper case (other bytes unchanged, whatever the locale).
const char* Str_ToUpper(const char* text);
// The text with every non-overlapping occurrence of find, left to right, replaced; a null or
// empty find leaves the text unchanged, a null replacement counts as empty.
const char* Str_ReplaceAll(const char* text, const char* find, const char* replacement);
// The text with & < > ' " written as "&amp;" "&lt;" "&gt;" "&apos;" "&quot;".
const char* Str_XmlEscape(const char* text);
// The text with "&amp;", "&quot;" and "&#N;" (N from 1 to 255) replaced, each repeatedly from
// the start, the whole done twice (so "&amp;amp;" gives "&"). "&lt;", "&gt;", "&apos;", other
// numbers and "&#" without a number and ';' stay as they are.
const char* Str_XmlUnescape(const char* text);

// Compares version texts from their first digit, number by number between '.' (at most 128
// characters each; a missing number is 0): -1 when a is lower, 1 when higher, 0 when equal.
int Str_CompareVersion(const char* a, const char* b);
// Compares version texts piece by piece between '.': 1 when a is older, -1 when a is newer, 0
// when equal; the text with fewer pieces is older ("1.0" before "1.0.0"); a null text is older
// than any other. The texts are not changed.
int Str_VersionOrder(const char* a, const char* b);

// The MD5 digest of length bytes as 32 lower-case hex digits; null for null data with a length.
const char* Str_Md5Hex(const void* data, std::size_t length);

// The UTF-8 form of a code page 1252 text (any length).
const char* Text_AnsiToUtf8(const char* text);
// The code page 1252 form of a UTF-8 text; characters outside the code page and invalid or
// cut-off sequences become '?'.
const char* Text_Utf8ToAnsi(const char* text);

// The machine's serial: the first 8 hex digits of /etc/machine-id upper case without leading
// zeros, "" when it cannot be read. The root path names the drive on other systems; ignored.
const char* Sys_GetVolumeSerial(const char* root);
// The serial of a machine-id text: "" unless it starts with 8 hex digits.
const char* Sys_FormatVolumeSerial(const char* machine_id);
// Dispatches up to 200 pending events of the user interface (nothing in headless programs).
void Sys_PumpMessages();
// Returns after milliseconds, dispatching events meanwhile and sleeping briefly between passes.
void Sys_WaitPumping(int milliseconds);
