// Installing and uninstalling one package: the formats and folders applied to the component
// tree, the state file, the record and the texts, and the failures.
#include "app/install/package_run.h"

#include <cstdlib>

#include "app/download/server_access.h"

#include "tests/app/install/package_run_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace runtest {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PackageRunUnitTest : public PackageRunTest {};

// A null destination leaves the attribute out, which is not the same as an empty one. The node
// belongs to the root it was added to.
YXmlNode& AddCopy(YXmlNode& root, const char* name, const char* destination) {
    YXmlNode* copy = root.AddChild(YString("copy"));
    widgetxml::SetText(*copy, "name", YString(name));
    if (destination) widgetxml::SetText(*copy, "destination", YString(destination));
    return *copy;
}

TEST_F(PackageRunUnitTest, AppliesFormatsAndFoldersToAPluginTree) {
    struct Case {
        // These three go into selectedFormats at 0, 1 and 2; the strings after custom are the
        // attributes expected on the root, the VST3 copy and the AAX copy.
        uint8_t vst, vst3, aax;
        const char* custom;
        const char* rootEnabled;
        const char* rootPath;
        const char* vst3Enabled;
        const char* vst3Path;
        const char* aaxEnabled;
        const char* aaxPath;
    };
    // In the second row the custom folder wins over the copy's own destination, so VST3 goes to
    // "/custom3" and not to "/lib/X/vst3". In the third row the same custom folder is set but VST3
    // is off, and the copy gets no path at all.
    const Case cases[] = {
        // VST off keeps the root's old path; the copies follow their own formats.
        {0, 1, 0, "", "0", "/old", "1", "/lib/X/vst3", "0", "<none>"},
        {1, 1, 1, "/custom3", "1", "/vst", "1", "/custom3", "1", "/lib/X/aax"},
        {1, 0, 0, "/custom3", "1", "/vst", "0", "<none>", "0", "<none>"},
    };
    model.vst64PluginsPath = YString("/vst");
    // Defined in lower case and used below as both {LIB} and {lib}: the case of a variable's name
    // does not matter, and "{LIB}/X/vst3" becomes "/lib/X/vst3".
    model.DefinePathVariable(YString("lib"), YString("/lib"));
    for (const Case& c : cases) {
        // The tree is built anew for each case, because the call writes its results into it and a
        // path left from the case before would hide one that was not set.
        YXmlNode root{YString("Component")};
        widgetxml::SetText(root, "name", YString("Effects Plugins"));
        widgetxml::SetText(root, "currentpath", YString("/old"));
        AddCopy(root, "Effects (VST3)", "{LIB}/X/vst3");
        AddCopy(root, "Effects (AAX)", "{lib}/X/aax");
        YXmlNode& other = AddCopy(root, "Effects docs", "/elsewhere");
        widgetxml::SetText(other, "currentpath", YString("/docs"));
        model.selectedFormats[0] = c.vst;
        model.selectedFormats[1] = c.vst3;
        model.selectedFormats[2] = c.aax;
        model.vst3CustomPath = YString(c.custom);
        // The root has no destination here: when VST is on, its path comes from vst64PluginsPath.
        UpdateSelectedComponentsAndPaths(model, root, false);
        // The copies are found by the order in which they were added, VST3 first and AAX second.
        YXmlNode* vst3 = root.FirstChild();
        YXmlNode* aax = vst3->NextSibling();
        EXPECT_EQ(Attr(root, "enabled"), c.rootEnabled);
        EXPECT_EQ(Attr(root, "currentpath"), c.rootPath);
        EXPECT_EQ(Attr(*vst3, "enabled"), c.vst3Enabled);
        EXPECT_EQ(Attr(*vst3, "currentpath"), c.vst3Path);
        EXPECT_EQ(Attr(*aax, "enabled"), c.aaxEnabled);
        EXPECT_EQ(Attr(*aax, "currentpath"), c.aaxPath);
        // A copy that is neither VST3 nor AAX is left as it was.
        EXPECT_EQ(Attr(other, "enabled"), "<none>");
        EXPECT_EQ(Attr(other, "currentpath"), "/docs");
    }
    // The log gathers all the cases. VST3 is off only in the third and AAX is on only in the
    // second, so these lines come from those two.
    EXPECT_NE(Log().find(" VST3 Enabled: 0\r\n"), std::string::npos);
    EXPECT_NE(Log().find(" AAX Enabled: 1\r\n"), std::string::npos);
}

TEST_F(PackageRunUnitTest, AnyOtherTreeTakesItsDestinationsWhateverTheFormats) {
    model.DefinePathVariable(YString("lib"), YString("/lib"));
    // With VST and VST3 both off, the root and its copy must still come out enabled.
    model.selectedFormats[0] = model.selectedFormats[1] = 0;
    YXmlNode root{YString("Component")};
    widgetxml::SetText(root, "name", YString("Presets"));
    widgetxml::SetText(root, "destination", YString("{lib}/presets"));
    AddCopy(root, "Backup", "{lib}/backup");
    UpdateSelectedComponentsAndPaths(model, root, true);
    EXPECT_EQ(Attr(root, "enabled"), "1");
    EXPECT_EQ(Attr(root, "currentpath"), "/lib/presets");
    EXPECT_EQ(Attr(*root.FirstChild(), "enabled"), "1");
    EXPECT_EQ(Attr(*root.FirstChild(), "currentpath"), "/lib/backup");

    // A tree with neither a destination nor an old path cannot be placed, so the call throws
    // instead of leaving the path empty.
    YXmlNode bare{YString("Component")};
    widgetxml::SetText(bare, "name", YString("Presets"));
    try {
        UpdateSelectedComponentsAndPaths(model, bare, false);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(S(e.Message()), "Could not find required attribute (destination).");
    }
}

TEST_F(PackageRunUnitTest, InstallsThenUninstallsAPackage) {
    PackageItem& package = AddPackage("Data_Pack", {{"a.bin", "aaaa"}, {"b.bin", "bb"}});
    // The two flags ask for uninstalling and, with it, for keeping the package marked as
    // installed; the last number is where the progress of this run starts.
    InstallPackage(model, window, package, false, false, 0.5f);
    EXPECT_EQ(veltrane::test::ReadFile(plugins / "Data_Pack" / "a.bin"), "aaaa");
    EXPECT_EQ(veltrane::test::ReadFile(plugins / "Data_Pack" / "b.bin"), "bb");
    EXPECT_TRUE(package.installed);
    // A run that succeeds clears every pending mark, so the same package is not taken up again by
    // the next run.
    EXPECT_FALSE(package.install || package.download || package.uninstall);
    EXPECT_FLOAT_EQ(window.engine.progressStart, 0.5f);
    // The marks of a running installation are taken back at the end, here after success and in the
    // next test after a failure.
    EXPECT_EQ(model.installationRunning, 0);
    EXPECT_EQ(model.installingItem, nullptr);
    EXPECT_EQ(CurrentItem, nullptr);
    // The state file holds the prepared tree; the package settings were saved.
    YXmlNode state;
    // Read back from the disk and not from memory, since a later uninstall has only this file to
    // go by.
    state.LoadFile(Y(StateFile("Data_Pack").string()));
    EXPECT_EQ(Attr(state, "enabled"), "1");
    EXPECT_EQ(Attr(state, "currentpath"), (plugins / "Data_Pack").string());
    EXPECT_TRUE(fs::exists(data / "SettingsPackage.xml"));
    const std::string path = S(package.localFilePath);
    std::vector<std::string> texts;
    for (const Status& status : window.statuses) texts.push_back(status.text);
    // The whole list is compared, so an extra, missing or reordered status fails as well as a
    // changed letter.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Installing package " + path + "...", "Package Data_Pack installed sucessfully.",
                                        "Installation of " + path + " package finished successfully."}));
    EXPECT_NE(Log().find("  INSTALLING package " + path), std::string::npos);

    package.uninstall = 1;
    // The files go but the installed mark stays, because the second flag is set.
    InstallPackage(model, window, package, true, true, 0);
    EXPECT_FALSE(fs::exists(plugins / "Data_Pack" / "a.bin"));
    EXPECT_TRUE(package.installed);  // kept installed
    EXPECT_FALSE(package.uninstall);
    // The files are already gone by now; uninstalling again still succeeds, as the state file is
    // there, and this time the mark is cleared.
    InstallPackage(model, window, package, true, false, 0);
    EXPECT_FALSE(package.installed);
    EXPECT_TRUE(fs::exists(StateFile("Data_Pack")));  // never deleted here
    EXPECT_EQ(window.statuses.back().text, "Unistallation of " + path + " package finished successfully.");
}

TEST_F(PackageRunUnitTest, WritesTheStateFileBeforeTheEngineAndKeepsTheFlagsOnFailure) {
    // The archive names plugins/Broken as its destination, which stays as it is when the model's
    // VST path is changed below.
    PackageItem& package = AddPackage("Broken", {{"a.bin", "a"}});
    // A destination outside the folders the manager installs into fails the engine's checks.
    model.vst64PluginsPath = Y((dir.Path() / "elsewhere").string());
    package.download = 1;
    EXPECT_THROW(InstallPackage(model, window, package, false, false, 0), YException);
    // The state file is written before the engine's checks, so it exists although no folder was
    // created for the package.
    EXPECT_TRUE(fs::exists(StateFile("Broken")));
    EXPECT_FALSE(fs::exists(plugins / "Broken"));
    // Both marks survive the failure, so the package is still waiting to be downloaded and
    // installed.
    EXPECT_TRUE(package.install && package.download);
    EXPECT_FALSE(package.installed);
    EXPECT_EQ(model.installationRunning, 0);
    EXPECT_EQ(model.installingItem, nullptr);
    EXPECT_EQ(CurrentItem, nullptr);
    EXPECT_NE(Log().find("  Exception Destination "), std::string::npos);
    // The one status is the text shown at the start of the run.
    EXPECT_EQ(window.statuses.size(), 1u);  // no success texts
}

TEST_F(PackageRunUnitTest, InOfflineModeAPackageThatRunsProgramsNeedsItsSignature) {
    // An offline folder's package did not come over TLS: without a valid ".sig" nothing of it
    // is installed and its program is not started.
    PackageItem& package = AddPackage("Tools", {{"a.bin", "a"}}, std::string(), "Data", "setup.sh");
    veltrane::test::WriteFile(fs::path(S(package.localFilePath) + ".sig"), std::string(128, '0') + "\n");
    model.state.OfflineMode = true;
    setenv("VELTRANE_UPDATE_KEY", std::string(64, '1').c_str(), 1);
    // Stays empty if nothing is thrown, and then the search below fails.
    std::string message;
    try {
        InstallPackage(model, window, package, false, false, 0);
    } catch (const YException& error) {
        message = S(error.Message());
    }
    // The environment belongs to the whole process, so the variable is removed before any check
    // and does not reach later tests. The catch above makes sure that this line is reached after
    // the expected exception.
    unsetenv("VELTRANE_UPDATE_KEY");
    EXPECT_NE(message.find("Tools.pkgy runs programs but has no valid signature; nothing was installed."),
              std::string::npos)
        << message;
    // The refusal covers the package as a whole: a.bin, a plain file, is not installed either.
    EXPECT_FALSE(fs::exists(plugins / "Tools"));
    EXPECT_FALSE(package.installed);
}

// A commit journal left in the uninstall folder (here made by hand) is carried out only inside
// the folders its package's state file names, and never on the manager's own paths: a part or a
// deletion it names anywhere else stays as it is, and the log names it.
TEST_F(PackageRunUnitTest, AJournalTouchesNothingOutsideItsPackagesFolders) {
    PackageItem& package = AddPackage("Data_Pack", {{"a.bin", "aaaa"}});
    InstallPackage(model, window, package, false, false, 0);
    // The version before any journal. The journals below carry "9.9", so a commit that was
    // finished shows as a changed version.
    const std::string recorded = Attr(*package.settingsNode, "Version");
    const fs::path own = plugins / "Data_Pack";
    const fs::path victim = dir.Path() / "victim";
    veltrane::test::WriteFile(victim / "x.txt", "the user's");
    veltrane::test::WriteFile(plugins / "Other/x.txt", "another package's");
    // By its spelling own/link/x.txt lies in the package's folder, but the system follows it to
    // victim/x.txt. Only a check of the resolved path tells the two apart.
    fs::create_directory_symlink(victim, own / "link");
    const fs::path journal = data / "Uninstall/Data_Pack.commit";
    // Overwrites the journal each time, since a finished or refused one is deleted.
    const auto plant = [&](const std::string& entries) {
        veltrane::test::WriteFile(journal, "<Commit package=\"Data_Pack\" version=\"9.9\">" + entries + "</Commit>");
    };
    // The size is the length of the staged file in bytes: 5 for "new a" and 7 for "planted".
    const auto part = [](const fs::path& part, const fs::path& target, size_t size) {
        return "<part part=\"" + part.string() + "\" target=\"" + target.string() + "\" size=\"" + std::to_string(size) +
               "\"/>";
    };
    struct Case {
        const char* what;
        fs::path target;
        bool ownData;  // the manager's data folder lies in the package's folder
    };
    const Case cases[] = {
        {"outside every install folder", victim / "x.txt", false},
        {"in another package's folder", plugins / "Other/x.txt", false},
        {"through a link in the package's folder", own / "link/x.txt", false},
        {"the manager's own file, spelled otherwise", own / "./Downloader//SettingsPackage.xml", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the last case the data folder is moved into the package's own folder, so the target
        // lies inside an install folder and is refused only as one of the manager's paths. The
        // journals are still found, because their folder is passed separately.
        model.state.DataFolder = Y(c.ownData ? (own / "Downloader").string() : data.string());
        if (c.ownData) veltrane::test::WriteFile(own / "Downloader/SettingsPackage.xml", "the manager's");
        const std::string before = veltrane::test::ReadFile(c.target);
        // The staged file stands beside its target, as in x.txt.1-1.tmp, so both paths of the part
        // lie outside.
        const fs::path planted = c.target.string() + ".1-1.tmp";
        veltrane::test::WriteFile(planted, "planted");
        const fs::path staged = own / "a.bin.2-2.tmp";
        veltrane::test::WriteFile(staged, "new a");
        // The package's own part comes first and is valid. It must not be carried out either, so
        // the whole journal has to be checked before the first file is replaced.
        plant(part(staged, own / "a.bin", 5) + part(planted, c.target, 7));
        FinishInterruptedCommits(model, Y((data / "Uninstall").string()));
        EXPECT_EQ(veltrane::test::ReadFile(planted), "planted");
        EXPECT_EQ(veltrane::test::ReadFile(c.target), before);
        EXPECT_FALSE(fs::exists(staged));  // the package's own staged file goes: nothing is finished
        EXPECT_EQ(veltrane::test::ReadFile(own / "a.bin"), "aaaa");
        EXPECT_EQ(Attr(*package.settingsNode, "Version"), recorded);
        // The journal is removed even though it was refused, so the next start does not take it up
        // again.
        EXPECT_FALSE(fs::exists(journal));
        EXPECT_NE(Log().find("  " + planted.string() + " lies outside the install folders of Data_Pack: left as it is."),
                  std::string::npos)
            << Log();
        // The log gives the target as the journal spells it, with "./" and "//" in the last case,
        // not in its resolved form.
        EXPECT_NE(Log().find("  " + c.target.string() +
                             " lies outside the install folders of Data_Pack: the installation is not finished; "
                             "Data_Pack stays recorded in its version before it."),
                  std::string::npos)
            << Log();
        // The first and third case name the same file, once directly and once through the link, so
        // it is removed before the next case.
        fs::remove(planted);
    }
    // Put back before the next journals, which are about the package's folder alone.
    model.state.DataFolder = Y(data.string());

    // A deletion outside the package's folder ends the finish as such a part does: nothing of the
    // journal is carried out, and nothing new is recorded.
    const fs::path staged = own / "a.bin.3-3.tmp";
    veltrane::test::WriteFile(staged, "new a");
    // Again a valid part stands before the entry that is refused, this time a deletion.
    plant(part(staged, own / "a.bin", 5) + "<delete path=\"" + (victim / "x.txt").string() + "\" kind=\"file\"/>");
    FinishInterruptedCommits(model, Y((data / "Uninstall").string()));
    EXPECT_EQ(veltrane::test::ReadFile(own / "a.bin"), "aaaa");
    EXPECT_FALSE(fs::exists(staged));
    EXPECT_EQ(veltrane::test::ReadFile(victim / "x.txt"), "the user's");
    EXPECT_EQ(Attr(*package.settingsNode, "Version"), recorded);
    EXPECT_NE(Log().find("  " + (victim / "x.txt").string() +
                         " lies outside the install folders of Data_Pack: the installation is not finished"),
              std::string::npos);

    // With only the package's own entries it is finished.
    veltrane::test::WriteFile(staged, "new a");
    // The staged file had to be written again, since the refused journal took it away.
    plant(part(staged, own / "a.bin", 5));
    FinishInterruptedCommits(model, Y((data / "Uninstall").string()));
    // The same part that was held back above is now moved over its target, and the journal's
    // version is recorded.
    EXPECT_EQ(veltrane::test::ReadFile(own / "a.bin"), "new a");
    EXPECT_EQ(Attr(*package.settingsNode, "Version"), "9.9");
}

TEST_F(PackageRunUnitTest, UninstallingWithoutAStateFileFails) {
    PackageItem& package = AddPackage("Never", {{"a.bin", "a"}});
    package.installed = 1;
    try {
        InstallPackage(model, window, package, true, false, 0);
        FAIL();
    } catch (const YException& e) {
        // The message names the state file that could not be found, and the log must carry the
        // same message.
        EXPECT_NE(S(e.Message()).find("Never.state"), std::string::npos);
        EXPECT_NE(Log().find("  Exception " + S(e.Message())), std::string::npos);
    }
    // A failed uninstall leaves the package marked as installed.
    EXPECT_TRUE(package.installed);
}

TEST_F(PackageRunUnitTest, DetectsItemsOnlyForTheByPluginPresetsWithNames) {
    for (const bool withNames : {false, true}) {
        const std::string name = withNames ? "user_presets_byplugin" : "USER_PRESETS_BYPLUGIN";
        // Drops the first round's package, so that each round has just its own in the model.
        model.packages.Clear_Objects();
        // The two names differ only in case, and on a file system that ignores case they share one
        // state file; removing it keeps the rounds apart.
        fs::remove(StateFile(name));
        PackageItem& package = AddPackage(name, {{"p.xml", "<x/>"}}, withNames ? "With" : "Without");
        // The names must be there before the run, because the attributes checked below are written
        // into the state file during it.
        if (withNames) package.names.Append_String(YString("Echo"));
        InstallPackage(model, window, package, false, false, 0);
        YXmlNode state;
        state.LoadFile(Y(StateFile(name).string()));
        EXPECT_EQ(Attr(state, "detectitems"), withNames ? "1" : "<none>");
        EXPECT_EQ(Attr(state, "detectitemsnoMBpostfix"), withNames ? "1" : "<none>");
    }
}

TEST_F(PackageRunUnitTest, TheKernelPackageSetsTheInstalledVersion) {
    PackageItem& package = AddPackage("Kernel_x64", {{"k.bin", "k"}});
    // The product's name is "kernel" while the package is called Kernel_x64.
    widgetxml::SetText(*package.productNode, "name", YString("kernel"));
    package.selectedVersion = YString("17.05.03");
    package.StoreState();
    InstallPackage(model, window, package, false, false, 0);
    // Only the first two parts of the version are kept: "17.05.03" becomes "17.05", in the model
    // and in the caption.
    EXPECT_EQ(S(model.installedVersion), "17.05");
    EXPECT_EQ(window.captions, std::vector<std::string>{"Plugin v17.05"});
}

TEST_F(PackageRunUnitTest, RefusesAPackageNameThatIsNotPlain) {
    // Added under a plain name, so the archive and its folder are in order and only the name
    // changed afterwards can cause the refusal.
    PackageItem& package = AddPackage("Plain", {{"a.bin", "a"}});
    package.name = YString("../escape");
    EXPECT_THROW(InstallPackage(model, window, package, false, false, 0), YException);
    // Taken as a path from data/Uninstall, "../escape.state" would end up here, one folder too
    // high.
    EXPECT_FALSE(fs::exists(data / "escape.state"));
}

TEST_F(PackageRunUnitTest, OneFileInfoTextServesEveryPackage) {
    // Lives on the stack and outlasts both runs; the window only points to it.
    FileInfoText info(root.get());
    window.fileInfo = &info;
    InstallPackage(model, window, AddPackage("One", {{"a.bin", "a"}}), false, false, 0);
    InstallPackage(model, window, AddPackage("Two", {{"b.bin", "b"}}), false, false, 0);
    int count = 0;
    // A text made anew for each package would appear here as a second child of the root with the
    // same name.
    for (YControl* child : root->Children())
        if (S(child->Name()) == "FileInfo") ++count;
    EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace runtest
