// The Note option page's template (6600) and its control ids (6601 to 6608, one a line).
#pragma once

inline constexpr int kDlgOptNote = 6600;
inline constexpr int kOptNote1 = 6601;
inline constexpr int kOptNoteLines = 8;

// Registers the template (again is harmless).
void OptNoteRes_Register();
