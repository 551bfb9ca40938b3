// COptBilling: the Billing page of the Options sheet: where the monthly bill files go, how
// billing records are output after an evaluation, the bill listing's order, the passthrough
// data sent with each charge (a warning about personal data on the first choice other than
// "None") and the user's own price per charge type. The gift and cost-basis programs show
// other price rows through the two virtual operations.
#pragma once

#include "valuation/opt_profile_page.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

class COptBilling : public COptProfilePage {
public:
    COptBilling();
    ~COptBilling() override;

    static std::span<const OptRow> Rows();

    // The warning a passthrough choice other than "None" shows.
    static std::string PassthroughWarning(const std::string& choice);

    // The estate program: the prices of the date of death, alternate, distribution and
    // appraisal dates, CMOs, the two surcharges and research queries; the rows of the other
    // programs' charges hidden.
    const OptionPageProfile& Profile() const override;

    // Shows the profile's price rows while "Print User-Defined Prices: " is "Yes" (the
    // extraction row only while today's maker charges an extraction surcharge).
    virtual void UpdatePriceRows();
    // Warns once per page about the passthrough data; Cancel sets the list back to "None".
    virtual void OnPassthroughChange();

protected:
    // True while today's maker extraction surcharge is above 0.
    static bool ExtractionCharged();

    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code) override;

    bool IsYes(int id);

private:
    void WritePrice(const OptionPriceRow& row, CControlString* field);

    // The fields of the profile's price rows, in its order; null for a row not built.
    std::vector<std::unique_ptr<CControlString>> prices_;
    bool prices_filled_ = false;
    bool acknowledged_ = false;
};
