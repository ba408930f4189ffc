#pragma once
// Graph objects that map a value range of their own onto the editor's plot: YGraphObject keeps
// the mapping current on every view change (following the editor's zoom on the axes whose
// follow flag is set) and has a change event; YWaveformGraph adds the value conversions and
// texts of a layer showing sample data. GUI thread only.

#include "core/events/event.h"
#include "core/base/ystring.h"
#include "presets/graph_object.h"

namespace veltrane::editors {

class YGraphEditor;

/// The graph editor showing the object, or null when it is in none (or in another kind).
YGraphEditor* EditorOf(const YGraphObjectBase& object);

class YGraphObject : public YGraphObjectBase {
public:
    /// Maps the object's range onto the editor's plot through the editor's view.
    void OnViewChanged(veltrane::presets::YGraphEditor& editor) override;

    YEvent24 Changed;
};

class YWaveformGraph : public YGraphObject {
public:
    /// A value to its place on the axis; the identity.
    virtual double ValueToAxis(double value) const;
    /// The inverse; the identity.
    virtual double AxisToValue(double axis) const;
    /// The text of a value by the editor's x-value formatter (empty without an editor).
    virtual YString FormatValue(double value) const;
};

}  // namespace veltrane::editors
