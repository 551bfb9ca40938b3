/*
 * Rewrites stored setting values through a table of exact-match renames, then applies separate
 * rules to the report font weight and print driver. Each step reads the value in effect and writes
 * only when it must change, so migrated values pass through untouched. A failed write is logged
 * and remembered while the later steps still run.
 */
#include "engine/settings_migration.h"

#include <cstring>
#include <string>

#include "foundation/log.h"
#include "foundation/settings.h"

namespace {

struct Rename {
    const char* section;
    const char* key;
    const char* old_value;
    const char* new_value;  // today's import or export type name
};

// In the order applied; the second rename of a setting sees the result of the first.
constexpr Rename kRenames[] = {
    {"Import", "Type", "TrustWare 11/98a", "Trustware 11/98a"},
    {"Import", "Type", "TrustWare 11/98b", "Trustware 11/98b"},
    {"Import", "Type", "Trust Rite", "Trust/Rite"},
    {"Import", "Type", "Sungard Global Plus", "SunGard Global Plus"},
    {"Export", "Type", "Fast-Tax FPS", "ONESOURCE"},
    {"Export", "Type", "ProBATE (CD C03091 and After)", "ProBATE"},
    {"Import", "Type", "TDEC", "TEdec"},
    {"Export", "Type", "TDEC", "TEdec"},
    {"Import", "Type", "SEIH", "SEI Holdings"},
    {"Export", "Type", "Excel", "Excel (CSV)"},
};

// The value in effect, copied: a write replaces the stored text.
bool ValueOf(const char* section, const char* key, std::string* out) {
    const char* value = Setting_GetString(section, key);
    if (value == nullptr) return false;
    *out = value;
    return true;
}

bool Write(const char* section, const char* key, const std::string& value) {
    if (Setting_SetString(section, key, value.c_str()) == 1) return true;
    Log_Write(3, "DEFAULTS: could not migrate %s/%s", section, key);
    return false;
}

}  // namespace

StatusCode Defaults_Migrate() {
    bool ok = true;
    std::string value;
    for (const Rename& rename : kRenames) {
        if (ValueOf(rename.section, rename.key, &value) && value == rename.old_value) {
            // The write stands left of && so that it still runs after an earlier failure; swapping
            // the operands would skip the remaining writes.
            ok = Write(rename.section, rename.key, rename.new_value) && ok;
        }
    }
    if (ValueOf("Report", "Font Weight", &value)) {
        if (value == "Heavy") {
            ok = Write("Report", "Font Weight", "Bold") && ok;
        } else if (value != "Normal" && value != "Bold") {
            // The comparison respects letter case, so "bold" and an empty text also end as
            // "Normal".
            ok = Write("Report", "Font Weight", "Normal") && ok;
        }
    }
    if (ValueOf("Report", "Print Driver", &value) && value.compare(0, 3, "134") == 0) {
        // The match proves that at least three characters exist, so index 2 is valid: "1345"
        // becomes "1365".
        value[2] = '6';
        ok = Write("Report", "Print Driver", value) && ok;
    }
    return ok ? kStatusOk : kStatusNoMemory;
}
