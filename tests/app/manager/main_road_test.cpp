// The main road on loopback: a generated catalogue of plug-ins in one binaries package, published
// with the package archive and its side file, installed silently (all, a list) and through the
// window on the headless back end (tiles clicked, INSTALL / CHANGE, repair, uninstall all).

#include <chrono>
#include <map>
#include <thread>

#include "app/catalogue/package_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/manager/record_tiles.h"
#include "gui/widgets/basic/static_texts.h"
#include "tests/app/manager/manager_window_fixture.h"
#include "xml/archive/archive.h"
#include "xml/dom/widget_xml.h"

using namespace veltrane;

namespace managertest {
namespace {

/// Files and folders in and below a folder, with the files' bytes (folders as "<dir>").
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> tree;
    if (!fs::exists(root)) return tree;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        tree[fs::relative(entry.path(), root).string()] = entry.is_directory() ? "<dir>" : ReadFile(entry.path().string());
    return tree;
}

class MainRoadTest : public ManagerWindowTest {
protected:
    MainRoadTest() {
        const std::string home = Ascii(GetSystemFolder(kSystemFolderHome));
        vst3 = home + "/.vst3";
        vst = home + "/.vst/Corvanta";
    }
    ~MainRoadTest() override {
        // As the modal run's end does: the window is closed (its state saved) before it goes.
        if (window && window->IsVisible()) window->CloseWindow();
        window.reset();
        std::error_code ignored;
        for (const std::string& name : products) {
            for (const std::string& file : Files(name)) {
                fs::remove(vst + "/" + file, ignored);
                fs::remove(vst3 + "/" + file, ignored);
            }
        }
        // The maker's VST folder an install made goes when it is empty, as an uninstall does.
        fs::remove(vst, ignored);
    }

    static std::vector<std::string> Files(const std::string& name) { return {name + ".so", name + "-readme.txt"}; }

    /// The plug-ins and, as in the maker's catalogue, the one binaries package "VURAdozavu_binx64"
    /// in version 17.01 that holds them all: its component "Corvanta Plugins" installs into the
    /// VST folder and, through its VST3 copy, into "{vst3}"; a run installs or removes the files
    /// of the plug-ins it names (files are detected by the plug-in's name).
    void AddProducts(const std::vector<std::string>& names) {
        const YString binaries("VURAdozavu_binx64");
        catalogue.AddPackage(binaries, binaries, Y("global"));
        YXmlNode& entry = catalogue.AddDatabaseEntry(binaries);
        YXmlNode& version = *entry.AddChild(YString("package"));
        widgetxml::SetText(version, "version", "17.01");
        widgetxml::SetText(version, "time", "2024-01-10 10:00:00");

        YXmlNode component{YString("Component")};
        widgetxml::SetText(component, "name", Y("Corvanta Plugins"));
        widgetxml::SetText(component, "destination", Y("{vst}"));
        widgetxml::SetInt(component, "detectitems", 1);
        YXmlNode& copy = *component.AddChild(YString("copy"));
        widgetxml::SetText(copy, "name", Y("Corvanta Plugins (VST3)"));
        widgetxml::SetText(copy, "destination", Y("{vst3}"));
        const fs::path source = fs::path(dir.File("src"));
        fs::create_directories(source);
        for (const std::string& name : names) {
            // The page reads its categories straight below the definition's root.
            catalogue.AddPlugin(Y("Effects"), Y(name));
            for (const std::string& file : Files(name)) {
                WriteFile((source / file).string(), name + " " + file);
                YXmlNode* item = component.AddChild(YString("file"));
                widgetxml::SetText(*item, "path", Y(file));
                widgetxml::SetText(*item, "name", Y(file));
                widgetxml::SetText(*item, "op", "create");
            }
            products.push_back(name);
        }
        const std::string archive = dir.File("archives/binaries.pkgy");
        fs::create_directories(fs::path(archive).parent_path());
        YFileStream out;
        out.Open(Y(archive), YFileStream::kWrite | YFileStream::kCreate);
        YArchive::Write(Y(source.string()), component, out, YArchive::SourceFiles(), 0);
        out.Close();
        const std::string bytes = ReadFile(archive);
        const std::string digest = veltrane::test::BlockDigests(bytes)[0];
        const std::string served = "download/PKG/VURAdozavu_binx64/VURAdozavu_binx64_17.01.pkgy";
        web.Publish(served, bytes);
        web.Publish(served + ".md5", digest + "\n" + std::to_string(bytes.size()) + "\n\n" + digest + "\n");
    }

    /// Whether both files of the plug-in are in both plug-in folders.
    bool InstalledFiles(const std::string& name) {
        for (const std::string& file : Files(name)) {
            if (ReadFile(vst + "/" + file) != name + " " + file) return false;
            if (ReadFile(vst3 + "/" + file) != name + " " + file) return false;
        }
        return true;
    }
    bool AnyFile(const std::string& name) {
        for (const std::string& file : Files(name))
            if (fs::exists(vst + "/" + file) || fs::exists(vst3 + "/" + file)) return true;
        return false;
    }

    // ---- The window on the headless back end ----

    /// Gives the window a size and shows it, as the run routine's modal run does.
    void Show() {
        window->SetSize(1400, 1000);
        window->ShowWindow();
        Settle();
    }
    void Settle() {
        window->LayoutWindow();
        while (system->PumpMessages() > 0) {
        }
        GlobalEventQueue().ExecutePending();
    }
    /// A left click in the middle of the control, injected into the window.
    void Click(YControl* control) {
        const int32_t x = control->WindowPosition().x + control->Width() / 2;
        const int32_t y = control->WindowPosition().y + control->Height() / 2;
        for (int32_t kind : {InputEvent::kMove, InputEvent::kLeftDown, InputEvent::kLeftUp}) {
            veltrane::platform::display::ServerEvent e;
            e.kind = kind;
            e.x = x;
            e.y = y;
            if (kind == InputEvent::kLeftDown) e.key = InputEvent::kLeftButton;
            InjectInput(window.get(), e);
        }
        Settle();
    }
    PluginItem& Plugin(const std::string& name) {
        for (PluginItem* plugin : window->model.plugins)
            if (Ascii(plugin->name) == name) return *plugin;
        throw std::runtime_error(name);
    }
    /// Clicks the plug-in's name text, which toggles its tile (the picture is empty here).
    void Toggle(const std::string& name) { Click(TileOf(Plugin(name))->Children()[1]); }

    /// Lets the worker carry the run out, then lets the window's 100 ms timer (on the virtual
    /// clock) run the end of the run; the end box is answered through the modal-run hook.
    void RunToEnd() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((window->model.installFinished.load() & 1) == 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        ASSERT_EQ(window->model.installFinished.load() & 1, 1) << Log();
        headless->AdvanceClock(100);
        Settle();
        EXPECT_EQ(window->model.runningAction, 0);
    }
    bool Boxed(const std::string& text) {
        for (const std::string& box : boxes)
            if (box.find(text) != std::string::npos) return true;
        return false;
    }

    std::string vst3;
    std::string vst;
    std::vector<std::string> products;
    bool vstBox = true;
    bool vst3Box = true;
};

TEST_F(MainRoadTest, SilentInstallOfAllPlugins) {
    AddProducts({"Echo", "Reverb"});
    PublishCatalogue();
    options.SilentMode = options.SilentAllPlugins = true;
    ASSERT_EQ(Build(), "");
    window->WaitForWorker();
    EXPECT_EQ(window->model.exitCode, 0) << Log();
    for (const char* name : {"Echo", "Reverb"}) EXPECT_TRUE(InstalledFiles(name)) << name << Log();
    for (PluginItem* plugin : window->model.plugins) EXPECT_TRUE(plugin->installed) << Ascii(plugin->name);
}

TEST_F(MainRoadTest, SilentInstallOfAList) {
    AddProducts({"Echo", "Reverb"});
    PublishCatalogue();
    options.SilentMode = true;
    options.SilentPluginList.Append_String("reverb");  // names compare without regard to case
    ASSERT_EQ(Build(), "");
    window->WaitForWorker();
    EXPECT_EQ(window->model.exitCode, 0) << Log();
    EXPECT_TRUE(InstalledFiles("Reverb")) << Log();
    // A plug-in that was not installed leaves no trace, not even an empty folder.
    EXPECT_FALSE(AnyFile("Echo"));
}

TEST_F(MainRoadTest, WithTheWindowInstallChangeRepairAndUninstallAll) {
    AddProducts({"Echo", "Reverb"});
    PublishCatalogue();
    const auto before3 = Snapshot(vst3);
    const auto beforeVst = Snapshot(fs::path(vst).parent_path());
    ASSERT_EQ(Build(), "");
    // The VST and VST3 boxes of the Settings page, both on.
    window->model.formatBoxes[0] = &vstBox;
    window->model.formatBoxes[1] = &vst3Box;
    Show();

    // INSTALL / CHANGE with both tiles clicked.
    Toggle("Echo");
    Toggle("Reverb");
    ASSERT_TRUE(TileOf(Plugin("Echo"))->selected && TileOf(Plugin("Reverb"))->selected);
    Click(window->installChangeButton);
    EXPECT_EQ(window->model.runningAction, 1);
    RunToEnd();
    EXPECT_TRUE(Boxed("Install/change of selected plugins finished successfully.")) << Log();
    for (const char* name : {"Echo", "Reverb"}) {
        EXPECT_TRUE(InstalledFiles(name)) << name << Log();
        EXPECT_TRUE(Plugin(name).installed);
    }

    // A second INSTALL / CHANGE with Reverb deselected uninstalls it alone.
    boxes.clear();
    Toggle("Reverb");
    Click(window->installChangeButton);
    RunToEnd();
    EXPECT_TRUE(Boxed("Install/change of selected plugins finished successfully.")) << Log();
    EXPECT_TRUE(InstalledFiles("Echo"));
    EXPECT_FALSE(AnyFile("Reverb")) << Log();
    EXPECT_FALSE(Plugin("Reverb").installed);

    // Repair from the packages present ("No" to downloading them again) restores a deleted file.
    fs::remove(vst3 + "/Echo.so");
    Click(window->repairButton);
    EXPECT_TRUE(Boxed("Do you want to re-download all the installation packages?"));
    RunToEnd();
    EXPECT_TRUE(InstalledFiles("Echo")) << Log();

    // Uninstall all, confirmed: the plug-in folders are as they were before the first install.
    answers.push_back(3);
    Click(window->uninstallAllButton);
    EXPECT_TRUE(Boxed("Do you want to uninstall all plugins?"));
    EXPECT_EQ(window->model.runningAction, 2);
    RunToEnd();
    EXPECT_EQ(Snapshot(vst3), before3) << Log();
    EXPECT_EQ(Snapshot(fs::path(vst).parent_path()), beforeVst);
    for (PluginItem* plugin : window->model.plugins) {
        EXPECT_FALSE(plugin->installed) << Ascii(plugin->name);
        EXPECT_FALSE(TileOf(*plugin)->selected) << Ascii(plugin->name);
    }
}

}  // namespace
}  // namespace managertest
