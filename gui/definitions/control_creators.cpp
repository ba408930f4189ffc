/*
 * Turns the element names of a GUI definition into layouts and controls. RegisterControlCreators
 * fills the type registry with creators that hold at most a function pointer or a table row; the
 * constructions of the controls are installed separately and looked up when an element is built,
 * so they may arrive after the registration. A creator constructs the control, and Finish then
 * lets it read its element, which can build further children through the same registry, and puts
 * it into a layout. Each of the two tables of constructions has its own mutex, held just long
 * enough to copy or change entries, so a construction may create other controls.
 */
#include "gui/definitions/control_creators.h"

#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

#include "core/base/exception.h"
#include "core/text/text_compare.h"
#include "gui/control/control.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/type_registry.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

// ---- layouts ----

using MakeLayout = YLayout& (*)(YControl& owner);

/// Appends its layout to the owner, lets it read the element, then builds the element's children
/// into the owner; each control goes to the owner's newest layout, so a nested layout element
/// only appends one more layout.
class LayoutCreator final : public ControlCreator {
public:
    explicit LayoutCreator(MakeLayout make) : make_(make) {}
    // The last parameter is ignored: a layout is appended to its owner whether or not the caller
    // asked for placement.
    void Create(YControl& owner, YXmlNode& element, bool) override {
        // The layout must exist before the children are built, because Finish looks for the
        // owner's newest one. Take a grid holding a button, a left layout with an edit in it, and
        // then a label: the button joins the grid, the edit joins left, and the label joins left
        // too, since that is now the newest.
        make_(owner).ReadXml(element);
        TypeRegistry& registry = EnsureTypeRegistry();
        for (YXmlNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling()) {
            // Elements without a registered creator are skipped. Passing true is what places the
            // children; YControl::ReadXml passes false for its own.
            if (ControlCreator* creator = registry.Find(*child)) creator->Create(owner, *child, true);
        }
    }

private:
    MakeLayout make_;
};

// The side is a template argument so that each side yields a plain function of the MakeLayout
// type, which a creator can store as a pointer.
template <int32_t Side>
YLayout& SideLayoutOf(YControl& owner) {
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
    // Reading comes before placing because a "clientlayout" attribute can make this control the
    // owner's client control, which the next test has to see.
    control.ReadXml(element);
    if (!addToLayout || owner.ClientControl() == &control || owner.Layouts().empty()) return;
    YLayout& newest = *owner.Layouts().back();
    newest.AddControl(control);
    newest.ReadChildXml(control, element);
}

/// The built-in control types, in the order of registration; the widgets install their
/// constructions (SetBuiltInControl).
const char* const kBuiltInTypes[] = {
    "control",         "panel",   "display",        "editor",      "container",   "static",    "label",
    "multilinestatic", "button",  "repeaterbutton", "checkbox",    "comboedit",   "edit",      "multilineedit",
    "tabset",          "listbox", "treecontrol",    "menubar",     "progressbar", "scrollbar", "tracker",
    "vtracker",        "rotator", "knob",           "valuebutton", "zoomer",      "splitter",  "switcher",
};
// Taken from the table, so a name added there also gets a slot in the array of constructions.
constexpr int32_t kBuiltInCount = static_cast<int32_t>(std::size(kBuiltInTypes));

struct InstalledBuiltIns {
    std::mutex lock;
    // Slot i belongs to kBuiltInTypes[i]; null means nothing is installed for that type.
    BuiltInConstruction constructions[kBuiltInCount] = {};
};

InstalledBuiltIns& BuiltIns() {
    static InstalledBuiltIns builtIns;
    return builtIns;
}

int32_t BuiltInRowOf(const char* typeName) {
    for (int32_t i = 0; i < kBuiltInCount; ++i) {
        // Case does not matter: "Button" and "button" both give row 8.
        if (CompareTextNoCase(YString(typeName), YString(kBuiltInTypes[i])) == 0) return i;
    }
    return -1;
}

class BuiltInCreator final : public ControlCreator {
public:
    // The row is used as an index without a check, so it must come from a name that is in
    // kBuiltInTypes.
    explicit BuiltInCreator(int32_t row) : row_(row) {}
    void Create(YControl& owner, YXmlNode& element, bool addToLayout) override {
        BuiltInConstruction construct = nullptr;
        {
            InstalledBuiltIns& builtIns = BuiltIns();
            std::lock_guard<std::mutex> hold(builtIns.lock);
            // Copied out so that the lock is free during construction; reading the element can
            // reach this creator again for a nested control, and std::mutex must not be locked
            // twice by one thread.
            construct = builtIns.constructions[row_];
        }
        // NotImplemented throws, so a null pointer does not get as far as the call below.
        if (construct == nullptr) YException::NotImplemented(kBuiltInTypes[row_]);
        // The construction has to return a control, as the result is dereferenced at once. If
        // reading the element throws, the control stays a child of the owner, which owns it.
        Finish(owner, *construct(owner), element, addToLayout);
    }

private:
    int32_t row_;
};

// ---- classes from elsewhere ----

/// Type names whose class another part of the GUI installs.
struct ClassRow {
    const char* typeName;
    // Serves as the text of the NotImplemented exception and as the answer of ControlClassName; no
    // class is looked up by it.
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
// Kept out of kClassRows because its construction takes more arguments and comes with an envelope
// reset. SetControlClass therefore ignores this name and CreateInstalledControl returns null for
// it.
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
            // Copying the function keeps the running construction alive even if SetControlClass
            // replaces the entry meanwhile.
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
        // The control starts with an empty name and caption number 0; an "id" or "caption"
        // attribute replaces them when Finish reads the element.
        Finish(owner, *CreateGraphEditorControl(owner, YString(), 0, 0), element, addToLayout);
    }
};

}  // namespace

const char* ControlClassName(const YString& typeName) {
    // Tested on its own because this type has no row. "Selector" gives "YSelector" through the
    // table, while a built-in name such as "button" gives null.
    if (CompareTextNoCase(typeName, YString(kGraphEditorType)) == 0) return kGraphEditorClass;
    const int32_t row = ClassRowOf(typeName);
    return row < 0 ? nullptr : kClassRows[row].className;
}

void SetControlClass(const YString& typeName, ControlClassConstruction construction) {
    const int32_t row = ClassRowOf(typeName);
    // Names outside the table are dropped without an error.
    if (row < 0) return;
    InstalledClasses& classes = Installed();
    std::lock_guard<std::mutex> hold(classes.lock);
    classes.constructions[row] = std::move(construction);
}

YControl* CreateInstalledControl(YControl& owner, const YString& typeName) {
    const int32_t row = ClassRowOf(typeName);
    if (row < 0) return nullptr;
    ControlClassConstruction construct;
    {
        InstalledClasses& classes = Installed();
        std::lock_guard<std::mutex> hold(classes.lock);
        construct = classes.constructions[row];
    }
    // Unlike ClassCreator, a missing construction is an answer here, not an exception, so callers
    // must be ready for null.
    return construct ? construct(owner) : nullptr;
}

void ForEachControlClass(const std::function<void(const char* typeName, bool installed)>& visit) {
    // One slot more than the table has rows: with 8 rows, indexes 0 to 7 are the classes and index
    // 8 is the graph editor.
    bool installed[kClassCount + 1];
    {
        InstalledClasses& classes = Installed();
        std::lock_guard<std::mutex> hold(classes.lock);
        for (int32_t i = 0; i < kClassCount; ++i) installed[i] = static_cast<bool>(classes.constructions[i]);
        installed[kClassCount] = static_cast<bool>(classes.graphEditor.construct);
    }
    // The visits run on the copied flags after the lock is released, so `visit` may install or
    // create controls; what it installs does not show in this pass.
    for (int32_t i = 0; i < kClassCount; ++i) visit(kClassRows[i].typeName, installed[i]);
    visit(kGraphEditorType, installed[kClassCount]);
}

void SetGraphEditorClass(GraphEditorClass graphEditor) {
    InstalledClasses& classes = Installed();
    std::lock_guard<std::mutex> hold(classes.lock);
    // Both functions are replaced under one lock, so a creation does not pair a new construction
    // with an old reset.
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
    // Covers just the steps after construction: if `construct` itself throws, there is no control
    // here to delete.
    try {
        control->SetEnabled(true);
        // The reset is optional; without one the envelope stays as the construction left it.
        if (graphEditor.resetEnvelope) graphEditor.resetEnvelope(*control);
    } catch (...) {
        delete control;
        throw;
    }
    return control;
}

void SetBuiltInControl(const char* typeName, BuiltInConstruction construction) {
    const int32_t row = BuiltInRowOf(typeName);
    if (row < 0) return;
    InstalledBuiltIns& builtIns = BuiltIns();
    std::lock_guard<std::mutex> hold(builtIns.lock);
    builtIns.constructions[row] = construction;
}

// Registers 10 layouts, 28 built-in types, 8 installed classes and the graph editor, 47 names in
// all.
void RegisterControlCreators(TypeRegistry& registry) {
    const auto layout = [&](const char* name, MakeLayout make) {
        registry.RegisterControl(YString(name), std::make_unique<LayoutCreator>(make));
    };
    const auto installed = [&](const char* name) {
        // A name passed here must be in kClassRows, otherwise the creator would keep -1 and index
        // the table with it.
        registry.RegisterControl(YString(name), std::make_unique<ClassCreator>(ClassRowOf(YString(name))));
    };
    // In the order of registration.
    layout("grid", &Grid);
    layout("top", &SideLayoutOf<YSideLayout::kTop>);
    layout("left", &SideLayoutOf<YSideLayout::kLeft>);
    layout("right", &SideLayoutOf<YSideLayout::kRight>);
    layout("bottom", &SideLayoutOf<YSideLayout::kBottom>);
    layout("corner", &Corner);
    layout("vertical", &Stack<YStackLayout::kVertical>);
    layout("horizontal", &Stack<YStackLayout::kHorizontal>);
    layout("overlay", &Overlay);
    layout("occupyborder", &OccupyBorder);
    // Walks the table itself, so a new built-in name is registered without a change here.
    for (const char* name : kBuiltInTypes) {
        registry.RegisterControl(YString(name), std::make_unique<BuiltInCreator>(BuiltInRowOf(name)));
    }
    // The class names are spelled out because "grapheditor" stands between them in the order. A
    // new row in kClassRows needs its name added to one of these two lists, or no element can
    // create it.
    for (const char* name :
         {"selector", "directorytree", "coloreditor", "colorselectbutton", "filelistbox", "fileselector"})
        installed(name);
    registry.RegisterControl(YString(kGraphEditorType), std::make_unique<GraphEditorCreator>());
    for (const char* name : {"signalgeneratoreditor", "vector2deditor"}) installed(name);
}

}  // namespace veltrane::inline gui
