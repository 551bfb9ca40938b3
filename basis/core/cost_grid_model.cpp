#include "basis/core/cost_grid_model.h"

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "reports/report_gate.h"

int Grid_NextColumnCost(int col) {
    if (col == CostCol::kShares) return CostCol::kPricingDate;
    // The basis date ends the typed row; the return columns (the accrual the last) run on.
    if (col < 0 || col == CostCol::kPricingDate || col >= CostCol::kReturnAccrual) return -1;
    return col + 1;
}

int Grid_RowSelectLastColumnCost() {
    return CostCol::kBasisValue;
}

CostGridModel::CostGridModel(Portfolio* portfolio)
    : GiftGridModel(portfolio), record_(Qsip_Make()) {}

// ---- profile, check and fill ------------------------------------------------------------------

const GridProfile& CostGridModel::Profile() const {
    // The estate columns (column 4 keeps "Pricing Date") with one status icon; of the lot
    // columns only the basis date, and never the return columns.
    static const GridProfile profile = [](GridProfile cost) {
        cost.lot_columns = {CostCol::kPricingDate};
        cost.return_columns = false;
        return cost;
    }(GridProfile_OneStatus(LotGridModel::Profile()));
    return profile;
}

int CostGridModel::FirstStatusType() const {
    return kReportBasis;
}

StatusCode CostGridModel::ReportDates(int type, DateSerial* date1, DateSerial* date2) {
    // In the mode Pricing Date an empty date becomes the latest basis date and is stored.
    if (type == kReportBasis) ++date_requests_;
    return Report_GetDatesCost(date1, date2, static_cast<ReportType>(type), portfolio());
}

DateSerial CostGridModel::NameRequestDate() {
    return portfolio() ? portfolio()->date : 0;
}

int CostGridModel::DeathStatus(PortLot* lot) {
    if (lot->death.override.manual) return kPriceUser;
    if (!Evaluated(kReportBasis) || !record_) return kPriceNotEvaluated;
    Qsip& record = *record_;
    (void)Qsip_Fetch(&record, portfolio()->securities, lot->identifier, lot->basis_date);
    if (record.sec_type == kSecTypeTextAndShares) return TextStatus(record, true);
    if (record.sec_type == kSecTypeText) return TextStatus(record, false);
    // A cost-basis evaluation brings the close of the basis date, not the last quote.
    if (record.sec_type == 0 || (record.close.currency == 0 && record.currency == 0)) {
        return kPriceNotEvaluated;
    }
    if (record.close.price == 0) return kPriceNotPriced;
    // Only the close's own date counts: no test of the next quote.
    return record.close.date < TradingDayOnOrBefore(record, lot->basis_date) ? kPriceOffTradingDays
                                                                             : kPricePriced;
}

GridRowFill CostGridModel::FillRow(PortLot& lot) {
    GridRowFill fill = GiftGridModel::FillRow(lot);
    fill.texts[CostCol::kPayments].clear();
    fill.texts[CostCol::kBasisValue].clear();
    return fill;
}

int CostGridModel::NextColumn(int col) const {
    return Grid_NextColumnCost(col);
}

int CostGridModel::RowSelectLastColumn() const {
    return Grid_RowSelectLastColumnCost();
}

// ---- typed values -----------------------------------------------------------------------------

GridEditResult CostGridModel::FinishEdit(int col, int row, std::string_view text,
                                         GridPrompt& prompt) {
    if (col == CostCol::kPayments || col == CostCol::kBasisValue) return {};
    return GiftGridModel::FinishEdit(col, row, text, prompt);
}

void CostGridModel::CompleteLot(PortLot* lot) {
    if (!lot->death.shares[0]) Str_Copy(lot->death.shares, "1", sizeof lot->death.shares);
    if (lot->basis_date == 0) lot->basis_date = DefaultBasisDate();
    if (!lot->irs_value[0]) Str_Copy(lot->irs_value, "0", sizeof lot->irs_value);
    if (!lot->irs_accrual[0]) Str_Copy(lot->irs_accrual, "0", sizeof lot->irs_accrual);
}

// ---- the cost-basis line ----------------------------------------------------------------------

std::vector<int> CostGridModel::LineColumns() const {
    using namespace CostCol;
    if (Setting_GetBool("Input", "IRS"))
        return {kIdentifier, kShares, kPricingDate, kReturnValue, kReturnAccrual};
    return {kIdentifier, kShares, kPricingDate};
}

DateSerial CostGridModel::FallbackBasisDate() const {
    return Date_Today() - 1;
}

// ---- paste ------------------------------------------------------------------------------------

bool CostGridModel::IsPasteCharAllowed(int col, char ch, int pos, std::string_view field) const {
    if (col == CostCol::kPayments || col == CostCol::kBasisValue) return false;
    return GiftGridModel::IsPasteCharAllowed(col, ch, pos, field);
}

PortLot* CostGridModel::MakePastedLot(int row) {
    PortLot* lot = MakeLot(row);
    if (lot) lot->basis_date = FallbackBasisDate();
    return lot;
}

GridPasteResult CostGridModel::PasteText(const GridPasteRequest& request, GridPrompt& prompt) {
    // The hidden Payments and Basis Value cells take no single value.
    const bool hidden = request.col == CostCol::kPayments || request.col == CostCol::kBasisValue;
    if (hidden && request.into_field) {
        std::string_view text = request.text;
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
        if (GridPaste_FirstDelimiter(text) == 0) return {};
    }
    return GiftGridModel::PasteText(request, prompt);
}
