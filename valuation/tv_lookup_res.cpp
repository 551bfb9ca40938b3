/*
 * Hands the find, look-up and put/call dialog templates to the platform.
 */
#include "valuation/res/lookup_templates.h"
#include "valuation/tv_find.h"

void TvLookup_RegisterResources() {
    plat::res::Register(lookup_res::kFind);
    plat::res::Register(lookup_res::kLookup);
    plat::res::Register(lookup_res::kPutcall);
}
