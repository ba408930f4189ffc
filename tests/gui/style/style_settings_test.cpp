/*
 * Checks how colour settings travel between XML nodes, a style and its preset store. Settings go
 * in as text attributes, ApplySettings and ReadDefinition turn them into the style's state, and
 * the tests read that state back from the style or from a saved node. The fixture feeds default
 * schemes from an XML tree it owns, reached through a process-wide store factory and static
 * pointers, so TearDown has to undo what SetUp installs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/events/caption_ref.h"
#include "core/base/exception.h"
#include "gui/style/style_presets.h"
#include "io/text/variant.h"
#include "xml/dom/xml_attribute.h"
#include "tests/gui/style/style_test_util.h"
#include "xml/resources/resource_library.h"

using namespace veltrane;

using namespace styletest;

namespace {

YHashedName N(const char* text) {
    YHashedName name;
    name.Set(text);
    return name;
}

void SetSettingText(YXmlNode& node, const char* name, const char* text) {
    YVariant v;
    v.SetText(text);
    node.SetAttribute(N(name), v);
}

std::string Attr(YXmlNode& node, const char* name) {
    YString out;
    node.GetAttributeText(out, N(name), "<none>");
    return U8(out);
}

// The preset store over an XML tree: "preset" children of the set's element.
struct TreeStore : YStylePresetStore {
    // Static because the factory takes no arguments and makes a new store each time. The pointer
    // is borrowed: the fixture owns the tree.
    static inline YXmlNode* g_tree = nullptr;
    // Set names from each Setup call, in order, across all the stores made during one test.
    static inline std::vector<std::string> g_sets;
    YString set;
    void Setup(YPresetOwner*, const YString& presetSet) override {
        set = presetSet;
        g_sets.push_back(U8(presetSet));
    }
    // Throws for a missing tree as well as for a set the tree doesn't have. A normal return is the
    // precondition of CopyPresetByIndex, which uses the set's element without testing it for null.
    void LoadPresets() override {
        if (g_tree == nullptr || g_tree->FindSubItem(set) == nullptr) throw YException("No presets file.", 0);
    }
    // Indexes count from 0 in document order. With two presets, index 1 merges the second one,
    // while index 5 runs off the end of the list and throws. A negative index matches no preset
    // and throws too.
    void CopyPresetByIndex(int32_t index, YXmlNode& node) override {
        int32_t n = 0;
        for (YXmlNode* p = g_tree->FindSubItem(set)->FirstChild(); p != nullptr; p = p->NextSibling())
            if (n++ == index) {
                node.Merge(*p);
                return;
            }
        throw YException("Preset hasn't been found.", 0);
    }
};

class StyleSettingsTest : public StyleTest {
protected:
    void SetUp() override {
        Package package;
        package.AddFonts("Roboto", 12, true);
        package.Set("MainColor0", "112233");
        style.Use(package);
        SetStylePresetStoreFactory([] { return std::make_unique<TreeStore>(); });
        // The element's name must equal the set name the style passes to Setup, or LoadPresets
        // throws and no default scheme is found.
        YXmlNode* schemes = presets.AddChild("StyleSettings_Tarnival");
        YXmlNode* first = schemes->AddChild("preset");
        // Colour text puts alpha last, while the style's value holds it in the top byte:
        // "010203FF" reads back as 0xFF010203.
        SetSettingText(*first, "MainColor0", "010203FF");
        SetSettingText(*first, "InvertColors", "1");
        YXmlNode* second = schemes->AddChild("preset");
        SetSettingText(*second, "MainColor1", "0A0B0CFF");
        TreeStore::g_tree = &presets;
        // Cleared last, so a test sees just the Setup calls made by its own body.
        TreeStore::g_sets.clear();
    }
    // Runs before the fixture's members are destroyed, so the static pointer is reset while the
    // tree still exists.
    void TearDown() override {
        SetStylePresetStoreFactory(nullptr);
        TreeStore::g_tree = nullptr;
    }
    TestStyle style;
    YXmlNode presets{YString("presets")};
};

}  // namespace

TEST_F(StyleSettingsTest, SaveAfterApplyWritesEverySettingInOrder) {
    YXmlNode settings(YString("StyleConfiguration"));
    SetSettingText(settings, "MainColor2", "445566");
    style.ApplySettings(&settings);
    // Reads the definition again with the settings in place. The result mixes both sources:
    // MainColor0 from the package and MainColor2 from the node.
    style.ReadDefinition(nullptr);
    YXmlNode saved(YString("StyleConfiguration"));
    style.SaveSettings(saved);
    std::vector<std::string> names;
    for (YXmlAttribute* a = saved.Attributes().First(); a != nullptr; a = a->next)
        names.push_back(U8(YString(a->name.Name())));
    // Comparing the whole list catches a missing, an extra and a moved name alike.
    EXPECT_EQ(names, (std::vector<std::string>{"MainColor0", "MainColor1", "MainColor2", "MainColor3", "MainColor4",
                                               "InvertColors", "EnableUpperCase", "Resize", "ColorScheme"}));
    EXPECT_EQ(Attr(saved, "MainColor0"), "112233FF");
    EXPECT_EQ(Attr(saved, "MainColor2"), "445566FF");
    EXPECT_EQ(Attr(saved, "ColorScheme"), "0");  // a node without "ColorScheme" saves scheme 0
    EXPECT_EQ(Attr(saved, "EnableUpperCase"), "1");
    EXPECT_EQ(Attr(saved, "Resize"), "1");
}

// A leading minus is accepted, text without leading digits gives 0, and a number too large for 32
// bits stops at 2147483647 instead of wrapping.
TEST_F(StyleSettingsTest, SchemeIndexReadsDigitsUpToTheFirstOther) {
    struct Case {
        const char* text;
        int32_t index;
    } cases[] = {{"3x", 3}, {"-2", -2}, {"", 0}, {"x5", 0}, {"99999999999", 2147483647}};
    for (const Case& c : cases) {
        YXmlNode settings(YString("s"));
        SetSettingText(settings, "ColorScheme", c.text);
        style.ApplySettings(&settings);
        EXPECT_EQ(style.ColorScheme(), c.index) << c.text;
    }
}

TEST_F(StyleSettingsTest, DefaultColorsComeFromTheScheme) {
    YXmlNode settings(YString("s"));
    SetSettingText(settings, "SetDefaultColors", "1");
    SetSettingText(settings, "ColorScheme", "0");
    SetSettingText(settings, "MainColor0", "FFFFFF");
    style.ApplySettings(&settings);
    // One ApplySettings call sets stores up twice, first with the bare set name and then with the
    // style's own. The exact comparison also fails on a third Setup.
    EXPECT_EQ(TreeStore::g_sets, (std::vector<std::string>{"StyleSettings", "StyleSettings_Tarnival"}));
    style.ReadDefinition(nullptr);
    // The preset's 010203 wins over the FFFFFF given in the node, because "SetDefaultColors" is
    // on.
    EXPECT_EQ(style.ConfiguredMainColor(0), 0xFF010203u);
    EXPECT_TRUE(style.InvertColors());

    // A scheme that is not there: the node loses its colours, the definition's apply.
    YXmlNode missing(YString("s"));
    SetSettingText(missing, "SetDefaultColors", "1");
    SetSettingText(missing, "ColorScheme", "5");
    SetSettingText(missing, "MainColor0", "FFFFFF");
    SetSettingText(missing, "InvertColors", "1");
    // The tree has indexes 0 and 1, so asking for 5 makes CopyPresetByIndex throw. That exception
    // must not reach the caller, and the node must still lose its old values.
    style.ApplyDefaultColorScheme(missing);
    EXPECT_EQ(Attr(missing, "MainColor0"), "<none>");
    EXPECT_EQ(Attr(missing, "InvertColors"), "<none>");

    // "SetDefaultColors" without "ColorScheme" leaves the node as it is.
    YXmlNode kept(YString("s"));
    SetSettingText(kept, "SetDefaultColors", "1");
    SetSettingText(kept, "MainColor0", "FFFFFF");
    style.ApplyDefaultColorScheme(kept);
    EXPECT_EQ(Attr(kept, "MainColor0"), "FFFFFF");
}

TEST_F(StyleSettingsTest, SameSettingsComparesSwitchesAndGivenColours) {
    YXmlNode empty(YString("s"));
    // Attributes that are absent don't count as a difference here, and a null node compares like
    // an empty one.
    EXPECT_TRUE(style.HasSameSettings(&empty));
    EXPECT_TRUE(style.HasSameSettings(nullptr));
    YXmlNode same(YString("s"));
    SetSettingText(same, "MainColor0", "112233FF");
    EXPECT_TRUE(style.HasSameSettings(&same));
    YXmlNode other(YString("s"));
    // Just one step of blue away from the package's 112233, so the comparison has to be exact.
    SetSettingText(other, "MainColor0", "112234FF");
    EXPECT_FALSE(style.HasSameSettings(&other));
    YXmlNode bigger(YString("s"));
    SetSettingText(bigger, "Resize", "1.5");
    EXPECT_FALSE(style.HasSameSettings(&bigger));
    YXmlNode inverted(YString("s"));
    SetSettingText(inverted, "InvertColors", "1");
    EXPECT_FALSE(style.HasSameSettings(&inverted));
    // The default scheme is applied to the node given.
    YXmlNode scheme(YString("s"));
    SetSettingText(scheme, "SetDefaultColors", "1");
    SetSettingText(scheme, "ColorScheme", "1");
    // The result is ignored on purpose: the check is that the comparison changes the caller's
    // node, filling in the second preset's colour.
    style.HasSameSettings(&scheme);
    EXPECT_EQ(Attr(scheme, "MainColor1"), "0A0B0CFF");
}

TEST_F(StyleSettingsTest, ColourSetSwatchesSaveAndLoad) {
    // Spaces and "#" drop out of the style's name, while its letters and digits stay.
    EXPECT_EQ(U8(StylePresetSetName(Y("Dark Blue #2"))), "StyleSettings_DarkBlue2");
    StylePresetManager manager;
    // The colour set works on this borrowed style, so it must be assigned before the calls below.
    // The local manager is destroyed before the fixture's style.
    manager.ColorSet().style = &style;
    YXmlNode preset(YString("preset"));
    SetSettingText(preset, "MainColor0", "FF000080");
    YBitmap swatches;
    manager.ColorSet().MakeSwatches(preset, swatches);
    // Five main colours at 24 pixels each make the 120.
    EXPECT_EQ(swatches.Width(), 120);
    EXPECT_EQ(swatches.Height(), 24);
    // Column 23 is the last of the first swatch, so a narrower swatch or a border would fail here.
    EXPECT_EQ(swatches.Row(5)[23], 0x80FF0000u);  // copied, not blended
    // Column 3 x 24 + 10 = 82 lies in the fourth swatch, columns 72 to 95. The preset gives no
    // MainColor3, so white is expected.
    EXPECT_EQ(swatches.Row(23)[3 * 24 + 10], 0xFFFFFFFFu);
    YCaptionRef caption;
    EXPECT_TRUE(manager.ColorSet().GetPresetName(&preset, caption));
    ASSERT_NE(caption.Get(), nullptr);

    EXPECT_TRUE(manager.ColorSet().LoadPreset(&preset, nullptr));
    // No ReadDefinition call comes between: LoadPreset alone must make the new colour visible.
    EXPECT_EQ(style.ConfiguredMainColor(0), 0x80FF0000u);
    EXPECT_EQ(style.MainColor(3), 0xFFFFFFFFu);
    YXmlNode saved(YString("preset"));
    EXPECT_TRUE(manager.ColorSet().SavePreset(&saved, 0, nullptr, true, YString()));
    EXPECT_EQ(Attr(saved, "MainColor0"), "FF000080");
    EXPECT_EQ(Attr(saved, "MainColor3"), "FFFFFFFF");
    EXPECT_EQ(Attr(saved, "EnableUpperCase"), "1");
}

TEST_F(StyleSettingsTest, SettingsNeedTheLibrary) {
    // Use was never called on this style, so it has no resource library.
    TestStyle bare;
    YXmlNode node(YString("s"));
    EXPECT_THROW(bare.ApplySettings(&node), YException);
    EXPECT_THROW(bare.SaveSettings(node), YException);
}

TEST_F(StyleSettingsTest, BuiltInStyleShipsEightFactorySchemes) {
    SetStylePresetStoreFactory(nullptr);  // the store before the preset subsystem's
    YXmlNode tree(YString("presets"));
    ASSERT_TRUE(StyleFactoryPresets(StylePresetSetName(Y("Tarnival")), tree));
    std::vector<std::string> names;
    for (YXmlNode* p = tree.FirstChild(); p != nullptr; p = p->NextSibling()) names.push_back(Attr(*p, "name"));
    EXPECT_EQ(names, (std::vector<std::string>{"Blue", "Green", "Brown", "Grey Blue", "Red", "Cyan Yellow", "Purple Pink",
                                               "Grey"}));
    YXmlNode none(YString("presets"));
    EXPECT_FALSE(StyleFactoryPresets(StylePresetSetName(Y("Dark Blue #2")), none));
    EXPECT_EQ(none.ChildCount(), 0);

    StylePresetManager manager;
    manager.SelectStyle(Y("Tarnival"));
    manager.Store().LoadPresets();
    YXmlNode fifth(YString("preset"));
    // Index 4 is the fifth scheme, "Red" in the list above.
    manager.Store().CopyPresetByIndex(4, fifth);
    EXPECT_EQ(Attr(fifth, "MainColor3"), "E0504AFF");
    EXPECT_EQ(Attr(fifth, "name"), "<none>");  // only the settings reach the node
    // Eight schemes make 0 to 7 valid, so 8 is the first index past the end.
    EXPECT_THROW(manager.Store().CopyPresetByIndex(8, fifth), YException);
    manager.SelectStyle(Y("Dark Blue #2"));
    EXPECT_THROW(manager.Store().LoadPresets(), YException);

    // A new style's default scheme comes from the factory presets.
    YXmlNode settings(YString("s"));
    SetSettingText(settings, "SetDefaultColors", "1");
    SetSettingText(settings, "ColorScheme", "1");
    style.ApplySettings(&settings);
    style.ReadDefinition(nullptr);
    // Scheme 1 is "Green". The fixture's own second preset has no MainColor3, so this value shows
    // that the factory presets were read.
    EXPECT_EQ(style.ConfiguredMainColor(3), 0xFF6CCB5Fu);
}
