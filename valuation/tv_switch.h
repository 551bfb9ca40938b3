// CTvSwitch: the valuation programs' command line. Besides the framework's words it reads the
// vendor exchange's plain words (valuation/core/vendor_args.h); a plain word the vendor grammar
// does not take keeps the framework's meaning (the first is the file to open). Only the estate
// program acts on a vendor (CTvApp::ProcessSwitches).
#pragma once

#include <string>
#include <vector>

#include "framework/switch.h"
#include "valuation/core/vendor_args.h"

class CTvSwitch : public CSwitch {
public:
    CTvSwitch() = default;
    ~CTvSwitch() override;

    void ParseParam(const std::string& param, bool is_flag, bool is_last) override;

    // True when the words (after the program name) name a vendor exchange.
    static bool NamesVendor(const std::vector<std::string>& words);

    VendorArgs vendor;
};
