#include "platform/core/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace plat {

std::string TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string path = (base && *base) ? base : "/tmp";
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    path += "/qmk-" + std::to_string(getuid());
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return {};
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 0077) != 0) {
        errno = EACCES;
        return {};
    }
    return path;
}

}  // namespace plat
