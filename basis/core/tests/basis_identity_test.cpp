/*
 * Checks the cost-basis identity against its expected values, then looks at the settings its
 * defaults create. The second test depends on its order: register the identity, empty the
 * settings, install the defaults, and only then look up sections.
 */
#include "basis/core/basis_identity.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/settings.h"
#include "gift/core/tests/identity_checks.h"

namespace {

TEST(BasisIdentity, RegistersItsOwnValuesAndDefaults) {
    identity_test::CheckIdentity({&ProgramIdentity_Cost(),
                                  kApplBasis,
                                  "Quorrin",
                                  "/product/qr/index.html",
                                  {1304, 1405},
                                  "Basis Valuation",
                                  "Excel (XLSX)"});
}

// The cost-basis defaults leave out the "(Simple)" and "(CUSIP)" layouts: the report styles
// of a fresh installation are the three basic ones.
TEST(BasisIdentity, DefaultsOfferOnlyTheThreeBasicLayouts) {
    ASSERT_EQ(ProgramIdentity_Register(ProgramIdentity_Cost()), kStatusOk);
    // Starts without settings, so that a section found below comes from the install.
    Setting_FreeAll();
    ASSERT_EQ(Appl_InstallDefaults(), kStatusOk);
    const char* layouts[] = {"136 Columns, Portrait", "136 Columns, Landscape",
                             "80 Columns, Portrait"};
    for (const char* layout : layouts) {
        const std::string section = std::string("Report.") + layout;
        EXPECT_TRUE(Setting_SectionExists(section.c_str())) << section;
    }
    // One name of each left-out kind; a layout's section is "Report." followed by its name.
    for (const char* layout :
         {"136 Columns, Portrait (Simple)", "136 Columns, Landscape (CUSIP)"}) {
        const std::string section = std::string("Report.") + layout;
        EXPECT_FALSE(Setting_SectionExists(section.c_str())) << section;
    }
    // The settings are shared by the whole process, so later tests must not find these.
    Setting_FreeAll();
}

}  // namespace
