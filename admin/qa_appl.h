// CQaAppl: the Application Information dialog (template 143): a program's installation-wide
// options, edited through its option sheet.
#pragma once

#include "foundation/status.h"
#include "framework/control_dialog.h"
#include "framework/control_spin.h"

#include <string>

class QWidget;

class CQaAppl : public CControlDialog {
public:
    explicit CQaAppl(QWidget* parent = nullptr);
    ~CQaAppl() override;

    std::string DebugName() const override { return "CQaAppl"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    // Edit: the application-options run of the chosen program.
    void OnEdit();

    CControlSpin program_;
};

// The program-name list of the editors: the four names, the first selected.
void Admin_FillProgramList(CControlSpin& list);
// The application index of the list's choice (0 when nothing is chosen).
int Admin_ChosenProgram(const CControlSpin& list);

// Shows a failed editing run in an error box (nothing for OK or Cancel).
void Admin_ShowFailure(QWidget* parent, StatusCode rc);

// The enterprise runs' answer to a save refused because another administrator changed the file:
// the message in an error box, then the dialog again over the file as it is now.
bool Admin_ShowConflict(QWidget* parent, const char* message);

// The main dialog's application editor.
void Admin_EditApplication(QWidget* parent);
