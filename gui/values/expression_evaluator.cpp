/*
 * Turns formula text into a tree of Constant, Variable and Operation nodes and computes the tree's
 * value on demand. Parse runs a Parser whose methods call each other from loosest to tightest
 * binding: Conditional, Binary over its levels, Unary, then Primary, which goes back to
 * Conditional for parentheses and arguments. A null node passes up through the callers, so a bad
 * formula yields no partial tree. Names are resolved to indexes while parsing and Evaluate reads
 * the current values by those indexes, so the set given to Evaluate needs the same order as the
 * one used for Parse.
 */
#include "gui/values/expression_evaluator.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <string>
#include <utility>

#include "core/base/exception.h"
#include "core/random.h"

namespace veltrane::inline gui {

namespace {

// Operation codes, one per row of the operator table (same order).
enum Op : int32_t {
    kNegate,
    kNot,
    kAdd,
    kSubtract,
    kMultiply,
    kDivide,
    kPower,
    kModulo,
    // From here to kFromDb is the span Name() searches, with the code as row index into kTable; a
    // function placed outside it would not be found.
    kMax,
    kMin,
    kLimit,
    kTo01,
    kFrom01,
    kToM11,
    kFromM11,
    kSqrt,
    kSqr,
    kAbs,
    kExp,
    kSin,
    kCos,
    kTan,
    kSinh,
    kCosh,
    kTanh,
    kInv,
    kAsin,
    kAcos,
    kAtan,
    kLn,
    kLog10,
    kLog,
    kSgn,
    kFloor,
    kCeil,
    kRound,
    kRand,
    kF01,
    kFFrom01,
    kFFrom01Limit,
    kF01Range,
    kFFrom01Range,
    kFFrom01RangeLimit,
    kToDb,
    kFromDb,
    kEqual,
    kNotEqual,
    kLess,
    kLessEqual,
    kGreater,
    kGreaterEqual,
    kAnd,
    kOr,
    kXor,
    kConditional,
    kElse,
    kOpCount
};

constexpr int32_t kUnaryClass = 25;  // between "^" "%" and "*" "/"

// Parsing takes the name and arity of functions from here. Operator precedence comes from kLevels
// and PeekBinary(), so changing a number in the last column alone does not change how formulas
// group. Function names have to be lower case, because SameNameAsciiNoCase() folds just the typed
// name.
const std::vector<ExpressionEvaluator::Operator> kTable = {
    {"-", 1, kUnaryClass},
    {"!", 1, kUnaryClass},
    {"+", 2, 40},
    {"-", 2, 40},
    {"*", 2, 30},
    {"/", 2, 30},
    {"^", 2, 20},
    {"%", 2, 20},
    {"max", 2, 0},
    {"min", 2, 0},
    {"limit", 3, 0},
    {"to01", 3, 0},
    {"from01", 3, 0},
    {"tom11", 3, 0},
    {"fromm11", 3, 0},
    {"sqrt", 1, 0},
    {"sqr", 1, 0},
    {"abs", 1, 0},
    {"exp", 1, 0},
    {"sin", 1, 0},
    {"cos", 1, 0},
    {"tan", 1, 0},
    {"sinh", 1, 0},
    {"cosh", 1, 0},
    {"tanh", 1, 0},
    {"inv", 1, 0},
    {"asin", 1, 0},
    {"acos", 1, 0},
    {"atan", 1, 0},
    {"ln", 1, 0},
    {"log10", 1, 0},
    {"log", 2, 0},
    {"sgn", 1, 0},
    {"floor", 1, 0},
    {"ceil", 1, 0},
    {"round", 1, 0},
    {"rand", 1, 0},
    {"f01", 1, 0},
    {"ffrom01", 1, 0},
    {"ffrom01limit", 1, 0},
    {"f01range", 3, 0},
    {"ffrom01range", 3, 0},
    {"ffrom01rangelimit", 3, 0},
    {"todb", 1, 0},
    {"fromdb", 1, 0},
    {"==", 2, 50},
    {"!=", 2, 50},
    {"<", 2, 50},
    {"<=", 2, 50},
    {">", 2, 50},
    {">=", 2, 50},
    {"&&", 2, 60},
    {"||", 2, 60},
    {"^^", 2, 60},
    {"?", 3, 100},
    {":", 3, 100},
};
// Counts the codes, not the rows of kTable, which have to be kept at the same number by hand.
static_assert(kOpCount == 56);

// The frequency functions' default range: the audible band on a logarithmic scale.
constexpr double kLowHz = 20.0;
constexpr double kHighHz = 20000.0;

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// The zero test ends the loop before it reads past a shorter b, and the final test turns away a
// mere prefix: "log" against "log10" matches three characters, then finds '1' instead of the end.
bool SameNameAsciiNoCase(const YString& a, const char* b) {
    const int32_t n = a.Length();
    for (int32_t i = 0; i < n; ++i) {
        if (b[i] == 0 || LowerAscii(a.CharAt(i)) != static_cast<char16_t>(b[i])) return false;
    }
    return b[n] == 0;
}

bool SameNameNoCase(const YString& a, const YString& b) {
    if (a.Length() != b.Length()) return false;
    for (int32_t i = 0; i < a.Length(); ++i)
        if (LowerAscii(a.CharAt(i)) != LowerAscii(b.CharAt(i))) return false;
    return true;
}

double Truth(bool b) { return b ? 1.0 : 0.0; }
// A NaN gives 1, because std::min returns its first argument when the comparison fails.
double Clamp01(double v) { return std::max(0.0, std::min(1.0, v)); }

// Computes an operation whose arguments are already evaluated; a must hold as many values as the
// operation's arity. "&&", "||" and "?" are decided in Operation::Evaluate and would give 0 here.
double Apply(int32_t op, const double* a) {
    switch (op) {
        case kNegate: return -a[0];
        case kNot: return Truth(a[0] == 0.0);
        case kAdd: return a[0] + a[1];
        case kSubtract: return a[0] - a[1];
        case kMultiply: return a[0] * a[1];
        case kDivide: return a[0] / a[1];
        case kPower: return std::pow(a[0], a[1]);
        case kModulo: return std::fmod(a[0], a[1]);
        case kMax: return std::max(a[0], a[1]);
        case kMin: return std::min(a[0], a[1]);
        // The lower bound is applied last and wins if the bounds are crossed: limit(5, 4, 2) gives
        // 4.
        case kLimit: return std::max(a[1], std::min(a[2], a[0]));
        case kTo01: return (a[0] - a[1]) / (a[2] - a[1]);
        case kFrom01: return a[1] + a[0] * (a[2] - a[1]);
        case kToM11: return 2.0 * (a[0] - a[1]) / (a[2] - a[1]) - 1.0;
        case kFromM11: return a[1] + (a[0] + 1.0) * 0.5 * (a[2] - a[1]);
        case kSqrt: return std::sqrt(a[0]);
        case kSqr: return a[0] * a[0];
        case kAbs: return std::fabs(a[0]);
        case kExp: return std::exp(a[0]);
        case kSin: return std::sin(a[0]);
        case kCos: return std::cos(a[0]);
        case kTan: return std::tan(a[0]);
        case kSinh: return std::sinh(a[0]);
        case kCosh: return std::cosh(a[0]);
        case kTanh: return std::tanh(a[0]);
        case kInv: return 1.0 / a[0];
        case kAsin: return std::asin(a[0]);
        case kAcos: return std::acos(a[0]);
        case kAtan: return std::atan(a[0]);
        case kLn: return std::log(a[0]);
        case kLog10: return std::log10(a[0]);
        case kLog: return std::log(a[0]) / std::log(a[1]);
        // Zero and NaN come back unchanged, so a NaN is not hidden as 0.
        case kSgn: return a[0] > 0.0 ? 1.0 : a[0] < 0.0 ? -1.0 : a[0];
        case kFloor: return std::floor(a[0]);
        case kCeil: return std::ceil(a[0]);
        case kRound: return std::round(a[0]);
        // Dividing by 2^32 scales a 32-bit draw to 0 up to but not including 1; each evaluation
        // draws anew.
        case kRand: return a[0] * (NextRandom32() / 4294967296.0);
        case kF01: return std::log(a[0] / kLowHz) / std::log(kHighHz / kLowHz);
        // Equal steps in position multiply the frequency: ffrom01(0.5) is 20 * sqrt(1000), about
        // 632 Hz. Positions outside 0..1 continue beyond the range, which the limit form prevents.
        case kFFrom01: return kLowHz * std::pow(kHighHz / kLowHz, a[0]);
        case kFFrom01Limit: return kLowHz * std::pow(kHighHz / kLowHz, Clamp01(a[0]));
        case kF01Range: return std::log(a[0] / a[1]) / std::log(a[2] / a[1]);
        case kFFrom01Range: return a[1] * std::pow(a[2] / a[1], a[0]);
        case kFFrom01RangeLimit: return a[1] * std::pow(a[2] / a[1], Clamp01(a[0]));
        case kToDb: return 20.0 * std::log10(a[0]);
        case kFromDb: return std::pow(10.0, a[0] / 20.0);
        case kEqual: return Truth(a[0] == a[1]);
        case kNotEqual: return Truth(a[0] != a[1]);
        case kLess: return Truth(a[0] < a[1]);
        case kLessEqual: return Truth(a[0] <= a[1]);
        case kGreater: return Truth(a[0] > a[1]);
        case kGreaterEqual: return Truth(a[0] >= a[1]);
        case kXor: return Truth((a[0] != 0.0) != (a[1] != 0.0));
        default: return 0.0;
    }
}

using Expression = ExpressionEvaluator::Expression;
using Variables = ExpressionEvaluator::Variables;
using Node = std::unique_ptr<Expression>;

class Constant final : public Expression {
public:
    explicit Constant(double v) : value_(v) {}
    double Evaluate(const Variables&) const override { return value_; }

private:
    double value_;
};

class Variable final : public Expression {
public:
    explicit Variable(int32_t index) : index_(index) {}
    // Read at evaluation time, so writing through the pointer from Add() changes the next result
    // without a new parse.
    double Evaluate(const Variables& variables) const override { return variables.Value(index_); }

private:
    int32_t index_;
};

class Operation final : public Expression {
public:
    Operation(int32_t op, std::vector<Node> args) : op_(op), args_(std::move(args)) {}
    double Evaluate(const Variables& variables) const override {
        // These cases evaluate the operands they need and skip the rest: in "x == 0 ? 0 : 1 / x"
        // the division does not run for x = 0, and a rand() on the skipped side draws no number.
        switch (op_) {
            case kAnd: return Truth(args_[0]->Evaluate(variables) != 0.0 && args_[1]->Evaluate(variables) != 0.0);
            case kOr: return Truth(args_[0]->Evaluate(variables) != 0.0 || args_[1]->Evaluate(variables) != 0.0);
            case kConditional:
                return args_[0]->Evaluate(variables) != 0.0 ? args_[1]->Evaluate(variables)
                                                            : args_[2]->Evaluate(variables);
            default: break;
        }
        // Room for three is enough because no row of kTable has a larger arity.
        double values[3] = {0.0, 0.0, 0.0};
        for (size_t i = 0; i < args_.size(); ++i) values[i] = args_[i]->Evaluate(variables);
        return Apply(op_, values);
    }

private:
    int32_t op_;
    std::vector<Node> args_;
};

/// A recursive-descent parser over the text's code units; every failure unwinds as a null tree.
class Parser {
public:
    Parser(const YString& text, const Variables& variables) : text_(text), variables_(variables) {}

    Node ParseAll() {
        Node tree = Conditional();
        SkipBlanks();
        // Text left over after a complete formula is an error: "2 3" stops after the 2 and gives
        // null.
        if (!tree || pos_ != text_.Length()) return nullptr;
        return tree;
    }

private:
    struct Level {
        int32_t precedence;
        bool rightToLeft;
    };

    char16_t At(int32_t i) const { return i < text_.Length() ? text_.CharAt(i) : 0; }
    void SkipBlanks() {
        while (pos_ < text_.Length() && (At(pos_) == u' ' || At(pos_) == u'\t' || At(pos_) == u'\r' || At(pos_) == u'\n'))
            ++pos_;
    }
    bool Take(char16_t c) {
        SkipBlanks();
        if (At(pos_) != c) return false;
        ++pos_;
        return true;
    }

    // Each nested formula (parentheses, arguments, conditional branches), each prefix operator and
    // each right-hand side of a binary operator counts against the nesting limit.
    struct Depth {
        explicit Depth(Parser& p) : parser(p) { ++parser.depth_; }
        ~Depth() { --parser.depth_; }
        bool TooDeep() const { return parser.depth_ > ExpressionEvaluator::kMaxDepth; }
        Parser& parser;
    };

    static Node Make(int32_t op, std::vector<Node> args) { return std::make_unique<Operation>(op, std::move(args)); }
    static Node Make(int32_t op, Node a, Node b) {
        std::vector<Node> args;
        args.push_back(std::move(a));
        args.push_back(std::move(b));
        return Make(op, std::move(args));
    }

    // Both branches are parsed by Conditional() itself, so "a ? b : c ? d : e" becomes a ? b : (c
    // ? d : e). Without a '?' the condition is returned as it is, null included.
    Node Conditional() {
        Depth depth(*this);
        if (depth.TooDeep()) return nullptr;
        Node condition = Binary(0);
        if (!condition || !Take(u'?')) return condition;
        Node yes = Conditional();
        if (!yes || !Take(u':')) return nullptr;
        Node no = Conditional();
        if (!no) return nullptr;
        std::vector<Node> args;
        args.push_back(std::move(condition));
        args.push_back(std::move(yes));
        args.push_back(std::move(no));
        return Make(kConditional, std::move(args));
    }

    // The binary operator at the position in the precedence class, or -1 (nothing consumed).
    int32_t PeekBinary(int32_t precedence, int32_t& length) {
        SkipBlanks();
        const char16_t c = At(pos_), d = At(pos_ + 1);
        length = 1;
        int32_t op = -1;
        switch (precedence) {
            case 60:
                if (c == u'&' && d == u'&') op = kAnd;
                else if (c == u'|' && d == u'|') op = kOr;
                else if (c == u'^' && d == u'^') op = kXor;
                length = 2;
                break;
            case 50:
                // A '=' after '<' or '>' makes the longer operator, or "a <= b" would leave the
                // '=' unread; a lone '=' is no operator.
                if (c == u'=' && d == u'=') op = kEqual, length = 2;
                else if (c == u'!' && d == u'=') op = kNotEqual, length = 2;
                else if (c == u'<') op = d == u'=' ? (length = 2, kLessEqual) : kLess;
                else if (c == u'>') op = d == u'=' ? (length = 2, kGreaterEqual) : kGreater;
                break;
            case 40:
                if (c == u'+') op = kAdd;
                else if (c == u'-') op = kSubtract;
                break;
            case 30:
                if (c == u'*') op = kMultiply;
                else if (c == u'/') op = kDivide;
                break;
            case 20:
                // "^^" is left for class 60; taken as a power here, "a ^^ b" would fail at the
                // second '^'.
                if (c == u'^' && d != u'^') op = kPower;
                else if (c == u'%') op = kModulo;
                break;
            default: break;
        }
        return op;
    }

    // Levels: 0 "&&" "||" "^^", 1 comparisons, 2 "+" "-", 3 "*" "/", then the unary operators,
    // whose operand is level 4, "^" "%".
    static constexpr Level kLevels[5] = {{60, false}, {50, false}, {40, false}, {30, false}, {20, true}};

    // Parses operands of the next tighter level and folds this level's operators into left as they
    // come, so "8 - 3 - 2" becomes (8 - 3) - 2 = 3. Level 3 takes its operands from Unary(), which
    // goes on to level 4; that is why "-2^2" is -(2^2) = -4.
    Node Binary(int32_t level) {
        Node left = level == 3 ? Unary() : level == 4 ? Primary() : Binary(level + 1);
        if (!left) return nullptr;
        for (;;) {
            int32_t length = 0;
            const int32_t op = PeekBinary(kLevels[level].precedence, length);
            if (op < 0) return left;
            pos_ += length;
            // "^" groups to the right; "%" shares its class but groups to the left.
            const bool right = kLevels[level].rightToLeft && op == kPower;
            Depth depth(*this);
            if (depth.TooDeep()) return nullptr;
            // The right operand of '^' takes in the rest of its class, that of '%' just a primary:
            // "2 ^ 5 % 3" is 2 ^ (5 % 3) = 4, while "10 % 4 ^ 2" is (10 % 4) ^ 2 = 4.
            Node rightSide = right ? Binary(level) : level == 3 ? Unary() : level == 4 ? Primary() : Binary(level + 1);
            if (!rightSide) return nullptr;
            left = Make(op, std::move(left), std::move(rightSide));
            // Left-grouped chains add tree height without nesting the parser, and Evaluate
            // recurses down that height. chain_ counts over the whole formula and is not reset, so
            // the 2049th binary operator fails.
            if (++chain_ > ExpressionEvaluator::kMaxDepth * 8) return nullptr;  // long flat chains
            // The recursive call has already consumed what follows in this class.
            if (right) return left;
        }
    }

    Node Unary() {
        SkipBlanks();
        const char16_t c = At(pos_);
        Depth depth(*this);
        if (depth.TooDeep()) return nullptr;
        if ((c == u'-' || c == u'!') && !(c == u'!' && At(pos_ + 1) == u'=')) {
            ++pos_;
            // Recursing here accepts stacked prefixes such as "--x" and "!-x".
            Node operand = Unary();
            if (!operand) return nullptr;
            std::vector<Node> args;
            args.push_back(std::move(operand));
            return Make(c == u'-' ? kNegate : kNot, std::move(args));
        }
        if (c == u'+') {
            ++pos_;
            return Unary();
        }
        return Binary(4);
    }

    Node Primary() {
        SkipBlanks();
        const char16_t c = At(pos_);
        if (c == u'(') {
            ++pos_;
            Node inner = Conditional();
            if (!inner || !Take(u')')) return nullptr;
            return inner;
        }
        if ((c >= u'0' && c <= u'9') || c == u'.') return Number();
        if (c == u'-' || c == u'!' || c == u'+') return Unary();  // "2^-1"
        if (IsNameStart(c)) return Name();
        return nullptr;
    }

    static bool IsNameStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
    static bool IsNamePart(char16_t c) { return IsNameStart(c) || (c >= u'0' && c <= u'9'); }

    Node Number() {
        std::string digits;
        int32_t p = pos_;
        auto run = [&] {
            while (At(p) >= u'0' && At(p) <= u'9') digits.push_back(static_cast<char>(At(p++)));
        };
        run();
        if (At(p) == u'.') {
            digits.push_back('.');
            ++p;
            run();
        }
        if (digits == ".") return nullptr;
        if (At(p) == u'e' || At(p) == u'E') {
            // Looks ahead with q so that an 'e' without digits stays unread: "2e" gives 2, and the
            // leftover 'e' makes ParseAll() fail.
            int32_t q = p + 1;
            if (At(q) == u'+' || At(q) == u'-') ++q;
            if (At(q) >= u'0' && At(q) <= u'9') {
                digits.push_back('e');
                if (At(p + 1) == u'-') digits.push_back('-');
                p = q;
                run();
            }
        }
        pos_ = p;
        double value = 0.0;
        const std::from_chars_result read = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars leaves value untouched when the number is out of range, so the exponent's
        // sign picks the result: "1e-999" becomes 0 and "1e999" infinity.
        if (read.ec == std::errc::result_out_of_range)  // a huge or tiny exponent
            value = digits.find("e-") != std::string::npos ? 0.0 : HUGE_VAL;
        return std::make_unique<Constant>(value);
    }

    Node Name() {
        const int32_t start = pos_;
        while (IsNamePart(At(pos_))) ++pos_;
        const YString name = text_.Substring(start, pos_ - start);
        SkipBlanks();
        // Without a parenthesis the name is a variable, so a variable may share a function's name:
        // "max" and "max(1, 2)" do not clash. Blanks before the '(' are allowed.
        if (At(pos_) != u'(') {
            const int32_t index = variables_.Find(name);
            if (index < 0) return nullptr;
            return std::make_unique<Variable>(index);
        }
        int32_t op = -1;
        for (int32_t i = kMax; i <= kFromDb; ++i) {
            if (SameNameAsciiNoCase(name, kTable[static_cast<size_t>(i)].name)) {
                op = i;
                break;
            }
        }
        if (op < 0) return nullptr;
        ++pos_;  // '('
        std::vector<Node> args;
        // The count has to match exactly: "max(1)" fails on the missing comma, "max(1, 2, 3)" on
        // the missing ')'.
        const int32_t arity = kTable[static_cast<size_t>(op)].arity;
        for (int32_t i = 0; i < arity; ++i) {
            if (i > 0 && !Take(u',')) return nullptr;
            Node arg = Conditional();
            if (!arg) return nullptr;
            args.push_back(std::move(arg));
        }
        if (!Take(u')')) return nullptr;
        return Make(op, std::move(args));
    }

    // Borrowed for the length of Parse(); the finished tree holds numbers and indexes and does not
    // refer back to the text.
    const YString& text_;
    const Variables& variables_;
    int32_t pos_ = 0;
    int32_t depth_ = 0;
    int32_t chain_ = 0;
};

}  // namespace

const std::vector<ExpressionEvaluator::Operator>& ExpressionEvaluator::Operators() { return kTable; }

double* ExpressionEvaluator::Variables::Add(const YString& name, double initial) {
    const int32_t found = Find(name);
    // A known name keeps its cell and index but takes the new initial value.
    if (found >= 0) {
        *entries_[static_cast<size_t>(found)].value = initial;
        return entries_[static_cast<size_t>(found)].value.get();
    }
    // The double has its own allocation, so pointers handed out earlier survive growth of
    // entries_. Entries are only appended, which keeps the indexes in parsed trees valid.
    entries_.push_back({name, std::make_unique<double>(initial)});
    return entries_.back().value.get();
}

int32_t ExpressionEvaluator::Variables::Find(const YString& name) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (SameNameNoCase(entries_[i].name, name)) return static_cast<int32_t>(i);
    return -1;
}

double ExpressionEvaluator::Variables::Value(int32_t index) const {
    if (index < 0 || index >= Count()) throw YException(YString("Unknown variable in expression."), YException::kGeneral);
    return *entries_[static_cast<size_t>(index)].value;
}

std::unique_ptr<ExpressionEvaluator::Expression> ExpressionEvaluator::Parse(const YString& text,
                                                                            const Variables& variables) {
    Parser parser(text, variables);
    return parser.ParseAll();
}

}  // namespace veltrane::inline gui
