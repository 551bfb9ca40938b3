/*
 * Runs a four-step lookup in one form: search, results, actions, details. The form passes button
 * clicks to OnFormCommand, whose handlers ask session_ for the next step; when it agrees,
 * ShowModel fills the list for the new mode and SetMode switches the controls. The session keeps
 * the mode and the data and the view displays them, so lists are refilled from the session rather
 * than read back. Two hooks lead the other way: one refreshes the title controls, the other prints
 * or previews the bill.
 */
#include "research/fd_viewform.h"

#include "foundation/framework_settings.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "foundation/window_settings.h"
#include "framework/clipboard_text.h"
#include "framework/dpi.h"
#include "framework/interaction.h"
#include "platform/ui/commands.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/keys.h"
#include "research/core/fd_reports.h"
#include "research/fd_res.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include <string>

namespace {

constexpr const char* kSearchChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-'#.,!:&";
constexpr int kFieldChars = 40;
constexpr int kMargin = 12;

constexpr const char* kCooperation =
    "This service is provided by Quenmark, Inc., in cooperation with Vornix, Inc.";
constexpr const char* kDataNotice =
    "No part of a transmission of Vornix, Inc. and Quenmark, Inc. may be reproduced, stored, "
    "transmitted further, disseminated or used without their prior written permission. Every "
    "reproduction must carry the copyright notice of Vornix, Inc. The data are believed to be "
    "reliable, but their completeness and accuracy are not guaranteed.";

// The controls each mode shows; every other control of the form is hidden. Mode 0 adds
// "(Optional)" or "Change" through the session controls.
struct ModeRow {
    std::vector<int> shown;
    int default_button;  // Enter presses it (when shown and enabled)
    int focus;
};

// SetMode indexes this table by FdMode, so the rows must stay in its order: search, results,
// actions, details.
const ModeRow kModes[] = {
    {.shown = {kFdSearchLabel, kFdSearchField, kFdSearchButton, kFdTitleLabel, kFdTitleField},
     .default_button = kFdSearchButton,
     .focus = kFdSearchField},
    {.shown = {kFdResultList, kFdGetActions, kFdGoBack},
     .default_button = kFdGetActions,
     .focus = kFdResultList},
    {.shown = {kFdSymbolText, kFdNameText, kFdActionList, kFdPrintActions, kFdGetDetails,
               kFdGoBack},
     .default_button = kFdGetDetails,
     .focus = kFdActionList},
    {.shown = {kFdSymbolText, kFdNameText, kFdDetailList, kFdPrintDetails, kFdGoBack},
     .default_button = kFdGoBack,
     .focus = kFdDetailList},
};

// SetMode hides a control only if it is listed here, so a new control of the form belongs in this
// list as well as in its mode's row. kFdTitleOptional and kFdTitleChange are in no row: SetMode
// hides both, and UpdateSessionControls then shows one.
const int kAllControls[] = {kFdSearchLabel,  kFdSearchField,   kFdSearchButton, kFdTitleLabel,
                            kFdTitleField,   kFdTitleOptional, kFdTitleChange,  kFdResultList,
                            kFdGetActions,   kFdSymbolText,    kFdNameText,     kFdActionList,
                            kFdPrintActions, kFdGetDetails,    kFdDetailList,   kFdPrintDetails,
                            kFdGoBack};

// A static reads '&' as a mnemonic: doubled, it shows as itself.
std::string DoubleAmpersands(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

// Enter in the form presses the focused button, else the mode's default button, as in a
// dialog.
class EnterKey : public QObject {
public:
    explicit EnterKey(plat::Dialog& form) : QObject(form.widget()), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sits on the form's widget, so it sees a key press that the focused control
        // has ignored and Qt passes up.
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            key->modifiers() != Qt::NoModifier) {
            return false;
        }
        // A focused button wins over the default one, so Enter on Go Back goes back even where Get
        // Details is the default.
        if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget())) {
            button->click();
            return true;
        }
        for (QPushButton* button : form_.widget()->findChildren<QPushButton*>()) {
            if (!button->isDefault()) continue;
            if (button->isVisible() && button->isEnabled())
                form_.SendCommand(plat::CtrlIdOf(button), plat::BN_CLICKED);
            // Enter is used up even when the default button is disabled, as Search is while its
            // field is empty: nothing happens.
            return true;
        }
        return true;
    }

private:
    plat::Dialog& form_;
};

}  // namespace

// The form: its commands and size changes go to the view.
class CFdViewform::Form : public plat::Dialog {
public:
    explicit Form(CFdViewform& view) : plat::Dialog(kDlgViewform), view_(view) {}

protected:
    void DoDataExchange() override { view_.Bind(); }
    bool OnCommand(int id, int code) override { return view_.OnFormCommand(id, code); }
    void OnSize(int width, int height) override { view_.Layout(width, height); }

private:
    CFdViewform& view_;
};

CFdViewform::CFdViewform() {
    session_.SetSessionHook([this] { UpdateSessionControls(); });
    session_.SetBillHook([this](BillRecord& record) { SendBill(record); });
    OnCommand(kFdCmdConnect, [this] { OnConnect(); });
    // The menu text follows the live connection each time it is updated, so the one command reads
    // as the action it will take.
    plat::CmdTarget::OnUpdate(kFdCmdConnect, [](plat::CmdUI& ui) {
        ui.SetText(FdSession::Connected() ? "&Disconnect" : "&Connect");
    });
    OnCommand(kFdCmdDisclaimer, [this] { OnDisclaimer(); });
}

CFdViewform::~CFdViewform() {
    // The window goes while the controls it is bound to still exist.
    form_.reset();
}

bool CFdViewform::Create(QWidget* parent) {
    // form_ is set before its window is made because the form's callbacks reach back into the
    // view, where Bind works through form_.
    form_ = std::make_unique<Form>(*this);
    if (!(parent ? form_->CreateChild(parent) : form_->Create(nullptr))) return false;
    SetWidget(form_->widget());
    form_->widget()->installEventFilter(new EnterKey(*form_));
    return true;
}

plat::Dialog* CFdViewform::FdForm() const {
    return form_.get();
}

void CFdViewform::Bind() {
    form_->Bind(search_label_, kFdSearchLabel);
    form_->Bind(search_, kFdSearchField);
    form_->Bind(search_button_, kFdSearchButton);
    form_->Bind(title_label_, kFdTitleLabel);
    form_->Bind(title_, kFdTitleField);
    form_->Bind(title_optional_, kFdTitleOptional);
    form_->Bind(title_change_, kFdTitleChange);
    form_->Bind(results_, kFdResultList);
    form_->Bind(get_actions_, kFdGetActions);
    form_->Bind(symbol_text_, kFdSymbolText);
    form_->Bind(name_text_, kFdNameText);
    form_->Bind(actions_, kFdActionList);
    form_->Bind(print_actions_, kFdPrintActions);
    form_->Bind(get_details_, kFdGetDetails);
    form_->Bind(details_, kFdDetailList);
    form_->Bind(print_details_, kFdPrintDetails);
    form_->Bind(go_back_, kFdGoBack);
}

void CFdViewform::OnInitialUpdate() {
    CViewform::OnInitialUpdate();
    search_.InitCharSet(kSearchChars, kStringUpper | kStringSpace, "", kFieldChars, "");
    title_.InitText(kStringText, "", kFieldChars, "");
    // All three lists take the fixed font; CFdFrame::GetDefaultSize measures the one on details_
    // for the window's first size.
    const int size = Dpi_ScaleFontHeight(100);
    results_.SetFont(size, FixedFont_GetName(), -1);
    actions_.SetFont(size, FixedFont_GetName(), -1);
    details_.SetFont(size, FixedFont_GetName(), -1);
    SetMode(kFdModeSearch);
    OnSearchChange();
}

bool CFdViewform::OnFormCommand(int id, int code) {
    if (code == plat::EN_CHANGE) {
        if (id == kFdSearchField) OnSearchChange();
        // The session gets the title at each edit; OnSearch and OnConnect still pass it again
        // before they use the session.
        if (id == kFdTitleField) session_.SetTitle(title_.GetRawText());
        return true;
    }
    if (code != plat::BN_CLICKED) return false;
    switch (id) {
        case kFdSearchButton:
            OnSearch();
            return true;
        case kFdTitleChange:
            (void)session_.EndSession();
            return true;
        case kFdGetActions:
            OnGetActions();
            return true;
        case kFdGetDetails:
            OnGetDetails();
            return true;
        case kFdGoBack:
            OnGoBack();
            return true;
        case kFdPrintActions:
            OnPrintActions();
            return true;
        case kFdPrintDetails:
            OnPrintDetails();
            return true;
        default:
            return false;
    }
}

bool CFdViewform::OnCmdMsg(plat::CommandId id, plat::CmdUI* ui) {
    // Modes 1 to 3 copy the shown list; mode 0 leaves copying to the focused field.
    if (id == ID_EDIT_COPY && session_.Mode() != kFdModeSearch) {
        // With a ui the caller only asks for the command's state; without one the command is to
        // run.
        if (ui) {
            ui->Enable(true);
        } else {
            OnEditCopy();
        }
        return true;
    }
    return CViewform::OnCmdMsg(id, ui);
}

void CFdViewform::OnSearchChange() {
    search_button_.Window().Enable(!search_.GetRawText().empty());
}

void CFdViewform::OnSearch() {
    session_.SetTitle(title_.GetRawText());
    // A false result leaves the view as it is; the next two steps and Go Back follow the same
    // pattern.
    if (session_.Search(search_.GetRawText())) ShowModel();
}

void CFdViewform::OnGetActions() {
    // The selected row number is all that links the list to the session, so the rows must keep the
    // order of ShownLines.
    if (session_.GetActions(results_.GetCurSel())) ShowModel();
}

void CFdViewform::OnGetDetails() {
    if (session_.GetDetails(actions_.GetCurSel())) ShowModel();
}

void CFdViewform::OnGoBack() {
    if (session_.GoBack()) ShowModel();
}

void CFdViewform::OnEditCopy() {
    const StatusCode rc = Clipboard_SetText(session_.CopyText().c_str());
    if (rc != kStatusOk) CInteraction(widget()).Error("Clipboard error: %s", Status_GetText(rc));
}

void CFdViewform::OnConnect() {
    session_.SetTitle(title_.GetRawText());
    session_.ToggleConnection();
}

void CFdViewform::OnDisclaimer() {
    CInteraction(widget()).Information("%s\r\r%s", kCooperation, kDataNotice);
}

void CFdViewform::OnPrintActions() {
    (void)Research_ActionsReport(session_.Actions(), session_.Name(), session_.Identifier(),
                                 title_.GetRawText(), Pages());
    PrintOrPreviewReport();
}

void CFdViewform::OnPrintDetails() {
    (void)Research_DetailsReport(session_.Details(), session_.Name(), session_.Identifier(),
                                 title_.GetRawText(), Pages());
    PrintOrPreviewReport();
}

void CFdViewform::PrintOrPreviewReport() {
    // Ctrl is read when the report is ready, and holding it gives a preview instead of paper.
    if (plat::IsKeyDown(plat::Key::Control)) {
        SetPreviewMode(1);
        PreviewPages();
    } else {
        (void)PrintPages();
    }
    // The pages are freed right here, so PreviewPages must not return before the preview is
    // closed.
    Research_FreePages(Pages());
}

void CFdViewform::PreviewPages() {
    plat::FrameWindow* frame = GetParentFrame();
    if (frame) {
        // While the preview runs, closing the main window rejects the preview, and false keeps the
        // frame open. The hook is removed as soon as the preview ends, or the frame could not be
        // closed afterwards.
        frame->SetCloseHook([] {
            // The preview is the modal window on top: it closes, the frame stays.
            if (auto* preview = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                preview->reject();
            return false;
        });
    }
    CViewform::PreviewPages();
    if (frame) frame->SetCloseHook(nullptr);
}

void CFdViewform::SendBill(BillRecord& record) {
    // 1 prints the bill, 2 previews it and 3 does both, print first; 0 or less stops before the
    // layout.
    const int send_to = Setting_GetInt("Billing", "Send To");
    if (send_to <= 0) return;
    const std::string folder = Setting_GetBillingPath(1);
    SetPrintTitle(Path_Join(folder.c_str(), "Fendral Billing Record"));
    SetExportCallback(nullptr, 0);
    (void)LayoutBill(&record, nullptr);
    if (send_to == 1 || send_to == 3) (void)PrintPages();
    if (send_to == 2 || send_to == 3) PreviewPages();
    ClearPages();
}

void CFdViewform::ShowModel() {
    const FdMode mode = session_.Mode();
    const FdLines lines = session_.ShownLines();
    // The pointers refer to strings in lines, which therefore has to live as long as rows is in
    // use.
    const std::vector<const char*> rows = Research_LinePointers(lines);
    // The command passed with the rows is the one for a double click, so that acts like the mode's
    // button. The details list gets -1, an id OnFormCommand has no case for.
    if (mode == kFdModeResults) results_.SetRows(rows.data(), kFdGetActions, 0);
    if (mode == kFdModeActions) actions_.SetRows(rows.data(), kFdGetDetails, 0);
    if (mode == kFdModeDetails) details_.SetItems(lines, -1, 0);
    SetMode(mode);
}

void CFdViewform::SetMode(FdMode mode) {
    if (!form_ || !form_->IsWindow()) return;
    const ModeRow& row = kModes[mode];
    for (int id : kAllControls) {
        const bool shown = std::find(row.shown.begin(), row.shown.end(), id) != row.shown.end();
        form_->Item(id).Show(shown);
    }
    form_->SetDefaultButton(row.default_button);
    // The two texts are shared between modes: actions shows identifier and name, details the
    // action number and a blank name, and the other modes, where both are hidden, clear them.
    switch (mode) {
        case kFdModeActions:
            symbol_text_.SetText(session_.Identifier().empty()
                                     ? "Identifier: [None]"
                                     : ("Identifier: " + session_.Identifier()).c_str());
            name_text_.SetText(("Name: " + DoubleAmpersands(session_.Name())).c_str());
            break;
        case kFdModeDetails:
            symbol_text_.Format("Number: %ld", static_cast<long>(session_.ActionNumber()));
            name_text_.SetText("");
            break;
        case kFdModeSearch:
        case kFdModeResults:
            symbol_text_.SetText("");
            name_text_.SetText("");
            break;
    }
    // Has to follow the loop above, which hid both title controls.
    if (mode == kFdModeSearch) UpdateSessionControls();
    form_->Item(row.focus).Focus();
}

void CFdViewform::UpdateSessionControls() {
    // The session may change in any mode, but in modes 1 to 3 these controls must stay hidden;
    // SetMode catches up on the return to search.
    if (!form_ || !form_->IsWindow() || session_.Mode() != kFdModeSearch) return;
    const bool connected = FdSession::Connected();
    // While connected the title is locked and Change, which ends the session, takes the place of
    // Optional.
    title_.Window().Enable(!connected);
    form_->Item(kFdTitleOptional).Show(!connected);
    form_->Item(kFdTitleChange).Show(connected);
    form_->Window().Invalidate();
}

// Places the controls of all four modes, shown or not, so SetMode can switch without a new layout.
void CFdViewform::Layout(int width, int height) {
    if (!form_) return;
    const auto item = [this](int id) { return form_->Item(id); };
    const auto w = [&](int id) { return item(id).Rect().width(); };
    const auto h = [&](int id) { return item(id).Rect().height(); };
    // A size change may come before the controls exist; the search field stands for them all.
    if (item(kFdSearchField).IsWindow()) {
        const int y = height / 2 - h(kFdSearchLabel);
        // Label, field, a gap of 4 and button are centred as one row. With a width of 800 and
        // parts of 100, 200 and 60, x is 400 - 50 - 30 - 100 - 2 = 218, and the row ends at 582,
        // as far from the right edge.
        int x =
            width / 2 - w(kFdSearchLabel) / 2 - w(kFdSearchButton) / 2 - w(kFdSearchField) / 2 - 2;
        const QSize label = item(kFdSearchLabel).Rect().size();
        item(kFdSearchLabel).Move(QRect(QPoint(x, y - 3), label));
        item(kFdTitleLabel).Move(QRect(QPoint(x, y + label.height()), label));
        x += label.width();
        const QSize field = item(kFdSearchField).Rect().size();
        item(kFdSearchField).Move(QRect(QPoint(x, y - 3), field));
        item(kFdTitleField).Move(QRect(QPoint(x, y + field.height()), field));
        x += field.width() + 4;
        const QSize button = item(kFdSearchButton).Rect().size();
        item(kFdSearchButton).Move(QRect(QPoint(x, y - 3), button));
        item(kFdTitleOptional).Move(QRect(QPoint(x, y + button.height()), button));
        item(kFdTitleChange).Move(QRect(QPoint(x, y + button.height()), button));

        const QSize back = item(kFdGoBack).Rect().size();
        // The 28 is the margin of 12 above, the 12 below the buttons and a gap of 4 between list
        // and button.
        item(kFdResultList)
            .Move(kMargin, kMargin, width - 2 * kMargin, height - 28 - h(kFdGetActions));
        // Ends 4 pixels left of Go Back: with width 600 and a button 80 wide it spans 424 to 504,
        // and Go Back starts at 508.
        item(kFdGetActions)
            .Move(QRect(QPoint(width - 2 * back.width() - 16, height - kMargin - h(kFdGetActions)),
                        back));

        const int half = (width - 2 * kMargin) / 2;
        const int label_height = h(kFdSymbolText);
        item(kFdSymbolText).Move(kMargin, kMargin, half, label_height);
        item(kFdNameText).Move(width / 2, kMargin, half, label_height);

        const QSize details = item(kFdGetDetails).Rect().size();
        // Starts below the two texts, so their height comes off the list's own as well.
        item(kFdActionList)
            .Move(kMargin, kMargin + label_height, width - 2 * kMargin,
                  height - 28 - details.height() - label_height);
        item(kFdPrintActions)
            .Move(QRect(QPoint(kMargin, height - kMargin - details.height()), details));
        item(kFdGetDetails)
            .Move(QRect(QPoint(width - 2 * back.width() - 16, height - kMargin - details.height()),
                        back));

        item(kFdDetailList)
            .Move(kMargin, kMargin + label_height, width - 2 * kMargin,
                  height - 28 - back.height() - label_height);
        item(kFdPrintDetails).Move(QRect(QPoint(kMargin, height - kMargin - back.height()), back));
        item(kFdGoBack).Move(
            QRect(QPoint(width - kMargin - back.width(), height - kMargin - back.height()), back));
    }
    if (QWidget* window = form_->widget()) window->update();
}
