// COptImport and COptExport: the Import and Export pages of the Options sheet. Import chooses
// the default import format, its extension and folder and, for the formats that need them, the
// name, header, field and fixed-column settings; Export the default export format, its folder
// and the GEMS schedule and Trustware version switch. Rows a format does not use are hidden,
// never cleared: their stored values are written back on OK unchanged.
#pragma once

#include "framework/option_binder.h"
#include "valuation/opt_profile_page.h"

#include <span>

class COptImport : public COptionPage {
public:
    COptImport();
    ~COptImport() override;

    // The page's rows (section Import).
    static std::span<const OptRow> Rows();

    // Shows the name, header, field and fixed-column groups that the selected type uses
    // (Import_GetTypeOptions).
    void UpdateGroups();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
};

class COptExport : public COptProfilePage {
public:
    COptExport();
    ~COptExport() override;

    // The page's rows (section Export).
    static std::span<const OptRow> Rows();

    // The estate program: the 20 export formats, every row stored.
    const OptionPageProfile& Profile() const override;

    // The type list's change: shows "Schedule" only at the position of GEMS and "Add Version to
    // Filename" only at the position of Trustware 11 in the full export list.
    virtual void OnTypeChange();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
};
