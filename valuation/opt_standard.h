// COptStandard: the first page of the Options sheet: the portfolio folder, the lot limit, the
// grid's identifier input aids, reading aloud, the program size and the IRS mode.
#pragma once

#include "framework/option_binder.h"

#include <span>

class COptStandard : public COptionPage {
public:
    COptStandard();
    ~COptStandard() override;

    // The page's rows (section Input unless a row says otherwise).
    static std::span<const OptRow> Rows();
};
