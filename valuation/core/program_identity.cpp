/*
 * Holds the estate program's identity as constant data and hands it, with the values the programs
 * share, to the application layer. The identity keeps pointers to string literals and to the -1
 * ended tables here, which last as long as the program.
 */
#include "valuation/core/program_identity.h"

#include "engine/maker_contact.h"
#include "engine/product_defaults.h"

// A new command goes before the -1, at the place its image has in the strips.
const int kTvMenuBitmaps[] = {57600, 57601, 57603, 57635, 57634, 57637, 1200, 1300,
                              1401,  1201,  1301,  1402,  1521,  1522,  1523, 1524,
                              19014, 19016, 57643, 19013, 19100, -1};
const int kTvIndicators[] = {0, 59137, 59138, -1};

const ProgramIdentity& ProgramIdentity_Estate() {
    static const ProgramIdentity identity = {
        .kind = kApplEstate,
        .product_name = "Tolvane",
        .version = "9.2.0",
        .notice = "Copyright QMK Systems. All rights reserved.",
        .web_path = "/product/tv/index.html",
        .defaults = Defaults_InstallCallback,
        .menu_bitmaps = kTvMenuBitmaps,
    };
    return identity;
}

std::string ProgramIdentity_WebAddress(const ProgramIdentity& identity) {
    // A null path leaves the bare host address.
    return std::string("https://") + kMakerWebAddress +
           (identity.web_path ? identity.web_path : "");
}

StatusCode ProgramIdentity_Register(const ProgramIdentity& identity) {
    const std::string web = ProgramIdentity_WebAddress(identity);
    // The single name and version each fill two arguments, so the long and short forms cannot
    // differ.
    return Appl_SetIdentity(identity.kind, identity.product_name, identity.product_name,
                            identity.version, identity.version, identity.notice, "qmk.hlp", "qmk",
                            "QMK Portfolio", identity.defaults, Defaults_MigrateRunning, nullptr,
                            web.c_str(), "sample.qmk", identity.menu_bitmaps, kTvIndicators);
}
