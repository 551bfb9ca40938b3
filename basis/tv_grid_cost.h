// quorrin32's portfolio grid: the gift grid (rows filled before Copy, so undated lots carry the
// default basis date first) on the cost-basis model: "Pricing Date" the one lot column shown,
// one status icon per lot, Tab through 0, 1 and 4.
#pragma once

#include "gift/tv_grid_gift.h"

class CostGridModel;

class CTvGridCost : public CTvGridGift {
public:
    CostGridModel& CostModel();

protected:
    std::unique_ptr<LotGridModel> MakeModel(Portfolio* portfolio) override;
};
