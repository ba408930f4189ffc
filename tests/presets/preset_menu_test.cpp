// The presets menu, the top-level presets by index, and opening and closing the presets window
// through the window factory, on headless windows.

#include <gtest/gtest.h>

#include <vector>

#include "core/events/event_queue.h"
#include "gui/widgets/menus/menu.h"
#include "gui/window/input_event.h"
#include "presets/preset_command.h"
#include "presets/preset_file.h"
#include "tests/gui/widgets/geometry_style.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "tests/presets/preset_doubles.h"

using namespace veltrane;

using presettest::AddFolder;
using presettest::AddPreset;
using presettest::Attr;
using veltrane::test::Ascii;

namespace {

/// Menu rows need a row height: the style's "DefaultListBoxItemHeight".
class RowStyle : public widgettest::GeometryStyle {
public:
    // Only index 8 gives a height; all other metrics are 0, so that the style adds no further
    // sizes to the layout.
    int32_t GetStdMetric(int32_t index) override { return index == 8 ? 16 : 0; }
};

// Keeps the number of events and the last sender, and serves for the manager's events as well as
// for a command's.
struct MenuEventCounter : YEventReceiver {
    void On(YEventArgs24& record) { ++count, sender = record.sender; }
    int32_t count = 0;
    void* sender = nullptr;
};

class PresetMenuTest : public widgettest::WidgetTest, public presettest::ManagerFixture {
protected:
    PresetMenuTest() {
        window = MakeWindow(300, 200);
        window->SetStyle(&style);
    }
    // The order matters. The factory captures this fixture and must be removed first, then the
    // presets window is closed, and the root goes last. Resetting the root here destroys its
    // windows while style still exists: style is a member of this class and would otherwise be
    // gone before the base class releases the root.
    ~PresetMenuTest() override {
        SetPresetWindowFactory(nullptr);
        manager.ClosePresetsWindow();
        root.reset();
    }
    void SetUp() override {
        if (!bound) GTEST_SKIP() << "VELTRANE_ROOT is not set";
    }
    /// Makes and installs a factory whose windows are shown top-level windows of the root.
    void InstallWindowFactory() {
        // Counts the windows made, which is how the tests tell a new window from a reused one. The
        // lambda captures this, so it must not stay installed after the fixture is gone.
        SetPresetWindowFactory([this](YPresetManager& forManager, YControl* owner) {
            EXPECT_EQ(&forManager, &manager);
            EXPECT_EQ(owner, window);
            ++windowsMade;
            auto made = std::make_unique<YPlainControl>(root.get(), "Presets_window");
            made->SetSize(200, 150);
            made->CreateNativeWindow(*system, "Presets", 0, 0, false);
            return std::unique_ptr<YControl>(made.release());
        });
    }

    RowStyle style;
    YControl* window = nullptr;
    presettest::RecordingServices services;
    int32_t windowsMade = 0;
};

TEST_F(PresetMenuTest, ListsTheFirstHundredTopLevelPresetsThenAddPresetsAndEdit) {
    YXmlNode tree(YString("x"));
    AddPreset(*AddFolder(tree, "folder"), "inside");
    // Number 3 gets no name, to show that it still takes up a row and does not shift the presets
    // after it.
    for (int i = 0; i < 150; ++i) AddPreset(tree, i == 3 ? nullptr : "p");
    WriteFile(tree);

    YMenu* menu = manager.ShowPresetMenu(window, true);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Name(), YString("Menu"));
    // 100 of the 150 presets plus the three fixed rows.
    ASSERT_EQ(menu->ItemCount(), 103);
    std::vector<int64_t> expected;
    for (int64_t i = 0; i < 100; ++i) expected.push_back(i);
    // A row's value is the index among the top-level presets. The folder comes first in the tree
    // and takes no number, so the values start at 0 with the first preset.
    EXPECT_EQ(services.rowValues, expected) << "the nameless preset keeps its row";
    // The fixed rows use values from 100000 up, far above the largest preset index of 99, so one
    // number tells a choice its kind.
    EXPECT_EQ(menu->ItemAt(100)->value, 100000);
    EXPECT_EQ(menu->ItemAt(101)->value, 100001);
    EXPECT_EQ(menu->ItemAt(102)->value, 100002);
    EXPECT_EQ(manager.menuInvoker, window);

    // Without "Edit", and on a tree with no top-level presets.
    YXmlNode folders(YString("x"));
    AddPreset(*AddFolder(folders, "only a folder"), "inside");
    WriteFile(folders);
    menu = manager.ShowPresetMenu(window, false);
    // The preset within the folder is not listed, which leaves just the two fixed rows.
    ASSERT_EQ(menu->ItemCount(), 2);
    EXPECT_EQ(menu->ItemAt(0)->value, 100000);
    EXPECT_EQ(menu->ItemAt(1)->value, 100001);

    YPresetManager unbound;
    EXPECT_EQ(unbound.ShowPresetMenu(window, true), nullptr);
}

TEST_F(PresetMenuTest, ChoicesLoadAddOpenTheWindowAndAskForTheEditor) {
    YXmlNode tree(YString("x"));
    for (const char* n : {"first", "second"}) AddPreset(tree, n);
    WriteFile(tree);
    InstallWindowFactory();
    MenuEventCounter edits;
    manager.EditRequested.Connect(&edits, &MenuEventCounter::On);

    YMenu* menu = manager.ShowPresetMenu(window, true);
    widgettest::ChooseMenuRow(menu, 1);
    EXPECT_EQ(owner.loads, std::vector<std::string>{"second"});
    EXPECT_TRUE(manager.currentPreset->path.IsEmpty()) << "the menu loads without making it current";

    manager.ShowPresetMenu(window, true);
    // Passes the choices straight to the handler, which also allows values that no row of the open
    // menu has.
    YEventArgs24 choice;
    choice.value = 100000;
    manager.OnPresetMenuChoice(choice);
    EXPECT_EQ(owner.saveQuiet, std::vector<bool>{false}) << "Add asks the user";
    choice.value = 100002;
    manager.OnPresetMenuChoice(choice);
    EXPECT_EQ(edits.count, 0) << "posted, not raised";
    // The edit request waits in the global queue until it is run here, so handlers do not run
    // inside the menu's own choice handling.
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(edits.count, 1);
    choice.value = 100001;
    manager.OnPresetMenuChoice(choice);
    EXPECT_EQ(windowsMade, 1);
    choice.value = 50;  // the tree changed since the menu opened
    // The file holds two presets, so index 50 is refused with an exception instead of reading past
    // the end.
    EXPECT_THROW(manager.OnPresetMenuChoice(choice), YException);
    choice.value = 123456;
    // A value that is neither a listed index nor a fixed row passes without an exception, which
    // would fail the test.
    manager.OnPresetMenuChoice(choice);

    // A choice that arrives after the manager is gone does nothing.
    auto late = std::make_unique<YPresetManager>();
    late->Setup(&owner, YString(name.c_str()), nullptr, YString());
    menu = late->ShowPresetMenu(window, false);
    // The menu is still open when its manager goes, so the choice below has to find out that its
    // target no longer exists.
    late.reset();
    const size_t loads = owner.loads.size();
    widgettest::ChooseMenuRow(menu, 0);
    EXPECT_EQ(owner.loads.size(), loads);
}

TEST_F(PresetMenuTest, TopLevelPresetsByIndex) {
    YXmlNode folders(YString("x"));
    AddPreset(*AddFolder(folders, "folder"), "inside");
    WriteFile(folders);
    manager.LoadPresets();
    try {
        manager.FindRootPreset(0);
        // Reached only if no exception came; without it the checks in the handler could be passed
        // over unnoticed.
        FAIL() << "no top-level preset";
    } catch (const YException& e) {
        EXPECT_EQ(Ascii(e.Message()), "Preset hasn't been found.");
        EXPECT_TRUE(e.Context().IsEmpty());
        EXPECT_EQ(e.Code(), 0);
    }
    EXPECT_THROW(manager.FindRootPreset(-1), YException);

    YXmlNode tree(YString("x"));
    YXmlNode* plain = AddPreset(tree, "plain", "p");
    plain->AddChild(YString("state"));
    // The folder between the two presets shows that the index counts presets only: "packed" is the
    // third child but has index 1.
    AddFolder(tree, "between");
    YXmlNode* packed = AddPreset(tree, "packed", "settings");
    // Makes the packed form in a separate tree and copies it over, so that "plain" is written to
    // the file uncompressed.
    YXmlNode scratch(YString("x"));
    AddPreset(scratch, "packed", "settings");
    CompactPresetTree(scratch);
    packed->Clear();
    packed->Assign(*scratch.FirstChild());
    // Sets the mark to "0" while the value remains packed, to show that its presence counts and
    // not its value.
    packed->SetAttribute(YHashedName::FromLiteral("compressed"), presettest::Text("0"));
    tree.SetAttribute(YHashedName::FromLiteral("SharedAttribute0"), presettest::Text("shared"));
    WriteFile(tree);
    manager.LoadPresets();

    YXmlNode target;
    manager.CopyRootPreset(0, target);
    EXPECT_EQ(Attr(target, "v"), "p");
    EXPECT_EQ(target.ChildCount(), 1);
    manager.CopyRootPreset(1, target);
    EXPECT_EQ(Attr(target, "v"), "settings") << "compressed=\"0\" still counts as compressed";
    EXPECT_EQ(Attr(target, "compressed"), "<none>");
    EXPECT_EQ(Attr(target, "SharedAttribute0"), "shared");
    // The target still held the state child of the first copy, so a count of 0 shows that copying
    // replaces the old content and does not add to it.
    EXPECT_EQ(target.ChildCount(), 0);
    EXPECT_THROW(manager.CopyRootPreset(2, target), YException);
}

TEST_F(PresetMenuTest, ThePresetsWindowToggles) {
    // The factory is global, so the test clears it first to reach the case where none is
    // installed.
    SetPresetWindowFactory(nullptr);  // linking the library installs the real window
    EXPECT_THROW(manager.ShowPresetsWindow(window, false), YException) << "no window factory installed";
    InstallWindowFactory();
    manager.ShowPresetsWindow(window, false);
    ASSERT_NE(manager.presetWindow, nullptr);
    EXPECT_TRUE(manager.presetWindow->IsVisibleRecursive());
    EXPECT_FALSE(manager.presetWindow->modal);
    manager.ShowPresetsWindow(window, false);
    // The pointer is cleared along with the window, so it can serve as the test for an open
    // window.
    EXPECT_EQ(manager.presetWindow, nullptr) << "shown: the call closes it";
    EXPECT_EQ(windowsMade, 1);
    manager.ShowPresetsWindow(window, false);
    EXPECT_EQ(windowsMade, 2);

    // A window the user closed stays hidden until the next call replaces it.
    manager.presetWindow->Hide();
    manager.ShowPresetsWindow(window, true);
    // A hidden window is not shown again: the call makes a new one, while for a visible window the
    // same call only closes it.
    EXPECT_EQ(windowsMade, 3);
    ASSERT_NE(manager.presetWindow, nullptr);
    EXPECT_TRUE(manager.presetWindow->IsVisibleRecursive());

    // Stepping closes it; so does a set-up for another set.
    YXmlNode tree(YString("x"));
    AddPreset(tree, "one");
    WriteFile(tree);
    // The step has to succeed for this check to mean anything, which is why a preset is written
    // first.
    ASSERT_TRUE(manager.StepPreset(window, 1));
    EXPECT_EQ(manager.presetWindow, nullptr);
    manager.ShowPresetsWindow(window, false);
    manager.Setup(&owner, YString("another"), nullptr, YString());
    EXPECT_EQ(manager.presetWindow, nullptr);
}

TEST_F(PresetMenuTest, ControlsAreOwnersAndThePresetsCommandTellsItsEnd) {
    struct OwnerControl : YPlainControl {
        using YPlainControl::YPlainControl;
        // Records the name and reports success, so the manager treats the control as an owner that
        // accepted the preset.
        bool LoadPreset(YXmlNode* element, YControl*) override { return loaded.push_back(Attr(*element, "name")), true; }
        std::vector<std::string> loaded;
    };
    auto* control = new OwnerControl(window, "owner");
    YXmlNode tree(YString("x"));
    AddPreset(tree, "one");
    WriteFile(tree);
    // The third argument is the sender for the manager's events. Here it is the window, as checked
    // below; where the tests pass nullptr the manager itself is the sender.
    manager.Setup(control, YString(name.c_str()), window, YString());
    MenuEventCounter loaded;
    manager.PresetLoaded.Connect(&loaded, &MenuEventCounter::On);
    ASSERT_TRUE(manager.StepPreset(control, 1));
    EXPECT_EQ(control->loaded, std::vector<std::string>{"one"});
    EXPECT_EQ(loaded.count, 1);
    EXPECT_EQ(loaded.sender, window);

    MenuEventCounter destroyed;
    auto* command = new PresetCommand(&manager, YString("Presets"), YCaptionRef());
    command->Destroyed.Connect(&destroyed, &MenuEventCounter::On);
    EXPECT_EQ(command->manager, &manager);
    // The address is saved before the delete, because the pointer must not be used afterwards, and
    // the event's sender is compared with this value.
    void* const address = command;
    delete command;
    EXPECT_EQ(destroyed.count, 1);
    EXPECT_EQ(destroyed.sender, address);
}

}  // namespace
