// CControlStringCalculator: the small dialog that number fields open for arithmetic. It shows
// the expression, evaluates it on every change (Expr_Evaluate, retrying without the last
// character so that a half-typed "12*" still shows 12), and hands the result text back on OK.
#pragma once

#include "framework/control_button.h"
#include "framework/control_dialog.h"
#include "framework/control_static.h"
#include "framework/control_string.h"

#include <string>

class CControlStringCalculator : public CControlDialog {
public:
    explicit CControlStringCalculator(QWidget* parent = nullptr);
    ~CControlStringCalculator() override;

    // Runs on text followed by key (0 adds nothing), at most 64 characters, the result shown
    // with decimals as Num_ToText places. 0 with the result text in result; -1 when cancelled
    // or when the result was "[Error]". kind is the calling field's (not used).
    int Run(int kind, const std::string& text, char key, int decimals, std::string* result);

    std::string DebugName() const override { return "CControlStringCalculator"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    void Evaluate();

    CControlString expression_field_;
    CControlStatic value_;
    CControlButton ok_;
    std::string expression_;
    int decimals_ = 0;
};
