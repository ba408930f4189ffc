// The preset randomizer on trees built in memory (an unbound manager reads no file): folder
// choice, weights, merge counts and switches, shared attributes, the short way below two presets,
// and what the owner's answer does to the result.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "core/random.h"
#include "core/text/utf8_codec.h"
#include "presets/preset_randomizer.h"
#include "tests/presets/preset_doubles.h"

using namespace veltrane;

using presettest::AddFolder;
using presettest::Attr;
using presettest::Text;

namespace {

// The recording owner under the manager in these tests. LoadPreset notes what it was handed before
// it refuses or throws, so a test can still read the data of a load that failed.
class RandomOwner : public PresetOwner {
public:
    bool SupportsCompressedPresets() override { return false; }
    bool GetPresetName(YXmlNode*, YCaptionRef&) override { return false; }
    bool SavePreset(YXmlNode*, int32_t, YControl*, bool, const YString&) override { return false; }
    bool LoadPreset(YXmlNode* preset, YControl*) override {
        loads.push_back(Attr(*preset, "name"));
        marks.push_back(preset->Marks());
        // A copy, so the tests can read the loaded settings after Randomize has returned.
        last.Assign(*preset);
        if (throwOnLoad) throw YException(YString("bad settings"), 0);
        return accept;
    }
    void OnRandomized() override { ++postProcessed; }

    std::vector<std::string> loads;
    std::vector<uint8_t> marks;
    YXmlNode last;
    int32_t postProcessed = 0;
    // The answer LoadPreset gives; throwOnLoad takes precedence over it, because the throw comes
    // before the return.
    bool accept = true;
    bool throwOnLoad = false;
};

// One type serves both events: the fixture connects one instance to SettingsRandomized and another
// to PresetLoaded. The sender kept is that of the latest event.
struct RandomizeCounter : YEventReceiver {
    void On(YEventArgs24& record) {
        ++count;
        sender = record.sender;
    }
    int32_t count = 0;
    void* sender = nullptr;
};

class PresetRandomizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.Setup(&owner, YString(), nullptr, YString());
        manager.presetTree.SetName(YString("Testpresets"));
        manager.SettingsRandomized.Connect(&randomized, &RandomizeCounter::On);
        manager.PresetLoaded.Connect(&loaded, &RandomizeCounter::On);
        // The generator is shared by the whole process, so its state is kept here and put back in
        // TearDown. The fixed start state makes each run draw the same numbers, which keeps the
        // statistical bounds below from failing now and then.
        savedState = GetRandomState();
        SetRandomState(0x1234567);
    }
    void TearDown() override { SetRandomState(savedState); }

    // A folder of n presets "<prefix>0".. ("v" and a "Shape" child's "value" repeat the name), or
    // with bare, presets without attributes or children: merging one of those takes exactly
    // one draw of the shared generator besides the draw that picks it.
    static YXmlNode* Fill(YXmlNode& folder, const char* prefix, int32_t n, bool bare = false) {
        for (int32_t i = 0; i < n; ++i) {
            YXmlNode* preset = folder.AddChild(YString("preset"));
            // Without a "name" the result can't be told apart by the owner, so bare folders suit
            // tests that count draws rather than look at names.
            if (bare) continue;
            YVariant name;
            name.SetText(FromNative(prefix + std::to_string(i)));
            preset->SetAttribute(YHashedName::FromLiteral("name"), name);
            preset->SetAttribute(YHashedName::FromLiteral("v"), name);
            preset->AddChild(YString("Shape"))->SetAttribute(YHashedName::FromLiteral("value"), name);
        }
        return &folder;
    }
    // The draws of the shared generator that Randomize made.
    int32_t Draws(const std::function<void()>& run) {
        // Counts by replay: after the run the generator goes back to the earlier state and is
        // stepped until it meets the later one. A run that draws nothing gives 0. The cap of 1000
        // ends the loop if the later state isn't met, and a result of 1000 then fails the
        // comparison.
        const uint64_t before = GetRandomState();
        run();
        const uint64_t after = GetRandomState();
        SetRandomState(before);
        int32_t draws = 0;
        while (GetRandomState() != after && draws < 1000) {
            NextRandom32();
            ++draws;
        }
        // Leaves the generator where the run left it, so counting doesn't change what the next
        // call draws.
        SetRandomState(after);
        return draws;
    }

    presettest::RecordingServices services;
    RandomOwner owner;
    YPresetManager manager;
    RandomizeCounter randomized, loaded;
    uint64_t savedState = 0;
};

// The rule on its own, without a tree. A plain folder merges at least once and at most 7 times in
// this table, even with nothing remaining; a multi folder gives 0 for nothing remaining and stops
// at 8.
TEST(PresetRandomizerRules, MergeCounts) {
    struct Case {
        // The candidates left once the main preset is drawn: a folder of 7 presets asks with 6.
        int32_t remaining;
        bool multi;
        int32_t count;
    } cases[] = {
        {0, false, 1}, {5, false, 1}, {6, false, 2}, {16, false, 3}, {130, false, 7}, {100000, false, 7},
        {0, true, 0},  {1, true, 1},  {4, true, 3},  {9, true, 4},   {16, true, 8},   {1000, true, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RandomizerMergeCount(c.remaining, c.multi), c.count) << c.remaining << " multi " << c.multi;
}

TEST(PresetRandomizerRules, WeightedPicks) {
    // No fixture here, so the test keeps and restores the shared generator's state itself.
    const uint64_t saved = GetRandomState();
    YXmlNode root(YString("r"));
    const YString weight("Probability");
    // Weights 0 and 100: x runs over 0..99 and the first is taken only at x = 0.
    YXmlNode* zero = AddFolder(root, "a");
    zero->SetAttribute(YHashedName::FromLiteral("Probability"), Text("0"));
    AddFolder(root, "b");  // no attribute: 100
    std::vector<YXmlNode*> folders{zero, root.LastChild()};
    int32_t firsts = 0;
    SetRandomState(42);
    for (int32_t i = 0; i < 20000; ++i) {
        // Looks ahead at the number the pick is about to use: draw it, then rewind so the pick
        // draws the same one. The expected index then follows exactly from r, where a count alone
        // could only bound it.
        const uint64_t state = GetRandomState();
        const uint32_t r = NextRandom32();
        SetRandomState(state);
        const int32_t pick = RandomizerWeightedPick(folders, weight);
        ASSERT_EQ(pick, r % 100 == 0 ? 0 : 1);
        firsts += pick == 0;
    }
    // One x in 100 takes the first folder, so 20000 picks give about 200.
    EXPECT_GT(firsts, 120);
    EXPECT_LT(firsts, 290);

    // 300 against 100: about 3:1.
    YXmlNode heavy(YString("preset")), light(YString("preset"));
    heavy.SetAttribute(YHashedName::FromLiteral("Probability"), Text("300"));
    light.SetAttribute(YHashedName::FromLiteral("Probability"), Text("100"));
    std::vector<YXmlNode*> pair{&heavy, &light};
    int32_t counts[2] = {};
    for (int32_t i = 0; i < 8000; ++i) ++counts[RandomizerWeightedPick(pair, weight)];
    // x runs over 0..399 and the first is taken while x - 300 <= 0, which is 301 values against
    // 99, a ratio of about 3.04. The tolerance covers that extra value and the scatter of 8000
    // picks.
    EXPECT_NEAR(static_cast<double>(counts[0]) / counts[1], 3.0, 0.35);

    // Weights near the int32 limit: summed in 64 bits, so the second is drawn too (an int32 sum
    // wrapped to a smaller total and always gave the first).
    YXmlNode big[3];
    std::vector<YXmlNode*> bigs;
    for (YXmlNode& node : big) {
        node.SetAttribute(YHashedName::FromLiteral("Probability"), Text("2147483647"));
        bigs.push_back(&node);
    }
    int32_t seen[3] = {};
    // The three weights add up to 6442450941, more than 2^32, so the remainder leaves a 32-bit
    // draw as it is. Draws up to 2147483647 go to the first, which is half the range, so each of
    // the first two expects about 200 of the 400.
    for (int32_t i = 0; i < 400; ++i) ++seen[RandomizerWeightedPick(bigs, weight)];
    EXPECT_GT(seen[0], 100);
    EXPECT_GT(seen[1], 100);
    EXPECT_EQ(seen[2], 0) << "a draw below 2^32 never reaches the third";
    // Nothing positive to draw from: x is the total and the walk ends where it reaches 0.
    heavy.SetAttribute(YHashedName::FromLiteral("Probability"), Text("0"));
    light.SetAttribute(YHashedName::FromLiteral("Probability"), Text("0"));
    EXPECT_EQ(RandomizerWeightedPick(pair, weight), 0);
    // An empty list gives -1, which is no index, so a caller has to test for it before using the
    // result.
    EXPECT_EQ(RandomizerWeightedPick({}, weight), -1);
    SetRandomState(saved);
}

TEST_F(PresetRandomizerTest, WithoutFoldersDrawsFromEveryPresetAndMerges) {
    Fill(manager.presetTree, "top", 3);
    Fill(*AddFolder(manager.presetTree, "Sub"), "sub", 4);
    std::map<std::string, int32_t> drawn;
    for (int32_t i = 0; i < 700; ++i) {
        // The result is the number of candidates, 3 at the top plus 4 in "Sub", and not the index
        // of the preset drawn.
        ASSERT_EQ(manager.Randomize(), 7);
        ++drawn[owner.loads.back()];
    }
    EXPECT_EQ(drawn.size(), 7u) << "presets in sub-folders are candidates too";
    // 700 calls over 7 presets make about 100 for each name; 50 leaves wide room for chance.
    for (const auto& [name, count] : drawn) EXPECT_GT(count, 50) << name;
    EXPECT_EQ(loaded.count, 700);
    EXPECT_EQ(randomized.count, 700);
    EXPECT_EQ(randomized.sender, &manager);
    EXPECT_EQ(owner.postProcessed, 700);
    EXPECT_EQ(owner.marks.back() & 3, 3) << "preset data, loaded at random";
    EXPECT_EQ(owner.last.Marks() & 2, 0) << "the random mark is cleared after the load";
}

// The number of merges can't be read from the result, so it is derived from the draws used. A
// plain folder of 7 presets has 6 remaining and so 2 merges: 1 coin + 1 main draw + 2 x 2 = 6
// draws.
TEST_F(PresetRandomizerTest, MergeCountsFollowTheFolderKind) {
    struct Case {
        const char* folder;
        int32_t presets;
        const char* merge;       // "Merge" on the folder, or null
        const char* iterations;  // "Iterations", or null
        // What Randomize returns: the preset count for a plain folder, its square for a multi
        // folder, so 5 presets give 25.
        int32_t result;
        int32_t merges;
    } cases[] = {
        {"Randomizer", 6, nullptr, nullptr, 6, 1},
        {"Randomizer", 7, nullptr, nullptr, 7, 2},
        {"Randomizer", 17, nullptr, nullptr, 17, 3},
        {"Randomizer", 131, nullptr, nullptr, 131, 7},
        {"Randomizer Multi", 2, nullptr, nullptr, 4, 1},
        {"Randomizer Multi", 5, nullptr, nullptr, 25, 3},
        {"Randomizer Multi", 10, nullptr, nullptr, 100, 4},
        {"Randomizer Multi", 20, nullptr, nullptr, 400, 8},
        {"Randomizer", 5, nullptr, "20", 5, 4},  // the list runs out after four
        {"Randomizer", 5, nullptr, "0", 5, 0},
        {"Randomizer", 5, nullptr, "-3", 5, 0},
        {"Randomizer", 9, "0", "5", 9, 0},
    };
    for (const Case& c : cases) {
        // Starts each case from an empty tree, since a randomizer folder left from the case before
        // would take part in the choice.
        manager.presetTree.RemoveAllSubItems();
        // Bare presets are needed here: attributes or children to merge would cost further draws
        // and break the two draws per merge.
        YXmlNode* folder = Fill(*AddFolder(manager.presetTree, c.folder), "p", c.presets, true);
        if (c.merge != nullptr) folder->SetAttribute(YHashedName::FromLiteral("Merge"), Text(c.merge));
        if (c.iterations != nullptr) folder->SetAttribute(YHashedName::FromLiteral("Iterations"), Text(c.iterations));
        // A plain folder costs one coin before the main draw; a multi folder standing alone costs
        // none.
        const int32_t coin = std::string(c.folder) == "Randomizer" ? 1 : 0;
        int32_t result = -1;
        // The coin, the main draw, then two draws per merge (pick, the value's coin).
        EXPECT_EQ(Draws([&] { result = manager.Randomize(); }), coin + 1 + 2 * c.merges) << c.folder << " " << c.presets;
        EXPECT_EQ(result, c.result) << c.folder << " " << c.presets;
    }
}

TEST_F(PresetRandomizerTest, WithoutMergeTheDrawnPresetComesWithSharedAttributesAndTheEditMark) {
    YXmlNode* folder = Fill(*AddFolder(manager.presetTree, "Randomizer"), "p", 4);
    // Turns merging off, so the loaded data comes from one preset and can be compared with its
    // name below.
    folder->SetAttribute(YHashedName::FromLiteral("Merge"), Text("0"));
    folder->SetAttribute(YHashedName::FromLiteral("SharedAttribute0"), Text("zero"));
    folder->SetAttribute(YHashedName::FromLiteral("SharedAttribute2"), Text("two"));
    // Filled in beforehand so that the checks for empty name and path below prove Randomize
    // cleared them.
    manager.currentPreset->name = YString("Old");
    manager.currentPreset->path = YString("Pads~Old");
    EXPECT_EQ(manager.Randomize(), 4);
    ASSERT_EQ(owner.loads.size(), 1u);
    const YXmlNode& result = owner.last;

    const std::string name = Attr(result, "name");
    // Fill writes the same text to "name", "v" and the child's "value", so a value merged in from
    // another preset would show up as a mismatch.
    EXPECT_EQ(Attr(result, "v"), name);
    YXmlNode* shape = result.FindSubItem(YString("Shape"));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(Attr(*shape, "value"), name) << "nothing merged into it";
    EXPECT_EQ(Attr(result, "SharedAttribute0"), "zero");
    EXPECT_EQ(result.Attributes().Find(YHashedName::FromLiteral("SharedAttribute2")), nullptr)
        << "the numbers stop at the first one missing on the folder and its parent";
    // The edit mark sits on an "ActivePreset" child of the loaded data, not on the preset itself.
    YXmlNode* active = result.FindSubItem(YString("ActivePreset"));
    ASSERT_NE(active, nullptr);
    const YXmlAttribute* edit = active->Attributes().Find(YHashedName::FromLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->value.ToInt(), 1);
    EXPECT_TRUE(manager.currentPreset->name.IsEmpty());
    EXPECT_TRUE(manager.currentPreset->path.IsEmpty());
    EXPECT_EQ(services.buttonUpdates, 1);
}

TEST_F(PresetRandomizerTest, SubFolderChoiceAndPostProcessing) {
    YXmlNode* folder = AddFolder(manager.presetTree, "Randomizer");
    YXmlNode* quiet = Fill(*AddFolder(*folder, "Quiet"), "q", 3);
    quiet->SetAttribute(YHashedName::FromLiteral("AllowPostProcessing"), Text("0"));
    YXmlNode* never = Fill(*AddFolder(*folder, "Never"), "n", 3);
    never->SetAttribute(YHashedName::FromLiteral("Probability"), Text("0"));
    quiet->SetAttribute(YHashedName::FromLiteral("Probability"), Text("100"));
    // Document order: "Quiet" (100) before "Never" (0): x - 100 <= 0 for every x in 0..99.
    for (int32_t i = 0; i < 20; ++i) {
        // 3 and not 6: once a sub-folder is chosen, its own presets are the candidates and those
        // of its sibling don't count.
        EXPECT_EQ(manager.Randomize(), 3);
        EXPECT_EQ(owner.loads.back()[0], 'q');
    }
    EXPECT_EQ(owner.postProcessed, 0) << "\"AllowPostProcessing\" 0 on the chosen folder";
    // Turning post-processing off silences the owner's OnRandomized but not the SettingsRandomized
    // event.
    EXPECT_EQ(randomized.count, 20);

    // A weight suffix names other attributes.
    manager.randomizerSuffix = YString("Dark");
    never->SetAttribute(YHashedName::FromLiteral("ProbabilityDark"), Text("100"));
    quiet->SetAttribute(YHashedName::FromLiteral("ProbabilityDark"), Text("0"));
    int32_t fromNever = 0;
    for (int32_t i = 0; i < 20; ++i) {
        manager.Randomize();
        fromNever += owner.loads.back()[0] == 'n';
    }
    EXPECT_GE(fromNever, 19);  // "Quiet" only when x = 0
    // "Never" has no "AllowPostProcessing" attribute and a missing one means allowed, so the calls
    // that choose it are post-processed.
    EXPECT_GE(owner.postProcessed, 19);
}

TEST_F(PresetRandomizerTest, BothFoldersShareTheCallsAndMultiAloneTakesThemAll) {
    Fill(*AddFolder(manager.presetTree, "Randomizer"), "s", 3);
    Fill(*AddFolder(manager.presetTree, "Randomizer Multi"), "m", 3);
    int32_t multi = 0;
    // With three presets in both folders the result tells which one was used: 3 for the plain
    // folder, 9 for the multi folder. An even coin gives about 200 of 400.
    for (int32_t i = 0; i < 400; ++i) multi += manager.Randomize() == 9;
    EXPECT_GT(multi, 150);
    EXPECT_LT(multi, 250);
    // The first child is the plain folder, as it was added first; from here on the multi folder
    // stands alone.
    manager.presetTree.RemoveChild(manager.presetTree.FirstChild(), false);
    for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(manager.Randomize(), 9);
}

TEST_F(PresetRandomizerTest, UniformUnlessTheFirstPresetCarriesAWeight) {
    YXmlNode* folder = Fill(*AddFolder(manager.presetTree, "Randomizer Multi"), "p", 2);
    folder->SetAttribute(YHashedName::FromLiteral("Merge"), Text("0"));
    // If this weight counted, "p1" would come up in about nine of ten calls; the first preset
    // decides whether weights are read at all.
    folder->LastChild()->SetAttribute(YHashedName::FromLiteral("Probability"), Text("900"));
    std::map<std::string, int32_t> drawn;
    for (int32_t i = 0; i < 2000; ++i) {
        manager.Randomize();
        ++drawn[owner.loads.back()];
    }
    EXPECT_NEAR(drawn["p1"] / 2000.0, 0.5, 0.06) << "the first preset has no weight: uniform";
    // x runs over 0..399 and "p0" takes 0..300, so its share is 301 / 400, about 0.75.
    folder->FirstChild()->SetAttribute(YHashedName::FromLiteral("Probability"), Text("300"));
    folder->LastChild()->SetAttribute(YHashedName::FromLiteral("Probability"), Text("100"));
    // Otherwise the 2000 uniform draws from above would blur the new share.
    drawn.clear();
    for (int32_t i = 0; i < 2000; ++i) {
        manager.Randomize();
        ++drawn[owner.loads.back()];
    }
    EXPECT_NEAR(drawn["p0"] / 2000.0, 0.75, 0.05);
}

TEST_F(PresetRandomizerTest, BelowTwoPresetsNothingIsLoadedButTheRestHappens) {
    for (int32_t n : {0, 1}) {
        manager.presetTree.RemoveAllSubItems();
        Fill(*AddFolder(manager.presetTree, "Randomizer Multi"), "p", n);
        // Set again in each round, so that clearing it is seen for no preset as well as for one.
        manager.currentPreset->path = YString("p0");
        // The counters run on across both rounds, so the check is on the step of one.
        const int32_t before = randomized.count;
        EXPECT_EQ(manager.Randomize(), n) << "n x n for a multi folder: " << n;
        EXPECT_TRUE(owner.loads.empty());
        EXPECT_TRUE(manager.currentPreset->path.IsEmpty());
        EXPECT_EQ(randomized.count, before + 1);
    }
    EXPECT_EQ(services.buttonUpdates, 2);
    EXPECT_EQ(owner.postProcessed, 2);
    EXPECT_EQ(loaded.count, 2) << "kept: the short way still announces loaded settings";
}

TEST_F(PresetRandomizerTest, TheOwnersRefusalAndFailure) {
    Fill(*AddFolder(manager.presetTree, "Randomizer"), "p", 3);
    owner.accept = false;
    manager.currentPreset->path = YString("p0");
    // A refusal turns the result into 0 although three presets were there to draw from.
    // PresetLoaded stays silent, while SettingsRandomized is still raised and the current path is
    // still cleared.
    EXPECT_EQ(manager.Randomize(), 0);
    EXPECT_EQ(loaded.count, 0);
    EXPECT_EQ(randomized.count, 1);
    EXPECT_TRUE(manager.currentPreset->path.IsEmpty());

    // A failing load is a refusal too, and the failure reaches the caller after the manager's
    // bookkeeping (it used to count as success).
    owner.accept = true;
    owner.throwOnLoad = true;
    manager.currentPreset->path = YString("p1");
    EXPECT_THROW(manager.Randomize(), YException);
    EXPECT_EQ(loaded.count, 0);
    EXPECT_EQ(randomized.count, 2);
    EXPECT_TRUE(manager.currentPreset->path.IsEmpty());
    // One update per call, the refused one and the failed one.
    EXPECT_EQ(services.buttonUpdates, 2);

    // Without an owner nothing can take the settings.
    YPresetManager alone;
    Fill(alone.presetTree, "p", 3);
    EXPECT_EQ(alone.Randomize(), 0);
}

}  // namespace
