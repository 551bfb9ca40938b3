/*
 * Runs a lot editor whose pages write to the lot at once, while the dialog's own three fields wait
 * for OK. CTvLot::Run makes one page per date kind, OnInitDialog embeds the sheet that holds them,
 * and Run reads the fields back once the modal loop ends. A page keeps no copy of its rows: its
 * handlers change the lot and FillList reads it again, refreshing the buttons and the tab mark.
 * Row 0 is the inventory and row n is action n - 1, so the handlers subtract one for the action
 * functions.
 */
#include "valuation/lot_sheet.h"

#include "engine/lots.h"
#include "engine/shortcuts.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/strings.h"
#include "framework/dpi.h"
#include "platform/ui/fonts.h"
#include "reports/report_names.h"
#include "valuation/core/lot_page_rules.h"
#include "valuation/inventory_dialog.h"
#include "valuation/lot_dialogs_res.h"
#include "valuation/security_dialog.h"

#include <QAbstractButton>

#include <algorithm>
#include <string>

namespace {

// The pages are added in this order, and SetTabMark passes the kind itself as the tab to mark, so
// a kind's position here must equal its value.
constexpr ReportType kPageKinds[] = {kReportDeath, kReportAlternate, kReportDistribution,
                                     kReportAppraisal};
constexpr int kSymbolUp = 241;
constexpr int kSymbolDown = 242;

}  // namespace

// --- one page ---

CTvLotPage::CTvLotPage() : CControlPage(kDlgLotPage), list_(true, false, false) {
    LotDialogs_RegisterResources();
}

CTvLotPage::~CTvLotPage() = default;

void CTvLotPage::SetInventory(Portfolio* portfolio, PortLot* lot, ReportType kind) {
    portfolio_ = portfolio;
    lot_ = lot;
    kind_ = kind;
    SetTitle(Report_GetTypeName(kind));
}

void CTvLotPage::DoDataExchange() {
    Bind(list_, kLotPageList);
    Bind(add_, kLotPageAdd);
    Bind(delete_, kLotPageDelete);
    Bind(up_, kLotPageUp);
    Bind(down_, kLotPageDown);
    Bind(edit_, kLotPageEdit);
    Bind(advanced_, kLotPageAdvanced);
    Bind(message_, kLotPageMessage);
}

bool CTvLotPage::OnInitDialog() {
    CControlPage::OnInitDialog();
    // The status of the call below is ignored, so the date starts from 0; OnEdit passes it on to
    // the inventory dialog.
    page_date_ = 0;
    (void)Port_ReportDate(portfolio_, kind_, &page_date_);
    // Without a report date the page shows just the message; the list and all buttons are hidden,
    // and FillList returns early.
    const bool has_date = LotPage_HasDate(portfolio_, kind_);
    if (!has_date) message_.SetText(LotPage_MissingDateMessage(kind_).c_str());
    message_.Window().Show(!has_date);
    for (int id : {kLotPageList, kLotPageAdd, kLotPageDelete, kLotPageUp, kLotPageDown,
                   kLotPageEdit, kLotPageAdvanced})
        Item(id).Show(has_date);
    // The first page marks the other tabs before they are visited.
    if (kind_ == kReportDeath) {
        for (ReportType k : {kReportAlternate, kReportDistribution, kReportAppraisal})
            SetTabMark(k, LotPage_TabMarked(LotPage_ReadRows(lot_, portfolio_, k)));
    }
    return true;
}

void CTvLotPage::SetTabMark(ReportType kind, bool marked) {
    // Does nothing while the page belongs to no CControlSheet.
    if (auto* sheet = dynamic_cast<CControlSheet*>(Sheet())) sheet->SetTabImage(kind, marked);
}

bool CTvLotPage::OnSetActive() {
    for (auto [button, code] : {std::pair{&up_, kSymbolUp}, std::pair{&down_, kSymbolDown}}) {
        button->SetFontObject(Dpi_GetSymbolFont());
        if (auto* b = qobject_cast<QAbstractButton*>(button->widget()))
            b->setText(plat::SymbolText(code));
    }
    FillList();
    return CControlPage::OnSetActive();
}

void CTvLotPage::FillList() {
    if (!LotPage_HasDate(portfolio_, kind_)) return;
    const std::vector<LotPageRow> rows = LotPage_ReadRows(lot_, portfolio_, kind_);
    std::vector<std::string> texts;
    std::vector<unsigned char> icons;
    for (const LotPageRow& row : rows) {
        texts.push_back(LotPage_RowText(row.edit));
        icons.push_back(row.marked ? 1 : 0);
    }
    // The pointers are taken after texts is complete: a later push_back could move the strings and
    // leave the earlier pointers dangling. A null ends the list.
    std::vector<const char*> row_list;
    for (const std::string& t : texts) row_list.push_back(t.c_str());
    row_list.push_back(nullptr);
    static const char* const kTitles[] = {"",     "Action", "Identifier", "Shares / Par",
                                          "Date", nullptr};
    const int widths[] = {Dpi_Scale(24), -25, -25, -25, -25};
    // Read before the rows are replaced, then handed back to the list; with nothing selected, row
    // 0 is chosen.
    const int selected = list_.GetCurSel();
    list_.SetCheckedRows(kTitles, widths, row_list.data(), icons.data(), kLotPageEdit,
                         selected < 0 ? 0 : selected);
    UpdateButtons(-1);
    SetTabMark(kind_, LotPage_TabMarked(rows));
}

void CTvLotPage::UpdateButtons(int row) {
    if (row < 0) row = list_.GetCurSel();
    const LotPageButtons b = LotPage_Buttons(LotPage_ActionCount(lot_, kind_), row);
    add_.Window().Enable(b.add);
    delete_.Window().Enable(b.del);
    up_.Window().Enable(b.up);
    down_.Window().Enable(b.down);
}

void CTvLotPage::OnAdd() {
    // The list is refilled before the selection, so that the new row exists. With two actions
    // before, the count is now 3 and row 3, the last action, is selected for OnEdit.
    if (Lot_AddAction(lot_, kind_) != kStatusOk) return;
    FillList();
    list_.SetCurSel(Lot_CountActions(lot_, kind_));
    // Tells OnEdit to delete the new action again when the user cancels or leaves it incomplete.
    adding_ = true;
    OnEdit();
    adding_ = false;
}

void CTvLotPage::OnDelete() {
    const int row = list_.GetCurSel();
    // Row 0, the inventory itself, cannot be deleted. Of three actions, deleting row 3 leaves two,
    // and 2 >= 2 selects row 2; deleting row 1 gives 0 >= 2, so row 1 stays selected and shows the
    // former second action.
    if (row < 1 || Lot_DeleteAction(lot_, kind_, row - 1) != kStatusOk) return;
    // The next action takes the row; after the last one the new last row is selected.
    if (row - 1 >= Lot_CountActions(lot_, kind_)) list_.SetCurSel(row - 1);
    FillList();
}

void CTvLotPage::OnMove(bool up) {
    const int row = list_.GetCurSel();
    List* actions = Lot_GetActions(lot_, kind_);
    const LotPageButtons b = LotPage_Buttons(LotPage_ActionCount(lot_, kind_), row);
    if (!actions || !(up ? b.up : b.down)) return;
    // The move functions take no index and act on the list's current item, so the action must be
    // sought first.
    if (List_Seek(actions, row - 1) != 1) return;
    if ((up ? List_MoveUp(actions) : List_MoveDown(actions)) != 1) return;
    // Selected before the refill, which keeps the selection, so the highlight follows the moved
    // action and the same button can be pressed again.
    list_.SetCurSel(up ? row - 1 : row + 1);
    FillList();
}

// Edits a copy of the row: the lot's row changes after OK through Lot_SetInventory, or through
// Lot_DeleteAction when the action is dropped. If no record could be made, the texts start empty
// and the merge is skipped.
void CTvLotPage::OnEdit() {
    const int row = list_.GetCurSel() < 0 ? 0 : list_.GetCurSel();
    InventoryEdit edit{};
    if (Lot_GetInventory(lot_, portfolio_, kind_, row, &edit) == kStatusOk) {
        QsipPtr record = Qsip_Make();
        if (record) (void)Qsip_Fetch(record.get(), portfolio_->securities, edit.identifier, 0);
        std::string name = record ? record->name : "";
        std::string description = record ? record->description[0] : "";
        CTvInv dialog(widget());
        const int result =
            dialog.Run(&edit, &name, &description, page_date_, kind_, row > 0, portfolio_, lot_);
        if (result == kStatusOk) {
            // Only an action the user emptied goes; one without a date it needs (which the
            // dialog's OK refuses) stays as it was rather than being lost.
            const bool emptied = edit.identifier[0] == '\0';
            // A held row needs no date; every other kind with date 0 counts as incomplete. An
            // incomplete inventory row is neither deleted nor stored, so row 0 keeps its former
            // contents.
            const bool incomplete = emptied || (edit.kind != kActionHeld && edit.date == 0);
            if (emptied && row > 0) {
                (void)Lot_DeleteAction(lot_, kind_, row - 1);
            } else if (incomplete && adding_ && row > 0) {
                (void)Lot_DeleteAction(lot_, kind_, row - 1);
            } else if (!incomplete) {
                (void)Lot_SetInventory(lot_, kind_, row, &edit);
                // The identifier may have changed in the dialog, so the record is fetched again
                // before the merge. The edited texts replace the fetched ones just for a manual
                // override.
                if (record) {
                    (void)Qsip_Fetch(record.get(), portfolio_->securities, edit.identifier, 0);
                    if (edit.override.manual) {
                        Str_Copy(record->name, name.c_str(), sizeof record->name);
                        Str_Copy(record->description[0], description.c_str(),
                                 sizeof record->description[0]);
                    }
                    (void)Qsip_Merge(record.get(), portfolio_->securities, kQsipMarkUser);
                }
            }
        } else if (adding_ && row > 0) {
            (void)Lot_DeleteAction(lot_, kind_, row - 1);
        }
    }
    // Runs after Cancel too, because Advanced inside the inventory dialog may already have changed
    // the security list, and a cancelled new action must leave the list.
    ForgetLookup();
    FillList();
    FocusList();
}

void CTvLotPage::OnAdvanced() {
    const int row = list_.GetCurSel() < 0 ? 0 : list_.GetCurSel();
    InventoryEdit edit{};
    // The shortcut is expanded in the local copy, so the fetch uses the full identifier while the
    // lot keeps the shortcut until the security dialog ends with OK. Cancel discards both the
    // expansion and the edited record.
    if (Lot_GetInventory(lot_, portfolio_, kind_, row, &edit) == kStatusOk) {
        (void)Port_ExpandShortcut(edit.identifier);
        QsipPtr record = Qsip_Make();
        if (record) {
            (void)Qsip_Fetch(record.get(), portfolio_->securities, edit.identifier, edit.date);
            CTvSec dialog(widget());
            if (dialog.Run(record.get()) == kStatusOk) {
                (void)Lot_SetInventory(lot_, kind_, row, &edit);
                (void)Qsip_Merge(record.get(), portfolio_->securities, kQsipMarkUser);
                FillList();
            }
        }
    }
    ForgetLookup();
    FocusList();
}

void CTvLotPage::FocusList() {
    // The list is hidden on a page without a date and then must not take the focus.
    if (list_.Window().IsVisible()) list_.Window().Focus();
}

void CTvLotPage::ForgetLookup() {
    // The grid looks the lot up again.
    lot_->name[0] = '\0';
    lot_->lookup_state = kLookupIdle;
}

bool CTvLotPage::OnCommand(int id, int code) {
    switch (id) {
        case kLotPageList:
            // The notification triggers an update for the selected row, so the buttons follow the
            // selection without a refill.
            if (code == plat::LVN_ITEMCHANGED) UpdateButtons(list_.GetCurSel());
            if (code == 0) UpdateButtons(-1);
            return true;
        case kLotPageAdd:
            OnAdd();
            return true;
        case kLotPageDelete:
            OnDelete();
            return true;
        case kLotPageUp:
        case kLotPageDown:
            OnMove(id == kLotPageUp);
            return true;
        case kLotPageEdit:
            OnEdit();
            return true;
        case kLotPageAdvanced:
            OnAdvanced();
            return true;
        default:
            return CControlPage::OnCommand(id, code);
    }
}

// --- the lot dialog ---

CTvLot::CTvLot(QWidget* parent) : CControlDialog(kDlgLot, parent) {
    LotDialogs_RegisterResources();
}

CTvLot::~CTvLot() = default;

int CTvLot::Run(Portfolio* portfolio, PortLot* lot, int number) {
    portfolio_ = portfolio;
    lot_ = lot;
    number_ = number;
    // The sheet receives raw pointers to the pages, which pages_ owns. They must therefore outlive
    // the sheet, and below the sheet is reset before the pages are cleared.
    pages_.clear();
    for (ReportType kind : kPageKinds) {
        auto page = std::make_unique<CTvLotPage>();
        page->SetInventory(portfolio, lot, kind);
        pages_.push_back(std::move(page));
    }
    sheet_ = std::make_unique<CControlSheet>("", nullptr, 0, false);
    for (auto& page : pages_) sheet_->AddPage(page.get());
    const int code = DoModal();
    acq_date_tip_ = plat::ToolTip();
    sheet_.reset();
    pages_.clear();
    // Any result but OK leaves the three lot fields untouched; changes made on the pages are
    // already in the lot.
    if (code != plat::res::IDOK) return kStatusUserAbort;
    Str_Copy(lot_->description, description_.GetRawText().c_str(), sizeof lot_->description);
    lot_->cost = price_.GetReal();
    lot_->acquisition_date = acq_date_.GetDate();
    return kStatusOk;
}

void CTvLot::DoDataExchange() {
    Bind(description_, kLotDescription);
    Bind(price_, kLotPrice);
    Bind(acq_date_, kLotAcqDate);
}

bool CTvLot::OnInitDialog() {
    SetCaption("Lot " + std::to_string(number_) + " Information");
    CControlDialog::OnInitDialog();
    description_.InitText(kStringText, lot_->description, kPortDescriptionMax, "");
    price_.InitReal(lot_->cost, 0, 99999999.99, 11, "0", nullptr);
    acq_date_.InitDate(lot_->acquisition_date);

    // If the sheet cannot be created, the dialog stays open with its three fields and skips the
    // layout and the tool tip.
    if (!sheet_->Create(widget())) return true;
    QWidget* sheet = sheet_->widget();
    const QRect price = price_.Window().Rect();
    // The sheet keeps the size it was created with and goes just below the price field.
    const QRect sheet_rect(0, price.top() + price.height() + Dpi_StretchY(5), sheet->width(),
                           sheet->height());
    (void)ReplaceItem(kLotSheet, sheet);
    plat::Wnd(sheet).Move(sheet_rect);
    sheet->show();

    // OK and Cancel under the tab control, right-aligned with it.
    const QRect tabs = plat::Wnd(sheet).Item(plat::PropertySheet::kTabControlId).Rect();
    // The tab control's rectangle is relative to the sheet, so the sheet's offset is added.
    // Unscaled, with the sheet at 0 and tabs at 6 of width 400, the right edge is 406; buttons 75
    // wide put Cancel at 331 and OK at 406 - 150 - 5 = 251.
    const int tabs_right = sheet_rect.left() + tabs.left() + tabs.width();
    const int top = sheet_rect.top() + tabs.top() + tabs.height() + Dpi_StretchY(5);
    plat::Wnd cancel = Item(plat::res::IDCANCEL);
    plat::Wnd ok = Item(plat::res::IDOK);
    const QSize button = cancel.Rect().size();
    cancel.Move(tabs_right - button.width(), top, button.width(), button.height());
    ok.Move(tabs_right - 2 * button.width() - Dpi_StretchX(5), top, button.width(),
            button.height());

    // QRect::right() is left + width - 1, hence the + 1. The client area is wide enough for both
    // the sheet and the price field.
    const QSize client(std::max(sheet_rect.width(), price_.Window().Rect().right() + 1),
                       top + button.height() + Dpi_StretchY(7));
    Window().Move(QRect(widget()->pos(), client));
    Window().Center();
    sheet_->SetActivePage(0);

    acq_date_tip_.AddTool(acq_date_.Window(), "The Acquisition Date is after the Date of Death.");
    acq_date_tip_.Activate(false);
    // Checks the stored date at once, so a date after the death is marked before the user types
    // anything.
    OnAcqDateChange();
    return true;
}

void CTvLot::OnAcqDateChange() {
    const DateSerial date = acq_date_.GetDate();
    // An empty date (0) and the date of death itself are not marked: with a death at serial 40000,
    // 40000 passes and 40001 turns yellow. The mark is a warning and does not stop OK from storing
    // the date.
    const bool after = date != 0 && portfolio_ && date > portfolio_->date;
    acq_date_.SetBackColor(after ? plat::kMarkerYellow : plat::kDefaultColor);
    acq_date_tip_.Activate(after);
    acq_date_.Window().Redraw();
}

bool CTvLot::OnCommand(int id, int code) {
    if (id == kLotAcqDate) {
        if (code == plat::EN_CHANGE || code == plat::EN_KILLFOCUS) OnAcqDateChange();
        return true;
    }
    return CControlDialog::OnCommand(id, code);
}

void CTvLot::OnDestroy() {
    acq_date_tip_.Activate(false);
    // Destroys just the sheet's window; the object lives on until Run resets it.
    if (sheet_) sheet_->DestroyWindow();
}
