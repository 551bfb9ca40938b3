/*
 * Puts a CostGridModel under the gift grid and gives typed access to it.
 */
#include "basis/tv_grid_cost.h"

#include "basis/core/cost_grid_model.h"

std::unique_ptr<LotGridModel> CTvGridCost::MakeModel(Portfolio* portfolio) {
    return std::make_unique<CostGridModel>(portfolio);
}

// The unchecked cast relies on MakeModel creating a CostGridModel.
CostGridModel& CTvGridCost::CostModel() {
    return static_cast<CostGridModel&>(Model());
}
