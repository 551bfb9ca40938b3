/*
 * Moves one security record into the dialog's controls and, on OK, back out of them, showing the
 * control groups that fit the chosen type. Run keeps the caller's pointer; OnInitDialog fills the
 * controls with ready_ off, so notifications raised meanwhile are dropped, then calls OnTypeChange
 * for the first layout. Later picks and focus changes reach OnCommand, which calls OnTypeChange
 * again on values read from the controls, not from the record. Only WriteBack, called by OnOK,
 * changes the record, so an editable field needs its binding, its fill and its write-back kept in
 * step.
 */
#include "valuation/security_dialog.h"

#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/strings.h"
#include "valuation/lot_dialogs_res.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Both limits print in exactly kRealLength characters: the minus sign of -9999999.99 takes the
// place of one digit of 99999999.99. Widening a limit means raising the length too.
constexpr double kRealMin = -9999999.99;
constexpr double kRealMax = 99999999.99;
constexpr int kRealLength = 11;

// Ties one group of the type rules to the controls that appear and disappear with it.
struct GroupItems {
    SecGroup group;
    std::vector<int> ids;  // labels and fields
};

// The eight control ids of dividend n, counted from 0: six consecutive ones, then currency and
// note. For n = 2 the six are kSecDividend + 12 to + 17. The note ids come from a table, not from
// an offset. DoDataExchange uses the same arithmetic, so change both together.
std::vector<int> DividendRow(int n) {
    std::vector<int> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(kSecDividend + 6 * n + i);
    ids.push_back(kSecDividendCurrency + n);
    ids.push_back(kSecDividendNotes[n]);
    return ids;
}

// Appends the parts in the order given and keeps duplicates.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const std::vector<int>& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The controls of each group; the dividend heads go with the first two dividends.
const std::vector<GroupItems>& Groups() {
    // Built on the first call and kept for later ones. A control that is in no group, such as the
    // name or the source, is never touched by OnTypeChange and stays visible. Keep each id in one
    // group only: with two, the later entry would decide. Factor labels and factor fields both
    // step by 2.
    static const std::vector<GroupItems> groups = {
        {kSecGroupCurrencyCountry,
         {kSecCountryLabel, kSecCountry, kSecCurrencyLabel, kSecCurrency}},
        {kSecGroupValue, {kSecValueLabel, kSecValue}},
        {kSecGroupIncome, Join({{kSecIncomeLabel, kSecIncome, kSecDividendsLabel, kSecHeadExDate,
                                 kSecHeadRecDate, kSecHeadPayDate, kSecHeadIncome,
                                 kSecHeadPrincipal, kSecHeadType, kSecHeadCurrency, kSecHeadNote},
                                DividendRow(0),
                                DividendRow(1)})},
        {kSecGroupDividends, Join({DividendRow(2), DividendRow(3)})},
        {kSecGroupLastQuote,
         {kSecHeadDate, kSecHeadHigh, kSecHeadLow, kSecHeadClose, kSecHeadPriceCurrency,
          kSecLastLabel, kSecLastDate, kSecLastHigh, kSecLastLow, kSecLastKind, kSecClose,
          kSecPriceCurrency, kSecMode}},
        {kSecGroupNextQuote,
         {kSecNextLabel, kSecNextDate, kSecNextHigh, kSecNextLow, kSecNextKind}},
        {kSecGroupDatedMaturity, {kSecDatedLabel, kSecDated, kSecMaturityLabel, kSecMaturity}},
        {kSecGroupFirstCouponStatus,
         {kSecFirstCouponLabel, kSecFirstCoupon, kSecStatusLabel, kSecStatus}},
        {kSecGroupCurrentCouponRate,
         {kSecCurrentCouponLabel, kSecCurrentCoupon, kSecRateLabel, kSecRate}},
        {kSecGroupCallAccrualType,
         {kSecCallLabel, kSecCall, kSecAccrualTypeLabel, kSecAccrualType}},
        {kSecGroupFrequency, {kSecFrequencyLabel, kSecFrequency}},
        {kSecGroupMbsType, {kSecMbsTypeLabel, kSecMbsType}},
        {kSecGroupDelayFactor0, {kSecDelayLabel, kSecDelay, kSecFactorLabel0, kSecFactor0}},
        {kSecGroupFactor1, {kSecFactorLabel0 + 2, kSecFactor0 + 2}},
        {kSecGroupFactor2, {kSecFactorLabel0 + 4, kSecFactor0 + 4}},
        {kSecGroupPaydown, {kSecPaydownLabel, kSecPaydown}},
        {kSecGroupGeneric,
         {kSecGenericDescriptionLabel, kSecGenericDescription, kSecGenericAccrualLabel,
          kSecGenericAccrual}},
        {kSecGroupPutOption, {kSecPutLabel, kSecPut}},
    };
    return groups;
}

}  // namespace

// Runs for every CTvSec constructed, so the registration has to stand being repeated.
CTvSec::CTvSec(QWidget* parent) : CControlDialog(kDlgSec, parent) {
    LotDialogs_RegisterResources();
}

CTvSec::~CTvSec() = default;

// A null record opens nothing and reports the same status as Cancel. The pointer stays in record_
// after the return, but the dialog's methods use it only on behalf of the current run.
int CTvSec::Run(Qsip* record) {
    record_ = record;
    return record_ && DoModal() == plat::res::IDOK ? kStatusOk : kStatusUserAbort;
}

// Ties each member to its control id; the array members rely on the spacing of the ids.
// Descriptions are consecutive, dividends lie 6 apart and factors 2 apart, so factors_[2] is
// kSecFactor0 + 4, the id listed in the kSecGroupFactor2 entry.
void CTvSec::DoDataExchange() {
    Bind(identifier_, kSecIdentifier);
    Bind(cusip_, kSecCusip);
    Bind(date_, kSecDate);
    Bind(mode_, kSecMode);
    Bind(type_, kSecType);
    Bind(name_, kSecName);
    for (int i = 0; i < 3; ++i) Bind(description_[i], kSecDescription1 + i);
    Bind(source_, kSecSource);
    Bind(country_, kSecCountry);
    Bind(currency_, kSecCurrency);
    Bind(income_, kSecIncome);
    Bind(value_, kSecValue);
    Bind(note_, kSecNote);
    Bind(last_date_, kSecLastDate);
    Bind(last_high_, kSecLastHigh);
    Bind(last_low_, kSecLastLow);
    Bind(last_kind_, kSecLastKind);
    Bind(close_, kSecClose);
    Bind(price_currency_, kSecPriceCurrency);
    Bind(next_date_, kSecNextDate);
    Bind(next_high_, kSecNextHigh);
    Bind(next_low_, kSecNextLow);
    Bind(next_kind_, kSecNextKind);
    for (int n = 0; n < 4; ++n) {
        Dividend& d = dividends_[n];
        const int base = kSecDividend + 6 * n;
        Bind(d.ex, base);
        Bind(d.rec, base + 1);
        Bind(d.pay, base + 2);
        Bind(d.income, base + 3);
        Bind(d.principal, base + 4);
        Bind(d.type, base + 5);
        Bind(d.currency, kSecDividendCurrency + n);
        Bind(d.note, kSecDividendNotes[n]);
    }
    Bind(dated_, kSecDated);
    Bind(maturity_, kSecMaturity);
    Bind(call_, kSecCall);
    Bind(first_coupon_, kSecFirstCoupon);
    Bind(current_coupon_, kSecCurrentCoupon);
    Bind(rate_, kSecRate);
    Bind(accrual_type_, kSecAccrualType);
    Bind(frequency_, kSecFrequency);
    Bind(status_, kSecStatus);
    Bind(put_, kSecPut);
    Bind(mbs_type_, kSecMbsType);
    Bind(delay_, kSecDelay);
    for (int i = 0; i < 3; ++i) Bind(factors_[i], kSecFactor0 + 2 * i);
    Bind(generic_description_, kSecGenericDescription);
    Bind(generic_accrual_, kSecGenericAccrual);
    Bind(paydown_, kSecPaydown);
}

// Gives amounts and prices one common range. Rate, delay and factors have narrower ranges of their
// own and call the field's Init methods directly.
void CTvSec::InitReal(CControlString& field, double value) {
    field.InitReal(value, kRealMin, kRealMax, kRealLength, "0", nullptr);
}

bool CTvSec::OnInitDialog() {
    CControlDialog::OnInitDialog();
    // Off while the controls are filled: a change notification would otherwise run OnTypeChange on
    // half-filled fields. Resetting it here also covers a second Run on the same object.
    ready_ = false;
    const Qsip& r = *record_;
    identifier_.SetText(r.identifier);
    const char* cusip = r.cusip[0] ? r.cusip : r.identifier;
    cusip_.SetText(cusip);
    // A CUSIP equal to the identifier would only repeat it, so its label and text are hidden.
    if (std::strcmp(r.cusip, r.identifier) == 0) {
        Item(kSecCusipLabel).Show(false);
        cusip_.Window().Show(false);
    }
    date_.SetText(Date_Format(r.date, kDateMmDdYyyy).c_str());
    (void)type_.SetItemsAndSelect(SecType_GetNameList("[Unknown]"), r.sec_type);
    name_.InitText(kStringText, r.name, kQsipNameMax, "");
    for (int i = 0; i < 3; ++i)
        description_[i].InitText(kStringText, r.description[i], kQsipDescriptionMax, "");
    source_.InitText(kStringText, r.source, kQsipSourceMax, "");
    (void)country_.SetItemsAndSelect(Country_GetNameList("[Unknown]"), r.country);
    (void)currency_.SetItemsAndSelect(Currency_GetNameList("[Unknown]"), r.currency);
    InitReal(income_, r.income);
    InitReal(value_, r.generic_value);
    note_.InitText(kStringText, r.note, kQsipNoteMax, "");

    // The date shown comes from the rules and need not be the stored one. WriteBack stores what
    // the field holds, so OK can change price.last.date without any typing.
    last_date_.InitDate(SecRules_ShownLastDate(r));
    InitReal(last_high_, r.price.last.high);
    InitReal(last_low_, r.price.last.low);
    (void)last_kind_.SetItemsAndSelect(PriceKind_GetNameList(), r.price.last.kind);
    InitReal(close_, r.close.price);
    (void)price_currency_.SetItemsAndSelect(Currency_GetIsoList("---"), r.price.currency);
    // Mode 0 is shown as blank instead of being looked up. The text is display only; WriteBack
    // does not store a mode from it.
    mode_.SetText(r.price.last.mode == 0 ? "" : HiloMode_GetName(r.price.last.mode));
    next_date_.InitDate(r.price.next.date);
    InitReal(next_high_, r.price.next.high);
    InitReal(next_low_, r.price.next.low);
    (void)next_kind_.SetItemsAndSelect(PriceKind_GetNameList(), r.price.next.kind);

    // type_list holds pointers into these strings, so dividend_types_ must not be changed while
    // the list is in use. The closing null marks the end of the list.
    dividend_types_ = SecRules_DividendTypes();
    std::vector<const char*> type_list;
    for (const std::string& t : dividend_types_) type_list.push_back(t.c_str());
    type_list.push_back(nullptr);
    for (int n = 0; n < 4; ++n) {
        Dividend& d = dividends_[n];
        const QsipDividend& q = r.dividends[n];
        d.ex.InitDate(q.ex_date);
        d.rec.InitDate(q.record_date);
        d.pay.InitDate(q.pay_date);
        InitReal(d.income, q.amount);
        InitReal(d.principal, q.principal);
        // A stored type beyond the list is shown as its own entry, so OK keeps it.
        const std::string kind = std::to_string(q.kind);
        // Each row starts from a fresh copy, so an extra type in one dividend does not turn up in
        // the others. The extra entry goes in front of the closing null: with types 0 to 4, a
        // stored 7 becomes the sixth entry, "7".
        std::vector<const char*> own_list = type_list;
        if (q.kind < 0 || q.kind >= static_cast<int>(dividend_types_.size()))
            own_list.insert(own_list.end() - 1, kind.c_str());
        (void)d.type.SetItemsAndFind(own_list.data(), kind.c_str());
        (void)d.currency.SetItemsAndFind(Currency_GetIsoList("---"),
                                         Currency_GetIso(q.currency, "---"));
        d.note.InitText(kStringText, q.note, kQsipNoteMax, "");
    }

    dated_.InitDate(r.issue_date);
    maturity_.InitDate(r.maturity_date);
    call_.InitDate(r.call_date);
    first_coupon_.InitDate(r.first_coupon_date);
    // The control called current coupon carries the record's prev_coupon_date, here and in
    // WriteBack.
    current_coupon_.InitDate(r.prev_coupon_date);
    rate_.InitReal(r.rate, 0, 100, 6, "0", nullptr);
    (void)accrual_type_.SetItemsAndSelect(kSecAccrualTypeNames, r.accrual_type);
    (void)frequency_.SetItemsAndSelect(kSecFrequencyNames, r.frequency);
    (void)status_.SetItemsAndSelect(kSecStatusNames, r.status);
    // Any stored value other than 1 is shown as the 0 choice, and OK then stores the choice shown.
    put_.SetBool(CControlSpin::kKindNoYes, r.put_option == 1 ? 1 : 0);
    (void)mbs_type_.SetItemsAndSelect(kSecMbsTypeNames, r.pool_type);
    delay_.InitInteger(r.delay, 0, 60, 2, "0", nullptr);
    for (int i = 0; i < 3; ++i) factors_[i].InitReal(r.factors[i], 0, 100, 10, "0", nullptr);
    generic_description_.InitText(kStringText, r.generic_accrual_text, kQsipAccrualTextMax, "");
    InitReal(generic_accrual_, r.generic_accrual);
    InitReal(paydown_, r.paydown);

    // The first layout has to come after the whole fill, because TypeFields reads the controls.
    ready_ = true;
    OnTypeChange();
    return true;
}

// Takes the values as they stand on screen, so the layout follows input not yet accepted. The
// record's date is the exception: the dialog shows it as static text, so it comes from record_.
SecTypeFields CTvSec::TypeFields() const {
    SecTypeFields f;
    f.type = type_.GetCurSel();
    f.record_date = record_->date;
    f.maturity_date = maturity_.GetDate();
    f.issue_date = dated_.GetDate();
    f.first_coupon_date = first_coupon_.GetDate();
    f.current_coupon_date = current_coupon_.GetDate();
    f.pool_type = mbs_type_.GetCurSel();
    f.delay = delay_.GetInteger();
    f.frequency = frequency_.GetCurSel();
    f.name = name_.GetRawText();
    return f;
}

// Showing and hiding leaves the contents alone. A value typed under one type is still there after
// switching away and back, and WriteBack stores hidden fields as well.
void CTvSec::OnTypeChange() {
    const SecTypeFields fields = TypeFields();
    const SecGroups shown = SecRules_Groups(fields);
    for (const GroupItems& g : Groups())
        for (int id : g.ids) Item(id).Show(shown[g.group]);
    // For mortgage-backed securities the factor labels depend on the record's date and the chosen
    // frequency, which is one reason a frequency pick leads here. Other types use fixed labels.
    for (int i = 0; i < 3; ++i) {
        const std::string label = fields.type == kSecTypeMortgageBacked
                                      ? SecRules_FactorLabels(record_->date, fields.frequency)[i]
                                      : kSecFactorLabels[i];
        Item(kSecFactorLabel0 + 2 * i).SetText(label);
    }
}

// Copies every editable field into the record, bounded by the size of each text buffer.
// Identifier, CUSIP, date and mode are static texts and are left as they are. The selections that
// OnInitDialog set by index are stored by index.
void CTvSec::WriteBack() {
    Qsip& r = *record_;
    r.sec_type = type_.GetCurSel();
    Str_Copy(r.name, name_.GetRawText().c_str(), sizeof r.name);
    for (int i = 0; i < 3; ++i)
        Str_Copy(r.description[i], description_[i].GetRawText().c_str(), sizeof r.description[i]);
    Str_Copy(r.source, source_.GetRawText().c_str(), sizeof r.source);
    r.country = country_.GetCurSel();
    r.currency = currency_.GetCurSel();
    r.income = income_.GetReal();
    r.generic_value = value_.GetReal();
    Str_Copy(r.note, note_.GetRawText().c_str(), sizeof r.note);

    r.price.last.date = last_date_.GetDate();
    r.price.last.high = last_high_.GetReal();
    r.price.last.low = last_low_.GetReal();
    r.price.last.kind = last_kind_.GetCurSel();
    r.close.price = close_.GetReal();
    r.price.currency = price_currency_.GetCurSel();
    // The dialog has one currency field for the quotes, so the close takes the same currency.
    r.close.currency = r.price.currency;
    r.price.next.date = next_date_.GetDate();
    r.price.next.high = next_high_.GetReal();
    r.price.next.low = next_low_.GetReal();
    r.price.next.kind = next_kind_.GetCurSel();

    for (int n = 0; n < 4; ++n) {
        const Dividend& d = dividends_[n];
        QsipDividend& q = r.dividends[n];
        q.ex_date = d.ex.GetDate();
        q.record_date = d.rec.GetDate();
        q.pay_date = d.pay.GetDate();
        q.amount = d.income.GetReal();
        q.principal = d.principal.GetReal();
        // The type is read from the number at the start of the entry's text, not from its
        // position: the added entry "7" gives 7 again. A text without a leading number would give
        // 0.
        q.kind = std::atoi(d.type.GetSelectedText());
        q.currency = Currency_FromText(d.currency.GetSelectedText());
        Str_Copy(q.note, Str_Trim(d.note.GetRawText().c_str()), sizeof q.note);
    }

    r.issue_date = dated_.GetDate();
    r.maturity_date = maturity_.GetDate();
    r.call_date = call_.GetDate();
    r.first_coupon_date = first_coupon_.GetDate();
    r.prev_coupon_date = current_coupon_.GetDate();
    r.rate = rate_.GetReal();
    r.accrual_type = accrual_type_.GetCurSel();
    r.frequency = frequency_.GetCurSel();
    r.status = status_.GetCurSel();
    r.put_option = put_.GetCurSel();
    r.pool_type = mbs_type_.GetCurSel();
    r.delay = delay_.GetInteger();
    for (int i = 0; i < 3; ++i) r.factors[i] = factors_[i].GetReal();
    Str_Copy(r.generic_accrual_text, generic_description_.GetRawText().c_str(),
             sizeof r.generic_accrual_text);
    r.generic_accrual = generic_accrual_.GetReal();
    r.paydown = paydown_.GetReal();
    // Works on the quotes just stored, so it has to stay after them.
    SecRules_NormaliseQuotes(&r);
}

// Reads the controls before the base class handles OK and ends the dialog.
void CTvSec::OnOK() {
    WriteBack();
    CControlDialog::OnOK();
}

bool CTvSec::OnCommand(int id, int code) {
    // Before the fill is complete, commands are reported as handled and dropped; OK and Cancel
    // still pass, so the dialog can be closed.
    if (!ready_ && id != plat::res::IDOK && id != plat::res::IDCANCEL) return true;
    // These three choices feed the rules behind the layout, so a new selection lays the groups out
    // again at once.
    const bool pick =
        code == plat::CBN_SELCHANGE && (id == kSecType || id == kSecFrequency || id == kSecMbsType);
    // Leaving Delay or Current Coup. stands for their plain command notification.
    const bool leave = code == plat::EN_KILLFOCUS && (id == kSecDelay || id == kSecCurrentCoupon);
    if (pick || leave) {
        OnTypeChange();
        return true;
    }
    return CControlDialog::OnCommand(id, code);
}
