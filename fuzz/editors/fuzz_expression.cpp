// Formulas typed by users: random text is parsed and, when it parses, evaluated at a few x, also
// through the envelope tool that turns it into points. Nothing may crash or run away; a result
// may be any double, and the points, when made, are finite and inside the ranges.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/base/exception.h"
#include "editors/graph/envelope_tools.h"
#include "gui/values/expression_evaluator.h"

using namespace veltrane;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const YString text = YString::FromLatin1(std::string_view(reinterpret_cast<const char*>(data), size));
    ExpressionEvaluator::Variables variables;
    double* x = variables.Add(YString("x"), 0);
    const auto tree = ExpressionEvaluator::Parse(text, variables);
    if (tree) {
        for (double v : {0.0, 0.5, 1.0, -3.0}) {
            *x = v;
            try {
                (void)tree->Evaluate(variables);
            } catch (const YException&) {
            }
        }
    }
    std::vector<veltrane::editors::EnvelopeToolPoint> points;
    if (veltrane::editors::EvaluateFormulaPoints(text, 5, 0, 1, -1, 1, points)) {
        Check(points.size() == 5);
        for (const auto& p : points) Check(std::isfinite(p.y) && p.y >= -1 && p.y <= 1);
    }
    return 0;
}
