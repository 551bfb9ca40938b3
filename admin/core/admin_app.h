// The programs whose files the administrator edits, by application index.
//
// The index equals the program's product code (ApplKind): 0 "Tolvane", 1 "Quorrin", 2 "Fendral",
// 3 "Brismel". Before it loads or writes a program's files the administrator registers that
// program's identity, so that the settings functions pick its file names, defaults and migration.
#pragma once

#include "foundation/status.h"

inline constexpr int kAdminApplicationCount = 4;

// The index of a program name (exact comparison, letter case counting); -1 for any other text.
int Admin_ApplicationIndex(const char* name);

// The program name of an index; null outside 0 to 3.
const char* Admin_ApplicationName(int index);

// The four names in index order, null-terminated (for the dialogs' lists).
const char* const* Admin_ApplicationNames();

// Registers the identity of the program with that index: product name "QMK Administrator",
// short name the program's name, version "9.2.0", help file "qmk.hlp", no document type, and the
// program's own defaults and migration (Defaults_InstallRunning, Defaults_MigrateRunning). 0;
// -202 for any other index, which changes nothing.
[[nodiscard]] StatusCode Admin_SetApplication(int index);

// The index last registered by Admin_SetApplication; -1 before the first.
int Admin_CurrentApplication();
