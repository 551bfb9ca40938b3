#include "foundation/account.h"

#include <string>

#include "foundation/settings.h"

namespace {

constexpr const char* kSection = "Communication";

// The setting copied under the settings' lock: the stored text changes when the key is set.
const char* Read(std::string& buffer, const char* key) {
    auto lock = Setting_Lock();
    const char* value = Setting_GetString(kSection, key);
    buffer = value ? value : "";
    return buffer.c_str();
}

}  // namespace

const char* Account_GetCode() {
    thread_local std::string buffer;
    return Read(buffer, "Account Code");
}

const char* Account_GetCompany() {
    thread_local std::string buffer;
    return Read(buffer, "Account Company");
}
