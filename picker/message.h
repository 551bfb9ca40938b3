// The launcher's two messages reach the user on standard error always, and in a message box
// when a display is there to show one.
#pragma once

#include <string>

// True when DISPLAY or WAYLAND_DISPLAY names a display.
bool Picker_DisplayAvailable();

// Writes the message (UTF-8) and a line end to standard error.
void Picker_WriteMessage(const std::string& text);

// Shows the message (UTF-8) in the launcher's error box; needs the application object.
void Picker_ShowMessage(const std::string& text);
