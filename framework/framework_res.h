// The framework's own resources: the busy window's template (20000) and the warning-sign
// images of tabs and lists (25010 at 16 pixels on light grey for few colours; 25011-25014 at
// 16, 24, 32 and 48 pixels, and 25015-25018 the same for the other look).
#pragma once

// Registers them; call once at start (again is harmless).
void FrameworkRes_Register();

inline constexpr int kDlgBusy = 20000;
inline constexpr int kBusyText = 20001;
inline constexpr int kBusyBar = 20002;
