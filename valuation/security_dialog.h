// CTvSec: the dialog "Security Information" (template 5800) in which the user types or
// corrects one security record by hand. The groups of fields shown follow the chosen security
// type. The record is the caller's: after OK it holds the dialog's values (the caller merges it
// into the portfolio's security list with the user's marker); Cancel leaves it untouched. The
// dialog never touches the record's field markers.
#pragma once

#include "framework/control_dialog.h"
#include "framework/control_spin.h"
#include "framework/control_static.h"
#include "framework/control_string.h"
#include "valuation/core/security_rules.h"

#include <array>
#include <vector>

struct Qsip;

class CTvSec : public CControlDialog {
public:
    explicit CTvSec(QWidget* parent = nullptr);
    ~CTvSec() override;

    // Runs the dialog on the record (borrowed). 0 after OK, the record overwritten from the
    // fields; -4 after Cancel.
    int Run(Qsip* record);

    std::string DebugName() const override { return "CTvSec"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code) override;

private:
    struct Dividend {
        CControlString ex, rec, pay, income, principal, note;
        CControlSpin type, currency;
    };

    void InitReal(CControlString& field, double value);
    void OnTypeChange();
    SecTypeFields TypeFields() const;
    void WriteBack();

    Qsip* record_ = nullptr;
    bool ready_ = false;

    CControlStatic identifier_, cusip_, date_, mode_;
    CControlSpin type_, country_, currency_, price_currency_;
    CControlString name_, source_, income_, value_, note_;
    std::array<CControlString, 3> description_;
    CControlString last_date_, last_high_, last_low_, close_;
    CControlSpin last_kind_, next_kind_;
    CControlString next_date_, next_high_, next_low_;
    std::array<Dividend, 4> dividends_;
    CControlString dated_, maturity_, call_, first_coupon_, current_coupon_, rate_, delay_;
    CControlSpin accrual_type_, frequency_, status_, put_, mbs_type_;
    std::array<CControlString, 3> factors_;
    CControlString generic_description_, generic_accrual_, paydown_;
    // The dividend type texts the combos point into.
    std::vector<std::string> dividend_types_;
};
