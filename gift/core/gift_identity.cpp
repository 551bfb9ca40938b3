#include "gift/core/gift_identity.h"

#include "engine/product_defaults.h"

const int kGiftMenuBitmaps[] = {57600, 57601, 57603, 57635, 57634, 57637, 1305,  1406,  1521,
                                1522,  1523,  1524,  19014, 19016, 57643, 19013, 19100, -1};

namespace {

StatusCode InstallGiftDefaults() {
    return Defaults_InstallGift(kApplGift);
}

}  // namespace

const ProgramIdentity& ProgramIdentity_Gift() {
    static const ProgramIdentity identity = {
        .kind = kApplGift,
        .product_name = "Brismel",
        .version = "9.2.0",
        .notice = "Copyright QMK Systems. All rights reserved.",
        // The page path is published with the doubled slash; the host answers it as is.
        .web_path = "//product/bm/index.html",
        .defaults = InstallGiftDefaults,
        .menu_bitmaps = kGiftMenuBitmaps,
    };
    return identity;
}
