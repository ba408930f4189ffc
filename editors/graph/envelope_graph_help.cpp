// The envelope graph's help: its title, description and one item per gesture.

#include "editors/graph/envelope_graph.h"
#include "gui/control/control_help.h"
#include "xml/dom/xml_node.h"

namespace veltrane::editors {

// Fills the caller's node in place: two attributes carry the title and the description, and each
// gesture becomes a child node of its own. The loop adds children without removing earlier ones,
// so a node should be filled once.
void YEnvelopeGraph::GetHelp(YXmlNode& node) {
    // A graph without the interactive flag leaves the node untouched: no title, no description and
    // no gesture items.
    if ((flags & kInteractive) == 0) return;
    SetHelpAttribute(node, "controlname", YString("Envelope graph"));
    SetHelpAttribute(
        node, "control",
        YString("Envelope graph provides an extremely advanced way to edit any kind of shape that you can imagine. An "
                "envelope has a potentially unlimited number of points, connected by several types of curves with "
                "adjustable curvature (drag the dot in the middle of each arc) and the surroundings of each point can "
                "also be automatically smoothed using the smoothness (horizontal pull rod) control. You can also "
                "literally draw the shape in drawing mode (available via the main context menu)."));
    // The children are written in array order. The commas between items matter, because adjacent
    // literals join: a lost comma would silently merge two gestures into one item. Inline tags
    // must open and close within one item, since each is stored as a text of its own.
    static const char* const kItems[] = {
        "<control>Left mouse button</control> can be used to select points. If there is a <i>point</i>, you can move "
        "it (or the entire selection) by dragging it. If there is a <i>curvature circle</i>, you can set up its "
        "tension by dragging it. If there is a <i>line</i>, you can drag both edge points of it. If there is a "
        "<i>smoothing controller</i>, you can drag its size. Hold <control>Shift</control> to drag more precisely. "
        "Hold <control>Ctrl</control> to create a new point and to remove any points above or below.",
        "<control>Left mouse button double click</control> can be used to create a new point. If there is a "
        "<i>point</i>, it will be removed instead. If there is a <i>curvature circle</i>, zero tension will be set. If "
        "there is a <i>smoothing controller</i>, zero size will be set.",
        "<control>Right mouse button</control> shows a context menu relevant to the object under the cursor or to the "
        "entire selection. Hold <control>Ctrl</control> to create or remove any points above or below.",
        "<control>Middle mouse button</control> drag creates a new point and removes any points above or below. It is "
        "the same as holding Ctrl and dragging using left mouse button.",
        "<control>Mouse wheel</control> over a point modifies its smoothing controller. If no point is selected, then "
        "all points are modified.",
        "<control>Ctrl+A</control> selects all points. <control>Delete</control> deletes all selected points.",
    };
    // The loop takes its length from the array, so a gesture added above needs no other change.
    // The six strings give six controlitem children.
    for (const char* item : kItems) node.AddChild(YString("controlitem"))->Value().SetText(YString(item));
}

}  // namespace veltrane::editors
