/*
 * Saves a tree of controls into an XML node, changes the controls, loads the node back and
 * compares, first in memory and then through the state file of a window. Small recording classes
 * count the calls and events, so that the tests can tell a load from a fallback to defaults and
 * one event from two. The files lie in the user folder and outlive a window, so tests that use
 * them remove them by name. The later tests cover what builds on the same exchange: state commands
 * run through buttons, and presets, which hold the control state in a sub-element named "state".
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/events/command.h"
#include "core/text/utf8_codec.h"
#include "gui/control/control.h"
#include "gui/control/preset_name_editor.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "io/text/variant.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"
#include "xml/module/module.h"

using namespace veltrane;

namespace fs = std::filesystem;
using widgetxml::Find;

namespace {

class EventCounter : public YEventReceiver {
public:
    // The arguments are ignored; only how often the event was raised matters.
    void On(YEventArgs24&) { ++count; }
    int count = 0;
};

/// Records what the state exchange asked of it.
class Keeper : public YPlainControl {
public:
    using YPlainControl::YPlainControl;
    // Writes its key even when the value is 0 and returns true whatever the base returned, so a
    // named Keeper that is asked to save leaves a sub-element behind.
    bool SaveState(YXmlNode& node) override {
        YControl::SaveState(node);
        widgetxml::SetInt(node, "kept", kept);
        return true;
    }
    // The base reads its part first, then the own key. Without the key the old value stays, so a
    // test can tell a skipped load from one that read 0.
    void LoadState(YXmlNode& node) override {
        ++loads;
        YControl::LoadState(node);
        if (YVariant* v = Find(node, "kept")) kept = v->ToInt();
    }
    // Still calls the base, because a test also expects StateLoadedEvent from a control that has
    // no entry.
    void OnStateLoaded() override {
        ++defaults;
        YControl::OnStateLoaded();
    }
    int32_t kept = 0;
    int loads = 0;
    int defaults = 0;
};

// Gives a missing attribute a text of its own. A comparison then fails with a readable message
// instead of going through a null pointer, and missing stays distinct from present but empty.
std::string AttributeOrNone(YXmlNode& node, const char* name) {
    YVariant* v = Find(node, name);
    return v == nullptr ? std::string("<none>") : ToNative(v->ToString());
}

// The folder in which the window state files are expected; comparisons with WindowStateFilePath
// rely on both giving the same path.
fs::path UserFolder() { return fs::path(ToNative(YModule::GetDataPath_User(YString(), false))); }

class StateTest : public widgettest::WidgetTest {
protected:
    /// A window made as programs make them (CreateWindow), not shown yet.
    YPlainControl* NewWindow(const char* name, int32_t x = 100, int32_t y = 100, int32_t w = 300, int32_t h = 200) {
        auto* window = new YPlainControl(root.get(), name);
        window->CreateWindow(nullptr, name, x, y, w, h);
        return window;
    }
    // Gives null when the node has no child of that name, so check the result before dereferencing
    // it.
    YXmlNode* Sub(YXmlNode& node, const char* name) { return node.FindSubItem(YString(name)); }
};

// Goes through three stages on one window: save and look at the node, alter everything and load it
// back, then load and save with only the maximized state in play.
TEST_F(StateTest, WindowCommandAndSubControlStateRoundTrip) {
    YPlainControl* window = NewWindow("Editor", 120, 80, 400, 300);
    // The window takes the command over and hands back a reference, which is used further down to
    // alter and read the switch. The third argument makes it a switch, and the value byte 1 means
    // it starts switched on.
    YCommand& sw = window->AddStateItem(
        std::make_unique<YCommand>(YString("ShowGrid"), YCaptionRef(), true, std::vector<uint8_t>{1}));
    // Has the same value byte as the switch above, so its missing attribute can only come from not
    // being a switch.
    window->AddStateItem(std::make_unique<YCommand>(YString("Reset"), YCaptionRef(), false, std::vector<uint8_t>{1}));
    auto* kept = new Keeper(window, "Kept");
    kept->kept = 7;
    auto* missing = new Keeper(window, "Missing");
    // Without a name there is no element name to save under or to look up by, so this control is
    // expected to take no part in either direction.
    auto* unnamed = new Keeper(window, "");
    auto* excluded = new Keeper(window, "Excluded");
    excluded->enableSaveState = false;
    auto* folding = new YPlainControl(window, "Folding");
    folding->collapsible = true;
    folding->SetCollapsed(true);
    auto* quiet = new YPlainControl(window, "Quiet");  // writes nothing: no sub-element
    (void)quiet;

    YXmlNode state(YString("WindowState"));
    EXPECT_TRUE(window->SaveState(state));
    EXPECT_EQ(AttributeOrNone(state, "WindowPos"), "120,80");
    EXPECT_EQ(AttributeOrNone(state, "WindowSize"), "400,300");
    EXPECT_EQ(AttributeOrNone(state, "collapsed"), "0");
    EXPECT_EQ(AttributeOrNone(state, "maximized"), "0");
    EXPECT_EQ(AttributeOrNone(state, "ShowGrid"), "1");
    EXPECT_EQ(AttributeOrNone(state, "Reset"), "<none>");  // not a switch
    ASSERT_NE(Sub(state, "Kept"), nullptr);
    EXPECT_EQ(AttributeOrNone(*Sub(state, "Kept"), "kept"), "7");
    EXPECT_EQ(AttributeOrNone(*Sub(state, "Folding"), "collapsed"), "1");
    EXPECT_EQ(Sub(state, "Excluded"), nullptr);
    EXPECT_EQ(Sub(state, "Quiet"), nullptr);
    EXPECT_EQ(state.ChildCount(), 3);  // Kept, Missing, Folding

    // Change everything, drop one entry, load back.
    state.RemoveChild(Sub(state, "Missing"), false);
    // From here each value is moved away from what was saved. A load that did nothing would then
    // fail the checks below.
    sw.value[0] = 0;
    kept->kept = 0;
    folding->SetCollapsed(false);
    window->SetSize(350, 250);
    window->MoveWindowTo(10, 10);
    EventCounter loaded;
    window->StateLoadedEvent.Connect(&loaded, &EventCounter::On);
    EventCounter missingLoaded;
    missing->StateLoadedEvent.Connect(&missingLoaded, &EventCounter::On);
    window->LoadState(state);
    EXPECT_TRUE(sw.IsOn());
    EXPECT_EQ(kept->kept, 7);
    EXPECT_EQ(kept->loads, 1);
    EXPECT_TRUE(folding->IsCollapsed());
    EXPECT_EQ(missing->loads, 0);
    EXPECT_EQ(missing->defaults, 1);  // no entry: OnStateLoaded instead
    EXPECT_EQ(missingLoaded.count, 1);
    // None of the four counters can go below zero, so a sum of 0 proves that each of them is 0.
    EXPECT_EQ(unnamed->loads + unnamed->defaults + excluded->loads + excluded->defaults, 0);
    EXPECT_EQ(loaded.count, 1);
    EXPECT_EQ(window->Width(), 400);
    EXPECT_EQ(window->Height(), 300);
    EXPECT_EQ(window->WindowScreenPosition().x, 120);
    EXPECT_EQ(window->WindowScreenPosition().y, 80);

    // "maximized" restores the maximized window; the flags keep position and size out.
    YXmlNode maximized(YString("WindowState"));
    // The node holds this one key and nothing else, so position, size and children have no entries
    // to load.
    widgetxml::SetInt8(maximized, "maximized", 1);
    window->LoadState(maximized);
    EXPECT_TRUE(window->IsMaximized());
    // The window is still maximized here. The save below must keep that flag while the switch
    // attribute and the child elements vanish along with position and size.
    window->saveWindowPos = false;
    window->saveWindowSize = false;
    window->saveSubControlState = false;
    YXmlNode reduced(YString("WindowState"));
    window->SaveState(reduced);
    EXPECT_EQ(AttributeOrNone(reduced, "maximized"), "1");
    EXPECT_EQ(AttributeOrNone(reduced, "WindowPos"), "<none>");
    EXPECT_EQ(AttributeOrNone(reduced, "WindowSize"), "<none>");
    EXPECT_EQ(AttributeOrNone(reduced, "ShowGrid"), "<none>");
    EXPECT_EQ(reduced.ChildCount(), 0);
    delete window;
}

// A maximised window fills the work area; what it keeps for the next start is the rectangle it
// is restored to.
TEST_F(StateTest, AMaximisedWindowKeepsItsRestoreRectangle) {
    YPlainControl* window = NewWindow("Editor", 120, 80, 400, 300);
    window->MaximizeWindow();
    // Pumps until a pass handles nothing, so that messages caused by maximizing are dealt with
    // before the size is read.
    while (system->PumpMessages() > 0) {
    }
    ASSERT_TRUE(window->IsMaximized());
    // Proves that the current size differs from the restore size. Otherwise the "400,300" below
    // would also pass if the current rectangle were saved.
    ASSERT_GT(window->Width(), 400);
    YXmlNode state(YString("WindowState"));
    window->SaveState(state);
    EXPECT_EQ(AttributeOrNone(state, "maximized"), "1");
    EXPECT_EQ(AttributeOrNone(state, "WindowPos"), "120,80");
    EXPECT_EQ(AttributeOrNone(state, "WindowSize"), "400,300");
    delete window;
}

// Widgets that read keys of their own raise StateLoadedEvent once, after those keys.
class CheckWatcher : public YEventReceiver {
public:
    // Connects at construction, so the watcher has to be made before the state is loaded or it
    // misses the event.
    explicit CheckWatcher(YCheckBox& box) : box_(box) { box.StateLoadedEvent.Connect(this, &CheckWatcher::On); }
    // Notes the box's value at the moment of the event. An event raised before the key was read
    // would record the old value, and one raised twice would leave two entries.
    void On(YEventArgs24&) { seen.push_back(box_.state.Get()); }
    std::vector<int32_t> seen;

private:
    YCheckBox& box_;
};

TEST_F(StateTest, StateLoadedEventFollowsTheWidgetsOwnKeys) {
    YControl* window = MakeWindow(200, 100);
    auto* box = new YCheckBox(window, "Box", YCaptionRef());
    CheckWatcher watcher(*box);
    YXmlNode state(YString("WindowState"));
    // The element name has to match the control's name, since the window finds the entry for a
    // child by it.
    widgetxml::SetInt(*state.AddChild(YString("Box")), "check", 1);
    window->LoadState(state);
    EXPECT_EQ(watcher.seen, std::vector<int32_t>{1});
}

TEST_F(StateTest, CollapsibleChildWithoutKeyLoadsExpanded) {
    YControl* window = MakeWindow(200, 100);
    auto* folding = new YPlainControl(window, "Folding");
    folding->collapsible = true;
    // Starts collapsed, so that ending up expanded is the work of the load and not the initial
    // state.
    folding->SetCollapsed(true);
    YXmlNode empty(YString("Folding"));
    folding->LoadState(empty);
    EXPECT_FALSE(folding->IsCollapsed());
    auto* plain = new YPlainControl(window, "Plain");
    YXmlNode none(YString("Plain"));
    // A control that is neither collapsible nor a window has nothing to write and reports that
    // with false.
    EXPECT_FALSE(plain->SaveState(none));
}

TEST_F(StateTest, RestoredGeometryStaysInsideTheWorkArea) {
    // One small monitor; the state was saved on a larger one or edited by hand.
    using veltrane::platform::display::Monitor;
    Monitor small;
    // The right and bottom edges are inclusive: 0 to 1023 is 1024 pixels wide, and 0 to 727 leaves
    // 728 usable rows. These are the numbers the first case expects.
    small.bounds = {0, 0, 1023, 767};
    small.usable = {0, 0, 1023, 727};
    headless->SetMonitors({small});
    YPlainControl* window = NewWindow("Geometry", 10, 10, 300, 200);
    auto* child = new controltest::SolidControl(window, "");
    child->contentW = 150;
    child->contentH = 120;
    window->SetClientControl(child);
    window->ComputeMinimalSize();
    // Read from the window instead of written as constants, because the minimal size may exceed
    // the content's 150 by 120.
    const int32_t minW = window->MinWidth(), minH = window->MinHeight();
    ASSERT_GE(minW, 150);
    ASSERT_GE(minH, 120);
    // In the second case 1000 + 300 passes the right edge at 1024, so x becomes 1024 - 300 = 724.
    // Likewise 700 + 200 passes 728, so y becomes 528. A width or height of -1 stands for the
    // window's minimal one.
    struct Case {
        const char* pos;
        const char* size;
        int32_t x, y, w, h;
    } cases[] = {
        {"2500,1400", "2400,1300", 0, 0, 1024, 728},  // larger monitor: size cut, moved in
        {"1000,700", "300,200", 724, 528, 300, 200},  // partly outside: moved in
        {"-5000,-5000", "20,10", 0, 0, -1, -1},       // below the minimal size (-1): grown to it
        {"50,60", "0,-4", 50, 60, -1, -1},            // a size that is no size: kept
        {"x,1", "1,2,3", 50, 60, -1, -1},             // not "x,y" texts: ignored
        {"99999999999,1", "9e9,4", 50, 60, -1, -1},   // beyond int32: ignored
    };
    // One window goes through all the cases, so their order matters: the last two expect 50,60
    // because the fourth case left the window there, and the minimal size because the third one
    // did.
    for (const Case& c : cases) {
        YXmlNode state(YString("WindowState"));
        widgetxml::SetText(state, "WindowPos", YString(c.pos));
        widgetxml::SetText(state, "WindowSize", YString(c.size));
        window->LoadState(state);
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(window->WindowScreenPosition().x, c.x);
        EXPECT_EQ(window->WindowScreenPosition().y, c.y);
        EXPECT_EQ(window->Width(), c.w < 0 ? minW : c.w);
        EXPECT_EQ(window->Height(), c.h < 0 ? minH : c.h);
    }
}

// A window that opens at another size than it was saved with (saved at another scale, or its
// content grew) keeps the saved place's centre: a window that was centred opens centred.
TEST_F(StateTest, AWindowOpeningAtAnotherSizeKeepsTheSavedCentre) {
    YPlainControl* window = NewWindow("Centre", 10, 10, 300, 200);
    auto* child = new controltest::SolidControl(window, "");
    // The content is larger than the saved 200 by 100, which forces the window to open at another
    // size.
    child->contentW = 400;
    child->contentH = 300;
    window->SetClientControl(child);
    window->ComputeMinimalSize();
    const int32_t minW = window->MinWidth(), minH = window->MinHeight();
    ASSERT_GE(minW, 400);
    YXmlNode state(YString("WindowState"));
    widgetxml::SetText(state, "WindowPos", YString("500,300"));
    widgetxml::SetText(state, "WindowSize", YString("200,100"));  // centre (600, 350)
    window->LoadState(state);
    window->ShowWindow();
    EXPECT_EQ(window->Width(), minW);
    EXPECT_EQ(window->Height(), minH);
    // With a minimal width of 400 this gives 500 + (200 - 400) / 2 = 400, and 400 + 200 is again
    // the saved centre of 600. Integer division drops the fraction towards zero, so an odd
    // difference has to be rounded the same way in the window code.
    EXPECT_EQ(window->WindowScreenPosition().x, 500 + (200 - minW) / 2);
    EXPECT_EQ(window->WindowScreenPosition().y, 300 + (100 - minH) / 2);
}

TEST_F(StateTest, FileIsWrittenAtHideAndReadAtTheFirstShow) {
    const fs::path file = UserFolder() / "Window_Mixer.winstate";
    // A file left by an earlier run would be read at the first show and spoil the start values.
    fs::remove(file);
    YPlainControl* window = NewWindow("Mixer", 100, 100, 300, 200);
    EXPECT_EQ(fs::path(ToNative(window->WindowStateFilePath())), file);
    window->ShowWindow();
    // Moved and resized after the show, to values unlike those at creation, so the file can only
    // match if it was written on closing.
    window->MoveWindowTo(40, 30);
    window->SetSize(320, 210);
    window->Close();
    ASSERT_TRUE(fs::exists(file));
    delete window;

    // The same name leads to the same file. The different start position shows whether the file
    // was really applied.
    YPlainControl* again = NewWindow("Mixer", 500, 500, 300, 200);
    again->ShowWindow();  // first show: the file is read
    EXPECT_EQ(again->WindowScreenPosition().x, 40);
    EXPECT_EQ(again->WindowScreenPosition().y, 30);
    EXPECT_EQ(again->Width(), 320);
    again->Hide();
    again->MoveWindowTo(200, 200);
    // Removes the file so that the existence check after the delete proves a new write and not the
    // one made by Hide.
    fs::remove(file);
    again->ShowWindow();  // not the first: nothing is read
    EXPECT_EQ(again->WindowScreenPosition().x, 200);
    delete again;  // a shown window is closed first, which saves its state
    EXPECT_TRUE(fs::exists(file));
    fs::remove(file);

    // Switched off: neither read nor written.
    YPlainControl* off = NewWindow("Mixer");
    // Has to be set before the first show, since that is when the file would be read.
    off->autoSaveState = false;
    off->ShowWindow();
    off->Close();
    EXPECT_FALSE(fs::exists(file));
    delete off;
}

TEST_F(StateTest, FileForAcceptingResultsOnly) {
    const fs::path file = UserFolder() / "Window_Chooser.winstate";
    struct Case {
        int32_t result;
        bool written;
    } cases[] = {{2, false}, {3, false}, {1, true}, {0, true}};
    for (const Case& c : cases) {
        // Needed in each round: the file written for result 1 would otherwise still be there when
        // result 0 is tested.
        fs::remove(file);
        YPlainControl* window = NewWindow("Chooser");
        window->stateOnlyOnAccept = true;
        window->ShowModalAsync();
        // The check follows at once without pumping messages, so the file has to be written, or
        // left out, within this call.
        window->EndModal(c.result);
        EXPECT_EQ(fs::exists(file), c.written) << c.result;
        delete window;
    }
    fs::remove(file);
}

TEST_F(StateTest, FileNameStaysInTheUserFolder) {
    const fs::path folder = UserFolder();
    // Slashes and backslashes become underscores while dots stay, so "../../escape" turns into
    // ".._.._escape" and can no longer name another folder. For ".." the name's two dots meet the
    // dot of the extension, which gives three in a row.
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {{"a/b", "Window_a_b.winstate"},
                 {"../../escape", "Window_.._.._escape.winstate"},
                 {"..", "Window_...winstate"},
                 {"..\\x", "Window_.._x.winstate"}};
    for (const Case& c : cases) {
        YPlainControl* window = NewWindow(c.name);
        const fs::path path(ToNative(window->WindowStateFilePath()));
        EXPECT_EQ(path, folder / c.file) << c.name;
        // Saves directly, without showing the window, so this call alone creates the file.
        EXPECT_TRUE(window->SaveWindowStateFile());
        EXPECT_TRUE(fs::exists(folder / c.file));
        fs::remove(folder / c.file);
        delete window;
    }
    YString nul("bad");
    // The zero character is appended because a C string literal would end at it. A name that
    // contains one is refused, and the save returns false instead of writing under a shortened
    // name.
    nul.AppendChar(u'\0');
    YPlainControl* window = NewWindow("x");
    window->SetName(nul);
    EXPECT_FALSE(window->SaveWindowStateFile());
    delete window;
}

TEST_F(StateTest, DamagedFileLeavesTheDefaults) {
    const fs::path file = UserFolder() / "Window_Damaged.winstate";
    const char* contents[] = {"", "<WindowState WindowPos=", "YBX\x01garbage", "\x78\x9c\x01\x02"};
    for (const char* content : contents) {
        {
            // The inner block closes the stream, which flushes it before the window reads the
            // file. Opening it this way also empties the file, which matters from the second round
            // on because deleting the shown window saves a valid state there.
            std::ofstream out(file, std::ios::binary);
            out << content;
        }
        YPlainControl* window = NewWindow("Damaged", 100, 110, 300, 200);
        EXPECT_FALSE(window->LoadWindowStateFile());
        // The first show tries the damaged file again by itself, so the defaults have to survive
        // that attempt as well as the direct call above.
        window->ShowWindow();
        EXPECT_EQ(window->WindowScreenPosition().x, 100);
        EXPECT_EQ(window->WindowScreenPosition().y, 110);
        EXPECT_EQ(window->Width(), 300);
        delete window;
    }
    fs::remove(file);
}

// ---- Commands

class ExecuteRecorder : public YEventReceiver {
public:
    // Reads the switch while the handler runs, not afterwards. That shows whether the new value
    // was stored before the command was executed.
    void On(YEventArgs32B& args) {
        ++count;
        queue = args.queue;
        sender = args.sender;
        value = args.value;
        command = static_cast<YCommand*>(args.object);
        on = command->IsOn();
    }
    int count = 0;
    // Starts as a non-null marker that is never dereferenced, so a null queue seen later must have
    // come from the event. The -1 in value does the same for an expected 0.
    YEventQueue* queue = reinterpret_cast<YEventQueue*>(1);
    void* sender = nullptr;
    int64_t value = -1;
    YCommand* command = nullptr;
    bool on = false;
};

TEST_F(StateTest, StateItemsAndCommandButtonClicks) {
    YControl* window = MakeWindow(300, 100);
    // Set before the items are added, because a command without a colour of its own is expected to
    // hold this one right after AddStateItem.
    window->SetColorizeColor(0x00ABCDEF);
    YCommand& plain = window->AddStateItem(std::make_unique<YCommand>(YString("Plain"), YCaptionRef(), false));
    // Gets no value bytes and so starts switched off, which is why the first click below turns it
    // on and the second one off.
    auto tint = std::make_unique<YCommand>(YString("Tint"), YCaptionRef(), true);
    tint->colour = 0xFF112233;
    YCommand& coloured = window->AddStateItem(std::move(tint));
    ASSERT_EQ(window->StateItems().size(), 2u);
    EXPECT_EQ(plain.owner, window);
    EXPECT_EQ(plain.colour, 0x00ABCDEFu);     // alpha 0: the control's colorize colour
    EXPECT_EQ(coloured.colour, 0xFF112233u);  // a colour of its own is kept

    ExecuteRecorder recorder;
    coloured.OnExecute.Connect(&recorder, &ExecuteRecorder::On);
    auto* button = new YButton(window, "TintButton", YCaptionRef());
    button->buttonFlags |= YButton::kSwitchable;
    // The window owns the command and the button only borrows it under this tag, so the command
    // has to outlive its use by the button.
    button->Attachments().InsertBorrowed(YControl::kCommandButtonTag, &coloured);
    button->clickEvent.Connect(window, &YControl::OnCommandButtonClick);
    button->Click({0, 0});  // switches on, then the click
    // The clicks take effect when the queue runs. Without this call the counter would be read too
    // early.
    GlobalEventQueue().ExecutePending();
    ASSERT_EQ(recorder.count, 1);
    EXPECT_EQ(recorder.queue, nullptr);
    EXPECT_EQ(recorder.sender, window);
    EXPECT_EQ(recorder.value, 0);
    EXPECT_EQ(recorder.command, &coloured);
    EXPECT_TRUE(recorder.on);  // stored before the action ran
    button->Click({0, 0});
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(recorder.count, 2);
    EXPECT_FALSE(coloured.IsOn());

    // The same handler has to cope with a button that has no attached command: the count stays at
    // 2.
    auto* stray = new YButton(window, "Stray", YCaptionRef());  // carries no command
    stray->clickEvent.Connect(window, &YControl::OnCommandButtonClick);
    stray->Click({0, 0});
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(recorder.count, 2);
}

// ---- Preset defaults

class NameEditor : public YPresetNameEditor {
public:
    // Counts the question and notes the preset count even when it then refuses. A refusal returns
    // before the element is touched.
    bool EditPresetNameAndInfo(YXmlNode& element, int32_t presetCount, YControl*, const YString& suggested) override {
        ++asked;
        count = presetCount;
        if (!answer) return false;
        widgetxml::SetText(element, "name", suggested);
        return true;
    }
    bool answer = true;
    int asked = 0;
    int32_t count = -1;
};

TEST_F(StateTest, PresetProtocolDefaults) {
    YControl* window = MakeWindow(300, 100);
    auto* kept = new Keeper(window, "Kept");
    EXPECT_FALSE(window->SupportsCompressedPresets());

    struct NameCase {
        const char* name;  // null: no attribute
        bool result;
        const char* caption;
    } names[] = {{nullptr, false, "old"}, {"", true, "Unnamed preset"}, {"Lead", true, "Lead"}};
    // The caption starts as "old", so an untouched caption can be told from a replaced one. A
    // missing attribute gives false and leaves it alone, while an empty one counts as a name and
    // gets the fallback text.
    for (const NameCase& c : names) {
        YXmlNode preset(YString("preset"));
        if (c.name != nullptr) widgetxml::SetText(preset, "name", YString(c.name));
        YCaptionRef caption(YString("old"), 24);
        EXPECT_EQ(window->GetPresetName(&preset, caption), c.result);
        EXPECT_EQ(widgettest::CaptionText(caption), YString(c.caption));
    }

    NameEditor editor;
    YXmlNode preset(YString("preset"));
    kept->kept = 5;
    EXPECT_FALSE(window->SavePreset(&preset, 3, window, false, YString("P")));  // no editor: not saved
    SetPresetNameEditor(&editor);
    editor.answer = false;
    EXPECT_FALSE(window->SavePreset(&preset, 3, window, false, YString("P")));
    // A refusal has to come before the state is written, or a cancelled save would leave a
    // half-filled preset.
    EXPECT_EQ(preset.FindSubItem(YString("state")), nullptr);
    editor.answer = true;
    EXPECT_TRUE(window->SavePreset(&preset, 3, window, false, YString("P")));
    EXPECT_EQ(editor.count, 3);
    EXPECT_EQ(AttributeOrNone(preset, "name"), "P");
    YXmlNode* state = preset.FindSubItem(YString("state"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(AttributeOrNone(*state->FindSubItem(YString("Kept")), "kept"), "5");
    kept->kept = 9;
    EXPECT_TRUE(window->SavePreset(&preset, 0, window, true, YString()));  // quiet: not asked
    // Two questions in all, one refused and one accepted. The save without an editor and the quiet
    // one asked nothing.
    EXPECT_EQ(editor.asked, 2);
    // The second save into the same node replaces the state element instead of adding another;
    // loading 9 and not 5 further down confirms it.
    EXPECT_EQ(preset.CountSubItems(YString("state")), 1);
    // The editor is a local object, so the pointer registered for it must be cleared before the
    // test ends.
    SetPresetNameEditor(nullptr);

    kept->kept = 0;
    EXPECT_TRUE(window->LoadPreset(&preset, window));
    EXPECT_EQ(kept->kept, 9);
    // A preset without a "state" element has nothing to load and is reported with false, as is
    // saving to a null element.
    YXmlNode bare(YString("preset"));
    EXPECT_FALSE(window->LoadPreset(&bare, window));
    EXPECT_FALSE(window->SavePreset(nullptr, 0, window, true, YString()));
    // Nothing is checked after this call; it only shows that the default can be run on a plain
    // window.
    window->OnRandomized();
}

}  // namespace
