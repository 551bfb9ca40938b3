#include "valuation/tv_switch.h"

CTvSwitch::~CTvSwitch() = default;

void CTvSwitch::ParseParam(const std::string& param, bool is_flag, bool is_last) {
    // The log-in's user and password come first: they may be any word.
    if (!is_flag && login_state == 0 && VendorArgs_Take(&vendor, param)) return;
    CSwitch::ParseParam(param, is_flag, is_last);
}

bool CTvSwitch::NamesVendor(const std::vector<std::string>& words) {
    CTvSwitch parsed;
    plat::ParseCommandLine(words, parsed);
    return parsed.vendor.vendor != kVendorNone;
}
