/*
 * Runs the valuation form: it binds the dialog's controls, copies their contents to and from the
 * document's portfolio, and lays the window out around the lot grid. The nested Form passes
 * notifications, size changes and filtered events to the view, while menu commands arrive through
 * OnCmdMsg. Edits travel from the fields through SaveToPortfolio into the portfolio, and the
 * grid's rows are refreshed from there. The flags loading_, saving_, noting_date_ and
 * initial_update_ keep these steps from setting each other off. Create must come before
 * OnInitialUpdate, which fills the form for each portfolio.
 */
#include "valuation/tv_viewform.h"

#include <cstring>

#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "framework/app.h"
#include "framework/clipboard_text.h"
#include "framework/control_sheet.h"
#include "framework/dpi.h"
#include "framework/frame.h"
#include "framework/interaction.h"
#include "framework/preview.h"
#include "framework/set_dpi.h"
#include "platform/ui/app.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/commands.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/popup.h"
#include "platform/ui/text.h"
#include "reports/report_pages.h"
#include "valuation/adjust_inventories.h"
#include "valuation/core/form_rules.h"
#include "valuation/core/holdings_pages.h"
#include "valuation/tv_doc.h"
#include "valuation/tv_extract.h"
#include "valuation/tv_form_grid.h"
#include "valuation/tv_options.h"
#include "valuation/tv_thru.h"
#include "valuation/tv_view_date.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>

namespace {

// Limits on what can be entered, given to the controls in InitFields. SaveToPortfolio cuts the
// stored copies separately, by the size of each array.
constexpr int kNameChars = 40;
constexpr int kGeneralChars = 40;
constexpr int kPassChars = 256;
constexpr int kTitleChars = 64;
constexpr int kExtraChars = 64;
constexpr int kTipWidth = 400;
// Both the drawn size of a training tile and the step to the next one, so that neighbouring tiles
// meet without a gap.
constexpr int kTileStep = 512;
// The value of the "Portfolio Kind" setting that turns training on; IsTraining compares it
// exactly, case included.
constexpr const char* kTrainingKind = "training";

constexpr const char* kOldDateWarning =
    "The evaluation date is over ten years old. Please be sure that's what you intended.";
// Serves as a format string: its one %s receives the application's short name.
constexpr const char* kTrainingQuestion =
    "Training Mode allows you to use all the features of %s without being charged. "
    "Evaluations run in Training Mode return invented data, and reports are watermarked to "
    "prevent them from being accidentally used in real-world situations.\r\rDo you want to "
    "switch to Training Mode?";
// Begins with a slash, so the host it is appended to has to end without one.
constexpr const char* kTrainingHelp = "/help/tv/tools/trainingmode.html";
constexpr const char* kDefaultHelpHost = "https://www.qmksystems.example";

// The settings words of the seven checked fields, in rule order, with their mask keys.
struct CheckedField {
    int id;
    const char* mask_key;  // null: not a masked field (the extra combo)
    const char* error_key;
};
// The position is the rule number given to InputCheck_Fails and the index into tips_ and
// field_fails_. SetFieldColor's switch repeats this order, so rows cannot be moved here alone.
const CheckedField kChecked[CTvViewform::kCheckedFields] = {
    {kFormName, "Mask Name", "Error Name"},
    {kFormGeneral, "Mask General", "Error General"},
    {kFormExtra, nullptr, "Error Extra"},
    {kFormPass, "Mask Passthrough", "Error Passthrough"},
    {kFormTitle0, "Mask Title", "Error Title"},
    {kFormTitle1, "Mask Title 1", "Error Title 1"},
    {kFormTitle2, "Mask Title 2", "Error Title 2"},
};

// A long check message wraps instead of running across the screen.
constexpr int kTipMaxWidth = 400;

std::string Setting(const char* section, const char* key) {
    const char* value = Setting_GetString(section, key);
    return value ? value : "";
}

// The maker's web site that holds the help pages: Help/"Host", else the maker's own.
std::string HelpHost() {
    const char* host = Setting_GetString("Help", "Host");
    return host && *host ? host : kDefaultHelpHost;
}

// Null until there is an application object; ShowNotesMenu then falls back to the view's own
// widget.
QWidget* MainWindow() {
    plat::Application* app = plat::Application::Instance();
    return app ? app->MainWindow() : nullptr;
}

}  // namespace

// The form: its commands, size changes and window events go to the view.
class CTvViewform::Form : public plat::Dialog, public QObject {
public:
    explicit Form(CTvViewform& view) : plat::Dialog(kDlgViewform), view_(view) {}

protected:
    void DoDataExchange() override { view_.Bind(); }
    bool OnCommand(int id, int code) override { return view_.OnFormCommand(id, code); }
    void OnSize(int width, int height) override { view_.Layout(width, height); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        return view_.OnFormEvent(watched, event);
    }

private:
    CTvViewform& view_;
};

// Commands are registered once per view, before there is a window or a grid, so the handlers test
// for the grid when they run.
CTvViewform::CTvViewform() {
    RegisterCommands();
}

CTvViewform::~CTvViewform() {
    FreeToolTips();
    // The grid and the window go while the controls they are bound to still exist.
    grid_.reset();
    form_.reset();
}

// The grid is made second because it takes a reference to the finished view.
std::unique_ptr<plat::View> CTvViewform::CreateObject() {
    auto view = std::make_unique<CTvViewform>();
    view->SetGrid(TvGrid_MakeFormGrid(*view));
    return view;
}

// Makes the form as a child of the parent, or on its own without one, and returns false when the
// window cannot be made.
bool CTvViewform::Create(QWidget* parent) {
    TvViewform_RegisterResources();
    // form_ is set before the window is created, because binding the controls goes through form_.
    form_ = std::make_unique<Form>(*this);
    if (!(parent ? form_->CreateChild(parent) : form_->Create(nullptr))) return false;
    SetWidget(form_->widget());
    // The filter on the form's own widget lets OnFormEvent paint the training background.
    form_->widget()->installEventFilter(form_.get());
    if (QWidget* notes = notes_.widget()) {
        notes->installEventFilter(form_.get());
        // A plain text edit receives mouse and context-menu events on its viewport, so the filter
        // has to watch that widget as well as the edit.
        if (auto* plain = qobject_cast<QPlainTextEdit*>(notes))
            plain->viewport()->installEventFilter(form_.get());
    }
    return true;
}

// Ties each control member to its dialog item. Layout and the show/hide code address the same
// items by id, so both ways reach the same windows.
void CTvViewform::Bind() {
    form_->Bind(death_label_, kFormDeathLabel);
    form_->Bind(death_, kFormDeath);
    form_->Bind(alternate_label_, kFormAlternateLabel);
    form_->Bind(alternate_, kFormAlternate);
    form_->Bind(edit_dates_, kFormEditDates);
    form_->Bind(as_of_label_, kFormAsOfLabel);
    form_->Bind(as_of_, kFormAsOf);
    form_->Bind(name_label_, kFormNameLabel);
    form_->Bind(name_, kFormName);
    form_->Bind(general_label_, kFormGeneralLabel);
    form_->Bind(general_, kFormGeneral);
    form_->Bind(extra_label_, kFormExtraLabel);
    form_->Bind(extra_, kFormExtra);
    form_->Bind(title_label_, kFormTitleLabel);
    form_->Bind(titles_[0], kFormTitle0);
    form_->Bind(titles_[1], kFormTitle1);
    form_->Bind(titles_[2], kFormTitle2);
    form_->Bind(notes_label_, kFormNotesLabel);
    form_->Bind(notes_, kFormNotes);
    // Only marks the grid's place; the grid's setup receives this window through GridPlaceholder.
    form_->Bind(grid_placeholder_, kFormGrid);
    form_->Bind(count_label_, kFormCountLabel);
    form_->Bind(count_, kFormCount);
    form_->Bind(adjust_, kFormAdjust);
    form_->Bind(pass_label_, kFormPassLabel);
    form_->Bind(pass_, kFormPass);
    form_->Bind(pass_pick_, kFormPassPick);
}

plat::Dialog* CTvViewform::TvForm() const {
    return form_.get();
}

QWidget* CTvViewform::GridPlaceholder() const {
    return form_ ? form_->Item(kFormGrid).widget() : nullptr;
}

// The view takes ownership. With a null grid the form still works, with its row commands greyed.
void CTvViewform::SetGrid(std::unique_ptr<TvFormGrid> grid) {
    grid_ = std::move(grid);
}

// Null without a document and also for a document of another type.
CTvDoc* CTvViewform::GetTvDoc() const {
    return dynamic_cast<CTvDoc*>(GetDocument());
}

Portfolio* CTvViewform::GetPortfolio() const {
    CTvDoc* doc = GetTvDoc();
    return doc ? doc->GetPortfolio() : nullptr;
}

// Reads the setting each time and not the open portfolio, so a changed setting shows at the next
// paint or menu update.
bool CTvViewform::IsTraining() const {
    return Setting("Input", "Portfolio Kind") == kTrainingKind;
}

// ---- commands

void CTvViewform::RegisterCommands() {
    RegisterLookupCommands();
    // The grid's row commands, with a grid that has them.
    for (plat::CommandId id : {kCmdInsertRow, kCmdDeleteRow, kCmdRowUp, kCmdRowDown}) {
        // The id is captured by value, since the loop variable is gone when the command runs.
        OnCommand(id, [this, id] {
            if (grid_) grid_->RowCommand(id);
        });
        // The qualified name is needed because this class's own OnUpdate(sender, hint) hides the
        // base function of the same name.
        plat::CmdTarget::OnUpdate(id, [this](plat::CmdUI& ui) { ui.Enable(grid_ != nullptr); });
    }
    // Clear empties the selected rows' lots; without a selection there is nothing to clear.
    OnCommand(ID_EDIT_CLEAR, [this] {
        if (grid_) grid_->RowCommand(ID_EDIT_CLEAR);
    });
    plat::CmdTarget::OnUpdate(
        ID_EDIT_CLEAR, [this](plat::CmdUI& ui) { ui.Enable(grid_ && grid_->HasSelectedRows()); });
    OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    // Menu commands count from kCmdNoteFirst and notes from 1, so the first command inserts note
    // 1.
    OnCommandRange(kCmdNoteFirst, kCmdNoteLast,
                   [this](plat::CommandId id) { InsertNote(id - kCmdNoteFirst + 1); });
    plat::CmdTarget::OnUpdateRange(kCmdNoteFirst, kCmdNoteLast, [this](plat::CmdUI& ui) {
        const int n = ui.Id() - kCmdNoteFirst + 1;
        // A note without text is greyed, and the caption comes from the copy that UpdateNoteMenu
        // stored.
        ui.Enable(!Setting("Note", std::to_string(n).c_str()).empty());
        if (!note_captions_[n - 1].empty()) ui.SetText(note_captions_[n - 1]);
    });
    OnCommand(kCmdTrainingMode, [this] { OnTrainingMode(); });
    plat::CmdTarget::OnUpdate(kCmdTrainingMode,
                              [this](plat::CmdUI& ui) { ui.SetCheck(IsTraining() ? 1 : 0); });
    OnCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
    OnCommand(ID_EDIT_CUT, [this] { OnEditCut(); });
    // Extract from File, unless the maker's AI features are switched off.
    OnCommand(kCmdExtract, [this] { ExtractLotsFromFile(""); });
    // Either of the two settings is enough to grey the command, and so is a missing grid.
    plat::CmdTarget::OnUpdate(kCmdExtract, [this](plat::CmdUI& ui) {
        ui.Enable(grid_ && !Setting_GetBool("AI", "Extract Disabled") &&
                  !Setting_GetBool("AI", "All Disabled"));
    });
    // Read from Grid switches the read-aloud; without a voice there is nothing to switch.
    for (plat::CommandId id : {kCmdReadGrid, kCmdReadGridButton}) {
        OnCommand(id, [] {
            (void)Setting_SetString("Input", "Read Grid",
                                    Setting_GetBool("Input", "Read Grid") ? "FALSE" : "TRUE");
        });
        plat::CmdTarget::OnUpdate(id, [this](plat::CmdUI& ui) {
            ui.Enable(grid_ && grid_->HasVoice());
            ui.SetCheck(Setting_GetBool("Input", "Read Grid") ? 1 : 0);
        });
    }
}

// Serves two kinds of call: with ui set it only reports whether the command is available, with ui
// null it runs the command. Returning true ends the routing here; what is not settled here goes to
// the base class, which reaches the registered handlers.
bool CTvViewform::OnCmdMsg(plat::CommandId id, plat::CmdUI* ui) {
    // A command reads the lots as the grid shows them: a cell still being edited is stored
    // first. The edit commands work on the cell's field itself.
    const bool edit_command =
        id == ID_EDIT_COPY || id == ID_EDIT_CUT || id == ID_EDIT_PASTE || id == ID_EDIT_UNDO;
    // A state query must not end the edit the user is in, so only a command that really runs
    // commits the cell.
    if (!ui && !edit_command && grid_) grid_->CommitEdit();
    // Copy and Cut work on a focused field with a selection; the grid's rows come with it.
    if (id == ID_EDIT_COPY || id == ID_EDIT_CUT) {
        QWidget* focus = QApplication::focusWidget();
        bool selection = false;
        if (auto* line = qobject_cast<QLineEdit*>(focus)) selection = line->hasSelectedText();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
            selection = plain->textCursor().hasSelection();
        if (ui) {
            // Available for a selection in the focused field or for selected grid rows; the field
            // wins when both exist, as the code below turns to the rows only without a field
            // selection.
            ui->Enable(selection || (grid_ && grid_->HasSelectedRows()));
            return true;
        }
        // Without a field's selection the grid's selected rows are copied.
        if (!selection) {
            if (grid_) grid_->CopySelectedRows(id == ID_EDIT_CUT);
            return true;
        }
    }
    if (id == ID_EDIT_PASTE && grid_) {
        QWidget* focus = QApplication::focusWidget();
        const bool field = qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
        if (ui) {
            ui->Enable(plat::ClipboardHasText() && (field || grid_->HasSelectedRows()));
            return true;
        }
        // The grid is offered the paste first, with the focused widget to judge by; if it
        // declines, the command takes the usual route.
        if (grid_->Paste(focus)) return true;
    }
    return CViewform::OnCmdMsg(id, ui);
}

void CTvViewform::OnUpdate(plat::View* sender, long hint) {
    // The document changed: the view draws from it, so a pending cell edit goes in first.
    if (grid_ && !initial_update_) grid_->CommitEdit();
    CViewform::OnUpdate(sender, hint);
}

void CTvViewform::OnEditCopy() {
    QWidget* focus = QApplication::focusWidget();
    // qobject_cast gives null for a null or different widget, so without a focused text field
    // nothing is copied.
    if (auto* line = qobject_cast<QLineEdit*>(focus)) line->copy();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) plain->copy();
}

void CTvViewform::OnEditCut() {
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) line->cut();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) plain->cut();
}

// Returns true for notifications of the form's known fields, even when the code calls for no
// action, and false for all other ids.
bool CTvViewform::OnFormCommand(int id, int code) {
    // While InitFields fills the controls, their notifications are swallowed here.
    if (loading_) return true;
    switch (id) {
        case kFormDeath:
            // Every key shows the alternate date; a new date counts once the field is left
            // (or the form is copied), not at each digit overtyped.
            if (code == plat::EN_CHANGE) ShowDateChange();
            if (code == plat::EN_KILLFOCUS) NoteNewDate();
            return true;
        case kFormName:
        case kFormGeneral:
        case kFormTitle0:
        case kFormTitle1:
        case kFormTitle2:
        case kFormPass:
            // Checked at each change, so the mark and the tool tip follow the typing.
            if (code == plat::EN_CHANGE) CheckFields();
            return true;
        case kFormExtra:
            // The history is applied before the check below, because it can refill the combo and
            // change its selection.
            if (code == plat::CBN_SELCHANGE || code == plat::CBN_SELENDOK ||
                code == plat::CBN_SELENDCANCEL)
                OnExtraSelect();
            if (code == plat::CBN_EDITCHANGE || code == plat::CBN_SELCHANGE) CheckFields();
            return true;
        case kFormAsOf:
            if (code == plat::CBN_SELCHANGE) OnDateModeChange();
            return true;
        case kFormEditDates:
            if (code == plat::BN_CLICKED) OnEditDates();
            return true;
        case kFormPassPick:
            if (code == plat::BN_CLICKED) OnPassthroughPick();
            return true;
        case kFormAdjust:
            if (code == plat::BN_CLICKED) OnLotButton();
            return true;
        default:
            return false;
    }
}

// ---- initial update

void CTvViewform::OnInitialUpdate() {
    // The grid is set up for the new portfolio below: nothing of the last one is committed.
    initial_update_ = true;
    CViewform::OnInitialUpdate();
    initial_update_ = false;
    // Without a window there are no bound controls to fill.
    if (!form_ || !form_->IsWindow()) return;
    QWidget* window = form_->widget();
    if (!set_dpi_.IsAttached()) {
        // Laid out for the dialog dpi once per window; the window keeps the size it was given.
        const QSize size = window->size();
        set_dpi_.Attach(window, kDlgViewform, Dpi_GetDialogDpi(window));
        window->resize(size);
    }
    Portfolio* portfolio = GetPortfolio();
    const FormProfile& profile = Profile();
    death_label_.SetText(profile.date_label);
    // ShowDateChange tests the same profile flag, so entering a date later does not bring these
    // items back.
    if (!profile.alternate_date)
        for (int id : {kFormAlternateLabel, kFormAlternate, kFormEditDates})
            form_->Item(id).Show(false);
    form_->Item(kFormAsOfLabel).Show(profile.date_mode);
    form_->Item(kFormAsOf).Show(profile.date_mode);
    adjust_.Window().SetText(profile.lot_button);
    // The command works on the grid's current row.
    adjust_.Window().Enable(grid_ != nullptr);

    // The general and extra rows are switched by settings; their labels are read only when shown.
    // Layout later leaves out the rows that are not visible.
    const bool general = Setting_GetBool("Input", "General Show") != 0;
    if (general) general_label_.SetText((Setting("Input", "General Label") + ":").c_str());
    general_label_.Window().Show(general);
    general_.Window().Show(general);
    const bool extra = Setting_GetBool("Input", "Extra Show") != 0;
    if (extra) extra_label_.SetText((Setting("Input", "Extra Label") + ":").c_str());
    extra_label_.Window().Show(extra);
    extra_.Window().Show(extra);
    pass_label_.SetText(Setting("Billing", "Passthrough Label").c_str());

    // The fields' own change notifications would copy a half-filled form into the portfolio.
    loading_ = true;
    InitFields(portfolio);
    loading_ = false;
    if (grid_) {
        grid_->Setup(portfolio, Setting_GetInt("Input", "Portfolio Maximum"), GridPlaceholder(),
                     count_);
        if (QWidget* window = grid_->Window()) window->setAcceptDrops(true);
    }
    InitFind(portfolio);
    for (int i = 0; i < kNoteCount; ++i) UpdateNoteMenu(i);
    CreateToolTips();

    // The grid's setup has checked and filled every row for the portfolio's date; the rows are
    // checked again only when copying the form back changed that date.
    const DateSerial checked_date = portfolio ? portfolio->date : 0;
    // Set to the loaded date first, so that NoteNewDate sees no change and opening an old
    // portfolio brings no ten-year warning.
    last_date_ = death_.GetDate();
    OnDateChange();
    if (!portfolio || portfolio->date != checked_date) RefreshGrid();
    // The date field takes the focus after the grid, so the user starts there with the whole date
    // selected and can overtype it.
    if (grid_ && grid_->Window()) grid_->Window()->setFocus();
    death_.Window().Focus();
    death_.SelectAll();
    CheckFields();
    // Comes last, when the grid has its width and the optional rows have been shown or hidden.
    Layout(window->width(), window->height());
}

// Fills each control from the portfolio, or with empty values when there is none. The caller keeps
// loading_ set, so nothing filled in here is copied back halfway.
void CTvViewform::InitFields(Portfolio* portfolio) {
    death_.InitDate(portfolio ? portfolio->date : 0);
    // The position is the stored date_mode: 0 selects the pricing date and 1 the as-of date. The
    // null ends the list.
    static const char* const kModes[] = {"Pricing Date", "As-of Date", nullptr};
    (void)as_of_.SetItemsAndSelect(kModes, portfolio ? portfolio->date_mode : 0);

    struct Field {
        CControlString& control;
        const char* mask_key;
        const char* text;
        int limit;
    };
    const Field fields[] = {
        {name_, "Mask Name", portfolio ? portfolio->name : "", kNameChars},
        {general_, "Mask General", portfolio ? portfolio->account : "", kGeneralChars},
        {pass_, "Mask Passthrough", portfolio ? portfolio->passthrough : "", kPassChars},
        {titles_[0], "Mask Title", portfolio ? portfolio->titles[0] : "", kTitleChars},
        {titles_[1], "Mask Title 1", portfolio ? portfolio->titles[1] : "", kTitleChars},
        {titles_[2], "Mask Title 2", portfolio ? portfolio->titles[2] : "", kTitleChars},
    };
    for (const Field& field : fields) {
        const std::string mask = Setting("Input", field.mask_key);
        // A field with a mask in the settings accepts only input that fits it; the others become
        // plain text fields with the same limit.
        if (!mask.empty()) {
            field.control.InitMasked(mask.c_str(), field.text, field.limit, "");
        } else {
            field.control.InitText(kStringText, field.text, field.limit, "");
        }
    }

    extra_.SetBoolKind(CControlSpin::kKindList);
    // The limit has to go to the combo's inner line edit, which exists only while the combo is
    // editable.
    if (auto* combo = qobject_cast<QComboBox*>(extra_.widget()))
        if (QLineEdit* edit = combo->lineEdit()) edit->setMaxLength(kExtraChars);
    std::vector<std::string> history = ExtraHistory_Load();
    std::vector<const char*> items;
    // The pointers refer to the strings in history, which must stay unchanged until SetItems has
    // run.
    for (const std::string& item : history) items.push_back(item.c_str());
    items.push_back(nullptr);
    extra_.SetItems(items.data());
    // The selection is cleared before the text is set, so a value missing from the history can
    // still be shown; OnExtraSelect then applies it to the list.
    extra_.SetCurSel(-1);
    extra_.Window().SetText(portfolio ? portfolio->extra : "");
    OnExtraSelect();

    notes_.LimitText(kNoteFieldMax);
    // Note_ToField converts the stored note for the field, and SaveToPortfolio uses Note_FromField
    // for the way back.
    notes_.SetText(Note_ToField(portfolio ? portfolio->note : ""));
}

// Makes one tip for each checked field, inactive until CheckFields finds that the field fails.
void CTvViewform::CreateToolTips() {
    // The tips are made and freed together, so the first one stands for all of them, and a further
    // initial update keeps those already there.
    if (tips_[0]) return;
    for (int rule = 0; rule < kCheckedFields; ++rule) {
        auto tip = std::make_unique<plat::ToolTip>();
        tip->SetMaxTipWidth(kTipMaxWidth);
        tip->AddTool(CheckedWindow(rule), Setting("Input", kChecked[rule].error_key));
        tip->Activate(false);
        tips_[rule] = std::move(tip);
    }
}

// CheckFields tests each pointer, so it may still run afterwards, and CreateToolTips can make the
// tips again.
void CTvViewform::FreeToolTips() {
    for (auto& tip : tips_) tip.reset();
}

// ---- the document's form operations

void CTvViewform::SaveToPortfolio() {
    // Copies the fields into the portfolio, then commits the grid's open cell. Each Str_Copy gets
    // the size of its target array. Outside CopyFormOnce it ends by noting a new date, which can
    // open the old-date warning and refresh the grid.
    Portfolio* portfolio = GetPortfolio();
    if (!portfolio || !form_ || !form_->IsWindow()) return;
    portfolio->date = death_.GetDate();
    Str_Copy(portfolio->name, name_.GetRawText().c_str(), sizeof portfolio->name);
    Str_Copy(portfolio->account, general_.GetRawText().c_str(), sizeof portfolio->account);
    // The selected text can be null, which is stored as empty.
    const char* extra = extra_.GetSelectedText();
    Str_Copy(portfolio->extra, extra ? extra : "", sizeof portfolio->extra);
    Str_Copy(portfolio->passthrough, pass_.GetRawText().c_str(), sizeof portfolio->passthrough);
    for (int i = 0; i < 3; ++i)
        Str_Copy(portfolio->titles[i], titles_[i].GetRawText().c_str(),
                 sizeof portfolio->titles[i]);
    Str_Copy(portfolio->note, Note_FromField(notes_.GetText()).c_str(), sizeof portfolio->note);
    if (grid_) grid_->CommitEdit();
    // A command reading the portfolio sees a date still in the field as entered.
    if (!saving_) NoteNewDate();
}

// Collects the values the rules are checked against, from the fields while the window exists and
// otherwise from the portfolio.
InputFields CTvViewform::FormFields() {
    InputFields fields;
    if (!form_ || !form_->IsWindow()) return InputCheck_FromPortfolio(GetPortfolio());
    fields.name = name_.GetInputText();
    fields.general = general_.GetInputText();
    const char* extra = extra_.GetSelectedText();
    fields.extra = extra ? extra : "";
    fields.passthrough = pass_.GetInputText();
    for (int i = 0; i < 3; ++i) fields.titles[i] = titles_[i].GetInputText();
    return fields;
}

// Commands that open dialogs or change lots switch the look-up off first and on again at the end.
// An early return between the two calls would leave it off. Both calls also bring the rows up to
// date.
void CTvViewform::SetLookupActive(bool active) {
    if (!grid_) return;
    grid_->EnableNameLookup(active);
    grid_->UpdateRows();
    grid_->RefreshAll();
}

void CTvViewform::ExtractLotsFromFile(const std::string& path) {
    // Extraction needs the concrete form grid; with another kind, or with none, nothing happens.
    if (auto* grid = dynamic_cast<TvGridOnForm*>(grid_.get()))
        TvExtract_LotsFromFile(grid->Grid(), grid, path);
}

void CTvViewform::StopLookup() {
    if (grid_) grid_->StopNameLookup();
}

// Ends with the same two steps as SetLookupActive but leaves the look-up switch as it is.
void CTvViewform::RefreshGrid() {
    if (!grid_) return;
    grid_->UpdateRows();
    grid_->RefreshAll();
}

void CTvViewform::AddIdentifier(const char* identifier) {
    if (CTvGrid* grid = grid_ ? grid_->LotGrid() : nullptr; grid && identifier)
        grid->AddIdentifier(identifier);
}

void CTvViewform::ReleaseIdentifier(const char* identifier) {
    if (CTvGrid* grid = grid_ ? grid_->LotGrid() : nullptr; grid && identifier)
        grid->ReleaseIdentifier(identifier);
}

void CTvViewform::ClearDefaultBasisDate() {
    if (grid_) grid_->ClearDefaultBasisDate();
}

// Changes the field only, for a date that was changed in the portfolio itself.
void CTvViewform::SetDateFromPortfolio() {
    Portfolio* portfolio = GetPortfolio();
    if (portfolio) death_.SetDate(portfolio->date);
}

// The history is read out of the combo's items, so this has to run while the combo still exists.
void CTvViewform::CloseTools() {
    ExtraHistory_Save(ExtraHistory());
    FreeToolTips();
    CloseFind();
}

void CTvViewform::PreviewReport(List* pages, int preview_mode, int weight, const char* title,
                                PreviewExportFn fn, int data) {
    CViewform::PreviewReport(pages, preview_mode, weight, title, fn, data);
}

void CTvViewform::PrintBill(BillRecord* record) {
    CViewform::PrintBill(record, nullptr);
}

void CTvViewform::PreviewBill(BillRecord* record) {
    CViewform::PreviewBill(record, nullptr);
}

// ---- field rules

std::vector<std::string> CTvViewform::ExtraHistory() const {
    std::vector<std::string> list;
    auto* combo = qobject_cast<QComboBox*>(extra_.widget());
    // Without a combo the history is empty.
    if (!combo) return list;
    for (int i = 0; i < combo->count(); ++i) list.push_back(extra_.GetLBText(i));
    return list;
}

// Applies the current text to the history and refills the combo from the result. A negative
// position from ExtraHistory_Apply means the list on screen stays as it is.
void CTvViewform::OnExtraSelect() {
    const char* typed = extra_.GetSelectedText();
    const std::string text = typed ? typed : "";
    std::vector<std::string> list = ExtraHistory();
    const int select = ExtraHistory_Apply(list, text);
    if (select < 0) return;
    std::vector<const char*> items;
    // These point into list, which must not change before SetItems has read them.
    for (const std::string& item : list) items.push_back(item.c_str());
    items.push_back(nullptr);
    extra_.SetItems(items.data());
    extra_.SetCurSel(select);
}

// Gives an empty window object before the form is made.
plat::Wnd CTvViewform::CheckedWindow(int rule) const {
    return form_ ? form_->Item(kChecked[rule].id) : plat::Wnd();
}

// Marks a failing field yellow and gives a passing one its default colour again.
void CTvViewform::SetFieldColor(int rule, bool fails) {
    const plat::ColorRef color = fails ? plat::kMarkerYellow : plat::kDefaultColor;
    switch (rule) {
        case 0:
            name_.SetBackColor(color);
            break;
        case 1:
            general_.SetBackColor(color);
            break;
        case 2:
            extra_.SetBackColor(color);
            break;
        case 3:
            pass_.SetBackColor(color);
            break;
        default:
            // Rules 4 to 6 are the three title lines, so rule 5 colours titles_[1].
            titles_[rule - 4].SetBackColor(color);
            break;
    }
    CheckedWindow(rule).Redraw();
}

// Runs every rule over the current fields and updates the tips and colours. It is called for each
// typed character, so fields whose result did not change are not coloured again.
void CTvViewform::CheckFields() {
    if (!form_ || !form_->IsWindow()) return;
    const InputFields fields = FormFields();
    for (int rule = 0; rule < kCheckedFields; ++rule) {
        std::string message;
        const bool fails = InputCheck_Fails(rule, fields, &message);
        if (tips_[rule]) tips_[rule]->Activate(fails);
        // Until the tips exist the colour is set on each call, whatever the last result was.
        if (fails == field_fails_[rule] && tips_[rule]) continue;
        field_fails_[rule] = fails;
        SetFieldColor(rule, fails);
    }
}

// The order matters: the first call copies the new date into the portfolio, and the second may
// refresh the grid's rows, which are then worked out with that date.
void CTvViewform::OnDateChange() {
    ShowDateChange();
    NoteNewDate();
}

const FormProfile& CTvViewform::Profile() const {
    // Static, so the returned reference stays valid after the call.
    static const FormProfile estate;
    return estate;
}

// While saving_ is set a nested call returns at once, and SaveToPortfolio does not note a new
// date. Half-typed dates are therefore copied without a warning or a refresh of the rows.
void CTvViewform::CopyFormOnce() {
    if (saving_) return;
    saving_ = true;
    SaveToPortfolio();
    saving_ = false;
}

// Shows the date six months after the entered one, so 15 January gives 15 July, and hides the
// alternate items while the date field is empty. It runs at each keystroke and ends by copying the
// form.
void CTvViewform::ShowDateChange() {
    if (!form_ || !form_->IsWindow()) return;
    const DateSerial date = death_.GetDate();
    const bool entered = date != 0;
    if (entered)
        alternate_.SetText(Date_Format(Date_AddMonths(date, 6, false), kDateMmDdYyyy).c_str());
    // A form without an alternate date never shows it, whatever date is entered.
    const bool shown = entered && Profile().alternate_date;
    alternate_label_.Window().Show(shown);
    alternate_.Window().Show(shown);
    edit_dates_.Window().Show(shown);
    // In training the tiles lie behind this text, so its area is painted anew when the text
    // changes.
    if (IsTraining() && form_->widget()) form_->widget()->update(alternate_.Window().Rect());
    CopyFormOnce();
}

// Acts once for each new date: warns about an old one and refreshes the rows. It is reached when
// the field loses the focus, when the form is copied for a command and from OnDateChange; an
// unchanged date does nothing.
void CTvViewform::NoteNewDate() {
    if (!form_ || !form_->IsWindow() || noting_date_) return;
    const DateSerial date = death_.GetDate();
    if (date == last_date_) return;
    // The date is remembered and the flag set before the box opens, because the box takes the
    // focus and the field's notification could lead back here.
    last_date_ = date;
    noting_date_ = true;
    if (OldDate_Warns(date, Date_Today())) {
        CInteraction box(widget());
        box.Warning("%s", kOldDateWarning);
    }
    noting_date_ = false;
    RefreshGrid();
}

// Places the date row and returns the y position below it, where the next row of the left column
// starts.
int CTvViewform::LayOutDateBlock(int left, int column, int m, int s) {
    // Two half-columns: the date of death, the alternate date with Edit Dates.
    const auto item = [this](int id) { return form_->Item(id); };
    const auto h = [&](int id) { return item(id).Rect().height(); };
    const int button_w = item(kFormEditDates).Rect().width();
    // With a column of 400, a button of 80 and m of 10, each half is 150 wide. From left 0 the
    // alternate date then starts at 160 and the button at 320, ending exactly at 400. Narrow
    // columns stop at 0, never at a negative width.
    const int half = std::max(0, (column - button_w) / 2 - m);
    const int y = m;
    const int label_h = h(kFormDeathLabel);
    const int field_h = h(kFormDeath);
    item(kFormDeathLabel).Move(left, y, half, label_h);
    item(kFormDeath).Move(left, y + label_h + s, half, field_h);
    const int right = left + half + m;
    item(kFormAlternateLabel).Move(right, y, half, label_h);
    // Centres the text against the date field: a field 24 high and a label 16 high move it down by
    // 4.
    item(kFormAlternate).Move(right, y + label_h + s + (field_h - label_h) / 2, half, label_h);
    const int button_h = h(kFormEditDates);
    item(kFormEditDates)
        .Move(right + half + m, y + label_h + s + (field_h - button_h) / 2, button_w, button_h);
    // The row is as high as the taller of field and button.
    return y + label_h + s + std::max(field_h, button_h);
}

// Takes a position from 0, while the settings and captions count notes from 1. The caption is
// stored even without a frame or menu entry, since the command's update handler uses it too.
void CTvViewform::UpdateNoteMenu(int index) {
    if (index < 0 || index >= kNoteCount) return;
    note_captions_[index] = NoteMenu_Caption(index + 1);
    if (auto* frame = GetParentFrame())
        if (QAction* action = frame->MenuAction(kCmdNoteFirst + index))
            action->setText(plat::Qs(note_captions_[index]));
}

void CTvViewform::MarkAdjustInventories(bool mark) {
    adjust_marked_ = mark;
    if (auto* button = qobject_cast<QAbstractButton*>(adjust_.widget())) {
        // An empty icon takes the warning sign off again.
        button->setIcon(mark ? button->style()->standardIcon(QStyle::SP_MessageBoxWarning)
                             : QIcon());
    }
}

// Inserts the text of note n into the notes field and sets the selection that Note_Insert worked
// out; an empty note changes nothing.
void CTvViewform::InsertNote(int n) {
    const std::string note = Setting("Note", std::to_string(n).c_str());
    if (note.empty()) return;
    const NoteInsertion insertion = Note_Insert(notes_.GetText(), note);
    notes_.SetText(insertion.text);
    // The focus moves to the notes only when part of the inserted text is selected, ready to be
    // overtyped.
    if (insertion.sel_start != insertion.sel_end) notes_.Window().Focus();
    // The field counts CR LF as one character.
    const auto field_offset = [&](int offset) {
        int pairs = 0;
        // A pair counts only when both of its characters lie before the offset.
        for (int i = 0; i + 1 < offset; ++i)
            if (insertion.text[i] == '\r' && insertion.text[i + 1] == '\n') ++pairs;
        return offset - pairs;
    };
    notes_.SetSel(field_offset(insertion.sel_start), field_offset(insertion.sel_end));
    if (auto* plain = qobject_cast<QPlainTextEdit*>(notes_.widget())) plain->ensureCursorVisible();
}

// ---- dates, pass-through, training

void CTvViewform::OnEditDates() {
    Portfolio* portfolio = GetPortfolio();
    if (!portfolio) return;
    // The pages are declared before the sheet, so they are destroyed after it and it never holds a
    // page that is gone.
    CTvViewDate distribution;
    CTvViewDate appraisal;
    distribution.Setup("Distribution Date", "Distribution Date: ", portfolio->distribution_date);
    appraisal.Setup("Appraisal Date", "Appraisal Date: ", portfolio->appraisal_date);
    CControlSheet sheet("Additional Dates", widget(), 0, true);
    sheet.SetHasHelp(false);
    sheet.AddPage(&distribution);
    sheet.AddPage(&appraisal);
    // Leaving the sheet in any way but OK keeps both stored dates.
    if (sheet.DoModal() != plat::res::IDOK) return;
    // A page whose tab was never opened returns the date it was set up with, so that date stays
    // unchanged.
    portfolio->distribution_date = distribution.GetDate();
    portfolio->appraisal_date = appraisal.GetDate();
}

void CTvViewform::OnPassthroughPick() {
    CTvThru picker(widget());
    std::string text;
    // A chosen value replaces the field's text and kStatusNotFound empties it; with any other
    // status the field keeps what it had.
    const int status = picker.Run(&text);
    if (status == kStatusOk) pass_.SetText(text.c_str());
    if (status == kStatusNotFound) pass_.SetText("");
    CheckFields();
}

// Switches training on after a question, or off without one, and then replaces the open portfolio
// with an empty one of the new kind.
void CTvViewform::OnTrainingMode() {
    const bool training = IsTraining();
    if (!training) {
        CInteraction box(widget());
        const int answer =
            box.Show(kInteractionQuestion, nullptr, nullptr, false, nullptr, nullptr, "Help",
                     plat::kDefaultColor, plat::kDefaultColor, kTrainingQuestion,
                     Appl_GetShortName() ? Appl_GetShortName() : "");
        // The third button is Help: it opens the page and ends the command without switching.
        if (answer == kAnswerThird) {
            const std::string page = HelpHost() + kTrainingHelp;
            if (Appl_ShellOpen(page.c_str()) != 1) {
                CInteraction error(widget());
                error.Error("Could not open Web browser!");
            }
            return;
        }
        if (!Interaction_IsYes(answer)) return;
    }
    // The new empty portfolio of the close takes its kind from the setting, so the setting
    // changes first; a close the user cancelled (the save before it refused or abandoned)
    // leaves the open portfolio, which keeps its kind and the setting its value.
    const std::string kept = Setting("Input", "Portfolio Kind");
    (void)Setting_SetString("Input", "Portfolio Kind", training ? "" : kTrainingKind);
    plat::Document* doc = GetDocument();
    plat::SingleDocTemplate* tpl = doc ? doc->GetDocTemplate() : nullptr;
    if (!tpl) {
        // Without a template the document is only told to close, and the changed setting stays.
        if (doc) (void)doc->OnCmdMsg(plat::ID_FILE_CLOSE, nullptr);
        return;
    }
    // A false result means that the old document is still open. The setting is put back and the
    // view repainted, because the training background depends on it.
    if (!tpl->OpenDocumentFile(nullptr, true)) {
        (void)Setting_SetString("Input", "Portfolio Kind", kept.c_str());
        if (QWidget* window = widget()) window->update();
    }
}

void CTvViewform::OnAdjustInventories() {
    RunLotCommand([this](Portfolio* portfolio, int number) {
        (void)TvAdjustInventories(portfolio, number, widget());
    });
}

// Frames a command that works on the current lot: look-up off, form and open cell saved so the
// command reads current data, then the command, and afterwards the counts and rows brought up to
// date before the look-up goes on again.
void CTvViewform::RunLotCommand(
    const std::function<void(Portfolio* portfolio, int number)>& command) {
    Portfolio* portfolio = GetPortfolio();
    if (!grid_ || !portfolio) return;
    SetLookupActive(false);
    SaveToPortfolio();
    // Commands take the lot number, which is one more than the grid's row.
    command(portfolio, grid_->CurrentRow() + 1);
    // The command may have changed identifiers behind the grid's back, so they are counted afresh
    // instead of one by one.
    if (CTvGrid* grid = LotGrid()) grid->Model().CountIdentifiers();
    // Other rows' duplicate marks and the heading's summary follow a changed identifier.
    RefreshGrid();
    SetLookupActive(true);
}

// ---- printing

void CTvViewform::OnFilePrint() {
    // The look-up stays off for as long as the print or preview lasts.
    SetLookupActive(false);
    PrintHoldings();
    SetLookupActive(true);
}

void CTvViewform::PrintHoldings() {
    Portfolio* portfolio = GetPortfolio();
    // Pages already laid out are printed as they are; an empty or missing portfolio also goes
    // straight to PrintPages. Only a portfolio with lots and no waiting pages gets the holdings
    // preview below.
    if (!portfolio || List_Count(portfolio->lots) <= 0 || PageCount() > 0) {
        (void)PrintPages();
        ClearPages();
        return;
    }
    LayoutHoldings(portfolio);
    SetPreviewMode(0);
    SetExportCallback(nullptr, 0);
    PreviewPages();
    // The pages are dropped after the preview; left behind, they would send the next print into
    // the branch above.
    ClearPages();
}

// Saves the form first, so the pages show what is in the fields now, then adds the pages and sets
// the job's font weight and title.
void CTvViewform::LayoutHoldings(Portfolio* portfolio) {
    SaveToPortfolio();
    // A portfolio that has no path yet gets an empty file title.
    const std::string file_title = *portfolio->path ? Path_GetTitle(portfolio->path) : "";
    std::vector<TextPagePtr> pages = Holdings_Layout(portfolio, file_title);
    // Ownership of each page passes to the view's page list.
    for (TextPagePtr& page : pages) AddPage(page.release());
    SetPrintWeight(Report_GetFontWeight(Setting_GetString("Report", "Font Weight")));
    SetPrintTitle(Holdings_Title(portfolio).c_str());
}

// Prints straight to the named printer without a preview and returns the print's status, or
// kStatusNotFound without a portfolio.
int CTvViewform::PrintHoldingsTo(const std::string& printer) {
    Portfolio* portfolio = GetPortfolio();
    if (!portfolio) return kStatusNotFound;
    SetLookupActive(false);
    // Pages left from another job must not go out with the holdings.
    ClearPages();
    // An empty portfolio gives no pages: PrintPagesTo then says there is nothing to print.
    if (List_Count(portfolio->lots) > 0) LayoutHoldings(portfolio);
    const int result = PrintPagesTo(printer);
    ClearPages();
    SetLookupActive(true);
    return result;
}

void CTvViewform::ShowOptions() {
    QWidget* owner =
        plat::Application::Instance() ? plat::Application::Instance()->MainWindow() : nullptr;
    // The Support page only for support cases: Ctrl held as the command starts.
    const bool support =
        (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != Qt::NoModifier;
    // The function passed in applies the sheet's changes to the form: rows for the new maximum,
    // note captions, columns, then the layout, which follows the columns because it reads the
    // grid's width. The field check comes last.
    TvOptions_Show(
        owner, *this, GetPortfolio(),
        [this](int maximum) {
            if (grid_) grid_->SetupRows(maximum);
            for (int index = 0; index < static_cast<int>(note_captions_.size()); ++index)
                UpdateNoteMenu(index);
            if (grid_) grid_->ShowColumns();
            if (QWidget* window = form_ ? form_->widget() : nullptr)
                Layout(window->width(), window->height());
            // The sheet may have changed what the fields are checked against.
            CheckFields();
        },
        support, grid_ ? grid_->CurrentRow() : 0);
}

// ---- window events and layout

bool CTvViewform::OnFormEvent(QObject* watched, QEvent* event) {
    QWidget* notes = notes_.widget();
    auto* plain = qobject_cast<QPlainTextEdit*>(notes);
    // The notes' viewport counts as the notes, since a plain text edit gets its menu event there.
    const bool over_notes = notes && (watched == notes || (plain && watched == plain->viewport()));
    if (over_notes && event->type() == QEvent::ContextMenu) {
        ShowNotesMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        // Returning true stops the event, so the edit's own context menu does not open as well.
        return true;
    }
    if (form_ && watched == form_->widget() && event->type() == QEvent::Paint) {
        if (!IsTraining()) return false;
        // Drawing on the widget is allowed here because its paint event is being handled. The
        // false below lets the form then paint itself over the tiles.
        QPainter painter(form_->widget());
        PaintBackground(form_->widget(), painter);
        return false;
    }
    return false;
}

void CTvViewform::ShowNotesMenu(const QPoint& global) {
    // With the focus in the notes, the selection and the chosen action belong to the field the
    // user clicked.
    notes_.Window().Focus();
    const std::vector<plat::res::MenuItem> items = {
        {ID_EDIT_UNDO, "Undo\tCtrl+Z"},   {ID_SEPARATOR, nullptr},
        {ID_EDIT_CUT, "Cut\tCtrl+X"},     {ID_EDIT_COPY, "Copy\tCtrl+C"},
        {ID_EDIT_PASTE, "Paste\tCtrl+V"},
    };
    // The same rules as the Edit menu's commands on a focused field.
    const auto update = [this](plat::CmdUI& ui) {
        const auto [start, end] = notes_.GetSel();
        switch (ui.Id()) {
            case ID_EDIT_UNDO:
                ui.Enable(notes_.CanUndo());
                break;
            case ID_EDIT_CUT:
                ui.Enable(start != end && !notes_.IsReadOnly());
                break;
            case ID_EDIT_COPY:
                ui.Enable(start != end);
                break;
            case ID_EDIT_PASTE:
                ui.Enable(plat::ClipboardHasText() && !notes_.IsReadOnly());
                break;
            default:
                break;
        }
    };
    QWidget* main = MainWindow();
    // Returns the chosen command, which is carried out on the notes directly and not sent through
    // OnCmdMsg. Closing the menu without a choice falls to the default case.
    const plat::CommandId id = plat::TrackPopup(items, global, main ? main : widget(), update);
    switch (id) {
        case ID_EDIT_UNDO:
            notes_.Undo();
            break;
        case ID_EDIT_CUT:
            notes_.Cut();
            break;
        case ID_EDIT_COPY:
            notes_.Copy();
            break;
        case ID_EDIT_PASTE:
            notes_.Paste();
            break;
        default:
            break;
    }
}

void CTvViewform::PaintBackground(QWidget* window, QPainter& painter) {
    // Loaded at the first training paint and kept; if loading fails nothing is drawn, and the next
    // paint tries again.
    if (training_tile_.isNull()) training_tile_ = Bitmap_LoadStretched(kImageTrainingTile);
    if (training_tile_.isNull()) return;
    const QRect area = window->rect();
    // Starts half a window above and to the left, so the tiles are cut at the edges. In a window
    // 1000 by 800 they begin at x -500, 12 and 524 and at y -400, 112 and 624.
    for (int y = -area.height() / 2; y < area.height(); y += kTileStep)
        for (int x = -area.width() / 2; x < area.width(); x += kTileStep)
            painter.drawImage(QRect(x, y, kTileStep, kTileStep), training_tile_);
}

// Places all items for the given size: grid, count line and button on the right, the labelled
// fields in the remaining column on the left. Items keep their heights, except for the grid and
// the notes, which take up the height left over.
void CTvViewform::Layout(int width, int height) {
    if (!form_ || !form_->IsWindow()) return;
    const auto item = [this](int id) { return form_->Item(id); };
    const auto h = [&](int id) { return item(id).Rect().height(); };
    QWidget* window = form_->widget();
    // Painting is held back while the items move one by one. It is switched on again at the end,
    // so no return may be put in between.
    window->setUpdatesEnabled(false);
    const int m = Dpi_DialogUnitsToPixelsX(7);
    const int s = Dpi_DialogUnitsToPixelsX(3);

    // The grid keeps its width at the right edge; the count line and the button below it. A
    // narrow window takes from the grid (it scrolls sideways) what the left column needs, down
    // to half the window.
    QWidget* grid = grid_ && grid_->Window() ? grid_->Window() : GridPlaceholder();
    // A width other than the one set here last time was given by the grid itself and becomes its
    // natural width. Without this test a grid narrowed once would never grow back.
    if (grid && grid->width() != grid_placed_) grid_natural_ = grid->width();
    int grid_width = grid ? grid_natural_ : 0;
    // With a width of 1000, m of 10, a least column of 300 and a natural grid width of 800, the
    // grid gets 670 and the column exactly 300. At a width of 600 the half-window limit holds: the
    // grid gets 300 and the column 270.
    if (const int least = LeastColumn(); least > 0)
        grid_width =
            std::min(grid_width, std::max(std::min(grid_width, width / 2), width - 3 * m - least));
    grid_placed_ = grid_width;
    const int grid_x = width - m - grid_width;
    const int count_h = h(kFormCountLabel);
    const int adjust_h = h(kFormAdjust);
    // What is left after two margins, the count line and the button; in a very low window it stops
    // at 0.
    const int grid_h = std::max(0, height - 2 * m - count_h - adjust_h);
    if (grid) grid->setGeometry(grid_x, m, grid_width, grid_h);
    const int count_y = m + grid_h;
    const int label_w = item(kFormCountLabel).Rect().width();
    item(kFormCountLabel).Move(grid_x, count_y, label_w, count_h);
    item(kFormCount).Move(grid_x + label_w, count_y, std::max(0, grid_width - label_w), count_h);
    item(kFormAdjust).Move(grid_x, height - m - adjust_h, grid_width, adjust_h);

    // The left column: the date block, then each label above its field.
    const int left = m;
    const int column = std::max(0, grid_x - m - left);
    const int label_h = h(kFormDeathLabel);
    int y = LayOutDateBlock(left, column, m, s);

    // Places a label and its field below the last row and moves y to the field's lower edge, so
    // the order of the calls is the order on screen.
    const auto row = [&](int label, int field, int gap = 0) {
        item(label).Move(left, y + s, column, label_h);
        y += s + label_h + gap;
        const int fh = h(field);
        item(field).Move(left, y, column, fh);
        y += fh;
    };
    row(kFormNameLabel, kFormName);
    // Hidden rows are left out, and those below move up.
    if (general_.Window().IsVisible()) row(kFormGeneralLabel, kFormGeneral);
    if (extra_.Window().IsVisible()) row(kFormExtraLabel, kFormExtra);

    // The pass-through row appears only with the "Custom" setting, and its picker only when an
    // address is set as well.
    const bool custom = Setting("Billing", "Passthrough") == "Custom";
    const bool href = !Setting("Billing", "Passthrough Href").empty();
    item(kFormPassLabel).Show(custom);
    item(kFormPass).Show(custom);
    item(kFormPassPick).Show(custom && href);
    if (custom) {
        // The picker button stands a pixel above its field.
        row(kFormPassLabel, kFormPass, href ? 1 : 0);
        const QRect field = item(kFormPass).Rect();
        if (href) {
            const int pick_w = Dpi_Scale(40);
            // The field gives up room for the picker: 300 wide, with a 40 wide button and m of 10,
            // it shrinks to 255, and the button starts at 260 after a gap of 5.
            item(kFormPass).Move(field.x(), field.y(), field.width() - pick_w - m / 2,
                                 field.height());
            item(kFormPassPick)
                .Move(field.right() + 1 - pick_w, field.y() - 1, pick_w, field.height() + 2);
        }
        // With a picker the value comes from the picker alone, so typing is switched off.
        pass_.Window().Enable(!href);
    }

    item(kFormTitleLabel).Move(left, y + s, column, label_h);
    y += s + label_h;
    for (int id : {kFormTitle0, kFormTitle1, kFormTitle2}) {
        const int fh = h(id);
        item(id).Move(left, y, column, fh);
        y += fh;
    }
    item(kFormNotesLabel).Move(left, y + s, column, label_h);
    y += s + label_h;
    // The notes take the rest of the column down to the margin, and 0 when the rows above have
    // used it up.
    item(kFormNotes).Move(left, y, column, std::max(0, height - m - y));

    window->setUpdatesEnabled(true);
    window->update();
}
