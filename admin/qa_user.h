// The User Information dialog (template 130) and its Add User (142) and Edit User (129) dialogs:
// the enterprise file's users with their names, passwords and groups, and each user's options
// per program.
#pragma once

#include "foundation/status.h"
#include "framework/control_dialog.h"
#include "framework/control_list.h"
#include "framework/control_spin.h"
#include "framework/control_string.h"

#include <string>

class QWidget;

// The text Edit User shows in place of a stored password, which it cannot show (it is kept
// hashed); left as it is, the stored password stays. The '-' cannot be typed or pasted into the
// letters-and-digits field, so no typed password equals it.
inline constexpr const char* kAdminPasswordPlaceholder = "Unchanged-0000";

class CQaUserAdd : public CControlDialog {
public:
    explicit CQaUserAdd(QWidget* parent = nullptr);
    ~CQaUserAdd() override;
    std::string DebugName() const override { return "CQaUserAdd"; }

    // The values entered; kept when the dialog runs again. group is "" or "[None]" for none.
    std::string login;
    std::string name;
    std::string password;
    std::string group;

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CControlString login_;
    CControlString name_;
    CControlString password_;
    CControlSpin group_;
};

class CQaUserEdit : public CControlDialog {
public:
    // has_password: the user has a stored password (the field shows the placeholder).
    CQaUserEdit(QWidget* parent, std::string login, std::string name, bool has_password,
                std::string group);
    ~CQaUserEdit() override;
    std::string DebugName() const override { return "CQaUserEdit"; }

    // After OK: the name, the password field's text and the chosen group.
    std::string name;
    std::string password;
    std::string group;

    // True when the password field was left showing the placeholder.
    bool PasswordUnchanged() const;

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

private:
    // Edit: the user-options run of the chosen program (the chosen group is written first).
    void OnEditOptions();

    std::string login_text_;
    bool has_password_;
    CControlString name_;
    CControlString password_;
    CControlSpin group_;
    CControlSpin program_;
};

class CQaUser : public CControlDialog {
public:
    explicit CQaUser(QWidget* parent = nullptr);
    ~CQaUser() override;
    std::string DebugName() const override { return "CQaUser"; }

    // The enterprise-file run around the dialog. 0 on OK, -4 on Cancel, or the failure.
    [[nodiscard]] StatusCode Run();

    // Refills the list, selecting the row of the login (any case) or else keeping the row
    // number; Edit and Delete are enabled while the list has rows.
    void Refresh(const char* login);

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    void OnAdd();
    void OnDelete();
    void OnEdit();

    CControlList list_;
    std::vector<std::string> logins_;  // the logins in list order
};

// The main dialog's user editor: runs CQaUser and reports a failure.
void Admin_EditUsers(QWidget* parent);
