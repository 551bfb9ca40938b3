// CTvViewDate: a property page editing one date of the portfolio beyond the date of death (the
// Edit Dates sheet shows one for the distribution date and one for the appraisal date).
#pragma once

#include <string>

#include "foundation/dates.h"
#include "framework/control_page.h"
#include "framework/control_static.h"
#include "framework/control_string.h"

class CTvViewDate : public CControlPage {
public:
    CTvViewDate();
    ~CTvViewDate() override;

    // The tab title, the label and the date; before the page is added to a sheet.
    void Setup(const char* title, const char* label, DateSerial date);
    // The date of the field (0 when empty); the set-up date while the page was never shown.
    DateSerial GetDate() const;

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;

private:
    CControlStatic label_;
    CControlString date_field_;
    std::string label_text_;
    DateSerial date_ = 0;
    bool shown_ = false;
};
