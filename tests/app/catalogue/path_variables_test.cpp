/*
 * Tests the table of {name} path variables that the manager's model builds, and the folder checks
 * that decide where it may install. Most cases add "directory" elements to the catalogue
 * definition, call InitPathVariables, then read the two parallel arrays or expand a text through
 * them; the elements have to be there first, because the build reads them. Cases that need another
 * root or home set the environment in a child process, so the folders of the parent stay as they
 * were. The last tests hold LiesInFolder and FolderSet to the same answers and then check install
 * destinations against the model's roots.
 */
#include "app/catalogue/path_variables.h"

#include <cstdlib>
#include <string>

#include "core/base/exception.h"
#include "core/path.h"
#include "core/text/utf8_codec.h"
#include "platform/folders.h"
#include "xml/dom/widget_xml.h"
#include "io/files/system_folders.h"
#include "tests/app/catalogue/catalogue_fixture.h"

using namespace veltrane;

namespace {

class PathVariablesTest : public CatalogueTest {
protected:
    // A null id leaves the attribute out altogether, which the build treats as an error; an empty
    // prefix is still written as an attribute and means that no variable is to be expanded.
    YXmlNode& Directory(const char* id, const char* value, const char* prefix) {
        YXmlNode& directory = *model.definition.AddChild(YString("directory"));
        if (id) widgetxml::SetText(directory, "id", id);
        widgetxml::SetText(directory, "default", value);
        widgetxml::SetText(directory, "defaultprefix", prefix);
        return directory;
    }
    // The attribute is written by InitPathVariables, not by Directory(), and is read here without
    // a null check, so call this only after a build that reached the element.
    static int Available(YXmlNode& directory) { return widgetxml::Find(directory, "Available")->ToInt(); }
    // Compares names exactly and reads the raw table, whereas ExpandPathVariables ignores case and
    // takes the first match. Value("{VSTPLUGINS}") can therefore reach an entry that expansion
    // passes over in favour of "{vstplugins}".
    YString Value(const char* name) {
        for (int32_t i = 0; i < model.pathVariableNames.Count(); ++i) {
            if (model.pathVariableNames[i] == YString(name)) return model.pathVariableValues[i];
        }
        // FAIL() returns void and would not compile in a function with a result, so the failure is
        // recorded and an empty text handed back.
        ADD_FAILURE() << "no variable " << name;
        return YString();
    }
    // The text below is appended as it stands, with no separator put in, so it has to bring its
    // own leading slash.
    static YString Folder(int32_t index, const char* below = "") {
        YString path = GetSystemFolder(index);
        path.Append(below);
        return path;
    }
};

TEST_F(PathVariablesTest, FolderTableInThreeFormsThenTheFixedNames) {
    // Defined before the build to show that the build starts from an empty table: the exact count
    // below leaves no room for this entry.
    model.DefinePathVariable("stale", "/gone");
    model.InitPathVariables();
    // 21 folders in three forms (32, plain, 64) make 63 entries, and "{.exe}", "{vst3}" and
    // "{vst}" make 66. Later tests build on this 66.
    ASSERT_EQ(model.pathVariableNames.Count(), 21 * 3 + 3);
    ASSERT_EQ(model.pathVariableValues.Count(), model.pathVariableNames.Count());
    EXPECT_EQ(model.pathVariableNames[0], YString("{data32}"));
    // Index 62 is the last of the 63 folder entries, so the fixed names start at 63.
    EXPECT_EQ(model.pathVariableNames[62], YString("{temp64}"));
    // The three forms differ only when the folder's path holds " (x86)", which it does not here.
    for (const char* name : {"{programfiles32}", "{programfiles}", "{programfiles64}"})
        EXPECT_EQ(Value(name), Folder(kSystemFolderProgramFiles)) << name;
    EXPECT_EQ(Value("{user}"), Folder(kSystemFolderHome));
    EXPECT_EQ(Value("{download}"), Folder(kSystemFolderDownloads));
    EXPECT_EQ(Value("{.exe}"), YString(".exe"));
    EXPECT_EQ(Value("{vst3}"), Folder(kSystemFolderHome, "/.vst3"));
    EXPECT_EQ(Value("{vst}"), Folder(kSystemFolderHome, "/.vst"));
    // Names are found without regard to ASCII case.
    EXPECT_EQ(model.ExpandPathVariables("{PROGRAMFILES64}/Common Files/VST3{.EXE}"),
              Folder(kSystemFolderProgramFiles, "/Common Files/VST3.exe"));
    EXPECT_EQ(model.ExpandPathVariables("plain/text"), YString("plain/text"));
}

// The folder table is built once per process: a root whose path holds " (x86)" needs a process
// of its own.
TEST(PathVariablesX86Test, The32FormKeepsX86AndTheOthersLoseIt) {
    // The threadsafe style runs the test binary anew for the child. The fast style only forks, and
    // the child would inherit a folder table that an earlier test had already built.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The marker is dropped wherever it occurs and in either case: "/nowhere/Apps (X86)/Root
    // (x86)/programs" becomes "/nowhere/Apps/Root/programs". Expectations that fail in the child
    // do not reach the parent, so the result is gathered in a bool and passed on as the exit code.
    EXPECT_EXIT(
        {
            setenv("VELTRANE_ROOT", "/nowhere/Apps (X86)/Root (x86)", 1);
            ManagerModel model;
            model.InitPathVariables();
            const YString kept("/nowhere/Apps (X86)/Root (x86)/programs");
            const YString lost("/nowhere/Apps/Root/programs");
            const bool ok = model.ExpandPathVariables("{programfiles32}") == kept &&
                            model.ExpandPathVariables("{programfiles}") == lost &&
                            model.ExpandPathVariables("{programfiles64}") == lost;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A folder whose path holds a variable name would be expanded again without end: it gets none.
TEST(PathVariablesBraceTest, AFolderHoldingABraceGetsNoVariable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Every folder lies below the root and so holds its brace, "{vst3}" included, since it is
    // built from the home folder. Only "{.exe}", a fixed text, is left, hence the count of 1 and a
    // result in which the other two names stay as written.
    EXPECT_EXIT(
        {
            setenv("VELTRANE_ROOT", "/nowhere/{user}", 1);
            ManagerModel model;
            model.InitPathVariables();
            const bool ok = model.pathVariableNames.Count() == 1 &&
                            model.ExpandPathVariables("{user}/{vst3}/{.exe}") == YString("{user}/{vst3}/.exe");
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Outside a test root this system has no all-users desktop: it gets no variable, so "{desktop}/x"
// stays as written rather than becoming "/x".
TEST(PathVariablesMissingFolderTest, AFolderTheSystemLacksGetsNoVariable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // One folder fewer takes its three forms with it: 20 * 3 + 3 = 63 entries. HOME is set so that
    // the expected text does not depend on the account running the test.
    EXPECT_EXIT(
        {
            unsetenv("VELTRANE_ROOT");
            setenv("HOME", "/nowhere/home", 1);
            ManagerModel model;
            model.InitPathVariables();
            const bool ok = model.pathVariableNames.Count() == 20 * 3 + 3 &&
                            model.ExpandPathVariables("{desktop}/x") == YString("{desktop}/x") &&
                            model.ExpandPathVariables("{user}") == YString("/nowhere/home");
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The "defaultprefix" names the variable that is expanded in "default". It must already be in the
// table, so "presets" can use "{destination}" only because that element comes before it.
TEST_F(PathVariablesTest, DirectoriesExpandTheirPrefixInDocumentOrder) {
    // The prefix matches although its case differs from that in the value.
    YXmlNode& plugins = Directory("vstplugins", "{PROGRAMFILES64}/Common Files/VST3", "{programfiles64}");
    YXmlNode& destination = Directory("destination", "/elsewhere/Maker", "");
    YXmlNode& mac = Directory("macplugins", "/Library/Audio/Plug-Ins", "");
    // Takes the element out of the build: it is marked unavailable and gets no variable. The other
    // elements carry no such attribute and count as available.
    widgetxml::SetInt(mac, "windows", 0);
    YXmlNode& presets = Directory("presets", "{destination}/Presets", "{destination}");
    // The same name as the first element but for case. It is stored and marked available, yet
    // expansion keeps finding the earlier entry.
    YXmlNode& again = Directory("VSTPLUGINS", "{user}/other", "{user}");
    model.InitPathVariables();

    const YString corvanta = JoinPath(Folder(kSystemFolderProgramFiles), YString("Corvanta"));
    EXPECT_EQ(model.ExpandPathVariables("{vstplugins}"), Folder(kSystemFolderProgramFiles, "/Common Files/VST3"));
    EXPECT_EQ(model.ExpandPathVariables("{destination}"), corvanta);  // whatever "default" says
    EXPECT_EQ(model.ExpandPathVariables("{presets}"), JoinPath(corvanta, YString("Presets")));
    EXPECT_EQ(Value("{VSTPLUGINS}"), Folder(kSystemFolderHome, "/other"));  // a second entry, never used
    // The four are vstplugins, destination, presets and VSTPLUGINS; macplugins adds none.
    EXPECT_EQ(model.pathVariableNames.Count(), 66 + 4);
    for (YXmlNode* available : {&plugins, &destination, &presets, &again}) EXPECT_EQ(Available(*available), 1);
    EXPECT_EQ(Available(mac), 0);
    EXPECT_EQ(model.ExpandPathVariables("{macplugins}"), YString("{macplugins}"));
}

// A refused folder is marked and logged, and the build goes on: "fine" comes after all six refused
// ones and still gets its variable.
TEST_F(PathVariablesTest, AFolderThatIsNotPlainAndAbsoluteIsLeftOut) {
    // The cases fail for different reasons: no leading slash, a ".." component between slashes or
    // backslashes, a brace left over because the prefix is undefined or does not occur, and a
    // value that names its own variable, which would expand without end.
    struct Case {
        const char* id;
        const char* value;
        const char* prefix;
    } cases[] = {
        {"relative", "Plugins/VST", ""},
        {"up", "{user}/../../etc", "{user}"},
        {"unknown", "{nowhere}/x", "{nowhere}"},
        {"prefixmissing", "{user}/x", "{temp}"},  // the prefix does not occur: nothing is expanded
        {"backslashup", "{user}\\..\\x", "{user}"},
        {"self", "/a/{self}", ""},
    };
    for (const Case& c : cases) Directory(c.id, c.value, c.prefix);
    // A "." component is accepted and kept as written; the stored path is not tidied.
    YXmlNode& fine = Directory("fine", "{user}/./Music", "{user}");
    model.InitPathVariables();
    EXPECT_EQ(model.pathVariableNames.Count(), 66 + 1);
    EXPECT_EQ(model.ExpandPathVariables("{fine}"), Folder(kSystemFolderHome, "/./Music"));
    EXPECT_EQ(Available(fine), 1);
    const std::string log = Log();
    for (const Case& c : cases) {
        YXmlNode* node = nullptr;
        for (YXmlNode* child = model.definition.FirstChild(); child; child = child->NextSibling()) {
            YString id;
            if (child->GetAttributeText(id, YHashedName::FromLiteral("id"), YString()) == YString(c.id)) node = child;
        }
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(Available(*node), 0) << c.id;
        // The pattern ends before the reason, so the wording of the reason can change without
        // breaking this test.
        EXPECT_NE(log.find("Path variable \"" + std::string(c.id) + "\" left out: "), std::string::npos) << c.id;
    }
}

// Unlike an unusable folder, which is skipped, a missing attribute throws and stops the build at
// that element.
TEST_F(PathVariablesTest, ADirectoryWithoutARequiredAttributeEndsTheBuild) {
    Directory("first", "{user}/first", "{user}");
    Directory(nullptr, "{user}/second", "{user}");
    Directory("third", "{user}/third", "{user}");
    try {
        model.InitPathVariables();
        FAIL() << "no exception";
    } catch (const YException& error) {
        EXPECT_EQ(error.Message(), YString("Could not find required attribute (id)."));
    }
    // "first" was stored before the exception and is not rolled back, while "third" was never
    // reached.
    EXPECT_EQ(model.pathVariableNames.Count(), 66 + 1);
    EXPECT_EQ(model.ExpandPathVariables("{third}"), YString("{third}"));
}

// Both paths must start with a slash and hold no ".." component, even one that would lead back
// inside. Empty and "." components are skipped, the rest must match whole and with the same case,
// and a folder lies in itself.
TEST(LiesInFolderTest, ComponentByComponent) {
    // For example, "/a//b/./c" reads as a, b, c and the folder "/a/b" as a, b; the folder's
    // components run out while all match, so the answer is true. With "/a/bc" the second component
    // differs, although the text begins alike.
    struct Case {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"/a/b/c", "/a/b", true},
        {"/a/b", "/a/b/", true},
        {"/a//b/./c", "/a/b", true},
        {"\\a\\b\\c", "/a/b", false},
        {"/a/bc", "/a/b", false},
        {"/a", "/a/b", false},
        {"/a/b/../c", "/a/b", false},
        {"a/b", "a", false},
        {"/a/b", "/a/../a", false},
        {"/A/b", "/a", false},
        {"/x", "/", true},
        {"", "/", false},
        {"/a/b/..", "/a", false},
        {"/a/..b", "/a", true},
        {"/a/b..", "/a/b..", true},
        {"/a/./b/", "/a/b/.", true},
        {"/", "/", true},
        {"/a", "/a/.", true},
        {"/a/b/c/..", "/a/b", false},
        {"/ab", "/a", false},
        {"/a/.b", "/a/.", true},
        {"/a", "//a//", true},
        {"/a", "a", false},
        {"/a/b", "/a/b/c", false},
        // As the file system reads a path: a '\\' is part of a name, never a separator.
        {"/a/b\\c", "/a/b", false},
        {"/a/b\\c", "/a", true},
        {"/a\\b/c", "/a\\b", true},
        {"/a/b\\..\\c", "/a", true},
    };
    // The texts are read where they are stored: borrowed bytes, inline units or a heap block,
    // and either kind on either side, the answer is the same.
    auto stored = [](const char* text, int mode) {
        if (mode == 0) return YString(text);
        YString owned(text);
        if (mode == 2) owned.Reserve(200);  // past the inline room
        // Gives the text units of its own; otherwise mode 1 would only repeat the borrowed text of
        // mode 0.
        owned.MakeWritable();
        return owned;
    };
    for (const Case& c : cases) {
        for (int pathMode = 0; pathMode < 3; ++pathMode) {
            for (int folderMode = 0; folderMode < 3; ++folderMode) {
                EXPECT_EQ(LiesInFolder(stored(c.path, pathMode), stored(c.folder, folderMode)), c.inside)
                    << c.path << " in " << c.folder << " (storage " << pathMode << ", " << folderMode << ")";
                // A set of folders read once answers as the walk over both does, also among
                // folders the path does not lie in.
                FolderSet folders;
                folders.Add(stored("/elsewhere", folderMode));
                // Some cases give a folder that can be no root, such as "a" or "/a/../a". Adding
                // it must not make the set hold anything.
                folders.Add(stored(c.folder, folderMode));
                // Shares up to three leading components with the paths in the table but is deeper
                // than each of them, so a partial match must not count.
                folders.Add(stored("/a/b/c/d/e", folderMode));
                EXPECT_EQ(folders.Holds(stored(c.path, pathMode)), c.inside)
                    << c.path << " in the set with " << c.folder << " (storage " << pathMode << ", " << folderMode << ")";
            }
        }
    }
    const YString wide = FromNative("/Dr\xc3\xbcms/Kit");  // a unit past one byte in a stored text
    EXPECT_TRUE(LiesInFolder(JoinPath(wide, YString("a.wav")), wide));
    // The folder's text is a prefix of the path's text, but the component is one letter shorter.
    EXPECT_FALSE(LiesInFolder(wide, FromNative("/Dr\xc3\xbcm")));
    FolderSet wideFolders;
    wideFolders.Add(wide);
    EXPECT_TRUE(wideFolders.Holds(JoinPath(wide, YString("a.wav"))));
    FolderSet shorter;
    shorter.Add(FromNative("/Dr\xc3\xbcm"));
    EXPECT_FALSE(shorter.Holds(wide));
    // A folder a kept path lies in is left out: the home folder's parents are no roots.
    std::u16string home;
    ASSERT_TRUE(FolderSet::PlainForm(YString("/home//user/."), home));
    FolderSet roots;
    // "/home", "/" and "/home/user" all contain the kept path, the last because it equals it, and
    // are dropped. "/home/user/.vst3" and "/opt" remain, so "/etc/passwd" is not held although "/"
    // was offered.
    for (const char* folder : {"/home", "/", "/home/user", "/home/user/.vst3", "/opt"}) roots.Add(YString(folder), &home);
    EXPECT_FALSE(roots.Holds(YString("/home/user/.bashrc")));
    EXPECT_FALSE(roots.Holds(YString("/etc/passwd")));
    EXPECT_TRUE(roots.Holds(YString("/home/user/.vst3/Echo.vst3")));
    EXPECT_TRUE(roots.Holds(YString("/opt/x")));
}

TEST_F(PathVariablesTest, DestinationsMustLieInTheFoldersTheManagerInstallsInto) {
    // Without a source the model has no sample root; with one, it is read at each check.
    EXPECT_THROW(model.CheckInstallDestination("/media/samples/Tonalith/a.wav"), YException);
    YString sampleRoot("/media/elsewhere");
    // The lambda refers to the local variable, so a later assignment to it reaches the next check
    // without setting the source again.
    model.sampleRootSource = [&sampleRoot] { return sampleRoot; };
    EXPECT_THROW(model.CheckInstallDestination("/media/samples/Tonalith/a.wav"), YException);
    sampleRoot = "/media/samples";
    model.rhythmoraFactoryPath = "/media/drums";
    model.vst64PluginsPath = "/opt/vst";
    model.vst3CustomPath = "/opt/vst3";
    // The sample path that was refused twice above is allowed now that the source returns
    // "/media/samples". "/opt/vst30" shows that roots match by component, and the "/../../etc"
    // case that beginning with a root's text is not enough.
    struct Case {
        YString destination;
        bool allowed;
    } cases[] = {
        {Folder(kSystemFolderProgramFiles, "/Corvanta/Presets"), true},
        {Folder(kSystemFolderHome, "/.vst3/Echo.vst3"), true},
        {Folder(kSystemFolderUserData, "/Presets"), true},
        {Folder(kSystemFolderDownloads, "/Corvanta/a.pkgy"), true},
        // The home folder is no destination, nor are the user's own folders in it.
        {Folder(kSystemFolderHome, "/.bashrc"), false},
        {Folder(kSystemFolderHome), false},
        {Folder(kSystemFolderDocuments, "/a.txt"), false},
        {Folder(kSystemFolderTemp), false},
        {JoinPath(model.state.AddonDownloadFolder, YString("pack.rhythmorapack")), true},
        {"/media/samples/Tonalith/a.wav", true},
        {"/media/drums/kit", true},
        {"/opt/vst/Echo.so", true},
        {"/opt/vst3/Echo.vst3", true},
        {"/opt/vst30/Echo.vst3", false},
        {"/etc/passwd", false},
        {Folder(kSystemFolderProgramFiles, "/../../etc"), false},
        {"Corvanta/Presets", false},
        {"", false},
        // A path whose bytes were lost in a stored text (U+0001 for a byte that is not UTF-8)
        // names another folder: never a destination.
        {FromNative("/opt/vst/r_caf\x01/Echo.so"), false},
    };
    for (const Case& c : cases) {
        if (c.allowed) {
            EXPECT_NO_THROW(model.CheckInstallDestination(c.destination)) << ::testing::PrintToString(c.destination);
            continue;
        }
        try {
            model.CheckInstallDestination(c.destination);
            ADD_FAILURE() << "allowed: " << ::testing::PrintToString(c.destination);
        } catch (const YException& error) {
            // The message quotes the destination exactly as given, so the empty one yields two
            // spaces in a row after "Destination".
            YString expected("Destination ");
            expected.Append(c.destination);
            expected.Append(" lies outside the folders the manager installs into.");
            EXPECT_EQ(error.Message(), expected);
        }
    }
    // Nor is a folder the settings give with such a path a root, nor one in the user's
    // configuration folder (what lies there runs at the next login).
    model.vst64PluginsPath = FromNative("/media/r_caf\x01/home/.vst/Corvanta");
    // The destination does lie below the configured folder as text, and it is still refused.
    EXPECT_THROW(model.CheckInstallDestination(FromNative("/media/r_caf\x01/home/.vst/Corvanta/Echo.so")), YException);
    const YString autostart = JoinPath(FromNative(veltrane::platform::ConfigFolder()), YString("autostart"));
    model.rhythmoraFactoryPath = autostart;
    EXPECT_THROW(model.CheckInstallDestination(JoinPath(autostart, YString("kit.desktop"))), YException);
    // The same setting gives a root again once it names an ordinary folder, and the unusable
    // plug-in folder still set above does not stop the other roots from working.
    model.rhythmoraFactoryPath = "/media/drums";
    EXPECT_NO_THROW(model.CheckInstallDestination("/media/drums/kit"));
}

}  // namespace
