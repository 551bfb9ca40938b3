// The expression evaluator of the calculator: + - * x X / with parentheses and unary minus on
// doubles, by operator precedence with two stacks of 64 entries each.
//
// Precedence: unary minus 10 (right), * x X / 8, + - 5 (left). Numbers are runs of digits and
// '.', read as far as they form a number ("1.5.5" is 1.5); spaces separate. Every failure gives
// kExprError, the smallest normalised double, which is also taken as a failure when it turns
// up as an operand.
#pragma once

#include <cfloat>
#include <string>

inline constexpr double kExprError = DBL_MIN;

// The value of text, or kExprError. message (may be null) is cleared first and receives, for
// the failures that have one, "Syntax error at %d position", "Illegal use of binary operator
// (%c) at %d position", "Stack error. No matching '('", "Number stack has %d elements after
// evaluation. Should be 1." or "Expression too long at %d position" (a stack would overflow).
// Division by zero, too few operands and a result that is not finite fail without a message.
// Null text is empty.
double Expr_Evaluate(const char* text, std::string* message);

// The same into a caller's buffer of capacity bytes (cut, always terminated when capacity > 0).
double Expr_Evaluate(const char* text, char* message, int capacity);
