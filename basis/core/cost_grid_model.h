// quorrin32's lot grid without widgets: the gift grid's model in which the basis date is each
// lot's own pricing date ("Pricing Date", column 4), the only lot column shown; Payments, Basis
// Value and the return columns stay hidden whatever Input/"IRS" says. One price status per lot,
// from the security's close on the lot's basis date, once the portfolio's cost-basis date was
// evaluated. The Copy line and the row paste carry identifier, shares and basis date (with
// Input/"IRS" also the return value and accrual, stored although never shown).
#pragma once

#include "foundation/qsip.h"
#include "gift/core/gift_grid_model.h"

// The cost-basis grid's columns: the gift grid's, with Payments and Basis Value never shown and
// the basis date shown as each lot's pricing date.
namespace CostCol {
using namespace GridCol;
enum : int {
    kPayments = 2,     // hidden
    kBasisValue = 3,   // hidden
    kPricingDate = 4,  // the lot's basis date
};
}  // namespace CostCol

// The cost-basis grid's editing order after Tab or Enter: 0, 1, 4, then the next row (-1);
// every other column goes to the next one, and the last lot column (6) to the next row.
int Grid_NextColumnCost(int col);
// The last column of a selected block of whole rows: always 3.
int Grid_RowSelectLastColumnCost();

class CostGridModel : public GiftGridModel {
public:
    explicit CostGridModel(Portfolio* portfolio);

    const GridProfile& Profile() const override;
    // The gift fill without Payments and Basis Value.
    GridRowFill FillRow(PortLot& lot) override;
    int NextColumn(int col) const override;
    int RowSelectLastColumn() const override;

    // Payments and Basis Value store nothing; the other columns as in the gift grid.
    GridEditResult FinishEdit(int col, int row, std::string_view text, GridPrompt& prompt) override;

    // Identifier, shares, basis date, and with Input/"IRS" the return value and accrual.
    std::vector<int> LineColumns() const override;

    bool IsPasteCharAllowed(int col, char ch, int pos, std::string_view field) const override;
    GridPasteResult PasteText(const GridPasteRequest& request, GridPrompt& prompt) override;
    // The hidden Basis Value takes no number.
    bool PastesNumbers(int col) const override {
        return col != CostCol::kBasisValue && GiftGridModel::PastesNumbers(col);
    }

    // How often the check asked for the cost-basis date (in the mode Pricing Date without a
    // date, each request walks every lot for the latest basis date).
    int DateRequests() const { return date_requests_; }

protected:
    int FirstStatusType() const override;
    StatusCode ReportDates(int type, DateSerial* date1, DateSerial* date2) override;
    DateSerial NameRequestDate() override;
    // The status of the close on the lot's own basis date.
    int DeathStatus(PortLot* lot) override;

    bool ColumnPasteTakes(int col) const override {
        return col == CostCol::kShares || col == CostCol::kPricingDate;
    }
    PortLot* MakePastedLot(int row) override;
    // The day before today: the cost-basis grid has no portfolio date to fall back on.
    DateSerial FallbackBasisDate() const override;
    void CompleteLot(PortLot* lot) override;

private:
    QsipPtr record_;  // reused for every fetch of the check
    int date_requests_ = 0;
};
