/*
 * Reads a control from its XML definition and writes a control tree back out as a diagnostic dump.
 * ReadXml applies the element's attributes and then hands the child elements to the registered
 * creators, which call ReadXml on the controls they build, so a whole window is read by recursion.
 * An absent attribute leaves the control's current value, except "showhelp". The lookups share the
 * element's attribute cache, so each value is used before the next lookup. DumpStructure recurses
 * through the children in the same way but writes attribute names of its own, and
 * SaveControlStructure stores the result in the user's temp folder.
 */
#include "gui/definitions/control_xml.h"

#include <algorithm>

#include "core/containers/hashed_name.h"
#include "core/path.h"
#include "core/base/format.h"
#include "graphics/colour/colour.h"
#include "gui/control/control.h"
#include "gui/control/layout.h"
#include "gui/definitions/layout_measures.h"
#include "gui/values/keyword_lists.h"
#include "gui/definitions/type_registry.h"
#include "io/files/system_folders.h"
#include "io/files/whole_file_writer.h"
#include "io/streams/memory_stream.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

/// The attribute's value when the element has it (left in the element's attribute cache).
YVariant* FindCachedAttribute(YXmlNode& element, const char* name) {
    // HasAttribute has to run first, as it puts the attribute where GetAttribute reads it. The
    // returned pointer is good until the next lookup on the same element.
    return element.HasAttribute(YHashedName::FromLiteral(name)) ? &element.GetAttribute() : nullptr;
}

void ReadFlag(YXmlNode& element, const char* name, bool& flag) {
    if (YVariant* value = FindCachedAttribute(element, name)) flag = value->ToBool();
}

void ReadIntAttribute(YXmlNode& element, const char* name, int32_t& number) {
    if (YVariant* value = FindCachedAttribute(element, name)) number = value->ToInt();
}

/// A keyword's index; an empty text and names that are not in the table give `missing`, and an
/// index below `least` gives `missing` too.
template <class Table>
int32_t Keyword(const Table& table, const YString& text, int32_t missing, int32_t least) {
    const int32_t index = text.IsEmpty() ? -1 : table.Find(text);
    // With `missing` 0 and `least` 1, an unknown name (-1) and row 0 both give 0, and row 3 gives
    // 3. With `least` 0, row 0 counts as a proper match.
    return index < least ? missing : index;
}

YString PairText(int32_t a, int32_t b) { return YFormat(YString("{0.6},{1.6}")).AddInt(a).AddInt(b).text; }

void SetText(YXmlNode& node, const char* name, const YString& text) {
    YVariant value;
    value.SetText(text);
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

void SetFlag(YXmlNode& node, const char* name, bool on) {
    YVariant value;
    value.SetInt8(on ? 1 : 0);
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

}  // namespace

void YControl::ReadXml(YXmlNode& element) {
    YString id;
    // The current name is the fallback, so an element without "id" does not rename the control.
    SetName(element.GetAttributeText(id, YHashedName::FromLiteral("id"), Name()));
    if (YVariant* value = FindCachedAttribute(element, "visible")) SetVisible(value->ToBool());
    // Row 0 is a valid type here; an empty or unknown name turns the control into kWindow.
    if (YVariant* value = FindCachedAttribute(element, "controltype"))
        SetContentType(Keyword(ControlTypeNames(), value->ToString(), kWindow, 0));
    if (YVariant* value = FindCachedAttribute(element, "enabled")) SetEnabled(value->ToBool());
    ReadFlag(element, "tabstop", tabStop);
    if (YVariant* value = FindCachedAttribute(element, "font")) SetFont(Keyword(FontNames(), value->ToString(), 0, 1));
    if (YVariant* value = FindCachedAttribute(element, "colorize")) {
        // Starts at 0, so bytes that the conversion does not write stay zero.
        uint32_t colour = 0;
        ColorFromHexText(reinterpret_cast<uint8_t*>(&colour), value->ToString());
        SetColorizeColor(colour);
    }
    // Begins with the current position so that one coordinate can be given alone: a control at
    // 10,20 with "posx" 50 moves to 50,20. Both values are gathered first, so the control is moved
    // once.
    YPixelPoint position = ParentOffset();
    const bool hasX = FindCachedAttribute(element, "posx") != nullptr;
    // Reads the cached "posx" value, so it must stay ahead of the lookup of "posy", which replaces
    // the cache. The other coordinate and the two sizes follow the same pattern.
    if (hasX) position.x = element.GetAttribute().ToInt();
    const bool hasY = FindCachedAttribute(element, "posy") != nullptr;
    if (hasY) position.y = element.GetAttribute().ToInt();
    if (hasX || hasY) SetPosition(position.x, position.y);
    // Same scheme as the position: a 200 by 100 control with just "sizey" 40 becomes 200 by 40,
    // and with neither attribute SetSize is not called.
    YPixelSize size{Width(), Height()};
    const bool hasW = FindCachedAttribute(element, "sizex") != nullptr;
    if (hasW) size.width = element.GetAttribute().ToInt();
    const bool hasH = FindCachedAttribute(element, "sizey") != nullptr;
    if (hasH) size.height = element.GetAttribute().ToInt();
    if (hasW || hasH) SetSize(size.width, size.height);
    ReadIntAttribute(element, "minclientsizex", minClientSizeX);
    ReadIntAttribute(element, "minclientsizey", minClientSizeY);
    // One attribute sets both axes; "plastic" below works the same way.
    if (YVariant* value = FindCachedAttribute(element, "autodetectminimalsize"))
        autoMinimalWidth = autoMinimalHeight = value->ToBool();
    ReadFlag(element, "overlaycontrol", overlayControl);
    if (YVariant* value = FindCachedAttribute(element, "plastic")) plasticX = plasticY = value->ToBool();
    ReadFlag(element, "plasticadaptsize", plasticAdaptSize);
    ReadFlag(element, "collapsable", collapsible);
    if (YVariant* value = FindCachedAttribute(element, "collapsed")) SetCollapsed(value->ToBool());
    ReadIntAttribute(element, "layoutratiox", layoutRatioX);
    ReadIntAttribute(element, "layoutratioy", layoutRatioY);
    ReadIntAttribute(element, "layoutborderx", layoutBorderX);
    ReadIntAttribute(element, "layoutbordery", layoutBorderY);
    if (YVariant* value = FindCachedAttribute(element, "clientlayout")) {
        // Does nothing for 0, for a control without a parent, or when this control is the client
        // already. Finish checks the outcome right after ReadXml and then keeps the control out of
        // the owner's layouts.
        if (value->ToInt() != 0 && Parent() != nullptr && Parent()->ClientControl() != this)
            Parent()->SetClientControl(this);
    }
    if (YVariant* value = FindCachedAttribute(element, "layoutplacement"))
        layoutPlacement = Keyword(PlacementNames(), value->ToString(), 0, 1);
    ReadFlag(element, "layoutsaveratiox", keepRatioX);
    ReadFlag(element, "layoutsaveratioy", keepRatioY);
    if (YVariant* value = FindCachedAttribute(element, "caption")) SetCaption(value->ToString(), 2);
    if (YVariant* value = FindCachedAttribute(element, "captiontype"))
        SetCaptionType(Keyword(CaptionTypeNames(), value->ToString(), 0, 1));
    // A missing "showhelp" counts as 1; 0 never clears the marker.
    YVariant* showHelp = FindCachedAttribute(element, "showhelp");
    if (showHelp == nullptr || showHelp->ToInt() != 0) helpMarker = true;
    if (YVariant* value = FindCachedAttribute(element, "help")) {
        const YString help = value->ToString();
        SetHelp(help);
        // A help text sets the marker even when "showhelp" is 0. With "showhelp" 0 and no text or
        // an empty one, the marker keeps its earlier value.
        if (!help.IsEmpty()) helpMarker = true;
    }
    ReadFlag(element, "useparenthelp", useParentHelp);
    ReadFlag(element, "closeonescape", closeOnEscape);
    ReadFlag(element, "movetoscreencenter", moveToScreenCenter);
    ReadFlag(element, "autosavestate", autoSaveState);
    ReadFlag(element, "savewindowpos", saveWindowPos);
    ReadFlag(element, "savewindowsize", saveWindowSize);
    ReadFlag(element, "enablesavestate", enableSaveState);
    ReadFlag(element, "savesubcontrolstate", saveSubControlState);

    // The registered child elements become layouts and controls; other names are skipped. A
    // creator's exception ends the reading, and what was built stays.
    TypeRegistry& registry = EnsureTypeRegistry();
    // Children come last, so the owner already has its name, font, position and size when they are
    // built.
    for (YXmlNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling()) {
        // False means that a control directly under this element joins no layout, even if a layout
        // element came before it; only controls inside a layout element are placed. Layout
        // creators ignore the flag.
        if (ControlCreator* creator = registry.Find(*child)) creator->Create(*this, *child, false);
    }
}

// Most flags are written just when they differ from the usual state, so an absent "Enabled" or
// "ResizableX" means the control is enabled or resizable.
void YControl::DumpStructure(YXmlNode& node) {
    SetText(node, "ID", Name());
    YVariant descendants;
    descendants.SetInt32(CountDescendants());
    node.SetAttribute(YHashedName::FromLiteral("SUBCONTROLS"), descendants);
    const YPixelSize size = CurrentSize();
    // "Visible" tells whether the control can be seen at all, "VisibleControl" below whether its
    // own switch is on. A control that is switched on but 0 pixels wide gets "Visible" 0 and no
    // "VisibleControl".
    if (size.width <= 0 || size.height <= 0 || !IsVisibleRecursive(false)) SetFlag(node, "Visible", false);
    if (!IsVisible()) SetFlag(node, "VisibleControl", false);
    if (!IsEffectivelyEnabled()) SetFlag(node, "Enabled", false);
    if (layout::Plastic(*this)) SetFlag(node, "Plastic", true);
    if (useParentHelp) SetFlag(node, "UseParentHelp", true);
    if (helpRoot) SetFlag(node, "HelpRoot", true);
    if (!showSubControlHelp) SetFlag(node, "ShowSubControlHelp", false);
    if (!passesEnabled) SetFlag(node, "EnabledSubControls", false);
    if (IsCollapsed()) SetFlag(node, "Collapsed", true);
    // Bit 1 stands for the horizontal axis and bit 2 for the vertical one: a value of 2 writes
    // "ResizableX" 0 and leaves "ResizableY" out.
    const uint8_t resizable = layout::ResizableAxes(*this);
    if ((resizable & 1) == 0) SetFlag(node, "ResizableX", false);
    if ((resizable & 2) == 0) SetFlag(node, "ResizableY", false);
    SetText(node, "Pos", PairText(ParentOffset().x, ParentOffset().y));
    SetText(node, "MinSize", PairText(MinWidth(), MinHeight()));
    SetText(node, "Size", PairText(size.width, size.height));
    SetText(node, "TotalPos", PairText(WindowPosition().x, WindowPosition().y));
    SetText(node, "LayoutRatio", PairText(layoutRatioX, layoutRatioY));
    if (ClientControl() != nullptr) SetText(node, "ClientLayout", ClientControl()->Name());
    // Each layout becomes one node listing its controls by name, with a separator after every
    // name: controls ok and cancel give "ok, cancel, ". A layout without controls still gets a
    // node, with empty text.
    for (const auto& layout : Layouts()) {
        YString names;
        for (YControl* control : layout->Controls()) {
            names.Append(control->Name());
            names.Append(YString(", "));
        }
        node.AddChild(YString("layout"))->Value().SetText(names);
    }
    // Every child is dumped here, whether or not a layout lists it, so the nesting of the nodes
    // follows the control tree.
    for (YControl* child : Children()) child->DumpStructure(*node.AddChild(YString("control")));
}

YString GetTempFilePath(YString name) { return JoinPath(GetSystemFolder(kSystemFolderUserTemp), name); }

YString SaveControlStructure(YControl& window) {
    YXmlNode root{YString("ControlStructure")};
    window.DumpStructure(root);
    // The window's name comes from its definition: it may not lead out of the folder.
    YString name("ControlStructure_");
    // A window named main gives ControlStructure_main.xml; a later dump under the same name goes
    // to the same path.
    name.Append(window.Name());
    name.Append(YString(".xml"));
    const YString path = JoinPathConfined(GetSystemFolder(kSystemFolderUserTemp), name);
    // The whole text is built in memory before the file is written, so an exception while dumping
    // or saving the XML leaves an earlier file as it was.
    YMemoryStream text;
    root.Save(text, false, false);
    WriteWholeFile(path, text.Data(), text.GetSize());
    return path;
}

}  // namespace veltrane::inline gui
