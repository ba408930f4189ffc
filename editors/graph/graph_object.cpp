/*
 * Connects graph objects to the editor showing them: the lookup casts the stored editor and gives
 * null for another kind, view changes refresh the mapping, and value texts come from the editor's
 * formatter.
 */
#include "editors/graph/graph_object.h"

#include "editors/graph/graph_editor.h"

namespace veltrane::editors {

YGraphEditor* EditorOf(const YGraphObjectBase& object) { return dynamic_cast<YGraphEditor*>(object.graphEditor); }

void YGraphObject::OnViewChanged(veltrane::presets::YGraphEditor& editor) { UpdateTransform(range, editor); }

double YWaveformGraph::ValueToAxis(double value) const { return value; }

double YWaveformGraph::AxisToValue(double axis) const { return axis; }

YString YWaveformGraph::FormatValue(double value) const {
    const YGraphEditor* editor = EditorOf(*this);
    return editor != nullptr ? editor->FormatXValue(value) : YString();
}

}  // namespace veltrane::editors
