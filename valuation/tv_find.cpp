/*
 * Drives the Find dialog over the lot grid: the controls are bound and filled when the window is
 * created, and each press of Find packs their values into a request for Find_Search. The flag
 * restart_ ties the steps together: a criterion or scope change sets it, and the search receives
 * its address, so it can both read and update it. SetPortfolio has to come before a press can find
 * anything; without a grid the result line just says that nothing was found.
 */
#include "valuation/tv_find.h"

#include "foundation/settings.h"
#include "foundation/strings.h"
#include "valuation/core/find_rules.h"
#include "valuation/res/lookup_ids.h"
#include "valuation/tv_grid.h"

#include <QWidget>

CTvFind::CTvFind(QWidget* parent) : CControlDialog(kDlgFind, parent) {
    TvLookup_RegisterResources();
}

CTvFind::~CTvFind() = default;

bool CTvFind::CreateHidden() {
    return IsWindow() || Create();
}

void CTvFind::Destroy(CTvFind* find) {
    if (!find) return;
    find->DestroyWindow();
    delete find;
}

void CTvFind::SetPortfolio(Portfolio* portfolio, CTvGrid* grid) {
    portfolio_ = portfolio;
    grid_ = grid;
}

void CTvFind::DoDataExchange() {
    Bind(criterion_, kFindCriterionCombo);
    Bind(text_, kFindTextField);
    Bind(scope_, kFindScopeCombo);
    Bind(result_, kFindResultLine);
    Bind(find_, plat::res::IDOK);
}

bool CTvFind::OnInitDialog() {
    const bool result = CControlDialog::OnInitDialog();
    criterion_.SetItemsAndSelect(Find_CriterionNames(), kFindText);
    const char* const* scopes = Profile().scopes;
    // A profile whose scope list starts with a null pointer leaves the scope combo unfilled.
    if (scopes[0]) scope_.SetItemsAndSelect(scopes, kFindScopeBoth);
    text_.InitText(kStringText, "", kFindTextMax, "");
    restart_ = true;
    // Takes the same path as a change by the user, so just the field that suits the starting
    // criterion is visible.
    OnCriterionChange();
    return result;
}

void CTvFind::ShowFind() {
    if (!CreateHidden()) return;
    widget()->show();
    widget()->raise();
    widget()->activateWindow();
    OnCriterionChange();
    text_.SelectAll();
}

const FindProfile& CTvFind::Profile() const {
    return Find_EstateProfile();
}

void CTvFind::OnCriterionChange() {
    const bool text = criterion_.GetCurSel() == kFindText;
    text_.Window().Show(text);
    scope_.Window().Show(!text);
    if (text) text_.Window().Focus();
    ClearResult();
}

void CTvFind::ClearResult() {
    result_.SetText("");
    restart_ = true;
}

bool CTvFind::OnCommand(int id, int code) {
    if ((id == kFindCriterionCombo || id == kFindScopeCombo) && code == plat::CBN_SELCHANGE) {
        OnCriterionChange();
        return true;
    }
    return CControlDialog::OnCommand(id, code);
}

void CTvFind::OnFind() {
    CTvGridForm* form = grid_ ? grid_->Form() : nullptr;
    // Pauses the name look-up while the rows are walked; the call at the end resumes it, and the
    // two must stay paired.
    if (form) form->SetLookupActive(false);
    const std::string text = Str_Trim(text_.GetRawText().c_str());
    text_.SetText(text.c_str());
    text_.SelectAll();
    FindRequest request;
    request.criterion = criterion_.GetCurSel();
    request.scope = scope_.GetCurSel();
    request.one_status = Profile().one_status;
    request.text = text;
    if (request.criterion == kFindText) text_.Window().Focus();
    request.rows = Setting_GetInt("Input", "Portfolio Maximum");
    const int current = grid_ ? grid_->GetCurrentRow() : 0;
    const FindResult found =
        grid_ ? Find_Search(portfolio_, grid_->Model().Counts(), request, current, &restart_)
              : FindResult{-1, "Nothing found..."};
    // Row -1 leaves the grid where it is. It is also the result without a grid, so grid_ is not
    // null here.
    if (found.row >= 0) grid_->GotoCell(EstateCol::kIdentifier, found.row);
    result_.SetText(found.line.c_str());
    if (form) form->SetLookupActive(true);
}
