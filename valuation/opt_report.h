// COptReport: the Report page of the Options sheet: the name label and default titles, title
// and heading switches, font weight, the PDF cover page, the evaluation report's layout with
// its end-note and zero-share switches, whole-dollar totals, and the research report's items
// and layout (section Report).
#pragma once

#include "framework/option_binder.h"

#include <span>

class COptReport : public COptionPage {
public:
    COptReport();
    ~COptReport() override;

    static std::span<const OptRow> Rows();

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CControlSpin driver_;
    bool driver_filled_ = false;
};
