/*
 * Takes path texts apart and puts them together by string work; only the full-path functions ask
 * the system for the current folder, and the program-files test also calls stat. Most public
 * functions turn a null argument into an empty text, build the result in a local string with the
 * helpers of the unnamed namespace, and pass it to Path_HandBack. That function checks the length
 * and moves the result into the caller's thread_local buffer. Since the buffer changes last, a
 * function may be given its own earlier result as input, though that earlier text is gone
 * afterwards.
 */
#include "foundation/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/strings.h"
#include "platform/core/folders.h"

namespace {

bool IsSep(char c) {
    return c == '/' || c == '\\';
}

// Order matters: separators first, so that "~\a" is seen as "~/a", then the home folder, then the
// collapsing. With home "/home/u", "~\a//b/" becomes "~/a//b/", then "/home/u/a//b/", and finally
// "/home/u/a/b". When no home folder is known the '~' stays as an ordinary character.
std::string Normalize(const std::string& text) {
    std::string in = text;
    for (char& c : in) {
        if (c == '\\') c = '/';
    }
    // The home folder goes in before the collapsing, so that its own separators are cleaned too.
    if (!in.empty() && in[0] == '~') {
        const std::string home = plat::HomeFolder();
        if (!home.empty()) {
            const size_t slash = in.find('/');
            in = home + "/" + (slash == std::string::npos ? "" : in.substr(slash + 1));
        }
    }
    std::string out;
    out.reserve(in.size());
    for (char c : in) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    // The size test keeps the root: "/" must not shrink to an empty text, which would read as a
    // relative path.
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// One leading separator of the name is dropped even when the folder is empty, so "" and "/x" give
// the relative "x". An empty name gives the folder back: "/a" becomes "/a/" and then loses its
// last separator.
std::string Combine(const std::string& folder, const std::string& name) {
    std::string out = folder;
    std::string rest = name;
    if (!rest.empty() && IsSep(rest[0])) rest.erase(0, 1);
    if (!out.empty() && !IsSep(out.back())) out += '/';
    out += rest;
    if (out.size() > 1 && IsSep(out.back())) out.pop_back();
    return out;
}

// Index of the point that starts the extension in the normalised path, or npos.
size_t ExtensionPoint(const std::string& path) {
    // The search is confined to the last name, so the point in "/a.b/c" is not taken for an
    // extension. For "/a/x.tar.gz" the name starts at 3 and its last point is at 5, giving index
    // 8.
    const size_t slash = path.rfind('/');
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const std::string name = path.substr(name_start);
    if (name == "." || name == "..") return std::string::npos;
    const size_t point = name.rfind('.');
    if (point == std::string::npos || point == 0) return std::string::npos;
    return name_start + point;
}

std::string FileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Resolves the parts as text, without asking the file system, so ".." after a symbolic link drops
// the link's name and not a part of its target. *out is written only on success; on failure errno
// is the one getcwd left.
bool FullPath(const std::string& input, std::string* out) {
    std::string path = Normalize(input);
    if (path.empty() || path[0] != '/') {
        std::vector<char> cwd(kPathCapacity);
        if (!getcwd(cwd.data(), cwd.size())) return false;
        path = Combine(cwd.data(), path);
    }
    std::vector<std::string> parts;
    size_t pos = 1;
    // The parts work as a stack: "/a/./b/../c" pushes a and b, pops b and pushes c, giving "/a/c".
    // A ".." on an empty stack does nothing, which keeps "/.." at the root.
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    *out = result.empty() ? "/" : result;
    return true;
}

// Both texts must be normalised already: a folder ending in '/', other than the root, would match
// nothing below it. The character after the common prefix decides, so for "/usr" the 'x' in
// "/usrx" refuses it. The root is its own case because its prefix already includes the separator.
bool Inside(const std::string& folder, const std::string& path) {
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
    return folder == "/" || path.size() == folder.size() || path[folder.size()] == '/';
}

}  // namespace

const char* Path_HandBack(std::string* buffer, std::string value) {
    // The terminator needs a byte too, so 4095 characters are the longest text accepted.
    if (value.size() >= kPathCapacity) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    *buffer = std::move(value);
    return buffer->c_str();
}

int Path_NormalizeInPlace(char* text, size_t capacity) {
    if (!text) {
        errno = EINVAL;
        return 0;
    }
    const std::string out = Normalize(text);
    // The result can be longer than the input because of the home folder, hence the check before
    // anything is copied. Equality is refused to leave room for the terminator.
    if (out.size() >= capacity || out.size() >= kPathCapacity) {
        errno = ENAMETOOLONG;
        return 0;
    }
    std::memcpy(text, out.c_str(), out.size() + 1);
    return 1;
}

const char* Path_Normalize(const char* path) {
    thread_local std::string buffer;
    return Path_HandBack(&buffer, Normalize(Str_OrEmpty(path)));
}

const char* Path_Combine(const char* folder, const char* name) {
    thread_local std::string buffer;
    return Path_HandBack(&buffer, Combine(Str_OrEmpty(folder), Str_OrEmpty(name)));
}

const char* Path_Join(const char* folder, const char* name) {
    thread_local std::string buffer;
    // Normalising after the joining means a '~' that begins the name is expanded only when the
    // folder is empty; "/a" and "~/x" give "/a/~/x".
    return Path_HandBack(&buffer, Normalize(Combine(Str_OrEmpty(folder), Str_OrEmpty(name))));
}

const char* Path_AddExtension(const char* name, const char* extension) {
    thread_local std::string buffer;
    std::string out = Str_OrEmpty(name);
    const std::string ext = Str_OrEmpty(extension);
    if (!ext.empty()) {
        // Only a missing point is added; existing ones are not merged, so "a." with ".txt" gives
        // "a..txt".
        if ((out.empty() || out.back() != '.') && ext[0] != '.') out += '.';
        out += ext;
    }
    return Path_HandBack(&buffer, std::move(out));
}

const char* Path_GetFullPath(const char* path) {
    thread_local std::string buffer;
    std::string out;
    if (!FullPath(Str_OrEmpty(path), &out)) return nullptr;
    return Path_HandBack(&buffer, std::move(out));
}

const char* Path_GetFolder(const char* path) {
    thread_local std::string buffer;
    const std::string norm = Normalize(Str_OrEmpty(path));
    const size_t slash = norm.rfind('/');
    if (slash == std::string::npos) return Path_HandBack(&buffer, "");
    // A slash at 0 means the name lies in the root, where cutting before the slash would leave an
    // empty text.
    return Path_HandBack(&buffer, slash == 0 ? "/" : norm.substr(0, slash));
}

const char* Path_GetFileName(const char* path) {
    thread_local std::string buffer;
    return Path_HandBack(&buffer, FileName(Normalize(Str_OrEmpty(path))));
}

const char* Path_GetExtension(const char* path) {
    thread_local std::string buffer;
    const std::string norm = Normalize(Str_OrEmpty(path));
    const size_t point = ExtensionPoint(norm);
    return Path_HandBack(&buffer, point == std::string::npos ? "" : norm.substr(point + 1));
}

const char* Path_RemoveExtension(const char* path) {
    thread_local std::string buffer;
    const std::string norm = Normalize(Str_OrEmpty(path));
    const size_t point = ExtensionPoint(norm);
    return Path_HandBack(&buffer, point == std::string::npos ? norm : norm.substr(0, point));
}

const char* Path_GetTitle(const char* path) {
    thread_local std::string buffer;
    const std::string norm = Normalize(Str_OrEmpty(path));
    const size_t point = ExtensionPoint(norm);
    return Path_HandBack(&buffer,
                         FileName(point == std::string::npos ? norm : norm.substr(0, point)));
}

const char* Path_GetShortTitle(const char* path) {
    thread_local std::string buffer;
    // This call refills the buffer of Path_GetTitle, so a title the thread got from there earlier
    // must be copied before asking for the short one.
    const char* title = Path_GetTitle(path);
    if (!title) return nullptr;
    return Path_HandBack(&buffer, std::string(title).substr(0, 8));
}

const char* Path_ToLower(const char* path) {
    thread_local std::string buffer;
    std::string norm = Normalize(Str_OrEmpty(path));
    for (char& c : norm) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return Path_HandBack(&buffer, std::move(norm));
}

int Path_HasDrive(const char* text) {
    return text && (IsSep(text[0]) || text[0] == '~') ? 1 : 0;
}

int Path_HasFolder(const char* path) {
    return Normalize(Str_OrEmpty(path)).find('/') != std::string::npos ? 1 : 0;
}

// Compares texts, so two links to one file count as different. The answer is also 0 when a full
// path cannot be had.
int Path_IsSame(const char* a, const char* b) {
    std::string full_a;
    std::string full_b;
    if (!FullPath(Str_OrEmpty(a), &full_a) || !FullPath(Str_OrEmpty(b), &full_b)) return 0;
    return full_a == full_b ? 1 : 0;
}

int Path_IsInside(const char* folder, const char* path) {
    return Inside(Normalize(Str_OrEmpty(folder)), Normalize(Str_OrEmpty(path))) ? 1 : 0;
}

int Path_IsInProgramFiles(const char* path) {
    // Absolute and without "..", so that "/usr/../home/x" does not pass for a program folder.
    std::string norm;
    if (!FullPath(Str_OrEmpty(path), &norm)) return 0;
    struct stat st {};
    // A file, or a path that does not exist yet, is judged by the folder it would lie in:
    // "/usr/bin/ls" is tested as "/usr/bin". FullPath's result begins with '/', so a slash is
    // found here.
    if (stat(norm.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        const size_t slash = norm.rfind('/');
        norm = slash == std::string::npos ? "" : (slash == 0 ? "/" : norm.substr(0, slash));
    }
    for (const std::string& folder : plat::ProgramFilesFolders()) {
        if (Inside(folder, norm)) return 1;
    }
    return 0;
}

std::string SafeFileName(const char* name) {
    std::string safe = name ? name : "";
    for (char& c : safe) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
    }
    // Must come before the test for dots, which an empty text would pass as well and stay empty.
    if (safe.empty()) return "Portfolio";
    // "." and ".." would name folders instead of a file; ".." becomes "__", while ".a" is kept.
    if (safe.find_first_not_of('.') == std::string::npos) safe.assign(safe.size(), '_');
    return safe;
}
