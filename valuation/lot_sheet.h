// The lot dialog CTvLot ("Lot Information", template 5300): the lot's description, purchase
// price and acquisition date above an embedded sheet with one CTvLotPage (template 5400) per
// date kind: Date of Death, Alternate Date, Distribution Date and Appraisal Date. Each page lists
// the inventory of its date kind (row 0) and that inventory's actions; its buttons add, delete,
// move and edit actions through the inventory dialog and edit a row's security record through
// the security dialog. Rows and tabs that break a date or share rule carry the warning sign.
//
// The page buttons change the lot and the portfolio's security list at once; OK adds the three
// lot fields, Cancel only answers -4 (the caller restores the lot from its copy). Security
// records merged through Edit or Advanced stay merged after Cancel.
#pragma once

#include "engine/portfolio.h"
#include "framework/control_button.h"
#include "framework/control_cols.h"
#include "framework/control_dialog.h"
#include "framework/control_page.h"
#include "framework/control_sheet.h"
#include "framework/control_static.h"
#include "framework/control_string.h"
#include "platform/ui/tool_tip.h"

#include <memory>
#include <vector>

class CTvLotPage : public CControlPage {
public:
    CTvLotPage();
    ~CTvLotPage() override;

    // Binds the page to the lot's inventory of the date kind (0 to 3) and titles it with the
    // kind's name; before the page is added to the sheet.
    void SetInventory(Portfolio* portfolio, PortLot* lot, ReportType kind);

    // Refills the list from the lot (the selection kept where it can be) and the tab mark.
    void FillList();
    // Enables Add, Delete, Up and Down for the row (-1: the selected one).
    void UpdateButtons(int row);

    bool OnSetActive() override;

    std::string DebugName() const override { return "CTvLotPage"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    void OnAdd();
    void OnDelete();
    void OnMove(bool up);
    void OnEdit();
    void OnAdvanced();
    void ForgetLookup();
    // The list takes the focus back from the button that opened an editor: the next Enter
    // presses the dialog's default button, not that button again.
    void FocusList();
    void SetTabMark(ReportType kind, bool marked);

    CControlCols list_;
    CControlButton add_, delete_, up_, down_, edit_, advanced_;
    CControlStatic message_;
    Portfolio* portfolio_ = nullptr;
    PortLot* lot_ = nullptr;
    ReportType kind_ = kReportDeath;
    DateSerial page_date_ = 0;
    bool adding_ = false;
};

class CTvLot : public CControlDialog {
public:
    explicit CTvLot(QWidget* parent = nullptr);
    ~CTvLot() override;

    // Runs the dialog on a lot of the portfolio's lot list. 0 after OK with the three lot
    // fields stored; -4 after Cancel (the page changes stay: the caller restores the lot).
    int Run(Portfolio* portfolio, PortLot* lot, int number);

    // The embedded sheet while the dialog runs (tests look at its tabs), else null.
    CControlSheet* Sheet() const { return sheet_.get(); }

    std::string DebugName() const override { return "CTvLot"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnDestroy() override;

private:
    void OnAcqDateChange();

    CControlString description_;
    CControlString price_;
    CControlString acq_date_;
    plat::ToolTip acq_date_tip_;
    std::unique_ptr<CControlSheet> sheet_;
    std::vector<std::unique_ptr<CTvLotPage>> pages_;
    Portfolio* portfolio_ = nullptr;
    PortLot* lot_ = nullptr;
    int number_ = 0;
};
