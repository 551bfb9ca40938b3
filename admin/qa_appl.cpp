/*
 * Takes the administrator from a choice of program to that program's option sheet and back to a
 * status. Admin_EditApplication runs the dialog; its Edit button turns the list's choice into an
 * application index and gives Admin_EditApplOptions two callbacks, one that runs the sheet and one
 * that reports a conflicting save. The status that comes back goes to Admin_ShowFailure. The list
 * and message helpers are free functions because the group dialog uses them too.
 */
#include "admin/qa_appl.h"

#include "admin/admin_res.h"
#include "admin/core/admin_app.h"
#include "admin/core/edit_cycles.h"
#include "admin/qa_pages.h"
#include "framework/interaction.h"

#include <cstdio>

void Admin_FillProgramList(CControlSpin& list) {
    list.SetItemsAndSelect(Admin_ApplicationNames(), 0);
}

int Admin_ChosenProgram(const CControlSpin& list) {
    const int index = Admin_ApplicationIndex(list.GetSelectedText());
    // A name that Admin_ApplicationIndex answers with a negative number becomes program 0, so
    // callers have an index they can use.
    return index < 0 ? 0 : index;
}

CQaAppl::CQaAppl(QWidget* parent) : CControlDialog(kDlgAdminApplication, parent) {
    AdminRes_Register();
}

CQaAppl::~CQaAppl() = default;

void CQaAppl::DoDataExchange() {
    Bind(program_, kApplProgram);
}

bool CQaAppl::OnInitDialog() {
    CControlDialog::OnInitDialog();
    Window().Center();
    Admin_FillProgramList(program_);
    return true;
}

bool CQaAppl::OnCommand(int id, int code) {
    if (id == kApplEdit) {
        OnEdit();
        return true;
    }
    return CControlDialog::OnCommand(id, code);
}

void CQaAppl::OnEdit() {
    const int index = Admin_ChosenProgram(program_);
    const std::string caption = std::string(Admin_ApplicationName(index)) + " Options";
    Admin_ShowFailure(
        widget(),
        Admin_EditApplOptions(
            index,
            [&] { return Admin_RunOptionsSheet(index, caption, widget()) == plat::res::IDOK; },
            [&](const char* message) { return Admin_ShowConflict(widget(), message); }));
}

void Admin_ShowFailure(QWidget* parent, StatusCode rc) {
    if (rc != kStatusOk && rc != kStatusUserAbort)
        CInteraction(parent).Error("%s", Status_GetText(rc));
}

bool Admin_ShowConflict(QWidget* parent, const char* message) {
    // The message goes in as an argument, not as the format, so a percent sign in it is shown as
    // it stands.
    CInteraction(parent).Error("%s", message);
    return true;
}

void Admin_EditApplication(QWidget* parent) {
    CQaAppl dialog(parent);
    (void)dialog.DoModal();
}
