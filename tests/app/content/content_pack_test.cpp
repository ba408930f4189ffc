/*
 * Runs the installing and removing of addon packs against a temporary folder and checks the disk,
 * the log, the message boxes and the model afterwards. Install tests write a real pack file and
 * hand it to InstallAddon, with a record or with null. Removal tests skip that step: they put
 * hand-made logs into the model with AddLog and AddEntry, then call UninstallAddons, or pass one
 * section straight to RemoveRecordedFiles. The tests share the fixture's model and messages, so a
 * test with several rounds has to clear the lists it counts between them.
 */
#include "app/content/content_pack.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "app/content/sound_library.h"
#include "tests/app/content/content_fixture.h"

using namespace veltrane;

namespace {

using namespace contenttest;

// Adds hand-made install logs to the content fixture, so that a removal can be tested with entries
// no real installation would record, such as paths that leave the base folder.
class ContentPackTest : public ContentTest {
protected:
    /// A loaded install log with the name, flag and count (count < 0: none).
    YXmlNode& AddLog(const std::string& file, const std::string& name, bool flagged, int count = -1) {
        // The attributes go on this node in memory, while the file written below is only an empty
        // placeholder whose presence or absence the tests check. The file name and the node are
        // appended together, so entry i of one list belongs to entry i of the other.
        auto log = std::make_unique<YXmlNode>(YString("Installation"));
        SetText(*log, "name", name);
        if (flagged) SetText(*log, "uninstallflag", "1");
        // A count of 0 is written as an attribute and so differs from no count at all;
        // FlaggedCountsWeighTheProgress relies on the difference.
        if (count >= 0) SetText(*log, "count", std::to_string(count));
        WriteFile(LogFolder() / file, "<Installation/>");
        model.installLogFiles.Append_String(Text(file));
        model.installLogs.push_back(std::move(log));
        // The node lives on the heap behind a unique_ptr, so the reference stays valid when later
        // AddLog calls make the vector grow. Clearing installLogs ends its life.
        return *model.installLogs.back();
    }
    static void AddEntry(YXmlNode& section, const char* kind, const std::string& path) {
        // The path is stored exactly as given, with its slashes, backslashes or parent steps,
        // because the removal has to deal with the raw text.
        section.AddChild(YString(kind))->Value().SetText(Text(path));
    }
    /// The "  info : " status lines of the log.
    std::vector<std::string> Statuses() {
        std::vector<std::string> out;
        const std::string log = Log();
        // The marker is 9 characters long, hence the offset of 9 to the text behind it. A line
        // ends at its carriage return; without one, substr simply runs to the end of the log.
        for (size_t at = log.find("  info : "); at != std::string::npos; at = log.find("  info : ", at + 1))
            out.push_back(log.substr(at + 9, log.find('\r', at) - at - 9));
        return out;
    }
};

TEST_F(ContentPackTest, AnUnknownTypeIsLoggedAndThrown) {
    const fs::path pack = dir.Path() / "Bundle.zip";
    WriteFile(pack, "zip");
    veltrane::test::ExpectYException([&] { InstallAddon(model, nullptr, Text(pack)); },
                                     ("Unknown addon type " + pack.string()).c_str(), YException::kInvalidArgument);
    const std::string log = Log();
    EXPECT_NE(log.find("\nINSTALLING " + pack.string()), std::string::npos);
    // The carriage return pins the end of the line: the name is "Bundle", and "Bundle.zip" would
    // not match.
    EXPECT_NE(log.find("  name Bundle\r"), std::string::npos);
    EXPECT_NE(log.find("  Exception Unknown addon type " + pack.string()), std::string::npos);
    // The exception must not leave the model marked as busy, so the running count and the current
    // item are both back at their idle values.
    EXPECT_EQ(model.installationRunning, 0);
    EXPECT_EQ(model.installingItem, nullptr);
}

// The end of the packs' run names every pack that failed, in the box with its reason and by
// name on the status line, once; a run without a failure reports nothing.
TEST_F(ContentPackTest, TheRunsEndNamesThePacksThatFailed) {
    EXPECT_FALSE(ReportAddonFailures(model));
    EXPECT_TRUE(messages.errors.empty());

    model.NoteAddonFailure(nullptr, Text("Demo Kit"), Text("Download of Demo Kit failed after 5 attempts: gone."));
    ASSERT_TRUE(ReportAddonFailures(model));
    // A single failure is worded without a count; two or more give the count and the names, as
    // checked further down.
    EXPECT_EQ(Statuses().back(), "Installation of Demo Kit addon failed.");
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0],
              "These addons could not be installed:\n\nDemo Kit: Download of Demo Kit failed after 5 attempts: gone.");
    // Reporting uses up the noted failures, so a second call right after the first has nothing to
    // tell.
    EXPECT_FALSE(ReportAddonFailures(model));

    model.NoteAddonFailure(nullptr, Text("Broken Kit"), Text("no path"));
    model.NoteAddonFailure(nullptr, Text("Demo Kit"), Text("gone"));
    ASSERT_TRUE(ReportAddonFailures(model));
    // The names keep the order in which the failures were noted, separated by commas.
    EXPECT_EQ(Statuses().back(), "Installation of 2 addons failed: Broken Kit, Demo Kit.");
    // In the log the reasons follow the status text directly, one line for each pack.
    EXPECT_NE(Log().find("Installation of 2 addons failed: Broken Kit, Demo Kit.\nBroken Kit: no path\nDemo Kit: gone"),
              std::string::npos);
    // The box of the first report is still in the list: one from before plus one now makes two.
    EXPECT_EQ(messages.errors.size(), 2u);
}

TEST_F(ContentPackTest, APackWithoutRecordInstallsUnderItsFileName) {
    // Capital letters in the extension: still a drum pack. No record: Settings.xml is not written.
    const fs::path pack = MakeDrumPack("Loose.RHYTHMORAPACK", false);
    InstallAddon(model, nullptr, Text(pack));
    EXPECT_EQ(ReadFile(drums / "snare.wav"), "snare");
    EXPECT_FALSE(fs::exists(dir.File("Settings.xml")));
    EXPECT_NE(Log().find("  installing Rhythmora pack"), std::string::npos);
    EXPECT_EQ(Statuses().back(), "Installation of Loose addon finished successfully.");
    YXmlNode log;
    // The log is filed under the full file name with its extension, while the name inside it is
    // the bare "Loose".
    ASSERT_TRUE(LoadLog("Loose.RHYTHMORAPACK", log));
    EXPECT_EQ(Attribute(log, "name"), "Loose");
}

// An archive under a pack's extension that holds nothing that kind extracts (a library renamed,
// a drum pack of folders only, a library without sections) installed nothing: it fails, names
// the pack, leaves no folder it made and no record for "Uninstall addons" to offer.
TEST_F(ContentPackTest, APackThatInstallsNoFileFailsWithoutARecord) {
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"Swapped.rhythmorapack", "The pack holds no file to install."},
        {"Folders.rhythmorapack", "The pack holds no file to install."},
        {"Bare.yproduct", "The library holds nothing to install."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The sources go below "src" and the finished pack below "packs", because both use the
        // same file name.
        PackBuilder builder(dir.Path() / "src" / c.file);
        const std::string name = fs::path(c.file).stem().string();
        // "Swapped" gets only sections a drum pack does not extract, "Folders" a directory entry
        // without a file. "Bare" matches neither branch and is written as an empty library.
        if (name == "Swapped") {
            builder.AddFile(builder.Section("Devices"), "Bank/dev.tdev", "device");
            builder.Section("Presets").AddChild(YString("preset"));
        } else if (name == "Folders") {
            YXmlNode* folder = builder.root.AddChild(YString("dir"));
            SetText(*folder, "path", "Empty Kit");
        }
        const fs::path pack = dir.Path() / "packs" / c.file;
        fs::create_directories(pack.parent_path());
        builder.Write(pack);
        // The model outlives each round; without this the second case would find two failures
        // where exactly one is expected.
        model.addonFailures.clear();
        try {
            InstallAddon(model, nullptr, Text(pack));
            // Reached only if nothing was thrown. ADD_FAILURE records the fault and goes on, so
            // the remaining cases still run.
            ADD_FAILURE() << "installed";
        } catch (const YException& e) {
            // Searched for within the message rather than compared, since a drum pack's error
            // starts with a line naming the pack file.
            EXPECT_NE(ToNative(e.Message()).find(c.message), std::string::npos) << ToNative(e.Message());
        }
        EXPECT_NE(Statuses().back(), "Installation of " + name + " addon finished successfully.");
        // InstallAddon notes the failure itself before the exception reaches the caller, which is
        // what ReportAddonFailures later reads.
        ASSERT_EQ(model.addonFailures.size(), 1u);
        EXPECT_EQ(ToNative(model.addonFailures[0].name), name);
        EXPECT_FALSE(fs::exists(LogFolder() / (std::string(c.file) + ".xml")));
        EXPECT_FALSE(fs::exists(drums / "Empty Kit"));
    }
}

TEST_F(ContentPackTest, AMatchedUpdateBecomesTheInstalledVersion) {
    // Neither record's own path is a Kit file, so a match can come only through an update. Kit_v2
    // is listed under both records, Kit_v3 under the second alone.
    YXmlNode& first = catalogue.AddContentPack(YString("First"), YString("/packs/Other.rhythmorapack"));
    CatalogueBuilder::AddUpdate(first, 2, YString("/packs/Kit_v2.rhythmorapack"));
    YXmlNode& second = catalogue.AddContentPack(YString("Second"), YString("/packs/Base.rhythmorapack"));
    CatalogueBuilder::AddUpdate(second, 2, YString("/packs/Kit_v2.rhythmorapack"));
    CatalogueBuilder::AddUpdate(second, 3, YString("/packs/Kit_v3.rhythmorapack"));
    auto* a = new AddonItem(&model, &first, &CatalogueBuilder::AddSettingsItem(model.settings, YString("First")));
    auto* b = new AddonItem(&model, &second, &CatalogueBuilder::AddSettingsItem(model.settings, YString("Second")));
    // The order matters: b is appended last and is therefore the later record that wins the tie.
    model.addons.Append_String(a);
    model.addons.Append_String(b);

    // Both match through an update: the later record is taken, and only it gets the update.
    EXPECT_EQ(FindAddonRecord(model, Text("/x/kit_V2.rhythmorapack")), b);
    EXPECT_EQ(a->currentUpdate, nullptr);
    EXPECT_EQ(b->currentUpdate, b->updateNodes[0]);
    // Reset so that the next check proves InstallAddon picks the update on its own and does not
    // inherit the one found above.
    b->currentUpdate = nullptr;

    const fs::path pack = MakeDrumPack("Kit_v3.rhythmorapack", true);
    // No record is passed, so it is looked up by file name. Kit_v3 matches the second entry of
    // updateNodes, whose version 3 becomes the installed version.
    InstallAddon(model, nullptr, Text(pack));
    EXPECT_EQ(b->currentUpdate, b->updateNodes[1]);
    EXPECT_EQ(b->installed, 1);
    EXPECT_EQ(b->version, 3);
    EXPECT_EQ(a->installed, 0);
    EXPECT_NE(ReadFile(dir.File("Settings.xml")).find("Version=\"3\""), std::string::npos);
    // The status uses the record's name; without a match it would have been the file's, "Kit_v3".
    EXPECT_EQ(Statuses().front(), "Installing Second...");
}

TEST_F(ContentPackTest, ADownloadedPackNeedsItsSideFile) {
    AddonItem& record = AddRecord("Groove", "/packs/Groove.rhythmorapack");
    // The pack is written without its side file. Passing a record makes it count as downloaded,
    // and then the side file is required; the same kind of pack with null instead installs without
    // one.
    const fs::path pack = MakeDrumPack("Groove.rhythmorapack", false);
    EXPECT_THROW(InstallAddon(model, &record, Text(pack)), YException);
    EXPECT_EQ(record.installed, 0);
    EXPECT_FALSE(fs::exists(drums / "snare.wav"));
    EXPECT_FALSE(fs::exists(dir.File("Settings.xml")));
    EXPECT_EQ(model.installationRunning, 0);
    EXPECT_EQ(model.installingItem, nullptr);
    {
        // CurrentItem is read under the download lock, and the inner block releases the lock
        // before the second installation starts.
        ScopedLock hold(g_managerDownload.lock);
        EXPECT_EQ(CurrentItem, nullptr);
    }
    WriteSideFile(pack);
    // The same pack and record succeed once the side file exists, so the failed attempt left
    // nothing behind that blocks a retry.
    InstallAddon(model, &record, Text(pack));
    EXPECT_EQ(record.installed, 1);
}

TEST_F(ContentPackTest, RemovalWalksFoldersLastFirstAndUpToTheBase) {
    YXmlNode section(YString("Samples"));
    for (const char* folder : {"Samples/Pack/Kits", "a/b/c", "x/y"}) fs::create_directories(samples / folder);
    WriteFile(samples / "x/y/keep.wav", "keep");
    WriteFile(samples / "Samples/Pack/Kits/k.wav", "k");
    // Backslashes in a recorded path act as folder separators, so this names the k.wav written
    // above.
    AddEntry(section, "file", "Samples\\Pack\\Kits\\k.wav");
    AddEntry(section, "file", "missing.wav");  // gone already: no message
    AddEntry(section, "dir", "Samples\\Pack\\Kits");
    // Being walked last first, this folder is tried while it still holds Kits and stays. Removing
    // Kits afterwards climbs to its parents, which takes away Pack and then the inner Samples
    // folder, stopping at the base.
    AddEntry(section, "dir", "Samples\\Pack");
    AddEntry(section, "dir", "a\\b/c");  // the last backslash wins: "a\b/c", then "a"
    AddEntry(section, "dir", "x/y");     // still holds a file: stays, silently
    double progress = 0;
    YString errors;
    RemoveRecordedFiles(model, Text(samples), section, YString("Pack"), progress, 0.25, errors);
    EXPECT_EQ(Ascii(errors), "");
    // Two file entries at 0.25 each. The missing file counts as well, the four folders do not.
    EXPECT_DOUBLE_EQ(progress, 0.5);
    EXPECT_FALSE(fs::exists(samples / "Samples"));
    EXPECT_TRUE(fs::exists(samples / "a/b"));  // "a\b" was never tried, so "a" stays too
    EXPECT_FALSE(fs::exists(samples / "a/b/c"));
    EXPECT_EQ(ReadFile(samples / "x/y/keep.wav"), "keep");
    // The status is set once per file; the log has the text once.
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Uninstalling Pack..."}));
}

TEST_F(ContentPackTest, RecordedPathsNeverLeaveTheirBase) {
    fs::create_directories(samples);
    WriteFile(dir.Path() / "outside.wav", "outside");
    WriteFile(dir.Path() / "elsewhere/victim.wav", "victim");
    // As text, a path through this link stays below the base; only resolving the link shows that
    // it leads elsewhere.
    fs::create_directory_symlink(dir.Path() / "elsewhere", samples / "link");
    YXmlNode section(YString("Samples"));
    // These are a plain parent step, an absolute path, a path through the link, parent steps
    // hidden behind a folder name ("a/../../" ends one level above the base) and an empty path.
    for (const char* path : {"../outside.wav", "/abs.wav", "link/victim.wav", "a/../../outside.wav", ""})
        AddEntry(section, "file", path);
    AddEntry(section, "dir", "../elsewhere");
    AddEntry(section, "dir", "link");
    double progress = 0;
    YString errors;
    RemoveRecordedFiles(model, Text(samples), section, YString("Evil"), progress, 0.1, errors);
    EXPECT_EQ(ReadFile(dir.Path() / "outside.wav"), "outside");
    EXPECT_EQ(ReadFile(dir.Path() / "elsewhere/victim.wav"), "victim");
    // The link itself must survive too, although the last folder entry names it.
    EXPECT_TRUE(fs::is_symlink(samples / "link"));
    // Each refused entry is reported on its own line.
    const std::string text = Ascii(errors);
    // Seven entries were added and six lines are expected, so one of them is passed over without a
    // message.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
    EXPECT_NE(text.find("link/victim.wav\" leads out of its base folder"), std::string::npos) << text;
}

// A pack's folder comes from a settings file (here the home folder itself, as a planted
// RhythmoraConfig.xml would name it): before anything is deleted there it passes the check of a
// package's destination. A folder packs do go to (the user data folder) holds files of the
// manager's that no entry may name. Every file deleted, and every refusal, is logged.
TEST_F(ContentPackTest, RemovalKeepsToThePacksFolderAndLogsEachFile) {
    const fs::path home = Ascii(GetSystemFolder(kSystemFolderHome));
    WriteFile(home / ".bashrc", "the user's");
    WriteFile(home / "Documents/thesis.txt", "the user's");
    YXmlNode planted(YString("Rhythmora"));
    AddEntry(planted, "file", ".bashrc");
    AddEntry(planted, "file", "Documents/thesis.txt");
    AddEntry(planted, "dir", "Documents");
    double progress = 0;
    YString errors;
    // The base folder is judged before its entries, so the three entries together yield a single
    // refusal.
    RemoveRecordedFiles(model, Text(home), planted, YString("Demo Kit"), progress, 0.1, errors);
    EXPECT_EQ(ReadFile(home / ".bashrc"), "the user's");
    EXPECT_EQ(ReadFile(home / "Documents/thesis.txt"), "the user's");
    const std::string refused = "Destination " + home.string() + " lies outside the folders the manager installs into.";
    EXPECT_EQ(Ascii(errors), refused + "\n");
    EXPECT_NE(Log().find("  Error " + refused), std::string::npos) << Log();
    // A log without any "Deleted" line confirms that the refusal came before the first deletion.
    EXPECT_EQ(Log().find("  Deleted "), std::string::npos) << Log();

    const std::vector<std::string> own = {"RhythmoraConfig.xml", "InstalledProducts/Other.xml",
                                          "StyleSettings_Demo.presets", "!temp/notes.txt"};
    YXmlNode section(YString("Tonalith"));
    for (const std::string& name : own) {
        // A file that already exists keeps its content, which is read below for the later
        // comparison.
        if (!fs::exists(UserData() / name)) WriteFile(UserData() / name, "the manager's");
        AddEntry(section, "file", name);
    }
    const std::map<std::string, std::string> before = {{own[0], ReadFile(UserData() / own[0])}};
    // A genuine pack file among the refused ones shows that a refusal skips its own entry and the
    // rest of the section is still removed.
    WriteFile(UserData() / "TonalithInstruments/Demo/cello.tdev", "the pack's");
    AddEntry(section, "file", "TonalithInstruments/Demo/cello.tdev");
    AddEntry(section, "dir", "TonalithInstruments/Demo");
    // Emptied so that the count below covers the second removal alone.
    errors = YString();
    RemoveRecordedFiles(model, Text(UserData()), section, YString("Demo Strings"), progress, 0.1, errors);
    for (const std::string& name : own) EXPECT_TRUE(fs::exists(UserData() / name)) << name;
    EXPECT_EQ(ReadFile(UserData() / own[0]), before.at(own[0]));
    EXPECT_FALSE(fs::exists(UserData() / "TonalithInstruments/Demo"));
    const std::string text = Ascii(errors);
    // One line for each of the four manager's files; the instrument and its folder add none.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
    EXPECT_NE(text.find("Destination " + (UserData() / "InstalledProducts/Other.xml").string() + " lies outside"),
              std::string::npos)
        << text;
    EXPECT_NE(Log().find("  Deleted " + (UserData() / "TonalithInstruments/Demo/cello.tdev").string()), std::string::npos)
        << Log();
    EXPECT_NE(Log().find("  Deleted the folder " + (UserData() / "TonalithInstruments/Demo").string()), std::string::npos);
    for (const char* name : {"StyleSettings_Demo.presets", "!temp/notes.txt"}) fs::remove(UserData() / name);
}

TEST_F(ContentPackTest, UninstallRemovesFlaggedPacksAndReports) {
    AddonItem& record = AddRecord("Groove", "/packs/Groove.rhythmorapack");
    record.installed = 1;
    record.version = 2;
    WriteFile(drums / "Kits/kick.wav", "kick");
    // The log says "GROOVE" where the record says "Groove". The record is reset all the same, and
    // the status lines take the log's spelling.
    YXmlNode& groove = AddLog("Groove.rhythmorapack.xml", "GROOVE", true, 1);
    YXmlNode& drumsSection = *groove.AddChild(YString("Rhythmora"));
    AddEntry(drumsSection, "file", "Kits/kick.wav");
    AddEntry(drumsSection, "dir", "Kits");
    AddLog("Other.xml", "Other", false);

    UninstallAddons(model);
    EXPECT_FALSE(fs::exists(drums / "Kits"));
    EXPECT_FALSE(fs::exists(LogFolder() / "Groove.rhythmorapack.xml"));
    EXPECT_TRUE(fs::exists(LogFolder() / "Other.xml"));
    EXPECT_EQ(record.installed, 0);
    // Removal puts the version back to 1 rather than leaving the 2 set above.
    EXPECT_EQ(record.version, 1);
    EXPECT_TRUE(messages.reports.empty());
    // The whole list is compared, so the log without the flag must not produce a status line of
    // its own.
    EXPECT_EQ(Statuses(),
              (std::vector<std::string>{"Uninstalling GROOVE...", "Uninstallation of GROOVE completed successfully.",
                                        "Uninstallation of all items completed successfully."}));
    EXPECT_TRUE(fs::exists(dir.File("Settings.xml")));
}

TEST_F(ContentPackTest, UninstallWithErrorsShowsThemAndNoOverallSuccess) {
    // A log file already gone and many refused entries: the report is cut at 262,144 characters.
    YXmlNode& log = AddLog("Broken.xml", "Broken", true);
    fs::remove(LogFolder() / "Broken.xml");
    YXmlNode& section = *log.AddChild(YString("Samples"));
    // The paths alone add up to 259,890 characters (83 fixed ones each, plus 10,890 digits), so
    // the message text around them carries the report past the limit.
    for (int i = 0; i < 3000; ++i) AddEntry(section, "file", "../" + std::string(80, 'x') + std::to_string(i));
    AddLog("Second.xml", "Second", false);
    UninstallAddons(model);
    ASSERT_EQ(messages.reports.size(), 1u);
    EXPECT_EQ(messages.reports[0].size(), 262144u);
    EXPECT_EQ(messages.reportTitle, "Some errors occured");
    const std::vector<std::string> statuses = Statuses();
    // With errors the closing line drops "successfully", and being the last status it also shows
    // that no overall success follows.
    EXPECT_EQ(statuses.back(), "Uninstallation of Broken completed.");
}

TEST_F(ContentPackTest, ALogWithoutNameEndsTheRemovalWithAnErrorBox) {
    WriteFile(samples / "a.wav", "a");
    WriteFile(samples / "b.wav", "b");
    AddEntry(*AddLog("A.xml", "A", true).AddChild(YString("Samples")), "file", "a.wav");
    YXmlNode& nameless = AddLog("N.xml", "N", true);
    // AddLog gives every log a name, so it has to be taken away again here.
    nameless.RemoveAttribute(YHashedName::FromLiteral("name"));
    // Third in the list, behind the nameless log, so its file shows whether the run goes on after
    // the failure.
    AddEntry(*AddLog("B.xml", "B", true).AddChild(YString("Samples")), "file", "b.wav");
    // The exception stays inside UninstallAddons and turns into an error box; the call itself
    // returns normally.
    UninstallAddons(model);
    EXPECT_FALSE(fs::exists(samples / "a.wav"));
    EXPECT_EQ(ReadFile(samples / "b.wav"), "b");  // after the failure: stays installed
    EXPECT_EQ(messages.errors, (std::vector<std::string>{"Could not find required attribute (name)."}));
    EXPECT_NE(Statuses().back(), "Uninstallation of all items completed successfully.");
    // The settings are saved even though the run broke off, since the first pack was already
    // removed.
    EXPECT_TRUE(fs::exists(dir.File("Settings.xml")));
}

TEST_F(ContentPackTest, SectionsGoToTheirOwnFolders) {
    const fs::path tonalith = fs::path(Ascii(GetTonalithPresetPaths(YString("Tonalith"), true)));
    const fs::path synth = fs::path(Ascii(GetTonalithPresetPaths(YString("Synth"), true)));
    const fs::path yxxx = fs::path(Ascii(GetTonalithPresetPaths(YString("YXXX"), true)));
    // The same file name in all four folders: whichever copy disappears tells which folder a
    // section was resolved to.
    for (const fs::path& folder : {tonalith, synth, yxxx, samples}) WriteFile(folder / "dev.bin", "x");

    // Both "Tonalith" and "Devices": only "Tonalith" is removed.
    YXmlNode& both = AddLog("Both.xml", "Both", true);
    AddEntry(*both.AddChild(YString("Tonalith")), "file", "dev.bin");
    AddEntry(*both.AddChild(YString("Devices")), "file", "dev.bin");
    // The identifier would send "Devices" to the Synth folder, so the copy there would vanish if
    // that section were processed too.
    SetText(both, "PluginID", "Synth");
    UninstallAddons(model);
    EXPECT_FALSE(fs::exists(tonalith / "dev.bin"));
    EXPECT_TRUE(fs::exists(synth / "dev.bin"));

    // AddLog fills both lists side by side, so both are emptied to keep names and nodes paired.
    model.installLogs.clear();
    model.installLogFiles.Clear_Strings();
    YXmlNode& devices = AddLog("Devices.xml", "Devices", true);
    SetText(devices, "PluginID", "Synth");
    // With no "Tonalith" section present, "Devices" is now processed, in the folder named by
    // PluginID.
    AddEntry(*devices.AddChild(YString("Devices")), "file", "dev.bin");
    AddEntry(*devices.AddChild(YString("YXXX")), "file", "dev.bin");
    AddEntry(*devices.AddChild(YString("Samples")), "file", "dev.bin");
    UninstallAddons(model);
    EXPECT_FALSE(fs::exists(synth / "dev.bin"));
    EXPECT_FALSE(fs::exists(yxxx / "dev.bin"));
    EXPECT_FALSE(fs::exists(samples / "dev.bin"));

    // A product identifier that is not a plain name: its section is refused and reported.
    model.installLogs.clear();
    model.installLogFiles.Clear_Strings();
    WriteFile(UserData() / "x.bin", "x");
    YXmlNode& evil = AddLog("Evil.xml", "Evil", true);
    // The identifier becomes part of a folder path, so parent steps in it could move the whole
    // section to another place.
    SetText(evil, "PluginID", "../..");
    AddEntry(*evil.AddChild(YString("Devices")), "file", "x.bin");
    UninstallAddons(model);
    EXPECT_TRUE(fs::exists(UserData() / "x.bin"));
    // The two earlier runs reported nothing, so the single report belongs to this one.
    ASSERT_EQ(messages.reports.size(), 1u);
    EXPECT_NE(messages.reports[0].find("is not a plain name"), std::string::npos);
    fs::remove(UserData() / "x.bin");
}

TEST_F(ContentPackTest, FlaggedCountsWeighTheProgress) {
    AddLog("A.xml", "A", true);  // no "count": 1,000
    AddLog("B.xml", "B", true, 0);
    AddLog("C.xml", "C", false, 5);  // not flagged: left out
    // A weighs 1,000 by default and B weighs 0, so the step is 1/1000. Counting C would have made
    // it 1/1005.
    EXPECT_DOUBLE_EQ(UninstallProgressStep(model), 1.0 / 1000);
    AddLog("D.xml", "D", true, 1000);
    // D adds its own 1,000 to A's, which halves the step.
    EXPECT_DOUBLE_EQ(UninstallProgressStep(model), 1.0 / 2000);
    // Counts summing to 0 leave the step at 0.
    model.installLogs.clear();
    AddLog("Z.xml", "Z", true, 0);
    // The zero sum must not be divided by: 1.0 / 0 would give infinity and spoil the progress
    // value.
    EXPECT_EQ(UninstallProgressStep(model), 0.0);
}

}  // namespace
