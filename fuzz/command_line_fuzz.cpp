// The programs' command line on arbitrary words (parted by NUL bytes): flags and plain words
// are told apart as the parser promises, the first plain word is the file and "-pt" takes at
// most three more.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/command_line.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Records what the parser hands over, then lets the base parse it.
class Recorder : public plat::CommandLineInfo {
public:
    void ParseParam(const std::string& param, bool is_flag, bool is_last) override {
        calls.push_back({param, is_flag, is_last});
        CommandLineInfo::ParseParam(param, is_flag, is_last);
    }
    struct Call {
        std::string param;
        bool is_flag;
        bool is_last;
    };
    std::vector<Call> calls;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (size > 0) words.push_back(word);

    Recorder info;
    plat::ParseCommandLine(words, info);
    // Every word but the first "--" reaches the parser, the last one marked last.
    size_t at = 0;
    bool options_end = false;
    for (size_t i = 0; i < words.size(); ++i) {
        if (!options_end && words[i] == "--") {
            options_end = true;
            continue;
        }
        Check(at < info.calls.size());
        const auto& call = info.calls[at++];
        Check(call.is_last == (i + 1 == words.size()));
        const bool flag = !options_end && words[i].size() > 1 && words[i][0] == '-';
        Check(call.is_flag == flag);
        Check(flag ? words[i].size() > call.param.size() &&
                         words[i].compare(words[i].size() - call.param.size(), call.param.size(),
                                          call.param) == 0
                   : call.param == words[i]);
    }
    Check(at == info.calls.size());
    // The file is the first plain word that is not empty (an empty one names no file).
    for (const auto& call : info.calls) {
        if (call.is_flag || call.param.empty()) continue;
        Check(info.file_name == call.param);
        break;
    }
    if (info.file_name.empty()) {
        Check(info.printer_name.empty() && info.driver_name.empty() && info.port_name.empty());
    }
    return 0;
}
