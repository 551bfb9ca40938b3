/*
 * Resolves a program name to a path before starting it, so a missing program shows as an empty
 * string and no process is made for it.
 */
#include "picker/starter.h"

#include "platform/core/process.h"

#include <unistd.h>

#include <vector>

std::string Picker_OwnFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0) return {};
        // readlink() cuts silently and adds no null, so a completely filled buffer may hold a
        // shortened path; it is doubled and read again until room is left.
        if (static_cast<size_t>(n) < buffer.size()) {
            const std::string self(buffer.data(), static_cast<size_t>(n));
            const size_t slash = self.rfind('/');
            if (slash == std::string::npos) return {};
            return slash == 0 ? "/" : self.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string Picker_FindProgram(const std::string& folder, const std::string& executable) {
    // With an empty folder the joined name would be "/name", a look-up in the root.
    if (!folder.empty()) {
        const std::string beside = plat::FindProgram(folder + "/" + executable);
        if (!beside.empty()) return beside;
    }
    return plat::FindProgram(executable);
}

bool Picker_StartProgram(const std::string& folder, const std::string& executable,
                         const std::string& path) {
    const std::string program = Picker_FindProgram(folder, executable);
    if (program.empty()) return false;
    const pid_t pid = plat::StartProcess({program, path});
    if (pid < 0) return false;
    plat::DetachProcess(pid);
    return true;
}
