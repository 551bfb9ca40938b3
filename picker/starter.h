// Starting the chosen valuation program: from the launcher's own folder first, then from
// $PATH, with an argument vector (never a shell), detached and not awaited.
#pragma once

#include <string>

// The folder of the running executable (from /proc/self/exe); empty when the system does not
// tell.
std::string Picker_OwnFolder();

// The executable of that name in the folder when it is there, else the first in $PATH; empty
// when neither holds one.
std::string Picker_FindProgram(const std::string& folder, const std::string& executable);

// Starts the program found for the executable with the path as its only argument and leaves
// it running on its own. False when none was found or it could not be started.
bool Picker_StartProgram(const std::string& folder, const std::string& executable,
                         const std::string& path);
