// The administrator's option pages: each page runs its row table (admin/core/option_rows.h) over
// a CControlPage, reading the settings when first shown and writing them on OK. The pages show
// the rows of the program whose files are edited and apply no locks.
#pragma once

#include "admin/core/option_rows.h"
#include "framework/control_page.h"
#include "framework/control_path.h"
#include "framework/control_spin.h"
#include "framework/control_string.h"

#include <map>
#include <memory>
#include <string>

class QWidget;

// A page made from a row table. Rows the index does not show are hidden with their labels and
// not written.
class CQaPage : public CControlPage {
public:
    CQaPage(AdminPageKind kind, int index);
    ~CQaPage() override;

    std::string DebugName() const override;

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    void OnOK() override;

    // The selected text of a list row's control; null when nothing is selected.
    const char* SelectedText(int id) const;
    // Shows or hides the rows whose flags include any of flags.
    void ShowRows(unsigned flags, bool show);

    const AdminOptionPage& page_;
    const int index_;

private:
    struct Field {
        const AdminOptionRow* row = nullptr;  // the row shown for the index, else the first
        std::unique_ptr<CControlSpin> spin;
        std::unique_ptr<CControlString> text;
        std::unique_ptr<CControlPath> path;
        bool unlisted = false;  // a list value that is not in its list: kept as stored
        bool absent = false;    // no layer held the setting when it was read
        std::string shown;      // the value shown when read
    };

    // The control's value as a text, to tell whether the user changed it.
    static std::string ValueOf(const Field& field);

    void ReadRow(Field& field);
    void WriteRow(const Field& field);
    void ShowRow(const AdminOptionRow& row, bool show);
    void PlacePriceRows();

    std::map<int, Field> fields_;
    std::vector<std::string> drivers_;  // report layout names of the Report page
};

class CQaPageMain : public CQaPage {
public:
    explicit CQaPageMain(int index) : CQaPage(AdminPageKind::kMain, index) {}
};

class CQaPageCalc : public CQaPage {
public:
    explicit CQaPageCalc(int index) : CQaPage(AdminPageKind::kCalc, index) {}
};

class CQaPageComm : public CQaPage {
public:
    explicit CQaPageComm(int index) : CQaPage(AdminPageKind::kComm, index) {}

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    // Host and port show while a proxy type other than "None" is chosen.
    void OnTypeChange();
};

class CQaPageImport : public CQaPage {
public:
    CQaPageImport() : CQaPage(AdminPageKind::kImport, 0) {}

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    // The custom, fixed-column and field groups the chosen type uses.
    void OnTypeChange();
};

class CQaPageExport : public CQaPage {
public:
    CQaPageExport() : CQaPage(AdminPageKind::kExport, 0) {}

protected:
    bool OnCommand(int id, int code) override;

private:
    // The schedule stays hidden whatever the type.
    void OnTypeChange();
};

class CQaPageReport : public CQaPage {
public:
    explicit CQaPageReport(int index) : CQaPage(AdminPageKind::kReport, index) {}
};

class CQaPageBill : public CQaPage {
public:
    explicit CQaPageBill(int index) : CQaPage(AdminPageKind::kBill, index) {}
};

// Builds the sheet of the application index with its pages and runs it modally over parent.
// A dialog end: IDOK or IDCANCEL (plat::kDialogNotRun, -1, for an index outside 0 to 3).
int Admin_RunOptionsSheet(int index, const std::string& caption, QWidget* parent);
