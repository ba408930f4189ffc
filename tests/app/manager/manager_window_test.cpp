// The manager window against the loopback server: settings defaults and folder rules, the
// catalogue files with their fallbacks and corrupt forms, OFFLINE mode, the title, commands and
// tabs, the GUI scale, the close guard, the timer's finish handlers and the shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/catalogue/plugin_item.h"
#include "app/download/worker.h"
#include "app/install/run_window.h"
#include "app/manager/record_tiles.h"
#include "app/run/manager_download.h"
#include "core/events/command.h"
#include "core/events/event_queue.h"
#include "core/path.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_attribute.h"
#include "gui/caption/caption.h"
#include "gui/control/windows.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/style/caption_bar.h"
#include "gui/style/textured_style.h"
#include "gui/widgets/containers/tab_set.h"
#include "platform/display/headless_server.h"
#include "tests/app/manager/manager_window_fixture.h"
#include "xml/module/library_subsystems.h"
#include "xml/resources/resource_library.h"

using namespace veltrane;

namespace managertest {
namespace {

YVariant TextValue(const char* text) {
    YVariant value;
    value.SetText(Y(text));
    return value;
}

TEST(ManagerWindowReaders, DownloadPathGetsTheMakerFolderOnce) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"D:/Packs", "D:/Packs/Corvanta"},
        {"D:/Packs/Corvanta", "D:/Packs/Corvanta"},
        {"D:/Packs/corvanta", "D:/Packs/corvanta/Corvanta"},  // case-sensitive
        {"Corvanta", "Corvanta"},
        {"anta", "anta/Corvanta"},  // shorter than the name never ends in it
    };
    for (const auto& c : cases) EXPECT_EQ(Ascii(WithMakerFolder(Y(c.in))), c.out) << c.in;
}

TEST(ManagerWindowReaders, FirstVstPluginsEntryWins) {
    YXmlNode paths(YString("Paths"));
    YXmlNode* other = paths.AddChild(YString("Path"));
    other->SetAttribute(YHashedName::FromLiteral("id"), TextValue("vst3"));
    other->Value().SetText(Y("/other"));
    for (const char* folder : {"/first", "/second"}) {
        YXmlNode* path = paths.AddChild(YString("Path"));
        path->SetAttribute(YHashedName::FromLiteral("id"), TextValue("vstplugins64"));
        path->Value().SetText(Y(folder));
    }
    EXPECT_EQ(Ascii(DefaultVstFolder(paths)), "/first");
    YXmlNode empty(YString("Paths"));
    EXPECT_EQ(Ascii(DefaultVstFolder(empty)), "");
}

// The kept definition and database are written while the window reads the catalogue (after the
// start's removal of stale part files in the data folder): each comes out whole, the definition
// as the server had it, no part file is left, and nothing is reported removed.
TEST_F(ManagerWindowTest, TheKeptCatalogueFilesComeOutWholeBesideALongCatalogue) {
    for (int i = 0; i < 4000; ++i) {
        const YString name = YString::FromLatin1("Package" + std::to_string(i));
        catalogue.AddPackage(YString::FromLatin1("pkg/package" + std::to_string(i)), name);
        catalogue.AddDatabaseEntry(name);
    }
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(ReadFile(dir.File("data/YInstallerDefinition.ybx")), Bytes(catalogue.definition, true));
    YXmlNode cached;
    LoadManagerDocument(cached, Y(dir.File("data/YINSTALLERDATABASE.ybx")));
    EXPECT_EQ(cached.ChildCount(), 4000);
    const std::string log = Log();
    EXPECT_EQ(log.find("Removed the part file"), std::string::npos) << log.substr(0, 2000);
    EXPECT_EQ(log.find("Could not save"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(dir.File("data")))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// An uncompressed 32-bit TGA of one colour (0xAARRGGBB), rows from the bottom.
std::string SolidTga(int32_t size, uint32_t colour) {
    std::string file(18, '\0');
    file[2] = 2;  // true colour
    file[12] = static_cast<char>(size & 255), file[13] = static_cast<char>(size >> 8);
    file[14] = static_cast<char>(size & 255), file[15] = static_cast<char>(size >> 8);
    file[16] = 32;
    file[17] = 8;  // eight alpha bits
    for (int32_t i = 0; i < size * size; ++i)
        for (int32_t shift : {0, 8, 16, 24}) file.push_back(static_cast<char>((colour >> shift) & 255));
    return file;
}

// The title band has an icon to show before "YVeltrane": the maker's ico.tga resampled to 44 x 44
// and shown at half that (density 2), and without that file the icon the windows carry.
TEST_F(ManagerWindowTest, TheTitleBandHasAnIconWithOrWithoutTheMakersFile) {
    PublishCatalogue();
    for (const bool maker : {false, true}) {
        SCOPED_TRACE(maker ? "ico.tga" : "no ico.tga");
        if (maker) WriteFile(dir.File("data/ico.tga"), SolidTga(64, 0xFFFF0000u));
        window.reset();
        ASSERT_EQ(Build(), "");
        EXPECT_EQ(window->titleIcon.Size(), (YPixelSize{44, 44})) << "the band has no icon to show";
        EXPECT_EQ(window->titleIcon.PixelDensity(), 2);
        if (window->titleIcon.Width() == 44) {
            const uint32_t middle = window->titleIcon.Row(22)[22];
            if (maker) EXPECT_EQ(middle, 0xFFFF0000u);
            else EXPECT_NE(middle >> 24, 0u);
        }
    }
}

// The status line and the file text of a run name the files being installed: they keep their
// case ("Installing .../presets/DemoKeys/Soft piano.txt") where labels take the style's upper case.
TEST_F(ManagerWindowTest, TheStatusLineAndTheFileTextKeepTheCaseOfThePathsTheyName) {
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    ASSERT_NE(window->statusText, nullptr);
    EXPECT_FALSE(window->statusText->styleFlags.upperCase);  // the flag the style's font lookup honours
    FileInfoText fileInfo(window.get());
    EXPECT_FALSE(fileInfo.Control().styleFlags.upperCase);
}

TEST_F(ManagerWindowTest, FirstRunTakesTheDefaultsAndWritesTheSettingsFiles) {
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(Ascii(window->model.state.DownloadPath),
              Ascii(JoinPath(GetSystemFolder(kSystemFolderDownloads), Y("Corvanta"))));
    EXPECT_EQ(Ascii(window->model.installedVersion), "17");
    EXPECT_EQ(Ascii(window->model.vst3CustomPath), "");
    EXPECT_EQ(Ascii(window->model.offlineFolderPath), Ascii(window->model.state.DownloadPath));
    EXPECT_EQ(Ascii(window->model.vst64PluginsPath),
              Ascii(JoinPath(GetSystemFolder(kSystemFolderHome), Y(".vst/Corvanta"))));
    for (const char* file : {"Settings.xml", "SettingsPackage.xml", "SettingsPlugins.xml"})
        EXPECT_TRUE(fs::exists(dir.File(std::string("data/") + file))) << file;
    EXPECT_NE(ReadFile(dir.File("data/SettingsPackage.xml")).find("VeltranePackagesSettings"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir.File("data/Uninstall")));
    // The database is kept as a cache beside the settings.
    YXmlNode cached;
    LoadManagerDocument(cached, Y(dir.File("data/YINSTALLERDATABASE.ybx")));
    EXPECT_EQ(Ascii(cached.Name()), "database");

    const std::string log = Log();
    EXPECT_NE(log.find("Veltrane is in ONLINE mode"), std::string::npos);
    EXPECT_NE(log.find("Veltrane up to date: 1"), std::string::npos);
    EXPECT_NE(log.find("Veltrane GUI created successfully."), std::string::npos);
    EXPECT_NE(log.find("Download thread started."), std::string::npos);
    EXPECT_TRUE(window->WorkerRunning());
    // The downloads see the worker's stop requests and clear the re-enable request on failure.
    EXPECT_EQ(window->downloads.stopCounter, &window->worker->StopCounter());
    EXPECT_EQ(window->downloads.reenableRequest, &window->model.runActive);

    // Title, the two header commands in order, the tab set and its pages in order.
    EXPECT_EQ(Ascii(ManagerWindow::TitleMarkup(false)),
              "<tr height=100%><td valign=center width=24><img number=0><td valign=fill>YVeltrane");
    // The native window carries the same title, not the caption it was made with.
    ASSERT_NE(window->Native(), nullptr);
    EXPECT_EQ(headless->Title(window->Native()->handle), "YVeltrane");
    ASSERT_GE(window->StateItems().size(), 2u);
    EXPECT_EQ(Ascii(window->StateItems()[0]->name), "ScaleDown");
    EXPECT_EQ(Ascii(window->StateItems()[1]->name), "ScaleUp");
    ASSERT_NE(window->tabSet, nullptr);
    EXPECT_EQ(Ascii(window->tabsPanel->Name()), "YVeltraneTabs");
    EXPECT_EQ(Ascii(window->tabsPane->Name()), "YVeltraneTabsPane");
    ASSERT_EQ(window->tabSet->TabCount(), 3);
    EXPECT_EQ(window->tabSet->Tab(0)->page, static_cast<YControl*>(window->pluginsPage));
    EXPECT_EQ(window->tabSet->Tab(1)->page, static_cast<YControl*>(window->contentPackPage));
    EXPECT_EQ(window->tabSet->Tab(2)->page, static_cast<YControl*>(window->settingsPage));
    EXPECT_EQ(window->tabSet->Selected(), 0);
}

TEST_F(ManagerWindowTest, LaunchedFromPluginOpensTheContentPackPage) {
    PublishCatalogue();
    options.LaunchedFromPlugin = true;
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(window->tabSet->Selected(), 1);
}

// A layout pass computes a control's minimal size once and reuses it until something marks it:
// every reuse while the window is built, shown, switched through its pages and resized,
// computed again, is what it was (a stale one would lay the window out wrongly).
TEST_F(ManagerWindowTest, LayoutPassesReuseNoStaleMinimalSize) {
    for (const char* name : {"Alpha", "Beta", "Gamma"}) catalogue.AddPlugin(Y("Synths"), Y(name));
    catalogue.AddPlugin(Y("Effects"), Y("Delta"));
    PublishCatalogue();
    struct Check {
        Check() { YControl::SetMinimalSizeCheck(true); }
        ~Check() { YControl::SetMinimalSizeCheck(false); }
    } check;
    ASSERT_EQ(Build(), "");
    window->ShowWindow();
    for (const int32_t tab : {1, 2, 0}) {
        window->tabSet->SetSelected(tab, true);
        window->LayoutWindow();
    }
    window->SetSize(window->Width() + 120, window->Height() + 60);
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(YControl::MinimalSizeCheckFaults(), 0);
}

// The options are the window's own: what a silent run adds to its list stays in its model, and
// the next window starts from the options it is given.
TEST_F(ManagerWindowTest, EachWindowRunsWithTheOptionsItIsBuiltWith) {
    catalogue.AddPlugin(Y("Synths"), Y("Alpha"));
    catalogue.AddPlugin(Y("Synths"), Y("Beta"));
    PublishCatalogue();
    options.SilentMode = options.SilentAllPlugins = true;
    ASSERT_EQ(Build(), "");
    std::vector<std::string> listed;
    for (const YString& name : window->model.options.SilentPluginList) listed.push_back(Ascii(name));
    EXPECT_EQ(listed, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(options.SilentPluginList.Count(), 0);
    window.reset();

    options = RunOptions();
    ASSERT_EQ(Build(), "");
    EXPECT_FALSE(window->model.options.SilentMode);
    EXPECT_EQ(window->model.options.SilentPluginList.Count(), 0);
    EXPECT_NE(window->model.plugins.Count(), 0);
}

TEST_F(ManagerWindowTest, StartActionsFollowTheCommandLineAndTheDatabase) {
    const struct {
        bool uninstall;
        bool silent;
        bool packages;
        std::vector<const char*> ran;
        std::vector<const char*> notRan;
        bool worker;  // the worker was started
    } cases[] = {
        // "/uninstall" with nothing installed ends at start.
        {true, false, true, {"UninstallAll"}, {"CheckForUpdates", "InstallChange"}, false},
        {false, false, true, {"CheckForUpdates"}, {"UninstallAll", "InstallChange"}, true},
        // A silent install with nothing to do has ended the run before the worker would start.
        {false, true, true, {"CheckForUpdates", "InstallChange"}, {"UninstallAll"}, false},
        {false, true, false, {}, {"CheckForUpdates", "InstallChange", "UninstallAll"}, true},  // empty database
    };
    catalogue.AddPackage(Y("PKG/Kernel"));  // a package record whenever the database loads
    for (const auto& c : cases) {
        catalogue.database.RemoveAllSubItems();
        if (c.packages) catalogue.AddDatabaseEntry(Y("Kernel"));
        PublishCatalogue();
        options.UninstallMode = c.uninstall;
        options.SilentMode = c.silent;
        LogFile.Open(Y(dir.File("log.txt")), YFileStream::kWrite | YFileStream::kCreate);
        ASSERT_EQ(Build(), "");
        const std::string log = Log();
        // Each action's first log line.
        auto marker = [](const std::string& action) {
            if (action == "UninstallAll") return std::string("Error: No pkg is installed and attempting to uninstall");
            if (action == "CheckForUpdates") return std::string("Check for updates, beta:");
            return std::string("Install/change: Nothing new to install / change.");
        };
        for (const char* action : c.ran) EXPECT_NE(log.find(marker(action)), std::string::npos) << action;
        for (const char* action : c.notRan) EXPECT_EQ(log.find(marker(action)), std::string::npos) << action;
        EXPECT_EQ(window->worker != nullptr, c.worker) << c.uninstall << c.silent << c.packages;
        window.reset();
    }
}

TEST_F(ManagerWindowTest, VstFolderRules) {
    PublishCatalogue();
    const std::string defaults = Ascii(YModule::GetDataPath_File_User(Y("DefaultPaths.xml"), false));
    WriteFile(defaults,
              "<Paths><Path id=\"vstplugins64\">/from/defaults</Path><Path id=\"vstplugins64\">/second</Path></Paths>");
    const std::string fallback = Ascii(JoinPath(GetSystemFolder(kSystemFolderHome), Y(".vst/Corvanta")));
    const struct {
        bool cloud;
        bool storedEmpty;
        const char* expected;
    } cases[] = {
        {false, false, "/from/defaults"},
        {false, true, nullptr},  // present but empty: the fallback, whatever DefaultPaths says
        {true, false, ""},       // "/voruvid": nothing read
    };
    for (const auto& c : cases) {
        options.CloudMode = c.cloud;
        if (c.storedEmpty) WritePackageSettings({{"VST64PluginsPath", ""}});
        else fs::remove(dir.File("data/SettingsPackage.xml"));
        ASSERT_EQ(Build(), "");
        EXPECT_EQ(Ascii(window->model.vst64PluginsPath), c.expected ? c.expected : fallback.c_str());
        window.reset();
    }
}

TEST_F(ManagerWindowTest, StoredDownloadPathGetsTheMakerFolder) {
    PublishCatalogue();
    WritePackageSettings({{"DownloadPath", "/packs"}, {"OfflineFolderPath", ""}, {"InstalledVersion", ""}});
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(Ascii(window->model.state.DownloadPath), "/packs/Corvanta");
    EXPECT_EQ(Ascii(window->model.offlineFolderPath), "/packs/Corvanta");
    EXPECT_EQ(Ascii(window->model.installedVersion), "17");
}

// What the start read of SettingsPackage.xml is taken while the file is the one read; a file
// written since is read anew, and a document is taken once.
TEST_F(ManagerWindowTest, TheSettingsTheStartReadAreTakenWhileTheFileIsUnchanged) {
    PublishCatalogue();
    const YString path = Y(dir.File("data/SettingsPackage.xml"));
    auto readFile = [&](const char* kept) {
        WritePackageSettings({{"DownloadPath", "/file"}});
        auto read = std::make_shared<ReadSettingsFile>();
        read->path = path;
        LoadXmlFile(read->document, path, read->record);
        if (kept) widgetxml::SetText(read->document, "DownloadPath", Y(kept));  // tells the two apart
        state.packageSettingsRead = read;
    };
    const auto downloadPath = [this] { return Ascii(window->model.state.DownloadPath); };

    readFile("/kept");
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(downloadPath(), "/kept/Corvanta");
    EXPECT_EQ(window->model.packageSettings.Name(), YString("VeltranePackagesSettings"));
    window.reset();

    readFile("/kept");
    WritePackageSettings({{"DownloadPath", "/written"}});
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(downloadPath(), "/written/Corvanta");
    window.reset();

    // The file stays as it was read; a second window of the same run state reads it.
    readFile(nullptr);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(Build(), "");
        EXPECT_EQ(downloadPath(), "/file/Corvanta") << i;
        window.reset();
    }
    state.packageSettingsRead = nullptr;
}

TEST_F(ManagerWindowTest, DefinitionFallsBackToTheInstallFile) {
    catalogue.AddPlugin(Y("Synths"), Y("Alpha"));
    PublishCatalogue();
    web.Publish("download/YInstallerDefinition.ybx", "not a ybx file");
    web.Publish("download/YInstallerDefinition.install", Bytes(catalogue.definition, false));
    ASSERT_EQ(Build(), "");
    EXPECT_GT(window->model.definition.ChildCount(), 0);
    EXPECT_NE(Log().find("re-downloading InstallerDefinition.install instead"), std::string::npos);
    window.reset();

    boxes.clear();
    web.Publish("download/YInstallerDefinition.install", "<broken");
    EXPECT_EQ(Build(), "InstallerDefinition.ybx is probably corrupt, please reinstall the app.");
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("Could not load file InstallerDefinition.install."), std::string::npos);
}

// The probe's thread fetches the three catalogue files once its test passed; the loads take them,
// so each is asked for once, after the test, and reads as served.
TEST_F(ManagerWindowTest, TheCatalogueFilesAreFetchedOnceBesideTheSettingsRead) {
    catalogue.AddPlugin(Y("Synths"), Y("Alpha"));
    catalogue.AddPackage(Y("pkg/alpha.pkgy"), Y("Alpha"));
    catalogue.AddDatabaseEntry(Y("Alpha"));
    PublishCatalogue();
    WritePackageSettings({{"DownloadPath", dir.File("downloads")}});
    const size_t before = web.Server().Requests().size();  // the suite's site keeps every request
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(window->model.plugins.Count(), 1);
    EXPECT_EQ(window->model.packages.Count(), 1);
    const auto requests = web.Server().Requests();
    std::vector<std::string> paths;
    for (size_t i = before; i < requests.size(); ++i) paths.push_back(requests[i].path);
    const std::vector<std::string> expected = {"/download/ConnectionTest.pkgy", "/download/YInstallerDefinition.ybx",
                                               "/download/PRODUCTSX.xml", "/download/YINSTALLERDATABASE.xml"};
    ASSERT_GE(paths.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.begin() + 4), expected);
    for (const std::string& path : expected) EXPECT_EQ(std::count(paths.begin(), paths.end(), path), 1) << path;
}

TEST_F(ManagerWindowTest, CorruptDownloadsEndConstruction) {
    const struct {
        const char* file;
        const char* bytes;
        const char* message;
    } cases[] = {
        {"download/PRODUCTSX.xml", "<products", "Downloaded list of available addons - PRODUCTSX.xml is corrupt."},
        {"download/PRODUCTSX.xml", "<products/>", "Downloaded list of available addons - PRODUCTSX.xml is corrupt."},
        {"download/YINSTALLERDATABASE.xml", "<db",
         "Downloaded list of available packages - INSTALLERDATABASE.xml is corrupt."},
    };
    for (const auto& c : cases) {
        PublishCatalogue();
        web.Publish(c.file, c.bytes);
        EXPECT_EQ(Build(), c.message) << c.file << " " << c.bytes;
    }
}

TEST_F(ManagerWindowTest, MissingCatalogueFilesAreReportedAndConstructionGoesOn) {
    web.Publish("download/ConnectionTest.pkgy", "ok");
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(window->model.definition.ChildCount(), 0);
    const std::string log = Log();
    EXPECT_NE(log.find("Could not download file InstallerDefinition.ybx."), std::string::npos);
    EXPECT_NE(log.find("Could not download the list of available addons."), std::string::npos);
    EXPECT_NE(log.find("Could not download the list of available packages - INSTALLERDATABASE.xml."), std::string::npos);
    for (const char* text : {"Could not download file InstallerDefinition.ybx.\nPlease check your internet connection.",
                             "Could not download the list of available addons.\nPlease check",
                             "INSTALLERDATABASE.xml.\nPlease check your internet connection."}) {
        bool shown = false;
        for (const std::string& box : boxes) shown = shown || box.find(text) != std::string::npos;
        EXPECT_TRUE(shown) << text;
    }
}

TEST_F(ManagerWindowTest, SilentOfflineRunEndsWithCodeTwoAndStartsNoWorker) {
    options.SilentMode = true;  // the server answers 404 for the connection test
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(window->model.exitCode, 2);
    EXPECT_FALSE(window->WorkerRunning());
    EXPECT_EQ(window->worker, nullptr);
    EXPECT_TRUE(boxes.empty());
    const std::string log = Log();
    EXPECT_NE(log.find("Veltrane is in OFFLINE mode!"), std::string::npos);
    EXPECT_NE(log.find("Error: Could not fully connect to company servers."), std::string::npos);
    EXPECT_NE(log.find("All Veltrane controls were created successfully."), std::string::npos);
    EXPECT_NE(log.find("Closing Veltrane, error code: 2"), std::string::npos);
    // A machine never online: no content-pack list yet (nothing corrupt), and the window opens
    // without packs; the log says why the test failed.
    EXPECT_NE(log.find("OFFLINE mode: no list of available addons (PRODUCTSX.xml) is kept yet"), std::string::npos);
    EXPECT_EQ(log.find("List of available addons is corrupt"), std::string::npos);
    EXPECT_NE(log.find("The connection test failed: Cannot download the file."), std::string::npos);
    window.reset();

    // An uninstall on a machine never online cannot know the packages: it fails (5) and says why.
    options.UninstallMode = true;
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(window->model.exitCode, 5);
}

TEST_F(ManagerWindowTest, OfflineWindowReadsTheDataFolder) {
    WriteFile(dir.File("data/PRODUCTSX.xml"), "<products server=\"https://127.0.0.1:1/\"/>");
    ASSERT_EQ(Build(), "");
    EXPECT_TRUE(window->model.state.OfflineMode);
    ASSERT_EQ(boxes.size(), 1u);  // the OFFLINE notice
    EXPECT_NE(boxes[0].find("YVeltrane is running in OFFLINE mode!"), std::string::npos);
    EXPECT_NE(boxes[0].find("/downloads/offline, where you can download"), std::string::npos);
    EXPECT_EQ(Ascii(window->site.serverBase), "https://127.0.0.1:1");
    const std::string log = Log();
    EXPECT_NE(log.find("OFFLINE mode: List of available addons is corrupt"), std::string::npos);
    EXPECT_NE(log.find("Cannot load file INSTALLERDATABASE.ybx, offline data probably not loaded yet. "),
              std::string::npos);
    EXPECT_NE(Ascii(ManagerWindow::TitleMarkup(true)).find("YVeltrane - OFFLINE MODE"), std::string::npos);
    ASSERT_NE(window->Native(), nullptr);
    EXPECT_EQ(headless->Title(window->Native()->handle), "YVeltrane - OFFLINE MODE");
    window.reset();

    WriteFile(dir.File("data/PRODUCTSX.xml"), "<products/>");
    EXPECT_EQ(Build(), "List of available addons is corrupt, please reinstall YVeltrane.");
}

TEST_F(ManagerWindowTest, OfflineControlStatesFollowTheLoadedData) {
    WriteFile(dir.File("data/PRODUCTSX.xml"), "<products server=\"https://127.0.0.1:1/\"><item/></products>");
    ASSERT_EQ(Build(), "");
    auto* panel = window->settingsPage;
    YButton* download = window->downloadOfflineDataButton = new YButton(panel, Y("d"), YCaptionRef(), YListenerRecord());
    YButton* load = window->loadOfflineDataButton = new YButton(panel, Y("l"), YCaptionRef(), YListenerRecord());
    YButton* install = window->installChangeButton = new YButton(panel, Y("i"), YCaptionRef(), YListenerRecord());
    YButton* repair = window->repairButton = new YButton(panel, Y("r"), YCaptionRef(), YListenerRecord());
    load->SetEnabled(false);
    for (bool present : {false, true}) {
        window->model.state.OfflinePackagesPresent = present;
        window->UpdateControlsForOfflineMode();
        EXPECT_FALSE(download->IsEnabled());
        EXPECT_TRUE(load->IsEnabled());
        EXPECT_EQ(install->IsEnabled(), present);
        EXPECT_EQ(repair->IsEnabled(), present);
    }
}

TEST_F(ManagerWindowTest, StoredScaleIsAppliedAtStart) {
    PublishCatalogue();
    const struct {
        const char* stored;
        bool silent;
        double scale;
        bool logged;
        const char* storedBack;
    } cases[] = {
        {"1.3", false, 1.3, true, "1.3"},
        {"1", false, 1.0, false, "1"},
        {"3", false, 2.0, true, "2"},
        {"1.3", true, 1.3, false, "1.3"},
    };
    for (const auto& c : cases) {
        options.SilentMode = c.silent;
        WritePackageSettings({{"Scale", c.stored}});
        LogFile.Open(Y(dir.File("log.txt")), YFileStream::kWrite | YFileStream::kCreate);
        ASSERT_EQ(Build(), "");
        EXPECT_DOUBLE_EQ(window->guiScale, c.scale) << c.stored;
        EXPECT_EQ(Log().find("Updating scale to : ") != std::string::npos, c.logged) << c.stored;
        EXPECT_EQ(std::stod(Attribute(window->model.packageSettings, "Scale")), std::stod(c.storedBack)) << c.stored;
        window.reset();
    }
}

TEST_F(ManagerWindowTest, ScaleStepsStayWithinTheirRange) {
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    window->guiScale = 0.45;
    window->OnScaleDown();
    EXPECT_DOUBLE_EQ(window->guiScale, 0.4);
    EXPECT_NE(Log().find("Updating scale to : 0.4000"), std::string::npos);
    EXPECT_NE(Log().find("Scale updated to : 0.4000"), std::string::npos);
    window->guiScale = 1.0;
    for (int i = 0; i < 10; ++i) window->OnScaleUp();
    EXPECT_DOUBLE_EQ(window->guiScale, 2.0);
    window->OnScaleUp();
    EXPECT_DOUBLE_EQ(window->guiScale, 2.0);
    EXPECT_EQ(Attribute(window->model.packageSettings, "Scale"), "2");
}

TEST_F(ManagerWindowTest, CloseGuardAsksBeforeCuttingWorkOff) {
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    boxes.clear();
    EXPECT_TRUE(window->QueryClose());
    EXPECT_TRUE(boxes.empty());

    window->model.installationRunning = 1;
    answers = {4};  // No
    EXPECT_FALSE(window->QueryClose());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Exiting now may result in an inconsistent data state."), std::string::npos);
    answers = {3};  // Yes: closes without clearing marks
    window->model.runningAction = 1;
    EXPECT_TRUE(window->QueryClose());
    EXPECT_EQ(window->model.runningAction, 1);
    window->model.installationRunning = 0;

    answers = {4};
    EXPECT_FALSE(window->QueryClose());
    EXPECT_NE(boxes.back().find("Do you really want to cancel the whole (un)installaion process?"), std::string::npos);
    fs::remove(dir.File("data/SettingsPlugins.xml"));
    answers = {3};
    EXPECT_TRUE(window->QueryClose());
    EXPECT_TRUE(fs::exists(dir.File("data/SettingsPlugins.xml")));  // the marks were cleared and saved

    window->model.runningAction = 0;
    window->model.offlineJob = 2;
    answers = {4};
    EXPECT_FALSE(window->QueryClose());
    EXPECT_NE(boxes.back().find("Download of offline installation data is in progress."), std::string::npos);
    window->model.offlineJob = 0;
}

// A window another program destroyed asks nothing: it closes as the close guard's Yes closes it
// (the marks of the action cleared and saved).
TEST_F(ManagerWindowTest, AWindowDestroyedOutsideClosesWithoutAQuestion) {
    catalogue.AddPlugin(Y("Synths"), Y("Alpha"));
    catalogue.AddPackage(Y("pkg/alpha.pkgy"), Y("Alpha"));
    catalogue.AddDatabaseEntry(Y("Alpha"));
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    window->ShowWindow();
    ASSERT_TRUE(window->IsVisible());
    ASSERT_NE(window->model.plugins.Count(), 0);
    PluginItem* plugin = *window->model.plugins.begin();
    plugin->install = 1;
    window->model.runningAction = 1;
    fs::remove(dir.File("data/SettingsPlugins.xml"));
    boxes.clear();
    veltrane::platform::display::ServerEvent gone;
    gone.type = veltrane::platform::display::ServerEvent::kDestroyed;
    gone.window = window->Native()->handle;
    dynamic_cast<veltrane::platform::display::HeadlessServer&>(system->Server()).Inject(gone);
    while (system->PumpMessages() > 0) {
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(plugin->install, 0);
    EXPECT_TRUE(fs::exists(dir.File("data/SettingsPlugins.xml")));
    window->model.runningAction = 0;
}

TEST_F(ManagerWindowTest, TimerRunsTheFinishHandlers) {
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    window->model.installFinished.store(1);
    window->OnTimer();
    EXPECT_EQ(window->model.installFinished.load() & 1, 0);
    window->model.offlineDataFinished.store(1);
    window->OnTimer();
    EXPECT_EQ(window->model.offlineDataFinished.load() & 1, 0);
    EXPECT_NE(Log().find("Offline folder successfully created!"), std::string::npos);
}

// An idle window's timer invalidates nothing, so the frame ticks present nothing; a status that
// changes repaints again.
TEST_F(ManagerWindowTest, AnIdleWindowsTimerPresentsNothing) {
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    window->ShowWindow();
    const auto ticks = [&](int count) {
        for (int i = 0; i < count; ++i) {
            window->OnTimer();
            window->FlushInvalidation();  // what the frame tick does for each window
            while (system->PumpMessages() > 0) {
            }
        }
    };
    ticks(6);
    const auto handle = window->Native()->handle;
    const int32_t presented = headless->PresentCount(handle);
    ASSERT_GT(presented, 0);
    ticks(9);
    EXPECT_EQ(headless->PresentCount(handle), presented);
    SetDownloadStatus(Y("Downloading Demo Kit"), true, 0.5);
    ticks(1);
    EXPECT_GT(headless->PresentCount(handle), presented);
    SetDownloadStatus(YString(), true, 0);
}

TEST_F(ManagerWindowTest, TheStatusLineTheVersionLabelAndTheOfflineButtonShowWhatTheyAreGiven) {
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    // What each control shows is its own caption, not the base control's title text.
    const auto shown = [](YStatic* control) {
        return control != nullptr ? Ascii(ItemText::Get(control->GetCaption(nullptr, 0, 0).Get())) : std::string("(none)");
    };
    // A first start knows no installed version: the end of the construction shows the default.
    EXPECT_EQ(shown(window->pluginVersionLabel), "Plugin v17");
    const auto* label = dynamic_cast<const YCaption*>(window->pluginVersionLabel->GetCaptionRef()->Get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->alignment, 0) << "centred as a block";
    window->SetVersionCaption(Y("Plugin v17.05"));
    EXPECT_EQ(shown(window->pluginVersionLabel), "Plugin v17.05");
    // The timer's status after a run: its last text replaces what the installers showed.
    window->model.reporter.SetText(Y("Extracting Demo Kit/hat.wav"), true);
    SetDownloadStatus(Y("Installation of Demo Kit addon finished successfully."), true, 0);
    window->OnTimer();
    EXPECT_EQ(shown(window->statusText), "Installation of Demo Kit addon finished successfully.");
    window->downloadOfflineDataButton->SetCaption(YCaptionRef(Y("Cancel"), 24));
    window->ResetOfflineDataButton();
    EXPECT_EQ(shown(window->downloadOfflineDataButton), "Download offline installation data");
    SetDownloadStatus(YString(), true, 0);
}

TEST_F(ManagerWindowTest, ShutdownStoresTheKeysAndRemovesTheSideFiles) {
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    window->model.installedVersion = Y("18.2");
    window->manualPluginVersion = 3;
    window->model.vst64PluginsPath = Y("/vst");
    WriteFile(dir.File("data/a.pkg.md5"), "x");
    WriteFile(dir.File("data/b.md5"), "y");
    window.reset();
    EXPECT_FALSE(fs::exists(dir.File("data/a.pkg.md5")));
    EXPECT_FALSE(fs::exists(dir.File("data/b.md5")));
    EXPECT_FALSE(LogFile.IsOpen());

    YXmlNode stored;
    LoadManagerDocument(stored, Y(dir.File("data/SettingsPackage.xml")));
    const char* keys[] = {"InstalledVersion",
                          "CheckBeta",
                          "CheckTNLInstr",
                          "ManualPluginVersion",
                          "CheckVST",
                          "CheckVST3",
                          "CheckAAX",
                          "CheckAutoPkgUpdate",
                          "CheckAutoSelfUpdate",
                          "CheckAutoClearPkgs",
                          "CheckOffInstallerPC",
                          "CheckOffInstallerMac",
                          "VST64PluginsPath"};
    std::vector<std::string> order;
    for (YXmlAttribute* a = stored.Attributes().First(); a != nullptr; a = a->next)
        order.push_back(Ascii(YString(a->name.Name())));
    std::vector<std::string> expected(std::begin(keys), std::end(keys));
    std::vector<std::string> tail;
    for (const std::string& name : order)
        if (std::find(expected.begin(), expected.end(), name) != expected.end()) tail.push_back(name);
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(Attribute(stored, "InstalledVersion"), "18.2");
    EXPECT_EQ(Attribute(stored, "ManualPluginVersion"), "3");
    EXPECT_EQ(Attribute(stored, "CheckVST"), "1");  // the Settings page checks a missing key
    EXPECT_EQ(Attribute(stored, "VST64PluginsPath"), "/vst");
    for (const char* file : {"Settings.xml", "SettingsPlugins.xml"})
        EXPECT_TRUE(fs::exists(dir.File(std::string("data/") + file))) << file;
}

TEST_F(ManagerWindowTest, NothingIsStoredAfterAPreparedSetup) {
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    for (const char* file : {"Settings.xml", "SettingsPackage.xml", "SettingsPlugins.xml"})
        fs::remove(dir.File(std::string("data/") + file));
    WriteFile(dir.File("data/b.md5"), "y");
    window->selfUpdate.upToDate = false;
    window.reset();
    for (const char* file : {"Settings.xml", "SettingsPackage.xml", "SettingsPlugins.xml"})
        EXPECT_FALSE(fs::exists(dir.File(std::string("data/") + file))) << file;
    EXPECT_TRUE(fs::exists(dir.File("data/b.md5")));
}

/// The content-pack page's filter box of the pack type, or null.
YCheckBox* FilterBox(YControl& control, const char* type) {
    for (YControl* child : control.Children()) {
        if (auto* box = dynamic_cast<YCheckBox*>(child); box != nullptr && Ascii(box->Name()) == type) return box;
        if (YCheckBox* found = FilterBox(*child, type)) return found;
    }
    return nullptr;
}

// A window destroyed while it is still shown (the run's modal loop closes it first; a run left by
// an exception does not) closes itself while the model its filter boxes are bound to still lives:
// it stores the state it showed, and the next window shows that state again.
TEST_F(ManagerWindowTest, AWindowDestroyedWhileShownStoresTheStateItShowed) {
    catalogue.AddContentPack(Y("Kit"), Y("packs/Kit.yproduct"));
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    const std::string stateFile = Ascii(window->WindowStateFilePath());
    ASSERT_FALSE(fs::exists(stateFile));  // a fresh window: no state of an earlier test
    window->SetSize(1200, 900);
    window->ShowWindow();
    ASSERT_NE(window->contentPackPage, nullptr);
    YCheckBox* box = FilterBox(*window->contentPackPage, "Tonalith");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->State(), 1);
    box->Toggle();
    ASSERT_EQ(*window->model.addonFilters.FindValue(Y("Tonalith")), 0);

    window.reset();
    ASSERT_TRUE(fs::exists(stateFile));

    LogFile.Open(Y(dir.File("log.txt")), YFileStream::kWrite | YFileStream::kCreate);
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(*window->model.addonFilters.FindValue(Y("Tonalith")), 1);
    window->ShowWindow();  // the first show reads the stored state
    EXPECT_EQ(*window->model.addonFilters.FindValue(Y("Tonalith")), 0);
    window->CloseWindow();
}

}  // namespace
}  // namespace managertest

namespace managertest {
namespace {


TEST_F(ManagerWindowTest, ScaleStepsZoomTheWindowsStyle) {
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    const std::unique_ptr<YTexturedStyle> style = BuiltInStyle();
    window->SetStyle(style.get());
    const YString sample = Y("The quick brown fox jumps over the lazy dog");
    const int32_t textWidth = window->GetFont().GetTextWidth(sample);
    ASSERT_GT(textWidth, 0);
    EXPECT_EQ(style->ScaleX(100), 100);

    window->OnScaleUp();
    EXPECT_EQ(style->ScaleX(100), 110);                            // sizes and borders follow the zoom
    EXPECT_GT(window->GetFont().GetTextWidth(sample), textWidth);  // the fonts are read at the new size
    window->OnScaleDown();
    window->OnScaleDown();
    EXPECT_EQ(style->ScaleX(100), 90);
    EXPECT_LT(window->GetFont().GetTextWidth(sample), textWidth);
    EXPECT_EQ(Attribute(window->model.packageSettings, "Scale"), "0.9");

    // A style that cannot be read again: logged only, and the GUI keeps its visual scale.
    style->SetResources(std::make_unique<YResourceLibrary>());
    window->OnScaleUp();
    EXPECT_NE(Log().find("UpdateScale error: "), std::string::npos);
    EXPECT_DOUBLE_EQ(window->guiScale, 1.0);
    EXPECT_EQ(style->ScaleX(100), 90);
    EXPECT_EQ(Attribute(window->model.packageSettings, "Scale"), "0.9");
    window->SetStyle(nullptr);
}

// The title band's icon follows the style's scale (44 x 44 pixels at density 2 times the scale),
// so at 0.7 it stays inside the band, which shrinks with the scale.
TEST_F(ManagerWindowTest, TheTitleIconFollowsTheScale) {
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    const std::unique_ptr<YTexturedStyle> style = BuiltInStyle();
    window->SetStyle(style.get());
    EXPECT_EQ(window->titleIcon.Width(), 44);
    // Each step ends with the GUI subsystem's update of the style's windows (YWindows::UpdateStyle),
    // which this fixture has none of: the window is told its style changed.
    const auto step = [this](void (ManagerWindow::*command)()) {
        (window.get()->*command)();
        window->OnStyleChanged();
    };
    for (int32_t i = 0; i < 3; ++i) step(&ManagerWindow::OnScaleDown);
    ASSERT_DOUBLE_EQ(window->guiScale, 0.7);
    window->LayoutWindow();
    EXPECT_EQ(window->titleIcon.Width(), 31);
    EXPECT_EQ(window->titleIcon.Height(), 31);
    EXPECT_EQ(window->titleIcon.PixelDensity(), 2);
    CaptionBar* bar = window->Attachments().FindObject<CaptionBar>(CaptionBar::kTag);
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(bar->panel->textSpace->Height(), (window->titleIcon.Height() + 1) / 2) << "the icon overflows the band";
    for (int32_t i = 0; i < 3; ++i) step(&ManagerWindow::OnScaleUp);
    EXPECT_EQ(window->titleIcon.Width(), 44);
    window->SetStyle(nullptr);
}

// Tiles of a category marked "hidden" are hidden at start wherever the category stands; the
// other categories' tiles stay.
TEST_F(ManagerWindowTest, HiddenCategoriesAreHiddenAtStart) {
    const struct {
        const char* name;
        bool hidden;
        const char* plugin;
    } categories[] = {{"Effects", false, "Echo"}, {"Lab", true, "Prototype"}, {"Synths", false, "Organ"}};
    for (const auto& c : categories) {
        YXmlNode* category = catalogue.definition.AddChild(YString("category"));
        widgetxml::SetText(*category, "name", c.name);
        widgetxml::SetInt(*category, "columns", 2);
        if (c.hidden) widgetxml::SetInt(*category, "hidden", 0);  // present is enough
        widgetxml::SetText(*category->AddChild(YString("item")), "name", c.plugin);
    }
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    ASSERT_EQ(window->model.plugins.Count(), 3);
    for (PluginItem* plugin : window->model.plugins) {
        ASSERT_NE(TileOf(*plugin), nullptr);
        EXPECT_EQ(TileOf(*plugin)->IsVisible(), !plugin->hiddenCategory) << Ascii(plugin->name);
    }
}

}  // namespace
}  // namespace managertest
