/*
 * Installs the window, font and pop-up defaults and answers questions about them from the settings
 * store. Font values are looked up at each call, not cached here. Pop-ups depend on the
 * process-wide flag g_popups and on a stored switch per kind. Window_InstallDefaults needs an
 * existing store and belongs before the getters, which rely on its defaults.
 */
#include "foundation/window_settings.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "foundation/settings.h"
#include "foundation/status.h"

namespace {

// Atomic, so threads may switch and read the flag without a lock.
std::atomic<bool> g_popups{true};

bool IsSystem(const char* key) {
    const char* value = Setting_GetString("Windows", key);
    // The comparison is exact: "system", or "System " with a trailing space, is not the marker,
    // and neither is a null value.
    return value && std::strcmp(value, "System") == 0;
}

}  // namespace

int Window_InstallDefaults() {
    // The && stops at the first failure, so the errno read below still belongs to the call that
    // failed.
    const bool ok = Setting_InstallDefaults("Windows", {{"Main.Maximized", "TRUE"},
                                                        {"Toolbar.Visible", "TRUE"},
                                                        {"Toolbar.Floating", "FALSE"},
                                                        {"Toolbar.Docked.Left", "0"},
                                                        {"Toolbar.Docked.Top", "0"},
                                                        {"Toolbar.Docked.Right", "0"},
                                                        {"Toolbar.Docked.Bottom", "0"},
                                                        {"Toolbar.Docked.Id", "0"},
                                                        {"Statusbar.Visible", "TRUE"},
                                                        {"Font.Fixed.Name", "Courier New"},
                                                        {"Font.Fixed.Size", "System"},
                                                        {"Font.Fixed.Weight", "System"}}) &&
                    Setting_InstallDefaults("Popups", {{"Message Center", "TRUE"},
                                                       {"User Info", "TRUE"},
                                                       {"Old Date", "TRUE"},
                                                       {"Evaluation Cost", "TRUE"}});
    if (ok) return kStatusOk;
    return errno == ENOMEM ? kStatusNoMemory : kStatusSystemError;
}

void Popups_Enable(int on) {
    g_popups.store(on != 0);
}

int Popups_IsEnabled(const char* kind) {
    if (!g_popups.load()) return 0;
    if (kind && !Setting_GetBool("Popups", kind)) return 0;
    return 1;
}

const char* FixedFont_GetName() {
    return Setting_GetString("Windows", "Font.Fixed.Name");
}

int FixedFont_GetSize() {
    // Reading "System" as a number gives 0, as does "system", so 0 alone does not tell which is
    // stored; FixedFont_IsSystemSize does.
    return Setting_GetInt("Windows", "Font.Fixed.Size");
}

int FixedFont_GetWeight() {
    return Setting_GetInt("Windows", "Font.Fixed.Weight");
}

int FixedFont_IsSystemSize() {
    return IsSystem("Font.Fixed.Size") ? 1 : 0;
}

int FixedFont_IsSystemWeight() {
    return IsSystem("Font.Fixed.Weight") ? 1 : 0;
}
