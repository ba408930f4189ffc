#include "gui/definitions/control_creators.h"

#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

#include "core/exception.h"
#include "core/text/text_compare.h"
#include "gui/control/control.h"
#include "gui/definitions/layouts.h"
#include "gui/values/type_registry.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/text/combo_edit.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/values/knob.h"
#include "gui/widgets/lists/list_box.h"
#include "gui/widgets/menus/menu_bar.h"
#include "gui/widgets/basic/progress_bar.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/widgets/containers/splitter.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/switcher.h"
#include "gui/widgets/containers/tab_set.h"
#include "gui/widgets/values/tracker.h"
#include "gui/widgets/lists/tree_control.h"
#include "gui/widgets/values/value_button.h"
#include "gui/widgets/values/zoomer.h"
#include "xml/dom/xml_node.h"

namespace {

constexpr uint8_t kSingleLine = 24;

// ---- layouts ----

using MakeLayout = YLayout& (*)(YControl& owner);

/// Appends its layout to the owner, lets it read the element, then builds the element's children
/// into the owner; each control goes to the owner's newest layout, so a nested layout element
/// only appends one more layout.
class LayoutCreator final : public ControlCreator {
public:
    explicit LayoutCreator(MakeLayout make) : make_(make) {}
    void Create(YControl& owner, YXmlNode& element, bool) override {
        make_(owner).ReadXml(element);
        TypeRegistry& registry = EnsureTypeRegistry();
        for (YXmlNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling()) {
            if (ControlCreator* creator = registry.Find(*child)) creator->Create(owner, *child, true);
        }
    }

private:
    MakeLayout make_;
};

template <int32_t Side>
YLayout& Side_(YControl& owner) {
    return AppendLayout<YSideLayout>(owner, Side);
}
template <int32_t Direction>
YLayout& Stack(YControl& owner) {
    return AppendLayout<YStackLayout>(owner, Direction);
}
YLayout& Grid(YControl& owner) { return AppendLayout<YGridLayout>(owner, 1); }
YLayout& Overlay(YControl& owner) { return AppendLayout<YOverlayLayout>(owner, true); }
YLayout& OccupyBorder(YControl& owner) { return AppendLayout<YOccupyBorderLayout>(owner, 0, 0, 0, 0); }
YLayout& Corner(YControl& owner) { return AppendLayout<YCornerLayout>(owner); }

// ---- controls ----

/// The control reads its element; asked to, it joins the owner's newest layout, unless it became
/// the owner's client control or the owner has no layout (then it stays outside every layout).
void Finish(YControl& owner, YControl& control, YXmlNode& element, bool addToLayout) {
    control.ReadXml(element);
    if (!addToLayout || owner.ClientControl() == &control || owner.Layouts().empty()) return;
    YLayout& newest = *owner.Layouts().back();
    newest.AddControl(control);
    newest.ReadChildXml(control, element);
}

using MakeControl = YControl* (*)(YControl& owner);

class ControlCreatorOf final : public ControlCreator {
public:
    explicit ControlCreatorOf(MakeControl make) : make_(make) {}
    void Create(YControl& owner, YXmlNode& element, bool addToLayout) override {
        Finish(owner, *make_(owner), element, addToLayout);
    }

private:
    MakeControl make_;
};

YControl* PlainControl(YControl& owner) { return new YPlainControl(&owner, YString()); }
YControl* Panel(YControl& owner) { return new YPanel(&owner, YString(), true); }
YControl* Display(YControl& owner) {
    auto* control = new YPlainControl(&owner, YString());
    control->SetContentType(YControl::kDisplay);
    return control;
}
YControl* Editor(YControl& owner) {
    auto* control = new YControl(&owner, YString());
    control->SetContentType(YControl::kEditor);
    return control;
}
YControl* Container(YControl& owner) {
    auto* control = new YContainer(&owner, YString());
    control->tabStop = false;
    control->passCursorToParent = true;
    control->SetContentType(YControl::kEmpty);
    control->helpRoot = true;
    control->useParentHelp = true;
    return control;
}
YControl* StaticText(YControl& owner) { return new YStaticText(&owner, YString(), YCaptionRef(YString(), kSingleLine)); }
YControl* Label(YControl& owner) { return new YLabel(&owner, YString(), YCaptionRef(YString(), kSingleLine)); }
YControl* MultiLineStatic(YControl& owner) { return MakeMultiLineStatic(&owner, YString()); }
YControl* Button(YControl& owner) { return new YButton(&owner, YString(), YCaptionRef()); }
YControl* RepeaterButton(YControl& owner) {
    return new YRepeaterButton(&owner, YString(), YCaptionRef(YString(), kSingleLine));
}
YControl* CheckBox(YControl& owner) { return new YCheckBox(&owner, YString(), YCaptionRef(YString(), kSingleLine), YCell()); }
YControl* ProgressBar(YControl& owner) { return new YProgressBar(&owner, YString(), 0, 100); }
YControl* Splitter(YControl& owner) { return new YSplitter(&owner, YString(), false); }
YControl* ComboEdit(YControl& owner) { return new YComboEdit(&owner, YString(), YString()); }
YControl* Edit(YControl& owner) { return new YEdit(&owner, YString(), YString(), true); }
YControl* MultiLineEdit(YControl& owner) {
    auto* edit = new YEdit(&owner, YString(), YString(), true);
    edit->MakeMultiLine();
    return edit;
}
YControl* TabSet(YControl& owner) { return new YTabSet(&owner, YString(), true); }
YControl* StringListBox(YControl& owner) { return new YStringListBox(&owner, YString()); }
YControl* ScrollBar(YControl& owner) { return new YScrollBar(&owner, YString(), 0, 0, 100, 0, 10); }
YControl* Zoomer(YControl& owner) { return new YZoomer(&owner, YString()); }
YControl* Knob(YControl& owner) { return new YKnob(&owner, YString()); }
YControl* Rotator(YControl& owner) {
    auto* knob = new YKnob(&owner, YString());
    knob->SetContentType(YKnob::kRotatorContent);
    knob->SetFont(4);  // "large1"
    return knob;
}
YControl* ValueButton(YControl& owner) { return new YValueButton(&owner, YString()); }
YControl* Switcher(YControl& owner) { return new YSwitcher(&owner, YString()); }
YControl* Tracker(YControl& owner) { return new YTracker(&owner, YString()); }
YControl* VerticalTracker(YControl& owner) { return new YVerticalTracker(&owner, YString()); }
YControl* MenuBar(YControl& owner) { return new YMenuBar(&owner, YString()); }
YControl* TreeControl(YControl& owner) { return new YTreeControl(&owner, YString()); }

// ---- classes from elsewhere ----

/// Type names whose class another part of the GUI installs.
struct ClassRow {
    const char* typeName;
    const char* className;
};

const ClassRow kClassRows[] = {
    {"selector", "YSelector"},
    {"directorytree", "YDirectoryTree"},
    {"coloreditor", "YColorEditor"},
    {"colorselectbutton", "YColorSelectButton"},
    {"filelistbox", "YFileListBox"},
    {"fileselector", "YFileSelector"},
    {"signalgeneratoreditor", "YSignalGeneratorEditor"},
    {"vector2deditor", "YVector2DEditor"},
};
constexpr int32_t kClassCount = static_cast<int32_t>(std::size(kClassRows));
constexpr const char* kGraphEditorType = "grapheditor";
constexpr const char* kGraphEditorClass = "EnvelopeEditorGraph";

struct InstalledClasses {
    std::mutex lock;
    ControlClassConstruction constructions[kClassCount];
    GraphEditorClass graphEditor;
};

InstalledClasses& Installed() {
    static InstalledClasses classes;
    return classes;
}

int32_t ClassRowOf(const YString& typeName) {
    for (int32_t i = 0; i < kClassCount; ++i) {
        if (CompareTextNoCase(typeName, YString(kClassRows[i].typeName)) == 0) return i;
    }
    return -1;
}

class ClassCreator final : public ControlCreator {
public:
    explicit ClassCreator(int32_t row) : row_(row) {}
    void Create(YControl& owner, YXmlNode& element, bool addToLayout) override {
        const ClassRow& row = kClassRows[row_];
        ControlClassConstruction construct;
        {
            InstalledClasses& classes = Installed();
            std::lock_guard<std::mutex> hold(classes.lock);
            construct = classes.constructions[row_];
        }
        if (!construct) YException::NotImplemented(row.className);
        YControl& control = *construct(owner);
        Finish(owner, control, element, addToLayout);
    }

private:
    int32_t row_;
};

class GraphEditorCreator final : public ControlCreator {
public:
    void Create(YControl& owner, YXmlNode& element, bool addToLayout) override {
        Finish(owner, *CreateGraphEditorControl(owner, YString(), 0, 0), element, addToLayout);
    }
};

}  // namespace

const char* ControlClassName(const YString& typeName) {
    if (CompareTextNoCase(typeName, YString(kGraphEditorType)) == 0) return kGraphEditorClass;
    const int32_t row = ClassRowOf(typeName);
    return row < 0 ? nullptr : kClassRows[row].className;
}

void SetControlClass(const YString& typeName, ControlClassConstruction construction) {
    const int32_t row = ClassRowOf(typeName);
    if (row < 0) return;
    InstalledClasses& classes = Installed();
    std::lock_guard<std::mutex> hold(classes.lock);
    classes.constructions[row] = std::move(construction);
}

void ForEachControlClass(const std::function<void(const char* typeName, bool installed)>& visit) {
    bool installed[kClassCount + 1];
    {
        InstalledClasses& classes = Installed();
        std::lock_guard<std::mutex> hold(classes.lock);
        for (int32_t i = 0; i < kClassCount; ++i) installed[i] = static_cast<bool>(classes.constructions[i]);
        installed[kClassCount] = static_cast<bool>(classes.graphEditor.construct);
    }
    for (int32_t i = 0; i < kClassCount; ++i) visit(kClassRows[i].typeName, installed[i]);
    visit(kGraphEditorType, installed[kClassCount]);
}

void SetGraphEditorClass(GraphEditorClass graphEditor) {
    InstalledClasses& classes = Installed();
    std::lock_guard<std::mutex> hold(classes.lock);
    classes.graphEditor = std::move(graphEditor);
}

YControl* CreateGraphEditorControl(YControl& owner, const YString& name, int32_t captionNumber, int32_t graphMinimalSize) {
    GraphEditorClass graphEditor;
    {
        InstalledClasses& classes = Installed();
        std::lock_guard<std::mutex> hold(classes.lock);
        graphEditor = classes.graphEditor;
    }
    if (!graphEditor.construct) YException::NotImplemented(kGraphEditorClass);
    YControl* control = graphEditor.construct(owner, name, YString::FromInt(captionNumber), graphMinimalSize);
    try {
        control->SetEnabled(true);
        if (graphEditor.resetEnvelope) graphEditor.resetEnvelope(*control);
    } catch (...) {
        delete control;
        throw;
    }
    return control;
}

void RegisterControlCreators(TypeRegistry& registry) {
    const auto layout = [&](const char* name, MakeLayout make) {
        registry.RegisterControl(YString(name), std::make_unique<LayoutCreator>(make));
    };
    const auto control = [&](const char* name, MakeControl make) {
        registry.RegisterControl(YString(name), std::make_unique<ControlCreatorOf>(make));
    };
    const auto installed = [&](const char* name) {
        registry.RegisterControl(YString(name), std::make_unique<ClassCreator>(ClassRowOf(YString(name))));
    };
    // In the order of registration.
    layout("grid", &Grid);
    layout("top", &Side_<YSideLayout::kTop>);
    layout("left", &Side_<YSideLayout::kLeft>);
    layout("right", &Side_<YSideLayout::kRight>);
    layout("bottom", &Side_<YSideLayout::kBottom>);
    layout("corner", &Corner);
    layout("vertical", &Stack<YStackLayout::kVertical>);
    layout("horizontal", &Stack<YStackLayout::kHorizontal>);
    layout("overlay", &Overlay);
    layout("occupyborder", &OccupyBorder);
    control("control", &PlainControl);
    control("panel", &Panel);
    control("display", &Display);
    control("editor", &Editor);
    control("container", &Container);
    control("static", &StaticText);
    control("label", &Label);
    control("multilinestatic", &MultiLineStatic);
    control("button", &Button);
    control("repeaterbutton", &RepeaterButton);
    control("checkbox", &CheckBox);
    control("comboedit", &ComboEdit);
    control("edit", &Edit);
    control("multilineedit", &MultiLineEdit);
    control("tabset", &TabSet);
    control("listbox", &StringListBox);
    control("treecontrol", &TreeControl);
    control("menubar", &MenuBar);
    control("progressbar", &ProgressBar);
    control("scrollbar", &ScrollBar);
    control("tracker", &Tracker);
    control("vtracker", &VerticalTracker);
    control("rotator", &Rotator);
    control("knob", &Knob);
    control("valuebutton", &ValueButton);
    control("zoomer", &Zoomer);
    control("splitter", &Splitter);
    control("switcher", &Switcher);
    for (const char* name : {"selector", "directorytree", "coloreditor", "colorselectbutton", "filelistbox", "fileselector"})
        installed(name);
    registry.RegisterControl(YString(kGraphEditorType), std::make_unique<GraphEditorCreator>());
    for (const char* name : {"signalgeneratoreditor", "vector2deditor"}) installed(name);
}
