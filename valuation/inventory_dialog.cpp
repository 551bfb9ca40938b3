/*
 * Edits one inventory lot or action in a modal dialog. Run keeps the caller's pointers,
 * OnInitDialog fills the controls from them, and FillRecord copies the controls back after OK. In
 * between, OnCommand routes notifications to handlers that take a fresh Fields() snapshot, ask the
 * InvRules functions about it, and set the yellow markers, tips and OK button. ready_ holds these
 * handlers back until the controls are filled. OnAdvanced is the exception to the copy-back: it
 * changes the lot and the portfolio's securities at once, so cancelling this dialog does not undo
 * it.
 */
#include "valuation/inventory_dialog.h"

#include "engine/shortcuts.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/strings.h"
#include "framework/dpi.h"
#include "framework/interaction.h"
#include "reports/report_names.h"
#include "valuation/lot_dialogs_res.h"
#include "valuation/security_dialog.h"

#include <QRect>

#include <cstdlib>
#include <vector>

namespace {

// Both limits are 11 characters long when written out, sign and decimal point included, which is
// the length kRealLength allows.
constexpr double kRealMin = -9999999.99;
constexpr double kRealMax = 99999999.99;
constexpr int kRealLength = 11;
constexpr int kTextLength = 64;
// Letters and digits, blanks (option symbols) and the leading "#", "!" or "$".
constexpr uint32_t kIdentifierKind =
    static_cast<uint32_t>(kStringAlnum) | kStringSpace | kStringExtraFirst;
// Width of the action list while "Other" shows its text field beside it.
constexpr int kNarrowActionDu = 50;

// Null-terminated pointers into texts (which must outlive them).
std::vector<const char*> NullTerminated(const std::vector<std::string>& texts) {
    std::vector<const char*> list;
    for (const std::string& t : texts) list.push_back(t.c_str());
    list.push_back(nullptr);
    return list;
}

}  // namespace

CTvInv::CTvInv(QWidget* parent, const InventoryDialogProfile& profile)
    : CControlDialog(kDlgInv, parent), profile_(profile) {
    LotDialogs_RegisterResources();
}

CTvInv::~CTvInv() = default;

// The pointers are borrowed for the length of the call. edit, name and description must not be
// null, while portfolio and lot may be; Advanced then does nothing. On cancel the edit record is
// left as it was.
int CTvInv::Run(InventoryEdit* edit, std::string* name, std::string* description,
                DateSerial page_date, ReportType kind, bool is_action, Portfolio* portfolio,
                PortLot* lot) {
    edit_ = edit;
    name_buffer_ = name;
    description_buffer_ = description;
    page_date_ = page_date;
    kind_ = kind;
    is_action_ = is_action;
    portfolio_ = portfolio;
    lot_ = lot;
    // Cleared for each run, so that an Advanced edit from an earlier one does not hand back texts
    // in this one.
    security_edited_ = false;
    if (DoModal() != plat::res::IDOK) return kStatusUserAbort;
    FillRecord();
    // The name and description are returned only when the user's own values are on or Advanced
    // changed the security; otherwise the caller's texts stay.
    if (use_user_.GetCheck() || security_edited_) {
        *name_buffer_ = name_.GetRawText();
        *description_buffer_ = sec_description_.GetRawText();
    }
    return kStatusOk;
}

void CTvInv::FillRecord() {
    // This runs after DoModal has returned, so the bound controls must still give their contents
    // then.
    Str_Copy(edit_->identifier, identifier_.GetRawText().c_str(), sizeof edit_->identifier);
    Str_Copy(edit_->shares, shares_.GetText().c_str(), sizeof edit_->shares);
    // With keep_action the kind and its free text stay as stored. Otherwise the text is emptied
    // for every kind but kActionOther, so words typed before the kind was changed are not saved.
    if (!profile_.keep_action) {
        edit_->kind = SelectedAction();
        const std::string other = edit_->kind == kActionOther
                                      ? Str_Trim(action_text_.GetRawText().c_str())
                                      : std::string();
        Str_Copy(edit_->other, other.c_str(), sizeof edit_->other);
    }
    edit_->date = date_.GetDate();
    Str_Copy(edit_->description, description_.GetRawText().c_str(), sizeof edit_->description);
    edit_->acquisition_date = acq_date_.GetDate();
    // The override values are stored whether or not the box is ticked; manual records the tick.
    edit_->override.manual = use_user_.GetCheck() ? 1 : 0;
    edit_->override.value = value_.GetReal();
    edit_->override.accrual = accrual_.GetReal();
    edit_->override.value_basis = value_kind_.GetCurSel();
    edit_->override.accrual_basis = accrual_kind_.GetCurSel();
    edit_->override.currency = currency_.GetCurSel();
}

int CTvInv::SelectedAction() const {
    const int row = action_.GetCurSel();
    // Without a selected row the stored kind stands. This happens when that kind is not among the
    // choices offered, and it keeps OK from changing it.
    if (row < 0 || row >= static_cast<int>(action_codes_.size())) return edit_->kind;
    return action_codes_[static_cast<std::size_t>(row)];
}

void CTvInv::DoDataExchange() {
    Bind(identifier_, kInvIdentifier);
    Bind(shares_, kInvShares);
    Bind(action_, kInvAction);
    Bind(action_text_, kInvActionText);
    Bind(date_, kInvDate);
    Bind(type_, kInvType);
    Bind(description_, kInvDescription);
    Bind(acq_date_, kInvAcqDate);
    Bind(use_user_, kInvUseUserDefined);
    Bind(name_, kInvName);
    Bind(sec_description_, kInvSecDescription);
    Bind(value_, kInvValue);
    Bind(value_kind_, kInvValueKind);
    Bind(accrual_, kInvAccrual);
    Bind(accrual_kind_, kInvAccrualKind);
    Bind(currency_, kInvCurrency);
}

bool CTvInv::OnInitDialog() {
    SetCaption(InvRules_Caption(profile_, kind_));
    CControlDialog::OnInitDialog();
    // Marks the width as not yet measured, so that each run measures its own window.
    action_width_ = -1;
    ready_ = false;

    action_codes_ = InvRules_ActionChoices(kind_, edit_->kind);
    std::vector<std::string> actions;
    int shown = -1;
    // Names and codes are built in the same order, so a list row is also the index into
    // action_codes_. If the stored kind is not found, shown stays -1 and no row is selected.
    for (std::size_t i = 0; i < action_codes_.size(); ++i) {
        actions.emplace_back(Port_ActionName(action_codes_[i], 1));
        if (action_codes_[i] == edit_->kind) shown = static_cast<int>(i);
    }
    // action_list points into the strings of actions, so both must stay alive and unchanged until
    // the list has been filled.
    const std::vector<const char*> action_list = NullTerminated(actions);
    (void)action_.SetItemsAndSelect(action_list.data(), shown);

    if (kind_ == kReportDistribution) {
        for (int id : {kInvAccrualLabel, kInvAccrual, kInvAccrualKind}) Item(id).Show(false);
    } else if (kind_ == kReportAppraisal) {
        Item(kInvAccrualLabel).SetText("Income: ");
    }

    // The record is used here only for the name of the security type. Date 0 asks for the undated
    // record; without a record the type reads "[Unknown]".
    QsipPtr record = Qsip_Make();
    if (record && portfolio_)
        (void)Qsip_Fetch(record.get(), portfolio_->securities, edit_->identifier, 0);

    identifier_.InitText(kIdentifierKind, edit_->identifier, kPortIdentifierMax, "");
    identifier_.SetExtraChars("#!$");
    // The stored shares are text; strtod gives 0 for text that does not start with a number.
    shares_.InitReal(std::strtod(edit_->shares, nullptr), kRealMin, kRealMax, kRealLength, "0",
                     nullptr);
    action_text_.InitText(kStringText, edit_->other, kPortActionTextMax, "");
    date_.InitDate(edit_->date);
    type_.SetText(SecType_GetName(record ? record->sec_type : 0, "[Unknown]"));
    description_.InitText(kStringText, edit_->description, kPortDescriptionMax, "");
    acq_date_.InitDate(edit_->acquisition_date);

    // A row that is not an action cannot change its identifier or kind and shows no acquisition
    // date. The hidden date was still filled above, so FillRecord writes the stored value back.
    if (!is_action_) {
        identifier_.Window().Enable(false);
        action_.Window().Enable(false);
        if (profile_.hide_row0_action) {
            Item(kInvActionLabel).Show(false);
            action_.Window().Show(false);
        }
        Item(kInvAcqDateLabel).Show(false);
        acq_date_.Window().Show(false);
    }

    use_user_.SetCheck(edit_->override.manual ? 1 : 0);
    name_.InitText(kStringText, name_buffer_->c_str(), kTextLength, "");
    sec_description_.InitText(kStringText, description_buffer_->c_str(), kTextLength, "");
    value_.InitReal(edit_->override.value, kRealMin, kRealMax, kRealLength, "0", nullptr);
    accrual_.InitReal(edit_->override.accrual, kRealMin, kRealMax, kRealLength, "0", nullptr);
    (void)value_kind_.SetItemsAndSelect(UserDefaultBasis_GetNameList(),
                                        edit_->override.value_basis);
    (void)accrual_kind_.SetItemsAndSelect(UserDefaultBasis_GetNameList(),
                                          edit_->override.accrual_basis);
    (void)currency_.SetItemsAndSelect(Currency_GetNameList("[Unknown]"), edit_->override.currency);

    // New tip objects replace those of an earlier run, whose tools belonged to that run's windows.
    for (plat::ToolTip* tip :
         {&identifier_tip_, &shares_tip_, &date_tip_, &acq_date_tip_, &value_tip_})
        *tip = plat::ToolTip();
    identifier_tip_.AddTool(identifier_.Window(), kInvIdentifierTip);
    shares_tip_.AddTool(shares_.Window(), InvRules_SharesTip(kind_));
    date_tip_.AddTool(date_.Window(), InvRules_DateTip(kind_));
    acq_date_tip_.AddTool(acq_date_.Window(), InvRules_DateTip(kind_));
    // Value and accrual share one tip because a single rule judges them together.
    value_tip_.AddTool(value_.Window(), kInvUserValueTip);
    value_tip_.AddTool(accrual_.Window(), kInvUserValueTip);
    for (plat::ToolTip* tip :
         {&identifier_tip_, &shares_tip_, &date_tip_, &acq_date_tip_, &value_tip_})
        tip->Activate(false);

    // From here on notifications reach the handlers. The calls that follow set the first markers,
    // widths and enabled states, which the notifications ignored during filling did not do.
    ready_ = true;
    CheckIdentifier();
    // The action opens with the date it has; only a change of its kind asks for the date anew.
    OnActionChange(false);
    OnAcqDateChange();
    OnUserValueChange();
    OnUseUserDefined();

    shares_.Window().Focus();
    shares_.SelectAll();
    // By the Windows dialog convention, false says that the focus has already been set.
    return false;
}

// The rules work on this copy of the current contents and not on the controls. Without a portfolio
// the date of death is 0, and the stored identifier goes along so that the rules can compare it
// with the typed one.
InventoryFields CTvInv::Fields() const {
    InventoryFields f;
    f.kind = kind_;
    f.death = portfolio_ ? portfolio_->date : 0;
    f.page_date = page_date_;
    f.identifier = identifier_.GetRawText();
    f.stored_identifier = edit_->identifier;
    f.action = SelectedAction();
    f.shares = shares_.GetReal();
    f.action_date = date_.GetDate();
    f.acquisition_date = acq_date_.GetDate();
    f.user_defined = use_user_.GetCheck() != 0;
    f.user_value = value_.GetReal();
    f.user_accrual = accrual_.GetReal();
    f.is_action = is_action_;
    return f;
}

void CTvInv::Mark(CControlString& field, plat::ToolTip& tip, bool marked) {
    field.SetBackColor(marked ? plat::kMarkerYellow : plat::kDefaultColor);
    tip.Activate(marked);
    field.Window().Redraw();
}

void CTvInv::CheckIdentifier() {
    const std::string checked =
        InvRules_CheckIdentifier(identifier_.GetRawText(), edit_->identifier);
    // The text is written back only when the check changed it, but the marker is refreshed either
    // way.
    if (checked != identifier_.GetRawText()) identifier_.SetText(checked.c_str());
    OnIdentifierChange();
}

void CTvInv::OnIdentifierChange() {
    Mark(identifier_, identifier_tip_, InvRules_IdentifierInvalid(Fields()));
    UpdateOkButton();
}

// kind_changed is true only when the user picks from the list. The opening call passes false, so a
// stored date equal to the page date is not cleared.
void CTvInv::OnActionChange(bool kind_changed) {
    // The full width has to be measured before the first narrowing; otherwise leaving "Other"
    // would restore the narrow width.
    if (action_width_ < 0) action_width_ = action_.Window().Rect().width();
    const int action = SelectedAction();
    // A held position is dated by its page, so the date is forced to page_date_ and locked,
    // replacing any date typed for another kind.
    if (Inv_IsHeldKind(action)) {
        date_.SetDate(page_date_);
        date_.Window().Enable(false);
        date_.SetBackColor(plat::kDefaultColor);
    } else {
        date_.Window().Enable(true);
        // A kind changed to an action: the user must give the date of the action itself.
        if (kind_changed && date_.GetDate() == page_date_) {
            // For example, on a page of 12/31 a held lot changed to an action still shows 12/31,
            // which is only the page's date. A date that differs from the page date is kept.
            date_.SetDate(0);
            date_.Window().Focus();
            date_.SelectAll();
        }
    }
    const bool other = action == kActionOther;
    QRect rect = action_.Window().Rect();
    rect.setWidth(other ? Dpi_DialogUnitsToPixelsX(kNarrowActionDu) : action_width_);
    action_.Window().Move(rect);
    Item(kInvActionTextLabel).Show(other);
    action_text_.Window().Show(other);
    // The kind is part of what the date and shares rules receive, so their markers are worked out
    // again.
    OnAcqDateChange();
    OnDateChange();
    OnSharesChange();
}

void CTvInv::OnSharesChange() {
    Mark(shares_, shares_tip_, InvRules_SharesMissing(Fields()));
    UpdateOkButton();
}

void CTvInv::OnDateChange() {
    const InventoryFields f = Fields();
    // Two rules share this marker: a date outside its range and a date not given.
    Mark(date_, date_tip_, InvRules_ActionDateOutOfRange(f) || InvRules_ActionDateMissing(f));
    OnAcqDateChange();
    UpdateOkButton();
}

void CTvInv::OnAcqDateChange() {
    Mark(acq_date_, acq_date_tip_, InvRules_AcquisitionOutOfRange(Fields()));
}

void CTvInv::OnUserValueChange() {
    // Both fields are coloured together because the rule looks at value and accrual as a pair;
    // Mark handles one field at a time.
    const bool zero = InvRules_UserValuesZero(Fields());
    value_.SetBackColor(zero ? plat::kMarkerYellow : plat::kDefaultColor);
    accrual_.SetBackColor(zero ? plat::kMarkerYellow : plat::kDefaultColor);
    value_tip_.Activate(zero);
    value_.Window().Redraw();
    accrual_.Window().Redraw();
    UpdateOkButton();
}

void CTvInv::OnUseUserDefined() {
    const bool on = use_user_.GetCheck() != 0;
    for (int id : {kInvName, kInvSecDescription, kInvValue, kInvAccrual, kInvValueKind,
                   kInvAccrualKind, kInvCurrency})
        Item(id).Enable(on);
    // The tick itself is an input of the zero-value rule, so the markers and the OK button have to
    // follow it.
    OnUserValueChange();
}

void CTvInv::UpdateOkButton() {
    Item(plat::res::IDOK).Enable(InvRules_OkEnabled(Fields()));
}

void CTvInv::OnOK() {
    // Enter presses OK without leaving the identifier: complete and check what was typed.
    CheckIdentifier();
    // CheckIdentifier may just have changed the identifier, so the rules are asked again and the
    // state of the button is not relied on.
    if (!InvRules_OkEnabled(Fields())) return;
    const std::vector<std::string> warnings = InvRules_Warnings(Fields());
    if (!warnings.empty()) {
        CInteraction box(widget());
        const int answer =
            box.Run(kInteractionWarning, nullptr, nullptr, false, "Close", "&Correct", nullptr,
                    plat::kMarkerYellow, plat::kDefaultColor, InvRules_WarningQuestion(warnings));
        // Warnings do not forbid closing: answer 0 is the first button, "Close", and goes on to
        // OK, while any other answer returns to the fields.
        if (answer != 0) return;
    }
    CControlDialog::OnOK();
}

void CTvInv::OnAdvanced() {
    if (!portfolio_ || !lot_) return;
    (void)Port_ExpandShortcut(lot_->identifier);
    // The quotes are fetched for the action's own date, or for the page date when the date field
    // is empty.
    const DateSerial date = date_.GetDate() != 0 ? date_.GetDate() : page_date_;
    QsipPtr record = Qsip_Make();
    if (!record) return;
    (void)Qsip_Fetch(record.get(), portfolio_->securities, lot_->identifier, date);
    CTvSec security(widget());
    // The security dialog works on a separate record, and only its OK merges that record into the
    // portfolio's securities, marked as entered by the user.
    if (security.Run(record.get()) == kStatusOk) {
        (void)Qsip_Merge(record.get(), portfolio_->securities, kQsipMarkUser);
        name_.SetText(record->name);
        sec_description_.SetText(record->description[0]);
        type_.SetText(SecType_GetName(record->sec_type, "[Unknown]"));
        // Makes Run hand back the name and description even when the user-defined box is off.
        security_edited_ = true;
    }
    // The grid looks the lot up again.
    lot_->name[0] = '\0';
    // This reset also happens when the security dialog was cancelled, since expanding the shortcut
    // may already have changed the lot's identifier.
    lot_->lookup_state = kLookupIdle;
}

bool CTvInv::OnCommand(int id, int code) {
    // Filling the fields notifies too; the rules run once everything is filled.
    if (!ready_ && id != plat::res::IDOK && id != plat::res::IDCANCEL) return true;
    // Typing only refreshes the marker; completing the identifier waits until the field is left,
    // so that half-typed text is not rewritten.
    const bool change = code == plat::EN_CHANGE;
    const bool leave = code == plat::EN_KILLFOCUS;
    switch (id) {
        case kInvAction:
            if (code == plat::CBN_SELCHANGE) OnActionChange(true);
            return true;
        case kInvUseUserDefined:
            if (code == plat::BN_CLICKED) OnUseUserDefined();
            return true;
        case kInvIdentifier:
            if (change) OnIdentifierChange();
            if (leave) CheckIdentifier();
            return true;
        case kInvShares:
            if (change || leave) OnSharesChange();
            return true;
        case kInvDate:
            if (change || leave) OnDateChange();
            return true;
        case kInvAcqDate:
            if (change || leave) OnAcqDateChange();
            return true;
        case kInvValue:
        case kInvAccrual:
            if (change || leave) OnUserValueChange();
            return true;
        case kInvAdvanced:
            if (code == plat::BN_CLICKED) OnAdvanced();
            return true;
        default:
            // OK, Cancel and the remaining controls go to the base class.
            return CControlDialog::OnCommand(id, code);
    }
}

void CTvInv::OnDestroy() {
    // The tips are members and outlast the windows they point at, so they are switched off before
    // those go.
    for (plat::ToolTip* tip :
         {&identifier_tip_, &shares_tip_, &date_tip_, &acq_date_tip_, &value_tip_})
        tip->Activate(false);
}
