/*
 * Translates between program names and indexes and switches the settings functions to one
 * program's identity. g_current remembers the last switch; Admin_EndEdit does not reset it.
 */
#include "admin/core/admin_app.h"

#include <cstring>

#include "engine/product_defaults.h"
#include "foundation/appl.h"

namespace {

// The position is the product code, so reordering would pair names with another program's
// defaults. The count of names must match kAdminApplicationCount, which bounds the look-ups; the
// closing null is for callers that walk the list.
const char* const kNames[] = {"Tolvane", "Quorrin", "Fendral", "Brismel", nullptr};

constexpr const char* kProductName = "QMK Administrator";
constexpr const char* kVersion = "9.2.0";
constexpr const char* kCopyright = "Copyright (C) QMK Systems. All rights reserved.";
constexpr const char* kHelpFile = "qmk.hlp";

int g_current = -1;

}  // namespace

int Admin_ApplicationIndex(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < kAdminApplicationCount; ++i) {
        if (std::strcmp(name, kNames[i]) == 0) return i;
    }
    return -1;
}

const char* Admin_ApplicationName(int index) {
    if (index < 0 || index >= kAdminApplicationCount) return nullptr;
    return kNames[index];
}

const char* const* Admin_ApplicationNames() {
    return kNames;
}

StatusCode Admin_SetApplication(int index) {
    const char* name = Admin_ApplicationName(index);
    // Checked before anything is registered, so a bad index leaves the previous identity and
    // g_current in place.
    if (!name) return kStatusBadArgument;
    // The index is the product code, so the running-kind defaults and migration are that
    // program's own (none for the research program).
    (void)Appl_SetIdentity(index, kProductName, name, kVersion, kVersion, kCopyright, kHelpFile,
                           nullptr, nullptr, Defaults_InstallRunning, Defaults_MigrateRunning,
                           nullptr, nullptr, nullptr, nullptr, nullptr);
    g_current = index;
    return kStatusOk;
}

int Admin_CurrentApplication() {
    return g_current;
}
