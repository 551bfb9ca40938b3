// Status answers of the maker's news service (an outside HTTPS peer) through the answer reader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "comm/news.h"
#include "foundation/settings.h"

// Hands the whole input to News_ReadAnswer as one answer, then checks what News_GetStatus reports
// whatever the return code was, so a refused answer must also leave the fields within their
// limits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Setting_Create runs once per process; if it did not return 1, each later input returns at
    // once without being tested.
    static const bool ready = Setting_Create() == 1;
    if (!ready) return 0;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const StatusCode rc = News_ReadAnswer(body);
    if (rc != 0 && rc != -202 && rc != -100 && rc != -2) __builtin_trap();
    const NewsStatus s = News_GetStatus();
    if (s.version.size() > kNewsVersionChars || s.first_name.size() > kNewsFirstNameChars ||
        s.last_name.size() > kNewsLastNameChars || s.mail.size() > kNewsMailChars ||
        s.phone.size() > kNewsPhoneChars || s.fax.size() > kNewsFaxChars ||
        s.state.size() > kNewsStateChars || s.zip.size() > kNewsZipChars) {
        __builtin_trap();
    }
    if (s.request < 0 || s.request > 2 || s.list_count < 0) __builtin_trap();
    for (const auto& name : s.list_names) {
        if (name.size() > kNewsListNameChars) __builtin_trap();
    }
    for (const NewsYell& y : s.yells) {
        if (y.type != 0 && y.type != 1) __builtin_trap();
        // An empty href passes as a yell without a link; any other text has to satisfy
        // News_IsWebLink.
        if (!y.href.empty() && !News_IsWebLink(y.href.c_str())) __builtin_trap();
    }
    return 0;
}
