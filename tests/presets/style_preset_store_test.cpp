// The styles' colour schemes on the preset manager: the built-in style's schemes as its factory
// file, the scheme by number for the settings' "SetDefaultColors", the user's own file winning
// (schemes the user deleted stay deleted), and loads relayed as the store's PresetLoaded.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "gui/style/style_presets.h"
#include "io/files/file.h"
#include "presets/startup/preset_startup.h"
#include "presets/style_preset_store.h"
#include "tests/presets/preset_doubles.h"

using namespace veltrane;

using presettest::Attr;
using veltrane::test::Ascii;

namespace {

namespace fs = std::filesystem;

// Works on real preset files, so it is skipped without VELTRANE_ROOT. The files are removed before
// each test as well as after it, because a user file left by an aborted run would win over the
// factory schemes.
class StylePresetStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv("VELTRANE_ROOT");
        if (root == nullptr || *root == 0) GTEST_SKIP() << "VELTRANE_ROOT is not set";
        RemoveFiles();
    }
    void TearDown() override { RemoveFiles(); }

    void RemoveFiles() {
        YPresetManager probe;
        // A manager of its own, set up with the same preset set name, supplies the paths, so the
        // cleanup doesn't depend on the store having been set up.
        probe.Setup(&owner, YString("StyleSettings_Tarnival"), nullptr, YString());
        YString path;
        std::error_code ignored;
        for (int i = 0; i < 3; ++i) {
            // Three files: the factory file and both variants of the user file path.
            if (i == 0) probe.GetFactoryFilePath(path);
            else probe.GetUserFilePath(path, i == 2);
            // The overload with an error code doesn't throw, and a file that isn't there is the
            // normal case.
            fs::remove(Ascii(path), ignored);
        }
    }
    std::string FactoryFile() {
        YString path;
        store.Manager().GetFactoryFilePath(path);
        return Ascii(path);
    }
    std::vector<std::string> Names() {
        // Loads again on each call, so the names come from the files and not from a tree left in
        // memory.
        store.LoadPresets();
        std::vector<YXmlNode*> list;
        store.Manager().CollectPresets(store.Manager().presetTree, list, true);
        std::vector<std::string> names;
        for (YXmlNode* preset : list) names.push_back(Attr(*preset, "name"));
        return names;
    }

    // Declared before the store that is handed its address, so it is destroyed after it.
    presettest::RecordingOwner owner;
    PresetManagerStyleStore store;
};

TEST_F(StylePresetStoreTest, TheBuiltInStylesSchemesAreItsFactoryFileAndServeByNumber) {
    store.Setup(&owner, StylePresetSetName(YString("Tarnival")));
    // Setup alone must have written the file; nothing has been loaded yet.
    EXPECT_TRUE(fs::exists(FactoryFile()));
    const std::vector<std::string> expected{"Blue", "Green",       "Brown",       "Grey Blue",
                                            "Red",  "Cyan Yellow", "Purple Pink", "Grey"};
    EXPECT_EQ(Names(), expected);

    YXmlNode settings(YString("Style"));
    // Numbers start at 0, so 4 is "Red", the fifth of the names above.
    store.CopyPresetByIndex(4, settings);
    EXPECT_EQ(Attr(settings, "MainColor3"), "E0504AFF");
    EXPECT_EQ(Attr(settings, "name"), "<none>");  // the scheme's name stays in the preset
    // Eight schemes make 7 the last valid number. A try block, because the message is checked too.
    try {
        store.CopyPresetByIndex(8, settings);
        ADD_FAILURE() << "a ninth scheme was found";
    } catch (const YException& error) {
        EXPECT_EQ(Ascii(error.Message()), "Preset hasn't been found.");
    }

    // A style that ships no schemes gets no file and none.
    PresetManagerStyleStore other;
    other.Setup(&owner, StylePresetSetName(YString("Dark Blue #2")));
    // Blanks and "#" drop out of the set name.
    EXPECT_EQ(Ascii(other.Manager().presetSetName), "StyleSettings_DarkBlue2");
    YString otherFactory;
    other.Manager().GetFactoryFilePath(otherFactory);
    EXPECT_FALSE(fs::exists(Ascii(otherFactory)));
    YXmlNode none(YString("Style"));
    EXPECT_THROW(other.CopyPresetByIndex(0, none), YException);
}

TEST_F(StylePresetStoreTest, TheUsersFileWinsAndDeletedSchemesStayDeleted) {
    store.Setup(&owner, StylePresetSetName(YString("Tarnival")));
    ASSERT_EQ(Names().size(), 8u);
    // The user deletes every scheme but the first: the user's file now holds one.
    YXmlNode& tree = store.Manager().presetTree;
    while (tree.ChildCount() > 1) tree.RemoveChild(tree.LastChild(), false);
    store.Manager().WritePresetFile();
    // With the factory file gone, a Setup that ignored the user's file would write it again, and
    // the check below would notice.
    fs::remove(FactoryFile());

    // A second store stands in for the next program start and knows nothing but what is on disk.
    PresetManagerStyleStore again;
    again.Setup(&owner, StylePresetSetName(YString("Tarnival")));
    YString factory;
    again.Manager().GetFactoryFilePath(factory);
    EXPECT_FALSE(fs::exists(Ascii(factory)));  // not written again over the user's choice
    again.LoadPresets();
    std::vector<YXmlNode*> list;
    again.Manager().CollectPresets(again.Manager().presetTree, list, true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Attr(*list[0], "name"), "Blue");
}

TEST_F(StylePresetStoreTest, ALoadedSchemeIsAnnouncedByTheStore) {
    store.Setup(&owner, StylePresetSetName(YString("Tarnival")));
    ASSERT_EQ(Names().size(), 8u);
    int32_t announced = 0;
    void* sender = nullptr;
    // A local struct can't use the function's local variables, so it reaches the count and the
    // sender through pointers, which must be set before the event is connected.
    struct Listener : YEventReceiver {
        int32_t* count;
        void** from;
        void On(YEventArgs24& record) {
            ++*count;
            *from = record.sender;
        }
    } listener;
    listener.count = &announced;
    listener.from = &sender;
    store.PresetLoaded.Connect(&listener, &Listener::On);
    std::vector<YXmlNode*> list;
    store.Manager().CollectPresets(store.Manager().presetTree, list, true);
    ASSERT_TRUE(store.Manager().ApplyPreset(*list[2], nullptr));
    EXPECT_EQ(announced, 1);
    // The sender arrives as a void pointer, so it has to be compared with the address of the base
    // part; the cast keeps that right even if the base doesn't sit at the start of the object.
    EXPECT_EQ(sender, static_cast<YStylePresetStore*>(&store));
}

TEST(StylePresetStoreInstall, ThePresetLibrarysStartMakesItTheStoreOfEveryStyle) {
    InstallPresetServices();
    {
        // The inner block ends the life of this manager before the factory is taken away below.
        StylePresetManager schemes;
        EXPECT_NE(dynamic_cast<PresetManagerStyleStore*>(&schemes.Store()), nullptr);
    }
    // The factory is shared by the whole process, so it is reset to keep later tests from getting
    // this store.
    SetStylePresetStoreFactory(nullptr);
}

}  // namespace
