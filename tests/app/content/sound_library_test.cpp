/*
 * Builds small content packs, installs them, and checks what reaches the user's device folder, the
 * sample root, the presets file and the install log. MakeLibrary writes a pack, Install hands it
 * to the model, and PresetNames reads the merged presets back. The product identifier in the pack
 * selects the device folder and the presets file, so most checks follow from that one string.
 * Other tests cover what is rolled back after a failure, what an uninstall removes, and that an
 * empty sample root is settled before anything is installed.
 */
#include "app/content/sound_library.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/content/content_pack.h"
#include "tests/app/content/content_fixture.h"

using namespace veltrane;

namespace {

using namespace contenttest;

class SoundLibraryTest : public ContentTest {
protected:
    /// A library with a preset, a device file and a sample; `pluginId` empty: none.
    fs::path MakeLibrary(const std::string& fileName, const std::string& pluginId,
                         const char* presetName = "  Warm   Pad ") {
        // The source folder is named after the pack file, so two libraries made in one test do not
        // mix their files.
        PackBuilder pack(dir.Path() / "src" / fileName);
        if (!pluginId.empty()) SetText(pack.root, "PluginID", pluginId);
        YXmlNode* preset = pack.Section("Presets").AddChild(YString("preset"));
        SetText(*preset, "name", presetName);
        SetText(*preset, "cutoff", "0.5");
        pack.AddFile(pack.Section("Devices"), "Bank/dev.tdev", "device");
        pack.AddFile(pack.Section("Samples"), "Pack/s.wav", "sample");
        // The file name also decides where the install log is found: "Pads.yproduct" is logged as
        // "Pads.yproduct.xml", whatever library name is passed to Install.
        const fs::path path = dir.Path() / "packs" / fileName;
        fs::create_directories(path.parent_path());
        pack.Write(path);
        return path;
    }
    void Install(const fs::path& pack, const char* name = "Lib") {
        InstallTonalithLibrary(model, nullptr, Text(pack), ProgressReporter{}, YString(name));
    }
    /// The names of the presets in the user's presets file of the product.
    static std::vector<std::string> PresetNames(const std::string& productId) {
        YXmlNode tree;
        // The file name is the identifier with "presets" joined on directly, without a separator
        // or extension: "Tonalith" gives "Tonalithpresets".
        tree.LoadFile(Text(UserData() / (productId + "presets")));
        std::vector<std::string> names;
        // Names are kept in file order and duplicates are not folded, so comparing the whole
        // vector also shows a preset that was merged twice.
        for (YXmlNode* child = tree.FirstChild(); child; child = child->NextSibling())
            names.push_back(Attribute(*child, "name"));
        return names;
    }
};

TEST_F(SoundLibraryTest, ProductIdentifiersNameTheirDeviceFolders) {
    // `folder` is relative to the user data folder and null where the identifier must be refused.
    // "Tonalith" in either spelling and "YXXX" have folders of their own; the other accepted
    // identifier gets "Devices" appended.
    const struct {
        const char* id;
        bool plain;
        const char* folder;
    } cases[] = {
        {"Tonalith", true, "TonalithInstruments"},
        {"tonalith", true, "TonalithInstruments"},
        {"YXXX", true, "Corvanta YXXX/ActivePresets"},
        {"My Synth-2_b", true, "My Synth-2_bDevices"},
        {"", false, nullptr},
        {"..", false, nullptr},
        {"a/b", false, nullptr},
        {"a\\b", false, nullptr},
        {"\xc3\xa9t\xc3\xa9", false, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPlainProductId(Text(c.id)), c.plain) << c.id;
        if (c.plain) {
            EXPECT_EQ(Ascii(GetTonalithPresetPaths(Text(c.id), true)), (UserData() / c.folder).string()) << c.id;
            // The call ran with create set, so returning the right path is not enough: the folder
            // has to exist as well.
            EXPECT_TRUE(fs::is_directory(UserData() / c.folder)) << c.id;
        } else {
            try {
                GetTonalithPresetPaths(Text(c.id), true);
                // Reached only when the call returned, since a throw goes straight to the handler.
                // The try block is used so that both the code and the message of the exception can
                // be checked.
                ADD_FAILURE() << c.id;
            } catch (const YException& e) {
                EXPECT_EQ(e.Code(), YException::kInvalidArgument) << c.id;
                EXPECT_NE(Ascii(e.Message()).find("is not a plain name."), std::string::npos) << c.id;
            }
        }
    }
    // Missing without create: empty; present for all users: copied to the user's folder.
    EXPECT_EQ(Ascii(GetTonalithPresetPaths(YString("Lonely"), false)), "");
    // A lookup without create must not leave an empty folder behind, or the next lookup would take
    // the product for present.
    EXPECT_FALSE(fs::exists(UserData() / "LonelyDevices"));
    WriteFile(GlobalData() / "SharedDevices/a.tdev", "shared");
    // Create is false here too, yet the path is in the user's folder: the shared folder counts as
    // present and is copied before the path is returned.
    EXPECT_EQ(Ascii(GetTonalithPresetPaths(YString("Shared"), false)), (UserData() / "SharedDevices").string());
    EXPECT_EQ(ReadFile(UserData() / "SharedDevices/a.tdev"), "shared");
}

TEST_F(SoundLibraryTest, ALibraryWithoutPluginIdInstallsForTonalithOnAFreshSystem) {
    // Makes sure the merge below has to create the presets file instead of adding to one that
    // exists.
    ASSERT_FALSE(fs::exists(UserData() / "Tonalithpresets"));
    Install(MakeLibrary("Pads.yproduct", ""), "Pads");
    // The pack holds "  Warm   Pad "; outer spaces are dropped and inner runs become one space
    // before the name is stored.
    EXPECT_EQ(PresetNames("Tonalith"), (std::vector<std::string>{"Warm Pad"}));
    EXPECT_EQ(ReadFile(UserData() / "TonalithInstruments/Bank/dev.tdev"), "device");
    EXPECT_EQ(ReadFile(samples / "Pack/s.wav"), "sample");
    YXmlNode log;
    ASSERT_TRUE(LoadLog("Pads.yproduct", log));
    EXPECT_EQ(Attribute(log, "type"), "Tonalith");
    EXPECT_EQ(Attribute(log, "name"), "Pads");
    EXPECT_EQ(Attribute(log, "PluginID"), "<none>");
    // An assertion, because the next check dereferences the result. Tonalith devices are logged
    // under an element of that name, with paths relative to the device folder.
    ASSERT_NE(log.FindSubItem(YString("Tonalith")), nullptr);
    EXPECT_EQ(Entries(*log.FindSubItem(YString("Tonalith")), "file"), (std::vector<std::string>{"Bank/dev.tdev"}));
    EXPECT_EQ(Entries(*log.FindSubItem(YString("Samples")), "file"), (std::vector<std::string>{"Pack/s.wav"}));

    // A preset whose name differs only by white space is already there: not added again.
    Install(MakeLibrary("Pads2.yproduct", "", "Warm Pad"), "Pads2");
    EXPECT_EQ(PresetNames("Tonalith"), (std::vector<std::string>{"Warm Pad"}));
}

TEST_F(SoundLibraryTest, AnotherProductsDevicesAreRecordedForTheirOwnFolder) {
    Install(MakeLibrary("Synth.yproduct", "Synth"), "SynthLib");
    const fs::path devices = UserData() / "SynthDevices";
    EXPECT_EQ(ReadFile(devices / "Bank/dev.tdev"), "device");
    EXPECT_EQ(PresetNames("Synth"), (std::vector<std::string>{"Warm Pad"}));
    // Same-named device files of Tonalith are not the library's.
    WriteFile(UserData() / "TonalithInstruments/Bank/dev.tdev", "tonalith's");

    // Held by pointer because ownership moves into the model's list of logs further down.
    auto log = std::make_unique<YXmlNode>();
    ASSERT_TRUE(LoadLog("Synth.yproduct", *log));
    EXPECT_EQ(Attribute(*log, "PluginID"), "Synth");
    EXPECT_EQ(log->FindSubItem(YString("Tonalith")), nullptr);
    ASSERT_NE(log->FindSubItem(YString("Devices")), nullptr);

    // The flag selects this log for removal. The tree and its file name go into two separate lists
    // of the model, and both must be filled before the uninstall runs.
    SetText(*log, "uninstallflag", "1");
    model.installLogs.push_back(std::move(log));
    model.installLogFiles.Append_String(YString("Synth.yproduct.xml"));
    UninstallAddons(model);
    EXPECT_FALSE(fs::exists(devices / "Bank"));
    EXPECT_FALSE(fs::exists(samples / "Pack"));
    // Both products have a "Bank/dev.tdev", so this file would be gone if the logged path were
    // resolved against the Tonalith folder.
    EXPECT_EQ(ReadFile(UserData() / "TonalithInstruments/Bank/dev.tdev"), "tonalith's");
    EXPECT_FALSE(fs::exists(LogFolder() / "Synth.yproduct.xml"));
    EXPECT_TRUE(messages.reports.empty());
}

TEST_F(SoundLibraryTest, FoldersOfYxxxAndOfAnEmptyLibrary) {
    Install(MakeLibrary("Y.yproduct", "YXXX"), "Y");
    EXPECT_EQ(ReadFile(UserData() / "Corvanta YXXX/ActivePresets/Bank/dev.tdev"), "device");

    // No sections: nothing is installed, so the library fails and leaves no record.
    PackBuilder empty(dir.Path() / "src-empty");
    SetText(empty.root, "PluginID", "Bare");
    empty.Write(dir.Path() / "Bare.yproduct");
    // "Bare" is a plain identifier, so the throw comes from the missing sections and not from the
    // name.
    EXPECT_THROW(Install(dir.Path() / "Bare.yproduct", "Bare"), YException);
    EXPECT_FALSE(fs::exists(LogFolder() / "Bare.yproduct.xml"));
}

TEST_F(SoundLibraryTest, ARefusedIdentifierOrAFailedSectionLeavesNothing) {
    EXPECT_THROW(Install(MakeLibrary("Evil.yproduct", "../Evil"), "Evil"), YException);
    // Joined to the user data folder, "../EvilDevices" would land beside it, hence the look into
    // the parent.
    EXPECT_FALSE(fs::exists(UserData().parent_path() / "EvilDevices"));
    EXPECT_FALSE(fs::exists(LogFolder() / "Evil.yproduct.xml"));

    // The samples fail after the devices went in: the devices go again, the merged presets stay.
    PackBuilder pack(dir.Path() / "src-broken");
    YXmlNode* preset = pack.Section("Presets").AddChild(YString("preset"));
    SetText(*preset, "name", "Kept");
    pack.AddFile(pack.Section("Devices"), "New/dev.tdev", "device");
    // The good sample is listed before the escaping one, so a copy already made has to be taken
    // back as well.
    pack.AddFile(pack.Section("Samples"), "ok.wav", "ok");
    pack.AddFile(pack.Section("Samples"), "../../escape.wav", "bad");
    pack.Write(dir.Path() / "Broken.yproduct");
    EXPECT_THROW(Install(dir.Path() / "Broken.yproduct", "Broken"), YException);
    EXPECT_FALSE(fs::exists(UserData() / "TonalithInstruments/New"));
    EXPECT_FALSE(fs::exists(samples / "ok.wav"));
    EXPECT_EQ(PresetNames("Tonalith"), (std::vector<std::string>{"Kept"}));
    EXPECT_FALSE(fs::exists(LogFolder() / "Broken.yproduct.xml"));
}

TEST_F(SoundLibraryTest, AnEmptySampleRootIsAskedForFirst) {
    // Choosing a root writes to this settings file, so its content is kept here and put back at
    // the end, or the file is removed if there was none.
    const fs::path gpu = fs::path(Ascii(GpuSettingsPath()));
    const bool hadGpu = fs::exists(gpu);
    const std::string oldGpu = hadGpu ? ReadFile(gpu) : std::string();
    GlobalGuiSettings().SetSampleRoot(YString());
    const fs::path pack = MakeLibrary("Pads.yproduct", "");

    // Cancelled: nothing is opened or installed; the sample root stays empty.
    veltrane::test::ExpectYException([&] { Install(pack); }, "Sample root folder needs to be specified first.",
                                     YException::kInvalidArgument);
    ASSERT_EQ(messages.infos.size(), 1u);
    const std::string start = "<l1><cgreen>Sample root folder hasn't been selected yet, please do that now.</cgreen></l1>";
    EXPECT_EQ(messages.infos[0].substr(0, start.size()), start);
    EXPECT_EQ(messages.pickState, "SampleRoot");
    EXPECT_EQ(messages.pickTitle, "Select sample root path");
    EXPECT_EQ(Ascii(GlobalGuiSettings().SampleRoot()), "");
    // The question comes before the presets are merged; otherwise a cancelled install would leave
    // this file behind.
    EXPECT_FALSE(fs::exists(UserData() / "Tonalithpresets"));

    // Chosen: stored in GPU.xml, and the samples go there.
    messages.pickFolder = true;
    messages.folder = (dir.Path() / "Chosen").string();
    Install(pack);
    EXPECT_EQ(Ascii(GlobalGuiSettings().SampleRoot()), messages.folder);
    EXPECT_NE(ReadFile(gpu).find("Chosen"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.Path() / "Chosen/Pack/s.wav"), "sample");
    // Set now: no second question.
    Install(pack);
    // One pick was cancelled and one accepted; the third install finds the root set and adds none.
    EXPECT_EQ(messages.folderPicks, 2);
    if (hadGpu) WriteFile(gpu, oldGpu);
    else fs::remove(gpu);
}

}  // namespace
