// Which operating system runs the program.
//
// Kind codes name systems as the service knows them: 101-103 DOS, 201-214 Windows, 301-304
// other Unix systems, 400 Linux. This build always reports 400 with the kernel's major and
// minor numbers, so the text sent to the service reads like "Linux 6.1".
#pragma once

// Kind code of Linux.
inline constexpr int kOsKindLinux = 400;

// The kernel's major and minor numbers (0 and 0 when uname gives none); either output may be
// null.
void Os_GetVersionNumbers(int* major, int* minor);
int Os_GetMajorVersion();  // the major number alone
int Os_GetMinorVersion();  // the minor number alone

// The kind code of the running system: 400.
int Os_GetKind();

// The name of a kind code from the table; "Unknown" for a code not in it.
const char* Os_GetKindName(int kind);

// The name of the running system's kind: "Linux".
const char* Os_GetName();
