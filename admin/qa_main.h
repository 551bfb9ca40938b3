// CQaMain: the administrator's main dialog (template 102): the logo, version and build date, and
// the buttons that open the editors. Exit ends the program; so does the caption's close box.
//
// The installation editor is built in. The application, group and user editors are registered
// by the code that provides them (SetEditor); the button of an editor nobody registered stays
// disabled.
#pragma once

#include "framework/busy.h"
#include "framework/control_dialog.h"
#include "framework/control_static.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class QWidget;

class CQaMain : public CControlDialog {
public:
    // Runs an editor modally over the main dialog's window.
    using Editor = std::function<void(QWidget* parent)>;

    CQaMain();
    ~CQaMain() override;

    // The editor of button 1051 (application), 1019 (groups) or 1018 (users).
    void SetEditor(int command, Editor editor);

    std::string DebugName() const override { return "CQaMain"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnDestroy() override;

private:
    void OnInstallation();

    CControlStatic logo_;
    CControlStatic version_;
    CControlStatic date_;
    std::map<int, Editor> editors_;
    std::unique_ptr<CBusy> busy_;
};
