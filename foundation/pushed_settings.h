// Settings pushed by the maker's servers: the message server's setting replies and the status
// service's answer set or delete values of the user layer through this one guard.
//
// A push travels over connections that may be plain TCP, where anyone on the path can forge
// one, so a push may never change what protects the connections or the files: it is refused
// (and logged as "PREF PUSH: refused section/key") when it names
//   - the section "Communication" (server addresses, secure connection, proxies, TLS checks,
//     the tunnel and the modem),
//   - the section "Privacy",
//   - the section "Enterprise" or any "Enterprise.*" section,
//   - a key ending in "Path" (folders that files are read from and written to),
//   - the key "Readonly" or a key ending in ".Readonly" (the administrator's locks),
//   - an empty section or key, or one holding a control character.
// Names compare without letter case, as the settings do. Values are never logged.
#pragma once

// True when a push to section/key is refused.
bool Setting_IsPushProtected(const char* section, const char* key);

// Applies one pushed setting: sets the user's value (Setting_SetString) or, for a null value,
// removes the user's own value (the main layer's value stays). 1 when applied; 0 when refused
// (logged) or when the layers do not exist or memory ran out.
int Setting_ApplyPushed(const char* section, const char* key, const char* value);
