/*
 * Gives the display names of enumerated settings as static arrays ended by a null pointer, turns a
 * reading speed name into a rate, and lists the report layouts found among the settings sections.
 * For settings stored as a code, the array index is the code, so reordering or inserting names
 * would change what saved values mean. The layout list is built afresh from the section names at
 * every call.
 */
#include "engine/product_options.h"

#include <cstring>

#include "foundation/settings.h"

namespace {

constexpr const char* kBillToNames[] = {"None", "Printer", "Screen", "Printer and Screen", nullptr};

constexpr const char* kBellNames[] = {"None", "Attention", "Warning", nullptr};

constexpr const char* kPassthroughNames[] = {
    "None", "Filename", "Name", "Account", "Name, Account, Date, Report Type", "Custom", nullptr};

constexpr const char* kReadFieldNames[] = {"Identifier and Shares", "Identifier", "Shares",
                                           nullptr};

constexpr const char* kMortgageInputNames[] = {"Input Face Amount", "Input Remaining Principal",
                                               nullptr};
constexpr const char* kFullCouponNames[] = {"Amount", "Comment", nullptr};
constexpr const char* kTrustFundDayNames[] = {"Actual Days", "Trading Days", nullptr};
constexpr const char* kExtraDayNames[] = {"Default", "Extra Day", nullptr};

// Must keep the order and length of kReadSpeedRates, since the index found here is used there:
// "Fast" is at 2 and gives 3.
constexpr const char* kReadSpeedNames[] = {"Slow", "Default", "Fast", "Faster", nullptr};

// Speaking rates of kReadSpeedNames, by position.
constexpr int kReadSpeedRates[] = {-3, 0, 3, 6};

constexpr char kLayoutPrefix[] = "Report.";

}  // namespace

const char* const* Opt_BillToNames() {
    return kBillToNames;
}
const char* const* Opt_BellNames() {
    return kBellNames;
}
const char* const* Opt_PassthroughNames() {
    return kPassthroughNames;
}
const char* const* Opt_MortgageInputNames() {
    return kMortgageInputNames;
}
const char* const* Opt_FullCouponNames() {
    return kFullCouponNames;
}
const char* const* Opt_TrustFundDayNames() {
    return kTrustFundDayNames;
}
const char* const* Opt_ExtraDayNames() {
    return kExtraDayNames;
}
const char* const* Opt_ReadFieldNames() {
    return kReadFieldNames;
}
const char* const* Opt_ReadSpeedNames() {
    return kReadSpeedNames;
}

int Opt_ReadSpeedValue(const char* name) {
    if (name == nullptr) return 0;
    for (int i = 0; kReadSpeedNames[i] != nullptr; ++i) {
        if (std::strcmp(name, kReadSpeedNames[i]) == 0) return kReadSpeedRates[i];
    }
    return 0;
}

std::vector<std::string> Opt_ListReportDrivers() {
    std::vector<std::string> layouts;
    const size_t prefix = std::strlen(kLayoutPrefix);
    for (const std::string& section : Setting_GetSectionNames()) {
        // Tested before each section, so the list stops at 49 names and later sections are dropped
        // without notice.
        if (static_cast<int>(layouts.size()) == kOptMaxReportDrivers) break;
        if (section.compare(0, prefix, kLayoutPrefix) != 0) continue;
        std::string name = section.substr(prefix);
        // "Report.A" is listed as "A", while "Report.A.B" leaves "A.B" here and is skipped.
        if (name.find('.') != std::string::npos) continue;
        layouts.push_back(std::move(name));
    }
    return layouts;
}
