// qmkdev secret: seals a text with the user's key, or opens a stored settings value.
#include <cstdio>
#include <string>

#include "foundation/secret.h"
#include "tools/qmkdev/command.h"

namespace {

int SecretCommand(const QmkdevArgs& args) {
    // Exactly two words are taken, so a text with spaces has to be quoted in the shell.
    if (args.size() != 2) return Qmkdev_Fail("secret protect TEXT | secret reveal STORED");
    if (args[0] == "protect") {
        const std::string sealed = Secret_Protect(args[1]);
        // An empty result is a failure only when there was something to seal; an empty text may
        // give an empty line.
        if (sealed.empty() && !args[1].empty()) return Qmkdev_Fail("could not seal the text");
        std::printf("%s\n", sealed.c_str());
        return 0;
    }
    if (args[0] == "reveal") {
        std::string plain;
        // Nothing goes to standard output unless opening succeeded, so a script never takes a
        // failed value for a plain text.
        if (!Secret_Reveal(args[1], &plain)) return Qmkdev_Fail("the value cannot be opened");
        std::printf("%s\n", plain.c_str());
        return 0;
    }
    return Qmkdev_Fail("unknown secret command: " + args[0]);
}

const QmkdevRegistrar kSecret("secret",
                              "  secret protect TEXT    the sealed form under the user's key\n"
                              "  secret reveal STORED   the plain text of a stored value\n",
                              SecretCommand);

}  // namespace
