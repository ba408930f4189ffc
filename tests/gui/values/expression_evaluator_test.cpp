/*
 * Checks the evaluator that turns a formula into a tree and computes it with a set of named
 * variables. Parse looks names up in the set and returns null for text it cannot accept; Evaluate
 * then takes the values from the set handed to it. The tests cover the operator table and its help
 * text, the results, the rejected texts, and the tie between a tree and its variables.
 */
#include "gui/values/expression_evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "core/base/exception.h"
#include "xml/module/built_in_texts.h"

using namespace veltrane;

namespace {

// Parses and evaluates with the same set, since a tree needs its variables at evaluation too. A
// text that does not parse is recorded as a failure and gives 0, because the fatal ASSERT macros
// cannot be used in a function that returns a value.
double Eval(const char* text, double x = 0.5) {
    ExpressionEvaluator::Variables variables;
    variables.Add(YString("x"), x);
    const auto tree = ExpressionEvaluator::Parse(YString(text), variables);
    if (!tree) {
        ADD_FAILURE() << "does not parse: " << text;
        return 0;
    }
    return tree->Evaluate(variables);
}

// Tells only whether a tree came back. The one variable known is x, so any other bare name makes
// the text fail.
bool Parses(const std::string& text) {
    ExpressionEvaluator::Variables variables;
    variables.Add(YString("x"), 0);
    return ExpressionEvaluator::Parse(YString::FromLatin1(text), variables) != nullptr;
}

TEST(ExpressionEvaluator, TheOperatorTableAndItsHelpText) {
    const auto& table = ExpressionEvaluator::Operators();
    // The exact size is pinned: adding or removing an operator means changing this number, and a
    // new function must also appear in the help text.
    ASSERT_EQ(table.size(), 56u);
    struct Row {
        const char* name;
        // A lower precedence number binds tighter: "*" at 30 goes before "+" at 40, and "?" at 100
        // comes last. Functions carry 0.
        int32_t arity, precedence;
    } rows[] = {{"+", 2, 40},  {"*", 2, 30},    {"^", 2, 20},  {"%", 2, 20},
                {"max", 2, 0}, {"limit", 3, 0}, {"log", 2, 0}, {"ffrom01rangelimit", 3, 0},
                {"==", 2, 50}, {"^^", 2, 60},   {"?", 3, 100}};
    for (const Row& r : rows) {
        bool found = false;
        for (const auto& op : table)
            if (std::string(op.name) == r.name && op.arity == r.arity) found = op.precedence == r.precedence;
        EXPECT_TRUE(found) << r.name;
    }
    // The built-in help names every function.
    const std::string help = kBuiltInTextRows[0].text;
    EXPECT_EQ(std::string(kBuiltInTextRows[0].name), "F_Expressions");
    for (const auto& op : table) {
        // Precedence 0 marks the functions; operators written as symbols are not looked for in the
        // help.
        if (op.precedence == 0) {
            EXPECT_NE(help.find(op.name), std::string::npos) << op.name;
        }
    }
}

TEST(ExpressionEvaluator, ValuesPrecedenceAndGrouping) {
    // Powers group from the right, so 2^3^2 is 2^9 = 512, while 10-4-3 groups from the left and
    // gives 3. The sign is applied after the power, hence -4 for -2^2. "%" binds tighter than "*":
    // 2*7%3 is 2*(7%3) = 2. The range functions with an f work on a logarithmic scale: 100 lies
    // halfway between 10 and 1000.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"x", 0.5},
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"2^3^2", 512},
        {"-2^2", -4},
        {"2*-3", -6},
        {"2^-1", 0.5},
        {"10-4-3", 3},
        {"8/4/2", 1},
        {"7%3", 1},
        {"2*7%3", 2},
        {".5 + 1e-3*1000", 1.5},
        {"!0", 1},
        {"!2", 0},
        {"1<2", 1},
        {"2<=2", 1},
        {"1>2", 0},
        {"2>=3", 0},
        {"1==1", 1},
        {"1!=1", 0},
        {"1<2 && 2<1", 0},
        {"0 || 3", 1},
        {"1 ^^ 1", 0},
        {"1 ^^ 0", 1},
        {"x > 0.4 ? 10 : 20", 10},
        {"0 ? 1 : 0 ? 2 : 3", 3},
        {"1 + 2 < 4", 1},
        {"max(1, 2)", 2},
        {"min(1, 2)", 1},
        {"limit(5, 0, 1)", 1},
        {"limit(-5, 0, 1)", 0},
        {"to01(5, 0, 10)", 0.5},
        {"from01(0.5, 0, 10)", 5},
        {"tom11(5, 0, 10)", 0},
        {"fromm11(0, 0, 10)", 5},
        {"sqrt(9)", 3},
        {"sqr(3)", 9},
        {"abs(-2)", 2},
        {"exp(0)", 1},
        {"sin(0)", 0},
        {"cos(0)", 1},
        {"tan(0)", 0},
        {"sinh(0)", 0},
        {"cosh(0)", 1},
        {"tanh(0)", 0},
        {"inv(4)", 0.25},
        {"asin(1)", std::numbers::pi / 2},
        {"acos(1)", 0},
        {"atan(0)", 0},
        {"ln(exp(2))", 2},
        {"log10(1000)", 3},
        {"log(8, 2)", 3},
        {"sgn(-3)", -1},
        {"sgn(0)", 0},
        {"floor(2.7)", 2},
        {"ceil(2.1)", 3},
        {"round(2.5)", 3},
        {"todb(10)", 20},
        {"fromdb(20)", 10},
        {"f01(20000)", 1},
        {"ffrom01(0)", 20},
        {"ffrom01(1)", 20000},
        {"ffrom01limit(2)", 20000},
        {"f01range(100, 10, 1000)", 0.5},
        {"ffrom01range(0.5, 10, 1000)", 100},
        {"ffrom01rangelimit(-1, 10, 1000)", 10},
        {"SIN(0) + X", 0.5},
        {" ( x ) ", 0.5},
    };
    for (const Case& c : cases) EXPECT_NEAR(Eval(c.text), c.value, 1e-9) << c.text;
    // A random result can only be checked by its range: 0 is allowed, the argument itself is not.
    const double r = Eval("rand(2)");
    EXPECT_TRUE(r >= 0 && r < 2);
    // Undefined arithmetic is no error here: it passes through as NaN or infinity, and callers
    // have to expect both.
    EXPECT_TRUE(std::isnan(Eval("sqrt(-1)")));
    EXPECT_TRUE(std::isinf(Eval("1/0")));
}

TEST(ExpressionEvaluator, TextsThatDoNotParse) {
    // Among these are wrong argument counts, unknown names, unclosed brackets and a conditional
    // without its second half. "1,5" fails because a comma separates arguments and is no decimal
    // sign.
    for (const char* text : {"", "sin(", "x +", "foo(1)", "y", "max(1)", "max(1, 2, 3)", "1 2", "(1", ")", "1 ? 2",
                             "1 ? 2 :", "sin x", ".", "2**3", "1 = 2", "x(1)", "e", "1,5"})
        EXPECT_FALSE(Parses(text)) << text;
    // Nesting is limited somewhere between 100 and 5000 levels. Beyond that Parse returns null,
    // for brackets and for repeated signs alike.
    EXPECT_TRUE(Parses(std::string(100, '(') + "x" + std::string(100, ')')));
    EXPECT_FALSE(Parses(std::string(5000, '(') + "x" + std::string(5000, ')')));
    EXPECT_FALSE(Parses(std::string(5000, '-') + "x"));
    std::string chain = "x";
    for (int i = 0; i < 100; ++i) chain += "+1";
    EXPECT_TRUE(Parses(chain));
    // The loop extends the chain of 100 that has just parsed. Long sums are refused as well, even
    // without brackets.
    for (int i = 0; i < 5000; ++i) chain += "+1";
    EXPECT_FALSE(Parses(chain));
}

TEST(ExpressionEvaluator, VariablesKeepTheirPlaceAndATreeNeedsItsSet) {
    ExpressionEvaluator::Variables variables;
    // Add returns the address of the stored value. It must stay valid while more variables are
    // added, since callers write through it later.
    double* x = variables.Add(YString("x"), 1);
    double* y = variables.Add(YString("Y"), 2);
    EXPECT_EQ(variables.Add(YString("X"), 3), x);  // known: the same place, the new value
    EXPECT_EQ(*x, 3);
    // Find returns the place in order of adding, counted from 0, and ignores case.
    EXPECT_EQ(variables.Find(YString("y")), 1);
    const auto tree = ExpressionEvaluator::Parse(YString("x * y"), variables);
    ASSERT_NE(tree, nullptr);
    *y = 5;
    // The tree reads the variables when it is evaluated, not when it is parsed: x is 3 by now and
    // y was just set to 5, so the result is 15.
    EXPECT_EQ(tree->Evaluate(variables), 15);
    ExpressionEvaluator::Variables fewer;
    fewer.Add(YString("x"), 1);
    // The tree uses two variables and this set has one, so evaluation throws instead of reading
    // past its end.
    EXPECT_THROW(tree->Evaluate(fewer), YException);
}

}  // namespace
