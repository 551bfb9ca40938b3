// CTvGridString: the portfolio grid's edit field over the current cell. It filters what is
// typed by the column's rules (identifier characters, the ticker message, the calculator
// keys), moves on after a complete CUSIP or SEDOL with Input/"Cusip Advance", moves the
// current cell on its keys and pastes through the grid.
#pragma once

#include "framework/control_string.h"

class CTvGrid;

class CTvGridString : public CControlString {
public:
    explicit CTvGridString(CTvGrid* grid) : grid_(grid) {}

    // A key of the field (virtual-key code, Qt modifiers); true when it was handled.
    bool OnKeyDown(int vk, int modifiers);

protected:
    void OnAttached() override;
    void OnChar(char ch) override;
    void OnPasteCommand() override;
    void OnFocusIn(FocusFrom from) override;
    void OnFocusOut() override;

private:
    void SetMargins(int pixels);
    CTvGrid* grid_;
};
