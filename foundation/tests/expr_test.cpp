/*
 * Runs the arithmetic evaluator over tables of expressions and compares both the number and the
 * message it hands back. Failure is signalled by the return value kExprError, while the message
 * only explains it and can be empty. Further tests probe the nesting limit, null input and the
 * variant that writes its message into a caller's buffer.
 */
#include "foundation/expr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ValueRow {
    const char* name;
    const char* text;
    double expected;
};

// Rows are chosen so that a wrong rule gives another number: "8/2/2" is 2 grouped from the left
// but 8 from the right, and "7-2-1" is 4 rather than 6. In "0x10" the x multiplies, so the result
// is 0 * 10 = 0.
TEST(Expr, Values) {
    const ValueRow rows[] = {
        {"precedence", "2+3*4", 14},
        {"parentheses", "(2+3)*4", 20},
        {"lower-case x multiplies", "2x3", 6},
        {"upper-case X multiplies", "2X3", 6},
        {"leading unary minus", "-2*3", -6},
        {"unary minus after operator", "2*-3", -6},
        {"minus minus", "2--3", 5},
        {"division is left-associative", "8/2/2", 2},
        {"subtraction is left-associative", "7-2-1", 4},
        {"second point ends the number", "1.5.5", 1.5},
        {"spaces between tokens", " 12 + 3 * 2 ", 18},
        {"nested parentheses", "((1+2)*(3+4))", 21},
        {"double negation", "--4", 4},
        {"negated group", "-(2+3)", -5},
        {"leading point", ".5*4", 2},
        {"trailing point", "5.+1", 6},
        {"fraction", "10/4", 2.5},
        {"hex prefix is not hex", "0x10", 0},
        {"single number", "42", 42},
    };
    for (const ValueRow& row : rows) {
        // Starts non-empty to prove that a successful evaluation clears the message.
        std::string message = "stale";
        const double got = Expr_Evaluate(row.text, &message);
        EXPECT_DOUBLE_EQ(got, row.expected) << row.name << ": \"" << row.text << "\" gave " << got;
        EXPECT_EQ(message, "") << row.name;
    }
}

struct ErrorRow {
    const char* name;
    const char* text;
    const char* message;
};

TEST(Expr, Failures) {
    const ErrorRow rows[] = {
        {"division by zero", "1/0", ""},
        {"division by zero group", "1/(2-2)", ""},
        {"two numbers", "2 3", "Number stack has 2 elements after evaluation. Should be 1."},
        {"operator first", "*2", "Illegal use of binary operator (*) at 0 position"},
        {"operator after paren", "(+2)", "Illegal use of binary operator (+) at 1 position"},
        {"operator after operator", "2*/3", "Illegal use of binary operator (/) at 2 position"},
        {"close paren first", ")", "Illegal use of binary operator ()) at 0 position"},
        {"letter", "2+a", "Syntax error at 2 position"},
        {"letter inside number", "12a", "Syntax error at 2 position"},
        {"unmatched close", "2)", "Stack error. No matching '('"},
        {"unmatched open", "(2", "Number stack has 0 elements after evaluation. Should be 1."},
        {"empty", "", "Number stack has 0 elements after evaluation. Should be 1."},
        {"trailing operator", "12*", ""},
        {"empty group", "()", "Illegal use of binary operator ()) at 1 position"},
        {"overflow to infinity",
         "99999999999999999999*99999999999999999999*"
         "99999999999999999999*99999999999999999999*"
         "99999999999999999999*99999999999999999999*"
         "99999999999999999999*99999999999999999999*"
         "99999999999999999999*99999999999999999999*"
         "99999999999999999999*99999999999999999999*"
         "99999999999999999999*99999999999999999999*"
         "99999999999999999999*99999999999999999999*99",
         ""},
    };
    for (const ErrorRow& row : rows) {
        std::string message = "stale";
        const double got = Expr_Evaluate(row.text, &message);
        EXPECT_EQ(got, kExprError) << row.name << ": \"" << row.text << "\" gave " << got;
        EXPECT_EQ(message, row.message) << row.name;
    }
}

TEST(Expr, DeepNestingFailsWithMessageInsteadOfOverrunningStacks) {
    // The first 64 parentheses take positions 0 to 63; the next one, at position 64, no longer
    // fits.
    const std::string deep = std::string(200, '(') + "1" + std::string(200, ')');
    std::string message;
    EXPECT_EQ(Expr_Evaluate(deep.c_str(), &message), kExprError);
    EXPECT_EQ(message, "Expression too long at 64 position");

    // Unary minus never pops, so a run of them fills the operator stack.
    const std::string minuses = std::string(100, '-') + "1";
    EXPECT_EQ(Expr_Evaluate(minuses.c_str(), &message), kExprError);
    EXPECT_EQ(message, "Expression too long at 64 position");
    // Exactly 64 signs fill the stack without overflowing it, and an even number of negations
    // cancels out, giving 1.
    const std::string even = std::string(64, '-') + "1";
    EXPECT_EQ(Expr_Evaluate(even.c_str(), &message), 1) << message;

    // 64 levels still fit.
    const std::string fits = std::string(63, '(') + "7" + std::string(63, ')');
    EXPECT_EQ(Expr_Evaluate(fits.c_str(), &message), 7) << message;
}

// Null is handled like the empty string and gives the same message.
TEST(Expr, NullTextIsEmpty) {
    std::string message;
    EXPECT_EQ(Expr_Evaluate(nullptr, &message), kExprError);
    EXPECT_EQ(message, "Number stack has 0 elements after evaluation. Should be 1.");
}

TEST(Expr, BufferFormCutsAndTerminates) {
    // Ten bytes hold nine characters and the terminator, so "Syntax error at 2 position" is cut to
    // "Syntax er".
    char small[10];
    EXPECT_EQ(Expr_Evaluate("2+a", small, sizeof small), kExprError);
    EXPECT_STREQ(small, "Syntax er");
    char full[256] = "stale";
    // Success also empties the buffer form's message, replacing the stale text.
    EXPECT_EQ(Expr_Evaluate("1+1", full, sizeof full), 2);
    EXPECT_STREQ(full, "");
}

}  // namespace
