// The Group Information dialog (template 133) and its Add Group (141) and Edit Group (134)
// dialogs: the enterprise file's groups and each group's options per program.
#pragma once

#include "foundation/status.h"
#include "framework/control_dialog.h"
#include "framework/control_list.h"
#include "framework/control_spin.h"
#include "framework/control_string.h"

#include <string>

class QWidget;

class CQaGroupAdd : public CControlDialog {
public:
    explicit CQaGroupAdd(QWidget* parent = nullptr);
    ~CQaGroupAdd() override;
    std::string DebugName() const override { return "CQaGroupAdd"; }

    // The texts typed; kept when the dialog runs again.
    std::string id;
    std::string name;

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CControlString id_;
    CControlString name_;
};

class CQaGroupEdit : public CControlDialog {
public:
    CQaGroupEdit(QWidget* parent, std::string id, std::string name);
    ~CQaGroupEdit() override;
    std::string DebugName() const override { return "CQaGroupEdit"; }

    // The edited name after OK.
    const std::string& Name() const { return name; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

private:
    // Edit: the group-options run of the chosen program.
    void OnEditOptions();

    std::string id_text_;
    std::string name;
    CControlString name_;
    CControlSpin program_;
};

class CQaGroup : public CControlDialog {
public:
    explicit CQaGroup(QWidget* parent = nullptr);
    ~CQaGroup() override;
    std::string DebugName() const override { return "CQaGroup"; }

    // The enterprise-file run around the dialog. 0 on OK, -4 on Cancel, or the failure.
    [[nodiscard]] StatusCode Run();

    // Refills the list, selecting the row of the id (any case) or else keeping the row number;
    // Edit and Delete are enabled while the list has rows.
    void Refresh(const char* id);

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    void OnAdd();
    void OnDelete();
    void OnEdit();
    // The id of the selected row; empty without one.
    std::string CurrentId() const;

    CControlList list_;
};

// The main dialog's group editor: runs CQaGroup and reports a failure.
void Admin_EditGroups(QWidget* parent);
