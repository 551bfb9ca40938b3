/*
 * Holds the constant identity record of the cost-basis program, to be registered before defaults
 * are installed, and the image list it shares with the resource profile.
 */
#include "basis/core/basis_identity.h"

#include "engine/product_defaults.h"

const int kBasisMenuBitmaps[] = {57600, 57601, 57603, 57635, 57634, 57637, 1304,  1405,  1521,
                                 1522,  1523,  1524,  19014, 19016, 57643, 19013, 19100, -1};

namespace {

// Fixes the product code, so the record can hold a function without arguments.
StatusCode InstallCostDefaults() {
    return Defaults_InstallCost(kApplBasis);
}

}  // namespace

const ProgramIdentity& ProgramIdentity_Cost() {
    static const ProgramIdentity identity = {
        .kind = kApplBasis,
        .product_name = "Quorrin",
        .version = "9.2.0",
        .notice = "Copyright QMK Systems. All rights reserved.",
        .web_path = "/product/qr/index.html",
        .defaults = InstallCostDefaults,
        .menu_bitmaps = kBasisMenuBitmaps,
    };
    return identity;
}
