// Path texts from settings and command lines: normalising, joining, making absolute and
// expanding environment references never overrun, and their results keep their promises.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/env.h"
#include "foundation/folder_alias.h"
#include "foundation/paths.h"

namespace {

// Unlike assert, this still aborts when NDEBUG is defined.
void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The initialiser of a static runs on the first input only, so the variable and both aliases
    // are set once and serve the later inputs.
    static const bool registered = [] {
        setenv("QMK_FUZZ_VAR", "/var/qmk", 1);
        Path_AddAlias("<Desktop>", "/home/fuzz/Desktop", 1);
        Path_AddAlias("<Temporary Files>", "/tmp/qmk-0", 0);
        return true;
    }();
    (void)registered;
    // The text ends at its first NUL, as a C string from a file or field would.
    const std::string text(reinterpret_cast<const char*>(data), size);

    const char* norm = Path_Normalize(text.c_str());
    if (norm) {
        const std::string once = norm;
        Check(once.size() < kPathCapacity);
        Check(once.find('\\') == std::string::npos);
        Check(once.find("//") == std::string::npos);
        Check(once == "/" || once.empty() || once.back() != '/');
        // Normalising must be settled after one pass: a second pass may neither fail nor change
        // the text.
        const char* twice = Path_Normalize(once.c_str());
        Check(twice && once == twice);
        const std::string folder = Path_GetFolder(once.c_str());
        const std::string name = Path_GetFileName(once.c_str());
        if (once.find('/') != std::string::npos && once != "/") {
            // The root folder counts as empty here because it already is the slash: "/a" splits
            // into "/" and "a", and joining them unchanged would give "//a".
            Check((folder == "/" ? "" : folder) + "/" + name == once);
        }
        const std::string ext = Path_GetExtension(once.c_str());
        const std::string removed = Path_RemoveExtension(once.c_str());
        // The dot belongs to neither part: "/a/b.txt" must split into "/a/b" and "txt". Without an
        // extension nothing is compared.
        if (!ext.empty()) Check(removed + "." + ext == once);
    }

    const char* full = Path_GetFullPath(text.c_str());
    if (full) {
        const std::string f = full;
        Check(!f.empty() && f[0] == '/');
        Check(f.find("/./") == std::string::npos && f.find("/../") == std::string::npos);
        Check(f == "/" || f.back() != '/');
    }

    // The cut counts bytes, NULs included, and c_str() then ends each half at its own first NUL.
    // With the five bytes "ab\0cd", half is 2, so "ab" is joined with an empty text.
    const size_t half = text.size() / 2;
    const std::string a = text.substr(0, half);
    const std::string b = text.substr(half);
    const char* joined = Path_Join(a.c_str(), b.c_str());
    if (joined) Check(std::strlen(joined) < kPathCapacity);

    const char* expanded = Env_Expand(text.c_str());
    if (expanded) Check(std::strlen(expanded) < kPathCapacity);
    const char* aliases = Path_Expand(text.c_str());
    if (aliases) Check(std::strlen(aliases) < kPathCapacity);
    return 0;
}
