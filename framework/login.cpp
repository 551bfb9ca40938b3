/*
 * Checks a user against the enterprise data, records who logged in and builds the settings for
 * that user. LogIn drives this: it loads the enterprise file, takes the credentials from its
 * arguments or from a CLogin it runs modally, and on a match hands the name to
 * Appl_SetEnterpriseUser. That name is the shared state: Entr_LoadSettings receives it as the last
 * step, and CIdentity looks up what it displays through it. Both dialogs bind their controls in
 * DoDataExchange and fill them in OnInitDialog.
 */
#include "framework/login.h"

#include "foundation/appl.h"
#include "foundation/entr.h"
#include "foundation/log.h"
#include "foundation/registry.h"
#include "foundation/settings.h"
#include "framework/interaction.h"
#include "platform/ui/resources.h"

#include <string_view>

namespace {

using namespace plat::res;

// The four numbers after an item's text are x, y, width and height. The edit fields end at 50 +
// 129 = 179, which leaves 7 of the 186 units as the right margin; Cancel ends there too (129 +
// 50).
const DialogTemplate kLogin = {
    kDlgLogin,
    "Login",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    186,
    62,
    {
        {Kind::LText, IDC_STATIC, "Login: ", 7, 9, 40, 8},
        {Kind::EditText, kLoginUser, "", 50, 7, 129, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {Kind::LText, IDC_STATIC, "Password: ", 7, 25, 40, 8},
        {Kind::EditText, kLoginPassword, "", 50, 23, 129, 12,
         ES_AUTOHSCROLL | ES_PASSWORD | WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 74, 41, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 129, 41, 50, 14, WS_TABSTOP},
    },
};

// The rows are 13 units apart (7, 20, 33, 46, 59). The contact row is the last one, so hiding it
// leaves no gap between others, and its label has an id of its own because OnInitDialog must reach
// it.
const DialogTemplate kIdentity = {
    kDlgIdentity,
    "Identity",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    250,
    101,
    {
        {Kind::RText, IDC_STATIC, "User: ", 7, 7, 60, 8},
        {Kind::LText, kIdentityUser, "", 70, 7, 173, 8, SS_NOPREFIX},
        {Kind::RText, IDC_STATIC, "Group: ", 7, 20, 60, 8},
        {Kind::LText, kIdentityGroup, "", 70, 20, 173, 8, SS_NOPREFIX},
        {Kind::RText, IDC_STATIC, "Installation: ", 7, 33, 60, 8},
        {Kind::LText, kIdentityInstall, "", 70, 33, 173, 8, SS_NOPREFIX},
        {Kind::RText, IDC_STATIC, "Administrator: ", 7, 46, 60, 8},
        {Kind::LText, kIdentityAdmin, "", 70, 46, 173, 8, SS_NOPREFIX},
        {Kind::RText, kIdentityContactLabel, "Contact: ", 7, 59, 60, 8},
        {Kind::LText, kIdentityContact, "", 70, 59, 173, 8, SS_NOPREFIX},
        {Kind::DefPush, IDOK, "OK", 193, 80, 50, 14, WS_TABSTOP},
    },
};

// The first characters of a text, at most max (a stored or system text may be longer than the
// field it goes into).
std::string Cut(const char* text, int max) {
    // Null counts as empty. substr stops at the end of a shorter text, so with max 16 a name of 20
    // characters loses 4 and one of 5 stays whole.
    std::string_view view = text ? text : "";
    return std::string(view.substr(0, static_cast<size_t>(max)));
}

// '&' doubled, so that a static shows it instead of underlining the next letter.
std::string Literal(const char* text) {
    // "R&D" becomes "R&&D"; null gives an empty text.
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        out += *p;
        if (*p == '&') out += '&';
    }
    return out;
}

// A failed or cancelled log-in leaves no settings behind: the run builds them only for a user.
StatusCode Refuse(StatusCode result) {
    (void)Entr_Shutdown();
    return result;
}

}  // namespace

void Login_RegisterResources() {
    Register(kLogin);
    Register(kIdentity);
}

// The base is constructed before the templates are registered, so registration only has to precede
// DoModal.
CLogin::CLogin(QWidget* parent) : CControlDialog(kDlgLogin, parent) {
    Login_RegisterResources();
}

CLogin::~CLogin() = default;

void CLogin::DoDataExchange() {
    Bind(password_field_, kLoginPassword);
    Bind(user_field_, kLoginUser);
}

bool CLogin::OnInitDialog() {
    SetCaption(std::string(Appl_GetProductName()) + " Login");
    CControlDialog::OnInitDialog();
    Window().Center();
    user_field_.InitText(kStringAlnum, user_id_.c_str(), kLoginUserChars, "");
    password_field_.InitText(static_cast<uint32_t>(kStringAlnum) | kStringPassword,
                             password_.c_str(), kLoginPasswordChars, "");
    if (!user_id_.empty())
        password_field_.Window().Focus();
    else
        user_field_.Window().Focus();
    // By the usual dialog convention false means that the focus is already set: on the password
    // when a user id is proposed, otherwise on the user field.
    return false;
}

StatusCode CLogin::LogIn(const char* user, const char* password, std::string* contact) {
    static std::string last_contact;
    last_contact.clear();
    // Cleared up front, so that the caller finds a contact only after a mismatch in the dialog.
    if (contact) contact->clear();
    (void)Entr_LoadFile();
    // Stays empty when there are no users, which skips the block below that sets the enterprise
    // user.
    std::string login;
    if (Entr_CountUsers() <= 0) {
        (void)Entr_Shutdown();
    } else if (user && *user) {
        // A null password is checked as an empty one. A mismatch here answers the same code as
        // Cancel, and contact stays empty.
        if (Entr_CheckPassword(user, password ? password : "") != kStatusOk)
            return Refuse(kStatusUserAbort);
        login = user;
    } else {
        CLogin dialog;
        const char* last = Reg_GetProfileString("Enterprise", "User");
        // The user stored in the profile is proposed first, the network name only when that is
        // null or empty.
        dialog.user_id_ = Cut(last && *last ? last : Entr_GetNetworkUserName(), kLoginUserChars);
        dialog.password_.clear();
        if (dialog.DoModal() != IDOK) return Refuse(kStatusUserAbort);
        // Read after DoModal has returned, so this relies on the fields keeping their text once
        // the dialog is closed.
        const std::string typed_user = dialog.user_field_.GetRawText();
        const std::string typed_password = dialog.password_field_.GetRawText();
        if (Entr_CheckPassword(typed_user.c_str(), typed_password.c_str()) != kStatusOk) {
            // Fetched before Refuse, which shuts down the enterprise data this comes from.
            last_contact = Entr_GetAdminContact();
            if (contact) *contact = last_contact;
            return Refuse(kStatusBadArgument);
        }
        login = typed_user;
    }
    if (!login.empty()) {
        // The name as Entr_FindUser returns it is preferred to the typed one. It is handed on
        // before the shutdown below, since it may point into the data released there.
        const char* spelled = Entr_FindUser(login.c_str());
        Appl_SetEnterpriseUser(spelled ? spelled : login.c_str());
        (void)Entr_Shutdown();
    }
    // A failure here is the defaults' own (logged by them); the run goes on with what was built.
    const StatusCode rc = Entr_LoadSettings(Appl_GetEnterpriseUser());
    if (rc != kStatusOk) Log_Write(3, "LOGIN: Settings built with %d", rc);
    return kStatusOk;
}

CIdentity::CIdentity(QWidget* parent) : CControlDialog(kDlgIdentity, parent) {
    Login_RegisterResources();
}

CIdentity::~CIdentity() = default;

void CIdentity::DoDataExchange() {
    Bind(contact_label_, kIdentityContactLabel);
    Bind(install_, kIdentityInstall);
    Bind(contact_, kIdentityContact);
    Bind(admin_, kIdentityAdmin);
    Bind(user_, kIdentityUser);
    Bind(group_, kIdentityGroup);
}

bool CIdentity::OnInitDialog() {
    CControlDialog::OnInitDialog();
    Window().Center();
    const char* login = Appl_GetEnterpriseUser();
    user_.SetText(Literal(Entr_GetUserDisplayName(login)).c_str());
    // The group is looked up first, because its display name is found by group and not by user.
    const std::string group = Entr_GetUserGroup(login);
    group_.SetText(Literal(Entr_GetGroupDisplayName(group.c_str())).c_str());
    install_.SetText(Literal(Entr_GetInstallName()).c_str());
    admin_.SetText(Literal(Entr_GetAdminName()).c_str());
    const std::string contact = Entr_GetContact();
    contact_.SetText(Literal(contact.c_str()).c_str());
    // Label and text are shown or hidden together, so no label stands without a contact.
    const bool has_contact = !contact.empty();
    contact_.Window().Show(has_contact);
    contact_label_.Window().Show(has_contact);
    return true;
}

StatusCode CIdentity::Show(QWidget* parent) {
    // Checked before the dialog exists, because OnInitDialog uses the name without testing it for
    // null.
    if (!Appl_GetEnterpriseUser()) {
        CInteraction(parent).Error("%s is not running in enterprise mode!", Appl_GetProductName());
        return kStatusBadArgument;
    }
    CIdentity dialog(parent);
    (void)dialog.DoModal();
    return kStatusOk;
}
