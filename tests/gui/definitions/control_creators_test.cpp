// The creators by GUI type name: what each name builds, how controls reach layouts, and the
// classes from elsewhere that come in through SetControlClass (doubles here).

#include "gui/definitions/control_creators.h"

#include <string>
#include <vector>

#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "gui/dialogs/directory_tree.h"
#include "gui/dialogs/file_list_box.h"
#include "gui/dialogs/file_selector.h"
#include "gui/widgets/values/selector.h"
#include "gui/definitions/type_registry.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/color_button.h"
#include "gui/widgets/text/combo_edit.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/basic/progress_bar.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/widgets/containers/splitter.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/values/vector_editor.h"
#include "gui/widgets/widget_constructions.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/definitions/definition_fixture.h"

using namespace veltrane;

namespace {

using definitiontest::MessageOf;
using definitiontest::Parse;

// The fixture clears the class of each name listed here before and after a test, and the
// registration test walks the same list. A type name left out is therefore neither cleared between
// tests nor checked for a creator.
const char* const kAllNames[] = {"grid",          "top",
                                 "left",          "right",
                                 "bottom",        "corner",
                                 "vertical",      "horizontal",
                                 "overlay",       "occupyborder",
                                 "control",       "panel",
                                 "display",       "editor",
                                 "container",     "static",
                                 "label",         "multilinestatic",
                                 "button",        "repeaterbutton",
                                 "checkbox",      "comboedit",
                                 "edit",          "multilineedit",
                                 "tabset",        "listbox",
                                 "treecontrol",   "menubar",
                                 "progressbar",   "scrollbar",
                                 "tracker",       "vtracker",
                                 "rotator",       "knob",
                                 "valuebutton",   "zoomer",
                                 "splitter",      "switcher",
                                 "selector",      "directorytree",
                                 "coloreditor",   "colorselectbutton",
                                 "filelistbox",   "fileselector",
                                 "grapheditor",   "signalgeneratoreditor",
                                 "vector2deditor"};

/// Stands in for a class from elsewhere: a plain control that counts its definition reads.
class ClassDouble : public YControl {
public:
    explicit ClassDouble(YControl& owner) : YControl(&owner, YString()) {}
    void ReadXml(YXmlNode& element) override {
        ++reads;
        YControl::ReadXml(element);
    }
    int32_t reads = 0;
};

// The repeater button's timer needs the GUI's window system, which outlives the window.
// The GUI's start installs the dialogs' classes (the directory tree, the file list and selector);
// each test starts and ends without any.
class CreatorTest : public controltest::GuiFixture, public definitiontest::WindowTest {
protected:
    // The base set-up comes first, and the fixture names WindowTest's version because it has two
    // bases. An empty function passed to SetControlClass takes the class for that name away, so
    // each test begins with none even if something installed one earlier in the process.
    void SetUp() override {
        definitiontest::WindowTest::SetUp();
        for (const char* name : kAllNames) SetControlClass(YString(name), {});
    }
    // The registrations live outside the fixture, so a class that a test installs would still
    // answer in the next test unless it is taken out here.
    void TearDown() override {
        for (const char* name : kAllNames) SetControlClass(YString(name), {});
        // The graph editor's class has its own setter, which the loop over names does not reach.
        // The graph editor test registers functions that capture its local variables by reference,
        // so leaving them registered would keep references to variables that are gone.
        SetGraphEditorClass({});
    }
    // The window itself reads the root element, so the root builds no control. The elements inside
    // it become the window's children and layouts, which is why the tests count from the first
    // element within the root.
    void Read(const char* definition) {
        YXmlNode element;
        Parse(element, definition);
        window->ReadXml(element);
    }
    static void InstallDouble(const char* typeName) {
        SetControlClass(YString(typeName), [](YControl& owner) -> YControl* { return new ClassDouble(owner); });
    }
    // The checked access throws for a missing child, so a wrong index fails the test instead of
    // reading past the end.
    YControl* Child(size_t index) const { return window->Children().at(index); }
    // Layouts are numbered in the order their elements open in the definition, including a layout
    // that ends up holding no controls.
    std::vector<YControl*> InLayout(size_t index) const { return window->Layouts().at(index)->Controls(); }
};

// Each name falls into one of three groups. A null class name means that no class has to be
// supplied, and finding the creator is enough. Names installed just below must build a control
// with the expected defaults. The remaining names must throw and leave the window unchanged.
TEST_F(CreatorTest, EveryNameIsRegisteredAndClassesFromElsewhereSayTheyAreMissing) {
    TypeRegistry& registry = EnsureTypeRegistry();
    // The directory tree, the file list and the file selector install their creators (the GUI's
    // start does this).
    InstallDirectoryTreeCreator();
    InstallFileSelectorCreators();
    InstallSelectorCreator();
    InstallVector2DEditorCreator();
    // Counts the names that reach the failing case. Without the final comparison with 4, the loop
    // would also pass if no name got that far.
    int32_t fromElsewhere = 0;
    for (const char* name : kAllNames) {
        // The registry looks up by element, not by text, so a bare node carrying just the name is
        // enough.
        ControlCreator* creator = registry.Find(YXmlNode(YString(name)));
        // This has to be an assertion that ends the test, because the creator is dereferenced
        // further down.
        ASSERT_NE(creator, nullptr) << name;
        const char* className = ControlClassName(YString(name));
        if (className == nullptr) continue;
        if (std::string(name) == "directorytree") {
            YXmlNode element{YString(name)};
            // The last argument says whether the control should join a layout. It is false here,
            // so the result depends on the owner alone. The new control is then found as the
            // owner's last child.
            creator->Create(*window, element, false);
            auto* tree = dynamic_cast<YDirectoryTree*>(window->Children().back());
            ASSERT_NE(tree, nullptr);
            EXPECT_EQ(tree->RootPath(), YString());
            EXPECT_EQ(tree->Root()->ItemOptions(), YDirectoryItem::kDecorate);
            continue;
        }
        if (std::string(name) == "selector") {
            YXmlNode element{YString(name)};
            creator->Create(*window, element, false);
            EXPECT_NE(dynamic_cast<YSelector*>(window->Children().back()), nullptr);
            continue;
        }
        if (std::string(name) == "filelistbox" || std::string(name) == "fileselector") {
            // Both file types share this branch because they are checked for the same empty name.
            // The casts then tell them apart: a control that is not a list has to be a selector,
            // and anything else fails the assertion.
            YXmlNode element{YString(name)};
            creator->Create(*window, element, false);
            YControl* made = window->Children().back();
            EXPECT_TRUE(made->Name().IsEmpty());
            if (auto* list = dynamic_cast<YFileListBox*>(made)) {
                EXPECT_TRUE(list->ShowsIcons());
            } else {
                auto* selector = dynamic_cast<YFileSelector*>(made);
                ASSERT_NE(selector, nullptr);
                EXPECT_EQ(selector->SelectorOptions(), YFileSelector::kStandardOptions);
                EXPECT_TRUE(selector->RootEmpty());
                EXPECT_EQ(selector->Filters(), nullptr);
            }
            continue;
        }
        if (std::string(name) == "vector2deditor") {
            YXmlNode element{YString(name)};
            creator->Create(*window, element, false);
            auto* editor = dynamic_cast<YVector2DEditor*>(window->Children().back());
            ASSERT_NE(editor, nullptr);
            EXPECT_TRUE(editor->Name().IsEmpty());
            // An element without a value to bind gives the editor a cell of its own, not one
            // linked to outside storage.
            EXPECT_FALSE(editor->cell.IsLinked());
            continue;
        }
        ++fromElsewhere;
        YXmlNode element{YString(name)};
        // Taken before the call, because earlier names in the loop have already added children.
        // The comparison after the catch shows that a refused creation adds no half-built control.
        const size_t children = window->Children().size();
        try {
            creator->Create(*window, element, false);
            // This records a failure without throwing, so the catch below does not mistake it for
            // the expected error.
            ADD_FAILURE() << name << " made something without its class";
        } catch (const YException& e) {
            EXPECT_EQ(e.Code(), 1);
            // The message names the class that is needed, not the element's type name. A built-in
            // type without its construction reports the type name instead, as the button test
            // shows.
            EXPECT_EQ(ToNative(e.Message()), "Service \"" + std::string(className) + "\" is not implemented.");
        }
        EXPECT_EQ(window->Children().size(), children) << name;
    }
    EXPECT_EQ(fromElsewhere, 4);
    // The capital S shows that the lookup ignores case. The result is a C string, so the text is
    // compared and not the pointer.
    EXPECT_STREQ(ControlClassName(YString("Selector")), "YSelector");
    EXPECT_EQ(ControlClassName(YString("knob")), nullptr);
    EXPECT_EQ(ControlClassName(YString("edit")), nullptr);
    EXPECT_STREQ(ControlClassName(YString("grapheditor")), "EnvelopeEditorGraph");
    EXPECT_EQ(ControlClassName(YString("button")), nullptr);
}

// The built-in types' constructions come from the widgets at start-up; without one the type says
// it is missing and leaves the owner as it was, and the widgets' installation brings it back.
TEST_F(CreatorTest, ABuiltInTypeWithoutItsConstructionSaysItIsMissing) {
    // A null construction removes the button for the whole process, not just for this window.
    // InstallWidgetConstructions further down must run before the test ends, or later tests that
    // build a button would fail.
    SetBuiltInControl("button", nullptr);
    try {
        Read("<panel><button/></panel>");
        ADD_FAILURE() << "a button without its construction";
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 1);
        EXPECT_EQ(ToNative(e.Message()), "Service \"button\" is not implemented.");
    }
    // The failure is raised before the button is attached, so the window still has no children and
    // the second read can expect exactly one.
    EXPECT_TRUE(window->Children().empty());
    InstallWidgetConstructions();
    Read("<panel><button/></panel>");
    ASSERT_EQ(window->Children().size(), 1u);
    EXPECT_NE(dynamic_cast<YButton*>(Child(0)), nullptr);
}

TEST_F(CreatorTest, ControlsBuiltHereWithTheirSettings) {
    // There is no layout element here, so the children's indexes follow the order of the elements:
    // control is 0, container is 4 and splitter is 12. A new element in the middle shifts the
    // indexes used below.
    Read(R"(<panel><control/><panel/><display/><editor/><container/><static/><label/><multilinestatic/><button/>
              <repeaterbutton/><checkbox/><progressbar/><splitter/></panel>)");
    ASSERT_EQ(window->Children().size(), 13u);
    // Covers the first seven children, from control to label. Static and label share one content
    // type, so the label is also told apart by its class further down.
    const int32_t contentTypes[] = {YControl::kControl, YControl::kPanel,  YControl::kDisplay, YControl::kEditor,
                                    YControl::kEmpty,   YControl::kStatic, YControl::kStatic};
    for (size_t i = 0; i < std::size(contentTypes); ++i) EXPECT_EQ(Child(i)->ContentType(), contentTypes[i]) << i;
    EXPECT_NE(dynamic_cast<YPanel*>(Child(1)), nullptr);
    auto* container = dynamic_cast<YContainer*>(Child(4));
    ASSERT_NE(container, nullptr);
    EXPECT_FALSE(container->tabStop);
    EXPECT_TRUE(container->passCursorToParent && container->helpRoot && container->useParentHelp);
    EXPECT_EQ(dynamic_cast<YStaticText*>(Child(5))->layoutRatioX, 0);
    EXPECT_NE(dynamic_cast<YLabel*>(Child(6)), nullptr);
    // The multi-line text takes a vertical share of 100 so that it can grow in height, while the
    // plain static text above has a horizontal share of 0.
    EXPECT_EQ(Child(7)->layoutRatioY, 100);
    EXPECT_NE(dynamic_cast<YButton*>(Child(8)), nullptr);
    EXPECT_NE(dynamic_cast<YRepeaterButton*>(Child(9)), nullptr);
    auto* box = dynamic_cast<YCheckBox*>(Child(10));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->state.IsLinked());
    EXPECT_NE(dynamic_cast<YProgressBar*>(Child(11)), nullptr);
    EXPECT_EQ(dynamic_cast<YSplitter*>(Child(12))->ContentType(), YControl::kNoBackground);
}

// Opening left inside top starts a second layout on the same window, and closing it does not bring
// top back. So b goes to layout 0, e goes to layout 1, and l also goes to layout 1 although it is
// written inside top.
TEST_F(CreatorTest, LayoutElementsDoNotNest) {
    Read(R"(<panel><top><button id="b"/><left><edit id="e"/></left><label id="l"/></top></panel>)");
    ASSERT_EQ(window->Layouts().size(), 2u);
    EXPECT_EQ(static_cast<YSideLayout&>(*window->Layouts()[0]).direction, YSideLayout::kTop);
    EXPECT_EQ(static_cast<YSideLayout&>(*window->Layouts()[1]).direction, YSideLayout::kLeft);
    ASSERT_EQ(InLayout(0).size(), 1u);
    EXPECT_EQ(InLayout(0)[0]->Name(), YString("b"));
    ASSERT_EQ(InLayout(1).size(), 2u);
    EXPECT_EQ(InLayout(1)[0]->Name(), YString("e"));
    EXPECT_EQ(InLayout(1)[1]->Name(), YString("l"));
    EXPECT_NE(dynamic_cast<YEdit*>(InLayout(1)[0]), nullptr);
}

// Covers three ways to stay out: a child of occupyborder, a control that becomes the client, and
// an owner without layouts. In each case the control is still a child of its owner, and just its
// owning layout is null.
TEST_F(CreatorTest, ControlsThatStayOutsideEveryLayout) {
    Read(R"(<panel><occupyborder x1="3"><button id="free"/></occupyborder>
              <vertical><control id="client" clientlayout="1"/><control id="lined"/></vertical></panel>)");
    ASSERT_EQ(window->Children().size(), 3u);
    EXPECT_EQ(Child(0)->owningLayout, nullptr);
    EXPECT_FALSE(Child(0)->managed);
    EXPECT_EQ(window->ClientControl(), Child(1));
    EXPECT_EQ(Child(1)->owningLayout, nullptr);
    // The occupyborder element made layout 0 even though it holds no controls, so the vertical
    // layout is number 1. The client control was written inside it but is not in its list.
    ASSERT_EQ(InLayout(1).size(), 1u);
    EXPECT_EQ(InLayout(1)[0]->Name(), YString("lined"));

    // Asked to join a layout on an owner that has none, a control stays outside.
    YControl* bare = Make(window, "bare", 10, 10);
    YXmlNode element{YString("button")};
    // Passing true asks for a layout, and the bare control has none to offer. The creator must
    // cope with that instead of taking a last layout that does not exist.
    EnsureTypeRegistry().Find(element)->Create(*bare, element, true);
    ASSERT_EQ(bare->Children().size(), 1u);
    EXPECT_EQ(bare->Children()[0]->owningLayout, nullptr);
}

// The column count has to be known when the first child is placed. With two columns, a goes to row
// 0 column 0, b with a span of 1 goes to row 0 column 1, and c wraps to row 1 column 0.
TEST_F(CreatorTest, GridReadsItsColumnsBeforeItsChildren) {
    Read(R"(<panel><grid columns="2"><control id="a"/><control id="b" hspan="1"/><control id="c"/></grid></panel>)");
    auto& grid = static_cast<YGridLayout&>(*window->Layouts()[0]);
    EXPECT_EQ(grid.Columns(), 2);
    EXPECT_EQ(grid.Cell(0, 0)->Name(), YString("a"));
    EXPECT_EQ(grid.Cell(0, 1)->Name(), YString("b"));
    EXPECT_EQ(grid.Cell(1, 0)->Name(), YString("c"));
}

TEST_F(CreatorTest, EditsAndTheBareScrollBar) {
    Read(R"(<panel><vertical><edit/><multilineedit/><comboedit/><scrollbar/></vertical></panel>)");
    ASSERT_EQ(InLayout(0).size(), 4u);
    auto* edit = dynamic_cast<YEdit*>(InLayout(0)[0]);
    auto* multi = dynamic_cast<YEdit*>(InLayout(0)[1]);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->layoutRatioY, 100);
    // Both elements build the same class, so this flag is what tells the multi-line edit from the
    // single-line one.
    EXPECT_NE(multi->flags & YEdit::kMultiLine, 0);
    EXPECT_EQ(edit->flags & YEdit::kMultiLine, 0);
    EXPECT_NE(dynamic_cast<YComboEdit*>(InLayout(0)[2]), nullptr);
    // The minimum heights are compared after a layout pass, which needs a size and enabled layouts
    // first.
    window->SetSize(300, 400);
    window->SetLayoutEnabled(true);
    window->LayoutWindow();
    EXPECT_GT(multi->MinHeight(), edit->MinHeight());
    // A scroll-bar element without attributes: vertical, range 0 to 100, page 10, position 0.
    auto* bar = dynamic_cast<YScrollBar*>(InLayout(0)[3]);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->ContentType(), YScrollBar::kVerticalContent);
    EXPECT_EQ(bar->minimum, 0);
    EXPECT_EQ(bar->maximum, 100);
    EXPECT_EQ(bar->page, 10);
    EXPECT_EQ(bar->position, 0);
    // A vertical bar keeps its width, with a share of 0, and stretches along its length, with a
    // share of 100.
    EXPECT_EQ(bar->layoutRatioX, 0);
    EXPECT_EQ(bar->layoutRatioY, 100);
}

TEST_F(CreatorTest, GraphEditorStartsWithCaptionZero) {
    std::vector<std::string> calls;
    GraphEditorClass graphEditor;
    graphEditor.construct = [&](YControl& owner, const YString& name, const YString& caption, int32_t size) {
        calls.push_back("construct " + ToNative(caption) + " " + std::to_string(size));
        auto* control = new YPlainControl(&owner, name);
        // The double starts disabled on purpose. The later check that the control is enabled then
        // proves that the creator enables it after construction.
        control->SetEnabled(false);
        if (!caption.IsEmpty()) control->SetCaption(caption, 1);
        return control;
    };
    graphEditor.resetEnvelope = [&](YControl&) { calls.push_back("reset"); };
    SetGraphEditorClass(graphEditor);

    Read(R"(<panel><grapheditor id="g1"/><grapheditor caption="Envelope" captiontype="large"/></panel>)");
    ASSERT_EQ(window->Children().size(), 2u);
    EXPECT_EQ(Child(0)->GetCaption(), YString("0"));
    EXPECT_EQ(Child(0)->CaptionType(), 1);
    EXPECT_TRUE(Child(0)->IsEnabled());
    EXPECT_EQ(Child(1)->GetCaption(), YString("Envelope"));
    // Each entry gives the caption and then the size. The second control is also constructed with
    // caption 0, and its own caption attribute replaces that afterwards. The reset follows each
    // construction directly.
    EXPECT_EQ(calls, (std::vector<std::string>{"construct 0 0", "reset", "construct 0 0", "reset"}));

    // The number becomes the caption text, sign included, so -12 gives "-12".
    YControl* made = CreateGraphEditorControl(*window, YString("named"), -12, 30);
    EXPECT_EQ(made->GetCaption(), YString("-12"));
    // A failing reset destroys the control and passes the error on.
    graphEditor.resetEnvelope = [](YControl&) { YException::NotImplemented("ResetToLine"); };
    SetGraphEditorClass(graphEditor);
    // Three controls exist by now, two from the definition and one from the direct call, so the
    // comparison needs the count taken here and not zero.
    const size_t children = window->Children().size();
    EXPECT_EQ(MessageOf([&] { CreateGraphEditorControl(*window, YString(), 0, 0); }),
              "Service \"ResetToLine\" is not implemented.");
    EXPECT_EQ(window->Children().size(), children);
}

// An empty argument gives the button its own cell showing 0xFFFFFFFF, a plain value is kept in the
// button's own cell, and a bound argument makes the cell read the outside variable. That variable
// must outlive the buttons bound to it.
TEST_F(CreatorTest, ColorButtonCellFollowsItsArgument) {
    uint32_t other = 0x00123456;
    const struct {
        YValueRecord<uint32_t> argument;
        bool linked;
        uint32_t shown;
    } cases[] = {
        {YValueRecord<uint32_t>{}, false, 0xFFFFFFFF},
        {YValueRecord<uint32_t>::Of(0x00ABCDEF), false, 0x00ABCDEF},
        {YValueRecord<uint32_t>::Bound(&other), true, 0x00123456},
    };
    for (const auto& c : cases) {
        YColorButton button(window, YString("colour"), c.argument);
        EXPECT_EQ(button.colour.IsLinked(), c.linked);
        EXPECT_EQ(button.colour.Get(), c.shown);
    }
    YColorButton linked(window, YString("colour"), YValueRecord<uint32_t>::Bound(&other));
    // Writing through a linked cell changes the variable itself, so the link works in both
    // directions.
    linked.colour.Set(0x00FF0000);
    EXPECT_EQ(other, 0x00FF0000u);
}

}  // namespace
