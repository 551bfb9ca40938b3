/*
 * Runs the modal dialogs that list, add, edit and delete the users of the enterprise file. The
 * list dialog's Run hands its modal loop to Admin_EditEnterprise as a callback, so the changes
 * made while it is open belong to that one run, and OK or Cancel is passed back as its result. The
 * Add and Edit dialogs collect values in public members, and the list dialog writes them once they
 * return IDOK. Edit can also start a nested run for the user's program options. After a change,
 * Refresh rebuilds the rows together with logins_, which turns a selected row back into a login.
 */
#include "admin/qa_user.h"

#include "admin/admin_res.h"
#include "admin/core/admin_app.h"
#include "admin/core/edit_cycles.h"
#include "admin/core/entr_files.h"
#include "admin/core/entr_records.h"
#include "admin/core/option_rows.h"
#include "admin/qa_appl.h"
#include "admin/qa_pages.h"
#include "foundation/entr.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "framework/interaction.h"

#include <strings.h>

#include <vector>

namespace {

constexpr int kLoginChars = 16;
constexpr int kNameChars = 32;
// Has to leave room for the 14 characters of kAdminPasswordPlaceholder, because PasswordUnchanged
// compares the whole field text.
constexpr int kPasswordChars = 32;

// "[None]" and the group ids, the group selected ("[None]" when it is not listed).
void FillGroups(CControlSpin& list, const std::string& group) {
    const std::vector<std::string> groups = Entr_ListGroups(true);
    // Holds pointers into the strings of groups, so groups must stay alive and unchanged until the
    // list has been filled.
    std::vector<const char*> names;
    int selected = 0;
    for (const std::string& id : groups) {
        // The size before the push is the row this id is about to take: with "[None]", "A", "B"
        // and the group "b", the third pass selects row 2.
        if (strcasecmp(id.c_str(), group.c_str()) == 0) selected = static_cast<int>(names.size());
        names.push_back(id.c_str());
    }
    // Ends the array, since no count is passed with it.
    names.push_back(nullptr);
    list.SetItemsAndSelect(names.data(), selected);
}

// The user files' folder differs per user (Enterprise.Install/"Data", or the default beneath).
bool UserSpecificDataPath() {
    return Admin_IsUserSpecificPath(Setting_GetString("Enterprise.Install", "Data"));
}

// Gives "" both for no selection and for a null text, as a std::string must not be built from
// null. A chosen "[None]" is returned as that text.
std::string ChosenGroup(const CControlSpin& list) {
    const char* text = list.GetCurSel() >= 0 ? list.GetSelectedText() : nullptr;
    return text ? text : "";
}

}  // namespace

CQaUserAdd::CQaUserAdd(QWidget* parent) : CControlDialog(kDlgAdminUserAdd, parent) {
    AdminRes_Register();
}

CQaUserAdd::~CQaUserAdd() = default;

void CQaUserAdd::DoDataExchange() {
    Bind(login_, kUserAddLogin);
    Bind(name_, kUserAddName);
    Bind(password_, kUserAddPass);
    Bind(group_, kUserAddGroup);
}

// Loads the fields from the public members that OnOK fills, so a dialog run again after a rejected
// entry opens with what was entered before.
bool CQaUserAdd::OnInitDialog() {
    CControlDialog::OnInitDialog();
    Window().Center();
    login_.InitText(kStringAlnum, login.c_str(), kLoginChars, "");
    name_.InitText(kStringText, name.c_str(), kNameChars, "");
    password_.InitText(kStringAlnum | kStringPassword, password.c_str(), kPasswordChars, "");
    FillGroups(group_, group);
    return true;
}

// Copies the texts out before the base class ends the dialog. Nothing is checked here:
// CQaUser::OnAdd tests the login afterwards and runs the dialog again if it is refused.
void CQaUserAdd::OnOK() {
    login = login_.GetRawText();
    name = name_.GetRawText();
    password = password_.GetRawText();
    group = ChosenGroup(group_);
    CControlDialog::OnOK();
}

// In the initialisers name and group inside the parentheses are the parameters, which hide the
// members of the same name. The member password stays empty until OnOK.
CQaUserEdit::CQaUserEdit(QWidget* parent, std::string login, std::string name, bool has_password,
                         std::string group)
    : CControlDialog(kDlgAdminUserEdit, parent),
      name(std::move(name)),
      group(std::move(group)),
      login_text_(std::move(login)),
      has_password_(has_password) {
    AdminRes_Register();
}

CQaUserEdit::~CQaUserEdit() = default;

// Meaningful only after OnOK has read the field. With a stored password, an untouched field gives
// true; a cleared field gives "" and so false, and the empty text is then written. Without a
// stored password the result is false whatever was typed.
bool CQaUserEdit::PasswordUnchanged() const {
    return has_password_ && password == kAdminPasswordPlaceholder;
}

void CQaUserEdit::DoDataExchange() {
    Bind(name_, kUserEditName);
    Bind(password_, kUserEditPass);
    Bind(group_, kUserEditGroup);
    Bind(program_, kUserEditProgram);
}

bool CQaUserEdit::OnInitDialog() {
    CControlDialog::OnInitDialog();
    SetCaption("Edit User \"" + login_text_ + "\"");
    Window().Center();
    name_.InitText(kStringText, name.c_str(), kNameChars, "");
    password_.InitText(kStringAlnum | kStringPassword,
                       has_password_ ? kAdminPasswordPlaceholder : "", kPasswordChars, "");
    FillGroups(group_, group);
    Admin_FillProgramList(program_);
    return true;
}

bool CQaUserEdit::OnCommand(int id, int code) {
    if (id == kUserEditOptions) {
        OnEditOptions();
        return true;
    }
    return CControlDialog::OnCommand(id, code);
}

void CQaUserEdit::OnOK() {
    name = name_.GetRawText();
    password = password_.GetRawText();
    group = ChosenGroup(group_);
    CControlDialog::OnOK();
}

void CQaUserEdit::OnEditOptions() {
    const int index = Admin_ChosenProgram(program_);
    const std::string caption =
        std::string(Admin_ApplicationName(index)) + " Options for \"" + login_text_ + "\"";
    // Read from the list, since the member group still holds the old value until OnOK; the options
    // run thus uses the group now on screen.
    const std::string chosen = ChosenGroup(group_);
    // The callbacks capture locals by reference, so they must run before this call returns. A
    // sheet that could not run (-1) reports false, just as Cancel does.
    Admin_ShowFailure(
        widget(),
        Admin_EditUserOptions(
            index, login_text_.c_str(), chosen.c_str(),
            [&] { return Admin_RunOptionsSheet(index, caption, widget()) == plat::res::IDOK; },
            [&](const char* message) { return Admin_ShowConflict(widget(), message); }));
}

CQaUser::CQaUser(QWidget* parent) : CControlDialog(kDlgAdminUsers, parent) {
    AdminRes_Register();
}

CQaUser::~CQaUser() = default;

// The dialog is opened from inside Admin_EditEnterprise, not before it, and a conflict message
// gets this dialog's widget as its parent.
StatusCode CQaUser::Run() {
    return Admin_EditEnterprise(
        [this] { return DoModal() == plat::res::IDOK; },
        [this](const char* message) { return Admin_ShowConflict(widget(), message); });
}

void CQaUser::DoDataExchange() {
    Bind(list_, kUserList);
}

bool CQaUser::OnInitDialog() {
    CControlDialog::OnInitDialog();
    Window().Center();
    // The Name column holds a full name of 32 characters; a longer text is cut at its column.
    list_.SetTabStops({60, 215});
    Refresh(nullptr);
    return true;
}

void CQaUser::Refresh(const char* login) {
    const std::vector<std::string> texts = Admin_UserListRows(&logins_);
    // Must be read before SetRows replaces the rows. With a null login this number is kept: after
    // row 1 of 4 is deleted, row 1 is the user that followed.
    int row = list_.GetCurSel();
    for (size_t i = 0; login && i < logins_.size(); ++i) {
        if (strcasecmp(logins_[i].c_str(), login) == 0) row = static_cast<int>(i);
    }
    list_.SetRows(texts, kUserEdit, row);
    Item(kUserEdit).Enable(!texts.empty());
    Item(kUserDelete).Enable(!texts.empty());
}

bool CQaUser::OnCommand(int id, int code) {
    switch (id) {
        case kUserAdd:
        case kUserEdit:
            // The list takes the focus back from the button that opened the editor: the
            // next Enter presses OK, not that button again.
            id == kUserAdd ? OnAdd() : OnEdit();
            list_.Window().Focus();
            return true;
        case kUserDelete:
            OnDelete();
            return true;
        default:
            return CControlDialog::OnCommand(id, code);
    }
}

void CQaUser::OnAdd() {
    // Declared outside the loop so that the entries survive a refused attempt. Cancel leaves the
    // loop with nothing written.
    CQaUserAdd add(widget());
    while (add.DoModal() == plat::res::IDOK) {
        if (add.login.empty()) {
            CInteraction(widget()).Error("Each user requires a Login!");
        } else if (Entr_UserExists(add.login.c_str()) == kStatusOk) {
            CInteraction(widget()).Error("A user with the Login \"%s\" already exists!",
                                         add.login.c_str());
        } else {
            (void)Entr_SetUserName(add.login.c_str(), add.name.c_str());
            (void)Entr_SetUserPass(add.login.c_str(), add.password.c_str());
            (void)Entr_SetUserGroup(add.login.c_str(), add.group.c_str());
            Refresh(add.login.c_str());
            return;
        }
    }
}

void CQaUser::OnDelete() {
    const int row = list_.GetCurSel();
    // Without a selection the row is negative and must not index logins_.
    if (row < 0 || row >= static_cast<int>(logins_.size())) return;
    const std::string login = logins_[row];
    const std::string name = Entr_GetUserName(login.c_str());
    if (!Interaction_IsYes(
            CInteraction(widget()).Question("Are you sure you want to delete \"%s\"?",
                                            name.empty() ? login.c_str() : name.c_str()))) {
        return;
    }
    // Chosen by the same path test that OnEdit uses to refuse editing.
    if (UserSpecificDataPath()) {
        // The user's file lies in that user's own folders, out of reach here: only the section
        // goes, so that no file of the administrator's own folders is taken for it.
        Entr_DeleteUser(login.c_str());
    } else {
        // The options file goes when the enterprise file without the user is saved.
        Admin_DeleteUser(login.c_str());
    }
    Refresh(nullptr);
}

void CQaUser::OnEdit() {
    const int row = list_.GetCurSel();
    if (row < 0 || row >= static_cast<int>(logins_.size())) return;
    // Tested before the editor opens, so with such a path the name, password and group cannot be
    // changed here either.
    if (UserSpecificDataPath()) {
        CInteraction(widget()).Information(
            "The \"User Options Path\" (in Installation Information) is set to a user-specific "
            "path, so you cannot edit the settings for that user from QMK Administrator. Either "
            "change the option to a generally accessible path or edit the settings directly from "
            "applications on the the user's computer.");
        return;
    }
    // A copy is needed: Refresh refills logins_ while it still compares against the login passed
    // to it, and a reference into the vector would not survive that.
    const std::string login = logins_[row];
    CQaUserEdit edit(widget(), login, Entr_GetUserName(login.c_str()),
                     !Entr_GetUserPass(login.c_str()).empty(),
                     Str_OrEmpty(Entr_GetUserGroup(login.c_str())));
    if (edit.DoModal() != plat::res::IDOK) return;
    (void)Entr_SetUserName(login.c_str(), edit.name.c_str());
    // Without this test the placeholder text itself would be stored as the user's new password.
    if (!edit.PasswordUnchanged()) (void)Entr_SetUserPass(login.c_str(), edit.password.c_str());
    (void)Entr_SetUserGroup(login.c_str(), edit.group.c_str());
    Refresh(login.c_str());
}

void Admin_EditUsers(QWidget* parent) {
    CQaUser dialog(parent);
    // Uses parent for the message, because the dialog has already closed when Run returns.
    Admin_ShowFailure(parent, dialog.Run());
}
