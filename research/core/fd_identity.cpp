#include "research/core/fd_identity.h"

#include "foundation/appl.h"
#include "foundation/settings.h"

// Cut, Copy, Paste, Undo, Options and the web page.
const int kFdMenuBitmapIds[] = {57635, 57634, 57637, 57643, 19013, 19100, -1};
// The message pane (0) and NUM.
const int kFdIndicators[] = {0, 59138, -1};

namespace {

constexpr const char* kCopyright = "Copyright (C) QMK Systems. All rights reserved.";
constexpr const char* kWebAddress = "https://www.qmksystems.example/product/fd/index.html";

}  // namespace

StatusCode Fd_InstallDefaults() {
    // The section exists like every program's; its keys are the framework's.
    return Setting_InstallDefaults("Communication", {}) ? kStatusOk : kStatusNoMemory;
}

StatusCode Fd_MigrateSettings() {
    return kStatusOk;
}

StatusCode Fd_SetIdentity() {
    return Appl_SetIdentity(kApplChanges, "Fendral", "Fendral", "9.2.0", "9.2.0", kCopyright,
                            "qmk.hlp", nullptr, nullptr, Fd_InstallDefaults, Fd_MigrateSettings,
                            nullptr, kWebAddress, nullptr, kFdMenuBitmapIds, kFdIndicators);
}
