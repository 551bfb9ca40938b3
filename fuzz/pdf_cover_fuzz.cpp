// The cover page named by the settings is a file from outside: merging it (as the cover and as
// the report) must end in a result or a failure text, never a crash.
#include "platform/pdf/pdf_merge.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    std::string input = folder + "/pdf_cover_fuzz_XXXXXX";
    const int fd = mkstemp(input.data());
    if (fd < 0) return 0;
    const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    if (written) {
        const std::string output = input + ".out";
        std::string message;
        (void)plat::Pdf_MergeCover(input, input, output, &message);
        (void)plat::Pdf_CountPages(output);
        std::remove(output.c_str());
    }
    std::remove(input.c_str());
    return 0;
}
