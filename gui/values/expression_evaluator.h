#pragma once
// ExpressionEvaluator: formulas typed by users ("ln(x^3 + 1) - sin(x*x)") parsed once into a tree
// and evaluated many times against a set of named variables.
//
// The language: decimal numbers ("2", ".5", "1e-3"); variables of the set; parentheses; the
// operators and functions of Operators() with these precedence classes, tightest first: "^" "%"
// (20; "^" groups to the right), unary "-" and "!", "*" "/" (30), "+" "-" (40), comparisons (50),
// "&&" "||" "^^" (60), and "c ? a : b" (100, grouping to the right). Names are matched without
// regard to ASCII case. Truth is "not 0"; comparisons and logic give 1 or 0. Results follow IEEE
// arithmetic: sqrt(-1) is a NaN, 1/0 an infinity; callers decide what to do with them.
//
// Trees and variable sets belong to one thread at a time. "rand" draws from the shared random
// state (core/random.h).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/ystring.h"

namespace veltrane::inline gui {

class ExpressionEvaluator {
public:
    /// One row of the operator table: the name, its argument count and its precedence class
    /// (0 for functions, which are called with parentheses).
    struct Operator {
        const char* name;
        int32_t arity;
        int32_t precedence;
    };
    /// The 56 operators and functions, in table order.
    static const std::vector<Operator>& Operators();

    /// The variables a formula may use.
    class Variables {
    public:
        Variables() = default;
        Variables(const Variables&) = delete;
        Variables& operator=(const Variables&) = delete;

        /// Adds the variable (or finds it when the name is known) with its initial value and
        /// returns where its value lives; the pointer stays valid for the set's lifetime.
        double* Add(const YString& name, double initial);
        /// The index of the name (ASCII case ignored), or -1.
        int32_t Find(const YString& name) const;
        int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
        /// The value of variable `index`; throws YException when the set has no such variable.
        double Value(int32_t index) const;

    private:
        struct Entry {
            YString name;
            std::unique_ptr<double> value;
        };
        std::vector<Entry> entries_;
    };

    /// A parsed formula.
    class Expression {
    public:
        virtual ~Expression() = default;
        /// The formula's value for the variables' current values. Throws YException when it refers
        /// to a variable the set does not have (a tree evaluated against another set).
        virtual double Evaluate(const Variables& variables) const = 0;
    };

    /// Nesting deeper than this (a parenthesis or argument counts about two levels, a prefix
    /// operator one), or more than eight times as many binary operators, does not parse, so
    /// neither parsing nor evaluating can exhaust the stack.
    static constexpr int32_t kMaxDepth = 256;

    /// The tree of the text, or null when the text does not parse (syntax errors, unknown names,
    /// wrong argument counts, empty text, formulas beyond the limits above). Variables are bound by index
    /// into `variables`.
    static std::unique_ptr<Expression> Parse(const YString& text, const Variables& variables);
};

}  // namespace veltrane::inline gui
