// The user's mimeapps.list as the file-type registration edits it. Inside [Default
// Applications] (as desktop key-file readers group lines) setting the portfolio's default leaves
// exactly one line for the type and removing it leaves none; every other line stays byte for
// byte and in order. Lines outside that group are never judged by what they say.
#include "platform/core/file_types.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kType = "application/x-qmk-portfolio";

struct Line {
    std::string raw;        // with its line end
    bool type_key = false;  // a key line of the type inside [Default Applications]
};

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The reader's view: one CR before the line end dropped, leading blanks dropped.
std::string Logical(std::string line) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t first = 0;
    while (first < line.size() && Blank(line[first])) ++first;
    return line.substr(first);
}

std::vector<Line> Parse(const std::string& text, std::string* type_value, int* type_keys) {
    std::vector<Line> lines;
    bool in_defaults = false;
    *type_keys = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        Line line{text.substr(start, next - start)};
        start = next;
        const std::string logical = Logical(line.raw);
        const std::size_t close = logical.find(']');
        if (!logical.empty() && logical[0] == '[' && close != std::string::npos &&
            logical.find_first_not_of(" \t", close + 1) == std::string::npos) {
            in_defaults = logical.substr(1, close - 1) == "Default Applications";
        } else if (in_defaults && !logical.empty() && logical[0] != '#') {
            const std::size_t equals = logical.find('=');
            std::size_t key_end = equals;
            while (key_end != std::string::npos && key_end > 0 && Blank(logical[key_end - 1])) {
                --key_end;
            }
            if (equals != std::string::npos && equals > 0 && logical.substr(0, key_end) == kType) {
                line.type_key = true;
                ++*type_keys;
                *type_value = logical.substr(equals + 1);
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// True when every line of from that is not a type key appears in to, in order. The last line
// of from may have gained its line end.
bool KeepsOtherLines(const std::vector<Line>& from, const std::vector<Line>& to) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (from[i].type_key) continue;
        const bool last = i + 1 == from.size();
        while (at < to.size() && to[at].raw != from[i].raw &&
               !(last && to[at].raw == from[i].raw + "\n")) {
            ++at;
        }
        if (at == to.size()) return false;
        ++at;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string list(reinterpret_cast<const char*>(data), size);
    std::string value;
    int keys = 0;
    const std::vector<Line> before = Parse(list, &value, &keys);

    const std::string set = plat::FileType_SetDefault(list, kType, "qmk-picker.desktop");
    const std::vector<Line> after_set = Parse(set, &value, &keys);
    if (keys != 1 || value.find_first_not_of(" \t") == std::string::npos) std::abort();
    if (value.substr(value.find_first_not_of(" \t")) != "qmk-picker.desktop;") std::abort();
    if (!KeepsOtherLines(before, after_set)) std::abort();
    if (plat::FileType_SetDefault(set, kType, "qmk-picker.desktop") != set) std::abort();

    const std::string removed = plat::FileType_RemoveDefault(set, kType);
    const std::vector<Line> after_remove = Parse(removed, &value, &keys);
    if (keys != 0) std::abort();
    // Removing drops the type's lines and touches nothing else.
    std::string expected;
    for (const Line& line : after_set) {
        if (!line.type_key) expected += line.raw;
    }
    if (removed != expected) std::abort();
    return 0;
}
