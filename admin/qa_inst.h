// CQaInst: the Installation Information dialog (template 131): the installation's name, the
// administrator's name and contact, and the folder of the user files.
#pragma once

#include "foundation/status.h"
#include "framework/control_dialog.h"
#include "framework/control_path.h"
#include "framework/control_string.h"

#include <string>

class QWidget;

class CQaInst : public CControlDialog {
public:
    explicit CQaInst(QWidget* parent = nullptr);
    ~CQaInst() override;

    // Shows the four values, runs the dialog and on OK copies the edited texts and the chosen
    // path back (texts cut to 32 characters, the path to 263). 0 on OK, -4 on Cancel.
    [[nodiscard]] StatusCode Run(std::string* install_name, std::string* admin_name,
                                 std::string* contact, std::string* data_path);

    std::string DebugName() const override { return "CQaInst"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;

private:
    CControlString name_;
    CControlString admin_;
    CControlString contact_;
    CControlPath data_path_;
    std::string values_[4];
};

// The installation run of the main dialog: loads the enterprise file, shows CQaInst with its
// values, stores the edited ones on OK and saves the file. A refusal or failure is shown in an
// error box. 0 on OK, -4 on Cancel, or the failure.
StatusCode Admin_EditInstallation(QWidget* parent);
