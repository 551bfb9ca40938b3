/*
 * Keeps a table of environment entries in front of the process environment and expands "%NAME%",
 * "$NAME" and "${NAME}" references in text. Env_Put writes a value to both places; Env_Get reads
 * the table first, falls back to getenv and stores what it finds through Env_Put, while Env_Lookup
 * reads the table alone. Once a name is in the table, a later setenv made elsewhere is not seen
 * here. One mutex guards the table and this code's setenv and getenv calls. Expansion reads
 * through Env_Get, so it fills the table too.
 */
#include "foundation/env.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/paths.h"

namespace {

// Entries "NAME=value" in the order they were first stored.
std::mutex g_mutex;
std::vector<std::string> g_table;

// A '=' is refused because an entry is split right after the name: "A=B" as a name could not be
// told from name "A" with value "B=...".
bool ValidName(const char* name) {
    return name && *name && std::strchr(name, '=') == nullptr;
}

// The entry of the name, or null. Caller holds the mutex.
std::string* FindLocked(const char* name) {
    const size_t len = std::strlen(name);
    for (std::string& entry : g_table) {
        // The size test keeps entry[len] in range, and the '=' test stops a prefix from matching:
        // for "PATH", "PATHEXT=x" has 'E' at index 4. Letter case counts.
        if (entry.size() > len && entry[len] == '=' && entry.compare(0, len, name) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The value of a reference for the expansion; false when unset.
bool Value(const std::string& name, std::string* out) {
    const char* value = Env_Get(name.c_str());
    if (!value) return false;
    *out = value;
    return true;
}

// An unset or empty name stays as written. In "a%b%TEMP%" with "b" unset, "a%b" is copied and the
// scan resumes at the second '%', so "%TEMP%" is still found. Inserted values are not scanned
// again here.
std::string ExpandPercent(const std::string& text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find('%', pos);
        if (open == std::string::npos) break;
        const size_t close = text.find('%', open + 1);
        if (close == std::string::npos) break;
        out.append(text, pos, open - pos);
        const std::string name = text.substr(open + 1, close - open - 1);
        std::string value;
        if (!name.empty() && Value(name, &value)) {
            out += value;
            pos = close + 1;
        } else {
            // The closing '%' may open the next reference.
            out += '%';
            out += name;
            pos = close;
        }
    }
    out.append(text, pos, std::string::npos);
    return out;
}

// Unlike the percent form, an unset name vanishes from the text. Fails only for a "${" without its
// "}"; out may then hold a partial result.
bool ExpandDollar(const std::string& text, std::string* out) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t dollar = text.find('$', pos);
        if (dollar == std::string::npos) break;
        out->append(text, pos, dollar - pos);
        std::string name;
        size_t next = dollar + 1;
        bool braced = false;
        if (next < text.size() && text[next] == '{') {
            const size_t close = text.find('}', next + 1);
            if (close == std::string::npos) return false;
            name = text.substr(next + 1, close - next - 1);
            next = close + 1;
            braced = true;
        } else {
            // Digits count from the first character on, so "$5" is a reference to the name "5".
            size_t end = next;
            while (end < text.size() && IsNameChar(text[end])) ++end;
            name = text.substr(next, end - next);
            next = end;
        }
        if (name.empty()) {
            // Not a reference: the '$' (and an empty "{}") stay as written.
            out->append(text, dollar, braced ? next - dollar : 1);
            pos = braced ? next : dollar + 1;
            continue;
        }
        std::string value;
        if (Value(name, &value)) *out += value;
        pos = next;
    }
    out->append(text, pos, std::string::npos);
    return true;
}

}  // namespace

int Env_Put(const char* name, const char* value) {
    if (!ValidName(name)) {
        errno = EINVAL;
        return 0;
    }
    if (!value) value = "";
    std::string entry = std::string(name) + "=" + value;
    // The '=' is left out of the count: "A" with "bc" makes a 4-character entry that counts as 3.
    if (entry.size() - 1 > static_cast<size_t>(kEnvEntryCapacity)) {
        errno = E2BIG;
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    // Done before the table changes, so a failed setenv leaves the old entry in place.
    if (setenv(name, value, 1) != 0) return 0;
    std::string* found = FindLocked(name);
    if (found) {
        *found = std::move(entry);
    } else {
        g_table.push_back(std::move(entry));
    }
    return 1;
}

const char* Env_Lookup(const char* name) {
    thread_local std::string copy;
    if (!ValidName(name)) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string* found = FindLocked(name);
    if (!found) return nullptr;
    copy = found->substr(std::strlen(name) + 1);
    return copy.c_str();
}

const char* Env_Get(const char* name) {
    thread_local std::string copy;
    if (!ValidName(name)) {
        errno = ENOENT;
        return nullptr;
    }
    {
        // The lock must end with this block: Env_Put below takes the same non-recursive mutex. The
        // value is copied under it because a later setenv may invalidate getenv's pointer.
        std::lock_guard<std::mutex> lock(g_mutex);
        const std::string* found = FindLocked(name);
        if (found) {
            copy = found->substr(std::strlen(name) + 1);
            return copy.c_str();
        }
        const char* value = std::getenv(name);
        if (!value) {
            errno = ENOENT;
            return nullptr;
        }
        copy = value;
    }
    // A value the table cannot hold is handed out uncached.
    const int saved = errno;
    // Failing to store is no failure of the look-up, so errno goes back to what it was.
    if (!Env_Put(name, copy.c_str())) errno = saved;
    return copy.c_str();
}

const char* Env_Expand(const char* text) {
    thread_local std::string result;
    if (!text) text = "";
    std::string expanded;
    // Percent references go first, so a "$NAME" inside a value they bring in is expanded too, but
    // a "%NAME%" brought in by a dollar reference stays.
    if (!ExpandDollar(ExpandPercent(text), &expanded)) {
        errno = EINVAL;
        return nullptr;
    }
    return Path_HandBack(&result, std::move(expanded));
}
