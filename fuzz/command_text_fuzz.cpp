// Command texts from the settings (the browser command and the like) split into an argument
// vector: no word holds a quote, blanks and tabs part words only outside quotes, and every
// other character stays, in order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/process.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> words = plat::SplitCommandLine(line);
    // What the words must hold: the line without its quotes and its unquoted blanks.
    std::string kept;
    bool quoted = false;
    size_t quotes = 0;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            ++quotes;
        } else if (quoted || (c != ' ' && c != '\t')) {
            kept += c;
        }
    }
    std::string joined;
    for (const std::string& word : words) {
        Check(word.find('"') == std::string::npos);
        // Only a word that was quoted can hold a blank or be empty.
        if (word.empty() || word.find_first_of(" \t") != std::string::npos) Check(quotes > 0);
        joined += word;
    }
    Check(joined == kept);
    // Without quotes the words are exactly the runs of non-blank characters.
    if (quotes == 0) {
        std::vector<std::string> runs;
        std::string run;
        for (const char c : line) {
            if (c == ' ' || c == '\t') {
                if (!run.empty()) runs.push_back(run);
                run.clear();
            } else {
                run += c;
            }
        }
        if (!run.empty()) runs.push_back(run);
        Check(runs == words);
    }
    return 0;
}
