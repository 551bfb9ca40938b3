// What the portfolio form view asks of its grid: it sets the grid up on the form's placeholder
// for every portfolio, commits a cell still being edited before the form is copied or painted,
// pauses and resumes the name look-up around commands, and re-checks and repaints the rows.
// The grid implements it; a view without a grid does nothing of it.
#pragma once

#include "platform/ui/command_ids.h"

class CControlStatic;
class CTvGrid;
class QWidget;
struct Portfolio;

class TvFormGrid {
public:
    virtual ~TvFormGrid() = default;

    // Attaches the grid to the placeholder (its place on the form) with the portfolio, the
    // number of rows and the label that shows the lot count.
    virtual void Setup(Portfolio* portfolio, int rows, QWidget* placeholder,
                       CControlStatic& count) = 0;
    // The grid's window (null before Setup).
    virtual QWidget* Window() const = 0;
    // Ends an edit still open in a cell, keeping what was typed.
    virtual void CommitEdit() = 0;
    // Resumes (true) or pauses (false) the name look-up; calls nest.
    virtual void EnableNameLookup(bool active) = 0;
    // Stops the look-up for good (the portfolio goes).
    virtual void StopNameLookup() = 0;
    // Re-checks every row, then repaints them all.
    virtual void UpdateRows() = 0;
    virtual void RefreshAll() = 0;
    // Forgets the default basis date (0): every new or opened portfolio starts without one.
    virtual void ClearDefaultBasisDate() = 0;
    // The row of the current cell (0 for the first), and a re-check and repaint of one row.
    virtual int CurrentRow() const { return 0; }
    virtual void RefreshRow(int row) {}
    // Runs a row command (Insert Row 1100, Delete Row 1101, Row Up 1102, Row Down 1103, Clear
    // 57632); false when the grid has no such command.
    virtual bool RowCommand(plat::CommandId id) { return false; }
    // True while a block of rows is selected (Clear works on it alone).
    virtual bool HasSelectedRows() const { return false; }
    // Copy (cut false) or Cut of the selected rows' lots; false without selected rows.
    virtual bool CopySelectedRows(bool cut) { return false; }
    // Paste: into the grid's edit field when it is focus, else into lots from the first
    // selected row at the current column; false when the grid took nothing.
    virtual bool Paste(QWidget* focus) { return false; }
    // After the options: the row count for the lot limit, then the columns the options show.
    virtual void SetupRows(int rows) {}
    virtual void ShowColumns() {}
    // The grid of lots that Find and the look-up commands work on (null without).
    virtual CTvGrid* LotGrid() { return nullptr; }
    // True when the grid can read rows aloud (a speech voice exists).
    virtual bool HasVoice() { return false; }
};
