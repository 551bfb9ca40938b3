/*
 * Fills, edits, copies and pastes the rows of the gift lot grid by overriding steps of
 * LotGridModel; columns without a rule here go back to that base. Typed text reaches a lot through
 * FinishEdit, Copy and the row paste use LineText and StoreLineText. Undated lots shown in the
 * grid draw on one cached date, default_basis_date_, which the first FillRow in need looks up and
 * a typed date replaces. Copied and pasted lots use FallbackBasisDate, which neither reads nor
 * sets that cache. FillRow stores the date it gives, so showing a row can change the lot.
 */
#include "gift/core/gift_grid_model.h"

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/calendar.h"
#include "foundation/date_entry.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/strings.h"

#include <cctype>
#include <cstdlib>

namespace {

// A date field left in this state counts as empty in FinishEdit, not as an unreadable date.
constexpr const char* kEmptyDateMask = "__/__/____";
// Kept in lower case, because IsPasteCharAllowed lowers the pasted character before comparing.
constexpr const char* const kPaymentWords[] = {"default", "include", "omit"};

// Read anew at each call, so a changed setting takes effect without rebuilding the model.
bool Irs() {
    return Setting_GetBool("Input", "IRS") != 0;
}

// Keeps a list's cursor across a nested walk: it is put back when the guard goes, on every
// path, so a caller walking the same list still sees each item once.
class ListCursorGuard {
public:
    explicit ListCursorGuard(List* list) : list_(list) { (void)List_GetCursor(list, &node_); }
    ~ListCursorGuard() { (void)List_SetCursor(list_, node_); }
    // A copy would put the cursor back a second time, at a moment its maker did not choose.
    ListCursorGuard(const ListCursorGuard&) = delete;
    ListCursorGuard& operator=(const ListCursorGuard&) = delete;

private:
    List* list_;
    ListNode* node_ = nullptr;
};

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// The numbers between the separators of an m/d/y text.
std::vector<int> DatePieces(std::string_view text) {
    // A piece without digits becomes -1, which keeps it apart from a typed 0; other characters are
    // skipped. "03/14/____" gives 3, 14, -1, and an empty text gives a single -1.
    std::vector<int> pieces;
    std::string piece;
    for (char ch : text) {
        if (ch == '/' || ch == '-') {
            pieces.push_back(piece.empty() ? -1 : std::atoi(piece.c_str()));
            piece.clear();
        } else if (IsDigit(ch)) {
            piece += ch;
        }
    }
    // No separator follows the last piece, so it is added here.
    pieces.push_back(piece.empty() ? -1 : std::atoi(piece.c_str()));
    return pieces;
}

}  // namespace

// Without IRS, column 3 leads to 4 and 4 to -1; with IRS the order runs on to 6. A negative column
// also gives -1.
int Grid_NextColumnGift(int col, bool irs) {
    const int last = irs ? int(GiftCol::kReturnAccrual) : int(GiftCol::kBasisDate);
    if (col < 0 || col >= last) return -1;
    return col + 1;
}

// This ends one column before the editing order does.
int Grid_RowSelectLastColumnGift(bool irs) {
    return irs ? int(GiftCol::kReturnValue) : int(GiftCol::kBasisValue);
}

const char* GiftPayments_Text(int choice) {
    if (choice == kGiftAccrualDefault) return "Default";
    if (choice == kGiftAccrualInclude) return "Include";
    return "Omit";
}

int GiftPayments_FromPaste(std::string_view value) {
    // The cast matters because tolower is undefined for a negative char; an empty value falls
    // through to Default.
    const char first = value.empty() ? '\0' : char(std::tolower((unsigned char)value[0]));
    if (first == 'i') return kGiftAccrualInclude;
    if (first == 'o') return kGiftAccrualOmit;
    return kGiftAccrualDefault;
}

DateSerial GiftGrid_ReadTypedDate(std::string_view text, DateSerial today) {
    // The date readers need a zero-ended text, which a string_view does not promise.
    const std::string typed(text);
    const std::vector<int> pieces = DatePieces(text);
    // A month and day without a year take the year as the date field gives it.
    const bool no_year = pieces.size() == 3 && pieces[0] > 0 && pieces[1] > 0 && pieces[2] < 0;
    // Only a text with all three pieces counts as lacking its year: "03/14/____" goes to the date
    // field's reader, while "03/14" has two pieces and goes to Date_Parse.
    const DateSerial date =
        no_year ? DateEntry_ToSerialAt(typed.c_str(), today) : Date_Parse(typed.c_str(), kDateMDY);
    if (date == 0) return 0;
    // Date_Parse carries a day or month beyond its range over; a typed date must name itself.
    const std::vector<int> read = DatePieces(Date_Format(date, kDateMmDdYyyy));
    // This guards the indexing below: a text without separators, such as "03142024", is one piece
    // and is refused even if Date_Parse read it.
    if (pieces.size() < 2 || read.size() < 2) return 0;
    // "02/30/2024" carried over to March 1 reads back as 3 and 1 against the typed 2 and 30, so
    // the result is 0. The year is not compared.
    return pieces[0] == read[0] && pieces[1] == read[1] ? date : 0;
}

DateSerial GiftGrid_ReadPastedDate(std::string_view text) {
    // "2024-03-14 00:00:00" is cut to "2024-03-14"; without a blank, find gives npos and the whole
    // text is kept.
    const std::string value(text.substr(0, text.find(' ')));
    const DateSerial date = Date_Parse(value.c_str(), kDateYyyyMmDdAny);
    return date ? date : Date_Parse(value.c_str(), kDateMDY);
}

// ---- profile, check and fill ------------------------------------------------------------------

const GridProfile& GiftGridModel::Profile() const {
    // The estate columns with the basis date's heading and a status column for one icon.
    static const GridProfile profile = [](GridProfile gift) {
        // The lambda works on its own copy, so the estate profile keeps its heading. It runs once,
        // on the first call, and later calls share the result.
        for (GridColumnSpec& column : gift.columns)
            if (column.col == GiftCol::kBasisDate) column.heading = "Basis Date";
        gift.lot_columns = {GiftCol::kPayments, GiftCol::kBasisValue, GiftCol::kBasisDate};
        gift.return_columns = true;
        return gift;
    }(GridProfile_OneStatus(LotGridModel::Profile()));
    return profile;
}

int GiftGridModel::FirstStatusType() const {
    return kReportGift;
}

int GiftGridModel::AlternateStatus(PortLot*) {
    return kPriceNone;  // one status: the date of gift's
}

std::string GiftGridModel::InventoryWarnings(PortLot*) {
    return {};  // no inventory actions to check
}

void GiftGridModel::SummarizeLots() {
    LotGridModel::SummarizeLots();
    // Set after the base has run, so that whatever it put there is replaced.
    SummaryToChange().alternate = kPriceNone;
}

DateSerial GiftGridModel::FirstDatedLot() {
    ++walks_;
    List* lots = portfolio()->lots;
    // The guard must exist before List_First moves the cursor; its destructor also covers the
    // early return in the loop.
    ListCursorGuard keep(lots);
    PortLot* lot = nullptr;
    // The first dated lot in list order wins, which need not be the earliest date.
    for (int more = List_First(lots, &lot); more == 1; more = List_Next(lots, &lot))
        if (lot->basis_date != 0) return lot->basis_date;
    return 0;
}

DateSerial GiftGridModel::FallbackBasisDate() const {
    DateSerial gift = 0;
    if (portfolio() && Port_ReportDate(portfolio(), kReportGift, &gift) == kStatusOk && gift)
        return gift;
    // This is the calendar day before, so a Monday gives Sunday, unlike the trading day that
    // TakeDefaultBasisDate ends with.
    return Date_Today() - 1;
}

DateSerial GiftGridModel::TakeDefaultBasisDate() {
    // A cached date saves walking the lots again for each undated row. Without a portfolio the
    // result stays 0, and FirstDatedLot, which needs one, is not reached.
    if (default_basis_date_ != 0 || !portfolio()) return default_basis_date_;
    DateSerial date = FirstDatedLot();
    // A failed call resets the date to 0, so the trading day below still gets its turn.
    if (date == 0 && Port_ReportDate(portfolio(), kReportGift, &date) != kStatusOk) date = 0;
    if (date == 0) date = Cal_PrevTradingDay(nullptr, Date_Today());
    default_basis_date_ = date;
    return date;
}

void GiftGridModel::ClearDefaultBasisDate() {
    // The next undated row looks the date up again; lots already given a date keep it.
    default_basis_date_ = 0;
}

GridRowFill GiftGridModel::FillRow(PortLot& lot) {
    GridRowFill fill = LotGridModel::FillRow(lot);
    fill.texts[GiftCol::kPayments] = GiftPayments_Text(lot.gift_accrual);
    fill.texts[GiftCol::kBasisValue] = lot.gift_basis[0] ? lot.gift_basis : "0";
    // The date is stored in the lot before it is formatted below, so from then on the lot counts
    // as dated, for FirstDatedLot as well.
    if (lot.basis_date == 0) lot.basis_date = TakeDefaultBasisDate();
    fill.texts[GiftCol::kBasisDate] = Date_Format(lot.basis_date, kDateMmDdYyyy);
    // The marker follows CellRule, so a cell is marked exactly when it has a rule text to show.
    fill.date_marker = !CellRule(GiftCol::kBasisDate, lot).empty();
    return fill;
}

std::string GiftGridModel::CellRule(int col, const PortLot& lot) const {
    // The mark lives in the lot, so it goes with a lot that is cut or deleted.
    return col == GiftCol::kBasisDate && lot.basis_date_unreadable ? kGiftUnreadableDate : "";
}

int GiftGridModel::NextColumn(int col) const {
    return Grid_NextColumnGift(col, Irs());
}

int GiftGridModel::RowSelectLastColumn() const {
    return Grid_RowSelectLastColumnGift(Irs());
}

// ---- typed values -----------------------------------------------------------------------------

void GiftGridModel::CompleteLot(PortLot* lot) {
    if (!lot->death.shares[0]) Str_Copy(lot->death.shares, "1", sizeof lot->death.shares);
    if (!lot->gift_basis[0]) Str_Copy(lot->gift_basis, "0", sizeof lot->gift_basis);
    // Takes the cached date without looking one up; if that is still 0, the lot stays undated
    // until FillRow reaches it.
    if (lot->basis_date == 0) lot->basis_date = default_basis_date_;
    if (!lot->irs_value[0]) Str_Copy(lot->irs_value, "0", sizeof lot->irs_value);
    if (!lot->irs_accrual[0]) Str_Copy(lot->irs_accrual, "0", sizeof lot->irs_accrual);
}

GridEditResult GiftGridModel::FinishEdit(int col, int row, std::string_view text,
                                         GridPrompt& prompt) {
    if (col < GiftCol::kPayments || col > GiftCol::kBasisDate) {
        GridEditResult result = LotGridModel::FinishEdit(col, row, text, prompt);
        // The lot is looked up only after the base's edit, since a typed identifier may just have
        // made it; a removed lot has nothing to complete.
        if (result.accepted && !result.removed)
            if (PortLot* lot = LotAt(row)) CompleteLot(lot);
        return result;
    }
    GridEditResult result;
    PortLot* lot = LotAt(row);
    if (!lot) return result;  // only an identifier makes a lot
    switch (col) {
        case GiftCol::kPayments:
            // The match is on the exact word, unlike the first letter used for pasted text:
            // "include" typed here gives Default.
            lot->gift_accrual = text == "Include" ? kGiftAccrualInclude
                                : text == "Omit"  ? kGiftAccrualOmit
                                                  : kGiftAccrualDefault;
            break;
        case GiftCol::kBasisValue:
            Str_Copy(lot->gift_basis, std::string(text).c_str(), sizeof lot->gift_basis);
            break;
        default:  // the basis date
            // An empty field skips the reading, so the lot takes the default below rather than
            // keeping its date: with a default of March 14, clearing a lot dated May 5 makes it
            // March 14.
            if (!text.empty() && text != kEmptyDateMask) {
                const DateSerial typed = GiftGrid_ReadTypedDate(text, Date_Today());
                if (typed == 0) {
                    // Neither the default nor the lot's date takes an unreadable text.
                    lot->basis_date_unreadable = true;
                    // Returning here also skips the identifier check and CompleteLot.
                    return result;
                }
                // The typed date becomes the default for undated lots filled later.
                default_basis_date_ = typed;
            }
            lot->basis_date_unreadable = false;
            lot->basis_date = default_basis_date_;
            break;
    }
    if (!lot->identifier[0]) {
        // The lot is destroyed only once the portfolio has let go of it; otherwise the portfolio
        // would hold a dangling pointer.
        if (Port_RemoveLot(portfolio(), lot->number) == kStatusOk) (void)Lot_Destroy(&lot);
        result.removed = true;
        return result;
    }
    CompleteLot(lot);
    return result;
}

// ---- the gift line ----------------------------------------------------------------------------

std::vector<int> GiftGridModel::LineColumns() const {
    using namespace GiftCol;
    if (Irs())
        return {kIdentifier, kShares,      kPayments,     kBasisValue,
                kBasisDate,  kReturnValue, kReturnAccrual};
    return {kIdentifier, kShares, kPayments, kBasisValue, kBasisDate};
}

std::string GiftGridModel::LineText(const PortLot& lot, int col) const {
    switch (col) {
        case GiftCol::kPayments:
            return GiftPayments_Text(lot.gift_accrual);
        case GiftCol::kBasisValue:
            return lot.gift_basis[0] ? lot.gift_basis : "0";
        // Being const, this only shows a fallback date, where FillRow would store one.
        case GiftCol::kBasisDate:
            // The date shown for an undated lot is not stored by Copy.
            return Date_Format(lot.basis_date ? lot.basis_date : FallbackBasisDate(),
                               kDateMmDdYyyy);
        default:
            return LotGridModel::LineText(lot, col);
    }
}

void GiftGridModel::StoreLineText(PortLot* lot, int col, const std::string& text) {
    switch (col) {
        case GiftCol::kPayments:
            lot->gift_accrual = GiftPayments_FromPaste(text);
            break;
        case GiftCol::kBasisValue:
            Str_Copy(lot->gift_basis, text.c_str(), sizeof lot->gift_basis);
            break;
        case GiftCol::kBasisDate: {
            const DateSerial date = GiftGrid_ReadPastedDate(text);
            // An unreadable pasted date is replaced by the fallback, whereas an unreadable typed
            // one leaves the lot's date alone and marks it.
            lot->basis_date = date ? date : FallbackBasisDate();
            // The lot holds a date again: the mark of an earlier unreadable one goes.
            lot->basis_date_unreadable = false;
            break;
        }
        default:
            LotGridModel::StoreLineText(lot, col, text);
            break;
    }
}

// ---- paste ------------------------------------------------------------------------------------

bool GiftGridModel::IsPasteCharAllowed(int col, char ch, int pos, std::string_view field) const {
    // The number columns still take a character at length 10; a date takes one only below 10, the
    // length of mm/dd/yyyy.
    const size_t length = field.size();
    switch (col) {
        case GiftCol::kShares:
        case GiftCol::kBasisValue:
        case GiftCol::kReturnValue:
        case GiftCol::kReturnAccrual:
            return length <= 10 && (IsDigit(ch) || ch == '-' || ch == '.');
        case GiftCol::kPayments: {
            const char lower = char(std::tolower((unsigned char)ch));
            for (const char* word : kPaymentWords) {
                const std::string_view w(word);
                // Each place is checked by itself against all three words, so a mix such as "oef"
                // passes: o from omit, e and f from default. GiftPayments_FromPaste then goes by
                // the o and gives Omit.
                if (pos >= 0 && size_t(pos) < w.size() && w[size_t(pos)] == lower) return true;
            }
            return false;
        }
        case GiftCol::kBasisDate:
            return length < 10 && (IsDigit(ch) || ch == ' ' || ch == '-' || ch == '/');
        default:
            return LotGridModel::IsPasteCharAllowed(col, ch, pos, field);
    }
}

std::string GiftGridModel::PastedValue(int col, const std::string& gathered, bool* limited) const {
    if (col == GiftCol::kPayments || col == GiftCol::kBasisDate) {
        // The caller may pass null for limited; otherwise it is cleared, as no number is cut here.
        if (limited) *limited = false;
        return gathered;  // stored by the line codec: the choice's letter, the date's layouts
    }
    return LotGridModel::PastedValue(col, gathered, limited);
}

PortLot* GiftGridModel::MakePastedLot(int row) {
    PortLot* lot = MakeLot(row);
    if (!lot) return nullptr;
    // A pasted row's lot starts at Default, whatever Calc/"Payment Column" says.
    lot->gift_accrual = kGiftAccrualDefault;
    Str_Copy(lot->gift_basis, "0", sizeof lot->gift_basis);
    // Dating the lot at once keeps FillRow from giving it the cached default.
    lot->basis_date = FallbackBasisDate();
    return lot;
}

GridPasteResult GiftGridModel::PasteText(const GridPasteRequest& given, GridPrompt& prompt) {
    // ReadNumbers works on this copy, so the caller's request stays unchanged; if it fails, an
    // empty result goes back and no lot is touched.
    GridPasteRequest request = given;
    if (!ReadNumbers(&request, prompt)) return {};
    // Taken after ReadNumbers, so that the view shows the request as that call left it.
    std::string_view text = request.text;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    const int col = request.col;
    // A single value into the lot columns: the basis value as a number, the payments word and
    // the date as gathered. The other columns paste as the estate grid does.
    if (!request.into_field || GridPaste_FirstDelimiter(text) != 0 || col < GiftCol::kPayments ||
        col > GiftCol::kBasisDate)
        return LotGridModel::PasteText(request, prompt);
    GridPasteResult result;
    if (col == GiftCol::kPayments) {
        // The Payments cell has no edit field: the word chooses at once, the grid repaints.
        if (PortLot* lot = LotAt(request.row))
            lot->gift_accrual = GiftPayments_FromPaste(GatherField(text, col));
        return result;
    }
    result.single = true;
    // An edit is started only when none is running. The lot is not changed here; the value goes
    // back as the field's text.
    result.start_edit = !request.editing;
    std::string value = GatherField(text, col);
    // An empty value skips the number conversion and stays empty.
    if (col == GiftCol::kBasisValue && !value.empty()) {
        bool limited = false;
        value = GridPaste_Number(value, &limited);
        if (limited) result.limited_rows.push_back(request.row);
    }
    result.field_text = value;
    return result;
}
