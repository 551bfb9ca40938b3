// CTvViewform: the main window's one view, the portfolio form (template 19000): date of death
// with the alternate date and Edit Dates, name, account, extra text with its history, billing
// pass-through with its picker, the report title lines and the notes, and the grid on the
// placeholder 5021 beside them. It is the document's form (ValuationFormOps) and the print
// command's view (CValuationView).
//
// The rules it binds live without widgets in valuation/core: the input check colours the
// fields, form_rules keeps the Extra history, note insertion and note captions, holdings_pages
// lays out the holdings list.
#pragma once

#include "framework/app_hooks.h"
#include "framework/control_button.h"
#include "framework/control_spin.h"
#include "framework/control_static.h"
#include "framework/control_string.h"
#include "framework/set_dpi.h"
#include "framework/viewform.h"
#include "platform/ui/edit_ctl.h"
#include "platform/ui/tool_tip.h"
#include "valuation/core/form_profile.h"
#include "valuation/form_grid.h"
#include "valuation/form_ops.h"
#include "valuation/res/viewform_ids.h"

#include <QImage>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CTvDoc;
class CTvFind;
class CTvGrid;
struct Portfolio;
struct PutCallValues;

// Registers the templates of the form, the additional dates page and the pass-through picker.
void TvViewform_RegisterResources();

class CTvViewform : public CViewform, public ValuationFormOps, public CValuationView {
public:
    // The seven checked fields, in the input check's rule order.
    static constexpr int kCheckedFields = 7;
    static constexpr int kExtraHistoryMax = 20;

    CTvViewform();
    ~CTvViewform() override;

    // The document template's factory.
    static std::unique_ptr<plat::View> CreateObject();

    // What the product's form shows of its dates and its lot button (the estate form's here).
    virtual const FormProfile& Profile() const;

    // The form from template 19000, its controls bound.
    bool Create(QWidget* parent) override;
    // Re-reads the form from the portfolio and the settings (every new or opened portfolio).
    void OnInitialUpdate() override;
    // Copy and Cut of a focused field; the commands whose pieces are not here stay disabled.
    bool OnCmdMsg(plat::CommandId id, plat::CmdUI* ui) override;
    void OnUpdate(plat::View* sender, long hint) override;

    // The document and its portfolio (null without).
    CTvDoc* GetTvDoc() const;
    Portfolio* GetPortfolio() const;

    // ValuationFormOps.
    void SaveToPortfolio() override;
    InputFields FormFields() override;
    void SetLookupActive(bool active) override;
    void StopLookup() override;
    void RefreshGrid() override;
    void AddIdentifier(const char* identifier) override;
    void ReleaseIdentifier(const char* identifier) override;
    // Extract from File: a document's holdings into the grid at its current row (path empty:
    // the file dialog asks).
    void ExtractLotsFromFile(const std::string& path);
    void ClearDefaultBasisDate() override;
    void SetDateFromPortfolio() override;
    // Writes the Extra history to the settings and frees the tool tips.
    void CloseTools() override;
    void PreviewReport(List* pages, int preview_mode, int weight, const char* title,
                       PreviewExportFn fn, int data) override;
    void PrintBill(BillRecord* record) override;
    void PreviewBill(BillRecord* record) override;

    // CValuationView: previews the page list when it holds pages, else the holdings.
    void OnFilePrint() override;
    // The command line's print: the holdings printed without preview on the printer named
    // (empty: the default); the print's status.
    int PrintHoldingsTo(const std::string& printer);
    // The Options sheet (the application's Options command): its pages, then the lots above a
    // lowered limit, the note captions and the layout.
    void ShowOptions();

    // The grid on the placeholder; the view owns it. Null until one is given.
    void SetGrid(std::unique_ptr<TvFormGrid> grid);
    TvFormGrid* Grid() const { return grid_.get(); }
    // The placeholder 5021 the grid is attached to (null before Create).
    QWidget* GridPlaceholder() const;
    // The form's dialog (null before Create).
    plat::Dialog* TvForm() const;

    // Sets the caption of note command 1531 + index (0 to 7) from its Note setting.
    void UpdateNoteMenu(int index);
    const std::string& NoteCaption(int index) const { return note_captions_.at(index); }
    // Shows (true) or removes (false) the marker picture on Adjust Inventories.
    void MarkAdjustInventories(bool mark);
    bool IsAdjustMarked() const { return adjust_marked_; }
    // The Extra history rule on the combo's text.
    void OnExtraSelect();
    // The seven input-check rules on the field texts: light yellow and the tip on a failing
    // field, the window colour and no tip on a passing one.
    void CheckFields();
    // The date-of-death change: alternate date and Edit Dates, copy into the portfolio, the
    // old-date warning for a new date.
    void OnDateChange();
    // Its parts: what every change of the field shows and copies, and the new date taken in
    // (remembered, warned about when old, the grid re-checked).
    virtual void ShowDateChange();
    void NoteNewDate();
    // Appends note n (1 to 8) to the notes field.
    void InsertNote(int n);
    // The commands.
    void OnEditDates();
    void OnPassthroughPick();
    void OnTrainingMode();
    void OnEditCopy();
    void OnEditCut();
    // The lot dialog for the grid's current row (a lot is made for an empty row).
    void OnAdjustInventories();
    // Runs a lot command on the lot of the grid's current row (number = row + 1) with the
    // name look-up paused and the form copied into the portfolio first; then the identifier
    // counts are rebuilt (the command may have changed or restored an identifier) and every
    // row is re-checked and repainted. Nothing without a grid or a portfolio.
    void RunLotCommand(const std::function<void(Portfolio* portfolio, int number)>& command);
    // Button 5024: the product's command on the grid's current lot (Adjust Inventories here).
    virtual void OnLotButton() { OnAdjustInventories(); }
    // A new selection in the date-mode combo 5007 (nothing where the form hides it).
    virtual void OnDateModeChange() {}
    // Places the controls for a client area of width by height pixels.
    void Layout(int width, int height);
    // Find (1500), the Put/Call look-up (1521) and the currency, crypto-currency and commodity
    // lots (1522-1524 with kind 0, 1, 2).
    void OnFind();
    void OnPutCallLookup();
    void InsertLookupLot(int kind);
    CTvFind* FindDialog() const { return find_.get(); }
    // The grid of lots (null without).
    CTvGrid* LotGrid() const;

    // The controls, for tests.
    CControlString& DeathField() { return death_; }
    CControlSpin& DateModeCombo() { return as_of_; }
    CControlStatic& AlternateText() { return alternate_; }
    CControlString& NameField() { return name_; }
    CControlString& GeneralField() { return general_; }
    CControlSpin& ExtraCombo() { return extra_; }
    CControlString& PassField() { return pass_; }
    CControlString& TitleField(int line) { return titles_.at(line); }
    plat::EditCtl& NotesField() { return notes_; }
    CControlStatic& CountText() { return count_; }
    // True while the checked field (rule order) fails and its tip is on.
    bool FieldFails(int rule) const { return field_fails_.at(rule); }
    // The Extra history as the combo holds it.
    std::vector<std::string> ExtraHistory() const;

protected:
    // The program's Find dialog, made once per view (the estate program's by default).
    virtual CTvFind* NewFind();
    // Copies the form into the portfolio unless a copy is already under way.
    void CopyFormOnce();
    // Places the date block at the top of the left column (x left, column wide; m and s the
    // margin and the gap in pixels); the y below it.
    virtual int LayOutDateBlock(int left, int column, int m, int s);
    // The least width of the left column, for which the grid gives way (0: the grid keeps its
    // whole width).
    virtual int LeastColumn() const { return 0; }

private:
    class Form;
    struct FindDeleter {
        void operator()(CTvFind* find) const;
    };
    void RegisterLookupCommands();
    void InitFind(Portfolio* portfolio);
    void CloseFind();
    // One look-up of the symbol: 1 when the dialog opens again, 0 when the command ends.
    int PutCallLookUp(const std::string& symbol, const PutCallValues& values);
    void InsertPutCallLot(const std::string& cusip, double shares);
    void Bind();
    bool OnFormCommand(int id, int code);
    bool OnFormEvent(QObject* watched, QEvent* event);
    void RegisterCommands();
    void InitFields(Portfolio* portfolio);
    void CreateToolTips();
    void FreeToolTips();
    // The field of a checked rule (rule order).
    plat::Wnd CheckedWindow(int rule) const;
    void SetFieldColor(int rule, bool fails);
    void ShowNotesMenu(const QPoint& global);
    void PaintBackground(QWidget* window, QPainter& painter);
    bool IsTraining() const;
    void PrintHoldings();
    // Puts the holdings pages, their title and weight into the page list (SaveToPortfolio first).
    void LayoutHoldings(Portfolio* portfolio);

    CControlStatic death_label_;
    CControlString death_;
    CControlStatic alternate_label_;
    CControlStatic alternate_;
    CControlButton edit_dates_;
    CControlStatic as_of_label_;
    CControlSpin as_of_;
    CControlStatic name_label_;
    CControlString name_;
    CControlStatic general_label_;
    CControlString general_;
    CControlStatic extra_label_;
    CControlSpin extra_;
    CControlStatic title_label_;
    std::array<CControlString, 3> titles_;
    CControlStatic notes_label_;
    plat::EditCtl notes_;
    CControlStatic grid_placeholder_;
    CControlStatic count_label_;
    CControlStatic count_;
    CControlButton adjust_;
    CControlStatic pass_label_;
    CControlString pass_;
    CControlButton pass_pick_;

    std::unique_ptr<TvFormGrid> grid_;
    bool initial_update_ = false;
    std::array<std::unique_ptr<plat::ToolTip>, kCheckedFields> tips_;
    std::array<bool, kCheckedFields> field_fails_{};
    std::array<std::string, 8> note_captions_;
    CSetDPI set_dpi_;
    QImage training_tile_;
    DateSerial last_date_ = 0;
    bool saving_ = false;
    bool loading_ = false;
    bool noting_date_ = false;
    bool adjust_marked_ = false;
    // The grid's own width, and the width the layout last gave it.
    int grid_natural_ = 0;
    int grid_placed_ = -1;
    std::unique_ptr<CTvFind, FindDeleter> find_;
    // Last: its window goes first, while the controls bound to it still exist.
    std::unique_ptr<Form> form_;
};
