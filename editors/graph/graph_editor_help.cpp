// The graph editor's help: its own title, description and gesture items, then the sections of
// its visible graph objects appended to the help's info text.

#include "editors/graph/graph_editor.h"
#include "gui/control/control_help.h"
#include "xml/dom/xml_node.h"

namespace veltrane::editors {
namespace {

// Wraps one help text in a controlitem child of the node. YGraphEditor::GetHelp later looks for
// that same child name when it gathers the items of each graph object, so the two must stay equal.
void AddItem(YXmlNode& node, const char* text) { node.AddChild(YString("controlitem"))->Value().SetText(YString(text)); }

}  // namespace

void YGraphEditor::GetHelp(YXmlNode& node) {
    // The base class fills the node first, so the title and description set next are this editor's
    // own, and any info text it wrote is there to be extended at the end.
    GraphEditorPanel::GetHelp(node);
    SetHelpAttribute(node, "controlname", YString("Graph editor"));
    SetHelpAttribute(node, "control", YString("Graph editor will show and edit one or more graphs."));
    // One zoomable axis is enough for the zoomer item, while the wheel and Alt-drag items below
    // need both axes.
    if (HasOption(kZoomX) || HasOption(kZoomY)) {
        AddItem(node,
                "<control>Zoomers</control> below and on the right control the zoom amount and position of the view.");
    }
    if (HasOption(kZoomX) && HasOption(kZoomY)) {
        // No number keys set the zoom, so the wheel's item does not offer them.
        AddItem(node,
                "<control>Mouse wheel</control> zooms in or out. Hold <control>Shift</control> to move the view "
                "horizontally instead, without zooming. Hold <control>Ctrl</control> to move the view vertically "
                "instead, without zooming. Alternatively you can zoom in using <control>Alt + right button "
                "double click</control> and out using <control>Alt + left button double click</control>.");
        AddItem(node,
                "<control>Drag a rectangle using the left mouse button while holding Alt</control> zooms into "
                "the selected rectangle if possible.");
        AddItem(node,
                "<control>Drag using the left mouse button while holding Alt and Ctrl</control> to scroll the "
                "view. This is not possible when zoomed all the way out as there is nothing to scroll.");
    }
    YString sections;
    for (YGraphObjectBase* graph : graphs) {
        if ((graph->flags & YGraphObjectBase::kVisible) == 0) continue;
        // Each object writes into a scratch node, so its title and description cannot replace the
        // editor's own attributes in the outer node.
        YXmlNode help(YString("help"));
        graph->GetHelp(help);
        const YString title = HelpAttribute(help, "controlname");
        // An object without a title gets no header, but its description and items are still
        // appended.
        if (!title.IsEmpty()) {
            sections.Append(YString("<header1>"));
            sections.Append(title);
            sections.Append(YString("</header1>"));
        }
        sections.Append(HelpAttribute(help, "control"));
        for (YXmlNode* item = help.FirstChild(); item != nullptr; item = item->NextSibling()) {
            if (item->Name() != YString("controlitem")) continue;
            sections.Append(YString("<li>"));
            sections.Append(item->Value().ToString());
            sections.Append(YString("</li>"));
        }
    }
    // With no visible object contributing text, the info attribute stays exactly as the base class
    // left it.
    if (sections.IsEmpty()) return;
    YString info = HelpAttribute(node, "info");
    info.Append(sections);
    SetHelpAttribute(node, "info", info);
}

}  // namespace veltrane::editors
