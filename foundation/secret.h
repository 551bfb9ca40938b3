// Secrets at rest: settings values that must be sent again (proxy passwords, service keys) and
// therefore cannot be hashed.
//
// A sealed value is "qmk-sealed:1:" and the hex digits of a 12-byte random nonce, the AES-256-GCM
// cipher text and its 16-byte tag (OpenSSL). The key is 32 random bytes in the user's own key
// file "$XDG_CONFIG_HOME/QMK Systems/secret.key" (mode 0600), made on the first seal; a copy of
// the settings file without that key file reveals nothing. A value without the prefix is an old
// plain value and reads as it stands. Nothing here writes a secret to the debug log.
#pragma once

#include <string>

// The prefix of a sealed value.
inline constexpr char kSecretPrefix[] = "qmk-sealed:1:";

// The key file's path; empty when the user has no configuration folder.
std::string Secret_KeyPath();

// The sealed form of plain (a fresh nonce each call). Empty for an empty text, and when the key
// file can neither be read nor made or the random source fails (logged without the text).
std::string Secret_Protect(const std::string& plain);

// The plain text of stored into *plain: a sealed value opened with the user's key, any other
// text copied as it stands. 1 on success; 0 with *plain empty when a sealed value cannot be
// opened (another user's key, a damaged text).
int Secret_Reveal(const std::string& stored, std::string* plain);

// The plain text of a settings value (Setting_GetString's layers): empty when absent, and when
// a sealed value cannot be opened (the debug log names the section and key only).
std::string Setting_GetSecret(const char* section, const char* key);

// Seals plain and stores it in the user layer (Setting_SetString); an empty text is stored
// empty. 1, or 0 when it could not be sealed (nothing stored) or stored.
int Setting_SetSecret(const char* section, const char* key, const char* plain);
