// qmkdev path: the path rules from the shell.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/appl.h"
#include "foundation/env.h"
#include "foundation/folder_alias.h"
#include "foundation/os_version.h"
#include "foundation/paths.h"
#include "tools/qmkdev/command.h"

namespace {

// A null result counts as failure, and the reason is taken from errno. With ENOENT a failed join
// would read "path join: " and then the system's text for that error.
int Print(const char* result, const std::string& what) {
    if (!result) return Qmkdev_Fail(what + ": " + std::strerror(errno));
    std::printf("%s\n", result);
    return 0;
}

// Each form needs its exact number of arguments. "path join A" has two and not three, so it
// matches no branch and falls through to the usage text.
int PathCommand(const QmkdevArgs& args) {
    if (args.size() == 2 && args[0] == "normalize") {
        return Print(Path_Normalize(args[1].c_str()), "path normalize");
    }
    if (args.size() == 2 && args[0] == "full") {
        return Print(Path_GetFullPath(args[1].c_str()), "path full");
    }
    if (args.size() == 3 && args[0] == "join") {
        return Print(Path_Join(args[1].c_str(), args[2].c_str()), "path join");
    }
    if (args.size() == 2 && args[0] == "expand") {
        // The aliases are registered before the expansion, so that a text such as "<Desktop>" can
        // be resolved. The normalize, full and join forms run without this step.
        Appl_RegisterFolderAliases();
        return Print(Path_Expand(args[1].c_str()), "path expand");
    }
    if (args.size() == 1 && args[0] == "aliases") {
        Appl_RegisterFolderAliases();
        // An alias that cannot be expanded prints an empty second column and the loop goes on. The
        // output therefore has the same six lines in the same order on every machine, and the exit
        // code is 0.
        for (const char* alias :
             {"<Desktop>", "<My Documents>", "<Application Data>", "<Local Application Data>",
              "<Program Files>", "<Temporary Files>"}) {
            const char* folder = Path_Expand(alias);
            std::printf("%s\t%s\n", alias, folder ? folder : "");
        }
        return 0;
    }
    if (args.size() == 1 && args[0] == "os") {
        std::printf("%d\t%s %d.%d\n", Os_GetKind(), Os_GetName(), Os_GetMajorVersion(),
                    Os_GetMinorVersion());
        return 0;
    }
    return Qmkdev_Fail(
        "usage: path normalize PATH | path full PATH | path join FOLDER NAME | path expand PATH "
        "| path aliases | path os");
}

const QmkdevRegistrar kPath("path",
                            "  path normalize PATH       the normalised path\n"
                            "  path full PATH            the absolute path\n"
                            "  path join FOLDER NAME     the folder joined with the name\n"
                            "  path expand PATH          folder aliases and variables expanded\n"
                            "  path aliases              each folder alias and its folder\n"
                            "  path os                   the OS kind code and text\n",
                            PathCommand);

}  // namespace
