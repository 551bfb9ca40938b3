// CTvLotDesc: the cost-basis program's dialog "Lot %d Information" (template 5500): the lot's
// description and, through Advanced, the security dialog on the record of the lot's security
// at the lot's basis date. Only OK writes the description; Advanced changes the security list,
// a shortcut in the lot's identifier and the lot's look-up state at once (the caller restores
// the lot on Cancel).
#pragma once

#include "engine/portfolio.h"
#include "framework/control_button.h"
#include "framework/control_dialog.h"
#include "framework/control_string.h"

inline constexpr int kDlgLotDesc = 5500;
inline constexpr int kLotDescField = 5501;
inline constexpr int kLotDescAdvanced = 5502;

// Registers template 5500 (again is harmless; the dialog does it too).
void TvLotDesc_RegisterResources();

class CTvLotDesc : public CControlDialog {
public:
    explicit CTvLotDesc(QWidget* parent = nullptr);
    ~CTvLotDesc() override;

    // Runs the dialog on the lot (borrowed, as the portfolio); number is the caption's lot
    // number, date the day at which Advanced fetches the security record (0: the undated one).
    // 0 after OK, the field's text (at most 64 characters) copied into the lot's description;
    // -4 after Cancel or closing.
    int Run(Portfolio* portfolio, PortLot* lot, int number, DateSerial date);

    std::string DebugName() const override { return "CTvLotDesc"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    void OnAdvanced();

    CControlString description_;
    CControlButton advanced_;
    Portfolio* portfolio_ = nullptr;
    PortLot* lot_ = nullptr;
    int number_ = 0;
    DateSerial date_ = 0;
};
