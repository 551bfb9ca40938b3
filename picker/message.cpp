/*
 * Reports the launcher's messages and tells whether a box can be shown; texts arrive as UTF-8, go
 * unchanged to standard error and are converted to ANSI for the box.
 */
#include "picker/message.h"

#include "platform/core/encoding.h"
#include "platform/ui/app.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kCaption = "QMK Office Application Picker";

// A variable set to an empty value counts as unset.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool Picker_DisplayAvailable() {
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

void Picker_WriteMessage(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

void Picker_ShowMessage(const std::string& text) {
    (void)plat::SystemMessageBox(kCaption, plat::Utf8ToAnsi(text),
                                 plat::MB_OK | plat::MB_ICONERROR);
}
