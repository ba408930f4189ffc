// The content-pack page: tiles, type filter and beta rule, the tile buttons, "Install all", dropped
// and chosen pack files, the web address, the picture cache and the status line.
#include <gtest/gtest.h>

#include "app/catalogue/addon_item.h"
#include "app/manager/record_tiles.h"
#include "app/run/manager_download.h"
#include "app/download/worker.h"
#include "app/manager/content_tile.h"
#include "core/path.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/dialogs/file_selection_window_build.h"
#include "gui/dialogs/file_selector.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/progress_bar.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/file_selection_window.h"
#include "gui/widgets/containers/tab_set.h"
#include "gui/window/gpu_settings.h"
#include "graphics/image/path_icons.h"
#include "io/net/server_address.h"
#include "platform/display/headless_server.h"
#include "tests/app/manager/manager_window_fixture.h"
#include "gui/style/textured_style.h"

using namespace veltrane;

namespace managertest {
namespace {

// Builds the manager window over a catalogue made by the test and drives its content-pack page
// directly. Packs must be added before BuildWithoutWorker, which publishes the catalogue that the
// window reads.
class ContentPageTest : public ManagerWindowTest {
protected:
    // Adds a catalogue entry whose web page is "packs/page". The extra pairs become attributes of
    // the node, such as beta, essential, minversion or image, and the order of calls gives the
    // packs their indexes.
    YXmlNode& Pack(const char* name, const char* type,
                   std::initializer_list<std::pair<const char*, const char*>> more = {}) {
        YXmlNode& pack = catalogue.AddContentPack(Y(name), Y(std::string("packs/") + name + ".yproduct"), Y("packs/page"));
        pack.SetAttribute(YHashedName::FromLiteral("type"), Text(type));
        for (const auto& [key, value] : more) {
            YHashedName attribute;
            attribute.Set(Y(key));
            pack.SetAttribute(attribute, Text(value));
        }
        return pack;
    }
    // Leaves a finished window whose flags change through the test alone. A running worker could
    // pick up a request between a click and the check that follows it.
    void BuildWithoutWorker() {
        PublishCatalogue();
        ASSERT_EQ(Build(), "");
        // The tests press buttons and watch flags: no worker works beside them.
        if (window->worker != nullptr) {
            window->worker->RequestStop();
            // Wait gives false while the worker is still running, so the loop repeats until it has
            // ended. Going on after RequestStop alone would leave a moment in which it still
            // works.
            while (!window->worker->Wait(50)) {
            }
        }
        boxes.clear();  // the start's own boxes (no versions list on this server)
    }
    // An unknown name throws, so a misspelt pack ends the test with that name instead of handing
    // on a null record.
    AddonItem& Record(const char* name) {
        for (AddonItem* pack : window->model.addons)
            if (Ascii(pack->GetName()) == name) return *pack;
        throw std::runtime_error(name);
    }
    // A filter box carries its pack type as its name. Other check boxes on the page are passed
    // over, and the result is null if no box has that type.
    YCheckBox* FilterBox(const char* type) {
        for (YControl* child : window->contentPackPage->Children())
            if (auto* box = dynamic_cast<YCheckBox*>(child); box != nullptr && Ascii(box->Name()) == type) return box;
        return nullptr;
    }
    // Runs the click handlers before returning, so the results can be checked on the next line.
    // The control must really be a YButton, because the static_cast does not check it.
    void Click(YControl* control) {
        YEventArgs32B args;
        args.sender = control;
        static_cast<YButton*>(control)->clickEvent.ExecuteImmediately(args);
    }
    std::vector<std::string> Queue() {
        std::vector<std::string> out;
        for (const YString& path : window->model.addonInstallQueue) out.push_back(Ascii(path));
        return out;
    }
};

TEST_F(ContentPageTest, TilesFilterBoxesTintsAndStatusLine) {
    Pack("A1", "A");
    Pack("A2", "A", {{"essential", "1"}});
    Pack("B1", "B");
    // B2 is of type B but also has an attribute named "A", so it counts for both filter boxes.
    Pack("B2", "B", {{"A", "1"}});
    Pack("Beta", "A", {{"beta", "1"}});
    BuildWithoutWorker();
    ASSERT_EQ(window->model.addons.Count(), 5);
    EXPECT_EQ(Ascii(window->contentPackPage->Name()), "TNLRhythmoraInstallation");

    YCheckBox* boxA = FilterBox("A");
    YCheckBox* boxB = FilterBox("B");
    ASSERT_NE(boxA, nullptr);
    ASSERT_NE(boxB, nullptr);
    EXPECT_EQ(boxA->State(), 1);
    EXPECT_EQ(boxB->State(), 1);

    // An essential pack has a fill colour of its own and alpha 20; an ordinary one keeps colour 0,
    // which leaves the fill to palette index 1 with alpha 16.
    EXPECT_EQ(RowPanelOf(Record("A2"))->ownFillColour, 0xFF7F0000u);
    EXPECT_EQ(RowPanelOf(Record("A2"))->fillAlpha, 20);
    EXPECT_EQ(RowPanelOf(Record("A1"))->ownFillColour, 0u);
    EXPECT_EQ(RowPanelOf(Record("A1"))->fillColourIndex, 1);
    EXPECT_EQ(RowPanelOf(Record("A1"))->fillAlpha, 16);
    EXPECT_EQ(Ascii(RowPanelOf(Record("B1"))->Name()), "B1");
    // Each tile's controls carry the pack's index.
    EXPECT_EQ(ActionButtonOf(Record("B1"))->Attachments().FindValue(0, -1), 2);

    // The beta pack is hidden from the start.
    EXPECT_FALSE(RowPanelOf(Record("Beta"))->IsVisible());
    EXPECT_TRUE(RowPanelOf(Record("A1"))->IsVisible());

    // The filter disables a tile but leaves it visible, whereas the beta rule hides it. B1 goes
    // with its box, while B2 stays enabled through A.
    boxB->Toggle();
    EXPECT_FALSE(RowPanelOf(Record("B1"))->IsEnabled());
    EXPECT_TRUE(RowPanelOf(Record("B1"))->IsVisible());
    EXPECT_TRUE(RowPanelOf(Record("B2"))->IsEnabled());  // its "A" attribute names a shown type
    // With both types off, B2 has no shown type left and is disabled as well.
    boxA->Toggle();
    EXPECT_FALSE(RowPanelOf(Record("B2"))->IsEnabled());
    EXPECT_FALSE(RowPanelOf(Record("A1"))->IsEnabled());

    // The window's status line; the content-pack installers report through it.
    ASSERT_NE(window->statusText, nullptr);
    ASSERT_NE(window->progressBar, nullptr);
    EXPECT_FALSE(window->progressBar->IsEnabled());
    ASSERT_NE(window->model.reporter.text, nullptr);
    ASSERT_NE(window->model.reporter.bar, nullptr);
    // The text set through the model's reporter must arrive in the window's own status control,
    // which shows that the two are connected.
    window->model.reporter.SetText(Y("Installing pack x"), true);
    EXPECT_EQ(Ascii(ItemText::Get(window->statusText->GetCaption(nullptr, 0, 0).Get())), "Installing pack x");
}

TEST_F(ContentPageTest, MissingCatalogueLeavesTheButtons) {
    // PublishCatalogue is not called here, so the build finds no packs. It must still succeed and
    // create the three buttons that do not depend on a single pack.
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(window->model.addons.Count(), 0);
    EXPECT_NE(window->installAllAddonsButton, nullptr);
    EXPECT_NE(window->installManuallyButton, nullptr);
    EXPECT_NE(window->uninstallAddonsButton, nullptr);
}

// These helpers work on strings alone, so the test needs neither window nor server.
TEST(ContentTileTexts, MarkupPictureFileAndWebAddress) {
    // The name is escaped, turning & into &amp;, while [P] and [p] in the description both become
    // a paragraph tag. The flag picks the label's look: true gives green italics, false gives red.
    const std::string markup = Ascii(AddonTileMarkup(Y("Big & Drums"), Y("Essential!"), true, Y("One[P]Two[p]Three")));
    EXPECT_EQ(markup,
              "<center><l1>Big &amp; Drums</l1><spacer><spacer><i><cgreen>Essential!</cgreen></i><p>One<p>Two<p>Three");
    EXPECT_NE(Ascii(AddonTileMarkup(Y("x"), Y("FREE"), false, Y(""))).find("<cred>FREE</cred>"), std::string::npos);

    // A picture's cache name comes from its whole path: plain, and different for other folders.
    const struct {
        const char* image;
        const char* file;
    } pictures[] = {{"img/a.jpg", "/data/AddonPictures/img%2Fa%2Ejpg.jpg"},
                    {"other/a.jpg", "/data/AddonPictures/other%2Fa%2Ejpg.jpg"},
                    {"../Settings.xml", "/data/AddonPictures/%2E%2E%2FSettings%2Exml.xml"},
                    {"Settings.xml", "/data/AddonPictures/Settings%2Exml.xml"},
                    {"img/a.j/pg", "/data/AddonPictures/img%2Fa%2Ej%2Fpg"},
                    {"img/a", "/data/AddonPictures/img%2Fa"}};
    // Slashes and dots are escaped and the extension is added again at the end: "img/a.jpg"
    // becomes "img%2Fa%2Ejpg" plus ".jpg". In "img/a.j/pg" the dot belongs to a folder, so nothing
    // is added. As no separator survives, even a path with ".." names a file directly inside
    // AddonPictures.
    for (const auto& p : pictures) EXPECT_EQ(Ascii(AddonPictureFile(Y("/data"), Y(p.image))), p.file) << p.image;

    const struct {
        const char* www;
        const char* address;
    } pages[] = {{"/packs/Big Drums", "https://site.test/packs/Big%20Drums"},
                 {"packs/x", "https://site.test/packs/x"},
                 {"@evil.test/x", "https://site.test/%40evil%2Etest/x"},
                 {"//evil.test\\x", "https://site.test/evil%2Etest/x"}};
    // The site's address is followed by exactly one slash, whether the path starts with none, one
    // or two. Escaping "@" as %40 and turning a backslash into a slash keep the rest a path, so
    // the host remains site.test.
    for (const auto& p : pages) EXPECT_EQ(Ascii(AddonWebAddress(Y("https://site.test"), Y(p.www))), p.address) << p.www;

    // Just the last extension counts, in either case. "yproduct" without a dot and
    // "x.yproduct.zip" are therefore refused.
    for (const char* name : {"a.yproduct", "/x/c.RHYTHMORAPACK", "d.YProduct"})
        EXPECT_TRUE(IsContentPackFile(Y(name))) << name;
    for (const char* name : {"b.txt", "yproduct", "x.yproduct.zip"}) EXPECT_FALSE(IsContentPackFile(Y(name))) << name;
}

TEST_F(ContentPageTest, DownloadButtonTogglesTheRequestAndStopsItsTransfer) {
    Pack("A1", "A");
    Pack("New", "A", {{"minversion", "99.00"}});
    BuildWithoutWorker();
    AddonItem& pack = Record("A1");
    ASSERT_EQ(pack.download, 0);
    {
        // The download state is global and guarded by its lock. Clearing the abort flag first
        // makes sure that a value left by an earlier test cannot pass for the result of a click.
        ScopedLock lock(g_managerDownload.lock);
        g_managerDownload.abortRequested = false;
    }

    Click(ActionButtonOf(pack));
    EXPECT_EQ(pack.download, 1);
    // The request is written to the settings file during the click itself, so it does not depend
    // on a later save.
    EXPECT_NE(ReadFile(dir.File("data/Settings.xml")).find("Download=\"1\""), std::string::npos);
    EXPECT_FALSE(g_managerDownload.abortRequested);

    // Stands in for the worker, which would set this flag during a transfer. The same button now
    // withdraws the request and also asks the running transfer to stop; the first click had
    // nothing to stop.
    pack.downloading = 1;
    Click(ActionButtonOf(pack));
    EXPECT_EQ(pack.download, 0);
    {
        ScopedLock lock(g_managerDownload.lock);
        EXPECT_TRUE(g_managerDownload.abortRequested);
        g_managerDownload.abortRequested = false;
    }
    pack.downloading = 0;
    EXPECT_TRUE(boxes.empty());

    // A pack that needs version 99.00 answers the click with a message naming that version, and
    // its request flag stays 0.
    AddonItem& newer = Record("New");
    Click(ActionButtonOf(newer));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("To download and install this addon, you need to install at least version 99.00 of Corvanta "
                            "plugins."),
              std::string::npos);
    EXPECT_EQ(newer.download, 0);

    // Without distinct content folders nothing is requested.
    boxes.clear();
    // Making the factory path equal to the sample root breaks the rule that the two folders
    // differ. The click then ends in one message, although the same pack was accepted above.
    window->model.rhythmoraFactoryPath = GlobalGuiSettings().SampleRoot();
    Click(ActionButtonOf(pack));
    EXPECT_EQ(pack.download, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("are different"), std::string::npos);
}

TEST_F(ContentPageTest, WebPageButtonOpensTheSiteAddress) {
    Pack("A1", "A");
    BuildWithoutWorker();
    std::vector<std::string> opened;
    // Replaces the opening of a browser with a list, so the test sees the finished address. The
    // handler is looked up at the click, which is why it can be set after the build.
    window->openAddonWebPage = [&](const YString& address) { opened.push_back(Ascii(address)); };
    YControl* www = nullptr;
    for (YControl* child : RowPanelOf(Record("A1"))->Children())
        if (Ascii(child->Name()) == "Addonwww") www = child;
    ASSERT_NE(www, nullptr);
    Click(www);
    ASSERT_EQ(opened.size(), 1u);
    // The catalogue holds "packs/page" without a leading slash; the slash is put in when the
    // address is joined.
    EXPECT_EQ(opened[0], std::string(kServerBaseAddress) + "/packs/page");
}

TEST_F(ContentPageTest, InstallAllRequestsEveryEligiblePackAfterAYes) {
    Pack("A1", "A");
    Pack("B1", "B");
    Pack("Beta", "A", {{"beta", "1"}});
    Pack("New", "A", {{"minversion", "99.00"}});
    BuildWithoutWorker();
    // Switching off type B takes B1 out of what "Install all" may request.
    FilterBox("B")->Toggle();

    // The answers feed the question box: 4 declines and 3 agrees. After the 4 no pack may have
    // changed.
    answers = {4};
    Click(window->installAllAddonsButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Do you really want to download and install all available addons?"), std::string::npos);
    for (AddonItem* pack : window->model.addons) EXPECT_EQ(pack->download, 0);

    answers = {3};
    Click(window->installAllAddonsButton);
    EXPECT_EQ(Record("A1").download, 1);
    // Being hidden by the beta rule does not exclude a pack here, but a filtered-out type (B1) or
    // a version that is too high (New) does.
    EXPECT_EQ(Record("Beta").download, 1);  // hidden, but it passes the filter
    EXPECT_EQ(Record("B1").download, 0);
    EXPECT_EQ(Record("New").download, 0);
    EXPECT_EQ(Record("A1").install, 1);

    // Without distinct content folders "Install all" requests nothing either.
    for (AddonItem* pack : window->model.addons) pack->download = 0;
    window->model.rhythmoraFactoryPath = GlobalGuiSettings().SampleRoot();
    boxes.clear();
    answers = {3};
    Click(window->installAllAddonsButton);
    // The two boxes are the question and the message about the folders, so agreeing is not enough
    // when the folders are equal.
    EXPECT_EQ(boxes.size(), 2u);
    for (AddonItem* pack : window->model.addons) EXPECT_EQ(pack->download, 0);
}

// The tiles stand on one grid of four equal columns, however few packs there are, and a tile's
// web-page button keeps its width when the pack's status line appears.
TEST_F(ContentPageTest, TilesShareFourColumnsAndTheWebButtonKeepsItsWidth) {
    Pack("A1", "A");
    Pack("A2", "A");
    BuildWithoutWorker();
    window->ShowWindow();
    window->tabSet->SetSelected(1, true);
    window->LayoutWindow();
    YControl* first = RowPanelOf(Record("A1"));
    YControl* second = RowPanelOf(Record("A2"));
    const int32_t content = first->Parent()->Width();
    EXPECT_EQ(first->Width(), second->Width());
    // The tile may be up to 19 units narrower than a quarter of the content, which leaves room for
    // gaps. With a content width of 1000 it must lie between 231 and 250, even though two packs
    // would fit in wider columns.
    EXPECT_LE(first->Width(), content / 4);
    EXPECT_GT(first->Width(), content / 4 - 20);

    AddonItem& pack = Record("A1");
    // The web button is the last child in the action button's row; the name check that follows
    // catches a change in that order.
    YControl* www = ActionButtonOf(pack)->Parent()->Children().back();
    ASSERT_EQ(Ascii(www->Name()), "Addonwww");
    const int32_t before = www->Width();
    ASSERT_GT(before, 0);
    ASSERT_FALSE(StatusTextOf(pack)->IsVisible());
    pack.installed = 1;
    pack.version = 3;
    // Changing the fields alone does not update the row. StoreState brings out the status text,
    // and the layout pass then has to fit it in beside the web button.
    pack.StoreState();
    window->LayoutWindow();
    ASSERT_TRUE(StatusTextOf(pack)->IsVisible());
    EXPECT_EQ(www->Width(), before);
}

// At every scale the window offers, each tile shows whole in the grid, or the grid scrolls to it:
// its bottom row (the action button) lies inside the tile, and the tiles inside the content.
TEST_F(ContentPageTest, TilesAreWholeAtEveryScale) {
    Pack("A1", "A");
    Pack("A2", "A");
    const std::unique_ptr<YTexturedStyle> style = BuiltInStyle();
    // The default style is a global raw pointer, so the old one is kept for the end of the test.
    // The built-in style is owned here and has to outlive the window that uses it.
    YControlStyle* const flat = GuiContext().defaultStyle;
    GuiContext().defaultStyle = style.get();
    veltrane::platform::display::Monitor monitor;
    monitor.bounds = {0, 0, 1279, 799};
    monitor.usable = {0, 0, 1279, 759};
    // The monitor is set before the window is built, so that its size is worked out for this
    // screen, whose usable area ends 40 units above the bottom edge.
    dynamic_cast<veltrane::platform::display::HeadlessServer&>(system->Server()).SetMonitors({monitor});
    BuildWithoutWorker();
    window->ShowWindow();
    window->tabSet->SetSelected(1, true);
    for (const double scale : {0.8, 0.5, 0.7, 1.0}) {
        // UpdateScale takes a difference, not a target: going from 0.8 to 0.5 passes -0.3. The
        // list goes down and up again, so a layout that fails to grow back would show too.
        window->UpdateScale(scale - window->guiScale);
        window->LayoutWindow();
        const std::string at = "at " + std::to_string(window->guiScale);
        for (const char* name : {"A1", "A2"}) {
            YControl* tile = RowPanelOf(Record(name));
            YControl* button = ActionButtonOf(Record(name));
            YControl* content = tile->Parent();
            // Both positions are relative to the window, so subtracting the tile's gives the
            // button's place inside the tile. Adding the button's height then gives its lower
            // edge.
            const int32_t buttonY = button->WindowPosition().y - tile->WindowPosition().y;
            const int32_t tileY = tile->WindowPosition().y - content->WindowPosition().y;
            EXPECT_LE(buttonY + button->Height(), tile->Height()) << name << " " << at;
            EXPECT_LE(tileY + tile->Height(), content->Height()) << name << " " << at;
        }
    }
    // The window goes first, while its style still exists. Putting back the old default afterwards
    // keeps later tests from using a style that is destroyed when this function ends.
    window.reset();
    GuiContext().defaultStyle = flat;
}

// The pages share the window's size, and a pack's row changing state (installed, failed,
// downloading beside its Stop button) changes neither the tiles' width nor the window's.
TEST_F(ContentPageTest, TheWindowKeepsItsSizeAcrossPagesAndPackStates) {
    Pack("A1", "A");
    Pack("A2", "A");
    BuildWithoutWorker();
    window->ShowWindow();
    window->LayoutWindow();
    const YPixelSize size = window->CurrentSize();
    // Each page is shown at least once and page 1 comes back at the end, so a size that drifts
    // while switching would be noticed.
    for (int32_t tab : {1, 2, 0, 1}) {
        window->tabSet->SetSelected(tab, true);
        window->LayoutWindow();
        EXPECT_EQ(window->CurrentSize(), size) << "page " << tab;
    }
    AddonItem& pack = Record("A1");
    YControl* tile = RowPanelOf(pack);
    const int32_t tileWidth = tile->Width();
    // The row's shares (status, button): both shown, the status keeps its text's width and the
    // button takes the rest; alone, each takes the row.
    const struct {
        const char* state;
        void (*set)(AddonItem&);
        int32_t statusRatio, buttonRatio;
    } states[] = {
        {"failed", [](AddonItem& p) { p.installFailed = 1; }, 0, 80},
        {"downloading", [](AddonItem& p) { p.installFailed = 0, p.download = 1, p.downloading = 1; }, 0, 80},
        {"installed", [](AddonItem& p) { p.download = 0, p.downloading = 0, p.installed = 1; }, 80, 80},
    };
    for (const auto& s : states) {
        s.set(pack);
        pack.StoreState();
        window->LayoutWindow();
        EXPECT_EQ(window->CurrentSize(), size) << s.state;
        EXPECT_EQ(tile->Width(), tileWidth) << s.state;
        EXPECT_EQ(StatusTextOf(pack)->layoutRatioX, s.statusRatio) << s.state;
        EXPECT_EQ(ActionButtonOf(pack)->layoutRatioX, s.buttonRatio) << s.state;
    }
    // A long status line (a deep path being installed) is cut to the window, never widens it.
    YString path("Installing ");
    // Forty times 14 characters plus "Installing " makes a line of 571 characters, too long for
    // the window to show whole.
    for (int32_t i = 0; i < 40; ++i) path.Append(YString("/a/long/folder"));
    window->statusText->SetCaption(YCaptionRef(path, 24));
    window->LayoutWindow();
    EXPECT_EQ(window->CurrentSize(), size) << "the status line widened the window";
}

TEST_F(ContentPageTest, StatusDoubleClickOffersToMarkAnInstalledPackNotInstalled) {
    Pack("A1", "A");
    BuildWithoutWorker();
    AddonItem& pack = Record("A1");
    // Fires the status text's event directly. The text need not be visible, which allows the first
    // call on a pack that is not installed.
    auto doubleClick = [&] {
        YEventArgs24 args;
        args.sender = StatusTextOf(pack);
        StatusTextOf(pack)->LeftDoubleClickEvent.ExecuteImmediately(args);
    };
    // With nothing installed there is nothing to mark, so no question appears.
    doubleClick();
    EXPECT_TRUE(boxes.empty());

    pack.installed = 1;
    pack.version = 3;
    answers = {4};
    doubleClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Do you want to mark this addon \"not installed\""), std::string::npos);
    EXPECT_EQ(pack.installed, 1);

    // Agreeing resets the pack to installed 0 and version 1 and saves it at once; declining above
    // left it installed.
    answers = {3};
    doubleClick();
    EXPECT_EQ(pack.installed, 0);
    EXPECT_EQ(pack.version, 1);
    EXPECT_NE(ReadFile(dir.File("data/Settings.xml")).find("Installed=\"0\""), std::string::npos);
}

TEST_F(ContentPageTest, DroppedPackFilesAreQueuedInOrder) {
    BuildWithoutWorker();
    auto* target = window->installManuallyButton;
    EXPECT_TRUE(target->acceptsDrops);
    EXPECT_TRUE(window->acceptsDrops);

    // One drop may mix files: the text file is skipped, the two pack files keep their order and
    // the drop counts as accepted.
    EXPECT_TRUE(target->AcceptFiles({Y("/in/a.yproduct"), Y("/in/b.txt"), Y("/in/c.RHYTHMORAPACK")}, {0, 0}));
    EXPECT_EQ(Queue(), (std::vector<std::string>{"/in/a.yproduct", "/in/c.RHYTHMORAPACK"}));
    // A drop without a pack file is ignored quietly, with no box and no change to the queue.
    target->AcceptFiles({Y("/in/b.txt")}, {0, 0});
    EXPECT_EQ(Queue().size(), 2u);
    EXPECT_TRUE(boxes.empty());

    // Pack files need both content folders, as every other pack request does.
    window->model.rhythmoraFactoryPath = GlobalGuiSettings().SampleRoot();
    target->AcceptFiles({Y("/in/d.yproduct")}, {0, 0});
    EXPECT_EQ(Queue().size(), 2u);
    EXPECT_EQ(boxes.size(), 1u);

    // A disabled button takes no drop.
    target->SetEnabled(false);
    EXPECT_FALSE(target->AcceptFiles({Y("/in/e.yproduct")}, {0, 0}));
}

TEST_F(ContentPageTest, ManualInstallQueuesTheFilesChosenInTheFileWindow) {
    // The file window needs an icon provider and a registered builder, and both must be in place
    // before the button is pressed.
    InstallPathIconProvider();
    InstallFileSelectionWindow();
    BuildWithoutWorker();
    WriteFile(dir.File("packs/a.yproduct"), "pack");
    std::vector<std::string> windows;
    bool choose = true;
    // The hook runs whenever a modal window opens and plays the user. It has to end the loop on
    // each path, or the click would not return.
    system->SetModalRunHook([&](veltrane::platform::display::WindowId id) {
        auto record = system->Find(id);
        auto* files = record != nullptr ? dynamic_cast<FileSelectionWindow*>(record->client) : nullptr;
        // A modal window of another kind is dismissed with 2, and so does not appear in the list
        // of file windows.
        if (files == nullptr) {
            system->EndModalLoop(id, 2);
            return;
        }
        const FileFilter& filter = files->callerFilters->At(0);
        windows.push_back(Ascii(files->Name()) + ": " + Ascii(files->GetCaption()) + ": " +
                          std::to_string(files->callerFilters->Count()) + " " + Ascii(filter.patterns[0]) + " " +
                          Ascii(filter.patterns[1]));
        if (!choose) {
            system->EndModalLoop(id, 2);
            return;
        }
        // The root folder is set before the file is selected in it. Result 1 then accepts the
        // choice, while 2 cancels it.
        files->fileSelector->SetRootPath(Y(dir.File("packs")), false);
        files->fileSelector->SelectFile(Y(dir.File("packs/a.yproduct")));
        system->EndModalLoop(id, 1);
    });
    Click(window->installManuallyButton);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0], "File_Install addons: Install addon(s): 1 rhythmorapack yproduct");
    EXPECT_EQ(Queue(), std::vector<std::string>{dir.File("packs/a.yproduct")});

    // The hook holds this variable by reference, so the second window is cancelled. It opens, but
    // the queue keeps its one entry.
    choose = false;
    Click(window->installManuallyButton);
    EXPECT_EQ(windows.size(), 2u);
    EXPECT_EQ(Queue().size(), 1u);
    // The builder is global, so it is removed again for the tests that follow.
    SetFileSelectionBuilder(nullptr);
}

TEST_F(ContentPageTest, APictureIsLoadedAndKept) {
    // A real PNG is made in memory, 4 wide and 2 high. A width of 4 on the record therefore shows
    // that the published bytes were fetched and decoded.
    YBitmap picture;
    picture.SetSize({4, 2});
    YMemoryStream png;
    picture.SavePng(png);
    Pack("A1", "A", {{"image", "download/AddonPictures/a.png"}});
    web.Publish("download/AddonPictures/a.png",
                std::string(reinterpret_cast<const char*>(png.Data()), static_cast<size_t>(png.GetSize())));
    BuildWithoutWorker();
    EXPECT_EQ(Record("A1").Picture().Width(), 4);
    // The copy is looked up under the name given by AddonPictureFile, so the saved file and the
    // helper must agree.
    EXPECT_TRUE(fs::exists(Ascii(AddonPictureFile(window->model.state.DataFolder, Y("download/AddonPictures/a.png")))));
}

TEST_F(ContentPageTest, BrokenPictureIsNotKept) {
    Pack("A1", "A", {{"image", "download/AddonPictures/a.jpg"}});
    web.Publish("download/AddonPictures/a.jpg", "not a picture");
    BuildWithoutWorker();
    // The download itself succeeds here, but its bytes are no picture. The record stays at width 0
    // and no file remains that a later start could mistake for a good copy.
    EXPECT_EQ(Record("A1").Picture().Width(), 0);
    EXPECT_FALSE(fs::exists(Ascii(AddonPictureFile(window->model.state.DataFolder, Y("download/AddonPictures/a.jpg")))));
    // The folder does exist, so the absent file is not just the result of having nowhere to save
    // it.
    EXPECT_TRUE(fs::is_directory(dir.File("data/AddonPictures")));
}

}  // namespace
}  // namespace managertest
