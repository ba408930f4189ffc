/*
 * Connects the envelope menu's entries to their tools and gives those tools one shared way to
 * change points. SetEnvelopePoints builds the new points first, edits the envelope under the
 * exclusive lock, and only then notifies listeners and repaints, so handlers do not run inside
 * that lock scope.
 */
#include "editors/graph/envelope_tools.h"

#include <memory>

#include "audio/envelope/envelope.h"
#include "core/base/lock.h"
#include "editors/graph/envelope_graph.h"
#include "editors/graph/envelope_graph_menu.h"
#include "editors/graph/graph_editor.h"
#include "editors/graph/graph_object.h"
#include "editors/graph/sample_level_analyser.h"

namespace veltrane::editors {

void InstallEnvelopeTools() {
    SetEnvelopeMenuToolHandler(EnvelopeMenuTool::ExportCsv, ExportEnvelopeCsv);
    SetEnvelopeMenuToolHandler(EnvelopeMenuTool::ImportCsv, ImportEnvelopeCsv);
    SetEnvelopeMenuToolHandler(EnvelopeMenuTool::Expression, OpenExpressionBox);
    SetEnvelopeMenuToolHandler(EnvelopeMenuTool::AnalyseAudio, OpenSampleLevelAnalyzer);
}

void SetEnvelopePoints(YEnvelopeGraph& graph, const std::vector<EnvelopeToolPoint>& points, bool replace) {
    audio::YEnvelope* envelope = graph.Envelope();
    if (envelope == nullptr) return;
    // Made before the lock, so evaluating threads wait only for the swap and the sort.
    std::vector<std::unique_ptr<audio::EnvelopePoint>> made;
    made.reserve(points.size());
    for (const EnvelopeToolPoint& p : points) made.push_back(std::make_unique<audio::EnvelopePoint>(p.x, p.y, 0.0));
    {
        ScopedLock hold(graph.GetLock(), true, true);
        if (replace) envelope->DeletePoints();
        // Grows the list at most once, before the appends.
        const int32_t needed = envelope->Count() + static_cast<int32_t>(made.size());
        if (needed > envelope->Points.Capacity()) envelope->Points.SetCapacity(needed);
        // Ownership leaves the unique_ptr here. Points arrive in the caller's order, behind any
        // old ones, so the sort has to follow, and the cache must be rebuilt from the sorted list.
        for (auto& p : made) envelope->AppendPoint(p.release());
        envelope->SortPoints();
        envelope->RebuildPointCache();
        envelope->BumpStamp();
    }
    graph.NotifyAllChanged();
    if (YGraphEditor* editor = EditorOf(graph)) editor->Invalidate();
}

}  // namespace veltrane::editors
