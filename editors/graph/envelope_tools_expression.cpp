/*
 * Fills an envelope from a formula in x while the user types. Each change of text or count leads
 * to Evaluate, which copies the envelope's ranges under a shared lock, computes all points into a
 * local list, and passes them to SetEnvelopePoints only if the whole formula succeeded. The menu
 * that opened the box can be told of text changes through a borrowed pointer.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/envelope/envelope.h"
#include "core/base/exception.h"
#include "core/text/character_filter.h"
#include "editors/graph/envelope_graph.h"
#include "editors/graph/envelope_graph_menu.h"
#include "editors/graph/envelope_tools.h"
#include "gui/dialogs/message_box.h"
#include "gui/values/expression_evaluator.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/text/edit.h"

namespace veltrane::editors {

namespace {

// Two is the least that works, because the spacing divides by the count minus 1.
constexpr int32_t kMinimumCount = 2;
constexpr int32_t kMaximumCount = 256;
constexpr int32_t kDefaultCount = 16;

}  // namespace

bool EvaluateFormulaPoints(const YString& formula, int32_t count, double minX, double maxX, double minY, double maxY,
                           std::vector<EnvelopeToolPoint>& points) {
    ExpressionEvaluator::Variables variables;
    // Points at the variable's own storage: writing through it sets the x that the next Evaluate
    // call sees.
    double* x = variables.Add(YString("x"), 0.0);
    const std::unique_ptr<ExpressionEvaluator::Expression> tree = ExpressionEvaluator::Parse(formula, variables);
    if (!tree) return false;  // "Expression couldn't be parsed. Please check your syntax." (not shown)
    const int32_t n = std::max(count, kMinimumCount);
    const double span = maxX - minX;
    points.clear();
    points.reserve(static_cast<size_t>(n));
    try {
        // The first x is minX and the last is at maxX. Five points over 0 to 1 give 0, 0.25, 0.5,
        // 0.75 and 1.
        for (int32_t i = 0; i < n; ++i) {
            *x = span / (n - 1) * i + minX;
            const double y = tree->Evaluate(variables);
            // A point at NaN or infinity would poison the curve: the whole formula is refused.
            if (!std::isfinite(y)) return false;
            // Clamping comes after the finite check, since it would otherwise turn an infinity
            // into an ordinary bound.
            points.push_back({*x, std::max(minY, std::min(maxY, y))});
        }
    } catch (const YException&) {
        return false;
    }
    return true;
}

ExpressionBox::ExpressionBox(YControl* parent, YEnvelopeGraph& envelopeGraph)
    : YEditDialog(parent, YString("GraphExpression"), YString("Expression evaluator"), YString(), false,
                  TheAnyTextFilter(), false, kSingleLine, false),
      count(ValueSource<int32_t>{kDefaultCount}, kMinimumCount, kMaximumCount),
      graph(&envelopeGraph) {
    count.inc = 1;
    count.maxinc = 10;
    count.defaultValue = kDefaultCount;
    OnChange.Connect(this, &ExpressionBox::OnTextChange);
    textResult.Connect(this, &ExpressionBox::OnTextResult);
    // Without a panel there is no knob, and the count stays at its default of 16.
    if (YControl* panel = Panel()) {
        countKnob = panel->AddKnob(YString("Number of points"), YString("Count"), &count, false);
        countKnob->OnChange.Connect(this, &ExpressionBox::OnCountChange);
    }
}

ExpressionBox::~ExpressionBox() = default;

bool ExpressionBox::Evaluate() {
    audio::YEnvelope* envelope = graph->Envelope();
    if (envelope == nullptr || Editor() == nullptr) return false;
    double minX, maxX, minY, maxY;
    {
        // The shared hold must end before SetEnvelopePoints takes this lock exclusively.
        ScopedLock hold(graph->GetLock(), true, false);
        minX = envelope->MinX, maxX = envelope->MaxX, minY = envelope->MinY, maxY = envelope->MaxY;
    }
    std::vector<EnvelopeToolPoint> points;
    if (!EvaluateFormulaPoints(Editor()->GetText(), count.Get(), minX, maxX, minY, maxY, points)) return false;
    SetEnvelopePoints(*graph, points, true);
    return true;
}

// The change event is posted even when the formula was refused and the envelope kept its points.
void ExpressionBox::OnTextChange(YEventArgs24&) {
    Evaluate();
    if (changeTarget != nullptr) changeTarget->PostOnChange();
}

void ExpressionBox::OnCountChange(YEventArgs24&) { Evaluate(); }

void ExpressionBox::OnTextResult(TextResult&) { Evaluate(); }

void OpenExpressionBox(YEnvelopeGraphMenu& menu) {
    try {
        ExpressionBox box(&menu, *menu.Graph);
        box.changeTarget = &menu;
        // The result is ignored because every valid edit has already been applied; closing the box
        // undoes nothing.
        box.RunModal();
    } catch (const YException& e) {
        ShowErrorMessage(&menu, e.Message());
    }
}

}  // namespace veltrane::editors
