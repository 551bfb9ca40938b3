/*
 * Runs two modal dialogs: one picks a name from a list that narrows as the user types and returns
 * its code, the other gathers the parts of a put or call and builds its symbol. In both, Run
 * resets the result, edits come in through OnCommand and are filtered or checked again, and OnOK
 * stores the result in members that Run copies out only after IDOK. The OK button is enabled only
 * while there is something to accept, and OnOK tests once more. The layout of the advanced view is
 * measured once and shared by later dialogs.
 */
#include "valuation/tv_lookup.h"

#include "engine/calc.h"
#include "foundation/numtext.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "valuation/core/identifier_lookup.h"
#include "valuation/res/lookup_ids.h"
#include "valuation/tv_find.h"

#include <QRect>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

constexpr int kVkUp = 0x26;
constexpr int kVkDown = 0x28;

constexpr int kTipMaxWidth = 400;

// Indexed by kind_, which Run keeps within 0 to 2.
const char* const kCaptions[] = {"Look Up Currency Identifier", "Look Up Cryptocurrency Identifier",
                                 "Look Up Commodity Identifier"};
// The order counts: OnOK takes index 1 as a call. The null ends the list.
const char* const kTypes[] = {"Put", "Call", nullptr};
// In the order of CheckedField: ticker, expiration, strike, options. The missing array in Check
// follows it too, so a change to one needs the others changed.
const char* const kTips[] = {"A ticker is required.", "A maturity date is required.",
                             "A strike price is required.", "A number of options is required."};

// The placement of the advanced view, taken the first time the dialog shows in this run.
struct AdvancedPlaces {
    QRect dialog;
    QRect check;
    QRect ok;
    QRect cancel;
    QRect adjust;
};
std::optional<AdvancedPlaces>& Places() {
    // Empty until OnInitDialog fills it. ShowAdvanced dereferences it unchecked, so it must not
    // run earlier.
    static std::optional<AdvancedPlaces> places;
    return places;
}

}  // namespace

// ---- the search field

bool CTvLookupSearch::OnKeyDown(int vk) {
    if ((vk != kVkUp && vk != kVkDown) || !list_) return CControlString::OnKeyDown(vk);
    const int count = list_->GetCount();
    if (count > 0) {
        // The arrows move the list's selection while the focus stays in the search field. The
        // clamp stops at the ends: with 5 rows, Down on row 4 stays on 4.
        const int row = list_->GetCurSel() + (vk == kVkUp ? -1 : 1);
        list_->SetCurSel(std::clamp(row, 0, count - 1));
    }
    return true;
}

// ---- CTvLookup

CTvLookup::CTvLookup(QWidget* parent) : CControlDialog(kDlgLookup, parent) {
    TvLookup_RegisterResources();
}

CTvLookup::~CTvLookup() = default;

int CTvLookup::Run(int kind, int* code) {
    // A kind out of range becomes the nearest valid one, such as 5 to 2, because it indexes
    // kCaptions. On a cancel *code is left as it was.
    kind_ = std::clamp(kind, 0, 2);
    chosen_.clear();
    if (DoModal() != plat::res::IDOK) return kStatusUserAbort;
    if (code) *code = Lookup_CodeOf(kind_, chosen_.c_str());
    return kStatusOk;
}

void CTvLookup::DoDataExchange() {
    Bind(search_, kLookupSearch);
    Bind(list_, kLookupList);
    Bind(insert_, plat::res::IDOK);
}

bool CTvLookup::OnInitDialog() {
    SetCaption(kCaptions[kind_]);
    CControlDialog::OnInitDialog();
    search_.InitText(kStringText, "", 32, "");
    search_.SetList(&list_);
    Filter();
    search_.Window().Focus();
    return false;
}

void CTvLookup::Filter() {
    // The rows shown are exactly matches_, in its order, which lets OnOK use the selected row as
    // an index into it. Refill both together.
    matches_ = Lookup_FilterNames(kind_, search_.GetRawText());
    list_.SetRows(matches_, plat::res::IDOK, 0);
    insert_.Window().Enable(!matches_.empty());
}

bool CTvLookup::OnCommand(int id, int code) {
    if (id == kLookupSearch && code == plat::EN_CHANGE) {
        Filter();
        return true;
    }
    return CControlDialog::OnCommand(id, code);
}

void CTvLookup::OnOK() {
    const int row = list_.GetCurSel();
    // Without a valid selection the dialog simply stays open.
    if (row < 0 || row >= static_cast<int>(matches_.size())) return;
    chosen_ = matches_[row];
    EndDialog(plat::res::IDOK);
}

// ---- CTvPutcall

CTvPutcall::CTvPutcall(QWidget* parent) : CControlDialog(kDlgPutcall, parent) {
    TvLookup_RegisterResources();
}

CTvPutcall::~CTvPutcall() = default;

int CTvPutcall::Run(std::string* symbol, PutCallValues* values) {
    // With null values the dialog starts from what values_ already holds. The caller's symbol and
    // values change only after IDOK.
    if (values) values_ = *values;
    symbol_.clear();
    const int code = DoModal();
    // The tips were attached to fields of the dialog just closed, so they are dropped whether it
    // was accepted or cancelled.
    tips_ = {};
    if (code != plat::res::IDOK) return kStatusUserAbort;
    if (symbol) *symbol = symbol_;
    if (values) *values = values_;
    return kStatusOk;
}

void CTvPutcall::DoDataExchange() {
    Bind(ticker_, kPutcallTicker);
    Bind(type_, kPutcallType);
    Bind(expiration_, kPutcallExpiration);
    Bind(strike_, kPutcallStrike);
    Bind(options_, kPutcallOptions);
    Bind(shares_, kPutcallShares);
    Bind(adjust_label_, kPutcallAdjustLabel);
    Bind(adjust_, kPutcallAdjust);
    Bind(advanced_, kPutcallAdvanced);
    Bind(lookup_, plat::res::IDOK);
}

bool CTvPutcall::OnInitDialog() {
    CControlDialog::OnInitDialog();
    const DateSerial earliest = Date_Parse("1951-01-01", kDateIso);
    const DateSerial latest = Date_Parse("2050-12-31", kDateIso);
    ticker_.InitCharSet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                        kStringUpper, values_.ticker.c_str(), 6, "");
    type_.SetItemsAndSelect(kTypes, values_.put_call);
    expiration_.InitDateRange(values_.expiration, earliest, latest);
    strike_.InitReal(values_.strike, 0.001, 99999.999, 9, "0", nullptr);
    const int per = PutCall_SharesPerOption(values_.ticker);
    // The caller counts shares, the field options: at 100 shares per option, 300 shares show as 3.
    // OnOK multiplies back.
    options_.InitReal(values_.shares / per, -99999.9999, 999999.9999, 11, "0", nullptr);
    adjust_.InitDateRange(values_.adjust_date, earliest, latest);
    for (int i = 0; i < 4; ++i) {
        auto tip = std::make_unique<plat::ToolTip>();
        tip->SetMaxTipWidth(kTipMaxWidth);
        tip->AddTool(CheckedField(i).Window(), kTips[i]);
        // Tips start switched off; Check turns on those of the missing fields, so it has to run
        // after this loop.
        tip->Activate(false);
        tips_[i] = std::move(tip);
    }
    Check();
    // Must be measured before ShowAdvanced moves anything, or shifted places would be stored as
    // the original ones.
    if (!Places()) {
        Places() =
            AdvancedPlaces{widget()->geometry(), advanced_.Window().Rect(), lookup_.Window().Rect(),
                           Item(plat::res::IDCANCEL).Rect(), adjust_.Window().Rect()};
    }
    ShowAdvanced();
    ticker_.Window().Focus();
    ticker_.SelectAll();
    return false;
}

CControlString& CTvPutcall::CheckedField(int check) {
    switch (check) {
        case 0:
            return ticker_;
        case 1:
            return expiration_;
        case 2:
            return strike_;
        default:
            return options_;
    }
}

void CTvPutcall::Check() {
    const std::string ticker = ticker_.GetRawText();
    // Zero counts as missing for the date, the strike and the options; a negative number of
    // options passes.
    const bool missing[] = {ticker.empty(), expiration_.GetDate() == 0, strike_.GetReal() == 0,
                            options_.GetReal() == 0};
    for (int i = 0; i < 4; ++i) {
        fails_[i] = missing[i];
        CheckedField(i).SetBackColor(missing[i] ? plat::kMarkerYellow : plat::kDefaultColor);
        if (tips_[i]) tips_[i]->Activate(missing[i]);
        CheckedField(i).Window().Invalidate();
    }
    // The share count needs only the ticker and the options, so it can appear while the date or
    // strike is still missing. At 100 shares per option, 3 options give "300 shares."
    if (!missing[0] && !missing[3]) {
        const double shares = Calc_Multiply(options_.GetReal(), PutCall_SharesPerOption(ticker));
        const std::string count = Num_GroupText(Str_Format("%.0f", shares).c_str());
        shares_.Format("%s share%s.", count.c_str(), shares == 1 ? "" : "s");
    } else {
        shares_.SetText("");
    }
    // OnOK reads this enabled state as the result of the check.
    lookup_.Window().Enable(!missing[0] && !missing[1] && !missing[2] && !missing[3]);
}

void CTvPutcall::ShowAdvanced() {
    const bool show = advanced_.GetCheck() == 1;
    adjust_label_.Window().Show(show);
    adjust_.Window().Show(show);
    const AdvancedPlaces& places = *Places();
    // Hidden, the button row takes the advanced row's place.
    const int lift = show ? 0 : places.check.top() - places.adjust.top();
    // Moves start from the stored places, not the current ones, so repeated switching does not add
    // up. With the check box at top 180 and the date field at 150, hiding gives a lift of 30: the
    // box and both buttons go up by 30 and the dialog gets 30 shorter.
    const auto place = [lift](const plat::Wnd& wnd, const QRect& rect) {
        wnd.Move(rect.translated(0, -lift));
    };
    place(advanced_.Window(), places.check);
    place(lookup_.Window(), places.ok);
    place(Item(plat::res::IDCANCEL), places.cancel);
    QRect dialog = widget()->geometry();
    dialog.setSize(places.dialog.size() - QSize(0, lift));
    // Only the size is taken from the stored geometry, so the window stays where the user has
    // moved it.
    widget()->setFixedSize(dialog.size());
}

bool CTvPutcall::OnCommand(int id, int code) {
    switch (id) {
        case kPutcallTicker:
        case kPutcallExpiration:
        case kPutcallStrike:
        case kPutcallOptions:
            // Other notifications of these four fields are swallowed without a check.
            if (code == plat::EN_CHANGE) Check();
            return true;
        case kPutcallAdvanced:
            if (code == plat::BN_CLICKED) ShowAdvanced();
            return true;
        default:
            return CControlDialog::OnCommand(id, code);
    }
}

void CTvPutcall::OnOK() {
    // Brings the button's state, tested next, up to date with the fields as they stand.
    Check();
    if (!lookup_.Window().IsEnabled()) return;
    // Stored in upper case first, since the share count and the symbol below are both built from
    // values_.ticker.
    values_.ticker = Str_ToUpper(ticker_.GetRawText().c_str());
    values_.put_call = type_.GetCurSel();
    values_.expiration = expiration_.GetDate();
    values_.strike = strike_.GetReal();
    values_.shares = Calc_Multiply(options_.GetReal(), PutCall_SharesPerOption(values_.ticker));
    values_.adjust_date = adjust_.GetDate();
    // The strike goes in as the field's text, not as the number stored above.
    symbol_ = PutCall_Symbol(values_.ticker, values_.expiration, values_.put_call == 1,
                             strike_.GetText());
    EndDialog(plat::res::IDOK);
}
