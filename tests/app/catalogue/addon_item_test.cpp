/*
 * Exercises AddonItem, which combines a product node of the catalogue, an optional settings node
 * holding the stored state, and the model both tests and items share. Tests build the nodes first,
 * construct an item over them, then either call its methods or set its fields directly to reach a
 * state. The download path runs from NeedsDownload through BeginDownload and MarkInstalled to
 * StoreState, which writes the result into the settings node. Other tests cover row texts,
 * catalogue defaults, version comparison and the errors for absent attributes.
 */
#include "app/catalogue/addon_item.h"

#include "core/base/exception.h"
#include "tests/app/catalogue/catalogue_fixture.h"
#include "xml/dom/widget_xml.h"

using namespace veltrane;

namespace {

class AddonItemTest : public CatalogueTest {
protected:
    // The default url matters: tests compare the image and checksum paths derived from it with
    // literal strings.
    YXmlNode& Pack(const char* url = "/packs/Drums.rhythmorapack") {
        return catalogue.AddContentPack("Drums", url, "https://example.invalid/drums");
    }
    // Installed is written as an 8-bit integer and Version through SetInt, the same widths the
    // update test expects to find after StoreState.
    YXmlNode& State(int installed, int version) {
        YXmlNode& item = CatalogueBuilder::AddSettingsItem(model.settings, "Drums");
        widgetxml::SetInt8(item, "Installed", static_cast<int8_t>(installed));
        widgetxml::SetInt(item, "Version", version);
        return item;
    }
};

TEST_F(AddonItemTest, PackWithoutUpdatesNeedsNothingOnceInstalled) {
    AddonItem pack(&model, &Pack(), &State(1, 1));
    EXPECT_EQ(pack.newestVersion, 1);
    EXPECT_FALSE(pack.NeedsDownload());
    pack.BeginDownload();
    // With no update nodes the newest version is the installed 1, so there is no step to take and
    // BeginDownload leaves the item idle.
    EXPECT_EQ(pack.currentUpdate, nullptr);
    EXPECT_EQ(pack.downloading, 0);
}

TEST_F(AddonItemTest, InstalledPackStepsToTheFirstNewerUpdate) {
    YXmlNode& product = Pack();
    YXmlNode& second = CatalogueBuilder::AddUpdate(product, 2, "/packs/Drums_2.rhythmorapack");
    CatalogueBuilder::AddUpdate(product, 3, "/packs/Drums_3.rhythmorapack");
    YXmlNode& state = State(1, 1);
    AddonItem pack(&model, &product, &state);
    EXPECT_EQ(pack.newestVersion, 3);
    EXPECT_EQ(pack.updateNodes.Count(), 2);
    EXPECT_TRUE(pack.NeedsDownload());  // no request needed for an update
    pack.BeginDownload();
    // Updates are taken one at a time: from version 1 with 2 and 3 on offer, the node for 2 is
    // chosen although newestVersion is 3.
    EXPECT_EQ(pack.currentUpdate, &second);
    EXPECT_EQ(pack.downloading, 1);
    EXPECT_EQ(pack.GetServerPath(), YString("/packs/Drums_2.rhythmorapack"));
    EXPECT_EQ(pack.GetSecurityInfoPath(), YString("/packs/Drums_2.rhythmorapack.md5"));
    pack.MarkInstalled();
    // The version moves to that of the update just fetched, not to the newest, so 3 still lies
    // ahead.
    EXPECT_EQ(pack.version, 2);
    pack.StoreState();
    // The kinds are checked as well as the value, because storing must keep the integer widths of
    // the settings.
    EXPECT_EQ(widgetxml::Find(state, "Version")->ToInt(), 2);
    EXPECT_EQ(widgetxml::Find(state, "Version")->GetKind(), YVariant::kInt32);
    EXPECT_EQ(widgetxml::Find(state, "Installed")->GetKind(), YVariant::kInt8);
}

TEST_F(AddonItemTest, StatusTextsFollowTheState) {
    // Each row sets the fields and gives the expected row state. The same flags read differently
    // by installed: downloading with install 1 gives "Downloading update..." without a button when
    // installed is 1, but "Downloading..." with a stop button when it is 0.
    struct Case {
        int install, installed, busy, downloading, download, version;
        const char* status;
        bool shown, button;
        const char* caption;
    } cases[] = {
        {0, 1, 0, 1, 0, 1, "Downloading ...", true, false, ""},
        {0, 0, 0, 0, 0, 1, "Queued", true, true, ""},
        {1, 1, 1, 0, 0, 1, "Installing update...", true, false, ""},
        {1, 1, 0, 1, 0, 1, "Downloading update...", true, false, ""},
        {1, 1, 0, 0, 1, 1, "Update queued", true, false, ""},
        {1, 1, 0, 0, 0, 2, "Installed version 2", true, false, ""},
        {1, 0, 1, 0, 0, 1, "Installing...", true, false, ""},
        {1, 0, 0, 1, 0, 1, "Downloading...", true, true, "Stop download"},
        {1, 0, 0, 0, 1, 1, "Queued", true, true, "Stop download"},
        {1, 0, 0, 0, 0, 1, "", false, true, ""},
    };
    YXmlNode& product = Pack();
    CatalogueBuilder::AddUpdate(product, 2, "/packs/Drums_2.rhythmorapack");
    for (const Case& c : cases) {
        AddonItem pack(&model, &product, nullptr);
        pack.install = static_cast<uint8_t>(c.install);
        pack.installed = static_cast<uint8_t>(c.installed);
        pack.downloading = static_cast<uint8_t>(c.downloading);
        pack.download = static_cast<uint8_t>(c.download);
        pack.version = c.version;
        // Busy is no field of the item: an item counts as being installed when the model points to
        // it.
        model.installingItem = c.busy ? &pack : nullptr;
        const AddonItem::RowState row = pack.GetRowState();
        EXPECT_EQ(row.status, YString(c.status)) << c.status;
        EXPECT_EQ(row.statusShown, c.shown) << c.status;
        EXPECT_EQ(row.buttonShown, c.button) << c.status;
        EXPECT_EQ(row.buttonCaption, YString(c.caption)) << c.status;
        // Only the row at version 2, the newest on offer here, gets colour index 4; the others
        // expect -1.
        EXPECT_EQ(row.colourIndex, c.version == 2 ? 4 : -1) << c.status;
    }
    // Each item lives for one pass of the loop, so the model must not keep a pointer to the last
    // one, even if a busy row ends the table.
    model.installingItem = nullptr;
}

TEST_F(AddonItemTest, DownloadOnlyPackIsFetchedEvenWhenInstalled) {
    AddonItem pack(&model, &Pack(), &State(1, 1));
    // Installed at the newest version, the pack needs a download only because install is 0; the
    // first test shows the same state needing none.
    pack.install = 0;
    EXPECT_TRUE(pack.NeedsDownload());
    pack.install = 1;
    pack.download = 1;
    pack.installed = 0;
    // A running installation holds back a requested pack that is not yet installed; the request
    // itself stays and counts again once the flag is cleared.
    model.installationRunning = 1;
    EXPECT_FALSE(pack.NeedsDownload());
    model.installationRunning = 0;
    EXPECT_TRUE(pack.NeedsDownload());
}

TEST_F(AddonItemTest, CatalogueTextsAndTheirDefaults) {
    YXmlNode& plain = Pack();
    AddonItem pack(&model, &plain, nullptr);
    EXPECT_EQ(pack.GetType(), YString("Tonalith"));
    EXPECT_EQ(pack.GetPriceText(), YString("FREE"));
    // The image path replaces the url's extension, while the checksum path below appends ".md5" to
    // the whole url.
    EXPECT_EQ(pack.GetImageName(), YString("/packs/Drums.jpg"));
    EXPECT_EQ(pack.GetMinVersion(), YString("15.00"));
    EXPECT_EQ(pack.GetMinVersionNumber(), 1500);
    EXPECT_EQ(pack.GetSecurityInfoPath(), YString("/packs/Drums.rhythmorapack.md5"));
    EXPECT_EQ(pack.GetWebPage(), YString("https://example.invalid/drums"));
    EXPECT_EQ(pack.GetLocalFolder(true), YString("Corvanta"));
    EXPECT_TRUE(pack.GetLocalFolder(false).IsEmpty());

    // The node changes after the item was built, and the getters must follow it.
    widgetxml::SetText(plain, "price", "9 EUR");
    EXPECT_EQ(pack.GetPriceText(), YString("9 EUR"));
    // The price "9 EUR" is still set, so this shows that essential takes precedence over it.
    widgetxml::SetInt(plain, "essential", 1);
    EXPECT_EQ(pack.GetPriceText(), YString("Essential!"));
    widgetxml::SetText(plain, "md5", "/sums/drums.md5");
    EXPECT_EQ(pack.GetSecurityInfoPath(), YString("/sums/drums.md5"));
    widgetxml::SetText(plain, "minversion", "16.5.10");
    // The number matches the digits without their dots, 16.5.10 giving 16510 and 15.00 giving
    // 1500, so its size depends on how many digits each part has.
    EXPECT_EQ(pack.GetMinVersionNumber(), 16510);
}

TEST_F(AddonItemTest, KernelMeetsTheMinimumVersionPartByPart) {
    // An empty kernel version passes 17.00 but fails 17.01, so it acts as 17.00. A minimum with a
    // malformed part such as "00a" is not met, and 100.0 beats 99.9, which a text comparison would
    // reverse.
    struct Case {
        const char* kernel;
        const char* minimum;
        bool sufficient;
    } cases[] =
        {
            {"17.00.00", "16.5.10", true},  // a whole number per part, not the first four characters
            {"17.00.00", "15.00", true},   {"17.00.00", "17.05", false},     {"", "17.00", true},
            {"", "17.01", false},          {"17.00.00", "17.00a.00", false}, {"100.0", "99.9", true},
            {"17.00", "17.00.01", false},  // a missing part reads as 0
        };
    YXmlNode& product = Pack();
    AddonItem pack(&model, &product, nullptr);
    for (const Case& c : cases) {
        model.state.KernelVersion = YString(c.kernel);
        widgetxml::SetText(product, "minversion", YString(c.minimum));
        EXPECT_EQ(pack.IsPluginVersionSufficient(), c.sufficient) << c.kernel << " | " << c.minimum;
    }
}

TEST_F(AddonItemTest, RequiredAttributesAreReported) {
    // Constructing an item over a node without attributes must succeed; the error comes only when
    // a required one is read.
    YXmlNode bare(YString("item"));
    AddonItem pack(&model, &bare, nullptr);
    try {
        pack.GetName();
        FAIL();
    } catch (const YException& error) {
        EXPECT_EQ(error.Message(), YString("Could not find required attribute (name)."));
    }
    EXPECT_THROW(pack.GetServerPath(), YException);
    EXPECT_THROW(pack.GetWebPage(), YException);
}

TEST_F(AddonItemTest, RequestAndStateChangesAreStored) {
    YXmlNode& state = State(1, 3);
    AddonItem pack(&model, &Pack(), &state);
    pack.download = 1;
    pack.CancelRequest();
    EXPECT_EQ(pack.install, 1) << "a withdrawn request is no download-only request";
    EXPECT_FALSE(pack.NeedsDownload());
    // CancelRequest writes to the settings node by itself, with no StoreState call; ClearState
    // below does too, putting Version back from 3 to 1.
    EXPECT_EQ(widgetxml::Find(state, "Download")->ToInt(), 0);
    pack.ClearState();
    EXPECT_EQ(widgetxml::Find(state, "Installed")->ToInt(), 0);
    EXPECT_EQ(widgetxml::Find(state, "Version")->ToInt(), 1);
    // No download was begun on this item, so 5 and 10 map to 0 rather than to one half.
    EXPECT_EQ(pack.MapProgress(5, 10), 0.0f);
    EXPECT_EQ(pack.GetProgressEnd(), 1.0f);
    EXPECT_FALSE(pack.IsPackage());
}

}  // namespace
