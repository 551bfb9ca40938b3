/*
 * Edits one lot's description in a modal dialog and lets the user open the lot's security record
 * from it. Run stores the borrowed pointers and opens the dialog, OnInitDialog fills the field
 * from the lot, and Run copies the text back after OK. OnCommand sends the Advanced button to
 * OnAdvanced, which works on the portfolio and lot directly while the dialog is still open.
 */
#include "basis/tv_lot_desc.h"

#include "engine/shortcuts.h"
#include "foundation/qsip.h"
#include "foundation/strings.h"
#include "platform/ui/resources.h"
#include "valuation/security_dialog.h"

namespace {

using namespace plat::res;

const DialogTemplate kLotDesc = {
    kDlgLotDesc,
    "Lot Information",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    214,
    45,
    {
        {Kind::RText, IDC_STATIC, "Lot Description: ", 7, 7, 70, 12, SS_CENTERIMAGE},
        {Kind::EditText, kLotDescField, "", 77, 7, 130, 12,
         WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {Kind::DefPush, IDOK, "OK", 102, 24, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 157, 24, 50, 14, WS_TABSTOP},
        {Kind::PushButton, kLotDescAdvanced, "Advanced", 7, 24, 50, 14, WS_TABSTOP},
    },
};

}  // namespace

void TvLotDesc_RegisterResources() {
    plat::res::Register(kLotDesc);
}

CTvLotDesc::CTvLotDesc(QWidget* parent) : CControlDialog(kDlgLotDesc, parent) {
    TvLotDesc_RegisterResources();
}

CTvLotDesc::~CTvLotDesc() = default;

int CTvLotDesc::Run(Portfolio* portfolio, PortLot* lot, int number, DateSerial date) {
    portfolio_ = portfolio;
    lot_ = lot;
    number_ = number;
    date_ = date;
    // The null checks come first, so the dialog never opens without a portfolio and a lot; the
    // handlers use both pointers unchecked.
    if (!portfolio_ || !lot_ || DoModal() != IDOK) return kStatusUserAbort;
    // sizeof gives the full buffer size only while description is an array member; with a pointer
    // it would give the pointer's size.
    Str_Copy(lot_->description, description_.GetRawText().c_str(), sizeof lot_->description);
    return kStatusOk;
}

void CTvLotDesc::DoDataExchange() {
    Bind(description_, kLotDescField);
    Bind(advanced_, kLotDescAdvanced);
}

bool CTvLotDesc::OnInitDialog() {
    SetCaption(Str_Format("Lot %d Information", number_));
    CControlDialog::OnInitDialog();
    description_.InitText(kStringText, lot_->description, kPortDescriptionMax, "");
    // The dialog manager focuses the first tab stop, the description.
    return true;
}

bool CTvLotDesc::OnCommand(int id, int code) {
    if (id == kLotDescAdvanced) {
        // Other notifications from the button are swallowed too: they return true without reaching
        // the base class.
        if (code == plat::BN_CLICKED) OnAdvanced();
        return true;
    }
    return CControlDialog::OnCommand(id, code);
}

void CTvLotDesc::OnAdvanced() {
    CTvSec security(widget());
    (void)Port_ExpandShortcut(lot_->identifier);
    // The shortcut is expanded before this point so that the fetch looks up the full identifier.
    if (QsipPtr record = Qsip_Make()) {
        (void)Qsip_Fetch(record.get(), portfolio_->securities, lot_->identifier, date_);
        // The dialog edits a separate record, so cancelling it leaves the security list as it was.
        if (security.Run(record.get()) == kStatusOk)
            (void)Qsip_Merge(record.get(), portfolio_->securities, kQsipMarkUser);
    }
    // In every case the grid looks the name up again.
    lot_->name[0] = '\0';
    // Reset together with the emptied name, so the lot does not keep the state of an earlier
    // look-up.
    lot_->lookup_state = kLookupIdle;
}
