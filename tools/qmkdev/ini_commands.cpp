// qmkdev ini: the INI store from the shell.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/pref.h"
#include "tools/qmkdev/command.h"

namespace {

// Reads the file as the settings layers do and writes the store back to standard output.
int Roundtrip(const QmkdevArgs& args) {
    if (args.size() < 2 || args.size() > 3)
        return Qmkdev_Fail("usage: ini roundtrip FILE [DEFAULT]");
    // Index 0 holds the word "roundtrip", so three arguments mean that DEFAULT was given.
    const char* default_section = args.size() == 3 ? args[2].c_str() : "Default";
    PrefStore* store = nullptr;
    if (!Pref_Create(&store)) return Qmkdev_Fail("out of memory");
    if (!Pref_Read(store, args[1].c_str(), default_section, 1)) {
        // Copied before the store is freed, because freeing may change errno.
        const std::string reason = std::strerror(errno);
        Pref_Free(&store);
        return Qmkdev_Fail("cannot read " + args[1] + ": " + reason);
    }
    // The text is held in its own string, so the store can be released before any output and the
    // write failure below has nothing to clean up.
    const std::string bytes = Pref_Format(store);
    Pref_Free(&store);
    // The flush is part of the test: a full disk may show up only when buffered bytes are pushed
    // out.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
        return Qmkdev_Fail("cannot write standard output");
    }
    return 0;
}

int Ini(const QmkdevArgs& args) {
    if (!args.empty() && args[0] == "roundtrip") return Roundtrip(args);
    return Qmkdev_Fail("usage: ini roundtrip FILE [DEFAULT]");
}

const QmkdevRegistrar registrar(
    "ini",
    "  ini roundtrip FILE [DEFAULT]   read an INI file (lines before the "
    "first header into DEFAULT, \"Default\" when not given) and write it "
    "to standard output\n",
    Ini);

}  // namespace
