/*
 * Resolves per-user and install folders to plain path strings, asking the environment first and
 * falling back to a path below the home folder. The desktop and documents lookups read
 * user-dirs.dirs in the config folder, and both that folder and the fallbacks rest on HomeFolder,
 * so a user without a home gets an empty result unless a variable or an absolute entry answers.
 * Nothing is cached: a later call sees a changed environment or file.
 */
#include "platform/core/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#ifndef QMK_INSTALL_PREFIX
#define QMK_INSTALL_PREFIX "/usr/local"
#endif

namespace plat {
namespace {

// The size test keeps the root folder: "///" shrinks to "/", never to the empty string that
// callers read as "no folder".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An environment variable that holds an absolute path; relative values are ignored, as the
// XDG rules ask.
std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return {};
    return WithoutTrailingSlash(value);
}

std::string BelowHome(const char* rest) {
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    // rest begins with '/', so a root home is dropped first: "/" and "/.config" give "/.config",
    // not "//.config".
    return (home == "/" ? std::string() : home) + rest;
}

// One value of user-dirs.dirs: lines XDG_NAME_DIR="$HOME/sub" or XDG_NAME_DIR="/abs/path";
// '#' starts a comment. Empty when the key is missing or its value is neither form.
std::string UserDir(const char* key) {
    const std::string config = ConfigFolder();
    if (config.empty()) return {};
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string prefix = std::string(key) + "=";
    std::string line;
    std::string found;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        // The prefix ends in '=', so a longer key that merely begins with this one does not match.
        if (line.compare(start, prefix.size(), prefix) != 0) continue;
        std::string value = line.substr(start + prefix.size());
        if (value.size() < 2 || value.front() != '"') continue;
        // The search starts behind the opening quote, and text after the closing one is ignored.
        const size_t close = value.find('"', 1);
        if (close == std::string::npos) continue;
        value = value.substr(1, close - 1);
        if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
            const std::string home = HomeFolder();
            if (home.empty()) continue;
            // substr(5) cuts off "$HOME": with the home /home/u, "$HOME/Desk" becomes
            // "/home/u/Desk". A root home with a bare "$HOME" leaves nothing, which the next line
            // turns back into "/".
            value = (home == "/" ? std::string() : home) + value.substr(5);
            if (value.empty()) value = "/";
        } else if (value.empty() || value[0] != '/') {
            continue;
        }
        found = WithoutTrailingSlash(value);  // the last line of a key wins, as in the shell
    }
    return found;
}

}  // namespace

std::string TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string path = (base && *base) ? base : "/tmp";
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    path += "/qmk-" + std::to_string(getuid());
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return {};
    // EEXIST above says only that the name is taken, so the owner and mode of what stands there
    // are checked too. lstat looks at a link itself, which then fails S_ISDIR.
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 0077) != 0) {
        errno = EACCES;
        return {};
    }
    return path;
}

std::string HomeFolder() {
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty()) return home;
    struct passwd pw {};
    struct passwd* result = nullptr;
    std::string buf(16384, '\0');
    // A user without an entry gives 0 with a null result, so both are tested. The entry's strings
    // lie in buf and must be copied before it goes.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
        result->pw_dir && result->pw_dir[0] == '/') {
        return WithoutTrailingSlash(result->pw_dir);
    }
    return {};
}

std::string ConfigFolder() {
    std::string folder = AbsoluteEnv("XDG_CONFIG_HOME");
    return folder.empty() ? BelowHome("/.config") : folder;
}

std::string DataFolder() {
    std::string folder = AbsoluteEnv("XDG_DATA_HOME");
    return folder.empty() ? BelowHome("/.local/share") : folder;
}

std::string DesktopFolder() {
    std::string folder = UserDir("XDG_DESKTOP_DIR");
    return folder.empty() ? BelowHome("/Desktop") : folder;
}

std::string DocumentsFolder() {
    std::string folder = UserDir("XDG_DOCUMENTS_DIR");
    return folder.empty() ? BelowHome("/Documents") : folder;
}

std::string InstallPrefix() {
    return WithoutTrailingSlash(QMK_INSTALL_PREFIX);
}

std::vector<std::string> ProgramFilesFolders() {
    std::vector<std::string> folders;
    for (const std::string& f :
         {InstallPrefix(), std::string("/usr"), std::string("/usr/local"), std::string("/opt")}) {
        // With the prefix "/usr/local" the list is /usr/local, /usr, /opt.
        if (!f.empty() && std::find(folders.begin(), folders.end(), f) == folders.end()) {
            folders.push_back(f);
        }
    }
    return folders;
}

}  // namespace plat
