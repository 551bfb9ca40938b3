#include "gift/tv_app_gift.h"

#include "gift/core/gift_identity.h"
#include "gift/gift_res.h"
#include "gift/tv_viewform_gift.h"

const ProgramIdentity& CTvAppGift::Identity() const {
    return ProgramIdentity_Gift();
}

const TvResProfile& CTvAppGift::Resources() const {
    return GiftRes_Profile();
}

std::unique_ptr<plat::View> CTvAppGift::CreateFormView() const {
    return CTvViewformGift::CreateObject();
}
