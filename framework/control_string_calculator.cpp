/*
 * Evaluates an arithmetic expression in a modal dialog and returns the result as text. Run stores
 * the expression and decimals before DoModal, OnInitDialog puts them to use, and each change of
 * the expression leads to Evaluate, which also enables or disables OK.
 */
#include "framework/control_string_calculator.h"

#include "foundation/expr.h"
#include "foundation/numtext.h"
#include "framework/framework_res.h"

namespace {

constexpr size_t kExpressionMax = 64;
constexpr const char* kErrorText = "[Error]";

}  // namespace

// The template id carries the calculator's resource number in its low 16 bits.
CControlStringCalculator::CControlStringCalculator(QWidget* parent)
    : CControlDialog(90000 & 0xFFFF, parent) {}

CControlStringCalculator::~CControlStringCalculator() = default;

int CControlStringCalculator::Run(int /*kind*/, const std::string& text, char key, int decimals,
                                  std::string* result) {
    expression_ = text;
    if (key != 0) expression_ += key;
    // The key counts towards the limit: after a text of 64 characters it is cut off again.
    if (expression_.size() > kExpressionMax) expression_.resize(kExpressionMax);
    decimals_ = decimals;
    if (DoModal() != plat::res::IDOK) return -1;
    const std::string value = value_.GetText();
    if (value == kErrorText) return -1;
    if (result) *result = value;
    return 0;
}

void CControlStringCalculator::DoDataExchange() {
    Bind(expression_field_, kCalcExpression);
    Bind(value_, kCalcValue);
    Bind(ok_, plat::res::IDOK);
}

bool CControlStringCalculator::OnInitDialog() {
    CControlDialog::OnInitDialog();
    // The kind is not a number kind, so operator keys are typed here instead of opening another
    // calculator. A cleared field evaluates as "0".
    expression_field_.InitText(kStringPhone, expression_.c_str(), kExpressionMax, "0");
    // Focus arriving now must leave the caret at the end rather than select the expression.
    expression_field_.SetFocusState(-2);
    expression_field_.Window().Focus();
    expression_field_.SetSel(static_cast<int>(expression_field_.GetRawText().size()), -1);
    // Shows a result and sets the state of OK before the first change.
    Evaluate();
    return false;
}

bool CControlStringCalculator::OnCommand(int id, int code) {
    // The change arrives under the field's id or its low 16 bits.
    if ((id == kCalcExpression || id == (kCalcExpression & 0xFFFF)) && code == plat::EN_CHANGE) {
        Evaluate();
        return true;
    }
    return CControlDialog::OnCommand(id, code);
}

void CControlStringCalculator::Evaluate() {
    if (!value_.IsWindow()) return;
    std::string text = expression_field_.GetText();
    if (text.size() > kExpressionMax) text.resize(kExpressionMax);
    double value = Expr_Evaluate(text.c_str(), nullptr);
    // Only one character is dropped: "12*" is tried again as "12", but "12*(" becomes "12*", which
    // fails too and shows the error text.
    if (value == kExprError && !text.empty()) {
        text.pop_back();
        value = Expr_Evaluate(text.c_str(), nullptr);
    }
    if (value == kExprError) {
        value_.SetText(kErrorText);
        ok_.Window().Enable(false);
        return;
    }
    value_.SetText(Num_ToText(decimals_, value));
    ok_.Window().Enable(true);
}
