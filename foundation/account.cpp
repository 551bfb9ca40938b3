#include "foundation/account.h"

#include "foundation/settings.h"

namespace {

std::string Read(const char* key) {
    const char* value = Setting_GetString("Communication", key);
    return value != nullptr ? value : "";
}

}  // namespace

std::string Account_GetCode() {
    return Read("Account Code");
}

std::string Account_GetCompany() {
    return Read("Account Company");
}
