#include "gift/opt_export_gift.h"

#include "reports/exchange_types.h"
#include "valuation/opt_exchange_res.h"

const OptionPageProfile& COptExportGift::Profile() const {
    // A stored type of the estate list ("Cusip/Shares") shows no selection and stays on OK.
    static const OptionPageProfile kGift = {
        .lists = {{kOptExportType, Export_GetTypeNamesGift}},
        .written = std::vector<std::string>{"Type", "Path"},
    };
    return kGift;
}
