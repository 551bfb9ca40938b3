// The user's contact with the maker: CContact ("Contact Us", template 20900) shows the support
// telephone and address with what support will ask for and can start a help-request mail;
// CUser (template 23000, the full form) and CUserMail (template 24000, the short form) edit
// the contact data the maker keeps and the mailing lists the user joins.
#pragma once

#include "framework/control_button.h"
#include "framework/control_dialog.h"
#include "framework/control_html.h"
#include "framework/control_static.h"
#include "framework/control_string.h"
#include "platform/ui/combo_ctl.h"
#include "platform/ui/tool_tip.h"

#include <array>
#include <string>

inline constexpr int kDlgContact = 20900;
inline constexpr int kContactPhone = 20901;
inline constexpr int kContactMail = 20902;
inline constexpr int kContactAccount = 20903;
inline constexpr int kContactUser = 20904;
inline constexpr int kContactSerial = 20905;
inline constexpr int kContactSystem = 20906;
inline constexpr int kContactSoftware = 20907;
inline constexpr int kContactSendMail = 20908;

inline constexpr int kDlgUser = 23000;
inline constexpr int kUserLoading = 23001;
inline constexpr int kUserIntro = 23002;
inline constexpr int kUserFirstName = 23004;
inline constexpr int kUserLastName = 23006;
inline constexpr int kUserTitle = 23008;
inline constexpr int kUserMail = 23010;
inline constexpr int kUserPhone = 23012;
inline constexpr int kUserFax = 23014;
inline constexpr int kUserAddr1 = 23016;
inline constexpr int kUserAddr2 = 23018;
inline constexpr int kUserCity = 23020;
inline constexpr int kUserState = 23022;
inline constexpr int kUserZip = 23024;
inline constexpr int kUserList1 = 23026;  // to 23029
inline constexpr int kUserNoLists = 23030;
inline constexpr int kUserAboutLists = 23031;

inline constexpr int kDlgUserMail = 24000;
inline constexpr int kUserMailLoading = 24001;
inline constexpr int kUserMailIntro = 24002;
inline constexpr int kUserMailFirstName = 24004;
inline constexpr int kUserMailLastName = 24006;
inline constexpr int kUserMailMail = 24010;
inline constexpr int kUserMailList1 = 24012;  // to 24015
inline constexpr int kUserMailNoLists = 24016;
inline constexpr int kUserMailAboutLists = 24017;

// The contact data of the user-information dialogs, each text at most its field's length
// (first name 64, last name 128, title 128, mail 64, phone 20, fax 14, address lines 128, city
// 64, state 2, zip 10), and the four mailing-list subscriptions.
struct UserContact {
    std::string first_name;
    std::string last_name;
    std::string title;
    std::string mail;
    std::string phone;
    std::string fax;
    std::string addr1;
    std::string addr2;
    std::string city;
    std::string state;
    std::string zip;
    std::array<int, 4> subscribed = {0, 0, 0, 0};
};

// The four mailing-list names; an empty name is no list.
using UserListNames = std::array<std::string, 4>;

// What both user-information forms share: the introduction, the e-mail check and the lists.
class CUserBase : public CControlDialog {
public:
    ~CUserBase() override;

protected:
    struct Ids {
        int loading, intro, first_name, mail, list1, no_lists, about_lists;
    };
    CUserBase(int template_id, QWidget* parent, Ids ids);

    // Binds the shared controls.
    void BindShared();
    // The introduction, the lists, the e-mail tooltip and check, the focus (after the fields
    // are filled).
    void InitShared();
    // Copies the list check boxes into the flags.
    void ReadLists(std::array<int, 4>* flags) const;
    bool OnCommand(int id, int code) override;
    void OnDestroy() override;

    // Marks a malformed e-mail address and sets the lists' state.
    void OnMailChange();

    Ids ids_;
    CControlHtml intro_;
    CControlString first_name_;
    CControlString mail_;
    std::array<CControlButton, 4> lists_;
    CControlStatic no_lists_;
    plat::ToolTip tooltip_;
    std::string intro_html_;
    UserListNames names_;
    std::array<int, 4> flags_ = {0, 0, 0, 0};
};

class CUser : public CUserBase {
public:
    explicit CUser(QWidget* parent = nullptr);
    ~CUser() override;

    // Runs the full form filled with contact. 0 on OK with every field and flag of contact
    // replaced by the dialog's; -4 on Cancel with contact unchanged.
    int Run(UserContact* contact, const char* intro_html, const UserListNames& list_names);

    std::string DebugName() const override { return "CUser"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CControlString last_name_;
    CControlString title_;
    CControlString phone_;
    CControlString fax_;
    CControlString addr1_;
    CControlString addr2_;
    CControlString city_;
    plat::ComboCtl state_;
    CControlString zip_;
    UserContact in_;
    std::string state_text_;
    std::string phone_text_;
    std::string fax_text_;
    std::string zip_text_;
};

class CUserMail : public CUserBase {
public:
    explicit CUserMail(QWidget* parent = nullptr);
    ~CUserMail() override;

    // Runs the short form (first name, last name, e-mail and the lists of contact). 0 on OK
    // with those fields and the flags replaced; -4 on Cancel with contact unchanged.
    int Run(UserContact* contact, const char* intro_html, const UserListNames& list_names);

    std::string DebugName() const override { return "CUserMail"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;

private:
    CControlString last_name_;
    UserContact in_;
};

// The texts support asks for.
struct ContactInfo {
    std::string account;   // the account code
    std::string user;      // enterprise user " / " user name, "[Hidden]" when both are empty
    std::string serial;    // the machine's serial
    std::string system;    // "Linux (6.1)"
    std::string software;  // product name and version
};

class CContact : public CControlDialog {
public:
    explicit CContact(QWidget* parent = nullptr);
    ~CContact() override;

    // The texts the dialog shows below the support address.
    static ContactInfo GetInfo();
    // The help-request mail link for the info (the "Send E-Mail" button opens it).
    static std::string MailLink(const ContactInfo& info);

    std::string DebugName() const override { return "CContact"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    CControlStatic phone_;
    CControlStatic mail_;
    CControlStatic account_;
    CControlStatic user_;
    CControlStatic serial_;
    CControlStatic system_;
    CControlStatic software_;
};

// Registers the three templates; the dialogs call it themselves (again is harmless).
void UserDialogs_RegisterResources();
