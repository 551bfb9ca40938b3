// The per-user registry: one INI file, "$XDG_CONFIG_HOME/QMK Systems/registry.ini", read and
// written through the INI store.
//
// A section is a key path written with '\' ("HKEY_CLASSES_ROOT\.htm"); its entries are the
// key's values, and the entry "@" is the key's default value (an empty or null value name).
// Key paths and value names compare without letter case. Every read takes the file as it is on
// disk; every change rewrites it through a temporary file under a lock file beside it, so two
// programs changing values at once both keep their change. Returned texts belong to the calling
// thread, one buffer per function, valid until its next call of the same function.
#pragma once

#include <string>

// The registry file's path (empty when the system gives no configuration folder).
std::string Reg_GetFilePath();

// The value, or null when the file, the key or the value is absent.
const char* Reg_GetValue(const char* key, const char* name);

// Sets the value, creating the file and its folder when needed. 1, or 0 with errno when the
// file cannot be written (the previous file is then untouched) or the key or value name could
// not be read back (EINVAL: empty key, '=' or ':' in the name, a line break anywhere).
int Reg_SetValue(const char* key, const char* name, const char* value);

// Removes the value; 1, also when it was absent; 0 with errno when the file cannot be written.
int Reg_DeleteValue(const char* key, const char* name);

// The program's profile value of section and entry, kept under the key
// "HKEY_CURRENT_USER\Software\QMK Systems\<short name>\<section>"; null when absent.
const char* Reg_GetProfileString(const char* section, const char* entry);

// Stores the profile value; a null value removes it. 1, or 0 with errno as Reg_SetValue.
int Reg_WriteProfileString(const char* section, const char* entry, const char* value);
