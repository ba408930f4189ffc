// The textured style's configuration window: what it opens with, what each edit writes into the
// style, loaded colour schemes, Cancel and OK, and the repaint of another window using the style.
// The selector and the preset manager are doubles.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/events/command.h"
#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "graphics/colour/colour.h"
#include "gui/caption/caption.h"
#include "gui/style/colour_settings_panel.h"
#include "gui/style/style_attributes.h"
#include "gui/style/textured_style.h"
#include "gui/values/value.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/color_button.h"
#include "gui/widgets/values/selector.h"
#include "gui/control/gui_context.h"
#include "gui/control/windows.h"
#include "io/files/file.h"
#include "xml/dom/xml_node.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/style/textured_test_util.h"

using namespace veltrane;

using styletest::U8;
using styletest::Y;
namespace fs = std::filesystem;
namespace sa = style_attributes;

namespace {

// The selector double: a free list or a value's choices; Pick is the user's click.
class TestSelector : public YSelector {
public:
    // With a null shown value this is a free list whose choice lives in selection. Otherwise the
    // choice lives in the value and selection is left alone.
    TestSelector(YControl* parent, const YString& name, YValue* shown) : YSelector(parent, name), value(shown) {}
    int32_t AddItem(const YCaptionRef& caption) override {
        items.push_back(U8(ItemText::Get(caption.Get())));
        return static_cast<int32_t>(items.size()) - 1;
    }
    int32_t ItemCount() const override { return static_cast<int32_t>(items.size()); }
    // The new index is stored before ExecuteOnChange, so a listener already reads the new choice.
    void Pick(int32_t index) {
        if (value != nullptr) value->SetItemIndex(index);
        else selection.Set(index);
        ExecuteOnChange();
    }
    YValue* value;
    std::vector<std::string> items;
};

// The preset manager double: records the bar and the preset sets, loads a scheme as the preset
// window would, and may have a preset window open.
class TestPresetStore : public YStylePresetStore {
public:
    void Setup(YPresetOwner* presetOwner, const YString& presetSet) override {
        owner = presetOwner;
        sets.push_back(U8(presetSet));
    }
    void LoadPresets() override {}
    // This double holds no presets by index, so it throws for whatever index is asked; a scheme
    // comes in through Load instead.
    void CopyPresetByIndex(int32_t, YXmlNode&) override { throw YException("Preset hasn't been found.", 0); }
    void CreatePresetBar(YControl& parent, int32_t showName, int32_t alternativeClick, int32_t random,
                         int32_t browse) override {
        barParent = &parent;
        bar = {showName, alternativeClick, random, browse};
    }
    YControl* PresetWindow() override { return window; }
    // Setup must have run first, since owner is used unchecked. The owner takes the preset before
    // PresetLoaded fires, so listeners run after the scheme has been handed over, and they finish
    // before Load returns.
    void Load(YXmlNode& preset) {
        owner->LoadPreset(&preset, nullptr);
        YEventArgs24 args;
        args.sender = this;
        PresetLoaded.ExecuteImmediately(args);
    }

    YPresetOwner* owner = nullptr;
    std::vector<std::string> sets;
    YControl* barParent = nullptr;
    std::vector<int32_t> bar;
    YControl* window = nullptr;
};

// The textured style that keeps a copy of every settings node it was given.
class RecordingStyle : public YTexturedStyle {
public:
    // The copy is taken before the base class gets the node, so the record shows what the caller
    // wrote even if the base call throws. A null node is recorded as an empty "Style" node, which
    // keeps one record per call.
    void ApplySettings(YXmlNode* settings) override {
        auto copy = std::make_unique<YXmlNode>(YString("Style"));
        if (settings != nullptr) copy->Assign(*settings);
        applied.push_back(std::move(copy));
        YTexturedStyle::ApplySettings(settings);
    }
    // Needs at least one recorded call, as back() on an empty vector is undefined. The nodes are
    // held by pointer, so a reference taken here survives later calls until applied is cleared.
    YXmlNode& Last() { return *applied.back(); }
    std::vector<std::unique_ptr<YXmlNode>> applied;
};

// A window filled with the style's text colour.
class SwatchWindow : public YControl {
public:
    using YControl::YControl;
    // The colour is asked for again at each paint, so a changed style shows here only after the
    // window is painted again. That makes a missing repaint visible as the old colour.
    void Paint(YDrawer& drawer) override {
        solid_.SetSize({1, 1});
        solid_.Row(0)[0] = GetStyleColor(0);
        drawer.PatBlt({0, 0, Width() - 1, Height() - 1}, solid_, {0, 0, 0, 0}, 255, BlendMode::Copy);
    }

private:
    YBitmap solid_;
};

// The colour's four bytes are passed in memory order, which on a little-endian machine is blue,
// green, red, alpha for an ARGB value.
YString HexText(uint32_t colour) {
    YString text;
    ColorToHexText(reinterpret_cast<const uint8_t*>(&colour), text);
    return text;
}

// The main colours (ARGB) of the two packages.
constexpr uint32_t kAlpha[5] = {0xFF203040, 0xFF405060, 0xFFE0C040, 0xFF10A0F0, 0x80000000};
constexpr uint32_t kBeta[5] = {0xFF604020, 0xFF806040, 0xFFD0D0D0, 0xFFF04010, 0x80101010};

// Both packages start from the same minimal one and get the same switch, so their main colours
// alone tell which of the two the style is using.
texturedtest::Package Coloured(const uint32_t* colours) {
    texturedtest::Package package = texturedtest::Minimal();
    // Package::Set keeps the name's pointer: literals only.
    const char* const names[5] = {"MainColor0", "MainColor1", "MainColor2", "MainColor3", "MainColor4"};
    for (int32_t i = 0; i < 5; ++i) package.Set(names[i], HexText(colours[i]));
    package.SetInt("NoColor2ForTextAndShapes", 0);  // text takes the "Text & shapes" colour
    return package;
}

// Joins the style environment with the headless windows and swaps in the two doubles for the
// length of one test. A typical test calls UseAlpha, then Open, then edits through the helpers and
// compares the style, its recorded settings and the panel.
class StyleConfigTest : public styletest::StyleTest, public controltest::GuiFixture {
protected:
    StyleConfigTest() {
        // Selectors are remembered in the order the panel builds them, which Styles and Sizes rely
        // on. The lambda holds this fixture's address, so it has to be unregistered before the
        // fixture is gone.
        SetSelectorClass([this](YControl* parent, const YString& name, YValue* value) {
            auto* selector = new TestSelector(parent, name, value);
            selectors.push_back(selector);
            return selector;
        });
        SetStylePresetStoreFactory([] { return std::make_unique<TestPresetStore>(); });
    }
    // Windows left open, for instance by a failed ASSERT, are deleted here while the style and
    // packages they use still exist, because members are destroyed after this body. The loop
    // relies on a deleted control leaving root's list of children.
    ~StyleConfigTest() override {
        while (!root->Children().empty()) delete root->Children().back();
        SetSelectorClass(nullptr);
        SetStylePresetStoreFactory(nullptr);
    }

    // A styles folder of the test's own holding the packages.
    YString Folder(const std::vector<std::pair<std::string, const texturedtest::Package*>>& packages,
                   const std::string& sub = "") {
        // VELTRANE_ROOT must be set, since a path cannot be built from a null pointer. The test's
        // name keeps the folders of different tests apart, and sub does the same for the rounds of
        // one test.
        const fs::path folder = fs::path(std::getenv("VELTRANE_ROOT")) / "config_styles" /
                                ::testing::UnitTest::GetInstance()->current_test_info()->name() / sub;
        // A package left from an earlier call would otherwise appear in the list of styles.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // A null package gives an empty file, which is enough where just the file's name matters.
        for (auto& [name, package] : packages)
            std::ofstream(folder / (name + ".ystyle"), std::ios::binary) << (package ? package->Bytes() : "");
        return Y(folder.string());
    }
    // The style on package "Alpha" (of Alpha and Beta) at the factor.
    void UseAlpha(double resize = 1.0) {
        // The folder comes first, so that the name "Alpha" can be found there once the settings
        // are applied and the definition is read.
        style.stylesFolderOverride = Folder({{"Alpha", &alpha}, {"Beta", &beta}});
        YXmlNode settings(YString("Style"));
        sa::SetText(settings, "Style", "Alpha");
        sa::SetDouble(settings, "Resize", resize);
        style.ApplySettings(&settings);
        style.ReadDefinition(nullptr);
        // Drops the record of this setup, so that applied starts with what the panel writes.
        style.applied.clear();
    }
    ColorSettingsPanel& Open(YControl* forControl = nullptr) {
        // The pointers from an earlier panel dangle once it is deleted, and indices 0 and 1 must
        // mean the new panel's selectors.
        selectors.clear();
        panel = dynamic_cast<ColorSettingsPanel*>(style.CreateSettingsPanel(forControl));
        return *panel;
    }
    // The styles selector is the first one the panel builds and the size selector the second; at()
    // throws if the panel built fewer.
    TestSelector& Styles() { return *selectors.at(0); }
    TestSelector& Sizes() { return *selectors.at(1); }
    TestPresetStore& Store() { return dynamic_cast<TestPresetStore&>(panel->Presets().Store()); }
    // Searches depth first and returns the first match, or null. The parent's own name is not
    // compared.
    YControl* Find(YControl& parent, const char* name) {
        for (YControl* child : parent.Children()) {
            if (U8(child->Name()) == name) return child;
            if (YControl* found = Find(*child, name)) return found;
        }
        return nullptr;
    }
    // The user picks a colour on the button of main colour i.
    void EditColour(int32_t i, uint32_t colour) {
        auto* button = dynamic_cast<YColorButton*>(Find(*panel, ("maincoloreditor" + std::to_string(i)).c_str()));
        // A failed ASSERT leaves this helper but not the calling test, which then goes on without
        // the edit.
        ASSERT_NE(button, nullptr);
        // Setting the colour and announcing it are separate steps; the change event comes second
        // so that the panel reads the new colour.
        button->colour.Set(colour);
        button->ExecuteOnChange();
    }
    YCommand& Command(const char* name) {
        for (auto& command : Find(*panel, "colors")->StateItems())
            if (U8(command->name) == name) return *command;
        throw YException("no command", 0);
    }

    YCriticalSection styleLock;
    // The windows object keeps the address of styleLock, so the lock is declared before it and
    // destroyed after it.
    YWindows windows{&guiLock, &styleLock};
    texturedtest::Package alpha = Coloured(kAlpha);
    texturedtest::Package beta = Coloured(kBeta);
    RecordingStyle style;
    // Neither the selectors nor the panel are owned here. After "delete panel" these pointers stay
    // dangling until the next Open replaces them.
    std::vector<TestSelector*> selectors;
    ColorSettingsPanel* panel = nullptr;
};

}  // namespace

// The expected indices fit a factor rounded to whole percent and matched to the first choice not
// below it: 1.25 opens at 6 (140%), 1.2049 still counts as 120% at 5, and 0.605 already passes 60%
// to 1. Factors above the largest choice, 300% at 11, open at 4, which is 100%. The value 1e300
// covers a factor that no integer percentage could hold.
TEST(ColorSettingsPanelSizes, ResizeFactorsOpenAtTheirSizeChoice) {
    const struct {
        double resize;
        int32_t index;
    } cases[] = {{1.25, 6},   {3.5, 4},  {0.5, 0},    {1.0, 4},   {0.6, 0},  {0.605, 1}, {1.2, 5},
                 {1.2049, 5}, {3.0, 11}, {3.004, 11}, {3.005, 4}, {-1.0, 0}, {1e300, 4}};
    for (const auto& c : cases) EXPECT_EQ(ColorSettingsPanel::SizeIndexForResize(c.resize), c.index) << c.resize;
}

TEST_F(StyleConfigTest, OpensWithTheStylesPackageSizeAndColours) {
    for (const auto& [resize, index, percent] :
         std::vector<std::tuple<double, int32_t, const char*>>{{1.25, 6, "140%"}, {3.5, 4, "100%"}, {0.5, 0, "60%"}}) {
        UseAlpha(resize);
        ColorSettingsPanel& window = Open();
        // For 3.5 the window shows 100% and for 0.5 it shows 60%, because no choice matches the
        // factor.
        EXPECT_EQ(window.sizeIndex, index) << resize;
        EXPECT_EQ(U8(window.size.ToText()), percent);
        EXPECT_EQ(U8(window.Name()), "YBaseStyleConfiguration");
        EXPECT_EQ(U8(window.GetCaption()), "Style configuration");
        EXPECT_EQ(&window.GetStyle(), &style);
        EXPECT_FALSE(window.Changed());
        EXPECT_EQ(Styles().items, (std::vector<std::string>{"Alpha", "Beta"}));
        EXPECT_EQ(Styles().selection.Get(), 0);
        EXPECT_EQ(Styles().ContentType(), 20);
        EXPECT_EQ(Styles().FontIndexValue(), 5);
        EXPECT_FALSE(Styles().styleFlags.upperCase);
        // The size selector works on the window's own size value, so a pick changes window.size
        // and not the selector's selection.
        EXPECT_EQ(Sizes().value, &window.size);
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(window.colors[i], kAlpha[i]) << i;
        EXPECT_EQ(Store().bar, (std::vector<int32_t>{1, 0, 1, 1}));
        EXPECT_EQ(Store().barParent, Find(window, "colors"));
        EXPECT_EQ(Store().sets.back(), "StyleSettings_Alpha");
        EXPECT_TRUE(Command("InvertColors").flags & YCommand::kSwitch);
        delete panel;
    }
}

// A colour or switch edit keeps the style's own factor; only a chosen size writes "Resize".
TEST_F(StyleConfigTest, EditsKeepTheFactorUntilASizeIsChosen) {
    // None of these factors is a size choice. A panel that wrote the size it shows with each edit
    // would turn 1.25 into 1.4, 3.5 into 1 and 0.5 into 0.6.
    for (double resize : {1.25, 3.5, 0.5}) {
        UseAlpha(resize);
        ColorSettingsPanel& window = Open();
        EditColour(0, 0xFF112233);
        EXPECT_DOUBLE_EQ(style.Resize(), resize);
        EXPECT_EQ(U8(sa::Text(style.Last(), "MainColor0")), U8(HexText(0xFF112233)));
        EXPECT_EQ(style.ConfiguredMainColor(0), 0xFF112233u);
        EXPECT_TRUE(window.Changed());

        // Does by hand what a click on the switch does: the command's value becomes 1, then its
        // handler runs and reads it.
        Command("InvertColors").value.assign(1, 1);
        YEventArgs32B activation;
        Command("InvertColors").OnExecute.ExecuteImmediately(activation);
        EXPECT_TRUE(style.InvertColors());
        EXPECT_DOUBLE_EQ(style.Resize(), resize);
        // "SetDefaultColors" makes a style start with its own colours, so writing it here would
        // lose the colour edited above.
        EXPECT_FALSE(sa::Has(style.Last(), "SetDefaultColors"));

        Sizes().Pick(5);
        EXPECT_DOUBLE_EQ(sa::Double(style.Last(), "Resize", 0), 1.2);
        EXPECT_DOUBLE_EQ(style.Resize(), 1.2);
        EXPECT_EQ(style.ConfiguredMainColor(0), 0xFF112233u);  // the colours stay
        for (int32_t i = 1; i < 5; ++i) EXPECT_EQ(style.ConfiguredMainColor(i), kAlpha[i]);
        delete panel;
    }
}

TEST_F(StyleConfigTest, AnotherStyleStartsWithItsOwnColours) {
    UseAlpha();
    ColorSettingsPanel& window = Open();
    // Leaves an edited colour behind, so the loop below also shows that it is not carried over:
    // main colour 1 must become Beta's 0xFF806040, not 0xFF445566.
    EditColour(1, 0xFF445566);
    Styles().Pick(1);
    YXmlNode& written = style.Last();
    EXPECT_EQ(U8(sa::Text(written, "Style")), "Beta");
    EXPECT_EQ(sa::Int(written, "SetDefaultColors", 0), 1);
    EXPECT_EQ(U8(style.StyleName()), "Beta");
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(window.colors[i], kBeta[i]) << i;
    EXPECT_EQ(Store().sets.back(), "StyleSettings_Beta");
}

TEST_F(StyleConfigTest, ALoadedSchemeShowsInTheControls) {
    UseAlpha(1.25);
    ColorSettingsPanel& window = Open();
    // Stands for the preset window open during a load. It belongs to the panel's window, and the
    // checks after the load expect it to keep its 200 x 150 size and be active.
    auto presetWindow = std::make_unique<YPlainControl>(root.get(), "presets");
    presetWindow->CreateWindow(&window, "Presets", 0, 0, 200, 150);
    presetWindow->SetSize(200, 150);
    Store().window = presetWindow.get();
    int32_t changes = 0;
    struct Counter : YEventReceiver {
        int32_t* count;
        void On(YEventArgs&) { ++*count; }
    } counter;
    counter.count = &changes;
    window.OnChange.ConnectRecord(YEvent::MakeListener(&counter, &Counter::On));

    window.colors[3] = 0xFF000001;  // shown but not applied: a loaded scheme does not take it
    constexpr uint32_t kScheme[5] = {0xFF102030, 0xFF203040, 0xFFF0F0F0, 0xFF00FF00, 0x40000000};
    YXmlNode preset(YString("preset"));
    for (int32_t i = 0; i < 5; ++i) sa::SetText(preset, sa::MainColorName(i), HexText(kScheme[i]));
    sa::SetInt8(preset, "InvertColors", 1);
    Store().Load(preset);

    EXPECT_FALSE(sa::Has(style.Last(), "SetDefaultColors"));
    EXPECT_DOUBLE_EQ(style.Resize(), 1.25);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(style.ConfiguredMainColor(i), kScheme[i]) << i;
        EXPECT_EQ(window.colors[i], kScheme[i]) << i;
    }
    EXPECT_TRUE(style.InvertColors());
    EXPECT_EQ(window.invert, 1);
    EXPECT_TRUE(Command("InvertColors").IsOn());
    EXPECT_EQ(presetWindow->Width(), 200);
    EXPECT_EQ(presetWindow->Height(), 150);
    EXPECT_TRUE(presetWindow->active);
    // OnChange arrives through the event queue, so the count is read after the queue has run. One
    // loaded scheme counts as one change, although it sets five colours and a switch.
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(changes, 1);
    // The preset window is destroyed when this body ends, before the fixture deletes the panel, so
    // the store must not keep pointing to it.
    Store().window = nullptr;
}

TEST_F(StyleConfigTest, CancelRestoresTheOpeningSettingsOkKeepsTheEdits) {
    for (const char* button : {"cancel", "ok"}) {
        UseAlpha(1.25);
        ColorSettingsPanel& window = Open();
        // Three kinds of edit are stacked: a colour, size choice 9 (factor 2.0) and another style.
        // Cancel has to undo them together, and with OK the factor must survive the later change
        // of style.
        EditColour(2, 0xFF000000);
        Sizes().Pick(9);
        Styles().Pick(1);
        ASSERT_EQ(U8(style.StyleName()), "Beta");
        dynamic_cast<YButton*>(Find(window, button))->Click({0, 0});
        GlobalEventQueue().ExecutePending();
        if (std::string(button) == "cancel") {
            EXPECT_EQ(window.modalResult, 2);
            EXPECT_EQ(U8(style.StyleName()), "Alpha");
            EXPECT_DOUBLE_EQ(style.Resize(), 1.25);
            for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(style.ConfiguredMainColor(i), kAlpha[i]) << i;
        } else {
            EXPECT_EQ(window.modalResult, 1);
            EXPECT_EQ(U8(style.StyleName()), "Beta");
            EXPECT_DOUBLE_EQ(style.Resize(), 2.0);
        }
        // Changed stays true after Cancel as well, so a caller tells the two outcomes apart by
        // modalResult: 1 for OK, 2 for Cancel.
        EXPECT_TRUE(window.Changed());
        delete panel;
    }
}

// The expected columns equal the whole part of the count's square root: 9 gives 3, 20 gives 4, 3
// gives 1, and an empty folder gives 0.
TEST_F(StyleConfigTest, StylesSelectorColumnsFollowThePackageCount) {
    UseAlpha();
    for (const auto& [count, columns] :
         std::vector<std::pair<int32_t, int32_t>>{{9, 3}, {20, 4}, {3, 1}, {1, 1}, {0, 0}}) {
        std::vector<std::pair<std::string, const texturedtest::Package*>> files;
        for (int32_t i = 0; i < count; ++i) files.emplace_back("S" + std::to_string(100 + i), nullptr);
        // Each count gets a subfolder of its own, so the packages of UseAlpha and of the other
        // rounds are not listed.
        style.stylesFolderOverride = Folder(files, std::to_string(count));
        ColorSettingsPanel& window = Open();
        EXPECT_EQ(Styles().columns, columns) << count;
        EXPECT_EQ(Styles().ItemCount(), count);
        EXPECT_EQ(Styles().selection.Get(), -1);  // "Alpha" is not among them
        EXPECT_TRUE(window.SelectedStyleName().IsEmpty());
        delete panel;
    }
}

TEST_F(StyleConfigTest, WithoutPresetBarNothingIsLeftBuilt) {
    UseAlpha();
    const size_t windowsBefore = root->Children().size();
    SetStylePresetStoreFactory(nullptr);
    try {
        // The delete matters only if a panel is built after all: it is then removed at once and
        // the failure reported.
        delete style.CreateSettingsPanel(nullptr);
        ADD_FAILURE() << "built without its services";
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 1);
        EXPECT_EQ(U8(e.Message()), "Service \"YPresetManager::CreatePresetBar\" is not implemented.");
    }
    // The exception comes while the panel is being built, so the count of root's children shows
    // whether a half-built window was left behind.
    EXPECT_EQ(root->Children().size(), windowsBefore);
}

// Headless: a colour edit reaches another window that uses the style, without any other repaint.
TEST_F(StyleConfigTest, AColourEditRepaintsAnotherWindow) {
    UseAlpha();
    auto* other = new SwatchWindow(root.get(), "other");
    other->SetStyle(&style);
    other->SetSize(40, 30);
    other->CreateNativeWindow(*system, "other", 0, 0, true);
    other->SetLayoutEnabled(true);
    // Reads the centre pixel of what the window last presented, without alpha; for 40 x 30 that is
    // index 15 * 40 + 20 = 620. If nothing was presented it gives 0, which neither expected colour
    // equals.
    auto pixel = [&] {
        int32_t w = 0, h = 0;
        const std::vector<uint32_t> pixels = headless->Presented(other->Native()->handle, w, h);
        return pixels.empty() ? 0u : pixels[static_cast<size_t>((h / 2) * w + w / 2)] & 0xFFFFFFu;
    };
    other->Invalidate();
    Repaint(other);
    // A bright text colour is the text colour itself.
    EXPECT_EQ(pixel(), kAlpha[2] & 0xFFFFFFu);

    Open(other);
    EXPECT_EQ(panel->OwnerWindow(), other);
    const uint32_t dark = 0xFF203040;
    EditColour(2, dark);
    // Unlike the first repaint, no Invalidate comes before this one, so the edit itself must have
    // marked the other window for painting.
    Repaint(other);
    // A dark text colour gives its brightest form: each channel x 255 / the largest channel.
    const uint32_t v = 0x40;
    // Integer division drops the fraction: 0x20 gives 127.5, so 0x7F; 0x30 gives 191.25, so 0xBF;
    // the largest channel gives 0xFF.
    const uint32_t expected = ((0x20 * 255 / v) << 16) | ((0x30 * 255 / v) << 8) | (0x40 * 255 / v);
    EXPECT_EQ(pixel(), expected);
    // Checks the formula above against a value worked out by hand, so that a slip in it cannot go
    // unnoticed.
    EXPECT_EQ(expected, 0x7FBFFFu);
}

// What the user applies to the default style is saved at once, under "StyleConfiguration" in
// "StyleSettingsV13.cfg": each edit, and Cancel's return to the opening settings. A style that is
// not the default writes nothing.
TEST_F(StyleConfigTest, EditsOfTheDefaultStyleAreSavedForTheNextStart) {
    const YString path = StyleSettingsPath();
    // A file left by an earlier run would make the check that nothing was saved fail.
    if (YFile::Exists(path)) YFile::Delete(path);
    UseAlpha();
    // Loads the file anew at each call, so the checks see what is on disk at that moment and not
    // what the style holds.
    const auto saved = [&path](const char* name) {
        YXmlNode node(YString("StyleConfiguration"));
        node.LoadOwnFile(path);
        EXPECT_EQ(U8(node.Name()), "StyleConfiguration");
        return U8(sa::Text(node, name));
    };
    Open();
    EditColour(0, 0xFF112233);
    EXPECT_FALSE(YFile::Exists(path)) << "a style that is not the default was saved";
    delete panel;

    // The style keeps 0xFF112233 from the first panel, because UseAlpha is not called again. That
    // edit is therefore the opening colour of the second panel, and the one Cancel must save.
    GuiContext().defaultStyle = &style;
    ColorSettingsPanel& window = Open();
    EditColour(0, 0xFF445566);
    ASSERT_TRUE(YFile::Exists(path));
    EXPECT_EQ(saved("MainColor0"), U8(HexText(0xFF445566)));
    EXPECT_EQ(saved("Style"), "Alpha");
    Sizes().Pick(5);
    EXPECT_EQ(saved("Resize"), "1.2");
    EXPECT_EQ(saved("MainColor0"), U8(HexText(0xFF445566)));
    dynamic_cast<YButton*>(Find(window, "cancel"))->Click({0, 0});
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(saved("MainColor0"), U8(HexText(0xFF112233))) << "Cancel's opening settings were not saved";
    EXPECT_EQ(saved("Resize"), "1");
    delete panel;
    // The context holds a plain pointer to this fixture's style, so the default has to be put back
    // before the style is destroyed.
    GuiContext().defaultStyle = &DefaultFlatStyle();
    YFile::Delete(path);
}
