// COptReport: the Report page of the Options sheet: the name label and default titles, title
// and heading switches, font weight, the PDF cover page, the evaluation report's layout with
// its end-note and zero-share switches, whole-dollar totals, and the research report's items
// and layout (section Report).
#pragma once

#include "valuation/opt_profile_page.h"

#include <span>

class COptReport : public COptProfilePage {
public:
    COptReport();
    ~COptReport() override;

    static std::span<const OptRow> Rows();

    // The estate program hides the two end-note rows of omitted dividends and accruals (still
    // filled and stored unchanged).
    const OptionPageProfile& Profile() const override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CControlSpin driver_;
    bool driver_filled_ = false;
};
