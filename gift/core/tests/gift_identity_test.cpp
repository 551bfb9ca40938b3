#include "gift/core/gift_identity.h"

#include <gtest/gtest.h>

#include "gift/core/tests/identity_checks.h"

namespace {

// The estate and gift programs' identities, registered as the programs register them: names,
// kind, product page with the version, menu images, and the defaults their routines install.
TEST(ProgramIdentity, EstateAndGiftRegisterTheirOwnValuesAndDefaults) {
    const identity_test::IdentityRow rows[] = {
        {&ProgramIdentity_Estate(),
         kApplEstate,
         "Tolvane",
         "/product/tv/index.html",
         {1200, 1300, 1401, 1201, 1301, 1402},
         "Estate Valuation",
         "Cusip/Shares"},
        {&ProgramIdentity_Gift(),
         kApplGift,
         "Brismel",
         "//product/bm/index.html",
         {1305, 1406},
         "Gift Valuation",
         "Excel (XLSX)"},
    };
    for (const auto& row : rows) identity_test::CheckIdentity(row);
}

}  // namespace
