// brismel32's lot grid without widgets: the estate grid's model with the Payments, Basis Value
// and Basis Date columns in use, one price status per lot (for the date of gift), the default
// basis date the row fill gives undated lots, and the gift line of Copy and the row paste.
//
// The default basis date lives as long as the grid and its portfolio: 0 when the grid is made
// and after ClearDefaultBasisDate (every new or opened portfolio); set by the row fill and by a
// typed basis date.
#pragma once

#include "foundation/dates.h"
#include "valuation/core/lot_grid_model.h"

#include <string>
#include <string_view>

// The gift grid's columns: the estate grid's, with its lot columns shown and the basis date
// headed "Basis Date".
namespace GiftCol {
using namespace GridCol;
enum : int {
    kPayments = 2,    // the lot's gift accrual choice: Default, Include or Omit
    kBasisValue = 3,  // the lot's gift basis
    kBasisDate = 4,
};
}  // namespace GiftCol

// The gift grid's editing order after Tab or Enter: 0 to 4, then 5 and 6 with Input/"IRS";
// -1 after the last column (column 0 of the next row).
int Grid_NextColumnGift(int col, bool irs);
// The last column of a selected block of whole rows: 5 with Input/"IRS", else 3.
int Grid_RowSelectLastColumnGift(bool irs);

// The payments choice as the grid and the gift line show it: "Default" (0), "Include" (1),
// "Omit" (any other value).
const char* GiftPayments_Text(int choice);
// A pasted payments value by its first character: i/I Include, o/O Omit, else Default.
int GiftPayments_FromPaste(std::string_view value);

// A typed basis date (m/d/y): 0 when Date_Parse cannot read it or when its month or day lies
// outside the calendar ("13/45/2024" would otherwise carry over into another date). A month
// and day without a year ("03/14/____") take the date field's year on today: this year, or
// the last when the day is still to come.
DateSerial GiftGrid_ReadTypedDate(std::string_view text, DateSerial today);
// A pasted basis date: cut at its first blank, read as yyyy-mm-dd, else as m/d/y; 0 when neither
// reads it.
DateSerial GiftGrid_ReadPastedDate(std::string_view text);

// The tool tip of a basis date cell whose typed date could not be read.
inline constexpr const char* kGiftUnreadableDate =
    "The basis date must be a valid date (mm/dd/yyyy); the lot keeps its previous basis date.";

class GiftGridModel : public LotGridModel {
public:
    explicit GiftGridModel(Portfolio* portfolio) : LotGridModel(portfolio) {}

    const GridProfile& Profile() const override;
    // Columns 2 to 4 besides the estate fill; an undated lot gets the default basis date.
    GridRowFill FillRow(PortLot& lot) override;
    int NextColumn(int col) const override;
    int RowSelectLastColumn() const override;
    std::string CellRule(int col, const PortLot& lot) const override;
    void ClearDefaultBasisDate() override;
    void SummarizeLots() override;

    // Payments, basis value and basis date typed; the estate rules for the other columns; a
    // lot with an identifier is then completed (shares, basis, basis date, return texts).
    GridEditResult FinishEdit(int col, int row, std::string_view text, GridPrompt& prompt) override;

    // The gift line: identifier, shares, payments, basis value, basis date, and with
    // Input/"IRS" the return value and accrual.
    std::vector<int> LineColumns() const override;
    std::string LineText(const PortLot& lot, int col) const override;
    void StoreLineText(PortLot* lot, int col, const std::string& text) override;

    bool IsPasteCharAllowed(int col, char ch, int pos, std::string_view field) const override;
    GridPasteResult PasteText(const GridPasteRequest& request, GridPrompt& prompt) override;
    // The Basis Value is a number column too.
    bool PastesNumbers(int col) const override {
        return col == GiftCol::kBasisValue || LotGridModel::PastesNumbers(col);
    }

    // The grid's default basis date (0: unset).
    DateSerial DefaultBasisDate() const { return default_basis_date_; }
    // How often the lot list was walked for the first dated lot.
    int DefaultWalks() const { return walks_; }

protected:
    int FirstStatusType() const override;
    int AlternateStatus(PortLot* lot) override;
    std::string InventoryWarnings(PortLot* lot) override;

    bool ColumnPasteTakes(int col) const override {
        return col >= GiftCol::kShares && col <= GiftCol::kBasisDate;
    }
    std::string PastedValue(int col, const std::string& gathered, bool* limited) const override;
    PortLot* MakePastedLot(int row) override;

    // The basis date of a pasted lot or date that gives none, and of an undated lot's Copy
    // line: the date of gift, or the day before today without one.
    virtual DateSerial FallbackBasisDate() const;
    // A lot with an identifier after an edit: empty texts and an unset basis date filled.
    virtual void CompleteLot(PortLot* lot);

private:
    // The default basis date, found (and kept) when unset: the first dated lot's, the
    // portfolio's date, the last trading day before today.
    DateSerial TakeDefaultBasisDate();
    DateSerial FirstDatedLot();

    DateSerial default_basis_date_ = 0;
    int walks_ = 0;
};
