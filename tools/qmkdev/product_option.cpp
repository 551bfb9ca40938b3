/*
 * Looks up a product by its exact, case-sensitive name in a fixed table and makes it the one this
 * process runs as. The row found stays valid for the whole run. Qmkdev_UseProduct takes it,
 * registers the identity, rebuilds the settings from nothing and only then installs the defaults
 * into them.
 */
#include "tools/qmkdev/product_option.h"

#include "basis/core/basis_identity.h"
#include "foundation/settings.h"
#include "gift/core/gift_identity.h"
#include "valuation/core/program_identity.h"

namespace {

const QmkdevProduct kProducts[] = {
    {.name = "estate", .identity = ProgramIdentity_Estate, .type = kReportDeath},
    {.name = "gift", .identity = ProgramIdentity_Gift, .type = kReportGift},
    {.name = "cost", .identity = ProgramIdentity_Cost, .type = kReportBasis},
};

}  // namespace

const QmkdevProduct* Qmkdev_FindProduct(const std::string& name) {
    for (const QmkdevProduct& product : kProducts) {
        if (name == product.name) return &product;
    }
    return nullptr;
}

bool Qmkdev_UseProduct(const QmkdevProduct& product, std::string* error) {
    const ProgramIdentity& identity = product.identity();
    (void)ProgramIdentity_Register(identity);
    Setting_FreeAll();
    if (Setting_Create() != 1) {
        *error = "out of memory";
        return false;
    }
    // An identity without a defaults function fails just as a negative result does; zero passes.
    if (identity.defaults == nullptr || identity.defaults() < 0) {
        *error = "defaults could not be installed";
        return false;
    }
    return true;
}
