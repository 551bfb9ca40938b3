// Where a setting is read: the file of the settings stack that gives its value, for messages
// that send the administrator to a key no dialog sets.
#pragma once

#include <string>

// "\"KEY\" in [SECTION]", then " of PATH (main layer)" or " (user layer)": the last file of the
// stack the layers were built from (Entr_LoadFile, Entr_LoadSettings) that holds the key, the
// user layer before the main layer; for a key no file holds, the installation's product file,
// else the last main-layer file, else the last file of the stack, where it would be read.
// Without a stack only the key and its section.
std::string Setting_DescribePlace(const char* section, const char* key);
