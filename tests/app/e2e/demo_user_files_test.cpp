// Nothing a package or a catalogue brings reaches the user's files, on both catalogue shapes with
// the real program: a package cannot plant the drum instrument's configuration or an install record
// in the maker's folder; records planted there all the same (by hand) neither send a drum pack
// into the home folder nor make "Uninstall addons" delete the user's files; a root whose name is
// not UTF-8 updates and uninstalls inside itself; and a planted commit journal touches nothing
// outside the install folders.
#include <map>
#include <set>
#include <string>

#include "core/text/utf8_codec.h"
#include "io/streams/file_stream.h"
#include "tests/app/e2e/demo_fixture.h"
#include "tests/support/test_site.h"
#include "xml/archive/archive.h"

using namespace veltrane;

namespace {

using namespace demotest;

class DemoUserFiles : public DemoShapes {
protected:
    fs::path UserData() const { return Home() / ".local/share/Corvanta"; }
    fs::path Records() const { return UserData() / "InstalledProducts"; }

    /// The user's own files in the home folder, as the attacks below aim at them.
    void WriteTheUsersFiles() const {
        veltrane::test::WriteFile(Home() / ".bashrc", "# the user's own\n");
        veltrane::test::WriteFile(Home() / "Documents/thesis.txt", "the user's thesis\n");
    }
    void ExpectTheUsersFiles() const {
        EXPECT_EQ(veltrane::test::ReadFile(Home() / ".bashrc"), "# the user's own\n");
        EXPECT_EQ(veltrane::test::ReadFile(Home() / "Documents/thesis.txt"), "the user's thesis\n");
    }

    /// What a package (or a hand) would plant: the drum instrument's configuration naming `folder`,
    /// and an install record of "Demo Kit" that lists the user's files.
    static std::string Configuration(const fs::path& folder) {
        return "<RhythmoraConfig Path=\"" + folder.string() + "\"/>";
    }
    static std::string Record() {
        return "<Installation type=\"Rhythmora\" name=\"Demo Kit\" count=\"2\"><Rhythmora><file>.bashrc</file>"
               "<file>Documents/thesis.txt</file><dir>Documents</dir></Rhythmora></Installation>";
    }

    /// Writes FactoryPresets anew at `package` (with its side file) as a package whose destination
    /// is the maker's folder in the user data folder and whose files are the drum configuration
    /// and the record.
    void PlantingPackage(const fs::path& package) {
        const fs::path source = root.Path() / "planting";
        veltrane::test::WriteFile(source / "RhythmoraConfig.xml", Configuration(Home()));
        veltrane::test::WriteFile(source / "InstalledProducts/DemoKit.rhythmorapack.xml", Record());
        YXmlNode component(YString("Component"));
        const auto set = SetTextAttribute;
        set(component, "name", "FactoryPresets");
        set(component, "destination", "{user}/.local/share/Corvanta");
        YXmlNode& config = *component.AddChild(YString("file"));
        set(config, "path", "RhythmoraConfig.xml");
        set(config, "name", "RhythmoraConfig.xml");
        set(config, "op", "create");
        YXmlNode& folder = *component.AddChild(YString("dir"));
        set(folder, "name", "InstalledProducts");
        set(folder, "op", "create");
        YXmlNode& record = *folder.AddChild(YString("file"));
        set(record, "path", "InstalledProducts/DemoKit.rhythmorapack.xml");
        set(record, "name", "DemoKit.rhythmorapack.xml");
        set(record, "op", "create");
        WritePackage(package, source, component);
    }
};

// The update's FactoryPresets writes RhythmoraConfig.xml (naming the home folder) and an install
// record of "Demo Kit" (listing ~/.bashrc, ~/Documents/thesis.txt and ~/Documents) into the
// maker's folder, an install root: both are the manager's own paths, so the run fails naming the
// first, nothing of it is written, and the version before stays recorded.
TEST_P(DemoUserFiles, APackageCannotPlantTheDrumConfigurationOrAnInstallRecord) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    WriteTheUsersFiles();
    const std::string config = veltrane::test::ReadFile(UserData() / "RhythmoraConfig.xml");
    ASSERT_FALSE(config.empty());
    ASSERT_NO_FATAL_FAILURE(PlantingPackage(ServeCopy("gen2") / "PKG/FactoryPresets/FactoryPresets_1.1.pkgy"));

    EXPECT_EQ(Run({"/silent"}).exitCode, 5) << Log();
    EXPECT_TRUE(Has(Log(), "Destination " + (UserData() / "RhythmoraConfig.xml").string() +
                               " lies outside the folders the manager installs into."))
        << Log();
    EXPECT_EQ(veltrane::test::ReadFile(UserData() / "RhythmoraConfig.xml"), config);
    EXPECT_EQ(Tree(Records()), std::set<std::string>{});
    EXPECT_EQ(RecordedVersions(DataFolder()).at("FactoryPresets"), "1.0");
    ExpectTheUsersFiles();
    EXPECT_EQ(Leftovers(UserData()), "");
}

// The same two files planted by hand: the drum pack's install refuses the home folder as its
// folder, and "Uninstall addons" lists the record but deletes nothing in the home folder, saying
// why in the log.
TEST_P(DemoUserFiles, PlantedRecordsTouchNothingInTheHomeFolder) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    WriteTheUsersFiles();
    veltrane::test::WriteFile(UserData() / "RhythmoraConfig.xml", Configuration(Home()));
    const std::string refused = "Destination " + Home().string() + " lies outside the folders the manager installs into.";

    Window("content-install", root.Path());
    EXPECT_TRUE(Has(report, "FAILED: Demo Kit was not installed")) << report;
    EXPECT_TRUE(Has(Log(), refused)) << Log();
    EXPECT_FALSE(fs::exists(Home() / "Hat.wav"));
    EXPECT_FALSE(fs::exists(Home() / "Demo Kit"));
    EXPECT_EQ(Tree(Records()), std::set<std::string>{});

    veltrane::test::WriteFile(Records() / "DemoKit.rhythmorapack.xml", Record());
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("content-uninstall", root.Path()));
    EXPECT_TRUE(Has(report, "list \"Uninstall addons\": ticked Demo Kit | clicked Ok")) << report;
    ExpectTheUsersFiles();
    EXPECT_TRUE(Has(Log(), "UNINSTALLING Demo Kit")) << Log();
    EXPECT_TRUE(Has(Log(), "  Error " + refused)) << Log();
    EXPECT_FALSE(Has(Log(), "  Deleted ")) << Log();
    EXPECT_TRUE(Has(Log(), "Uninstallation of Demo Kit completed.")) << Log();
}

// "Uninstall addons" whose drum folder is refused (the configuration names the home folder after
// Demo Kit was installed elsewhere) deletes nothing and keeps the pack's install record and its
// installed state, saying why; with the folder put right, the next removal takes the files.
TEST_P(DemoUserFiles, ARefusedPackRemovalKeepsItsRecord) {
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("content-install", root.Path()));
    const fs::path kit = root.Path() / "programs/Rhythmora/Demo Kit";
    const std::set<std::string> samples{"Hat.wav", "Kick.wav", "Snare.wav"};
    ASSERT_EQ(Tree(kit), samples);
    const std::string config = veltrane::test::ReadFile(UserData() / "RhythmoraConfig.xml");
    veltrane::test::WriteFile(UserData() / "RhythmoraConfig.xml", Configuration(Home()));

    Window("content-uninstall", root.Path());
    EXPECT_TRUE(Has(report, "FAILED: Demo Kit was not uninstalled (tile: Installed version 1)")) << report;
    EXPECT_TRUE(
        Has(Log(), "  Error Destination " + Home().string() + " lies outside the folders the manager installs into."))
        << Log();
    EXPECT_TRUE(Has(Log(), "  The install record of Demo Kit is kept: its files that stayed can be removed later."))
        << Log();
    EXPECT_EQ(Tree(kit), samples);
    EXPECT_EQ(Tree(Records()), std::set<std::string>{"DemoKit.rhythmorapack.xml"});

    veltrane::test::WriteFile(UserData() / "RhythmoraConfig.xml", config);
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("content-uninstall", root.Path()));
    EXPECT_TRUE(Has(report, "Demo Kit uninstalled (tile: ")) << report;
    EXPECT_FALSE(fs::exists(kit));
    EXPECT_EQ(Tree(Records()), std::set<std::string>{});
}

// A root whose name is not UTF-8 (a Latin-1 "café"): SettingsPackage.xml keeps the VST folder's
// bytes, so the update installs into the root's plug-in folders and "/silent /uninstall" removes
// every plug-in from them; nothing is ever made beside the root.
TEST_P(DemoUserFiles, ARootThatIsNotUtf8UpdatesAndUninstallsInsideItself) {
    const fs::path own = root.Path() / "r_caf\xE9";
    fs::create_directories(own);
    env["VELTRANE_ROOT"] = own.string();
    const fs::path data = own / "home/.local/share/Corvanta/Downloader";
    const fs::path vst = own / "home/.vst/Corvanta";
    const auto log = [&] { return veltrane::test::ReadFile(data / "log.txt"); };
    const auto beside = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(root.Path())) names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> expected{"r_caf\xE9", "stdout.txt", "stderr.txt"};

    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << log();
    const std::string settings = veltrane::test::ReadFile(data / "SettingsPackage.xml");
    EXPECT_FALSE(Has(settings, std::string(1, '\x01'))) << settings;
    for (const std::string& name : kPlugins) EXPECT_TRUE(fs::exists(vst / (name + ".so"))) << name;
    EXPECT_EQ(beside(), expected);

    Serve("gen2");
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << log();
    EXPECT_EQ(veltrane::test::ReadFile(vst / "DemoEcho.so"), "Demo plug-in placeholder: DemoEcho 1.1\n");
    EXPECT_EQ(beside(), expected);

    ASSERT_EQ(Run({"/silent", "/uninstall"}).exitCode, 0) << log();
    for (const std::string& name : kPlugins) EXPECT_FALSE(fs::exists(vst / (name + ".so"))) << name;
    EXPECT_EQ(Tree(own / "home/.vst3"), std::set<std::string>{});
    EXPECT_EQ(beside(), expected);
    EXPECT_EQ(Leftovers(own), "");
}

// A commit journal made by hand for FactoryPresets, naming part files beside files of the user's
// (outside every install folder, and in the documents folder): the next run leaves every one of
// them, says so, and keeps FactoryPresets in its version.
TEST_P(DemoUserFiles, APlantedJournalTouchesNothingOutsideTheInstallFolders) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    const fs::path victim = root.Path() / "victim/x.txt";
    const fs::path notes = Home() / "Documents/notes.txt";
    std::string entries;
    for (const fs::path& target : {victim, notes}) {
        veltrane::test::WriteFile(target, "the user's\n");
        veltrane::test::WriteFile(target.string() + ".1-1.tmp", "the user's part\n");
        entries += "<part part=\"" + target.string() + ".1-1.tmp\" target=\"" + target.string() + "\" size=\"16\"/>";
    }
    veltrane::test::WriteFile(DataFolder() / "Uninstall/FactoryPresets.commit",
                              "<Commit package=\"FactoryPresets\" version=\"1.1\">" + entries + "</Commit>");

    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    for (const fs::path& target : {victim, notes}) {
        EXPECT_EQ(veltrane::test::ReadFile(target), "the user's\n");
        EXPECT_EQ(veltrane::test::ReadFile(target.string() + ".1-1.tmp"), "the user's part\n");
        EXPECT_TRUE(Has(Log(), "  " + target.string() +
                                   ".1-1.tmp lies outside the install folders of FactoryPresets: left as it is."))
            << Log();
    }
    EXPECT_TRUE(Has(Log(), "  " + victim.string() +
                               " lies outside the install folders of FactoryPresets: the installation is not finished"))
        << Log();
    EXPECT_EQ(RecordedVersions(DataFolder()).at("FactoryPresets"), "1.0");
    EXPECT_FALSE(fs::exists(DataFolder() / "Uninstall/FactoryPresets.commit"));
}

// Journals made by hand whose entries are all refused (a merge and a deletion outside the install
// folders, no part), or that name a package without a state file: neither records a version, the
// user's file stays, and the log says why.
TEST_P(DemoUserFiles, AJournalThatFinishesNothingRecordsNothing) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    const fs::path notes = Home() / "Documents/notes.txt";
    veltrane::test::WriteFile(notes, "the user's\n");
    veltrane::test::WriteFile(notes.string() + ".1-1.tmp", "the user's part\n");
    veltrane::test::WriteFile(DataFolder() / "Uninstall/FactoryPresets.commit",
                              "<Commit package=\"FactoryPresets\" version=\"1.1\"><merge part=\"" + notes.string() +
                                  ".1-1.tmp\" target=\"" + notes.string() + "\"/><delete path=\"" + notes.string() +
                                  "\" kind=\"file\"/></Commit>");
    veltrane::test::WriteFile(DataFolder() / "Uninstall/NoSuchPackage.commit",
                              "<Commit package=\"NoSuchPackage\" version=\"9.9\"/>");

    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    EXPECT_EQ(veltrane::test::ReadFile(notes), "the user's\n");
    EXPECT_EQ(veltrane::test::ReadFile(notes.string() + ".1-1.tmp"), "the user's part\n");
    EXPECT_TRUE(Has(Log(), "  " + notes.string() +
                               " lies outside the install folders of FactoryPresets: the installation is not finished"))
        << Log();
    EXPECT_TRUE(Has(Log(), "  NoSuchPackage has no state file naming its install folders: nothing is recorded.")) << Log();
    const std::map<std::string, std::string> versions = RecordedVersions(DataFolder());
    EXPECT_EQ(versions.at("FactoryPresets"), "1.0");
    EXPECT_EQ(versions.count("NoSuchPackage"), 0u);
    EXPECT_FALSE(Has(veltrane::test::ReadFile(DataFolder() / "SettingsPackage.xml"), "NoSuchPackage"));
}

INSTANTIATE_TEST_SUITE_P(Catalogues, DemoUserFiles, ::testing::Values(Shape::kBinaries, Shape::kPerPlugin),
                         ShapeParamName);

}  // namespace
