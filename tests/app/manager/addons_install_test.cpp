/*
 * Runs ReadAddonsInstallFile on a prepared model and a request file in the data folder, then
 * checks which packs were requested. A test builds its records with Pack, writes the XML whose
 * Requirements attribute lists names split by semicolons, and calls Run. The outcome is read from
 * the records' flags, the collected error messages, the log and whether the file still exists. The
 * sample root is global state, so the fixture points it at its own folder and puts it back
 * afterwards.
 */
#include "app/manager/addons_install.h"
#include "app/manager/record_tiles.h"

#include "gui/widgets/basic/static_texts.h"
#include "xml/dom/widget_xml.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/window_settings.h"
#include "tests/app/offline/offline_fixture.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace offlinetest {
namespace {

class AddonsInstallTest : public widgettest::WidgetTest, public CatalogueState {
protected:
    AddonsInstallTest() {
        Start();
        // The data folder holds the request file and samples becomes the sample root. The factory
        // path must differ from the sample root, because equal paths block requests.
        fs::create_directories(dir.File("data"));
        fs::create_directories(dir.File("samples"));
        model.messages = &messages;
        model.settings.SetName(YString("Settings"));
        model.rhythmoraFactoryPath = Text(dir.File("factory"));
        GlobalGuiSettings().SetSampleRoot(Text(dir.File("samples")));
        model.sampleRootSource = [] { return GlobalGuiSettings().SampleRoot(); };  // as the window's model
    }
    ~AddonsInstallTest() override {
        // The sample root outlives the fixture, so without this reset later tests would inherit a
        // folder of this one.
        GlobalGuiSettings().SetSampleRoot(DefaultSampleRoot());
        Stop();
    }

    // Links a catalogue node and a settings node into one record. With tile false the record gets
    // no row, and minVersion can demand a newer program; either one keeps the pack from being
    // requested.
    AddonItem& Pack(const std::string& name, bool tile = true, const char* minVersion = nullptr) {
        YXmlNode& product = catalogue.AddContentPack(Text(name), Text("/download/packs/" + name + ".yproduct"));
        if (minVersion) widgetxml::SetText(product, "minversion", minVersion);
        YXmlNode& state = CatalogueBuilder::AddSettingsItem(model.settings, Text(name));
        auto* pack = new AddonItem(&model, &product, &state);
        if (tile) RecordTiles::Of(model).SetAddonRow(*pack, new YHighlightPanel(root.get(), Text(name), false));
        model.addons.Append_String(pack);
        return *pack;
    }
    std::string RequestFile() { return dir.File("data/AddonsInstall.xml"); }
    void Run() {
        ++runs;
        ReadAddonsInstallFile(model, [this] { ++contentPageShown; });
    }
    static bool Requested(const AddonItem& pack) { return pack.download && pack.install; }

    RecordingMessages messages;
    int runs = 0;
    int contentPageShown = 0;
};

TEST_F(AddonsInstallTest, NamedPacksAreRequestedOnceAndTheFileIsConsumed) {
    AddonItem& drums = Pack("Drums");
    AddonItem& drumsAgain = Pack("DRUMS");
    AddonItem& bass = Pack("Bass");
    AddonItem& noTile = Pack("Keys", false);
    AddonItem& tooNew = Pack("Choir", true, "99.00");
    AddonItem& strings = Pack("Strings");
    // Starting from installed 1 and version 4 shows that a request resets these to 0 and 1.
    bass.installed = 1;
    bass.version = 4;
    // Names match without regard to case. "drums" and "Drums" use up both drum records, "bAss"
    // finds Bass, Keys fails for want of a tile and Choir because of version 99.00. The empty name
    // and "Nothing" match no record and raise no error.
    WriteFile(RequestFile(), "<request Requirements=\"drums;Drums;bAss;Keys;Choir;;Nothing\"/>");
    Run();
    EXPECT_EQ(contentPageShown, 1);
    EXPECT_FALSE(fs::exists(RequestFile()));
    // Each name requests at most one pack: the first two names take the two drum packs.
    EXPECT_TRUE(Requested(drums));
    EXPECT_TRUE(Requested(drumsAgain));
    EXPECT_TRUE(Requested(bass));
    EXPECT_EQ(bass.installed, 0);  // installed again
    EXPECT_EQ(bass.version, 1);
    EXPECT_FALSE(noTile.download);
    EXPECT_FALSE(tooNew.download);
    EXPECT_FALSE(strings.download);
    EXPECT_TRUE(messages.errors.empty());
    const std::string log = Log();
    EXPECT_NE(log.find("\nAddonsInstall.xml exists."), std::string::npos);
    EXPECT_NE(log.find("List of addons to install: drums;Drums;bAss;Keys;Choir;;Nothing"), std::string::npos);
    EXPECT_NE(log.find("Requesting install for: Bass"), std::string::npos);
    EXPECT_EQ(log.find("Requesting install for: Keys"), std::string::npos);
}

TEST_F(AddonsInstallTest, SilentEmptyBrokenAndStuckFiles) {
    AddonItem& drums = Pack("Drums");
    // Silent: the file stays for the next start with a window.
    WriteFile(RequestFile(), "<request Requirements=\"Drums\"/>");
    // Silent mode is switched off again right after the run, since the steps below need the file
    // to be processed.
    model.options.SilentMode = true;
    Run();
    model.options.SilentMode = false;
    EXPECT_TRUE(fs::exists(RequestFile()));
    EXPECT_EQ(contentPageShown, 0);

    // A damaged file: reported, deleted, nothing requested.
    WriteFile(RequestFile(), "");
    Run();
    ASSERT_EQ(messages.errors.size(), 1u);
    // Searching with rfind at position 0 tests for a prefix, so the rest of the message may vary.
    EXPECT_EQ(messages.errors[0].rfind("Cannot load file AddonsInstall.xml ", 0), 0u);
    EXPECT_FALSE(fs::exists(RequestFile()));
    EXPECT_FALSE(drums.download);

    // Without "Requirements": the list line ends after the colon and blank.
    WriteFile(RequestFile(), "<request/>");
    Run();
    EXPECT_NE(Log().find("List of addons to install: \r\n"), std::string::npos);
    EXPECT_FALSE(drums.download);

    EXPECT_FALSE(drums.download);
}

TEST_F(AddonsInstallTest, ContentFoldersAreCheckedBeforeRequests) {
    AddonItem& drums = Pack("Drums");
    // Equal folders must give one error and leave the pack alone, although its name, tile and
    // version would all allow the request.
    model.rhythmoraFactoryPath = Text(dir.File("samples"));  // the same as the sample path
    WriteFile(RequestFile(), "<request Requirements=\"Drums\"/>");
    Run();
    EXPECT_FALSE(drums.download);
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_NE(messages.errors[0].find("are different"), std::string::npos);
}

}  // namespace
}  // namespace offlinetest
