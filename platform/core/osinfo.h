// Identity of the running operating system and user.
#pragma once

#include <string>

namespace plat {

// The kernel's release numbers from uname ("6.1.0-18-amd64" gives 6 and 1); false, with both
// left 0, when uname fails or its release text does not begin with "major.minor".
bool KernelVersion(int* major, int* minor);

// Parses a kernel release text as KernelVersion does; false when it does not begin with
// digits, '.', digits.
bool ParseKernelRelease(const std::string& release, int* major, int* minor);

// The login name of the real user (password database), else $LOGNAME, else $USER; empty when
// none is known.
std::string LoginName();

}  // namespace plat
