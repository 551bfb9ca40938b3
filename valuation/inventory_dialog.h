// CTvInv: the dialog "Inventory Information" (template 5600) that edits one row of a lot's
// inventory at one date kind: the inventory itself (row 0) or one of its actions. It marks
// fields that break a rule light yellow with a tool tip, enables OK only for a complete row and
// lists the remaining warnings before it closes. It writes nothing into the lot: the caller
// stores the edit record (the lot pages). Only Advanced changes the portfolio (the security
// list, a shortcut in the lot's identifier, the lot's look-up state).
#pragma once

#include "engine/portfolio.h"
#include "framework/control_button.h"
#include "framework/control_dialog.h"
#include "framework/control_spin.h"
#include "framework/control_static.h"
#include "framework/control_string.h"
#include "platform/ui/tool_tip.h"
#include "valuation/core/inventory_rules.h"

#include <string>

class CTvInv : public CControlDialog {
public:
    // profile (kept by reference; a static one) gives what the program does differently.
    explicit CTvInv(QWidget* parent = nullptr,
                    const InventoryDialogProfile& profile = InvRules_EstateProfile());
    ~CTvInv() override;

    // Runs the dialog on the edit record (borrowed). name and description (the security's, at
    // most 64 characters) take the texts of their fields after OK when "Use User-Defined
    // Information" is checked or the security was edited through Advanced. 0 after OK with the
    // record filled from the fields; -4 after Cancel, the record untouched.
    int Run(InventoryEdit* edit, std::string* name, std::string* description, DateSerial page_date,
            ReportType kind, bool is_action, Portfolio* portfolio, PortLot* lot);

    std::string DebugName() const override { return "CTvInv"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code) override;
    void OnDestroy() override;

private:
    InventoryFields Fields() const;
    void Mark(CControlString& field, plat::ToolTip& tip, bool marked);
    void CheckIdentifier();
    void OnIdentifierChange();
    void OnActionChange(bool kind_changed);
    void OnSharesChange();
    void OnDateChange();
    void OnAcqDateChange();
    void OnUserValueChange();
    void OnUseUserDefined();
    void OnAdvanced();
    void UpdateOkButton();
    void FillRecord();
    // The action kind the list shows: the record's own while nothing is chosen.
    int SelectedAction() const;

    CControlString identifier_;
    CControlString shares_;
    CControlSpin action_;
    CControlString action_text_;
    CControlString date_;
    CControlStatic type_;
    CControlString description_;
    CControlString acq_date_;
    CControlButton use_user_;
    CControlString name_;
    CControlString sec_description_;
    CControlString value_;
    CControlSpin value_kind_;
    CControlString accrual_;
    CControlSpin accrual_kind_;
    CControlSpin currency_;

    plat::ToolTip identifier_tip_;
    plat::ToolTip shares_tip_;
    plat::ToolTip date_tip_;
    plat::ToolTip acq_date_tip_;
    plat::ToolTip value_tip_;

    const InventoryDialogProfile& profile_;
    InventoryEdit* edit_ = nullptr;
    std::string* name_buffer_ = nullptr;
    std::string* description_buffer_ = nullptr;
    DateSerial page_date_ = 0;
    ReportType kind_ = kReportDeath;
    bool is_action_ = false;
    Portfolio* portfolio_ = nullptr;
    PortLot* lot_ = nullptr;
    bool security_edited_ = false;
    bool ready_ = false;
    // The action combo's width from the template, restored when "Other" is left (-1: not
    // measured yet).
    int action_width_ = -1;
    // The kind of each row of the action list.
    std::vector<int> action_codes_;
};
