/*
 * Builds three modal dialogs from constant templates: two forms that edit a UserContact and a
 * support box that only displays text. A form's Run copies the caller's data into members, DoModal
 * leads to OnInitDialog, which fills the controls from those members, and only after IDOK are the
 * texts cut to length and written back. The base class of the forms reaches its controls through a
 * table of ids that each form passes in, so one address check and one list setup serve both. The
 * support box gathers its texts from account, settings and system calls, once for display and
 * again for the mail link.
 */
#include "framework/user_dialogs.h"

#include "foundation/account.h"
#include "foundation/appl.h"
#include "foundation/os_version.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "framework/maker_support.h"
#include "platform/ui/resources.h"

#include <algorithm>
#include <string_view>

namespace {

using namespace plat::res;

constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_TABSTOP;

// The four check boxes need consecutive ids, because BindShared computes them as list1 + i. The
// "No mailing lists" text starts at the same point as the first box (15, 222), so InitShared must
// hide one of the two. "Loading..." likewise lies inside the intro placeholder, at y 36 within 7
// to 79.
const DialogTemplate kUser = {
    kDlgUser,
    "User Information",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    300,
    302,
    {
        {Kind::CText, kUserLoading, "Loading...", 7, 36, 286, 10},
        {Kind::Placeholder, kUserIntro, "", 7, 7, 286, 72},
        {Kind::RText, 23003, "First Name: ", 7, 88, 50, 8},
        {Kind::EditText, kUserFirstName, "", 60, 86, 233, 12, kEdit},
        {Kind::RText, 23005, "Last Name: ", 7, 103, 50, 8},
        {Kind::EditText, kUserLastName, "", 60, 101, 233, 12, kEdit},
        {Kind::RText, 23007, "Title: ", 7, 118, 50, 8},
        {Kind::EditText, kUserTitle, "", 60, 116, 233, 12, kEdit},
        {Kind::RText, 23009, "E-Mail: ", 7, 133, 50, 8},
        {Kind::EditText, kUserMail, "", 60, 131, 233, 12, kEdit},
        {Kind::RText, 23011, "Phone: ", 7, 148, 50, 8},
        {Kind::EditText, kUserPhone, "", 60, 146, 100, 12, kEdit},
        {Kind::RText, 23013, "FAX: ", 163, 148, 25, 8},
        {Kind::EditText, kUserFax, "", 191, 146, 102, 12, kEdit},
        {Kind::RText, 23015, "Address: ", 7, 163, 50, 8},
        {Kind::EditText, kUserAddr1, "", 60, 161, 233, 12, kEdit},
        {Kind::EditText, kUserAddr2, "", 60, 176, 233, 12, kEdit},
        {Kind::RText, 23019, "City: ", 7, 193, 50, 8},
        {Kind::EditText, kUserCity, "", 60, 191, 100, 12, kEdit},
        {Kind::RText, 23021, "State: ", 163, 193, 25, 8},
        {Kind::ComboBox, kUserState, "", 191, 191, 35, 120,
         CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        {Kind::RText, 23023, "ZIP: ", 228, 193, 18, 8},
        {Kind::EditText, kUserZip, "", 249, 191, 44, 12, kEdit},
        {Kind::GroupBox, 23025, "E-Mail Subscriptions", 7, 210, 286, 64},
        {Kind::CheckBox, kUserList1, "[Mailing List 1]", 15, 222, 270, 10, WS_TABSTOP},
        {Kind::CheckBox, kUserList1 + 1, "[Mailing List 2]", 15, 234, 270, 10, WS_TABSTOP},
        {Kind::CheckBox, kUserList1 + 2, "[Mailing List 3]", 15, 246, 270, 10, WS_TABSTOP},
        {Kind::CheckBox, kUserList1 + 3, "[Mailing List 4]", 15, 258, 270, 10, WS_TABSTOP},
        {Kind::LText, kUserNoLists, "No mailing lists are currently available.", 15, 222, 270, 8},
        {Kind::PushButton, kUserAboutLists, "About Subscriptions", 7, 281, 80, 14, WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 188, 281, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 243, 281, 50, 14, WS_TABSTOP},
    },
};

// Follows the same layout rules as the full form: consecutive list ids, and a "no lists" text that
// shares the first check box's position. The controls also found in the full form have their own
// ids here, and the constructor hands those to the base class.
const DialogTemplate kUserMailForm = {
    kDlgUserMail,
    "User Information",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    300,
    214,
    {
        {Kind::CText, kUserMailLoading, "Loading...", 7, 36, 286, 10},
        {Kind::Placeholder, kUserMailIntro, "", 7, 7, 286, 72},
        {Kind::RText, 24003, "First Name: ", 7, 88, 50, 8},
        {Kind::EditText, kUserMailFirstName, "", 60, 86, 233, 12, kEdit},
        {Kind::RText, 24005, "Last Name: ", 7, 103, 50, 8},
        {Kind::EditText, kUserMailLastName, "", 60, 101, 233, 12, kEdit},
        {Kind::RText, 24009, "E-Mail: ", 7, 118, 50, 8},
        {Kind::EditText, kUserMailMail, "", 60, 116, 233, 12, kEdit},
        {Kind::GroupBox, 24011, "E-Mail Subscriptions", 7, 134, 286, 55},
        {Kind::CheckBox, kUserMailList1, "[Mailing List 1]", 15, 145, 270, 10, WS_TABSTOP},
        {Kind::CheckBox, kUserMailList1 + 1, "[Mailing List 2]", 15, 155, 270, 10, WS_TABSTOP},
        {Kind::CheckBox, kUserMailList1 + 2, "[Mailing List 3]", 15, 165, 270, 10, WS_TABSTOP},
        {Kind::CheckBox, kUserMailList1 + 3, "[Mailing List 4]", 15, 175, 270, 10, WS_TABSTOP},
        {Kind::LText, kUserMailNoLists, "No mailing lists are currently available.", 15, 145, 270,
         8},
        {Kind::PushButton, kUserMailAboutLists, "About Subscriptions", 7, 193, 80, 14, WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 188, 193, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 243, 193, 50, 14, WS_TABSTOP},
    },
};

// The value texts start empty and are filled in OnInitDialog. SS_NOPREFIX makes an '&' in a user
// or product name appear as typed instead of underlining the next letter. The captions share
// IDC_STATIC because no code looks them up.
const DialogTemplate kContact = {
    kDlgContact,
    "Contact Us",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    280,
    162,
    {
        {Kind::LText, IDC_STATIC,
         "Our support staff is glad to help. Please have the following information at hand "
         "when you call or write to us.",
         7, 7, 266, 18},
        {Kind::RText, IDC_STATIC, "Phone: ", 7, 32, 70, 8},
        {Kind::LText, kContactPhone, "", 80, 32, 193, 8, SS_NOPREFIX},
        {Kind::RText, IDC_STATIC, "E-Mail: ", 7, 44, 70, 8},
        {Kind::LText, kContactMail, "", 80, 44, 193, 8, SS_NOPREFIX},
        {Kind::RText, IDC_STATIC, "Account Code: ", 7, 62, 70, 8},
        {Kind::LText, kContactAccount, "", 80, 62, 193, 8, SS_NOPREFIX},
        {Kind::RText, IDC_STATIC, "User Name: ", 7, 74, 70, 8},
        {Kind::LText, kContactUser, "", 80, 74, 193, 8, SS_NOPREFIX},
        {Kind::RText, IDC_STATIC, "Serial Number: ", 7, 86, 70, 8},
        {Kind::LText, kContactSerial, "", 80, 86, 193, 8, SS_NOPREFIX},
        {Kind::RText, IDC_STATIC, "Operating System: ", 7, 98, 70, 8},
        {Kind::LText, kContactSystem, "", 80, 98, 193, 8, SS_NOPREFIX},
        {Kind::RText, IDC_STATIC, "Software: ", 7, 110, 70, 8},
        {Kind::LText, kContactSoftware, "", 80, 110, 193, 8, SS_NOPREFIX},
        {Kind::PushButton, kContactSendMail, "Send E-Mail", 168, 141, 50, 14, WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 223, 141, 50, 14, WS_TABSTOP},
    },
};

// The blank first entry stands for "no state" and must stay at index 0, which is where
// CUser::OnInitDialog falls back to. The combo box has no CBS_SORT style, so the entries keep this
// order. No entry is longer than the two characters that Run keeps.
const char* const kStates[] = {
    "",   "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI", "ID", "IL",
    "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV",
    "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX",
    "UT", "VT", "VA", "WA", "WV", "WI", "WY", "AS", "GU", "MH", "FM", "MP", "PW", "PR", "VI",
};

// Limits text to max chars, counted as std::string counts them; shorter text passes unchanged.
// Cut("12345", 2) gives "12".
std::string Cut(std::string text, size_t max) {
    if (text.size() > max) text.resize(max);
    return text;
}

// A masked field's text while its window exists; empty when nothing was entered, so that an
// untouched field does not send its bare mask.
std::string MaskedText(const CControlString& field) {
    return field.GetInputText().empty() ? std::string() : field.GetRawText();
}

}  // namespace

// Called from the constructor bodies, so the base constructor has received the template id before
// the first registration takes place. The templates have to be in place by the time DoModal runs.
void UserDialogs_RegisterResources() {
    Register(kUser);
    Register(kUserMailForm);
    Register(kContact);
}

// --- shared part of both forms ---

CUserBase::CUserBase(int template_id, QWidget* parent, Ids ids)
    : CControlDialog(template_id, parent), ids_(ids) {
    UserDialogs_RegisterResources();
}

CUserBase::~CUserBase() = default;

// Each form calls this first in its DoDataExchange and then binds its own fields. The intro view
// is not bound here; OnInitDialog opens it over its placeholder.
void CUserBase::BindShared() {
    Bind(first_name_, ids_.first_name);
    Bind(mail_, ids_.mail);
    for (int i = 0; i < 4; ++i) Bind(lists_[i], ids_.list1 + i);
    Bind(no_lists_, ids_.no_lists);
}

// Has to run after mail_ has received its text, because the closing OnMailChange reads that text
// to choose the colour, the tooltip and whether the lists are enabled.
void CUserBase::InitShared() {
    for (int i = 0; i < 4; ++i) {
        // An empty name hides its box, and a single non-empty name is enough to hide the "no
        // lists" text. With names {"News", "", "", ""} box 0 is shown, boxes 1 to 3 and the text
        // are hidden; with four empty names only the text remains.
        if (names_[i].empty()) {
            lists_[i].Window().Show(false);
            continue;
        }
        lists_[i].SetTextAndCheck(names_[i].c_str(), flags_[i] ? 1 : 0);
        no_lists_.Window().Show(false);
    }
    tooltip_.AddTool(mail_.Window(), "This e-mail address is incorrectly formatted.");
    tooltip_.Activate(false);
    // Sets the starting state by a direct call, so a form opened without an address begins with
    // its lists disabled.
    OnMailChange();
    first_name_.Window().Focus();
}

// Index i here matches names_[i] and flags_[i]. Any non-zero check state is stored as 1, and a box
// is read whether it is enabled or not. Both Run methods call this after DoModal has returned.
void CUserBase::ReadLists(std::array<int, 4>* flags) const {
    for (int i = 0; i < 4; ++i) (*flags)[i] = lists_[i].GetCheck() ? 1 : 0;
}

// There are three cases. Empty text gets no marker and no tooltip, but the lists are disabled.
// Text that Str_IsEmailAddress rejects turns yellow, activates the tooltip and disables the lists.
// An accepted address gets the default colour and enables them. The check only informs: it does
// not keep the user from pressing OK.
void CUserBase::OnMailChange() {
    const std::string text = mail_.GetRawText();
    const bool bad = !text.empty() && !Str_IsEmailAddress(text.c_str());
    mail_.SetBackColor(bad ? plat::kMarkerYellow : plat::kDefaultColor);
    tooltip_.Activate(bad);
    for (CControlButton& list : lists_) list.Window().Enable(!bad && !text.empty());
    Window().Redraw();
}

// Compares with ids_ instead of constants, so the same handler works for both templates. Other
// notifications from the mail field, and all other commands, go on to CControlDialog.
bool CUserBase::OnCommand(int id, int code) {
    if (id == ids_.mail && code == plat::EN_CHANGE) {
        OnMailChange();
        return true;
    }
    if (id == ids_.about_lists) {
        (void)Appl_ShellOpen(kSubscriptionsPage);
        return true;
    }
    return CControlDialog::OnCommand(id, code);
}

// The form can be closed while a malformed address still has the tooltip active, so it is switched
// off here.
void CUserBase::OnDestroy() {
    tooltip_.Activate(false);
}

// --- the full form ---

CUser::CUser(QWidget* parent)
    : CUserBase(kDlgUser, parent,
                {kUserLoading, kUserIntro, kUserFirstName, kUserMail, kUserList1, kUserNoLists,
                 kUserAboutLists}) {}

CUser::~CUser() = default;

void CUser::DoDataExchange() {
    BindShared();
    Bind(last_name_, kUserLastName);
    Bind(title_, kUserTitle);
    Bind(phone_, kUserPhone);
    Bind(fax_, kUserFax);
    Bind(addr1_, kUserAddr1);
    Bind(addr2_, kUserAddr2);
    Bind(city_, kUserCity);
    Bind(state_, kUserState);
    Bind(zip_, kUserZip);
}

// Fills the controls from in_, never from the caller's contact. The length given to each field
// equals the limit that Run passes to Cut for it, so change the two together.
bool CUser::OnInitDialog() {
    CControlDialog::OnInitDialog();
    intro_.Open(*this, kUserIntro, nullptr, intro_html_.c_str(), Item(kUserLoading).widget());
    first_name_.InitText(kStringText, in_.first_name.c_str(), 64, "");
    last_name_.InitText(kStringText, in_.last_name.c_str(), 128, "");
    title_.InitText(kStringText, in_.title.c_str(), 128, "");
    mail_.InitText(kStringEmail, in_.mail.c_str(), 64, "");
    // A completely filled mask is exactly as long as its limit: "(###) ###-#### x####" has 20
    // characters, the fax mask 14 and the ZIP mask 10. Changing a mask therefore means changing
    // the limit here and in Run.
    phone_.InitMasked("(###) ###-#### x####", in_.phone.c_str(), 20, "");
    phone_.SetPromptSymbol('_');
    fax_.InitMasked("(###) ###-####", in_.fax.c_str(), 14, "");
    fax_.SetPromptSymbol('_');
    addr1_.InitText(kStringText, in_.addr1.c_str(), 128, "");
    addr2_.InitText(kStringText, in_.addr2.c_str(), 128, "");
    city_.InitText(kStringText, in_.city.c_str(), 64, "");
    for (const char* state : kStates) state_.AddString(state);
    // FindStringExact gives -1 for a state that is not in the list, and max turns that into 0, the
    // blank entry.
    state_.SetCurSel(std::max(0, state_.FindStringExact(-1, in_.state)));
    zip_.InitMasked("#####-####", in_.zip.c_str(), 10, "");
    zip_.SetPromptSymbol('_');
    InitShared();
    // False tells the dialog code that the focus is already set; InitShared has put it on the
    // first name.
    return false;
}

// Saves the combo box and masked texts before the base OnOK ends the dialog, since they have to be
// read while their windows exist. Run picks up these copies afterwards.
void CUser::OnOK() {
    state_text_ = state_.GetLBText(state_.GetCurSel());
    phone_text_ = MaskedText(phone_);
    fax_text_ = MaskedText(fax_);
    zip_text_ = MaskedText(zip_);
    CUserBase::OnOK();
}

// Works on a copy in in_, so contact is not touched until DoModal has returned IDOK. A null
// contact opens an empty form, and its input is dropped on OK; a null intro_html counts as empty
// text.
int CUser::Run(UserContact* contact, const char* intro_html, const UserListNames& list_names) {
    in_ = contact ? *contact : UserContact{};
    intro_html_ = intro_html ? intro_html : "";
    names_ = list_names;
    flags_ = in_.subscribed;
    state_text_.clear();
    if (DoModal() != IDOK) return kStatusUserAbort;
    if (!contact) return kStatusOk;
    contact->first_name = Cut(first_name_.GetRawText(), 64);
    contact->last_name = Cut(last_name_.GetRawText(), 128);
    contact->title = Cut(title_.GetRawText(), 128);
    contact->mail = Cut(mail_.GetRawText(), 64);
    // Phone, fax and ZIP come from the copies made in OnOK. A masked field with no input arrives
    // as an empty string and replaces the old value.
    contact->phone = Cut(phone_text_, 20);
    contact->fax = Cut(fax_text_, 14);
    contact->addr1 = Cut(addr1_.GetRawText(), 128);
    contact->addr2 = Cut(addr2_.GetRawText(), 128);
    contact->city = Cut(city_.GetRawText(), 64);
    contact->state = Cut(state_text_, 2);
    contact->zip = Cut(zip_text_, 10);
    ReadLists(&contact->subscribed);
    return 0;
}

// --- the short form ---

CUserMail::CUserMail(QWidget* parent)
    : CUserBase(kDlgUserMail, parent,
                {kUserMailLoading, kUserMailIntro, kUserMailFirstName, kUserMailMail,
                 kUserMailList1, kUserMailNoLists, kUserMailAboutLists}) {}

CUserMail::~CUserMail() = default;

void CUserMail::DoDataExchange() {
    BindShared();
    Bind(last_name_, kUserMailLastName);
}

// Keeps the same order as the full form: base call, intro, field texts, then InitShared, which
// needs the address in place.
bool CUserMail::OnInitDialog() {
    CControlDialog::OnInitDialog();
    intro_.Open(*this, kUserMailIntro, nullptr, intro_html_.c_str(),
                Item(kUserMailLoading).widget());
    first_name_.InitText(kStringText, in_.first_name.c_str(), 64, "");
    last_name_.InitText(kStringText, in_.last_name.c_str(), 128, "");
    mail_.InitText(kStringEmail, in_.mail.c_str(), 64, "");
    InitShared();
    return false;
}

// Needs no OnOK override, because this form has no combo box or masked field to save before
// closing. The title, phone, fax and address parts of contact are never written, so they keep
// their values.
int CUserMail::Run(UserContact* contact, const char* intro_html, const UserListNames& list_names) {
    in_ = contact ? *contact : UserContact{};
    intro_html_ = intro_html ? intro_html : "";
    names_ = list_names;
    flags_ = in_.subscribed;
    if (DoModal() != IDOK) return kStatusUserAbort;
    if (!contact) return kStatusOk;
    contact->first_name = Cut(first_name_.GetRawText(), 64);
    contact->last_name = Cut(last_name_.GetRawText(), 128);
    contact->mail = Cut(mail_.GetRawText(), 64);
    ReadLists(&contact->subscribed);
    return 0;
}

// --- contact ---

CContact::CContact(QWidget* parent) : CControlDialog(kDlgContact, parent) {
    UserDialogs_RegisterResources();
}

CContact::~CContact() = default;

void CContact::DoDataExchange() {
    Bind(phone_, kContactPhone);
    Bind(mail_, kContactMail);
    Bind(account_, kContactAccount);
    Bind(user_, kContactUser);
    Bind(serial_, kContactSerial);
    Bind(system_, kContactSystem);
    Bind(software_, kContactSoftware);
}

// Reads everything anew on each call and keeps no state, so it can be used without a dialog
// object.
ContactInfo CContact::GetInfo() {
    ContactInfo info;
    info.account = Account_GetCode();
    const char* login = Appl_GetEnterpriseUser();
    std::string user = login ? login : "";
    const char* name = Setting_GetString("Privacy", "User Name");
    if (name && *name) {
        // The separator is added only between two present parts: "login1" and "Desk 4" give
        // "login1 / Desk 4", while either one alone appears without the slash.
        if (!user.empty()) user += " / ";
        user += name;
    }
    info.user = user.empty() ? "[Hidden]" : Cut(user, 256);
    info.serial = Sys_GetVolumeSerial("/");
    // Starting from zero keeps the text defined as "(0.0)" should the call leave the numbers
    // unset.
    int major = 0;
    int minor = 0;
    Os_GetVersionNumbers(&major, &minor);
    info.system = std::string(Os_GetName()) + " (" + std::to_string(major) + "." +
                  std::to_string(minor) + ")";
    info.software = std::string(Appl_GetProductName()) + " " + Appl_GetVersion(1);
    return info;
}

// Only the collected values pass through enc. The fixed parts already contain "%0D%0A", the
// encoded line break, and encoding them again would turn each '%' into "%25" and show the codes as
// text in the mail.
std::string CContact::MailLink(const ContactInfo& info) {
    // The values are percent-encoded, so that a name holding '&', '#' or '?' cannot end the
    // body early or add fields to the link.
    auto enc = [](const std::string& text) {
        static const char kHex[] = "0123456789ABCDEF";
        std::string out;
        // The unsigned type matters for bytes above 127: as a negative char, c >> 4 would index
        // outside kHex. Byte 0xC3 gives 12 and 3, hence "%C3"; '&' (0x26) becomes "%26".
        for (unsigned char c : text) {
            // Letters, digits and a few marks stay readable, and everything else is encoded,
            // including '%' itself and the space. "Linux (6.1)" becomes "Linux%20(6.1)".
            const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                               (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                               c == '~' || c == '@' || c == '(' || c == ')' || c == '/';
            if (plain) {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
        return out;
    };
    return std::string("mailto:") + kSupportMail +
           "?subject=Help Request&body=[Please describe your problem here.]%0D%0A%0D%0A" +
           "Account Code: " + enc(info.account) + "%0D%0AWindows User: " + enc(info.user) +
           "%0D%0ASerial Number: " + enc(info.serial) +
           "%0D%0AOperating System: " + enc(info.system) +
           "%0D%0AApplication: " + enc(info.software);
}

// Unlike the two forms, this returns true, which leaves the choice of the first focus to the
// dialog code.
bool CContact::OnInitDialog() {
    CControlDialog::OnInitDialog();
    Window().Center();
    phone_.SetText(kSupportPhone);
    mail_.SetText(kSupportMail);
    const ContactInfo info = GetInfo();
    account_.SetText(info.account.c_str());
    user_.SetText(info.user.c_str());
    serial_.SetText(info.serial.c_str());
    system_.SetText(info.system.c_str());
    software_.SetText(info.software.c_str());
    return true;
}

// The mail link is built from a new GetInfo call, not from the displayed labels. The dialog then
// closes with IDOK whatever Appl_ShellOpen returns, so a caller cannot tell this button from OK by
// the result.
bool CContact::OnCommand(int id, int code) {
    if (id == kContactSendMail) {
        (void)Appl_ShellOpen(MailLink(GetInfo()).c_str());
        EndDialog(IDOK);
        return true;
    }
    return CControlDialog::OnCommand(id, code);
}
