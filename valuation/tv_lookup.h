// The identifier look-up dialogs: CTvLookup picks a currency, crypto-currency or commodity by
// name (the filter in valuation/core/identifier_lookup.h), CTvPutcall builds a listed option's
// OCC symbol from its ticker, type, expiration and strike.
#pragma once

#include "framework/control_button.h"
#include "framework/control_dialog.h"
#include "framework/control_list.h"
#include "framework/control_spin.h"
#include "framework/control_static.h"
#include "framework/control_string.h"
#include "platform/ui/tool_tip.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The search field: Up and Down move the list's selection, other keys edit the text.
class CTvLookupSearch : public CControlString {
public:
    void SetList(CControlList* list) { list_ = list; }
    bool OnKeyDown(int vk) override;

private:
    CControlList* list_ = nullptr;
};

class CTvLookup : public CControlDialog {
public:
    explicit CTvLookup(QWidget* parent = nullptr);
    ~CTvLookup() override;

    // Runs the dialog for the kind (LookupKind): 0 with the chosen name's table code in *code,
    // -4 after Cancel.
    int Run(int kind, int* code);

    const std::vector<std::string>& Matches() const { return matches_; }
    std::string DebugName() const override { return "CTvLookup"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

private:
    void Filter();

    CTvLookupSearch search_;
    CControlList list_;
    CControlButton insert_;
    int kind_ = 0;
    std::vector<std::string> matches_;
    std::string chosen_;
};

// The values the put/call dialog is given and hands back.
struct PutCallValues {
    std::string ticker;
    int put_call = 1;  // 0 Put, 1 Call
    DateSerial expiration = 0;
    double strike = 0;
    double shares = 0;  // options times the shares per option
    DateSerial adjust_date = 0;
};

class CTvPutcall : public CControlDialog {
public:
    explicit CTvPutcall(QWidget* parent = nullptr);
    ~CTvPutcall() override;

    // Runs the dialog with *values: 0 with the OCC symbol in *symbol and the values entered,
    // -4 after Cancel (both unchanged).
    int Run(std::string* symbol, PutCallValues* values);

    std::string DebugName() const override { return "CTvPutcall"; }
    // True while the field's check fails (its tip is on): 0 ticker, 1 expiration, 2 strike,
    // 3 number of options.
    bool FieldFails(int check) const { return fails_.at(check); }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

private:
    void Check();
    void ShowAdvanced();
    CControlString& CheckedField(int check);

    CControlString ticker_;
    CControlSpin type_;
    CControlString expiration_;
    CControlString strike_;
    CControlString options_;
    CControlStatic shares_;
    CControlStatic adjust_label_;
    CControlString adjust_;
    CControlButton advanced_;
    CControlButton lookup_;
    std::array<std::unique_ptr<plat::ToolTip>, 4> tips_;
    std::array<bool, 4> fails_{};
    PutCallValues values_;
    std::string symbol_;
};
