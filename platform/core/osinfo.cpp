/*
 * Tells which kernel runs and who the user is, from uname, the password database and the
 * environment. KernelVersion passes uname's release text to ParseKernelRelease, which reads two
 * digit runs around a dot and ignores what follows.
 */
#include "platform/core/osinfo.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace plat {
namespace {

// Reads a run of digits at pos; false when there is none or it does not fit an int.
bool ReadNumber(const std::string& text, size_t* pos, int* out) {
    long value = 0;
    const size_t start = *pos;
    while (*pos < text.size() && std::isdigit(static_cast<unsigned char>(text[*pos]))) {
        value = value * 10 + (text[*pos] - '0');
        // Checked after each digit, so value stays below about ten million and cannot overflow
        // however long the run is.
        if (value > 1000000) return false;
        ++*pos;
    }
    if (*pos == start) return false;
    *out = static_cast<int>(value);
    return true;
}

}  // namespace

bool ParseKernelRelease(const std::string& release, int* major, int* minor) {
    size_t pos = 0;
    int a = 0;
    int b = 0;
    if (!ReadNumber(release, &pos, &a)) return false;
    if (pos >= release.size() || release[pos] != '.') return false;
    ++pos;
    // Both numbers are read before either output is written, so a failure here leaves
    // KernelVersion's zeros in place.
    if (!ReadNumber(release, &pos, &b)) return false;
    *major = a;
    *minor = b;
    return true;
}

bool KernelVersion(int* major, int* minor) {
    *major = 0;
    *minor = 0;
    struct utsname uts {};
    if (uname(&uts) != 0) return false;
    return ParseKernelRelease(uts.release, major, minor);
}

std::string LoginName() {
    struct passwd pw {};
    struct passwd* result = nullptr;
    std::string buf(16384, '\0');
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
        result->pw_name && result->pw_name[0]) {
        return result->pw_name;
    }
    for (const char* name : {"LOGNAME", "USER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

}  // namespace plat
