/*
 * Loads textured style packages and checks what the style makes of them: fallbacks for elements
 * left out, the metric table, the choice of package by settings, and the extra instances for other
 * window scales. Packages are built in memory and then either loaded straight into a style or
 * written by Folder as .ystyle files, which ApplySettings finds by name. ApplySettings brings in
 * the resources and ReadDefinition turns them into the style's values, so the second must follow
 * the first. MarkedPackage and Mark put a number into a package and read it back from the style,
 * which tells which package was used.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/base/exception.h"
#include "gui/style/style_attributes.h"
#include "gui/style/textured_style.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/style/textured_test_util.h"
#include "xml/module/library_subsystems.h"
#include "xml/resources/resource_library.h"

using namespace veltrane;

using namespace texturedtest;
using styletest::U8;
using styletest::Y;
namespace fs = std::filesystem;

namespace {

class TexturedStyleTest : public styletest::StyleTest {
protected:
    // A styles folder of this test's own holding the packages by name.
    YString Folder(const std::vector<std::pair<std::string, Package*>>& packages) {
        const fs::path folder = fs::path(std::getenv("VELTRANE_ROOT")) / "styles" /
                                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The stream is a temporary, so it is closed at the end of the statement and the file is
        // complete before a style looks for it.
        for (auto& [name, package] : packages)
            std::ofstream(folder / (name + ".ystyle"), std::ios::binary) << package->Bytes();
        return Y(folder.string());
    }
    // The style set up from the folder's package of that name.
    static void Apply(YTexturedStyle& style, const YString& folder, const char* name) {
        style.stylesFolderOverride = folder;
        auto settings = Settings(name);
        style.ApplySettings(settings.get());
        style.ReadDefinition(nullptr);
    }
    // A null name leaves the "Style" attribute out altogether, which is how the tests ask for the
    // default package.
    static std::unique_ptr<YXmlNode> Settings(const char* style) {
        auto node = std::make_unique<YXmlNode>(YString("settings"));
        if (style) SetText(*node, "Style", style);
        return node;
    }
};

// A package that names itself by a named size.
Package MarkedPackage(int32_t mark) {
    Package package = Minimal();
    package.SetInt("AutoColorInvertLimit", mark);
    return package;
}
// Reads the number that MarkedPackage stored under "AutoColorInvertLimit". It shows the new value
// only after ReadDefinition has run.
int32_t Mark(YTexturedStyle& style) { return style.GetStdMetric(27); }

}  // namespace

TEST_F(TexturedStyleTest, ServiceInfoAndClone) {
    YTexturedStyle style;
    YStyleServiceInfo info;
    style.GetServiceInfo(info);
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.flag, 1);
    EXPECT_EQ(U8(info.name), "YTexturedStyle");
    EXPECT_EQ(U8(info.description), "Universal textured style using XML definition");
    EXPECT_EQ(U8(info.vendor), "Veltrane");
    // The temporary clone lives until the end of the whole expression, so the cast sees a live
    // object. A copy of only the base type would give null.
    EXPECT_NE(dynamic_cast<YTexturedStyle*>(style.Clone().get()), nullptr);
}

TEST_F(TexturedStyleTest, MissingElementsFallBack) {
    Package package = Minimal();
    AddTga(package, "edit", 10, 10);
    AddImage(Child(Element(package, "edit"), "image"), "edit");
    YTexturedStyle style;
    Load(style, package);
    // The references are pointers to the style's own members, so comparing addresses shows which
    // element answers and not merely that two elements look alike. Display and editor go to the
    // control panel, value and selector to the background of the edit panel.
    EXPECT_EQ(style.displayRef, &style.panels[YTexturedStyle::kControlPanel]);
    EXPECT_EQ(style.editorRef, &style.panels[YTexturedStyle::kControlPanel]);
    EXPECT_EQ(style.valueRef, &style.panels[YTexturedStyle::kEditPanel].background);
    EXPECT_EQ(style.selectorRef, &style.panels[YTexturedStyle::kEditPanel].background);
    EXPECT_EQ(style.Metrics(19).set, style.valueRef);  // value
    EXPECT_EQ(style.Metrics(18).set, style.valueRef);  // switcher
    // The fallback reaches the captions as well: variant 2 is found at index 1 of the control
    // panel's captions.
    EXPECT_EQ(style.GetCaptionVariant(5, 2), &style.panels[YTexturedStyle::kControlPanel].captions[1]);

    // An element that is present but empty is enough to end the fallback. The editor is still
    // absent, so it must keep pointing to the control panel after the second load into the same
    // style.
    Element(package, "display");
    Element(package, "value");
    Load(style, package);
    EXPECT_EQ(style.displayRef, &style.panels[YTexturedStyle::kDisplayPanel]);
    EXPECT_EQ(style.valueRef, &style.value);
    EXPECT_EQ(style.editorRef, &style.panels[YTexturedStyle::kControlPanel]);
}

TEST_F(TexturedStyleTest, EmptyVerticalTrackerIsTheTrackerTurned) {
    // The two rounds differ only in whether the vertical tracker has an image of its own. Without
    // one the 40 x 6 track arrives as 6 x 40; with one the 70 x 12 picture is used as it is,
    // unturned.
    for (bool ownVertical : {false, true}) {
        Package package = Minimal();
        AddTga(package, "track", 40, 6);
        AddTga(package, "field", 70, 12);
        YXmlNode& tracker = Element(package, "tracker");
        AddImage(Child(tracker, "image"), "track");
        Set(tracker, "enablevaluebutton", 1);
        AddImage(Child(tracker, "valuebutton"), "field");
        YXmlNode& vertical = Element(package, "vtracker");  // present but empty
        if (ownVertical) AddImage(Child(vertical, "image"), "field");
        YTexturedStyle style;
        Load(style, package);
        EXPECT_EQ(style.vtracker.vertical, 1);
        const YBitmap& track = style.vtracker.image.states[0].images.at(0)->bitmap;
        EXPECT_EQ(track.Width(), ownVertical ? 70 : 6) << ownVertical;
        EXPECT_EQ(track.Height(), ownVertical ? 12 : 40) << ownVertical;
        if (!ownVertical) {
            // The value field is not turned.
            EXPECT_EQ(style.vtracker.valuebutton.states[0].images.at(0)->bitmap.Width(), 70);
        }
    }
}

TEST_F(TexturedStyleTest, KnobVariantsNeedEnabled) {
    Package package = Minimal();
    // Three ways to say it: an element without "enabled", one with 1 and one with 0. Only the 1
    // gives the variant its own entry; the others share the plain knob or rotator.
    Element(package, "knobincontrol");
    Set(Element(package, "knobindisplay"), "enabled", 1);
    Set(Element(package, "rotatorineditor"), "enabled", 0);
    YTexturedStyle style;
    Load(style, package);
    EXPECT_EQ(style.knobRefs[YTexturedStyle::kInControl], &style.knob);
    EXPECT_EQ(style.knobRefs[YTexturedStyle::kInDisplay], &style.knobVariants[YTexturedStyle::kInDisplay]);
    EXPECT_EQ(style.knobRefs[YTexturedStyle::kInEditor], &style.knob);
    EXPECT_EQ(style.rotatorRefs[YTexturedStyle::kInEditor], &style.rotator);
}

TEST_F(TexturedStyleTest, MetricTableAndBorderRule) {
    struct Case {
        double resize;
        int32_t oversampling;
        YPixelPoint window, panel, panelLayout;
        int32_t checkShift;
    } cases[] = {
        // At 1 the borders are the sets' own; at 1.5 ScaleX(8) = 12 adds 4 unless the set is
        // drawn oversampled (whose borders are already ScaleX(4) / 2 = 3, ScaleY(3) / 2 = 2).
        // The check mark 13 wide with contentspace 2 adds (13 + 2 + 1) / 2 = 8, at 1.5 the
        // mark is 20 wide: 11.
        {1.0, 1, {4, 3}, {5, 6}, {2, 1}, 8},
        {1.5, 1, {8, 7}, {9, 10}, {3, 2}, 11},
        {1.5, 2, {3, 2}, {9, 10}, {3, 2}, 11},
    };
    for (const Case& c : cases) {
        Package package = Minimal(c.resize);
        AddTga(package, "window", 16, 16);
        YXmlNode& window = Child(Element(package, "window"), "image");
        Set(window, "borderx", 4);
        Set(window, "bordery", 3);
        Set(window, "deflayoutborderx", 5);
        Set(AddImage(window, "window"), "Oversampling", c.oversampling);
        YXmlNode& panel = Child(Element(package, "panel"), "image");
        Set(panel, "borderx", 5);
        Set(panel, "bordery", 6);
        Set(panel, "deflayoutborderx", 2);
        Set(panel, "deflayoutbordery", 1);
        // Menu and window are given layout borders of 7 and 5 on purpose. The zeros expected for
        // them below then show that these types ignore the attribute, not that it was never set.
        Set(Child(Element(package, "menu"), "image"), "deflayoutborderx", 7);
        YXmlNode& check = Element(package, "checkbox");
        Set(Child(Child(check, "on"), "normal"), "width", 13);
        YTexturedStyle style;
        Load(style, package);
        auto layout = [&](int32_t type) {
            // Layout borders are asked for by control, so a bare one without parent or native
            // window is made just to carry the content type.
            YPlainControl control(nullptr, "c");
            control.SetContentType(type);
            return style.GetDefaultLayoutBorder(control);
        };
        EXPECT_EQ(style.Metrics(2).border, c.window) << c.resize << " x" << c.oversampling;
        EXPECT_EQ(style.Metrics(3).border, c.panel) << c.resize;
        EXPECT_EQ(layout(3), c.panelLayout) << c.resize;
        EXPECT_EQ(layout(2), (YPixelPoint{0, 0}));   // window
        EXPECT_EQ(layout(23), (YPixelPoint{0, 0}));  // menu
        // The set's own border is 2 on both axes. The room for the mark is added on the left-right
        // axis alone, so at a resize of 1 the border is 2 + 8 = 10 across and still 2 down.
        EXPECT_EQ(style.Metrics(10).border, (YPixelPoint{2 + c.checkShift, 2})) << c.resize;
        EXPECT_EQ(style.Metrics(10).contentOffset.x, c.checkShift) << c.resize;
        EXPECT_EQ(style.Metrics(0).set, nullptr);
        EXPECT_EQ(style.Metrics(7).set, nullptr);
    }
}

// A mark drawn from a picture (no rectangle width, as the built-in pack draws it): its picture's
// width counts, so the caption starts beside the mark and not under it.
TEST_F(TexturedStyleTest, ACheckMarkPictureWidensTheCheckBoxBorder) {
    Package package = Minimal();
    AddTga(package, "mark", 16, 16);
    AddImage(Child(Element(package, "checkbox"), "on"), "mark");
    YTexturedStyle style;
    Load(style, package);
    // With no width attribute the picture's 16 pixels take its place: (16 + 2 + 1) / 2 is 9 in
    // whole numbers, so the contents move by 9 and the border becomes 11.
    EXPECT_EQ(style.Metrics(10).contentOffset.x, (16 + 2 + 1) / 2);
    EXPECT_EQ(style.Metrics(10).border.x, 2 + (16 + 2 + 1) / 2);
}

TEST_F(TexturedStyleTest, ListCheckBoxNeedsItsIcons) {
    Package package = Minimal();
    Set(Child(Element(package, "window"), "image"), "borderx", 9);
    YTexturedStyle style;
    Load(style, package);
    // The good load has to leave 9 behind, or the check after the failed load would prove nothing.
    // The broken package uses 5, so old and new values can be told apart.
    ASSERT_EQ(style.Metrics(2).border.x, 9);

    Package broken = Minimal();
    Set(Child(Element(broken, "window"), "image"), "borderx", 5);
    // RemoveAttribute takes a hashed name, which the lambda builds on the spot. Taking away this
    // one attribute makes the load fail part way, after the window panel has been read.
    Element(broken, "controlcheckbox").RemoveAttribute([] {
        YHashedName n;
        n.Set(YString("iconon"));
        return n;
    }());
    try {
        Load(style, broken);
        ADD_FAILURE() << "no error";
    } catch (const YException& e) {
        EXPECT_EQ(U8(e.Message()), "Could not find required attribute (iconon).");
    }
    // What was read stays; the metric table is the last one.
    EXPECT_EQ(style.panels[YTexturedStyle::kWindowPanel].background.borderx, 5);
    EXPECT_EQ(style.Metrics(2).border.x, 9);
}

// ---- settings ----

TEST_F(TexturedStyleTest, SettingsPickAPlainFileNameElseTarnival) {
    Package mine = MarkedPackage(11), tarnival = MarkedPackage(22);
    const YString folder = Folder({{"Mine", &mine}, {"Tarnival", &tarnival}});
    // Mark 11 means "Mine" was loaded and 22 means "Tarnival". Names carrying a folder, a drive or
    // a parent step end at "Tarnival", just like a name without a file.
    struct Case {
        const char* style;
        int32_t border;
        const char* name;
    } cases[] = {
        {"Mine", 11, "Mine"},         {"mine", 11, "mine"},  // the file system decides case
        {nullptr, 22, "Tarnival"},    {"Absent", 22, "Tarnival"}, {"../Mine", 22, "Tarnival"},
        {"sub/Mine", 22, "Tarnival"}, {"C:Mine", 22, "Tarnival"}, {"..", 22, "Tarnival"},
    };
    for (const Case& c : cases) {
        if (c.style && std::string(c.style) == "mine" && fs::exists(fs::path(U8(folder)) / "mine.ystyle") == false)
            continue;  // a case-sensitive file system has no "mine"
        YTexturedStyle style;
        style.stylesFolderOverride = folder;
        auto settings = Settings(c.style);
        style.ApplySettings(settings.get());
        style.ReadDefinition(nullptr);
        EXPECT_EQ(Mark(style), c.border) << (c.style ? c.style : "(none)");
        // For "mine" the style reports the spelling from the settings and not that of the file.
        // After a fallback it reports "Tarnival" and not the name that was asked for.
        EXPECT_EQ(U8(style.StyleName()), c.name) << (c.style ? c.style : "(none)");
    }
}

TEST_F(TexturedStyleTest, SettingsSaveAndCompareTheName) {
    Package mine = MarkedPackage(11);
    const YString folder = Folder({{"Mine", &mine}});
    YTexturedStyle style;
    Apply(style, folder, "Mine");
    YXmlNode saved(YString("saved"));
    style.SaveSettings(saved);
    EXPECT_EQ(U8(style_attributes::Text(saved, "Style")), "Mine");
    // The comparison ignores case, so "MINE" matches the "Mine" that was applied and a mere change
    // of spelling does not count as a new style.
    auto same = Settings("MINE");
    EXPECT_TRUE(style.HasSameSettings(same.get()));
    auto other = Settings("Yours");
    EXPECT_FALSE(style.HasSameSettings(other.get()));
    // What SaveSettings wrote must compare as equal to the style that wrote it. The node is called
    // "saved" and not "settings", so its own name plays no part.
    EXPECT_TRUE(style.HasSameSettings(&saved));
}

TEST_F(TexturedStyleTest, AFailedPackageKeepsTheLoadedOne) {
    Package mine = MarkedPackage(11);
    const YString folder = Folder({{"Mine", &mine}});
    std::ofstream(fs::path(U8(folder)) / "Broken.ystyle", std::ios::binary) << "not a package";
    YTexturedStyle style;
    style.stylesFolderOverride = folder;
    auto settings = Settings("Mine");
    style.ApplySettings(settings.get());
    auto broken = Settings("Broken");
    EXPECT_THROW(style.ApplySettings(broken.get()), YException);
    // Stops here if the failed call has thrown the resources away, since ReadDefinition below has
    // to build from what is still loaded.
    ASSERT_TRUE(style.HasResources());
    style.ReadDefinition(nullptr);
    // Reading the definition again after the failure shows that the old package is still usable,
    // not just that the values read from it earlier remained.
    EXPECT_EQ(Mark(style), 11);
    EXPECT_EQ(U8(style.StyleName()), "Mine");
}

TEST_F(TexturedStyleTest, NoStyleFileAtAllLoadsTheBuiltInPackage) {
    const YString folder = Folder({});
    // Noted before the embedded resources are loaded, so the test shuts the library down at the
    // end only if it was not running when the test began. Other tests in the same process may rely
    // on it.
    const bool started = LibraryStarted();
    LoadEmbeddedResources();
    {
        YTexturedStyle style;
        style.stylesFolderOverride = folder;
        auto settings = Settings(nullptr);
        style.ApplySettings(settings.get());
        EXPECT_TRUE(style.HasResources());
        EXPECT_TRUE(style.GetResources().HasResource("controlcheckboxon"));
        EXPECT_EQ(U8(style.StyleName()), "Tarnival");
    }
    if (!started) LibrarySubsystems::Instance().Shutdown();
}

// The built-in package stands in for "Tarnival" wherever no such file is there, so the list of
// styles offers it too (once, in name order); a package file of that name lists as itself.
TEST_F(TexturedStyleTest, TheBuiltInPackageIsListedAsTarnivalWhenNoFileHasThatName) {
    const fs::path base = fs::path(std::getenv("VELTRANE_ROOT")) / "styles" / "listed";
    // The cases put "Tarnival" alone, in the middle, at the end and at the front of the list. In
    // the last one the file "tarnival" differs only in case, and still no second entry is added.
    const struct {
        const char* folder;
        std::vector<std::string> files, listed;
    } cases[] = {{"none", {}, {"Tarnival"}},
                 {"around", {"Alpha", "Zeta"}, {"Alpha", "Tarnival", "Zeta"}},
                 {"after", {"Alpha", "Beta"}, {"Alpha", "Beta", "Tarnival"}},
                 {"first", {"Umber"}, {"Tarnival", "Umber"}},
                 {"own", {"Beta", "tarnival"}, {"Beta", "tarnival"}}};
    const bool started = LibraryStarted();
    LoadEmbeddedResources();
    for (const auto& c : cases) {
        const fs::path folder = base / c.folder;
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The files are empty, so they could not be loaded as packages. Listing therefore goes by
        // file name alone and does not open them.
        for (const std::string& file : c.files) std::ofstream(folder / (file + ".ystyle"), std::ios::binary) << "";
        YTexturedStyle style;
        style.stylesFolderOverride = Y(folder.string());
        YArray<YString> names;
        style.ListStyles(names);
        std::vector<std::string> got;
        for (int32_t i = 0; i < names.Count(); ++i) got.push_back(U8(names[i]));
        EXPECT_EQ(got, c.listed) << c.folder;
    }
    if (!started) LibrarySubsystems::Instance().Shutdown();
}

// ---- scaled instances ----

class ScaledInstanceTest : public TexturedStyleTest, public controltest::GuiFixture {
protected:
    // Makes a window of the fixture and then gives its native handle the scale, so styles asked
    // about this window see that scale.
    YControl* Window(double scale) {
        YControl* window = MakeWindow(100, 80);
        headless->SetWindowScale(window->Native()->handle, scale);
        return window;
    }
};

TEST_F(ScaledInstanceTest, OneInstancePerOtherScale) {
    Package mine = MarkedPackage(4);
    Set(Child(Element(mine, "panel"), "image"), "deflayoutborderx", 10);
    const YString folder = Folder({{"Mine", &mine}});
    YTexturedStyle style;
    Apply(style, folder, "Mine");
    ASSERT_DOUBLE_EQ(style.CurrentScale(), 1.0);

    // The third and fourth scales differ from 1 and 2 by 1e-11. They must be treated as equal to
    // them; an exact comparison would build an instance for every rounding error.
    YControl* first = Window(1.0);
    YControl* second = Window(2.0);
    YControl* third = Window(1.0 + 1e-11);
    YControl* fourth = Window(2.0 - 1e-11);
    EXPECT_EQ(&style.GetScaledInstance(first), static_cast<YStyleInstance*>(&style));
    EXPECT_EQ(&style.GetScaledInstance(third), static_cast<YStyleInstance*>(&style));
    YStyleInstance& doubled = style.GetScaledInstance(second);
    ASSERT_NE(&doubled, static_cast<YStyleInstance*>(&style));
    EXPECT_EQ(&style.GetScaledInstance(fourth), &doubled);
    // Four windows lead to one extra instance. The style itself serves scale 1 and is not counted.
    EXPECT_EQ(style.InstanceCount(), 1);
    auto& instance = dynamic_cast<YTexturedStyle&>(doubled);
    EXPECT_DOUBLE_EQ(instance.CurrentScale(), 2.0);
    EXPECT_EQ(instance.ScaleX(10), 20);
    YPlainControl panel(nullptr, "p");
    panel.SetContentType(3);
    // The border of 10 doubles to 20 in the instance while the original still answers 10, so
    // building an instance must not disturb the style it came from.
    EXPECT_EQ(instance.GetDefaultLayoutBorder(panel).x, 20);
    EXPECT_EQ(style.GetDefaultLayoutBorder(panel).x, 10);
    // The settings copy keeps its own "Resize".
    YXmlNode saved(YString("saved"));
    style.SaveSettings(saved);
    EXPECT_DOUBLE_EQ(style_attributes::Double(saved, "Resize", 0), 1.0);

    // Loading again without a window scale drops the instances; they are built anew on demand.
    style.ReadDefinition(nullptr);
    EXPECT_EQ(style.InstanceCount(), 0);
    EXPECT_NE(&style.GetScaledInstance(second), static_cast<YStyleInstance*>(&style));
    EXPECT_EQ(style.InstanceCount(), 1);
}

TEST_F(ScaledInstanceTest, ResourcesFromOutsideAreSharedByContent) {
    Package mine = MarkedPackage(4);
    const std::string bytes = mine.Bytes();
    YMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the stream's position at the end, so it goes back to the start; otherwise
    // Load would find nothing to read.
    stream.Seek(0, 0);
    auto library = std::make_unique<YResourceLibrary>();
    library->Load(stream);
    YTexturedStyle style;
    style.SetResources(std::move(library));
    style.ReadDefinition(nullptr);
    YControl* window = Window(1.5);
    // The cast is to a reference, so an instance of another type throws instead of giving null.
    // The check after it makes sure the style did not simply answer with itself.
    auto& instance = dynamic_cast<YTexturedStyle&>(style.GetScaledInstance(window));
    ASSERT_NE(&instance, &style);
    EXPECT_EQ(instance.ScaleX(10), 15);
    EXPECT_TRUE(instance.FixedResources());
    // "Resize" of the shared definition is back as it was.
    EXPECT_FALSE(style_attributes::Has(style.GetResources(), "Resize") &&
                 style_attributes::Double(style.GetResources(), "Resize", 1.0) != 1.0);
}

TEST_F(ScaledInstanceTest, AFailingInstanceAnswersWithTheStyle) {
    Package mine = MarkedPackage(4);
    const YString folder = Folder({{"Mine", &mine}});
    YTexturedStyle style;
    Apply(style, folder, "Mine");
    // The style keeps working from what it has already loaded. An instance for another scale needs
    // the package again, so removing the files now makes exactly that step fail.
    fs::remove_all(fs::path(U8(folder)));  // neither "Mine" nor "Tarnival" any more
    YControl* window = Window(1.5);
    EXPECT_EQ(&style.GetScaledInstance(window), static_cast<YStyleInstance*>(&style));
    // The failed attempt leaves no entry behind, so a half-built instance cannot be handed out on
    // a later request.
    EXPECT_EQ(style.InstanceCount(), 0);
}
