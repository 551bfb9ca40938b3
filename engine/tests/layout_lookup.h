// Test-side look-up of a report layout key through the report builder's chain: layout with
// kind and ".Irs", with kind, with ".Irs", alone; then the same under "136 Columns, Portrait".
// Lets the layout tests judge what a report would actually print.
#pragma once

#include <optional>
#include <string>

#include "foundation/settings.h"

namespace layout_test {

inline std::optional<std::string> Lookup(const std::string& layout, const std::string& kind,
                                         bool irs, const std::string& key) {
    const std::string irs_suffix = irs ? ".Irs" : "";
    for (const std::string& name : {layout, std::string("136 Columns, Portrait")}) {
        const std::string p = "Report." + name;
        for (const std::string& section : {p + kind + irs_suffix, p + kind, p + irs_suffix, p}) {
            if (const char* value = Setting_GetString(section.c_str(), key.c_str())) {
                return std::string(value);
            }
        }
    }
    return std::nullopt;
}

}  // namespace layout_test
