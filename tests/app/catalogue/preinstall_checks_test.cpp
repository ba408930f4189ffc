/*
 * Runs the model's checks that come before an installation and compares their results, the boxes
 * they raise and the flags they leave on the packs. Each test fills the model through the fixture,
 * calls a check, then reads the recorded boxes and, where it matters, the log. Boxes add up over
 * the calls of one test, so a step that counts them either clears the list first or counts on from
 * the earlier total. Answers to questions are queued before the call that asks them.
 */
#include <filesystem>

#include "tests/app/catalogue/planning_fixture.h"

using namespace veltrane;

namespace {

class PreinstallChecks : public PlanningTest {
protected:
    // Both folders are set and differ, so a test that leaves them alone starts from a state that
    // passes the folder check.
    PreinstallChecks() : sampleRoot(YString::FromLatin1(dir.File("Samples"))) {
        model.rhythmoraFactoryPath = YString::FromLatin1(dir.File("Rhythmora"));
        // The lambda captures this, so a test that assigns sampleRoot later changes what the next
        // check sees without touching the model.
        model.sampleRootSource = [this] { return sampleRoot; };  // read when a check runs
    }

    // Links three parts: the catalogue item, the settings item of the same name and the record
    // that points at both. Records enter model.addons in call order, and the offers for required
    // packs are expected in that order.
    AddonItem& AddPack(const char* name, bool essential) {
        YString url("/download/");
        url.Append(name);
        YXmlNode& item = catalogue.AddContentPack(YString(name), url);
        if (essential) widgetxml::SetInt(item, "essential", 1);
        auto* pack = new AddonItem(&model, &item, &CatalogueBuilder::AddSettingsItem(model.settings, YString(name)));
        model.addons.Append_String(pack);
        return *pack;
    }

    YString sampleRoot;  // what the settings hold now
};

TEST_F(PreinstallChecks, VstFolderIsCreatedOrItsAbsenceReported) {
    model.vst64PluginsPath = YString::FromLatin1(dir.File("plugins/vst/x64"));
    EXPECT_TRUE(model.CheckVstFolder());
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("plugins/vst/x64")));
    // The folder exists by now, and finding it must count as success just as creating it does.
    EXPECT_TRUE(model.CheckVstFolder());

    model.vst64PluginsPath = YString();
    EXPECT_FALSE(model.CheckVstFolder());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(boxes[0].text,
              "Folder for the 64bit VST plugins cannot be empty. Please specify correct folder for the 64bit VST plugins "
              "or disable VST plugins from installation settings. ");
    model.options.SilentMode = true;
    EXPECT_FALSE(model.CheckVstFolder());
    EXPECT_EQ(boxes.size(), 1u) << "no box in a silent run";
    const std::string log = Log();
    // Two calls failed on the empty path, one with a box and one silent, and each has to leave its
    // line. Searching on from first + 1 keeps one line from being counted twice.
    const size_t first = log.find("VST64 bit path is empty!\r\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("VST64 bit path is empty!\r\n", first + 1), std::string::npos);
}

TEST_F(PreinstallChecks, AddonFoldersMustBeSetAndDiffer) {
    // The third row's paths differ in letter case alone, so the two folders must be compared
    // without regard to case. The last row shares a parent folder, which is allowed.
    struct Case {
        const char* factory;
        const char* samples;
        const char* message;  // null: the check passes
    } cases[] = {
        {"", "/s",
         "Please specify the Rhythmora factory path first. Even if you are not using Rhythmora, some of our "
         "plugins still require its resources."},
        {"/r", "",
         "Please specify the Tonalith sample path first. Even if you are not using Tonalith, some of our "
         "plugins still require its resources."},
        {"/Content/Drums", "/content/DRUMS",
         "Please make sure the <cgreen>Tonalith sample path</cgreen> and <cgreen>Rhythmora factory path</cgreen> are "
         "different. Keeping them identical could make things very messy and chaotic."},
        {"/content/drums", "/content/samples", nullptr},
    };
    AddonItem& pack = AddPack("Grooves", false);
    for (const Case& c : cases) {
        model.rhythmoraFactoryPath = YString(c.factory);
        sampleRoot = YString(c.samples);
        // A failing row withdraws the download, so both flags are set again before each row.
        pack.download = pack.install = 1;
        boxes.clear();
        EXPECT_EQ(model.CheckAddonFolders(0), c.message == nullptr) << c.factory << " | " << c.samples;
        if (c.message == nullptr) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(pack.download, 1);
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Error");
        // Twenty characters are enough to tell the rows apart: the first two messages run "Please
        // specify the R" and "Please specify the T", the third "Please make sure the".
        EXPECT_NE(boxes[0].text.find(veltrane::test::Ascii(YString(c.message)).substr(0, 20)), std::string::npos);
        EXPECT_EQ(pack.download, 0) << "the request is withdrawn";
        // Not turned into a download-only pack, which the worker would fetch at once and then
        // start the offline folder job with.
        EXPECT_EQ(pack.install, 1);
        EXPECT_FALSE(pack.NeedsDownload());
        EXPECT_EQ(widgetxml::Find(*pack.settingsNode, "Download")->ToInt(), 0);
    }
    model.options.SilentMode = true;  // the box is shown in silent runs too
    model.rhythmoraFactoryPath = YString();
    boxes.clear();
    // The index -1 names no pack, yet the missing folder is still reported.
    EXPECT_FALSE(model.CheckAddonFolders(-1));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(PreinstallChecks, RequiredPacksAreOfferedOnlyForTheTwoInstruments) {
    AddonItem& first = AddPack("Core Kit", true);
    AddonItem& plain = AddPack("Extra Kit", false);
    AddonItem& installed = AddPack("Old Kit", true);
    installed.installed = 1;
    AddonItem& second = AddPack("Second Kit", true);

    // A name that merely begins with an instrument's name brings no offer, while "rhythmora" in
    // lower case does: the whole name is matched without regard to case.
    model.AskForRequiredPacks("Rhythmora Drums");
    model.AskForRequiredPacks("Delay");
    EXPECT_TRUE(boxes.empty());

    answers = {3, 4};  // Yes for the first pack, No for the second
    model.AskForRequiredPacks("rhythmora");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text,
              "rhythmora plugin requires pack (Core Kit) in order to work properly. Do you want to install it now?");
    EXPECT_EQ(boxes[0].defaultValue, 4) << "No is the default";
    EXPECT_EQ(boxes[1].text,
              "rhythmora plugin requires pack (Second Kit) in order to work properly. Do you want to install it now?");
    EXPECT_EQ(first.download, 1);
    EXPECT_EQ(first.install, 1);
    // The three stay at 0 for different reasons: one pack is not essential, one is already
    // installed and one was declined.
    EXPECT_EQ(plain.download + installed.download + second.download, 0);

    // A requested pack is not offered again; Yes with the sample root missing stops the offers.
    boxes.clear();
    sampleRoot = YString();
    answers = {3};
    model.AskForRequiredPacks("Tonalith");
    // One question and one error make two boxes. The Yes does not become a request, because the
    // folder check fails after it.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find("(Second Kit)"), std::string::npos);
    EXPECT_EQ(boxes[1].title, "Error");
    EXPECT_NE(boxes[1].text.find("Please specify the Tonalith sample path first."), std::string::npos);
    EXPECT_EQ(second.download, 0);
}

TEST_F(PreinstallChecks, AddonFilterShowsPacksByTypeOrByAnAttributeOfAShownFilter) {
    AddonItem& plainType = AddPack("Unfiltered", false);  // type "Tonalith" is not a filter key
    AddonItem& shownType = AddPack("Shown", false);
    widgetxml::SetText(*shownType.productNode, "type", "Drums");
    AddonItem& named = AddPack("Named", false);
    widgetxml::SetText(*named.productNode, "type", "Synths");
    widgetxml::SetInt(*named.productNode, "Effects", 1);
    AddonItem& zero = AddPack("Zero", false);
    widgetxml::SetText(*zero.productNode, "type", "Synths");
    widgetxml::SetInt(*zero.productNode, "Effects", 0);
    model.addonFilters.Insert(YString("Drums"), 1);
    // Value 0 hides a type. "Named" has this hidden type and passes through its "Effects"
    // attribute, whose filter is shown; "Zero" carries the same attribute with value 0, which
    // counts as not having it.
    model.addonFilters.Insert(YString("Synths"), 0);
    model.addonFilters.Insert(YString("Effects"), 1);
    EXPECT_TRUE(model.AddonPassesPluginFilter(plainType));
    EXPECT_TRUE(model.AddonPassesPluginFilter(shownType));
    EXPECT_TRUE(model.AddonPassesPluginFilter(named));
    EXPECT_FALSE(model.AddonPassesPluginFilter(zero));
    // The attribute was written as "Effects", so the lookup ignores letter case.
    EXPECT_TRUE(named.HasPluginAttribute("EFFECTS"));
    EXPECT_FALSE(zero.HasPluginAttribute("Effects"));
    EXPECT_FALSE(zero.HasPluginAttribute("Missing"));
}

}  // namespace
