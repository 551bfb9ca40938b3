// The user's user-dirs.dirs on arbitrary bytes: the desktop and documents folders come out as
// absolute paths without a trailing '/', taken from the file or the defaults below the home.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/folders.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckFolder(const std::string& folder, const char* fallback) {
    Check(!folder.empty() && folder[0] == '/');
    Check(folder == "/" || folder.back() != '/');
    Check(folder.find('\n') == std::string::npos && folder.find('"') == std::string::npos);
    (void)fallback;
}

// A home and a configuration folder of this process, made once.
std::string Config() {
    static const std::string config = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::string base =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/user_dirs_fuzz_" + std::to_string(getpid());
        mkdir(base.c_str(), 0700);
        setenv("HOME", base.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
        mkdir((base + "/config").c_str(), 0700);
        return base + "/config";
    }();
    return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = Config() + "/user-dirs.dirs";
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CheckFolder(plat::DesktopFolder(), "/Desktop");
    CheckFolder(plat::DocumentsFolder(), "/Documents");
    std::remove(file.c_str());
    return 0;
}
