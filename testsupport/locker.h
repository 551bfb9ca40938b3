// An independent program that locks a file the way other programs do: python3's fcntl.lockf
// (a POSIX record lock). It opens the file, tries the lock once without waiting and prints
// "locked" or "busy <errno>"; when locked it holds the lock until its input is closed.
#pragma once

#include <unistd.h>

#include <string>

#include "testsupport/child_process.h"

namespace qmk_test {

// Starts the locker on path; exclusive asks for a write lock (the file opened "r+"),
// otherwise a read lock. Returns its first line ("locked", "busy 11", ...), empty after 30 s.
inline std::string StartLocker(ChildProcess& child, const std::string& path, bool exclusive) {
    static const char* kScript =
        "import fcntl, sys\n"
        "f = open(sys.argv[2], 'r+' if sys.argv[1] == 'ex' else 'r')\n"
        "try:\n"
        "    fcntl.lockf(f, (fcntl.LOCK_EX if sys.argv[1] == 'ex' else fcntl.LOCK_SH)"
        " | fcntl.LOCK_NB)\n"
        "except OSError as e:\n"
        "    print('busy', e.errno, flush=True)\n"
        "    sys.exit(3)\n"
        "print('locked', flush=True)\n"
        "sys.stdin.read()\n";
    // The system interpreter starts fast; a version-manager shim on PATH may take seconds.
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    if (!child.Start({python, "-c", kScript, exclusive ? "ex" : "sh", path})) return {};
    return child.ReadLine(30000);  // a loaded machine may start python slowly
}

}  // namespace qmk_test
