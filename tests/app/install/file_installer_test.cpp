// The file installer's walk: item kinds, names, confinement, item detection, directories,
// ignoreSubDirs, extension mapping and the legacy preset relocation.
#include "tests/app/install/file_installer_fixture.h"

#include "io/files/system_folders.h"

using namespace veltrane;

namespace fileinstalltest {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Lower-case, capitalised and upper-case spellings must give the same result, while elements of
// other kinds must neither throw nor log. The count of 2 covers a.dll and b.dll; the directory
// adds nothing to it.
TEST_F(FileInstallerTest, ItemKindsIgnoreCaseAndOtherChildrenAreSilent) {
    File(component, "a.dll", "AAAA");
    // Built by hand because File() fixes the element name to lower-case "file". The item also
    // carries no time attribute, so it takes the path for undated files.
    YXmlNode* upper = component.AddChild("File");
    Set(*upper, "name", "b.dll");
    Set(*upper, "op", "CREATE");
    Set(*upper, "filesize", "2");
    // The offset has to be read before the bytes are appended: a.dll took 4 bytes, so this entry
    // starts at 4 and ends at 6.
    SetInt(*upper, "filestart", static_cast<int64_t>(data.size()));
    data += "BB";
    Dir(component, "Sub");
    // Neither of these carries a name or an op. A "file" element in that state makes the run
    // throw, so getting through shows that other kinds are passed over before their attributes are
    // checked.
    component.AddChild("execute");
    component.AddChild("copy");
    File(component, "left.dll", "L", "leave");
    Run();
    Commit();
    EXPECT_EQ(ReadFile(Dest("a.dll")), "AAAA");
    EXPECT_EQ(ReadFile(Dest("b.dll")), "BB");
    EXPECT_TRUE(fs::is_directory(Dest("Sub")));
    EXPECT_FALSE(fs::exists(Dest("left.dll")));
    const std::string lines = Lines();
    EXPECT_TRUE(Has(lines, "FILE \"" + Dest("left.dll") + "\" operation leave\n"));
    EXPECT_TRUE(Has(lines, "DIRECTORY \"" + Dest("Sub") + "\" operation create\n"));
    EXPECT_FALSE(Has(lines, "execute"));
    EXPECT_EQ(engine->filesDone, 2);  // "leave" is not counted
}

// In a folder the run made nothing stood before; once it stands, its files are looked at again.
TEST_F(FileInstallerTest, FilesInFoldersTheRunMadeAreNewAndInStandingFoldersFound) {
    YXmlNode* sub = Dir(component, "Sub");
    File(*sub, "a.dll", "AAAA");
    Run();
    EXPECT_TRUE(stage->MadeFolder(Y(Dest("Sub"))));
    // The destination already stood, made by SetUp, so the run must not claim it as its own.
    EXPECT_FALSE(stage->MadeFolder(Y(destination.string())));
    Commit();
    EXPECT_EQ(ReadFile(Dest("Sub/a.dll")), "AAAA");
    EXPECT_TRUE(Has(Lines(), "    File exists=0 rewritable=1 mergepresets=0\n"));
    // component and data are unchanged, so the same package is installed over its own result.
    // Run() replaces the stage, so the folder question below is answered by the second run alone.
    // The file now has the item's time and its 4 bytes, and is skipped.
    Run();
    EXPECT_FALSE(stage->MadeFolder(Y(Dest("Sub"))));
    EXPECT_TRUE(Has(Lines(), "    File " + Dest("Sub/a.dll") + " has identical timestamp"));
    // Rolling back the second run must not undo the first, which is already committed.
    stage->Rollback();
    EXPECT_EQ(ReadFile(Dest("Sub/a.dll")), "AAAA");
}

// A malformed item and an escaping name must both stop the run by exception, and the second must
// do so before anything is staged.
TEST_F(FileInstallerTest, MissingNameOrOpAndEscapingNamesThrow) {
    component.AddChild("file");
    EXPECT_THROW(Run(), YException);
    // Removes the nameless item, so that the next exception can only come from the escaping name.
    component.DeleteChildList(false);
    File(component, "../outside.dll", "X");
    try {
        Run();
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 2);
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "outside.dll"));
    // Run() creates the stage before it calls the installer, so the stage can still be inspected
    // after the throw and belongs to the failed run.
    EXPECT_TRUE(stage->Parts().empty());
}

// Uninstalling, what stands in a folder is read from its listing: files and links that stay
// inside go, missing items are passed over, and nothing outside is touched.
TEST_F(FileInstallerTest, UninstallFindsWhatStandsInEachFolder) {
    WriteFile(destination / "Sub" / "a.txt", "a");
    WriteFile(destination / "In" / "x.txt", "x");
    // This link leads to another folder, yet still inside the destination, so it may be deleted.
    // Only the link goes: In/x.txt must keep its content.
    fs::create_symlink(destination / "In" / "x.txt", destination / "Sub" / "b.txt");
    YXmlNode* sub = Dir(component, "Sub");
    // c.txt is never put on disk, nor is d.txt below, so both are items with nothing to delete and
    // add nothing to the deletions counted later.
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) File(*sub, name, "new");
    File(component, "d.txt", "new");
    Run(true);
    ASSERT_EQ(stage->Deletions().size(), 3u);  // a.txt, b.txt and the emptied folder
    Commit();
    EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "Sub")));
    EXPECT_EQ(ReadFile(destination / "In" / "x.txt"), "x");
    EXPECT_TRUE(stage->UndeletedFiles().empty());
}

// A link below the destination may not lead a write, a merge or a deletion out of it.
TEST_F(FileInstallerTest, LinksLeadingOutOfTheDestinationAreRefused) {
    // Each row places one link, runs one item over it and says whether the run must be refused.
    // points is resolved against the temp folder except for "in", which stands for the
    // destination's own In folder.
    struct Case {
        const char* what;
        const char* link;    // below the destination
        const char* points;  // "out", "out/old.txt", "in", "nowhere"
        const char* item;    // the item's name
        const char* op;
        bool uninstall;
        bool refused;
    } cases[] = {
        {"create through a folder link", "Sub", "out", "Sub/a.txt", "create", false, true},
        {"update of a file link", "a.txt", "out/old.txt", "a.txt", "update", false, true},
        {"merge into a presets link", "Echo.presets", "out/old.txt", "Echo.presets", "update", false, true},
        {"delete line through a folder link", "Sub", "out", "Sub/old.txt", "delete", false, true},
        {"uninstall through a folder link", "Sub", "out", "Sub/old.txt", "create", true, true},
        {"uninstall of a file link", "old.txt", "out/old.txt", "old.txt", "create", true, true},
        {"uninstall of a dangling link", "old.txt", "nowhere", "old.txt", "create", true, true},
        {"bundle folder link", "Echo.aaxplugin/Contents", "out", "Echo.aaxplugin", "create", false, true},
        {"dangling link", "a.txt", "nowhere", "a.txt", "create", false, true},
        {"a link that stays inside", "Sub", "in", "Sub/a.txt", "create", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = dir.Path() / "out";
        // The tree is rebuilt for each row. remove_all deletes a link itself and not what it
        // points to, so a link left by the previous row cannot carry the removal out of the
        // destination.
        fs::remove_all(destination);
        fs::remove_all(out);
        fs::create_directories(destination / "In");
        WriteFile(out / "old.txt", "outside");
        const fs::path link = destination / c.link;
        // Needed for the bundle row, where the link is Echo.aaxplugin/Contents and Echo.aaxplugin
        // must exist as a real folder first.
        fs::create_directories(link.parent_path());
        const std::string points = c.points;
        if (points == "in") fs::create_directory_symlink(destination / "In", link);
        else if (points == "out") fs::create_directory_symlink(out, link);
        else fs::create_symlink(points == "nowhere" ? dir.Path() / "nowhere" : dir.Path() / points, link);
        component.DeleteChildList(false);
        // Offsets restart at 0 together with the item list, as File() takes filestart from the
        // current size of data.
        data.clear();
        File(component, c.item, "new", c.op);
        NewEngine();
        bool threw = false;
        try {
            Run(c.uninstall);
            // The commit lies inside the try as well, so a refusal counts whether it comes while
            // staging or while the staged work is carried out.
            Commit();
        } catch (const YException& e) {
            threw = true;
            EXPECT_TRUE(Has(S(e.Message()), "leads out of its destination folder")) << S(e.Message());
        }
        EXPECT_EQ(threw, c.refused);
        EXPECT_EQ(ReadFile(out / "old.txt"), "outside");
        EXPECT_FALSE(fs::exists(out / "a.txt"));
        // An AAX item is written to Contents/x64 inside its bundle. With Contents linked to the
        // outside folder, a followed link would show up as an x64 folder there.
        EXPECT_FALSE(fs::exists(out / "x64"));
        // Sub points to In, so the item Sub/a.txt must arrive as In/a.txt.
        if (!c.refused) {
            EXPECT_EQ(ReadFile(destination / "In/a.txt"), "new");
        }
    }
}

// The name comes from the last part of the package path, after the final backslash:
// C:\Packages\Bundle.bin gives Bundle.bin.
TEST_F(FileInstallerTest, NamelessItemTakesTheElementsPathName) {
    Set(component, "path", "C:\\Packages\\Bundle.bin");
    File(component, "", "Z");
    Run();
    Commit();
    EXPECT_EQ(ReadFile(Dest("Bundle.bin")), "Z");
}

// Sub and Sub2 vanish and their files land directly in the destination, but a folder named Sub
// inside X.vst3 is kept, because flattening is suspended for the whole bundle.
TEST_F(FileInstallerTest, IgnoreSubDirsFlattensPlainFoldersAndKeepsBundles) {
    YXmlNode* sub = Dir(component, "Sub");
    File(*sub, "one.dll", "1");
    YXmlNode* bundle = Dir(component, "X.vst3");
    YXmlNode* inner = Dir(*bundle, "Sub");
    File(*inner, "two.dll", "2");
    // Placed after the bundle to show that flattening resumes once the walk has left it.
    YXmlNode* after = Dir(component, "Sub2");
    File(*after, "three.dll", "3");
    options.ignoreSubDirs = 1;
    Run();
    Commit();
    EXPECT_EQ(ReadFile(Dest("one.dll")), "1");
    EXPECT_FALSE(fs::exists(Dest("Sub")));
    EXPECT_EQ(ReadFile(Dest("X.vst3/Sub/two.dll")), "2");
    EXPECT_EQ(ReadFile(Dest("three.dll")), "3");
    EXPECT_FALSE(fs::exists(Dest("Sub2")));
    // The options object is passed to the installer, so the suspension inside the bundle must not
    // remain in it for a later destination.
    EXPECT_EQ(options.ignoreSubDirs, 1);
}

// Sources and targets are parallel lists paired by index. "dll" is the second source, so it takes
// the second target: A.DLL becomes A.vst3, which also shows that case is ignored. B.txt matches no
// source and keeps its name.
TEST_F(FileInstallerTest, ExtensionMappingRenamesFilesAndFolders) {
    File(component, "A.DLL", "a");
    Dir(component, "Pack.dll");
    File(component, "B.txt", "b");
    options.extensionSources.Append_String(Y("exe"));
    options.extensionTargets.Append_String(Y("bin"));
    options.extensionSources.Append_String(Y("dll"));
    options.extensionTargets.Append_String(Y("vst3"));
    Run();
    Commit();
    EXPECT_EQ(ReadFile(Dest("A.vst3")), "a");
    EXPECT_TRUE(fs::is_directory(Dest("Pack.vst3")));
    EXPECT_EQ(ReadFile(Dest("B.txt")), "b");
}

// Detection over the target's part below the destination; a name above it enables nothing.
TEST_F(FileInstallerTest, ItemDetectionWithPostfixAndAliases) {
    // A row enables one item and offers one file. The text sought is the enabled name plus the
    // postfix, so Echo with Presets finds EchoPresets.xml but not Echo.xml. expect tells whether
    // the file gets staged.
    struct Case {
        const char* enabled;
        const char* postfix;
        bool noMB;
        const char* file;
        bool expect;
    } cases[] = {
        {"WidgetMB", "", true, "Widget.dll", true},    // "MB" dropped
        {"WidgetMB", "", false, "Widget.dll", false},  // sought as it is
        {"WidgetMB", "", false, "WidgetMB.dll", true},
        {"Widgetmb", "", true, "Widget.dll", false},   // lower-case "mb" stays
        {"yBalvenlx", "", true, "YBalven.dll", true},  // alias, any case
        {"YCordisZ", "", true, "YCordis.dll", true},
        {"Echo", "Presets", false, "EchoPresets.xml", true},
        {"Echo", "Presets", false, "Echo.xml", false},
        {"Echo", "", false, "Delay.dll", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.enabled) + " " + c.file);
        component.DeleteChildList(false);
        data.clear();
        // A fresh engine also drops the item enabled by the previous row; otherwise the names
        // would add up.
        NewEngine();
        engine->enabledItems.Append_String(Y(c.enabled));
        options.detectItems = 1;
        options.detectPostfix = Y(c.postfix);
        options.noMBPostfix = c.noMB;
        File(component, c.file, "x");
        Run();
        EXPECT_EQ(stage->Parts().size() == 1, c.expect);
        Commit();
        // Widget.dll appears in several rows. Left in place with the same time and size, it could
        // be skipped as current, and a row expecting no part would pass without testing detection.
        fs::remove(Dest(c.file));
    }
}

TEST_F(FileInstallerTest, DetectionIgnoresNamesAboveTheDestination) {
    // The enabled name is deliberately part of the path leading to the destination, where it must
    // not count as a match.
    const fs::path echoFolder = dir.Path() / "Echo" / "dest";
    fs::create_directories(echoFolder);
    engine->enabledItems.Append_String(Y("Echo"));
    options.detectItems = 1;
    File(component, "Delay.dll", "d");
    YXmlNode* bundle = Dir(component, "Echo.vst3");
    File(*bundle, "inner.dll", "e");
    Run(false, echoFolder);
    Commit();
    EXPECT_FALSE(fs::exists(echoFolder / "Delay.dll"));                // "Echo" only above the destination
    EXPECT_EQ(ReadFile(echoFolder / "Echo.vst3" / "inner.dll"), "e");  // inside a detected folder
    EXPECT_TRUE(Has(Lines(), "    Omitting file " + (echoFolder / "Delay.dll").string() + " because disabled"));
    // The omitted file counts as done too: two files of one byte each, although only one was
    // written.
    EXPECT_EQ(engine->filesDone, 2);
    EXPECT_EQ(engine->doneBytes, 2);
}

// The protection is set on the folder element and reaches the files below it. It does not hinder
// the first run, which installs l.dll despite rewritable being 0; it matters when the second run
// uninstalls.
TEST_F(FileInstallerTest, UninstallAttributesProtectWholeSubtrees) {
    YXmlNode* kept = Dir(component, "Kept");
    SetInt(*kept, "uninstall", 0);
    File(*kept, "k.dll", "k");
    YXmlNode* locked = Dir(component, "Locked");
    SetInt(*locked, "rewritable", 0);
    File(*locked, "l.dll", "l");
    YXmlNode* gone = Dir(component, "Gone");
    File(*gone, "g.dll", "g");
    YXmlNode* plain = File(component, "p.dll", "p");
    SetInt(*plain, "rewritable", 0);  // no effect on a file element
    Run();
    Commit();
    NewEngine();
    Run(true);
    Commit();
    EXPECT_TRUE(fs::exists(Dest("Kept/k.dll")));
    EXPECT_TRUE(fs::exists(Dest("Locked/l.dll")));
    EXPECT_FALSE(fs::exists(Dest("Gone")));
    EXPECT_FALSE(fs::exists(Dest("p.dll")));
    const std::string lines = Lines();
    // The kept file is not even attempted, rather than attempted and spared.
    EXPECT_FALSE(Has(lines, "Trying to delete " + Dest("Kept/k.dll")));
    EXPECT_TRUE(Has(lines, "    Deleting directory " + Dest("Gone")));
}

TEST_F(FileInstallerTest, UninstallKeepsAFolderThatStillHoldsAFile) {
    YXmlNode* sub = Dir(component, "Sub");
    File(*sub, "a.dll", "a");
    Run();
    Commit();
    // Added after the installation and named by no item, so the uninstall removes a.dll but has to
    // leave this file and therefore its folder.
    WriteFile(Dest("Sub/user.txt"), "mine");
    NewEngine();
    Run(true);
    Commit();
    EXPECT_FALSE(fs::exists(Dest("Sub/a.dll")));
    EXPECT_EQ(ReadFile(Dest("Sub/user.txt")), "mine");
}

// The legacy relocation runs only for the maker's folder below the user's application data.
class LegacyPresetsTest : public FileInstallerTest {
protected:
    void SetUp() override {
        FileInstallerTest::SetUp();
        // This folder comes from the system lookup and not from the test's temp folder, so it does
        // not disappear with dir and TearDown has to clean it by name.
        maker = fs::path(S(GetSystemFolder(kSystemFolderUserData)));
        parent = maker.parent_path();
        // True only if the folder was missing and has been created here; TearDown removes the
        // whole folder in that case alone.
        madeMaker = fs::create_directories(maker);
    }
    void TearDown() override {
        // A test that puts other names into parent or maker must add them to these two lists, or
        // they stay behind for later tests. Missing names do no harm, and links are removed
        // without touching their targets.
        for (const char* name : {"YEchopresets.xml", "yEcho.presets.active", "Echopresets.xml", "StepSequencepresets.xml",
                                 "YTexturedStyles", "Corvanta IR", "YDelaypresets.xml"})
            fs::remove_all(parent / name);
        for (const char* name : {"YEchopresets.xml", "yEcho.presets.active", "YStepSequencepresets.xml", "YTexturedStyles",
                                 "YDelaypresets.xml", "a.txt", "b.txt"})
            fs::remove_all(maker / name);
        if (madeMaker) fs::remove_all(maker);  // other tests of the root may rely on the folder
        FileInstallerTest::TearDown();
    }
    fs::path maker, parent;
    bool madeMaker = false;
};

// Files beginning with the brand letter in either case move under their own names, while
// Echopresets.xml lacks it and stays. StepSequencepresets.xml is the exception: it lacks the
// letter, yet moves and gains it on the way. Folders move with their whole content.
TEST_F(LegacyPresetsTest, MovesBrandPresetsStepSequencerAndFolders) {
    WriteFile(parent / "YEchopresets.xml", "echo");
    WriteFile(parent / "yEcho.presets.active", "active");
    WriteFile(parent / "Echopresets.xml", "stays");
    WriteFile(parent / "StepSequencepresets.xml", "steps");
    WriteFile(parent / "YTexturedStyles" / "a" / "s.png", "png");
    WriteFile(parent / "YDelaypresets.xml", "old");
    WriteFile(maker / "YDelaypresets.xml", "installed");  // the target exists: nothing moves
    File(component, "a.txt", "a");
    File(component, "b.txt", "b");
    Run(false, maker);
    Commit();
    EXPECT_EQ(ReadFile(maker / "YEchopresets.xml"), "echo");
    EXPECT_EQ(ReadFile(maker / "yEcho.presets.active"), "active");
    EXPECT_EQ(ReadFile(maker / "YStepSequencepresets.xml"), "steps");
    EXPECT_EQ(ReadFile(maker / "YTexturedStyles" / "a" / "s.png"), "png");
    EXPECT_FALSE(fs::exists(parent / "YTexturedStyles"));
    EXPECT_FALSE(fs::exists(parent / "YEchopresets.xml"));
    EXPECT_TRUE(fs::exists(parent / "Echopresets.xml"));
    EXPECT_EQ(ReadFile(maker / "YDelaypresets.xml"), "installed");
    EXPECT_EQ(ReadFile(parent / "YDelaypresets.xml"), "old");
}

// Both links carry names that would be relocated if they were real. They must stay in parent, and
// what they point to must be neither moved nor copied.
TEST_F(LegacyPresetsTest, LinksAreNeitherMovedNorFollowed) {
    const fs::path out = dir.Path() / "out";
    WriteFile(out / "YEchopresets.xml", "outside");
    WriteFile(out / "styles" / "s.png", "png");
    fs::create_symlink(out / "YEchopresets.xml", parent / "YEchopresets.xml");
    fs::create_directory_symlink(out / "styles", parent / "YTexturedStyles");
    File(component, "a.txt", "a");
    Run(false, maker);
    Commit();
    // symlink_status examines the entry itself, so a moved link would be noticed even if its
    // target no longer existed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(maker / "YEchopresets.xml")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(maker / "YTexturedStyles")));
    EXPECT_TRUE(fs::is_symlink(parent / "YEchopresets.xml"));
    EXPECT_EQ(ReadFile(out / "styles" / "s.png"), "png");
    EXPECT_EQ(ReadFile(out / "YEchopresets.xml"), "outside");
}

TEST_F(LegacyPresetsTest, OtherDestinationsNeverTouchTheApplicationDataFolder) {
    WriteFile(parent / "YEchopresets.xml", "echo");
    File(component, "a.txt", "a");
    Run();
    EXPECT_TRUE(fs::exists(parent / "YEchopresets.xml"));
    Run(true, maker);  // uninstalling over the maker's folder moves them too
    // Checked without a commit: the relocation takes place during the run itself and is not part
    // of the staged work.
    EXPECT_EQ(ReadFile(maker / "YEchopresets.xml"), "echo");
}

}  // namespace
}  // namespace fileinstalltest
