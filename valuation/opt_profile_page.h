// COptProfilePage: an option page of the valuation programs whose rows a program varies by
// data. Each page class returns its program's OptionPageProfile from Profile(); this base
// fills the lists it names with their names, hides and moves the rows after filling, and on OK
// writes back only the keys the profile names (every row when it names none).
#pragma once

#include "framework/option_binder.h"
#include "valuation/core/option_page_profile.h"

#include <span>

class COptProfilePage : public COptionPage {
public:
    COptProfilePage(int template_id, std::span<const OptRow> rows, const char* help_path);
    ~COptProfilePage() override;

    // What this program shows of the page and what OK stores.
    virtual const OptionPageProfile& Profile() const = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
