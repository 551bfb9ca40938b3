#include "basis/tv_app_cost.h"

#include "basis/basis_res.h"
#include "basis/core/basis_identity.h"

const ProgramIdentity& CTvAppCost::Identity() const {
    return ProgramIdentity_Cost();
}

const TvResProfile& CTvAppCost::Resources() const {
    return BasisRes_Profile();
}
