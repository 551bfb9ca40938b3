/*
 * Reports the host as Linux with its kernel numbers and turns kind codes into names. The version
 * getters share one kernel query, and the name getters share one lookup table.
 */
#include "foundation/os_version.h"

#include "platform/core/osinfo.h"

namespace {

struct KindName {
    int code;
    const char* name;
};

// The lookup scans from the top and returns the first match, so the codes need no order but must
// stay unique.
constexpr KindName kKindNames[] = {
    {101, "PC-DOS"},
    {102, "MS-DOS"},
    {103, "OS/2-DOS"},
    {201, "Win32s"},
    {202, "Windows NT"},
    {203, "Windows 95"},
    {204, "Windows 98"},
    {205, "Windows ME"},
    {206, "Windows 2000"},
    {207, "Windows XP"},
    {208, "Windows XP (64-Bit)"},
    {209, "Windows Vista"},
    {210, "Windows 7"},
    {211, "Windows 8"},
    {212, "Windows 8.1"},
    {213, "Windows 10"},
    {214, "Windows 11"},
    {301, "HP-UX"},
    {302, "SunOS"},
    {303, "AIX"},
    {304, "Irix"},
    {kOsKindLinux, "Linux"},
};

}  // namespace

void Os_GetVersionNumbers(int* major, int* minor) {
    int a = 0;
    int b = 0;
    plat::KernelVersion(&a, &b);
    if (major) *major = a;
    if (minor) *minor = b;
}

int Os_GetMajorVersion() {
    int major = 0;
    Os_GetVersionNumbers(&major, nullptr);
    return major;
}

int Os_GetMinorVersion() {
    int minor = 0;
    Os_GetVersionNumbers(nullptr, &minor);
    return minor;
}

int Os_GetKind() {
    return kOsKindLinux;
}

const char* Os_GetKindName(int kind) {
    for (const KindName& k : kKindNames) {
        if (k.code == kind) return k.name;
    }
    return "Unknown";
}

const char* Os_GetName() {
    // The name is found only while the table keeps its kOsKindLinux row.
    return Os_GetKindName(Os_GetKind());
}
