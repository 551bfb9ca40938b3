/*
 * Keeps the aliases in a list behind one mutex and turns a path that uses them into a normalised
 * one. Aliases are replaced first, so a folder text may itself hold environment references for
 * Env_Expand, and Path_Normalize comes last, on the finished text.
 */
#include "foundation/folder_alias.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/env.h"
#include "foundation/paths.h"

namespace {

struct FolderAlias {
    std::string alias;
    std::string folder;
    int flag = 0;
};

std::mutex g_mutex;
std::vector<FolderAlias> g_aliases;

// Every occurrence, left to right without overlap; the replacement is not searched again.
std::string ReplaceAll(const std::string& text, const std::string& find,
                       const std::string& replacement) {
    // An empty search text would match at every position without moving pos, and the loop would
    // not end.
    if (find.empty()) return text;
    std::string out;
    size_t pos = 0;
    for (;;) {
        const size_t hit = text.find(find, pos);
        if (hit == std::string::npos) break;
        out.append(text, pos, hit - pos);
        out += replacement;
        pos = hit + find.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::string ReplaceAliases(const char* path, bool only_flagged) {
    std::string text = path ? path : "";
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const FolderAlias& a : g_aliases) {
        if (only_flagged && a.flag != 1) continue;
        // Each pass works on the outcome of the one before, so an alias inside a folder text is
        // replaced too if it was registered later, but not if it was registered earlier.
        text = ReplaceAll(text, a.alias, a.folder);
    }
    return text;
}

}  // namespace

int Path_AddAlias(const char* alias, const char* folder, int flag) {
    if (!alias || !*alias) {
        errno = EINVAL;
        return 0;
    }
    if (!folder) folder = "";
    if (std::strlen(alias) > static_cast<size_t>(kAliasCapacity) ||
        std::strlen(folder) > static_cast<size_t>(kAliasFolderCapacity)) {
        errno = ENAMETOOLONG;
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_aliases.push_back(FolderAlias{alias, folder, flag});
    return 1;
}

const char* Path_ExpandAliases(const char* path, int only_flagged) {
    // Path_Expand and Path_HasAliases come through here as well, so a call of either can replace
    // the text an earlier call returned.
    thread_local std::string buffer;
    std::string text = ReplaceAliases(path, only_flagged != 0);
    const char* expanded = Env_Expand(text.c_str());
    if (expanded) {
        text = expanded;
    } else if (errno == ENAMETOOLONG) {
        return nullptr;
    }
    const char* norm = Path_Normalize(text.c_str());
    if (!norm) return nullptr;
    buffer = norm;
    return buffer.c_str();
}

const char* Path_Expand(const char* path) {
    return Path_ExpandAliases(path, 0);
}

int Path_HasAliases(const char* path) {
    const char* norm = Path_Normalize(path);
    if (!norm) return 0;
    // Copied because Path_Expand calls Path_Normalize again, which reuses the buffer norm points
    // to.
    const std::string before = norm;
    const char* expanded = Path_Expand(path);
    return expanded && before != expanded ? 1 : 0;
}
