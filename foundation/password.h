// Passwords that are kept on disk only to be checked.
//
// The stored form is "$pbkdf2-sha512$<iterations>$<salt>$<hash>": PBKDF2-HMAC-SHA-512 (OpenSSL)
// over a 16-byte random salt, salt and 64-byte hash in standard Base64. An empty password is
// stored as the empty text. A stored text without that prefix is an old clear password: it is
// still accepted and should be replaced by its hashed form at the next write. Comparisons take
// the same time wherever the texts differ. Nothing here logs a password.
#pragma once

#include <string>

// Iterations of a new hash: the common recommendation for PBKDF2-HMAC-SHA-512.
inline constexpr int kPasswordIterations = 210000;

// The stored form of a new hash of the password with a fresh salt; empty for an empty or null
// password, for iterations below 1, and when the system's random source fails. The count is
// stored with the hash, so raising it later keeps old hashes valid.
std::string Password_Hash(const char* password, int iterations = kPasswordIterations);

// 1 when the stored text has the hashed form's prefix, else 0.
int Password_IsHashed(const char* stored);

// 1 when the typed password matches the stored text (hashed, or an old clear value compared
// byte for byte, letter case counting); 0 otherwise. A null text counts as empty; a hashed text
// that cannot be parsed matches nothing.
int Password_Matches(const char* stored, const char* typed);
