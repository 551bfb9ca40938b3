// CLogin: the enterprise log-in step of start-up and its dialog (template 20600). CIdentity:
// the read-only dialog (template 20700) that shows who is logged in and who administers the
// installation.
#pragma once

#include "foundation/status.h"
#include "framework/control_dialog.h"
#include "framework/control_static.h"
#include "framework/control_string.h"

#include <string>

inline constexpr int kDlgLogin = 20600;
inline constexpr int kLoginUser = 20601;
inline constexpr int kLoginPassword = 20602;

inline constexpr int kDlgIdentity = 20700;
inline constexpr int kIdentityUser = 20701;
inline constexpr int kIdentityGroup = 20702;
inline constexpr int kIdentityAdmin = 20704;
inline constexpr int kIdentityContactLabel = 20705;
inline constexpr int kIdentityContact = 20706;
inline constexpr int kIdentityInstall = 20707;

// Longest user id and password the dialog and the command line keep.
inline constexpr int kLoginUserChars = 16;
inline constexpr int kLoginPasswordChars = 32;

class CLogin : public CControlDialog {
public:
    explicit CLogin(QWidget* parent = nullptr);
    ~CLogin() override;

    // The log-in step: loads the enterprise file; without users builds the layers for nobody
    // and answers 0. With a user id given (the command line) checks it without a dialog: a
    // mismatch answers -4. Otherwise asks in the dialog: Cancel answers -4, a mismatch -202
    // with contact set to the administrator's contact. On a match the enterprise user is set
    // and the layers are built for that user (0). The settings layers are freed on -4 and -202.
    [[nodiscard]] static StatusCode LogIn(const char* user, const char* password,
                                          std::string* contact);

    // The texts the dialog ends with (also after the window went).
    const std::string& UserId() const { return user_id_; }
    const std::string& Password() const { return password_; }

    std::string DebugName() const override { return "CLogin"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;

private:
    CControlString password_field_;
    CControlString user_field_;
    std::string user_id_;
    std::string password_;
};

class CIdentity : public CControlDialog {
public:
    explicit CIdentity(QWidget* parent = nullptr);
    ~CIdentity() override;

    // Shows the dialog modally: 0. Without an enterprise user the error box "%s is not running
    // in enterprise mode!" and -202.
    [[nodiscard]] static StatusCode Show(QWidget* parent = nullptr);

    std::string DebugName() const override { return "CIdentity"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;

private:
    CControlStatic contact_label_;
    CControlStatic install_;
    CControlStatic contact_;
    CControlStatic admin_;
    CControlStatic user_;
    CControlStatic group_;
};

// Registers the two templates; the dialogs call it themselves (again is harmless).
void Login_RegisterResources();
