// The preset manager's operations on real presets files in the test root: stepping, random
// loading, the flat list and paths, shared attributes, replacing, creating and adding, the file
// fallbacks and two managers on one file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/random.h"
#include "gui/window/gpu_settings.h"
#include "io/compression/zlib_stream.h"
#include "io/files/file.h"
#include "presets/preset_file.h"
#include "tests/presets/preset_doubles.h"

using namespace veltrane;

using presettest::AddFolder;
using presettest::AddPreset;
using presettest::Attr;
using veltrane::test::Ascii;

namespace {

// Joins GoogleTest with the shared manager fixture, which supplies the manager, its recording
// owner and the file helpers used in the tests below.
class PresetOperationsTest : public ::testing::Test, public presettest::ManagerFixture {
protected:
    void SetUp() override {
        // GoogleTest does not run the test body after a skip in SetUp, so without the test root no
        // test here writes presets files.
        if (!bound) GTEST_SKIP() << "VELTRANE_ROOT is not set";
    }
    void WriteFive() {
        YXmlNode tree(YString("x"));
        for (const char* n : {"p0", "p1", "p2", "p3", "p4"}) AddPreset(tree, n);
        WriteFile(tree);
    }
    // Loads first, because CollectPresets walks the tree in memory. The list holds pointers into
    // that tree, so the names are copied out before anything can load it again.
    std::vector<std::string> FlatNames(bool topLevel) {
        manager.LoadPresets();
        std::vector<YXmlNode*> list;
        manager.CollectPresets(manager.presetTree, list, topLevel);
        std::vector<std::string> names;
        for (YXmlNode* p : list) names.push_back(Attr(*p, "name"));
        return names;
    }
    presettest::RecordingServices services;
};

// Sets the global switch for one scope and puts the old value back in the destructor, which also
// runs when a failed ASSERT returns from the test. Despite its name it can switch the features
// off, as with SecretFeaturesOn off(0).
struct SecretFeaturesOn {
    explicit SecretFeaturesOn(int32_t on) : old(GlobalGuiSettings().secretFeatures.exchange(on)) {}
    ~SecretFeaturesOn() { GlobalGuiSettings().secretFeatures = old; }
    int32_t old;
};

TEST_F(PresetOperationsTest, StepsFromNoneTheLastAndTheFirst) {
    WriteFive();
    // The results fit "none" counting as index -1 among five presets: -1 + 1 = 0 gives p0, while
    // -1 - 1 + 5 = 3 gives p3.
    struct Case {
        const char* current;
        int32_t step;
        const char* loaded;
    } cases[] = {
        {"", +1, "p0"},      // none: Next gives the first
        {"", -1, "p3"},      // none: Previous gives the one before the last, as it always did
        {"gone", -1, "p3"},  // a current preset no longer in the file counts as none
        {"p4", +1, "p0"},    // Next after the last wraps
        {"p0", -1, "p4"},    // Previous before the first wraps
        {"p2", +1, "p3"},
    };
    for (const Case& c : cases) {
        // A successful step changes the current preset, so each case sets its own starting point.
        SetCurrent(c.current);
        // Stops the test on failure, since back() on an empty list of loads would be undefined.
        ASSERT_TRUE(manager.StepPreset(nullptr, c.step));
        EXPECT_EQ(owner.loads.back(), c.loaded) << c.current << " " << c.step;
        // Path and name are equal here only because these presets lie at the top level; within a
        // folder the path also holds the folder names.
        EXPECT_EQ(Ascii(manager.currentPreset->path), c.loaded);
        EXPECT_EQ(Ascii(manager.currentPreset->name), c.loaded);
        EXPECT_TRUE(owner.marked.back()) << "the owner sees a presets document";
    }
    // One update for each of the six steps above.
    EXPECT_EQ(services.buttonUpdates, 6);
    EXPECT_EQ(manager.presetTree.Marks() & 1, 1) << "loading keeps the tree's own mark";

    // The owner declining still makes the preset current; no PresetLoaded then.
    int32_t raised = 0;
    // Counts through a pointer, which must be set before the event can be raised.
    struct Counter : YEventReceiver {
        int32_t* n;
        void On(YEventArgs24&) { ++*n; }
    } counter;
    counter.n = &raised;
    manager.PresetLoaded.Connect(&counter, &Counter::On);
    owner.acceptLoad = false;
    ASSERT_TRUE(manager.StepPreset(nullptr, +1));
    // The last case left p3 current, so one step on is p4, and it becomes current although the
    // owner refused the load.
    EXPECT_EQ(Ascii(manager.currentPreset->path), "p4");
    EXPECT_EQ(raised, 0);
    owner.acceptLoad = true;
    owner.throwOnLoad = true;  // a failing owner counts as declining
    // The owner's exception does not reach the caller: the step still returns true, and only the
    // event is held back.
    EXPECT_TRUE(manager.StepPreset(nullptr, +1));
    EXPECT_EQ(raised, 0);
    owner.throwOnLoad = false;
    EXPECT_TRUE(manager.StepPreset(nullptr, +1));
    // Of the three steps since the handler was connected, just the one the owner accepted raises
    // the event.
    EXPECT_EQ(raised, 1);
}

TEST_F(PresetOperationsTest, RandomizerFoldersOnlyWithSecretFeatures) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "top");
    AddPreset(*AddFolder(tree, "Randomizer"), "r1");
    AddPreset(*AddFolder(tree, "Randomizer Multi"), "r2");
    // This Randomizer folder lies below Other. Its preset stays in the list with the features off,
    // so the exclusion goes by name at the top level only.
    AddPreset(*AddFolder(*AddFolder(tree, "Other"), "Randomizer"), "deep");
    WriteFile(tree);
    {
        SecretFeaturesOn off(0);
        EXPECT_EQ(FlatNames(true), (std::vector<std::string>{"top", "deep"}));
        // Even rounds draw at random and odd rounds step, so both ways of choosing a preset must
        // keep to the two allowed ones.
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(i % 2 ? manager.StepPreset(nullptr, 1) : manager.LoadRandomPreset(nullptr));
            EXPECT_TRUE(owner.loads.back() == "top" || owner.loads.back() == "deep") << owner.loads.back();
        }
        // Replacing looks into them all the same.
        SetCurrent("Randomizer~r1");
        EXPECT_TRUE(manager.SaveCurrentPreset(nullptr));
    }
    {
        SecretFeaturesOn on(1);
        // Folders are taken in name order, so "deep" under Other comes before the two Randomizer
        // folders, though it was added last.
        EXPECT_EQ(FlatNames(true), (std::vector<std::string>{"top", "deep", "r1", "r2"}));
        SetCurrent("Randomizer Multi~r2");
        EXPECT_TRUE(manager.SaveCurrentPreset(nullptr));
    }
}

TEST_F(PresetOperationsTest, FlatOrderPathsAndIndices) {
    YXmlNode tree(YString("x"));
    YXmlNode* b = AddFolder(tree, "b");
    AddPreset(*b, "in b");
    AddPreset(tree, "root");
    YXmlNode* a = AddFolder(tree, "A");
    AddPreset(*a, "in A");
    YXmlNode* pads = AddFolder(tree, "Pads");
    AddPreset(*AddFolder(*pads, "Warm"), "Slow choir");
    AddPreset(tree, nullptr);  // no name: found by its index
    WriteFile(tree);

    EXPECT_EQ(FlatNames(false), (std::vector<std::string>{"root", "<none>", "in A", "in b", "Slow choir"}));
    std::vector<YXmlNode*> list;
    manager.CollectPresets(manager.presetTree, list, true);
    // A path is folder names and a preset name joined by "~", while "~" and a number picks by
    // position in the flat list. With five presets "~3" gives 3 and "~7" nothing. "in A" alone
    // fails because its folder is left out, and the last number does not fit in 32 bits.
    struct Case {
        const char* path;
        int32_t index;
    } cases[] = {{"Pads~Warm~Slow choir", 4},
                 {"A~in A", 2},
                 {"root", 0},
                 {"~3", 3},
                 {"~1", 1},
                 {"~7", -1},
                 {"~-1", -1},
                 {"", -1},
                 {"Pads~Cold~Slow choir", -1},
                 {"in A", -1},
                 {"~99999999999", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(manager.FindPresetIndex(manager.presetTree, list, YString(c.path)), c.index) << c.path;
    // Round trip: the path made for any preset, the nameless one included, must lead back to that
    // preset's own index.
    for (size_t i = 0; i < list.size(); ++i) {
        const YString path = manager.GetPresetPath(*list[i], list);
        EXPECT_EQ(manager.FindPresetIndex(manager.presetTree, list, path), static_cast<int32_t>(i)) << Ascii(path);
    }
    EXPECT_EQ(Ascii(manager.GetPresetPath(*list[4], list)), "Pads~Warm~Slow choir");
    EXPECT_EQ(Ascii(manager.GetPresetPath(*list[1], list)), "~1");
    // With an empty list the nameless preset has no position, so its path carries -1. The table
    // above shows that "~-1" finds nothing.
    EXPECT_EQ(Ascii(manager.GetPresetPath(*list[1], {})), "~-1");
}

TEST_F(PresetOperationsTest, SharedAttributesStopAtTheFirstGapAndThePresetWins) {
    YXmlNode tree(YString("x"));
    YXmlNode* folder = AddFolder(tree, "F");
    // Numbers 0 and 2 are set and 1 is left out, so a reader that counts up from 0 must stop
    // before it reaches folder2.
    folder->SetAttribute(YHashedName::FromLiteral("SharedAttribute0"), presettest::Text("folder0"));
    folder->SetAttribute(YHashedName::FromLiteral("SharedAttribute2"), presettest::Text("folder2"));
    AddPreset(*folder, "a", "settings a");
    AddPreset(*folder, "b", "settings b");
    // Compaction runs before own0 is set on preset b. The attribute therefore sits on the outer
    // element beside the packed value, which is the place where it has to win over the folder's.
    ASSERT_EQ(CompactPresetTree(tree), 2);
    folder->LastChild()->SetAttribute(YHashedName::FromLiteral("SharedAttribute0"), presettest::Text("own0"));
    WriteFile(tree);

    struct Case {
        const char* settings;
        const char* shared0;
    } cases[] = {{"settings a", "folder0"}, {"settings b", "own0"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(manager.StepPreset(nullptr, 1));
        EXPECT_EQ(Attr(owner.last, "v"), c.settings);
        EXPECT_EQ(Attr(owner.last, "SharedAttribute0"), c.shared0);
        EXPECT_EQ(Attr(owner.last, "SharedAttribute2"), "<none>") << "number 1 is missing";
        // The owner gets the unpacked settings, and the mark of the packed form must not travel
        // along with them.
        EXPECT_EQ(Attr(owner.last, "compressed"), "<none>");
    }
    // The randomizer's way in gives the bare settings, without the shared attributes.
    YXmlNode settings;
    manager.GetPresetSettings(*folder->FirstChild(), settings);
    EXPECT_EQ(Attr(settings, "v"), "settings a");
    EXPECT_EQ(Attr(settings, "SharedAttribute0"), "<none>");
}

TEST_F(PresetOperationsTest, OnePresetIsDrawnTenTimes) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "only");
    WriteFile(tree);
    SetCurrent("ONLY");  // compared ignoring case
    int32_t raised = 0;
    struct Counter : YEventReceiver {
        int32_t* n;
        // Counts the event and keeps its sender, which is compared with the manager below.
        void On(YEventArgs24& r) { ++*n, sender = r.sender; }
        void* sender = nullptr;
    } counter;
    counter.n = &raised;
    manager.RandomPresetLoaded.Connect(&counter, &Counter::On);

    SetRandomState(12345);
    uint64_t expected = 12345;
    // Advances the 48-bit generator state ten times by the same multiply-and-add step. An equal
    // state afterwards means that exactly ten numbers were drawn: the only preset is the current
    // one, so each try fails to find another, and after the tenth it is loaded all the same.
    for (int i = 0; i < 10; ++i) expected = (expected * 0x5DEECE66Dull + 11) & ((1ull << 48) - 1);
    ASSERT_TRUE(manager.LoadRandomPreset(nullptr));
    EXPECT_EQ(GetRandomState(), expected);
    EXPECT_EQ(owner.loads, std::vector<std::string>{"only"});
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(counter.sender, &manager);

    // With two, the draw stops at the first that is not the current one.
    AddPreset(tree, "other");
    WriteFile(tree);
    SetCurrent("only");
    ASSERT_TRUE(manager.LoadRandomPreset(nullptr));
    // The two presets differ from the case above in one point: a draw can now succeed, so the
    // current preset must not be loaded again.
    EXPECT_EQ(owner.loads.back(), "other");
}

TEST_F(PresetOperationsTest, FactoryFileThenAllUsersTwinAndTheFirstChangeWritesTheUserFile) {
    YXmlNode factory(YString("x"));
    AddPreset(factory, "factory");
    // The second argument selects the factory file, so at this point no user file exists.
    WriteFile(factory, true);
    ASSERT_FALSE(std::filesystem::exists(UserPath()));
    EXPECT_TRUE(manager.StepPreset(nullptr, 1));
    EXPECT_EQ(owner.loads.back(), "factory");
    EXPECT_FALSE(std::filesystem::exists(UserPath())) << "reading the factory file copies nothing";

    EXPECT_EQ(Ascii(manager.CreatePreset(nullptr, YString("mine"))), "mine");
    YXmlNode onDisk;
    onDisk.LoadFile(YString(UserPath().c_str()));
    // The new user file holds the factory preset as well as the new one. The first change
    // therefore carries over the whole loaded tree, and later reads of the user file do not lose
    // the factory presets.
    ASSERT_EQ(onDisk.ChildCount(), 2);
    EXPECT_EQ(Attr(*onDisk.LastChild(), "name"), "mine");
    EXPECT_EQ(Attr(*onDisk.LastChild(), "compressed"), "1");
    // CreatePreset tells the owner to save without asking the user; AddPreset passes false
    // instead.
    EXPECT_EQ(owner.saveQuiet, std::vector<bool>{true});
    EXPECT_EQ(owner.saveNames, std::vector<std::string>{"mine"});

    // Without user and factory file, the all-users twin.
    std::filesystem::remove(UserPath());
    YString factoryPath;
    manager.GetFactoryFilePath(factoryPath);
    // Both files must be gone, as either of them would be read before the twin.
    std::filesystem::remove(Ascii(factoryPath));
    YXmlNode twin(YString("x"));
    AddPreset(twin, "twin");
    YString twinPath;
    manager.GetUserFilePath(twinPath, true);
    twin.SaveFile(twinPath, false);
    SetCurrent("");
    EXPECT_TRUE(manager.StepPreset(nullptr, 1));
    EXPECT_EQ(owner.loads.back(), "twin");
}

TEST_F(PresetOperationsTest, TwoManagersOnOneFileSeeEachOthersWrites) {
    WriteFive();
    presettest::RecordingOwner otherOwner;
    YPresetManager other;
    // The same set name leads to the same file, but this manager has its own owner, tree and
    // current preset.
    other.Setup(&otherOwner, YString(name.c_str()), nullptr, YString());
    // Makes the second manager load the file before the first one changes it, so that it holds an
    // outdated tree when the write happens.
    ASSERT_TRUE(other.StepPreset(nullptr, -1));
    ASSERT_TRUE(manager.StepPreset(nullptr, 1));

    manager.CreatePreset(nullptr, YString("made in one"));
    other.currentPreset->path = YString("p4");
    // The new preset lies after p4. With the outdated tree of five this step would wrap to p0, so
    // loading "made in one" proves that the file was read again.
    ASSERT_TRUE(other.StepPreset(nullptr, 1));
    EXPECT_EQ(otherOwner.loads.back(), "made in one");

    // Replacing in the other is seen by the first.
    otherOwner.settings = "changed";
    // The step above made "made in one" current in this manager, so that is the preset being
    // replaced. The first manager then reaches it by stepping on from p4.
    ASSERT_TRUE(other.SaveCurrentPreset(nullptr));
    SetCurrent("p4");
    ASSERT_TRUE(manager.StepPreset(nullptr, 1));
    EXPECT_EQ(Attr(owner.last, "v"), "changed");
}

TEST_F(PresetOperationsTest, ReplacingKeepsNameInfoAndFavourite) {
    YXmlNode tree(YString("x"));
    YXmlNode* p = AddPreset(tree, "keep", "old");
    p->SetAttribute(YHashedName::FromLiteral("info"), presettest::Text("about"));
    p->SetAttribute(YHashedName::FromLiteral("Favourite"), presettest::Text("1"));
    p->AddChild(YString("state"));
    // Packs the preset before it is written, so replacing has to deal with a compressed element.
    CompactPresetTree(tree);
    WriteFile(tree);

    SetCurrent("");
    EXPECT_THROW(manager.SaveCurrentPreset(nullptr), YException);
    // Calls a second time because EXPECT_THROW gives no access to the exception, and the text of
    // the message matters too.
    try {
        manager.SaveCurrentPreset(nullptr);
    } catch (const YException& e) {
        EXPECT_EQ(Ascii(e.Message()), "No preset is selected.");
    }
    SetCurrent("keep");
    ASSERT_TRUE(manager.SaveCurrentPreset(nullptr));
    // The owner must be handed an element cleared of the old packed form and its children, or old
    // and new settings would mix.
    EXPECT_FALSE(owner.savedElementHadCompressed);
    EXPECT_EQ(owner.savedElementChildren, 0);
    // Replacing reports a count of 1 to the owner; for a new preset the count is 0, as the next
    // test checks.
    EXPECT_EQ(owner.saveCounts.back(), 1);
    EXPECT_TRUE(owner.saveQuiet.back());

    YXmlNode onDisk;
    onDisk.LoadFile(YString(UserPath().c_str()));
    YXmlNode& stored = *onDisk.FirstChild();
    EXPECT_EQ(Attr(stored, "name"), "keep");
    EXPECT_EQ(Attr(stored, "info"), "about");
    EXPECT_EQ(Attr(stored, "Favourite"), "1");
    EXPECT_EQ(Attr(stored, "compressed"), "1");
    YXmlNode settings;
    manager.GetPresetSettings(stored, settings);
    EXPECT_EQ(Attr(settings, "v"), "new");
    // The state child of the old preset is gone from the packed settings, while info is found both
    // there and on the outer element.
    EXPECT_EQ(settings.ChildCount(), 0);
    EXPECT_EQ(Attr(settings, "info"), "about");
}

TEST_F(PresetOperationsTest, ADeclinedOrFailedNewPresetLeavesNoEmptyElement) {
    WriteFive();
    manager.LoadPresets();  // the first load writes the presets compressed
    // Read after the load, because the load itself rewrites the file and the comparison further
    // down would then fail for that reason alone.
    const std::string before = veltrane::test::ReadFile(UserPath());
    owner.acceptSave = false;
    EXPECT_FALSE(manager.AddPreset(nullptr, YString("asked")));
    EXPECT_EQ(owner.saveQuiet.back(), false);
    EXPECT_EQ(owner.saveNames.back(), "asked");
    EXPECT_EQ(owner.saveCounts.back(), 0);
    // A refusal shows only in AddPreset, which returns false. CreatePreset returns the name even
    // when the owner declined, so its result does not prove that a preset was stored.
    EXPECT_EQ(Ascii(manager.CreatePreset(nullptr, YString("quiet"))), "quiet");
    owner.acceptSave = true;
    owner.throwOnSave = true;
    EXPECT_THROW(manager.CreatePreset(nullptr, YString("boom")), YException);
    // Three attempts have failed, by two refusals and one exception, and each time the element
    // made for the owner was taken out again.
    EXPECT_EQ(manager.presetTree.ChildCount(), 5);
    EXPECT_EQ(veltrane::test::ReadFile(UserPath()), before) << "nothing was written";
    SetCurrent("p4");
    // An element left behind would stand after p4 and be loaded here instead of the wrap to p0.
    ASSERT_TRUE(manager.StepPreset(nullptr, 1));
    EXPECT_EQ(owner.loads.back(), "p0") << "stepping meets no empty preset";

    owner.throwOnSave = false;
    // An empty name is accepted as well, and the count rises now that the owner agrees.
    EXPECT_TRUE(manager.AddPreset(nullptr, YString()));
    EXPECT_EQ(manager.presetTree.ChildCount(), 6);
}

TEST_F(PresetOperationsTest, AnUnreadableFileIsKeptAsideBeforeTheFirstWrite) {
    // Loaded before the file went bad: the tree stays as it was.
    WriteFive();
    manager.LoadPresets();
    const std::string garbage = "<not a presets file";
    veltrane::test::WriteFile(UserPath(), garbage);
    SetCurrent("p0");
    // The file cannot be read any more, so the step runs on the tree in memory, from p0 to p1, and
    // leaves the damaged file as it is.
    ASSERT_TRUE(manager.StepPreset(nullptr, 1));
    EXPECT_EQ(owner.loads.back(), "p1");
    EXPECT_EQ(veltrane::test::ReadFile(UserPath()), garbage);
    // The empty set name drops the tree and the second call binds the manager again, so nothing
    // loaded earlier can hide the damaged file.
    manager.Setup(&owner, YString(), nullptr, YString());
    manager.Setup(&owner, YString(name.c_str()), nullptr, YString());

    YXmlNode factory(YString("x"));
    AddPreset(factory, "factory");
    WriteFile(factory, true);

    // A factory file is present by now, yet it must not stand in for a user file that exists but
    // cannot be read.
    EXPECT_FALSE(manager.StepPreset(nullptr, 1)) << "no fallback for a file that exists";
    EXPECT_EQ(manager.presetTree.ChildCount(), 0);
    EXPECT_EQ(veltrane::test::ReadFile(UserPath()), garbage);

    manager.CreatePreset(nullptr, YString("first"));
    // The first write sets the damaged content aside under a second name before the new file takes
    // its place, so the user's data is not lost.
    EXPECT_EQ(veltrane::test::ReadFile(UserPath() + ".unreadable"), garbage);
    YXmlNode onDisk;
    onDisk.LoadFile(YString(UserPath().c_str()));
    EXPECT_EQ(onDisk.ChildCount(), 1);
    manager.CreatePreset(nullptr, YString("second"));
    // A second write must not set the now readable file aside, since that would overwrite the one
    // copy of the old content.
    EXPECT_EQ(veltrane::test::ReadFile(UserPath() + ".unreadable"), garbage) << "kept once";
    onDisk.LoadFile(YString(UserPath().c_str()));
    EXPECT_EQ(onDisk.ChildCount(), 2);
}

// The user's own file, as the program writes it, past the 64 MiB a document from outside may
// hold (a file of many presets before their first compaction): it is read, compacted and written
// back, never kept aside as unreadable.
TEST_F(PresetOperationsTest, TheUsersLargeFileIsReadBack) {
    YXmlNode tree(YString("x"));
    // Each state is half the limit plus 1024 bytes, so the two together exceed it by 2048. With
    // the 64 MiB named above that is 2 x 33555456 = 67110912 bytes against 67108864.
    const int64_t size = kMaxInflatedDocument / 2 + 1024;
    // One repeated byte packs very well, which is why the file falls below the limit once it is
    // compacted.
    const std::vector<uint8_t> state(static_cast<size_t>(size), 7);
    for (const char* n : {"p0", "p1"})
        AddPreset(tree, n)->AddChild(YString("state"))->SetValueBuffer(state.data(), size, false);
    WriteFile(tree);
    // Checks the premise: with a smaller file the rest of the test would pass without proving
    // anything.
    ASSERT_GT(std::filesystem::file_size(UserPath()), static_cast<uintmax_t>(kMaxInflatedDocument));
    manager.LoadPresets();
    ASSERT_EQ(manager.presetTree.ChildCount(), 2);
    EXPECT_EQ(Attr(*manager.presetTree.LastChild(), "name"), "p1");
    EXPECT_LT(std::filesystem::file_size(UserPath()), static_cast<uintmax_t>(kMaxInflatedDocument));  // compacted
    EXPECT_EQ(Ascii(manager.CreatePreset(nullptr, YString("mine"))), "mine");
    EXPECT_FALSE(std::filesystem::exists(UserPath() + ".unreadable"));
    YXmlNode onDisk;
    onDisk.LoadOwnFile(YString(UserPath().c_str()));
    EXPECT_EQ(onDisk.ChildCount(), 3);
}

TEST_F(PresetOperationsTest, SetupDropsTheTreeOnlyForAnotherSetAndUnboundDoesNothing) {
    WriteFive();
    manager.LoadPresets();
    ASSERT_EQ(manager.presetTree.ChildCount(), 5);
    SetCurrent("p1");
    manager.Setup(&owner, YString(name.c_str()), nullptr, YString());
    EXPECT_EQ(manager.presetTree.ChildCount(), 5);
    std::string upper = name;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    manager.Setup(&owner, YString(upper.c_str()), nullptr, YString());
    EXPECT_EQ(manager.presetTree.ChildCount(), 5) << "names compare ignoring case";
    // An empty name unbinds the manager and drops its tree, but the current preset's path stays.
    manager.Setup(&owner, YString(), nullptr, YString());
    EXPECT_EQ(manager.presetTree.ChildCount(), 0);
    EXPECT_EQ(Ascii(manager.currentPreset->path), "p1");
    EXPECT_FALSE(manager.StepPreset(nullptr, 1));
    EXPECT_FALSE(manager.LoadRandomPreset(nullptr));
    // Returns false although a current path is set: being unbound is checked without the exception
    // that an empty selection raises on a bound manager.
    EXPECT_FALSE(manager.SaveCurrentPreset(nullptr));
    EXPECT_FALSE(manager.AddPreset(nullptr, YString()));
    EXPECT_TRUE(manager.CreatePreset(nullptr, YString("x")).IsEmpty());
    // The calls above must give up before they reach the owner, so it has recorded neither a load
    // nor a save.
    EXPECT_TRUE(owner.loads.empty());
    EXPECT_TRUE(owner.saveNames.empty());
}

}  // namespace
