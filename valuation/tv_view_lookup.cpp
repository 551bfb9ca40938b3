// The form view's Find command and its identifier look-ups: the modeless Find dialog made at
// the first initial update, the Put/Call look-up that asks the identifier service for an
// option's CUSIP, and the currency, crypto-currency and commodity lots.
#include "comm/http.h"
#include "engine/calc.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/shortcuts.h"
#include "foundation/account.h"
#include "foundation/appl.h"
#include "foundation/ident.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "framework/interaction.h"
#include "valuation/core/identifier_lookup.h"
#include "valuation/doc_support.h"
#include "valuation/tv_find.h"
#include "valuation/tv_grid.h"
#include "valuation/tv_lookup.h"
#include "valuation/tv_viewform.h"

namespace {

// The answers of one look-up.
enum class PutCallOutcome { kInserted, kAgain, kEnd };

// A missing setting reads as empty text, because a std::string must not be built from a null
// pointer.
std::string Setting(const char* section, const char* key) {
    const char* value = Setting_GetString(section, key);
    return value ? value : "";
}

// Collects what a request carries besides the symbol and date; an absent agent, account code or
// enterprise user goes in as empty text, never as null.
PutCallQuery MakeQuery(const std::string& symbol, DateSerial adjust_date) {
    PutCallQuery query;
    query.symbol = symbol;
    query.adjust_date = adjust_date;
    query.application = Http_UserAgent().value_or("");
    query.account = Account_GetCode() ? Account_GetCode() : "";
    query.send_user = Setting_GetBool("Privacy", "Send User") != 0;
    query.user_name = Setting("Privacy", "User Name");
    query.enterprise_user = Appl_GetEnterpriseUser() ? Appl_GetEnterpriseUser() : "";
    return query;
}

}  // namespace

// The owning pointer ends the dialog through CTvFind::Destroy instead of a plain delete.
void CTvViewform::FindDeleter::operator()(CTvFind* find) const {
    CTvFind::Destroy(find);
}

// Null both without a form grid and with one that has no lot grid, so callers need only this one
// test.
CTvGrid* CTvViewform::LotGrid() const {
    return grid_ ? grid_->LotGrid() : nullptr;
}

void CTvViewform::RegisterLookupCommands() {
    OnCommand(kCmdFind, [this] { OnFind(); });
    OnCommand(kCmdLookupPutCall, [this] { OnPutCallLookup(); });
    OnCommand(kCmdLookupCurrency, [this] { InsertLookupLot(kLookupCurrency); });
    OnCommand(kCmdLookupCrypto, [this] { InsertLookupLot(kLookupCrypto); });
    OnCommand(kCmdLookupCommodity, [this] { InsertLookupLot(kLookupCommodity); });
    for (plat::CommandId id :
         {kCmdFind, kCmdLookupPutCall, kCmdLookupCurrency, kCmdLookupCrypto, kCmdLookupCommodity})
        plat::CmdTarget::OnUpdate(id, [this](plat::CmdUI& ui) { ui.Enable(LotGrid() != nullptr); });
}

// The dialog is made once and kept hidden, but every call hands it the current portfolio and grid,
// so it follows a newly opened portfolio.
void CTvViewform::InitFind(Portfolio* portfolio) {
    CTvGrid* grid = LotGrid();
    if (!grid) return;
    if (!find_) {
        find_.reset(NewFind());
        (void)find_->CreateHidden();
    }
    find_->SetPortfolio(portfolio, grid);
}

CTvFind* CTvViewform::NewFind() {
    return new CTvFind();
}

// A later Find command makes the dialog again, since OnFind tests for a null find_.
void CTvViewform::CloseFind() {
    find_.reset();
}

void CTvViewform::OnFind() {
    // InitFind makes nothing without a lot grid, hence the second test before the dialog is shown.
    if (!find_) InitFind(GetPortfolio());
    if (find_) find_->ShowFind();
}

// Puts the identifier chosen in the look-up dialog into the current row, reusing the row's lot or
// adding one. Automatic look-up is off meanwhile, and every way out after that point reaches the
// last line that turns it on again.
void CTvViewform::InsertLookupLot(int kind) {
    Portfolio* portfolio = GetPortfolio();
    CTvGrid* grid = LotGrid();
    if (!portfolio || !grid) return;
    SetLookupActive(false);
    CTvLookup dialog(widget());
    int code = 0;
    const bool chosen = dialog.Run(kind, &code) == kStatusOk;
    const std::string identifier = chosen ? Lookup_Identifier(kind, code) : std::string();
    if (chosen && Ident_Validate(identifier.c_str()) != kStatusOk) {
        // An entry without a code of its own (the currency list's "Index") names nothing that
        // can be valued: no lot is touched.
        CInteraction box(widget());
        box.Error("%s", Lookup_RefusedText(identifier).c_str());
    } else if (chosen) {
        // What the row's cell still holds is stored first; the chosen identifier then wins.
        grid->CommitEdit();
        // Rows count from 0 and lot numbers from 1, so row 4 holds lot 5.
        const int row = grid->GetCurrentRow();
        PortLot* lot = grid->Model().LotAt(row);
        if (!lot && Lot_Create(&lot) == kStatusOk) {
            lot->number = row + 1;
            if (Port_AddLot(portfolio, lot) != kStatusOk) (void)Lot_Destroy(&lot);
        }
        // Skipped when no lot could be made.
        if (lot) {
            // As a typed identifier: the counts follow, the looked-up state starts again.
            grid->Model().Counts().Release(lot->identifier);
            Str_Copy(lot->identifier, identifier.c_str(), sizeof lot->identifier);
            grid->Model().Counts().Add(lot->identifier);
            lot->name[0] = '\0';
            lot->lookup_state = kLookupIdle;
            lot->extraction = kExtractionNone;
            grid->RefreshRow(row, true);
            grid->GotoCell(EstateCol::kShares, row);
        }
    }
    SetLookupActive(true);
}

// Asks for an option symbol until a look-up ends with 0 or the dialog is left. The missing-date
// exit turns the look-up on again itself, as it returns before the common end.
void CTvViewform::OnPutCallLookup() {
    Portfolio* portfolio = GetPortfolio();
    CTvGrid* grid = LotGrid();
    if (!portfolio || !grid) return;
    SetLookupActive(false);
    const DateSerial date = death_.GetDate();
    const bool needs_date = Profile().putcall_needs_date;
    if (needs_date && date == 0) {
        CInteraction box(widget());
        box.Error("You must enter an evaluation date before looking up a Put/Call Identifier!");
        SetLookupActive(true);
        return;
    }
    // Declared outside the loop, so one set of values serves all rounds, while the symbol starts
    // empty in each.
    PutCallValues values;
    // Without a required date the request carries a date only when the user enters one.
    values.adjust_date = needs_date ? date : 0;
    for (;;) {
        CTvPutcall dialog(widget());
        std::string symbol;
        if (dialog.Run(&symbol, &values) != kStatusOk) break;
        if (PutCallLookUp(symbol, values) != 1) break;
    }
    SetLookupActive(true);
}

// Returns 1 to have the caller ask for a symbol again, and 0 to end: after a lot was handed on for
// insertion, or without a configured host, where another symbol would not help.
int CTvViewform::PutCallLookUp(const std::string& symbol, const PutCallValues& values) {
    CInteraction box(widget());
    if (PutCall_Host().empty()) {
        box.Error(
            "The identifier service is not configured: Put/Call Identifiers cannot be "
            "looked up.");
        return 0;
    }
    const std::string path = PutCall_RequestPath(MakeQuery(symbol, values.adjust_date));
    BusyLevel level("Looking up Put/Call Identifier...");
    const PutCallExchange exchange = PutCall_Send(path);
    // The busy text ends before any message box or question opens.
    level.Pop();
    // A failed exchange is told apart first; the HTTP status is looked at only once the exchange
    // itself has worked.
    if (exchange.result != 0) {
        box.Error("Put/Call Identifier look-up failed: %s!", exchange.error.c_str());
        return 1;
    }
    // A 404 means the symbol is unknown, so it gets its own warning and not the general HTTP error
    // below.
    if (exchange.status == 404) {
        box.Warning("Unable to find an Identifier for OCC Option Symbol \"%s\".", symbol.c_str());
        return 1;
    }
    if (exchange.status != 200) {
        box.Error("Put/Call Identifier look-up failed: HTTP %ld!", exchange.status);
        return 1;
    }
    const PutCallAnswer answer = PutCall_ReadAnswer(exchange.body);
    if (!answer.found) {
        box.Error("Unable to find an Identifier for OCC Option Symbol \"%s\".", symbol.c_str());
        return 1;
    }
    const std::string question = PutCall_Question(answer, values.put_call == 1);
    // Any answer but yes goes back to the symbol dialog and leaves the portfolio alone.
    if (!Interaction_IsYes(box.Question("%s", question.c_str()))) return 1;
    // Checked before a row is inserted for it: a refused identifier changes nothing.
    const std::string cusip = Ident_Normalize(answer.cusip.c_str());
    if (Ident_Validate(cusip.c_str()) != kStatusOk) {
        box.Error("%s", Lookup_RefusedText(cusip).c_str());
        return 1;
    }
    InsertPutCallLot(answer.cusip, values.shares);
    return 0;
}

// Inserts a grid row, gives it a new lot with the CUSIP and the share count, and moves on to the
// next cell to fill in. The lot is counted and shown only after the portfolio has accepted it; a
// refused lot is destroyed here.
void CTvViewform::InsertPutCallLot(const std::string& cusip, double shares) {
    Portfolio* portfolio = GetPortfolio();
    CTvGrid* grid = LotGrid();
    if (!portfolio || !grid || grid->InsertRow() != 0) return;
    // The new row's empty edit ends before the lot goes in, so it cannot clear the lot.
    grid->CommitEdit();
    const int row = grid->GetCurrentRow();
    PortLot* lot = nullptr;
    if (Lot_Create(&lot) != kStatusOk) return;
    lot->number = row + 1;
    Str_Copy(lot->identifier, Ident_Normalize(cusip.c_str()), sizeof lot->identifier);
    Port_AddCheckDigit(lot->identifier, 0);
    // Shares are kept as text and rounded to a whole number, so 99.6 is stored as 100.
    Str_Copy(lot->death.shares, Num_ToText(0, Calc_Round(shares, "%.0f")),
             sizeof lot->death.shares);
    if (Port_AddLot(portfolio, lot) != kStatusOk) {
        (void)Lot_Destroy(&lot);
        return;
    }
    grid->Model().Counts().Add(lot->identifier);
    grid->RefreshRow(row, true);
    // A negative column means that nothing follows the shares in this row, so the cursor goes on
    // to the next row's identifier.
    const int next = grid->Model().NextColumn(EstateCol::kShares);
    if (next >= 0) {
        grid->GotoCell(next, row);
        return;
    }
    // The lot with the highest permitted number has no row after it: with a maximum of 500, lot
    // 500 in row 499 keeps the cursor in its own row.
    const bool last = lot->number >= Setting_GetInt("Input", "Portfolio Maximum");
    grid->GotoCell(EstateCol::kIdentifier,
                   last ? row : std::min(row + 1, grid->GetNumberRows() - 1));
}
