// COptBilling: the Billing page of the Options sheet: where the monthly bill files go, how
// billing records are output after an evaluation, the bill listing's order, the passthrough
// data sent with each charge (a warning about personal data on the first choice other than
// "None") and the user's own price per charge type. The gift and cost-basis programs show
// other price rows through the two virtual operations.
#pragma once

#include "framework/option_binder.h"

#include <array>
#include <span>
#include <string>

class COptBilling : public COptionPage {
public:
    COptBilling();
    ~COptBilling() override;

    static std::span<const OptRow> Rows();

    // The warning a passthrough choice other than "None" shows.
    static std::string PassthroughWarning(const std::string& choice);

    // Shows the price rows while "Print User-Defined Prices: " is "Yes" (the extraction row
    // only while today's maker charges an extraction surcharge).
    virtual void UpdatePriceRows();
    // Warns once per page about the passthrough data; Cancel sets the list back to "None".
    virtual void OnPassthroughChange();

protected:
    // One price row: a charge type and flags, its Billing key and its label and field.
    struct PriceRow {
        int label_id;
        int field_id;
        int code;
        int flags;
        const char* key;
    };
    static const std::array<PriceRow, 8>& PriceRows();
    // True while today's maker extraction surcharge is above 0.
    static bool ExtractionCharged();

    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code) override;

    bool IsYes(int id);

private:
    CControlString* PriceField(int field_id);
    void WritePrice(const PriceRow& row);

    std::array<CControlString, 8> prices_;
    bool prices_filled_ = false;
    bool extraction_filled_ = false;
    bool acknowledged_ = false;
};
