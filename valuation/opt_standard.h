// COptStandard: the first page of the Options sheet: the portfolio folder, the lot limit, the
// grid's identifier input aids, reading aloud, the program size and the IRS mode.
#pragma once

#include "valuation/opt_profile_page.h"

#include <span>

class COptStandard : public COptProfilePage {
public:
    COptStandard();
    ~COptStandard() override;

    // The page's rows (section Input unless a row says otherwise).
    static std::span<const OptRow> Rows();

    // The estate program shows every row.
    const OptionPageProfile& Profile() const override;
};
