// CFdViewform: the research program's one view, a form with the search and report-title
// fields and three lists shown one at a time (results, actions, details) over the session
// model (research/core/fd_session.h).
//
// Modes (the model's):
//   0 search   the search and title rows; default Search; focus on the search field
//   1 results  the result list, Get Actions, Go Back; default Get Actions
//   2 actions  identifier and name, the action list, Print, Get Details, Go Back; default
//              Get Details
//   3 details  the action number, the details list, Print, Go Back; default Go Back
// The report title can be edited only while no session is open ("(Optional)"); while one is,
// "Change" ends it. The layout centres the search rows and keeps the lists and buttons 12
// pixels from the edges; nothing moves before the search field exists.
#pragma once

#include "framework/control_button.h"
#include "framework/control_list.h"
#include "framework/control_static.h"
#include "framework/control_string.h"
#include "framework/viewform.h"
#include "research/core/fd_session.h"
#include "research/fd_control_list.h"

#include <memory>

class CFdViewform : public CViewform {
public:
    CFdViewform();
    ~CFdViewform() override;

    // The form from template 19000 (FdRes_Register), its controls bound.
    bool Create(QWidget* parent) override;
    void OnInitialUpdate() override;
    // The copy command is the view's own in modes 1 to 3.
    bool OnCmdMsg(plat::CommandId id, plat::CmdUI* ui) override;

    FdSession& Session() { return session_; }
    // Ends the research session: log-off, the bill saved and sent as Billing/"Send To" says.
    StatusCode EndSession() { return session_.EndSession(); }

    // The print commands: the report of the selected security with the report title; with
    // Ctrl held previewed (from its first zoom-in step), else printed.
    void OnPrintActions();
    void OnPrintDetails();
    // The preview lets a close of the main window end the preview only.
    void PreviewPages() override;
    plat::Dialog* FdForm() const;

    // The commands.
    void OnSearch();
    void OnGetActions();
    void OnGetDetails();
    void OnGoBack();
    void OnEditCopy();
    void OnConnect();
    void OnDisclaimer();
    void OnSearchChange();
    // Shows the mode: its controls, default button, texts and focus.
    void SetMode(FdMode mode);
    void UpdateSessionControls();
    // Places the controls for a client area of width by height pixels.
    void Layout(int width, int height);

    // The controls, for tests.
    CControlString& SearchField() { return search_; }
    CControlString& TitleField() { return title_; }
    CControlList& ResultList() { return results_; }
    CControlList& ActionList() { return actions_; }
    CFdControlList& DetailList() { return details_; }

private:
    class Form;
    void Bind();
    bool OnFormCommand(int id, int code);
    // Fills the mode's list from the model and shows the mode.
    void ShowModel();
    // The page list printed, or previewed while Ctrl is held, then freed.
    void PrintOrPreviewReport();
    // The session's saved bill: printed, shown, or both, as Billing/"Send To" says.
    void SendBill(BillRecord& record);

    FdSession session_;
    CControlStatic search_label_;
    CControlString search_;
    CControlButton search_button_;
    CControlStatic title_label_;
    CControlString title_;
    CControlStatic title_optional_;
    CControlButton title_change_;
    CControlList results_;
    CControlButton get_actions_;
    CControlStatic symbol_text_;
    CControlStatic name_text_;
    CControlList actions_;
    CControlButton print_actions_;
    CControlButton get_details_;
    CFdControlList details_;
    CControlButton print_details_;
    CControlButton go_back_;
    // Last: its window goes first, while the controls bound to it still exist.
    std::unique_ptr<Form> form_;
};
