/*
 * Supplies a Find profile whose scope list holds only a null entry, and works out the criteria
 * list's width.
 */
#include "gift/core/gift_find.h"

namespace {

const char* const kNoScopes[] = {nullptr};

}  // namespace

const FindProfile& GiftFind_Profile() {
    static const FindProfile profile = {.scopes = kNoScopes, .one_status = true};
    return profile;
}

int GiftFind_CriteriaWidth(int criterion, int criteria_width, int scope_width) {
    if (criterion == kFindText) return criteria_width;
    // Widths 200 and 100 give 309.
    return criteria_width + scope_width + kGiftFindScopeGap;
}
