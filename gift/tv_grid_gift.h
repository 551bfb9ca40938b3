// brismel32's portfolio grid: the estate grid on the gift grid's model (Payments, Basis Value
// and Basis Date in use, one status icon per lot), the Payments choice stored by the gift rule
// and the rows filled before Copy, so undated lots carry the default basis date first.
#pragma once

#include "valuation/tv_grid.h"

class GiftGridModel;

class CTvGridGift : public CTvGrid {
public:
    GiftGridModel& GiftModel();

    bool OnEditFinish(int col, int row, plat::MaskedEditCtl* edit, std::string_view text,
                      bool cancel, int last_key) override;
    bool CopySelectedRows(bool cut) override;

protected:
    std::unique_ptr<LotGridModel> MakeModel(Portfolio* portfolio) override;
};
