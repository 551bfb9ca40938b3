/*
 * Applies one pushed setting change once its names have passed a filter. Setting_ApplyPushed asks
 * Setting_IsPushProtected first and returns 0 on a refusal; otherwise a value is set, while a null
 * value deletes the entry from the user layer.
 */
#include "foundation/pushed_settings.h"

#include <strings.h>

#include <cstring>

#include "foundation/log.h"
#include "foundation/pref.h"
#include "foundation/settings.h"

namespace {

bool EqualsNoCase(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

bool EndsWithNoCase(const char* text, const char* tail) {
    const size_t n = std::strlen(text);
    const size_t m = std::strlen(tail);
    // The length test keeps the start inside the text: for "LogPath" and "Path", 7 - 4 compares
    // from offset 3.
    return n >= m && strcasecmp(text + n - m, tail) == 0;
}

bool HasControl(const char* text) {
    for (const char* p = text; *p; ++p) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
        // control characters.
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

bool ProtectedSection(const char* section) {
    // 11 is the length of "Enterprise." with its dot, so "Enterprise.X" matches but "EnterpriseX"
    // does not.
    return EqualsNoCase(section, "Communication") || EqualsNoCase(section, "Privacy") ||
           EqualsNoCase(section, "Enterprise") || strncasecmp(section, "Enterprise.", 11) == 0;
}

bool ProtectedKey(const char* key) {
    return EndsWithNoCase(key, "Path") || EqualsNoCase(key, "Readonly") ||
           EndsWithNoCase(key, ".Readonly");
}

}  // namespace

bool Setting_IsPushProtected(const char* section, const char* key) {
    if (!section || !*section || !key || !*key) return true;
    if (HasControl(section) || HasControl(key)) return true;
    return ProtectedSection(section) || ProtectedKey(key);
}

int Setting_ApplyPushed(const char* section, const char* key, const char* value) {
    if (Setting_IsPushProtected(section, key)) {
        // Names only: a forged push must not fill the log with control characters.
        const bool printable = section && key && !HasControl(section) && !HasControl(key);
        Log_Write(3, "PREF PUSH: refused %s/%s", printable ? section : "?", printable ? key : "?");
        return 0;
    }
    if (value) {
        Log_Write(3, "PREF PUSH: set %s/%s", section, key);
        return Setting_SetString(section, key, value);
    }
    // Held until return, because the store has no lock of its own.
    auto lock = Setting_Lock();
    PrefStore* user = Setting_GetLayer(SettingLayer::kUser);
    if (!user) return 0;
    Log_Write(3, "PREF PUSH: deleted %s/%s", section, key);
    if (Pref_HasSection(user, section)) (void)Pref_DeleteKey(user, section, key);
    return 1;
}
