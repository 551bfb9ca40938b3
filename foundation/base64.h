// The program's one Base64 encoder (RFC 4648 alphabet, "=" padding, no line breaks), made by
// OpenSSL: the proxy and web log-ins and the stored password hashes all use it.
#pragma once

#include <cstddef>
#include <string>

// The length of the Base64 text of count bytes: 4 characters per started group of 3 bytes.
std::size_t Base64_Length(std::size_t count);

// Writes the Base64 text of count bytes and a NUL into out, which holds at least
// Base64_Length(count) + 1 characters; the text's length.
std::size_t Base64_EncodeInto(char* out, const void* bytes, std::size_t count);

// The Base64 text of count bytes.
std::string Base64_Text(const void* bytes, std::size_t count);
