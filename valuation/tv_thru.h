// CTvThru: the pass-through picker. It fetches the organisation's list of pass-through codes
// from Billing/"Passthrough Href" (http, https or file), shows it as a tree and answers the
// path from the top to the chosen leaf.
#pragma once

#include <memory>
#include <string>

#include "framework/control_dialog.h"
#include "platform/ui/tree_ctl.h"
#include "valuation/core/passthrough_tree.h"

class CTvThru : public CControlDialog {
public:
    explicit CTvThru(QWidget* parent = nullptr);
    ~CTvThru() override;

    // Runs the picker: 0 with the chosen path in *text, -203 after Clear (the caller empties
    // the field), -4 after Cancel, a failed fetch or a refused path (*text unchanged).
    int Run(std::string* text);

    plat::TreeCtl& Tree() { return tree_; }
    std::string DebugName() const override { return "CTvThru"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

private:
    // The whole tree into the control, children in list order under their parents.
    void InsertTree();
    void OnSelectionChanged();

    plat::TreeCtl tree_;
    std::unique_ptr<PassNode> root_;
    std::string chosen_;
};
