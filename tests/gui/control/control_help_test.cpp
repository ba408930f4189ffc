// Help nodes, their mark-up, the right-click help menu and the F1 help window.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/events/command.h"
#include "core/path.h"
#include "core/text/utf8_codec.h"
#include "io/files/system_folders.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/control/help_doubles.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using controltest::GuiFixture;

constexpr int32_t kF1 = 112;

std::string NativeOf(const YString& text) { return ToNative(text); }

std::string AttributeOf(const YXmlNode& node, const char* name) {
    YString text;
    node.GetAttributeText(text, YHashedName::FromLiteral(name), YString());
    return NativeOf(text);
}

// Lists the direct children only, in document order, so a comparison checks their order too.
std::vector<std::string> ChildNames(const YXmlNode& node) {
    std::vector<std::string> names;
    for (const YXmlNode* c = node.FirstChild(); c != nullptr; c = c->NextSibling()) names.push_back(NativeOf(c->Name()));
    return names;
}

// The caption stays empty because these tests look only at the help text and the flags. 0xD3 and
// 0x53 differ in bit 7 alone, the bit that lets a command into the help.
std::unique_ptr<YCommand> MakeCommand(const char* name, const char* help, uint8_t flags) {
    auto command = std::make_unique<YCommand>(YString(name), YCaptionRef(), false);
    command->helpText = YString(help);
    command->flags = flags;
    return command;
}

/// A control that describes itself, as value controls do.
class Described : public YControl {
public:
    using YControl::YControl;
    void GetHelp(YXmlNode& node) override {
        // The base class goes first, so the general help is in the node before the control's own
        // name and items are added.
        YControl::GetHelp(node);
        YVariant name;
        name.SetText(YString("Knob"));
        node.SetAttribute(YHashedName::FromLiteral("controlname"), name);
        node.AddChild(YString("controlitem"))->Value().SetText(YString("<control>Drag</control> changes it"));
    }
    // Makes a container count this control as one with help although SetHelp was never called on
    // it.
    bool HasOwnHelp() override { return true; }
};

class HelpTest : public ::testing::Test, public GuiFixture {
protected:
    // Records each help window instead of showing it. As a member of the derived class it is
    // created after the GUI fixture and destroyed before it.
    helptest::RecordingViewer viewer;
};

TEST_F(HelpTest, TheNodeHoldsTheTextTheListedCommandsAndAContainersChildren) {
    YPlainControl window(nullptr, "w");
    window.SetHelp(YString("<name>Window</name> does things."));
    auto listed = MakeCommand("listed", "<name>Listed</name>", 0xD3);
    auto notInHelp = MakeCommand("hidden", "never shown", 0x53);  // bit 7 missing
    auto silent = MakeCommand("silent", "", 0xD3);                // no help text
    // The window takes over the commands, so the three local pointers are empty from here on.
    window.AddStateItem(std::move(listed));
    window.AddStateItem(std::move(notInHelp));
    window.AddStateItem(std::move(silent));

    YXmlNode plain(YString("help"));
    window.GetHelp(plain);
    EXPECT_EQ(AttributeOf(plain, "info"), "<name>Window</name> does things.");
    // Of the three commands, one lacks the flag and one has no text, which leaves a single entry.
    EXPECT_EQ(ChildNames(plain), std::vector<std::string>{"command"});
    EXPECT_EQ(NativeOf(plain.FirstChild()->Value().ToString()), "<name>Listed</name>");

    // A help container gathers its children's help; a child without help lends its own children,
    // hidden children and windows stay out.
    window.helpRoot = true;
    auto* knob = new Described(&window, "knob");
    auto* panel = new YPlainControl(&window, "panel");
    // The panel has no help text, so its child is gathered as if it sat directly in the window.
    // That gives the second "subcontrol" entry, after the one for the knob.
    auto* inner = new YPlainControl(panel, "inner");
    inner->SetHelp(YString("Inner"));
    auto* hidden = new YPlainControl(&window, "hidden");
    hidden->SetHelp(YString("Hidden"));
    // The text alone would qualify this control; being invisible is what keeps it out.
    hidden->SetVisible(false);
    YXmlNode gathered(YString("help"));
    window.GetHelp(gathered);
    EXPECT_EQ(ChildNames(gathered), (std::vector<std::string>{"command", "subcontrol", "subcontrol"}));
    // The parts follow in the order of the node: the window's text, the command, then the
    // children. The knob's "controlname" becomes a bold heading and its "controlitem" a list item.
    EXPECT_EQ(NativeOf(HelpMarkup(gathered)),
              "<name>Window</name> does things.<p><name>Listed</name><p><p><b>Knob</b></p>"
              "<li><control>Drag</control> changes it</li><p>Inner");
    (void)knob;

    // The window is still a help root, but with this switch off the children are skipped and just
    // its own command remains.
    window.showSubControlHelp = false;
    YXmlNode own(YString("help"));
    window.GetHelp(own);
    EXPECT_EQ(ChildNames(own), std::vector<std::string>{"command"});
}

TEST_F(HelpTest, HelpFromTheParentFollowsTheControlsOwn) {
    YPlainControl window(nullptr, "w");
    window.SetHelp(YString("Window"));
    auto* panel = new YPlainControl(&window, "panel");
    // Neither the panel nor the label has a text, so the request climbs two levels to reach the
    // window's.
    panel->useParentHelp = true;
    auto* label = new YPlainControl(panel, "label");
    label->useParentHelp = true;
    YXmlNode node(YString("help"));
    CollectHelp(*label, node);
    // Each level climbed puts one <p> in front, hence two before the window's text.
    EXPECT_EQ(NativeOf(HelpMarkup(node)), "<p><p>Window");

    // A control with help text of its own does not take its parent's.
    label->SetHelp(YString("Label"));
    // SetHelp itself clears the flag that was set by hand above.
    EXPECT_FALSE(label->useParentHelp);
    YXmlNode own(YString("help"));
    CollectHelp(*label, own);
    EXPECT_EQ(NativeOf(HelpMarkup(own)), "Label");
}

TEST_F(HelpTest, F1ReachesTheViewerWithTheStandardTagSetsInFront) {
    YControl* window = MakeWindow(100, 60);
    auto* field = new controltest::SolidControl(window, "field");
    field->SetSize(50, 30);
    field->SetHelp(YString("<name>Field</name> takes a <control>value</control>."));
    // Key events go to the focused control, so without the focus F1 would not ask for the field's
    // help.
    field->SetFocus();
    Inject(window, InputEvent::kKeyDown, 0, 0, kF1);

    ASSERT_EQ(viewer.runs.size(), 1u);
    // The help window belongs to the top-level window, not to the field that had the focus.
    EXPECT_EQ(viewer.runs[0].parent, window);
    EXPECT_EQ(NativeOf(viewer.runs[0].title), "Help");
    EXPECT_TRUE(viewer.runs[0].fullCaptionBar);
    std::shared_ptr<StmlDocument> document = viewer.Document();
    ASSERT_NE(document, nullptr);
    // The ten standard tag sets were defined before the help text used "name" and "control".
    ASSERT_EQ(document->TagSets().size(), 10u);
    EXPECT_EQ(NativeOf(document->TagSets()[0]->name), "name");
    EXPECT_FALSE(document->children.empty());
}

TEST_F(HelpTest, TheViewersTrueAnswerOpensTheWindowsPageFromTheTemporaryFolder) {
    helptest::RecordingLauncher launcher;
    viewer.answer = true;
    YControl* window = MakeWindow(100, 60);
    // The page's file name is built from the control's name, so "Main" gives
    // Documentation_Main.html.
    window->SetName(YString("Main"));
    window->SetHelp(YString("The main window"));
    window->ShowHelpFor();
    ASSERT_EQ(launcher.opened.size(), 1u);
    const std::string expected = ToNative(
        JoinPath(GetSystemFolder(kSystemFolderUserTemp), YString("Documentation_Main.html")));
    EXPECT_EQ(launcher.opened[0], expected);
    // The page must really have been written, not just handed to the launcher.
    EXPECT_TRUE(std::filesystem::exists(expected));

    viewer.answer = false;  // Close: no page
    window->ShowHelpFor();
    // Still the one page from the first call.
    EXPECT_EQ(launcher.opened.size(), 1u);
}

TEST_F(HelpTest, ARightClickOpensTheHelpMenuOfTheNearestControlWithHelp) {
    widgettest::RecordingMenus menus;
    // The service is global and points to a local object, so it has to be reset before this test
    // returns.
    SetWidgetMenuService(&menus);
    YControl* window = MakeWindow(100, 60);
    auto* field = new controltest::SolidControl(window, "field");
    field->SetSize(50, 30);
    field->SetHelp(YString("Field"));
    auto* bare = new controltest::SolidControl(field, "bare");
    bare->SetSize(10, 10);

    // The point lies inside "bare", which covers 10 x 10 pixels at the field's corner. The click
    // consists of the press and the release, so both are sent.
    Inject(window, InputEvent::kRightDown, 5, 5);
    Inject(window, InputEvent::kRightUp, 5, 5);  // on "bare", which has no help: its parent's menu
    ASSERT_EQ(menus.opened.size(), 1u);
    EXPECT_EQ(menus.opened[0].owner, field);
    EXPECT_EQ(NativeOf(menus.opened[0].name), "Menu");
    ASSERT_EQ(menus.opened[0].items.size(), 1u);
    EXPECT_EQ(NativeOf(menus.opened[0].items[0].caption), "Help");
    EXPECT_EQ(menus.opened[0].items[0].icon, 30);

    // Calls the menu's callback with the command of its only entry, as if the user had picked
    // "Help".
    menus.opened[0].chosen(menus.opened[0].items[0].command);
    ASSERT_EQ(viewer.runs.size(), 1u);
    EXPECT_EQ(viewer.runs[0].parent, window);

    // Outside any control with help: no menu.
    Inject(window, InputEvent::kRightDown, 80, 50);
    Inject(window, InputEvent::kRightUp, 80, 50);
    EXPECT_EQ(menus.opened.size(), 1u);
    SetWidgetMenuService(nullptr);
}

}  // namespace
