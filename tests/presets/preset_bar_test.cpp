/*
 * Follows the toolbar commands that YPresetManager puts on a window, from their creation through
 * clicks to their removal. ClickCommand runs a command's handler, the manager acts on its
 * SettingsOwner, and the owner's counters, a Listener and the recorded boxes show what happened.
 * The window holds the commands while the manager keeps plain pointers to them, so the tests
 * destroy them in either order. The secret features setting and the preset window factory are
 * global and have to be put back after use.
 */
#include "presets/preset_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/events/command.h"
#include "gui/control/clipboard.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/input_event.h"
#include "io/streams/memory_stream.h"
#include "presets/preset_command.h"
#include "presets/preset_manager.h"
#include "presets/preset_services.h"
#include "tests/presets/box_recorder.h"
#include "tests/presets/preset_test_util.h"
#include "tests/support/temp_dir.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using presettest::Attr;
using presettest::Text;

namespace {

// An editor's settings: one attribute "gain" and one child "state" with "depth".
class SettingsOwner : public PresetOwner {
public:
    bool SupportsCompressedPresets() override { return true; }
    bool GetPresetName(YXmlNode*, YCaptionRef&) override { return false; }
    // Writes the current gain as an attribute and a fixed child, so that a copied preset has both
    // kinds of content. The child is looked up before it is added, so saving twice into one node
    // does not duplicate it.
    bool SavePreset(YXmlNode* preset, int32_t, YControl*, bool, const YString&) override {
        preset->SetAttribute(YHashedName::FromLiteral("gain"), Text(gain.c_str()));
        preset->GetOrAddSubItem(YString("state"))->SetAttribute(YHashedName::FromLiteral("depth"), Text("7"));
        return true;
    }
    // Counts the call and notes the number of children before deciding, so a refused preset leaves
    // a trace too. Without a gain attribute the answer is acceptAnything and the old gain stays.
    bool LoadPreset(YXmlNode* preset, YControl*) override {
        ++loads;
        loadedChildren = preset->ChildCount();
        if (!preset->HasAttribute(YHashedName::FromLiteral("gain"))) return acceptAnything;
        gain = Attr(*preset, "gain");
        return true;
    }
    void OnRandomized() override {}

    std::string gain = "0.5";
    int32_t loads = 0;
    // -1 means that no load has happened yet, as opposed to 0 for a node without children.
    int32_t loadedChildren = -1;
    bool acceptAnything = false;
};

// Counts the events it hears and keeps the last sender.
class Listener : public YEventReceiver {
public:
    void Heard(YEventArgs24& record) {
        ++count;
        sender = record.sender;
    }
    int32_t count = 0;
    // Kept only to be compared with an address, never followed.
    void* sender = nullptr;
};

std::string CommandNames(const std::vector<YCommand*>& commands) {
    std::string names;
    for (const YCommand* c : commands) names += (names.empty() ? "" : ",") + ToNative(c->name);
    return names;
}

// Lists the commands in the order the window registered them. The pointers are good only while the
// window lives.
std::vector<YCommand*> Registered(YControl& window) {
    std::vector<YCommand*> list;
    for (const auto& c : window.StateItems()) list.push_back(c.get());
    return list;
}

// Runs the command's click as the toolbar does: sender the window that holds it.
void ClickCommand(YCommand& command) {
    YEventArgs32B record;
    // The handler sees the window as the sender and the command itself as the object.
    record.sender = command.owner;
    record.object = &command;
    command.OnExecute.ExecuteImmediately(record);
}

// Returns the first command of that name, or null when the window has none. The tests use the
// result without a check, so the bar must have been created with that command.
YCommand* Find(YControl& window, const char* name) {
    for (const auto& c : window.StateItems())
        if (c->name == YString(name)) return c.get();
    return nullptr;
}

class PresetBarTest : public presettest::BoxRecorderTest {
protected:
    // The setting is global. Resetting it in the destructor covers tests that stop early at a
    // failed ASSERT as well.
    ~PresetBarTest() override { GlobalGuiSettings().secretFeatures = 0; }

    // Binds the manager to a presets file in the temp folder holding `presets` (text) below the
    // root "Echopresets".
    void Bind(YPresetManager& manager, SettingsOwner& presetOwner, const char* presets = "") {
        const std::string file = dir.File("Echo.presets");
        const std::string text = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><Echopresets>") + presets +
                                 "</Echopresets>";
        YMemoryStream stream;
        stream.Write(text.data(), static_cast<int64_t>(text.size()));
        // Writing leaves the position at the end, so the stream is rewound before it is loaded.
        stream.Seek(0, 0);
        YXmlNode tree;
        tree.Load(stream);
        // Loading and saving through YXmlNode puts the file into the node's own output form. It
        // must exist before Setup is given its path.
        tree.SaveFile(YString::FromLatin1(file), false);
        manager.Setup(&presetOwner, YString("Echo"), nullptr, YString::FromLatin1(file));
    }

    veltrane::test::TempDir dir;
};

TEST_F(PresetBarTest, CommandSetsKeysAndSeparators) {
    struct Case {
        // 0 shows no name, and both 1 and 2 do. In these rows Save and Create appear only with 1.
        int32_t showName;
        bool withRandom;
        bool withNavigation;
        // In the rows with showName 1 it adds Save and changes nothing else.
        int32_t secret;
        const char* names;
        // One code per command, in the order of names. The numbers stay fixed: without Save, 159
        // is followed directly by 161.
        std::vector<int> keys;
    } cases[] = {
        {0, false, true, 0, "Presets,Previous,Next", {156, 157, 158}},
        {1, true, true, 0, "Presets,Previous,Next,Random,Create", {156, 157, 158, 159, 161}},
        {1, true, true, 1, "Presets,Previous,Next,Random,Save,Create", {156, 157, 158, 159, 160, 161}},
        {0, true, true, 1, "Presets,Previous,Next,Random", {156, 157, 158, 159}},
        {2, true, false, 1, "Presets,Random", {156, 159}},
        {1, false, false, 0, "Presets", {156}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        // Has to be set before the bar is created, since the set of commands depends on it.
        GlobalGuiSettings().secretFeatures = c.secret;
        YPresetManager manager;
        YControl* window = MakeWindow(300, 100);
        PresetCommand* presets = manager.CreatePresetBar(window, c.showName, false, c.withRandom, c.withNavigation);
        const std::vector<YCommand*> registered = Registered(*window);
        EXPECT_EQ(CommandNames(registered), c.names);
        EXPECT_EQ(CommandNames(manager.commands), c.names);
        EXPECT_EQ(manager.presetCommand, presets);
        EXPECT_EQ(static_cast<YCommand*>(presets), registered.front());
        EXPECT_EQ(manager.showPresetName, c.showName > 0);
        // Stops here on a mismatch, because the loop below indexes keys by the position in
        // registered.
        ASSERT_EQ(registered.size(), c.keys.size());
        for (size_t i = 0; i < registered.size(); ++i) {
            EXPECT_EQ(registered[i]->code, c.keys[i]) << i;
            // Both sides are compared as booleans, so this demands the separator on the last
            // command and its absence on the others.
            EXPECT_EQ((registered[i]->flags2 & preset_bar::kSeparator) != 0, i + 1 == registered.size()) << i;
            // Create is the only command without a help text.
            EXPECT_EQ(registered[i]->helpText.IsEmpty(), registered[i]->name == YString("Create")) << i;
        }
        // The toolbar's order is the registration order here.
        const std::vector<YCaptionBarButton> buttons = CaptionBarButtons(window->StateItems(), true);
        for (size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i].command, registered[i]);
        // The manager is declared inside the loop as well, so the window goes first and each row
        // starts with an empty command list.
        delete window;
    }
}

TEST_F(PresetBarTest, ClipboardAndRandomizerCommands) {
    YPresetManager manager;
    YControl* window = MakeWindow(300, 100);
    manager.CreatePresetBar(window, 0, false, false, true);
    manager.CreateClipboardButtons(window);
    // The two flags choose the variant. This one shows its text but gets no handler, while the
    // next one is connected and explains itself in its help text.
    YCommand* text = manager.CreateRandomButton(window, true, false);
    YCommand* icon = manager.CreateRandomButton(window, false, true);
    EXPECT_EQ(CommandNames(Registered(*window)), "Presets,Previous,Next,Copy,Paste,Random,Random");
    EXPECT_EQ(CommandNames(manager.commands), "Presets,Previous,Next,Copy,Paste,Random,Random");
    const YCommand* copy = Find(*window, "Copy");
    const YCommand* paste = Find(*window, "Paste");
    EXPECT_EQ(copy->code, 165);
    EXPECT_EQ(paste->code, 165);
    EXPECT_EQ(copy->flags2 & preset_bar::kSeparator, 0);
    // The separator closes the pair, so Paste has it and Copy does not. Both share the code 165.
    EXPECT_NE(paste->flags2 & preset_bar::kSeparator, 0);
    for (const YCommand* random : {text, icon}) {
        EXPECT_EQ(random->code, 166);
        EXPECT_NE(random->flags2 & preset_bar::kSeparator, 0);
    }
    EXPECT_EQ(ToNative(widgettest::CaptionText(text->caption)), "Random");
    EXPECT_NE(ToNative(icon->helpText).find("generates random settings"), std::string::npos);
    // Without its handler the text variant does nothing; the connected one runs the randomizer
    // (an unbound manager has nothing to draw from, but still announces the randomization).
    Listener randomized;
    manager.SettingsRandomized.Connect(&randomized, &Listener::Heard);
    ClickCommand(*text);
    EXPECT_EQ(randomized.count, 0);
    ClickCommand(*icon);
    EXPECT_EQ(randomized.count, 1);
    // No editor has been set on this manager, and the event names the manager itself as its
    // sender.
    EXPECT_EQ(randomized.sender, &manager);
    EXPECT_TRUE(boxes.empty());
    delete window;
}

TEST_F(PresetBarTest, PresetsCommandShowsTheNameInItsWideCaption) {
    YPresetManager manager;
    YControl* window = MakeWindow(300, 100);
    PresetCommand* plain = manager.CreatePresetBar(window, 0, false, false, false);
    EXPECT_EQ(plain->flags2 & YCommand::kUsesWideCaption, 0);
    // The largest 32-bit integer, so the width of the bar without a name is in effect not limited.
    EXPECT_EQ(plain->maxWidth, 0x7FFFFFFF);
    EXPECT_EQ(plain->buttonValue, 0);

    PresetCommand* untitled = manager.CreatePresetBar(window, 1, false, false, false);
    EXPECT_NE(untitled->flags2 & YCommand::kUsesWideCaption, 0);
    EXPECT_EQ(untitled->maxWidth, 320);
    EXPECT_EQ(untitled->buttonValue, 100);
    // The current preset has no name yet, so the caption falls back to the command's own title.
    EXPECT_EQ(ToNative(widgettest::CaptionText(untitled->wideCaption)), "Presets");

    // Set before the third bar is made, so that bar starts out with the name in its caption.
    manager.currentPreset->name = YString("Warm pad");
    PresetCommand* named = manager.CreatePresetBar(window, 1, false, false, false);
    EXPECT_EQ(ToNative(widgettest::CaptionText(named->wideCaption)), "Warm pad");
    // A second bar of the same manager appends its commands and takes over presetCommand.
    EXPECT_EQ(manager.commands.size(), 3u);
    EXPECT_EQ(manager.presetCommand, named);
    delete window;
}

TEST_F(PresetBarTest, CtrlClickOnPresetsLoadsARandomPreset) {
    SettingsOwner owner;
    YPresetManager manager;
    Bind(manager, owner, "<preset name=\"A\" gain=\"1\"/><preset name=\"B\" gain=\"2\"/>");
    YControl* window = MakeWindow(300, 100);
    PresetCommand* presets = manager.CreatePresetBar(window, 1, false, false, true);
    Listener random;
    manager.RandomPresetLoaded.Connect(&random, &Listener::Heard);
    int32_t windowsMade = 0;
    // The factory is global and captures locals of this test by reference, so it must be cleared
    // again before the test returns.
    SetPresetWindowFactory([&](YPresetManager&, YControl*) {
        ++windowsMade;
        auto made = std::make_unique<YPlainControl>(root.get(), "Presets_window");
        made->SetSize(200, 150);
        made->CreateNativeWindow(*system, "Presets", 0, 0, false);
        return std::unique_ptr<YControl>(made.release());
    });

    headless->SetModifiers(InputEvent::kCtrl);
    ClickCommand(*presets);
    EXPECT_EQ(random.count, 1);
    EXPECT_EQ(owner.loads, 1);
    // Either preset may be drawn. Both are named, so an empty name would mean that none became
    // current.
    EXPECT_FALSE(manager.currentPreset->name.IsEmpty());
    EXPECT_EQ(windowsMade, 0);

    headless->SetModifiers(0);
    ClickCommand(*presets);
    // The count from the first click still stands: without Ctrl the command opens the window and
    // loads nothing.
    EXPECT_EQ(random.count, 1);
    EXPECT_EQ(windowsMade, 1);
    // Closed before the factory is cleared and the toolbar window deleted.
    manager.ClosePresetsWindow();
    SetPresetWindowFactory({});
    delete window;
}

TEST_F(PresetBarTest, FailedSaveAndStepsShowAnErrorBox) {
    // Without this the bar has no Save command, and looking it up below would return null.
    GlobalGuiSettings().secretFeatures = 1;
    SettingsOwner owner;
    YPresetManager manager;
    // A compressed preset whose value is no document: loading it fails.
    Bind(manager, owner, "<preset name=\"Broken\" compressed=\"1\">not a document</preset>");
    YControl* window = MakeWindow(300, 100);
    manager.CreatePresetBar(window, 1, false, true, true);
    for (const char* name : {"Save", "Previous", "Next", "Random"}) {
        SCOPED_TRACE(name);
        // Emptied for each command, so that exactly one box per click can be demanded.
        boxes.clear();
        ClickCommand(*Find(*window, name));
        ASSERT_EQ(boxes.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(boxes[0].rfind("Error: ", 0), 0u) << boxes[0];
        if (std::string(name) == "Save") {
            // Save is clicked first, while no preset has been selected, so it fails before the
            // broken preset plays a part. The other three fail on loading that preset.
            EXPECT_EQ(boxes[0], "Error: No preset is selected.");
        }
    }
    delete window;
}

TEST_F(PresetBarTest, DestroyedWindowTakesOnlyItsOwnCommands) {
    YPresetManager manager;
    YControl* first = MakeWindow(300, 100);
    YControl* second = MakeWindow(300, 100);
    manager.CreatePresetBar(first, 1, false, true, true);
    manager.CreateClipboardButtons(first);
    PresetCommand* kept = manager.CreatePresetBar(second, 0, false, false, true);
    manager.CreateClipboardButtons(second);
    // The first window has Presets, Previous, Next, Random, Create, Copy and Paste, which makes 7.
    // The second has no Random and no Create and adds 5.
    ASSERT_EQ(manager.commands.size(), 12u);

    delete first;
    EXPECT_EQ(CommandNames(manager.commands), "Presets,Previous,Next,Copy,Paste");
    // Compares the pointers and their order, not just the names, so none of the first window's
    // commands can have stayed behind.
    EXPECT_EQ(manager.commands, Registered(*second));
    // The bar created last had already taken over presetCommand, so deleting the other window must
    // not reset it.
    EXPECT_EQ(manager.presetCommand, kept);
    ClickCommand(*Find(*second, "Next"));  // no presets: nothing happens, nothing shown
    EXPECT_TRUE(boxes.empty());

    // The Presets command going first leaves the rest listed until they go too.
    delete second;
    EXPECT_TRUE(manager.commands.empty());
    // With the last Presets command gone the pointer is reset and does not dangle.
    EXPECT_EQ(manager.presetCommand, nullptr);
}

TEST_F(PresetBarTest, CommandsOutlivingTheirManagerCallNobody) {
    YControl* window = MakeWindow(300, 100);
    {
        YPresetManager manager;
        manager.CreatePresetBar(window, 1, false, true, true);
        manager.CreateClipboardButtons(window);
    }
    // The commands are still there after their manager is gone: five from the bar and two for the
    // clipboard.
    EXPECT_EQ(window->StateItems().size(), 7u);
    // Destroying the commands now must not reach back to the manager, which no longer exists.
    delete window;
}

TEST_F(PresetBarTest, CopyAndPasteInBothForms) {
    SettingsOwner source;
    source.gain = "0.25";
    // Copying and pasting use separate managers and owners, so the value can get across only
    // through the clipboard. Both carry the same preset set name.
    YPresetManager from;
    from.owner = &source;
    from.presetSetName = YString("Echo");
    SettingsOwner target;
    YPresetManager to;
    to.owner = &target;
    to.presetSetName = YString("Echo");
    YControl* window = MakeWindow(300, 100);
    to.editor = window;
    Listener loaded;
    to.PresetLoaded.Connect(&loaded, &Listener::Heard);

    // Without a modifier the copied text starts with a dollar sign. With Alt it is a readable XML
    // document.
    struct Case {
        uint8_t modifiers;
        const char* starts;
    } cases[] = {{0, "$"}, {InputEvent::kAlt, "<?xml version=\"1.0\" encoding=\"utf-8\"?>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starts);
        headless->SetModifiers(c.modifiers);
        ASSERT_TRUE(from.ClipboardCopy(window));
        // The modifier matters while copying. It is released here so that the paste runs the same
        // way for both forms.
        headless->SetModifiers(0);
        const std::string text = ToNative(YClipboard::GetText());
        EXPECT_EQ(text.rfind(c.starts, 0), 0u) << text;
        if (c.modifiers != 0) {
            // The readable form is indented: the child stands on a line of its own after one tab.
            EXPECT_NE(text.find("\n\t<state depth=\"7\""), std::string::npos) << text;
        }
        // Overwritten in each round, because the 0.25 from the first would otherwise hide a second
        // paste that did nothing.
        target.gain = "?";
        const int32_t before = loaded.count;
        ASSERT_TRUE(to.ClipboardPaste(window));
        EXPECT_EQ(target.gain, "0.25");
        EXPECT_EQ(target.loadedChildren, 1);
        EXPECT_EQ(loaded.count, before + 1);
        EXPECT_EQ(loaded.sender, window);
    }
    // Pasted settings come from no preset in the file, so the current preset has no path.
    EXPECT_TRUE(to.currentPreset->path.IsEmpty());
    delete window;
}

TEST_F(PresetBarTest, PasteOfOtherTextsAndUnboundManagers) {
    SettingsOwner owner;
    YPresetManager manager;
    manager.owner = &owner;
    manager.presetSetName = YString("Echo");
    YControl* window = MakeWindow(300, 100);
    Listener loaded;
    manager.PresetLoaded.Connect(&loaded, &Listener::Heard);

    for (const char* text : {"Just some words", "$not base64 at all", "<Echo gain=\"1\"", "$eJw="}) {
        YClipboard::SetText(YString(text));
        EXPECT_FALSE(manager.ClipboardPaste(window)) << text;
    }
    // None of the four texts got as far as the owner, so its settings are untouched.
    EXPECT_EQ(owner.loads, 0);
    EXPECT_EQ(owner.gain, "0.5");

    // An empty clipboard text hands the owner an empty node; the owner decides.
    YClipboard::SetText(YString());
    // The node has no gain and the owner does not accept everything yet, so the paste fails
    // although the owner was asked.
    EXPECT_FALSE(manager.ClipboardPaste(window));
    EXPECT_EQ(owner.loads, 1);
    EXPECT_EQ(owner.loadedChildren, 0);
    owner.acceptAnything = true;
    EXPECT_TRUE(manager.ClipboardPaste(window));
    // Only the accepted paste is announced. The refused one before it raised no event.
    EXPECT_EQ(loaded.count, 1);

    YPresetManager unbound;
    // It has an owner but no preset set name, and that alone makes both calls refuse.
    unbound.owner = &owner;
    EXPECT_FALSE(unbound.ClipboardCopy(window));
    EXPECT_FALSE(unbound.ClipboardPaste(window));
    // The refusals in this test are reported by the return value alone and show no box.
    EXPECT_TRUE(boxes.empty());
    delete window;
}

}  // namespace
