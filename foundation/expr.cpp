/*
 * Works out an infix text in one pass from left to right, without building a tree. Evaluator::Run
 * cuts the text into numbers and operators; PushNumber puts numbers on one stack, and Shunt holds
 * operators on the other until a later operator, a ')' or the end of the text lets Apply compute
 * them. The token before a '-' decides whether it is a sign or a subtraction. The helpers report
 * failure as false, which Run turns into kExprError.
 */
#include "foundation/expr.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr int kStackSize = 64;

// The parentheses have precedence 0, below each real operator, so a '(' on the stack acts as a
// floor: operators outside it are not applied while its inside is being read.
struct Op {
    char symbol;
    int precedence;
    bool right;
    int operands;
};

// Row 0 is the unary minus; its symbol never appears in input.
constexpr Op kOps[] = {
    {'_', 10, true, 1}, {'*', 8, false, 2}, {'x', 8, false, 2},
    {'X', 8, false, 2}, {'/', 8, false, 2}, {'+', 5, false, 2},
    {'-', 5, false, 2}, {'(', 0, false, 0}, {')', 0, false, 0},
};

// Starts at row 1, so a '_' in the text is not taken for the unary minus and ends as a syntax
// error.
const Op* FindOp(char c) {
    for (size_t i = 1; i < sizeof kOps / sizeof kOps[0]; ++i)
        if (kOps[i].symbol == c) return &kOps[i];
    return nullptr;
}

const Op* UnaryMinus() {
    return &kOps[0];
}

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

template <typename T>
class Stack {
public:
    bool Push(T value) {
        if (size_ == kStackSize) return false;
        items_[size_++] = value;
        return true;
    }
    bool Pop(T* value) {
        if (size_ == 0) return false;
        *value = items_[--size_];
        return true;
    }
    bool Empty() const { return size_ == 0; }
    // The stack must not be empty; the callers test Empty or Size first.
    T Top() const { return items_[size_ - 1]; }
    int Size() const { return size_; }

private:
    T items_[kStackSize] = {};
    int size_ = 0;
};

class Evaluator {
public:
    explicit Evaluator(std::string* message) : message_(message) {}

    double Run(std::string_view text) {
        int number_start = -1;
        for (int pos = 0; pos < static_cast<int>(text.size()); ++pos) {
            const char c = text[pos];
            if (number_start >= 0) {
                if (IsNumberChar(c)) continue;
                const Op* op = FindOp(c);
                if (c != ' ' && op == nullptr) return SyntaxError(pos);
                if (!PushNumber(text.substr(number_start, pos - number_start), pos))
                    return kExprError;
                number_start = -1;
                // The character that ended the number is handled in the same step: at the '+' of
                // "12+3" the 12 is pushed, then the '+' is shunted. No check for a sign is needed,
                // as a number has just gone before.
                if (op != nullptr && !Shunt(op, pos)) return kExprError;
                continue;
            }
            if (IsNumberChar(c)) {
                number_start = pos;
                continue;
            }
            if (c == ' ') continue;
            const Op* op = FindOp(c);
            if (op == nullptr) return SyntaxError(pos);
            // An operand is due here: at the start, after an operator or after '('. In "2*-3" the
            // '-' follows '*' and so becomes the unary minus, while the '*' of "(*3" and the ')'
            // of "()" are refused.
            if (last_ == nullptr || (last_ != &number_token_ && last_->symbol != ')')) {
                if (c == '-') {
                    op = UnaryMinus();
                } else if (c != '(') {
                    Message("Illegal use of binary operator (%c) at %d position", c, pos);
                    return kExprError;
                }
            }
            if (!Shunt(op, pos)) return kExprError;
        }
        const int end = static_cast<int>(text.size());
        if (number_start >= 0 && !PushNumber(text.substr(number_start), end)) return kExprError;
        const Op* op = nullptr;
        while (ops_.Pop(&op)) {
            // The operand is popped only to make sure that one exists; it goes back on the stack
            // below, because Apply pops it again.
            double right = 0;
            if (!numbers_.Pop(&right)) return kExprError;
            if (op->symbol == '(') continue;  // an unmatched '(' loses its operand: a failure
            if (!numbers_.Push(right) || !Apply(op)) return kExprError;
        }
        // Numbers with no operator between them are noticed only here: "2 3" leaves two on the
        // stack. An empty text leaves none and fails the same way.
        if (numbers_.Size() != 1) {
            Message("Number stack has %d elements after evaluation. Should be 1.", numbers_.Size());
            return kExprError;
        }
        const double result = numbers_.Top();
        if (result == kExprError || !std::isfinite(result)) return kExprError;
        return result;
    }

private:
    template <typename... Args>
    void Message(const char* format, Args... args) {
        if (message_ == nullptr) return;
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, format, args...);
        *message_ = buffer;
    }

    double SyntaxError(int pos) {
        Message("Syntax error at %d position", pos);
        return kExprError;
    }

    double TooLong(int pos) {
        Message("Expression too long at %d position", pos);
        return kExprError;
    }

    // Only the run itself is converted: a prefix such as "0x" must not be read as hex.
    bool PushNumber(std::string_view run, int pos) {
        double value = 0;
        const auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), value);
        if (error == std::errc::result_out_of_range) return false;
        if (error != std::errc()) value = 0;  // a lone "." reads as 0
        (void)end;
        if (!numbers_.Push(value)) {
            TooLong(pos);
            return false;
        }
        last_ = &number_token_;
        return true;
    }

    bool Apply(const Op* op) {
        double right = 0;
        double left = 0;
        // The right operand was pushed last and so comes off first: for "8-3" right is 3 and left
        // is 8.
        if (!numbers_.Pop(&right) || right == kExprError) return false;
        if (op->operands == 1) return numbers_.Push(-right);
        if (!numbers_.Pop(&left) || left == kExprError) return false;
        double result = 0;
        switch (op->symbol) {
            case '*':
            case 'x':
            case 'X':
                result = left * right;
                break;
            case '/':
                if (right == 0) return false;
                result = left / right;
                break;
            case '+':
                result = left + right;
                break;
            case '-':
                result = left - right;
                break;
            default:
                return false;
        }
        return numbers_.Push(result);
    }

    // Before an operator is pushed, those on the stack that bind at least as tightly are applied.
    // In "2+3*4" the '*' (8) leaves the '+' (5) waiting, so the end of the text gives 12 and then
    // 14. In "8-3-2" the second '-' first applies the one before it, giving 5 and then 3. A ')'
    // applies everything back to its '(' and is not pushed itself.
    bool Shunt(const Op* op, int pos) {
        last_ = op;
        if (op->symbol == '(') {
            if (ops_.Push(op)) return true;
            TooLong(pos);
            return false;
        }
        if (op->symbol == ')') {
            const Op* top = nullptr;
            while (ops_.Pop(&top)) {
                if (top->symbol == '(') return true;
                if (!Apply(top)) return false;
            }
            Message("Stack error. No matching '('");
            return false;
        }
        while (!ops_.Empty()) {
            const Op* top = ops_.Top();
            // A right-associative operator leaves its equals waiting. In "--2" the second minus
            // must not apply the first, which has no operand yet; both stay stacked and give 2 at
            // the end.
            const bool pops =
                op->right ? top->precedence > op->precedence : top->precedence >= op->precedence;
            if (!pops) break;
            ops_.Pop(&top);
            if (!Apply(top)) return false;
        }
        if (!ops_.Push(op)) {
            TooLong(pos);
            return false;
        }
        return true;
    }

    std::string* message_;
    Stack<const Op*> ops_;
    Stack<double> numbers_;
    // Stands in last_ for "a number came before". It is recognised by its address, so its symbol
    // and precedence play no part.
    const Op number_token_{'0', 0, false, 0};
    const Op* last_ = nullptr;  // null: the start
};

}  // namespace

double Expr_Evaluate(const char* text, std::string* message) {
    if (message != nullptr) message->clear();
    return Evaluator(message).Run(text ? std::string_view(text) : std::string_view());
}

double Expr_Evaluate(const char* text, char* message, int capacity) {
    std::string detail;
    const double value = Expr_Evaluate(text, &detail);
    if (message != nullptr && capacity > 0) {
        // One byte is kept for the terminator; with capacity 1 the caller gets an empty text.
        const size_t n = std::min(detail.size(), static_cast<size_t>(capacity - 1));
        std::memcpy(message, detail.data(), n);
        message[n] = '\0';
    }
    return value;
}
