/*
 * Shows a portfolio's lots as grid rows and turns typing, pastes, clicks and menu commands back
 * into lot changes. The rules sit in the model: the grid asks it for cell texts, edit set-ups and
 * results, and then paints them. Lot number n is on row n - 1. The first Setup or SetupIn builds
 * the window, and EverySetup then swaps portfolios in it. Row commands typically commit the open
 * edit, change the model, repaint and move the current cell, in that order. The flags
 * dialog_showing_, committing_ and detached_ keep focus changes in between from ending or starting
 * edits.
 */
#include "valuation/tv_grid.h"

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/window_settings.h"
#include "framework/clipboard_text.h"
#include "framework/control_dialog.h"
#include "framework/control_string_calculator.h"
#include "framework/dpi.h"
#include "framework/frame.h"
#include "framework/interaction.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fonts.h"
#include "platform/ui/keys.h"
#include "valuation/core/name_lookup.h"
#include "valuation/core/read_aloud.h"
#include "valuation/tv_extract.h"
#include "valuation/tv_grid_cells.h"
#include "valuation/tv_grid_string.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The order matters: OnEditFinish stores a choice's position in the lot, so Default is 0, Include
// 1 and Omit 2.
constexpr const char* kPaymentChoices = "Default\nInclude\nOmit\n";
constexpr int kLookupTimer = 1;
constexpr int kLookupTimerMs = 500;
constexpr int kEditFieldId = 5100;

plat::ColorRef Face() {
    return plat::SysColor(plat::COLOR_BTNFACE);
}

// ApplyFill tests for kKeep before it calls this, so that value does not end up as the default
// colour.
plat::ColorRef ShadeColor(GridShade shade) {
    switch (shade) {
        case GridShade::kFace:
            return Face();
        case GridShade::kWindow:
            return plat::SysColor(plat::COLOR_WINDOW);
        case GridShade::kMarker:
            return plat::kMarkerYellow;
        default:
            return plat::kDefaultColor;
    }
}

// The fixed-pitch font of the cells: the settings' face, size and weight unless "System".
QFont MakeFixedFont() {
    plat::FontSpec spec;
    const char* face = FixedFont_GetName();
    spec.face = face && *face ? face : "Courier New";
    const int points =
        FixedFont_IsSystemSize() || FixedFont_GetSize() <= 0 ? 10 : FixedFont_GetSize();
    // The size goes in as tenths of a point, so the fallback of 10 points is passed as 100.
    spec.height = -plat::PointTenthsToPixels(points * 10, Dpi_Scale(96));
    spec.weight =
        FixedFont_IsSystemWeight() || FixedFont_GetWeight() <= 0 ? 400 : FixedFont_GetWeight();
    spec.fixed_pitch = true;
    return plat::MakeFont(spec);
}

// The dialog font a quarter higher.
QFont MakeHeadingFont() {
    QFont font = Dpi_GetDialogFont();
    // Qt reports a pixel size of -1 for a font that was set in points, so the unit in use is the
    // one scaled. A 16 pixel font becomes 20.
    if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * 5 / 4);
    else
        font.setPointSizeF(font.pointSizeF() * 1.25);
    return font;
}

// The grid's questions, boxes and bells through the message box and the sounds.
class BoxPrompt : public GridPrompt {
public:
    explicit BoxPrompt(QWidget* parent) : parent_(parent) {}
    bool AskSkip(const std::string& text) override {
        CInteraction box(parent_);
        return Interaction_IsYes(box.Run(kInteractionQuestion, nullptr, nullptr, false, "&Skip",
                                         "&Keep", nullptr, plat::kMarkerYellow, plat::kDefaultColor,
                                         text));
    }
    void Box(GridBoxKind kind, const std::string& text) override {
        CInteraction box(parent_);
        const int k = kind == GridBoxKind::kError     ? kInteractionError
                      : kind == GridBoxKind::kWarning ? kInteractionWarning
                                                      : kInteractionInformation;
        box.Run(k, nullptr, nullptr, false, nullptr, nullptr, nullptr, plat::kDefaultColor,
                plat::kDefaultColor, text);
    }
    void Bell(int kind) override { Sound_Beep(kind); }

private:
    QWidget* parent_;
};

}  // namespace

// Static, so one flag serves all grids: while a dialog opened from a cell field is up,
// OnEditFinish refuses to end an edit.
bool CTvGrid::dialog_showing_ = false;

CTvGrid::CTvGrid() {
    string_ = std::make_unique<CTvGridString>(this);
    // Kept as a member that CopySelectedRows tests for null before calling; a result of 0 means
    // that the text was placed.
    clipboard_writer_ = Clipboard_SetText;
    drop_ = std::make_unique<CTvGridDrop>(this);
    status_ = std::make_unique<CTvGridStatus>(this);
    extract_ = std::make_unique<CTvGridExtract>(this);
    auto multi = std::make_unique<CTvGridMulti>(this);
    // The base grid takes ownership in the next statement; this plain pointer stays behind so that
    // OnCellClick can ask for the selection's starting row.
    multi_ = multi.get();
    SetMultiSelect(std::move(multi));
    SetMenu({
        {ID_EDIT_CUT, "Cut\tCtrl+X"},
        {ID_EDIT_COPY, "Copy\tCtrl+C"},
        {ID_EDIT_PASTE, "Paste\tCtrl+V"},
        {ID_SEPARATOR, nullptr},
        {ID_EDIT_CLEAR, "Clear\tDel"},
        {kCmdDeleteRow, "Delete\tCtrl+D"},
        {ID_SEPARATOR, nullptr},
        {kCmdSumSelected, "Sum Selected Shares"},
        {kCmdSumAll, "Sum All Shares"},
    });
}

CTvGrid::~CTvGrid() = default;

// FirstSetup calls this with a null portfolio, so a model must be able to list its columns without
// one; EverySetup supplies the portfolio later.
std::unique_ptr<LotGridModel> CTvGrid::MakeModel(Portfolio* portfolio) {
    return std::make_unique<LotGridModel>(portfolio);
}

int CTvGrid::CharWidth(int chars) const {
    // Leaves room for one more character and one pixel: with 8 pixel characters, 9 characters give
    // 10 * 8 + 1 = 81.
    return QFontMetrics(fixed_font_).horizontalAdvance(QString(chars + 1, QChar(' '))) + 1;
}

void CTvGrid::Setup(Portfolio* portfolio, int rows, CTvGridForm* form, plat::Dialog* dialog,
                    int placeholder_id, plat::Wnd lot_count) {
    form_ = form;
    lot_count_ = lot_count;
    // The form and the count field are replaced on each call, but the window is built once,
    // because FirstSetup sets setup_done_.
    if (!setup_done_) {
        Create(dialog->widget(), placeholder_id);
        dialog->ReplaceItem(placeholder_id, widget());
        FirstSetup();
        // The rows must exist before EverySetup runs, since painting skips lots whose row lies
        // outside the grid.
        SetupRows(rows);
    }
    EverySetup(portfolio);
}

// The variant for a parent widget instead of a dialog. No dialog item is replaced here, so placing
// the new window is left to the caller, as TvGridOnForm::Setup does.
void CTvGrid::SetupIn(Portfolio* portfolio, int rows, CTvGridForm* form, QWidget* parent,
                      plat::Wnd lot_count) {
    form_ = form;
    lot_count_ = lot_count;
    if (!setup_done_) {
        Create(parent, kTvGridPlaceholder);
        FirstSetup();
        SetupRows(rows);
    }
    EverySetup(portfolio);
}

void CTvGrid::FirstSetup() {
    // The model comes first because the column loop below reads its column list; it has no
    // portfolio until EverySetup.
    model_ = MakeModel(nullptr);
    heading_font_ = MakeHeadingFont();
    fixed_font_ = MakeFixedFont();
    widget()->setFont(fixed_font_);
    SetHighlightRow(true);
    SetNumberCols(kGridColumns);
    // The returned type numbers are what the heading and column cells refer to further down, so
    // the cell types are registered before any cell is set up.
    const int drop_type = AddCellType(drop_.get());
    const int status_type = AddCellType(status_.get());
    const int extract_type = AddCellType(extract_.get());
    const int icon = TvGrid_IconSize(Dpi_Scale(100));
    status_->SetIconSize(icon);
    extract_->SetIconSize(icon);
    int natural = 0;
    for (const GridColumnSpec& spec : model_->Columns()) {
        // Row -1 addresses the heading row.
        plat::GridCell* heading = EditCell(spec.col, -1);
        heading->SetText(spec.heading);
        heading->SetFont(heading_font_);
        heading->SetTextColor(plat::SysColor(plat::COLOR_GRAYTEXT));
        heading->SetBackColor(Face());
        heading->SetAlign(plat::kGridAlignLeft | plat::kGridAlignVCenter);
        // A column gives its width either in characters or, when chars is 0, in pixels that are
        // scaled to the screen.
        const int width = spec.chars ? CharWidth(spec.chars) : Dpi_Scale(spec.pixels);
        SetColWidth(spec.col, width);
        if (spec.counted) natural += width;
        // Columns from Payments onwards can be hidden by setting their width to 0. The full width
        // is kept here so that ShowColumns can bring it back.
        if (spec.col >= EstateCol::kPayments) saved_widths_[spec.col] = width;
    }
    EditCell(EstateCol::kStatus, -1)->SetCellType(status_type);
    EditCell(EstateCol::kExtraction, -1)->SetCellType(extract_type);
    // A quarter more than the font height plus one pixel: a 16 pixel font gives 1 + 20 = 21.
    const int row_height = 1 + QFontMetrics(fixed_font_).height() * 5 / 4;
    SetRowHeight(row_height);
    SetHeadingHeight(row_height);
    // Column defaults of the data rows.
    const int fixed_font_columns[] = {EstateCol::kIdentifier,  EstateCol::kShares,
                                      EstateCol::kBasisValue,  EstateCol::kBasisDate,
                                      EstateCol::kReturnValue, EstateCol::kReturnAccrual};
    for (int col : fixed_font_columns) ColumnDefault(col).SetFont(fixed_font_);
    plat::GridCell& pay = ColumnDefault(EstateCol::kPayments);
    pay.SetCellType(drop_type);
    pay.SetLabel(kPaymentChoices);
    pay.SetFont(heading_font_);
    pay.SetSelBackColor(plat::SysColor(plat::COLOR_HIGHLIGHT));
    pay.SetSelTextColor(plat::SysColor(plat::COLOR_HIGHLIGHTTEXT));
    pay.SetOptions(plat::kGridCellTypeButtonCurrentOnly);
    plat::GridCell& name = ColumnDefault(EstateCol::kName);
    name.SetFont(fixed_font_);
    name.SetBackColor(Face());
    name.SetTextColor(plat::SysColor(plat::COLOR_BTNTEXT));
    // The selected colours equal the normal ones, so a name cell looks the same when it is
    // current. ApplyFill keeps the two alike when it shades a name.
    name.SetSelBackColor(Face());
    name.SetSelTextColor(plat::SysColor(plat::COLOR_BTNTEXT));
    ColumnDefault(EstateCol::kStatus).SetCellType(status_type);
    ColumnDefault(EstateCol::kExtraction).SetCellType(extract_type);
    ColumnDefault(EstateCol::kExtraction).SetBorder(plat::kGridBorderLeft);
    plat::GridCell& heads = ColumnDefault(EstateCol::kRowHeading);
    heads.SetFont(heading_font_);
    heads.SetTextColor(plat::SysColor(plat::COLOR_GRAYTEXT));
    heads.SetBackColor(Face());
    // The base width: row heading, identifier, shares, the scroll bar and the window edges.
    auto* area = qobject_cast<QAbstractScrollArea*>(widget());
    // Both frame sides plus one pixel: a frame 1 pixel wide gives 3, which is also the fallback
    // when the widget is not a scroll area.
    const int edges = area ? 2 * area->frameWidth() + 1 : 3;
    base_width_ = GetColWidth(EstateCol::kRowHeading) + GetColWidth(EstateCol::kIdentifier) +
                  GetColWidth(EstateCol::kShares) + ScrollBarWidth() + edges;
    widget()->resize(natural + ScrollBarWidth() + edges, widget()->height());
    StartNameLookup();
    setup_done_ = true;
}

void CTvGrid::StartNameLookup() {
    NameLookup_Start();
    // The portfolio is read from the model at each request, not captured here, so the training
    // mark stays right after EverySetup swaps portfolios.
    model_->SetNameSink([this](const std::string& request) {
        Portfolio* portfolio = model_->portfolio();
        NameLookup_Queue({request, portfolio && portfolio->kind == kPortKindTraining});
    });
    SetTimer(kLookupTimer, kLookupTimerMs);
}

// Refuses several files, an empty path and a disabled feature, in that order, before any
// extraction starts. The place of the drop plays no part: the lots go in at the current row.
void CTvGrid::OnDropFiles(const std::vector<std::string>& paths) {
    if (paths.size() > 1) {
        CInteraction(widget()).Error("Only one file can be dropped onto the grid at a time!");
        return;
    }
    if (paths.empty() || paths[0].empty()) {
        CInteraction(widget()).Error("Something went horribly wrong!");
        return;
    }
    if (Setting_GetBool("AI", "Extract Disabled") || Setting_GetBool("AI", "All Disabled")) {
        CInteraction(widget()).Information("Extract from File is disabled.");
        return;
    }
    TvExtract_LotsFromFile(*this, form_, paths[0]);
}

void CTvGrid::OnTimer(int id) {
    // The model is null until FirstSetup has run, so an earlier tick has nothing to work on.
    if (id != kLookupTimer || !model_) return;
    const NameLookupTick tick = NameLookup_OnTimer(model_->portfolio());
    // When the tick asks for a full refresh, the single rows need no separate fill, as RefreshAll
    // paints them too.
    if (tick.refresh_all) {
        RefreshAll();
        return;
    }
    for (PortLot* lot : tick.rows) FillRow(lot, true);
}

// The order matters. The old edit is dropped before the model changes, so its text cannot land in
// the new portfolio. The columns are chosen once the model knows the portfolio, and the lots are
// checked by UpdateRows before RefreshAll paints what it found.
void CTvGrid::EverySetup(Portfolio* portfolio) {
    DropPendingEdit();
    model_->SetPortfolio(portfolio);
    ShowColumns();
    model_->CountIdentifiers();
    ClearSelections();
    SetTopRow(0);
    UpdateRows();
    RefreshAll();
}

// While detached_ is set, OnEditFinish accepts an ending edit without storing it and OnSetFocus
// opens no new one. The move uses the base grid's GotoCell because this class's own would commit
// and then start editing again.
void CTvGrid::DropPendingEdit() {
    // The portfolio the rows showed is gone (a new, opened or failed one comes in): an edit
    // still pending belonged to it and is dropped, and an open drop list closes. The rows
    // are emptied first: no cell shows an old text once the current cell moves.
    detached_ = true;
    if (IsEditing()) EndEdit(true);
    drop_->CloseList();
    ClearAllRows();
    plat::GridCtrl::GotoCell(EstateCol::kIdentifier, 0);
    detached_ = false;
}

// Recomputes the widget's width from the fixed part plus the optional columns on show; a hidden
// one gets width 0 and adds nothing. The form then lays itself out again around the new width.
void CTvGrid::ShowColumns() {
    int width = base_width_;
    for (int col = EstateCol::kPayments; col < kGridColumns; ++col) {
        const int shown = model_->ColumnShown(col) ? saved_widths_[col] : 0;
        SetColWidth(col, shown);
        width += shown;
    }
    widget()->resize(width, widget()->height());
    if (form_) form_->LayOutForGrid();
}

// The count is clamped by the model before use, so the number of rows may differ from the one
// asked for. Headings count from 1 as lots do: row 0 shows 1.
void CTvGrid::SetupRows(int count) {
    count = LotGridModel::ClampRows(count);
    SetNumberRows(count);
    char text[16];
    for (int row = 0; row < count; ++row) {
        std::snprintf(text, sizeof text, "%d", row + 1);
        SetCellText(EstateCol::kRowHeading, row, text);
    }
}

// ---- painting -------------------------------------------------------------------------------

void CTvGrid::ApplyFill(int row, const GridRowFill& fill, const PortLot& lot) {
    // The fill's texts are indexed by column number, so this loop relies on the columns from
    // Identifier to Name being consecutive.
    for (int col = EstateCol::kIdentifier; col <= EstateCol::kName; ++col)
        SetCellText(col, row, fill.texts[col]);
    // The icon cells carry their states as text: painting needs no lot look-up.
    SetCellText(EstateCol::kStatus, row,
                TvGrid_StatusText(lot.price_status_death, lot.price_status_alternate));
    // A basis date cell whose typed date broke its rule.
    SetCellBackColor(EstateCol::kBasisDate, row,
                     fill.date_marker ? plat::kMarkerYellow : plat::SysColor(plat::COLOR_WINDOW));
    SetCellText(EstateCol::kExtraction, row, std::to_string(lot.extraction));
    // With kKeep the name cell retains the colours it already has.
    if (fill.name_shade != GridShade::kKeep) {
        plat::GridCell* name = EditCell(EstateCol::kName, row);
        name->SetBackColor(ShadeColor(fill.name_shade));
        name->SetSelBackColor(ShadeColor(fill.name_shade));
    }
    // The yellow is more than decoration: GetHintText reads the colour of this cell and of the
    // identifier cell back to decide whether the row has a warning to show.
    SetCellBackColor(EstateCol::kRowHeading, row,
                     fill.heading_marker ? plat::kMarkerYellow : Face());
    SetCellBackColor(
        EstateCol::kIdentifier, row,
        fill.identifier_marker ? plat::kMarkerYellow : plat::SysColor(plat::COLOR_WINDOW));
}

void CTvGrid::BlankRow(int row) {
    // Starts at the identifier, so the row number in the heading survives; just its marker colour
    // is reset below.
    for (int col = EstateCol::kIdentifier; col < kGridColumns; ++col) ClearCell(col, row);
    SetCellBackColor(EstateCol::kRowHeading, row, Face());
}

void CTvGrid::ColorHeadings() {
    // Uses the model's current summary without recomputing it, which is why FillRow and RefreshRow
    // call SummarizeLots first.
    const GridSummary& s = model_->Summary();
    EditCell(EstateCol::kRowHeading, -1)->SetBackColor(s.warnings ? plat::kMarkerYellow : Face());
    EditCell(EstateCol::kIdentifier, -1)->SetBackColor(s.duplicates ? plat::kMarkerYellow : Face());
    EditCell(EstateCol::kName, -1)->SetBackColor(s.unknown ? plat::kMarkerYellow : Face());
    if (form_) form_->MarkAdjustInventories(s.warnings);
}

void CTvGrid::FillRow(PortLot* lot, bool repaint) {
    if (!lot) return;
    // Lot 12 belongs on row 11. A lot numbered outside the grid is skipped without a message.
    const int row = lot->number - 1;
    if (row < 0 || row >= GetNumberRows()) return;
    ApplyFill(row, model_->FillRow(*lot), *lot);
    // Without repaint just the row's cells change; the summary, heading colours and screen are
    // left to the caller.
    if (!repaint) return;
    model_->SummarizeLots();
    ColorHeadings();
    RedrawAll();
}

// A row that has lost its lot is blanked here, which FillRow cannot do because it needs a lot to
// find the row.
void CTvGrid::RefreshRow(int row, bool repaint) {
    if (PortLot* lot = model_->LotAt(row)) {
        FillRow(lot, repaint);
        return;
    }
    BlankRow(row);
    if (!repaint) return;
    model_->SummarizeLots();
    ColorHeadings();
    RedrawAll();
}

void CTvGrid::RefreshAll() {
    Portfolio* p = portfolio();
    // Drawing is off while the rows are emptied and refilled, so the half-filled state is not
    // shown.
    SetRedraw(false);
    ClearAllRows();
    for (int row = 0; row < GetNumberRows(); ++row)
        SetCellBackColor(EstateCol::kRowHeading, row, Face());
    if (p) {
        (void)Port_SortByNumber(p);
        // Paints the lots as they stand, without checking them again; RecheckAndRepaint is the
        // call that does both. Rows without a lot stay empty from the clearing above.
        for (PortLot* lot : List_Items<PortLot>(p->lots)) {
            const int row = lot->number - 1;
            if (row >= 0 && row < GetNumberRows()) ApplyFill(row, model_->FillRow(*lot), *lot);
        }
    }
    ColorHeadings();
    SetRedraw(true);
    ShowLotCount();
}

void CTvGrid::ShowLotCount() {
    if (!lot_count_.IsWindow() || !portfolio()) return;
    // A negative count from the list is shown as 0.
    lot_count_.SetText(std::to_string(std::max(List_Count(portfolio()->lots), 0)));
    // A Training Mode form's tiled background shows through the field: repaint behind it.
    if (form_ && form_->IsTrainingPortfolio() && lot_count_.widget()->parentWidget())
        lot_count_.widget()->parentWidget()->update(lot_count_.Rect());
}

void CTvGrid::RecheckAndRepaint() {
    // The check comes first because painting shows its warnings and markers.
    UpdateRows();
    RefreshAll();
}

// ---- current cell ---------------------------------------------------------------------------

bool CTvGrid::CommitEdit() {
    if (!IsEditing()) return true;
    // The grid takes the focus back from the field: no new edit starts meanwhile.
    committing_ = true;
    // False means that the text was refused and the field is still open, so a caller that wants to
    // move must stay, as GotoCell does.
    const bool stored = EndEdit(false);
    committing_ = false;
    return stored;
}

// Moves to a cell and opens its field. A negative col or row keeps the current one. The commit
// comes first because it can refuse the move, and because storing an identifier can set
// to_shares_row_, which then overrides the requested target once.
void CTvGrid::GotoCell(int col, int row, bool skip_empty, bool read, char first_key) {
    if (!CommitEdit()) return;
    if (to_shares_row_ >= 0) {
        // A user-reserved CUSIP was just entered: its shares come next.
        row = to_shares_row_;
        col = EstateCol::kShares;
        to_shares_row_ = -1;
    }
    if (col < 0) col = GetCurrentCol();
    if (row < 0) row = GetCurrentRow();
    if (!model_->LotAt(row)) {
        // An empty row: the next row with skip_empty (the same one at the end), column 0.
        if (skip_empty) row = std::min(row + 1, GetNumberRows() - 1);
        col = EstateCol::kIdentifier;
    }
    // Must precede ReadRow, which needs the decision, and it also records the row's lot as the
    // last one visited.
    const bool armed = ArmReading(col, row, read);
    plat::GridCtrl::GotoCell(col, row);
    // OnCanMove clears this flag, so it is set after the base move.
    cell_active_ = true;
    if (col != EstateCol::kPayments && col != EstateCol::kName && col != EstateCol::kStatus &&
        col != EstateCol::kExtraction)
        StartEdit(col, row, first_key);
    ReadRow(armed, col, row);
}

// Decides whether arriving at a row should read it aloud. Unless forced, the lot must differ from
// the last one, and a move outside the identifier column counts just when read_lot_ is no longer
// 0. From lot 3, going to the shares of lot 4 arms the reading, while moving within lot 3 does
// not.
bool CTvGrid::ArmReading(int col, int row, bool force) {
    const PortLot* lot = model_->LotAt(row);
    if (!lot) return false;  // an empty row is never read
    const bool armed =
        force || (lot->number != read_lot_ && (col == EstateCol::kIdentifier || read_lot_ != 0));
    // Recorded even when nothing is armed, so a first visit in the shares column makes the next
    // lot in that column readable.
    read_lot_ = lot->number;
    return armed;
}

void CTvGrid::ReadRow(bool armed, int col, int row) {
    // Done on each move, armed or not, so speech about the row just left does not run on.
    speech_.Purge();
    if (!armed || !ReadAloud_Enabled()) return;
    const std::string text = ReadAloud_TextBySettings(GetCellText(EstateCol::kIdentifier, row),
                                                      GetCellText(EstateCol::kShares, row), col);
    if (text.empty()) return;
    last_read_ = text;
    ++reads_;
    speech_.Speak(text, ReadAloud_Rate());
}

// Puts the user back in a cell after a dialog took the focus. If the field is still open there,
// its text is untouched and just the selection and focus are restored; otherwise the edit
// elsewhere is committed first, and a refused commit ends the attempt.
void CTvGrid::ReenterCell(int col, int row, int sel_start, int sel_end) {
    if (!IsEditing() || GetCurrentCol() != col || GetCurrentRow() != row) {
        if (IsEditing() && !CommitEdit()) return;
        // The base move avoids the jump to the shares and the reading aloud that this class's
        // GotoCell would add.
        plat::GridCtrl::GotoCell(col, row);
        StartEdit(col, row);
    }
    if (!IsEditing()) return;
    // A negative start places the caret behind the last character instead of selecting anything.
    if (sel_start < 0) {
        const int end = int(string_->GetRawText().size());
        string_->SetSel(end, end);
    } else {
        string_->SetSel(sel_start, sel_end);
    }
    string_->widget()->setFocus(Qt::OtherFocusReason);
}

void CTvGrid::ShowTickerMessage() {
    // The cell is noted before the box runs, so the return goes to the cell the message was about.
    const int col = GetCurrentCol();
    const int row = GetCurrentRow();
    // A second message is not stacked on one already showing. The flag also makes OnEditFinish
    // keep the field open when the box takes the focus.
    if (!dialog_showing_) {
        dialog_showing_ = true;
        CInteraction box(widget());
        box.Information("%s", GridEdit_TickerMessage().c_str());
        dialog_showing_ = false;
    }
    ReenterCell(col, row);
}

void CTvGrid::RunCalculator(char key) {
    const int col = GetCurrentCol();
    const int row = GetCurrentRow();
    // The selection is saved so that a cancelled calculation gives it back exactly.
    const auto [start, end] = string_->GetSel();
    std::string result;
    CControlStringCalculator calculator(widget());
    // The field stays open under the calculator: a cancelled one changes nothing.
    dialog_showing_ = true;
    const int status =
        calculator.Run(string_->Kind(), string_->GetRawText(), key, kGridNumberLength, &result);
    dialog_showing_ = false;
    // The result goes straight into the lot through the model. Only when that succeeds are the
    // field and the row updated; a cancel or a refused value ends in the last line with the old
    // text and selection.
    if (status == 0 && model_->StoreCalculated(col, row, result)) {
        if (IsEditing() && GetCurrentCol() == col && GetCurrentRow() == row)
            string_->SetText(result.c_str());  // what the field commits is the result
        FillRow(model_->LotAt(row), true);
        ReenterCell(col, row);
        return;
    }
    ReenterCell(col, row, start, end);
}

bool CTvGrid::OnEditStart(int col, int row, plat::MaskedEditCtl** edit) {
    const GridEditSetup setup = model_->EditSetup(col, row);
    // No set-up for this cell means no field; returning false tells the base grid so.
    if (setup.kind == GridEditSetup::kNone) return false;
    // One edit control serves all cells: it is created hidden at the first edit and set up anew
    // for each cell after that.
    if (!string_->IsWindow()) {
        // The program's own edit control, which keeps the length limit each set-up gives it.
        auto* area = qobject_cast<QAbstractScrollArea*>(widget());
        using namespace plat::res;
        const ItemTemplate item{Kind::EditText, kEditFieldId, "", 0, 0, 0, 0,
                                ES_AUTOHSCROLL, ITEM_HIDDEN};
        string_->Attach(plat::CreateControlWidget(area ? area->viewport() : widget(), item, {}),
                        nullptr);
        string_->widget()->setObjectName("CTvGridString");
        string_->widget()->setFont(fixed_font_);
        // Text dropped on the cell goes to the grid (dropped files), never past the field's
        // typing rules.
        string_->widget()->setAcceptDrops(false);
    }
    switch (setup.kind) {
        case GridEditSetup::kText:
            // Typed text is held in upper case, so identifiers need no conversion later.
            string_->InitText(kStringText | kStringUpper, setup.text.c_str(), setup.max_length,
                              setup.default_text.c_str());
            break;
        case GridEditSetup::kReal:
            // An empty text becomes 0 here, as strtod returns 0 when it finds no number.
            string_->InitReal(std::strtod(setup.text.c_str(), nullptr), kGridNumberMin,
                              kGridNumberMax, setup.max_length, setup.default_text.c_str(),
                              nullptr);
            break;
        default:
            string_->InitDate(setup.date);
            break;
    }
    *edit = string_.get();
    return true;
}

bool CTvGrid::OnEditKey(int vk, int modifiers) {
    return string_->OnKeyDown(vk, modifiers);
}

void CTvGrid::GetCurrentCell(int* col, int* row) const {
    *col = GetCurrentCol();
    *row = GetCurrentRow();
}

bool CTvGrid::OnCanMove(int, int, int, int) {
    // The move is allowed in any case; the cell counts as inactive until GotoCell has finished it.
    cell_active_ = false;
    return true;
}

// ---- row commands ---------------------------------------------------------------------------

int CTvGrid::InsertRow() {
    CommitEdit();
    const int row = GetCurrentRow();
    // The model gets the row counted from 0 and calls back with a lot number when a lot stands in
    // the way; the answer decides whether that lot may go. A nonzero result skips the repaint and
    // just reopens the current cell.
    const int result = model_->InsertRow(row, GetNumberRows(), [&](int number) {
        CInteraction box(widget());
        return Interaction_IsYes(box.Question(
            "Lot %d is in use.  Do you want to delete it in order to insert a new one?", number));
    });
    if (result != 0) {
        GotoCell(-1, -1);
        return result;
    }
    RefreshAll();
    GotoCell(EstateCol::kIdentifier, row, false, true);
    return 0;
}

std::vector<int> CTvGrid::SelectedRowList() const {
    std::vector<int> rows;
    // Spans include both ends: blocks 2 to 3 and 7 to 7 give 2, 3, 7. The list is empty when no
    // row is selected.
    for (const plat::GridRowSpan& span : GetSelectedRowBlocks())
        for (int row = span.first; row <= span.last; ++row) rows.push_back(row);
    return rows;
}

void CTvGrid::RemoveSelectedRows() {
    CommitEdit();
    std::vector<int> rows = SelectedRowList();
    // With nothing selected the current row is removed, unlike DeleteSelectedRows, which then does
    // nothing. It also means that rows.front() below has an element to return.
    if (rows.empty()) rows.push_back(GetCurrentRow());
    model_->RemoveRows(rows);
    ClearSelections();
    RecheckAndRepaint();
    GotoCell(EstateCol::kIdentifier, rows.front(), false, true);
}

void CTvGrid::DeleteSelectedRows() {
    const std::vector<int> rows = SelectedRowList();
    if (rows.empty()) return;
    CommitEdit();  // an edit left open would write its text back into a cleared row
    // The look-up is paused while the lots are cleared and resumed straight after, before the
    // repaint.
    if (form_) form_->SetLookupActive(false);
    model_->ClearRows(rows);
    if (form_) form_->SetLookupActive(true);
    ClearSelections();
    RecheckAndRepaint();
    GotoCell(EstateCol::kIdentifier, rows.front());
}

void CTvGrid::MoveRowUp() {
    const int row = GetCurrentRow();
    if (row <= 0) return;
    CommitEdit();
    // When the model declines the move, nothing has changed and the repaint is skipped, though the
    // edit has been committed by then.
    if (!model_->MoveRowUp(row)) return;
    RefreshAll();
    // The current cell follows the moved lot: from row 5 it goes to row 4 in the same column.
    GotoCell(GetCurrentCol(), row - 1);
}

void CTvGrid::MoveRowDown() {
    const int row = GetCurrentRow();
    // The last row has nothing below it to change places with.
    if (row >= GetNumberRows() - 1) return;
    CommitEdit();
    if (!model_->MoveRowDown(row, GetNumberRows())) return;
    RefreshAll();
    GotoCell(GetCurrentCol(), row + 1);
}

void CTvGrid::SumShares(bool all) {
    GridShareSum sum;
    if (all) {
        sum = model_->SumAllShares();
    } else {
        std::vector<int> rows = SelectedRowList();
        // Without a selection the sum covers just the current row.
        if (rows.empty()) rows.push_back(GetCurrentRow());
        sum = model_->SumShares(rows);
    }
    CInteraction box(widget());
    box.Information("%s", GridSumMessage(sum, all).c_str());
}

// ---- events ---------------------------------------------------------------------------------

void CTvGrid::OnCellClick(int col, int row, bool down) {
    // A click on the headings arrives as a negative row and counts as the first row.
    row = std::clamp(row, 0, GetNumberRows() - 1);
    const bool shift = ShiftHeld();
    const bool ctrl = CtrlHeld();
    const int anchor = multi_->StartRow();
    if (down) {
        const auto& blocks = MultiSelect().Blocks();
        // A plain press on the row where a block of several rows began drops that block and starts
        // a new one, so the user can begin again without clicking elsewhere first. Other presses
        // are left for the release to handle.
        if (!shift && anchor == GetCurrentRow() && !blocks.empty() &&
            blocks.back().row1 != blocks.back().row2) {
            ClearSelections();
            multi_->AddBlock(col, row);
        }
        return;
    }
    // The name column and those to its right are not click targets here; such a click leads to the
    // row's identifier.
    col = col < EstateCol::kName ? col : EstateCol::kIdentifier;
    if (anchor >= 0 && anchor != GetCurrentRow()) {
        // A drag: the current row is the one under the pointer.
        plat::GridCtrl::GotoCell(col, row);
    } else if (!shift && !ctrl) {
        // A plain click ends the selection and opens the cell for editing through this class's
        // GotoCell.
        ClearSelections();
        RecheckAndRepaint();
        GotoCell(col, row);
    }
    if (row != GetCurrentRow() && shift) {
        // Extends from the current row to the clicked one: 4 and 9 select rows 4 to 9. The start
        // is saved before the selection is cleared and the rows repainted.
        const int from = GetCurrentRow();
        ClearSelections();
        RecheckAndRepaint();
        SelectRange(EstateCol::kIdentifier, from, model_->RowSelectLastColumn(), row);
    }
}

bool CTvGrid::OnKey(int vk) {
    const bool shift = ShiftHeld();
    const bool ctrl = CtrlHeld();
    // The model maps the key and its modifiers to an action, and this method carries it out. True
    // means the key is used up; false hands it on to the base grid.
    const GridKeyResult key = LotGridModel::KeyRule(vk, shift, ctrl);
    const int row = GetCurrentRow();
    int first = 0;
    int last = 0;
    const bool selected = GetSelectedRows(&first, &last) == 0;
    switch (key.action) {
        case GridKeyAction::kKit:
            return false;
        case GridKeyAction::kNothing:
            return true;
        case GridKeyAction::kFocusPrevious:
            if (form_) form_->FocusPreviousControl();
            return true;
        case GridKeyAction::kSelectToTop:
            SelectRange(EstateCol::kIdentifier, row, model_->RowSelectLastColumn(), 0);
            return true;
        case GridKeyAction::kSelectToLast:
            // The highest lot number is one more than its row, hence the - 1. If it is 0, the
            // clamp turns -1 into row 0.
            SelectRange(EstateCol::kIdentifier, row, model_->RowSelectLastColumn(),
                        std::clamp(model_->HighestNumber() - 1, 0, GetNumberRows() - 1));
            return true;
        case GridKeyAction::kHome:
            GotoCell(EstateCol::kIdentifier, 0);
            return true;
        case GridKeyAction::kEnd:
            // No - 1 here: with highest lot number 12 on row 11, End goes to row 12, the first
            // free one, or to the last row when the grid is full.
            GotoCell(EstateCol::kIdentifier,
                     std::min(model_->HighestNumber(), GetNumberRows() - 1));
            return true;
        case GridKeyAction::kColumnZero:
            GotoCell(EstateCol::kIdentifier, row);
            return true;
        case GridKeyAction::kBlockUp:
            // Without selected rows there is no block to leave, so the base grid handles the arrow
            // key.
            if (!selected) return false;
            ClearSelections();
            // The arrow leaves the whole block: from rows 5 to 8, up goes to row 4 and the case
            // below goes to row 9.
            GotoCell(EstateCol::kIdentifier, std::max(first - 1, 0));
            return true;
        case GridKeyAction::kBlockDown:
            if (!selected) return false;
            ClearSelections();
            GotoCell(EstateCol::kIdentifier, std::min(last + 1, GetNumberRows() - 1));
            return true;
        case GridKeyAction::kClear:
            DeleteSelectedRows();
            return true;
        case GridKeyAction::kEdit:
            StartTypedEdit(key.first);
            return true;
    }
    return true;
}

void CTvGrid::OnCharDown(char ch) {
    // Shifted digits that keyboards deliver as their characters: the identifier prefixes.
    if (ch == '!' || ch == '#' || ch == '$') StartTypedEdit(ch);
}

void CTvGrid::StartTypedEdit(char first_key) {
    // A key edits only the cell it is typed on (an empty row's is its identifier): never
    // another column of the row from a drop list, icon or name cell.
    const int col = GetCurrentCol();
    const int row = GetCurrentRow();
    // An empty row passes this test whatever its column, because GotoCell sends it to the
    // identifier anyway.
    if (model_->LotAt(row) && model_->EditSetup(col, row).kind == GridEditSetup::kNone) return;
    GotoCell(col, row, false, false, first_key);
}

void CTvGrid::OnCellTypeNotify(int col, int row, int msg, std::string_view text) {
    // A pick from the drop list has no typed edit behind it, so it is stored by calling the edit's
    // end directly.
    if (msg == plat::kGridNotifyDropSelected) OnEditFinish(col, row, nullptr, text, false, 0);
}

bool CTvGrid::OnEditFinish(int col, int row, plat::MaskedEditCtl*, std::string_view text,
                           bool cancel, int) {
    // Returning true lets the field close, and nothing is stored.
    if (cancel || detached_) return true;
    // The Payments choice; typed cells are stored by the cell editing.
    if (col == EstateCol::kPayments) {
        PortLot* lot = model_->LotAt(row);
        if (!lot) return true;
        int choice = 0;
        for (const std::string& item : plat::GridDropList::Choices(kPaymentChoices)) {
            // A text that matches none of the choices leaves the lot's value as it was. "Omit" is
            // the third entry and stores 2.
            if (item == text) lot->gift_accrual = choice;
            ++choice;
        }
        RefreshRow(row, true);
        return true;
    }
    // A focus change while a dialog of the field shows ends nothing: the field stays open.
    if (dialog_showing_) return false;
    BoxPrompt prompt(widget());
    // Finishing an identifier can bring up questions, and the focus they take would end this same
    // edit a second time. With the flag set, that nested call is turned away above.
    dialog_showing_ = col == EstateCol::kIdentifier;
    const GridEditResult result = model_->FinishEdit(col, row, text, prompt);
    dialog_showing_ = false;
    if (!result.accepted) {
        // The refused text leaves the field, which stays on the cell: an empty row's field is
        // empty again, a lot's shows the identifier the lot keeps.
        if (IsEditing()) {
            const PortLot* lot = model_->LotAt(row);
            string_->SetText(lot ? lot->identifier : "");
            const int end = int(string_->GetRawText().size());
            string_->SetSel(end, end);
        }
        return false;
    }
    // Only noted here; the next GotoCell takes the request and clears it.
    if (result.to_shares) to_shares_row_ = row;
    // Some edits affect other rows as well, and then everything is checked again. Otherwise just
    // this row is redone, and the lot count is updated separately because RefreshRow does not do
    // it.
    if (result.recheck_all) {
        RecheckAndRepaint();
    } else {
        UpdateLotRow(row);
        RefreshRow(row, true);
        ShowLotCount();
    }
    return true;
}

// ---- clipboard ------------------------------------------------------------------------------

void CTvGrid::PasteText(bool into_field, int col, int row, const char* text, int extraction) {
    GridPasteRequest request;
    // A text passed in takes the place of the clipboard, so the same insertion serves callers that
    // have their own rows.
    if (text) {
        request.text = text;
    } else {
        std::optional<std::string> clip = plat::GetClipboardText();
        // Leaves before the look-up is paused, so there is nothing to resume; each return after
        // the pause below has to resume it.
        if (!clip) return;
        request.text = std::move(*clip);
    }
    request.into_field = into_field;
    request.col = col;
    request.row = row;
    request.extraction = extraction;
    request.row_count = GetNumberRows();
    if (form_) form_->SetLookupActive(false);
    std::string_view trimmed = request.text;
    // A single cell copied as "100" with a line break after it is then treated as plain "100" and
    // not as a list of rows. Just the trimmed copy is shortened; the request keeps the full text.
    while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == '\n'))
        trimmed.remove_suffix(1);
    // A number column reads written numbers as numbers, and refuses a decimal comma.
    std::string as_read(trimmed);
    const GridSharesText shares = model_->ReadPastedNumbers(col, trimmed, &as_read);
    BoxPrompt prompt(widget());
    if (shares == GridSharesText::kDecimalComma) {
        // Refused before anything is stored: a pending edit stays open as it was.
        prompt.Box(GridBoxKind::kWarning, kPasteWrongColumn);
        if (form_) form_->SetLookupActive(true);
        return;
    }
    // Lots are about to change: a pending edit is stored first.
    if (!into_field || GridPaste_FirstDelimiter(as_read) != 0) CommitEdit();
    // Read after the possible commit above, because that commit may have closed the field.
    request.editing = IsEditing();
    const GridPasteResult result = model_->PasteText(request, prompt);
    // A single value goes into the open field and not into the lot, so it is stored by the usual
    // rules when the edit is committed.
    if (result.single) {
        if (result.start_edit) {
            plat::GridCtrl::GotoCell(col, row);
            StartEdit(col, row);
        }
        if (IsEditing()) {
            string_->SetText(result.field_text.c_str());
            const int end = int(string_->GetRawText().size());
            string_->SetSel(end, end);
        }
        if (form_) form_->SetLookupActive(true);
        return;
    }
    if (form_) form_->SetLookupActive(true);
    RecheckAndRepaint();
    // Shown after the repaint, so the pasted lots are already in place behind the message.
    const std::string limited = GridPaste_LimitedMessage(result.limited_rows);
    if (!limited.empty()) prompt.Box(GridBoxKind::kWarning, limited);
    if (into_field) GotoCell(col, row);
}

// True means that rows were selected, not that the clipboard accepted the text; when it did not, a
// cut leaves the lots alone.
bool CTvGrid::CopySelectedRows(bool cut) {
    const std::vector<int> rows = SelectedRowList();
    if (rows.empty()) return false;
    CommitEdit();
    if (form_) form_->SetLookupActive(false);
    // The lots are checked before CopyRows turns them into text.
    UpdateRows();
    const std::string text = model_->CopyRows(rows);
    // Lots go only once their text is safe on the clipboard.
    const bool placed = clipboard_writer_ && clipboard_writer_(text.c_str()) == 0;
    if (cut && placed) model_->CutRows(rows);
    if (form_) form_->SetLookupActive(true);
    RecheckAndRepaint();
    if (cut && placed) {
        ClearSelections();
        GotoCell(EstateCol::kIdentifier, rows.front());
    }
    return true;
}

void CTvGrid::OnMenuStart(int col, int row, plat::CmdUI& ui) {
    // The menu's first item: the clicked row becomes current.
    if (ui.Id() == ID_EDIT_CUT) plat::GridCtrl::GotoCell(GetCurrentCol(), std::max(row, 0));
    int first = 0;
    int last = 0;
    const bool selected = GetSelectedRows(&first, &last) == 0;
    switch (ui.Id()) {
        case ID_EDIT_CUT:
        case ID_EDIT_COPY:
        case ID_EDIT_CLEAR:
        case kCmdDeleteRow:
            ui.Enable(selected);
            break;
        case ID_EDIT_PASTE:
            // Pasting needs both a selected row and text on the clipboard.
            ui.Enable(selected && plat::ClipboardHasText());
            break;
        default:
            ui.Enable(true);
            break;
    }
}

void CTvGrid::OnMenuCommand(int col, int row, plat::CommandId id) {
    switch (id) {
        case ID_EDIT_CUT:
        case ID_EDIT_COPY:
            if (form_) form_->RunFormCommand(id);
            break;
        case ID_EDIT_CLEAR:
            DeleteSelectedRows();
            break;
        case kCmdDeleteRow:
            // With a form the command comes back through TvGridOnForm::RowCommand, which pauses
            // the name look-up around RemoveSelectedRows. Without one the removal is called
            // directly.
            if (form_)
                form_->RunFormCommand(id);
            else
                RemoveSelectedRows();
            break;
        case kCmdSumSelected:
            SumShares(false);
            break;
        case kCmdSumAll:
            SumShares(true);
            break;
        case ID_EDIT_PASTE: {
            // At the clicked cell, which then becomes the current one.
            const int at_col = std::max(col, int(EstateCol::kIdentifier));
            const int at_row = std::clamp(row, 0, GetNumberRows() - 1);
            PasteText(false, at_col, at_row);
            ClearSelections();
            RecheckAndRepaint();
            plat::GridCtrl::GotoCell(at_col, at_row);
            break;
        }
        default:
            break;
    }
}

std::string CTvGrid::GetHintText(int col, int row) {
    if (row < 0) return {};
    // The marker colour set by ApplyFill is the test, so the rule is worked out only for a date
    // shown as broken. This comes first, so a marked date hides the row's other warnings while the
    // pointer is on it.
    if (col == EstateCol::kBasisDate &&
        GetCell(EstateCol::kBasisDate, row).back_color == plat::kMarkerYellow) {
        PortLot* lot = model_->LotAt(row);
        return lot ? model_->CellRule(EstateCol::kBasisDate, *lot) : std::string();
    }
    const bool marked = GetCell(EstateCol::kRowHeading, row).back_color == plat::kMarkerYellow ||
                        GetCell(EstateCol::kIdentifier, row).back_color == plat::kMarkerYellow;
    // Unmarked rows skip the lot look-up and give no hint.
    PortLot* lot = marked ? model_->LotAt(row) : nullptr;
    if (!lot) return {};
    // The three texts are simply joined, so those that are empty add nothing.
    return lot->inventory_warning + lot->par_warning + lot->duplicate;
}

bool CTvGrid::OnWheel(int delta) {
    CommitEdit();
    // One notch of the wheel is 120 and scrolls one row: a delta of -240 moves the top row down by
    // 2. The edit is committed first, because its field belongs to a cell that is about to move.
    SetTopRow(GetTopRow() - delta / 120);
    RedrawAll();
    return true;
}

void CTvGrid::OnSetFocus() {
    // Tabbing into the grid reopens the current cell and forces it to be read aloud. The three
    // tests leave an open field alone and ignore the focus that returns while an edit is being
    // committed or dropped.
    if (!IsEditing() && !committing_ && !detached_) GotoCell(-1, -1, false, true);
}
