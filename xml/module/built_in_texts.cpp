#include "xml/module/built_in_texts.h"

namespace veltrane::inline xml {

// Help texts asked for by name (mark-up: <p> breaks a paragraph).
const TextRow kBuiltInTextRows[] = {
    {"F_Expressions",
     "Numbers are written with a dot as the decimal point, for example 0.25 or 1e-3. Parentheses group as "
     "usual.<p>Operators, from the most tightly binding: ^ (power) and % (remainder); - (negation) and ! (not); "
     "* and /; + and -; the comparisons == != < <= > >=, which give 1 when true and 0 when false; && (and), "
     "|| (or) and ^^ (exclusive or); and finally c ? a : b, which gives a when c is not 0 and b otherwise.<p>"
     "Functions of one argument: sqrt, sqr (square), abs, exp, ln, log10, sin, cos, tan, asin, acos, atan, sinh, "
     "cosh, tanh, inv (1 divided by the value), sgn (sign), floor, ceil, round, rand (a random number from 0 up "
     "to the value), todb (level to decibels), fromdb (decibels to level), f01 (frequency in Hz to 0..1 over "
     "20 Hz to 20 kHz), ffrom01 (the reverse) and ffrom01limit (the same with the position kept within 0..1).<p>"
     "Functions of two arguments: min(a, b), max(a, b) and log(value, base).<p>"
     "Functions of three arguments, each taking a value and a range a..b: limit (keeps the value within the "
     "range), to01 and from01 (the range to 0..1 and back), tom11 and fromm11 (the range to -1..1 and back), "
     "f01range, ffrom01range and ffrom01rangelimit (the frequency functions over the range a..b in Hz)."},
    {nullptr, nullptr},
};

}  // namespace veltrane::inline xml
