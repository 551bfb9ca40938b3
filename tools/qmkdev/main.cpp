// qmkdev: runs pieces of the core from the shell for tests and people.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "tools/qmkdev/command.h"

namespace {

// Maps each command name to its usage text and handler, and runs the handler named by the first
// argument. Registrar objects at namespace scope fill the map before main starts, so a new command
// needs no change here. Handlers get the arguments after the command name, and their result
// becomes the exit code.
struct Group {
    std::string usage;
    QmkdevHandler handler;
};

std::map<std::string, Group>& Groups() {
    // Built on first use, because registrars in other source files may run before this file's own
    // statics exist.
    static std::map<std::string, Group> groups;
    return groups;
}

int Usage() {
    std::fprintf(stderr, "usage: qmkdev COMMAND ...\n");
    for (const auto& [name, group] : Groups()) std::fprintf(stderr, "%s", group.usage.c_str());
    return 1;
}

}  // namespace

QmkdevRegistrar::QmkdevRegistrar(const char* group, const char* usage, QmkdevHandler handler) {
    Groups()[group] = Group{usage, handler};
}

int Qmkdev_Fail(const std::string& message) {
    std::fprintf(stderr, "qmkdev: %s\n", message.c_str());
    return 1;
}

bool Qmkdev_ParseLong(const std::string& text, long* out) {
    // Needed because strtol accepts empty text as 0 with nothing left over.
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be used: "12" passes, "12x" fails, and out keeps its old value on
    // failure.
    if (errno != 0 || *end != '\0') return false;
    *out = value;
    return true;
}

bool Qmkdev_ParseDouble(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0') return false;
    *out = value;
    return true;
}

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    if (argc < 2) return Usage();
    const auto it = Groups().find(argv[1]);
    if (it == Groups().end()) return Usage();
    QmkdevArgs args(argv + 2, argv + argc);
    return it->second.handler(args);
}
