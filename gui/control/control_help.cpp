// The help of controls: help nodes, their mark-up, the help menu and the help window.

#include "gui/control/control_help.h"

#include <atomic>
#include <memory>

#include "core/events/command.h"
#include "core/base/exception.h"
#include "gui/control/control.h"
#include "gui/control/control_slots.h"
#include "gui/control/documentation_generator.h"
#include "gui/markup/stml_document.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

// A missing attribute comes back as empty text, so callers test IsEmpty() and do not tell "absent"
// from "empty".
YString HelpAttribute(const YXmlNode& node, const char* name) {
    YString text;
    node.GetAttributeText(text, YHashedName::FromLiteral(name), YString());
    return text;
}

void SetHelpAttribute(YXmlNode& node, const char* name, const YString& text) {
    YVariant value;
    value.SetText(text);
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

namespace {

// Holds a plain pointer that nothing here deletes, so the service must outlive its registration.
// While it is null, ShowHelpWindow falls back to the runHelpViewer slot.
std::atomic<HelpViewerService*> g_viewerService{nullptr};

YString Attribute(const YXmlNode& node, const char* name) { return HelpAttribute(node, name); }

void SetAttributeText(YXmlNode& node, const char* name, const YString& text) { SetHelpAttribute(node, name, text); }

// Looks at attributes and children only; a node that carries just a value still counts as empty.
bool IsEmptyNode(const YXmlNode& node) { return node.Attributes().Count() == 0 && node.FirstChild() == nullptr; }

// The help of a help container's children: each child with help of its own as a "subcontrol";
// a child without any, unless it gathers help itself, lends its children instead.
void AddChildrenHelp(YControl& control, YXmlNode& node) {
    for (YControl* child : control.Children()) {
        // The skip comes before the descent below, so everything inside a hidden child or a nested
        // top window is left out too.
        if (child->IsTopWindow() || !child->IsVisible()) continue;
        // GetHelp needs a node to write into, so one is added first and taken out again if it
        // stays empty.
        YXmlNode* sub = node.AddChild(YString("subcontrol"));
        child->GetHelp(*sub);
        if (!IsEmptyNode(*sub)) continue;
        node.RemoveChild(sub, false);
        // Passing the same node keeps helpless containers out of the tree: a plain panel with two
        // helpful buttons gives two "subcontrol" nodes directly under node. A helpRoot child has
        // already had its chance to gather in its own GetHelp, and descending here would override
        // its showSubControlHelp.
        if (!child->helpRoot) AddChildrenHelp(*child, node);
    }
}

void Append(YString& out, const char* text) { out.Append(YString(text)); }

void AppendMarkup(const YXmlNode& node, YString& out) {
    // Texts go in as they stand, so tags inside a help text act as mark-up in the parsed document.
    out.Append(Attribute(node, "info"));
    const YString name = Attribute(node, "controlname");
    if (!name.IsEmpty()) {
        Append(out, "<p><b>");
        out.Append(name);
        Append(out, "</b></p>");
    }
    const YString description = Attribute(node, "control");
    if (!description.IsEmpty()) {
        Append(out, "<p>");
        out.Append(description);
    }
    // Children keep their order in the tree; a kind not named below is dropped together with its
    // subtree.
    for (const YXmlNode* child = node.FirstChild(); child != nullptr; child = child->NextSibling()) {
        const YString kind = child->Name();
        if (kind == YString("controlitem")) {
            Append(out, "<li>");
            out.Append(child->Value().ToString());
            Append(out, "</li>");
        } else if (kind == YString("command")) {
            Append(out, "<p>");
            out.Append(child->Value().ToString());
        } else if (kind == YString("subcontrol") || kind == YString("parent")) {
            Append(out, "<p>");
            AppendMarkup(*child, out);
        }
    }
}

}  // namespace

void SetHelpViewerService(HelpViewerService* service) { g_viewerService.store(service); }
HelpViewerService* GetHelpViewerService() { return g_viewerService.load(); }

// Writes nothing when there is no help text, command text or child help; AddChildrenHelp relies on
// that to recognise a control without help.
void YControl::GetHelp(YXmlNode& node) {
    if (!help_.IsEmpty()) SetAttributeText(node, "info", help_);
    for (const YString& text : CommandHelpTexts(stateItems_)) node.AddChild(YString("command"))->Value().SetText(text);
    if (helpRoot && showSubControlHelp) AddChildrenHelp(*this, node);
}

void CollectHelp(YControl& control, YXmlNode& node) {
    control.GetHelp(node);
    YXmlNode* into = &node;
    // Each step tests the flag of c, not of its parent. If a button and its panel both set
    // useParentHelp and the form around them does not, the button's node holds a "parent" for the
    // panel, which holds a "parent" for the form, and the walk ends there.
    for (YControl* c = &control;
         c->useParentHelp && c->Parent() != nullptr && !c->IsTopWindow() && !c->Parent()->IsRootContainer();
         c = c->Parent()) {
        into = into->AddChild(YString("parent"));
        c->Parent()->GetHelp(*into);
    }
}

YString HelpMarkup(const YXmlNode& node) {
    YString out;
    AppendMarkup(node, out);
    return out;
}

void ShowHelpWindow(YControl* window, YControl& control) {
    HelpViewerService* viewer = GetHelpViewerService();
    ExceptionGuard("ShowHelpWindow", [&] {
        YXmlNode help(YString("help"));
        CollectHelp(control, help);
        // Help texts write "<name>", "<shortcut>" and the like: the standard tag sets define them.
        YString text(StandardTagSets);
        text.Append(HelpMarkup(help));
        // Created outside the try so that a failed Parse still leaves a document for the caption.
        auto document = std::make_shared<StmlDocument>();
        try {
            document->Parse(text);
        } catch (const YException& e) {
            ReportSwallowed("ShowHelpWindow", e);  // the window shows what was parsed before the fault
        }
        const YCaptionRef caption = YCaptionRef::FromDocument(document);
        bool web = false;
        // The registered service wins over the slot; with neither, web stays false and no page is
        // written.
        if (viewer != nullptr) {
            web = viewer->RunHelpViewer(window, caption, YString("Help"), true);
        } else if (const ControlSlots::RunHelpViewer run = InstalledControlSlots().runHelpViewer.load()) {
            web = run(window, caption, YString("Help"), true);
        }
        if (!web) return;
        YControl* top = control.TopWindow();
        try {
            // The page covers the whole top window, or just the control if it has none. WritePage
            // runs first, so if it throws, OpenPage is never reached.
            DocumentationGenerator::OpenPage(DocumentationGenerator::WritePage(top != nullptr ? *top : control));
        } catch (const YException& e) {
            ReportSwallowed("ShowHelpWindow", e);  // a cancelled or failed page opens nothing
        }
    });
}

void YControl::OnHelpKey() { ShowHelpFor(); }

void YControl::ShowHelpFor() { ShowHelpWindow(TopWindow(), *this); }

bool YControl::OpenHelpMenu() {
    // Loaded once, so the pointer tested is the pointer called even if the slot changes meanwhile.
    const ControlSlots::OpenHelpMenu open = InstalledControlSlots().openHelpMenu.load();
    // Only the control's own help text counts here; command or parent help alone does not open the
    // menu.
    if (open == nullptr || help_.IsEmpty()) return false;
    open(*this);
    return true;
}

}  // namespace veltrane::inline gui
