/*
 * Lists the enterprise file's groups and lets the administrator add, rename and delete them and
 * edit their options. CQaGroup::Run puts the dialog inside Admin_EditEnterprise, so the handlers
 * change the loaded records and the run's result decides what Admin_EditGroups reports. After a
 * change the handlers call Refresh, which rebuilds the rows from the records. The two small
 * dialogs just collect text: the caller reads it after OK and makes the change itself.
 */
#include "admin/qa_group.h"

#include "admin/admin_res.h"
#include "admin/core/admin_app.h"
#include "admin/core/edit_cycles.h"
#include "admin/core/entr_files.h"
#include "admin/core/entr_records.h"
#include "admin/qa_appl.h"
#include "admin/qa_pages.h"
#include "framework/interaction.h"

#include <strings.h>

#include <vector>

namespace {

constexpr int kIdChars = 16;
constexpr int kNameChars = 32;

}  // namespace

CQaGroupAdd::CQaGroupAdd(QWidget* parent) : CControlDialog(kDlgAdminGroupAdd, parent) {
    AdminRes_Register();
}

CQaGroupAdd::~CQaGroupAdd() = default;

void CQaGroupAdd::DoDataExchange() {
    Bind(id_, kGroupAddId);
    Bind(name_, kGroupAddName);
}

bool CQaGroupAdd::OnInitDialog() {
    CControlDialog::OnInitDialog();
    Window().Center();
    id_.InitText(kStringAlnum, id.c_str(), kIdChars, "");
    name_.InitText(kStringText, name.c_str(), kNameChars, "");
    return true;
}

void CQaGroupAdd::OnOK() {
    // Taken before the base class handles OK, because CQaGroup::OnAdd reads these members once
    // DoModal has returned. Cancel does not come through here and leaves them as they were.
    id = id_.GetRawText();
    name = name_.GetRawText();
    CControlDialog::OnOK();
}

// The id serves for the captions and as the key of the options run; the dialog has no field that
// changes it.
CQaGroupEdit::CQaGroupEdit(QWidget* parent, std::string id, std::string name)
    : CControlDialog(kDlgAdminGroupEdit, parent), id_text_(std::move(id)), name(std::move(name)) {
    AdminRes_Register();
}

CQaGroupEdit::~CQaGroupEdit() = default;

void CQaGroupEdit::DoDataExchange() {
    Bind(name_, kGroupEditName);
    Bind(program_, kGroupEditProgram);
}

bool CQaGroupEdit::OnInitDialog() {
    CControlDialog::OnInitDialog();
    SetCaption("Edit Group \"" + id_text_ + "\"");
    Window().Center();
    name_.InitText(kStringText, name.c_str(), kNameChars, "");
    Admin_FillProgramList(program_);
    return true;
}

bool CQaGroupEdit::OnCommand(int id, int code) {
    if (id == kGroupEditOptions) {
        OnEditOptions();
        return true;
    }
    return CControlDialog::OnCommand(id, code);
}

void CQaGroupEdit::OnOK() {
    name = name_.GetRawText();
    CControlDialog::OnOK();
}

// The options run has its own status and error box. A name typed so far is not touched, since OnOK
// is what reads the name field.
void CQaGroupEdit::OnEditOptions() {
    const int index = Admin_ChosenProgram(program_);
    const std::string caption =
        std::string(Admin_ApplicationName(index)) + " Options for Group \"" + id_text_ + "\"";
    Admin_ShowFailure(
        widget(),
        Admin_EditGroupOptions(
            index, id_text_.c_str(),
            [&] { return Admin_RunOptionsSheet(index, caption, widget()) == plat::res::IDOK; },
            [&](const char* message) { return Admin_ShowConflict(widget(), message); }));
}

CQaGroup::CQaGroup(QWidget* parent) : CControlDialog(kDlgAdminGroups, parent) {
    AdminRes_Register();
}

CQaGroup::~CQaGroup() = default;

StatusCode CQaGroup::Run() {
    // The dialog may be opened more than once in a run: after a conflict the next DoModal goes
    // through OnInitDialog again, which rebuilds the list from the records as they then are.
    return Admin_EditEnterprise(
        [this] { return DoModal() == plat::res::IDOK; },
        [this](const char* message) { return Admin_ShowConflict(widget(), message); });
}

void CQaGroup::DoDataExchange() {
    Bind(list_, kGroupList);
}

bool CQaGroup::OnInitDialog() {
    CControlDialog::OnInitDialog();
    Window().Center();
    list_.SetTabStops({64});
    Refresh(nullptr);
    return true;
}

void CQaGroup::Refresh(const char* id) {
    const std::vector<std::string> ids = Entr_ListGroups(false);
    std::vector<std::string> texts;
    // Starts from the present row, so without a matching id the position is kept. With row 2
    // selected and "SALES" asked for, a group "Sales" in first place changes this to 0.
    int row = list_.GetCurSel();
    for (const std::string& group : ids) {
        // The size before the push is the row this group is about to get.
        if (id && strcasecmp(group.c_str(), id) == 0) row = static_cast<int>(texts.size());
        // The tab puts the name in the second column, at the stop set in OnInitDialog.
        texts.push_back(group + "\t" + Entr_GetGroupName(group.c_str()));
    }
    list_.SetRows(texts, kGroupEdit, row);
    Item(kGroupEdit).Enable(!ids.empty());
    Item(kGroupDelete).Enable(!ids.empty());
}

bool CQaGroup::OnCommand(int id, int code) {
    switch (id) {
        case kGroupAdd:
        case kGroupEdit:
            // The list takes the focus back from the button that opened the editor: the
            // next Enter presses OK, not that button again.
            id == kGroupAdd ? OnAdd() : OnEdit();
            list_.Window().Focus();
            return true;
        case kGroupDelete:
            OnDelete();
            return true;
        default:
            return CControlDialog::OnCommand(id, code);
    }
}

std::string CQaGroup::CurrentId() const {
    const int row = list_.GetCurSel();
    // The row number itself is what Entr_GetGroupAt is asked for, so the rows must stand in the
    // order in which it counts the groups.
    return row < 0 ? std::string() : Entr_GetGroupAt(row);
}

void CQaGroup::OnAdd() {
    // One object serves all passes of the loop, so a refused entry comes back with its texts still
    // filled in. Cancel ends the loop without a change.
    CQaGroupAdd add(widget());
    while (add.DoModal() == plat::res::IDOK) {
        if (add.id.empty()) {
            CInteraction(widget()).Error("Each group requires a Group!");
        } else if (Entr_GroupExists(add.id.c_str()) == kStatusOk) {
            CInteraction(widget()).Error("A group named \"%s\" already exists!", add.id.c_str());
        } else {
            (void)Entr_SetGroup(add.id.c_str(), add.name.c_str());
            Refresh(add.id.c_str());
            return;
        }
    }
}

void CQaGroup::OnDelete() {
    const std::string id = CurrentId();
    if (id.empty()) return;
    const std::string name = Entr_GetGroupName(id.c_str());
    const int users = Entr_CountGroupUsers(id.c_str());
    // Checked before the question is asked, so the user does not confirm a deletion that is then
    // refused. One user reads "1 user", three read "3 users".
    if (users > 0) {
        CInteraction(widget()).Error(
            "The group \"%s\" has %d user%s!  You cannot delete a group that has users.",
            id.c_str(), users, users == 1 ? "" : "s");
        return;
    }
    // A group without a name is called by its id here.
    if (!Interaction_IsYes(CInteraction(widget()).Question(
            "Are you sure you want to delete \"%s\"?", name.empty() ? id.c_str() : name.c_str()))) {
        return;
    }
    // The options file goes when the enterprise file without the group is saved.
    Admin_DeleteGroup(id.c_str());
    // Without an id the row number is kept: after row 2 of five is deleted, the group that moved
    // up into row 2 is selected.
    Refresh(nullptr);
}

void CQaGroup::OnEdit() {
    const std::string id = CurrentId();
    if (id.empty()) return;
    CQaGroupEdit edit(widget(), id, Entr_GetGroupName(id.c_str()));
    // On Cancel the edited name is dropped and the record keeps its old one.
    if (edit.DoModal() != plat::res::IDOK) return;
    (void)Entr_SetGroup(id.c_str(), edit.Name().c_str());
    Refresh(id.c_str());
}

void Admin_EditGroups(QWidget* parent) {
    CQaGroup dialog(parent);
    Admin_ShowFailure(parent, dialog.Run());
}
