#pragma once
// The envelope menu's tools: points from a formula (the expression box), CSV export and import of
// points, and the sample level analyser (sample_level_analyser.h). Each tool replaces or extends
// the envelope's points in one step: the new points are made first, then swapped in under the
// envelope's lock taken exclusively (one sort, one cache rebuild), and the change event follows
// after release. A tool that fails leaves the points as they were. GUI thread only.

#include <cstdint>
#include <vector>

#include "core/events/event.h"
#include "gui/dialogs/edit_dialog.h"
#include "gui/values/numeric_value.h"

namespace veltrane::inline io {
class YStream;
}

namespace veltrane::audio {
class YEnvelope;
}

namespace veltrane::editors {

class YEnvelopeGraph;
class YEnvelopeGraphMenu;

/// Registers the four tools with the envelope menu ("Export CSV", "Import CSV", "Expression
/// evaluator", "Analyse audio"). Start-up, with the menu.
void InstallEnvelopeTools();

/// One point as the tools make it: the coordinates only; the rest are a new point's defaults.
struct EnvelopeToolPoint {
    double x = 0.0;
    double y = 0.0;
};

/// Puts the points into the graph's envelope: with replace the old points go, else the new ones
/// join them; sorted, cache rebuilt, change count advanced under the exclusive lock; then the
/// change event {0, graph, 0, -1} and a repaint of the graph's editor. Nothing without an envelope.
void SetEnvelopePoints(YEnvelopeGraph& graph, const std::vector<EnvelopeToolPoint>& points, bool replace);

// ---- CSV ----

/// "Export CSV": a save window ("ImportCSV", "Export a CSV file", "CSV files" csv); the points
/// as "x;y" lines with six decimals and CRLF, written whole or not at all (an error box names
/// the failure; an old file stays as it was).
void ExportEnvelopeCsv(YEnvelopeGraphMenu& menu);
/// "Import CSV": an open window ("ImportCSV", "Import a CSV file", "CSV files" csv;txt) with the
/// "Replace" check box; the whole file is read first, then the points change once. A read error
/// shows an error box and changes nothing; success reports "{0} points have been imported.".
void ImportEnvelopeCsv(YEnvelopeGraphMenu& menu);

/// Reads the whole file, then puts its points into the graph's envelope (SetEnvelopePoints);
/// returns their count. Throws the file's YException before anything changes.
int64_t ImportEnvelopeCsvFile(YEnvelopeGraph& graph, const YString& path, bool replace);
/// The CSV lines of the envelope's points (taken under its lock, shared).
void WriteEnvelopeCsv(YStream& stream, audio::YEnvelope& envelope);
/// One point per line that has a separator (the first ';', else the first ',', else the first
/// tab): both sides read as numbers (',' is a decimal point; text without a number reads 0, a NaN
/// too), clamped into the ranges. Lines are bytes; no limit on their number. Throws what the
/// stream throws.
void ReadEnvelopeCsv(YStream& stream, double minX, double maxX, double minY, double maxY,
                     std::vector<EnvelopeToolPoint>& points);

// ---- Formula ----

/// "GraphExpression": the edit dialog titled "Expression evaluator" (Ok only) with a "Number of
/// points" knob. Every change of the text or the count rebuilds the envelope from the formula;
/// a formula that does not parse, throws, or gives a NaN or an infinity for any x leaves it
/// as it was, without a message.
class ExpressionBox : public YEditDialog {
public:
    ExpressionBox(YControl* parent, YEnvelopeGraph& graph);
    ~ExpressionBox() override;

    /// Rebuilds the envelope from the current text and count; true when it did.
    bool Evaluate();
    /// The edit's text changed: rebuild, then queue the change event of changeTarget (if any).
    void OnTextChange(YEventArgs24& args);
    void OnCountChange(YEventArgs24& args);
    void OnTextResult(TextResult& result);

    YValueInt32 count;  // the number of points, 2..256
    YEnvelopeGraph* graph;
    YControl* countKnob = nullptr;
    YControl* changeTarget = nullptr;  // borrowed: the menu that opened the box
};

/// "Expression evaluator": runs the box modally; every text change also queues the menu's own
/// change event. Failures to build or run it go to an error box.
void OpenExpressionBox(YEnvelopeGraphMenu& menu);

/// The points of the formula at count equally spaced x over [minX, maxX], y clamped into
/// [minY, maxY]; false (points unspecified) when the text does not parse, evaluation throws or
/// any y is not finite. count below 2 counts as 2.
bool EvaluateFormulaPoints(const YString& formula, int32_t count, double minX, double maxX, double minY, double maxY,
                           std::vector<EnvelopeToolPoint>& points);

}  // namespace veltrane::editors
