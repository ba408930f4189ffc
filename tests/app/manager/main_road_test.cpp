// The main road on loopback: a generated catalogue of plug-ins with one package each, published
// with the package archives and their side files, installed by a silent run of the window.

#include "app/catalogue/package_item.h"
#include "app/catalogue/plugin_item.h"
#include "gui/widgets/basic/widget_xml.h"
#include "tests/app/manager/manager_window_fixture.h"
#include "xml/archive/archive.h"

namespace managertest {
namespace {

class MainRoadTest : public ManagerWindowTest {
protected:
    MainRoadTest() { SilentPluginList.Clear_Strings(); }
    ~MainRoadTest() override { SilentPluginList.Clear_Strings(); }

    /// A plug-in with its package "<name>" in version 17.01, whose archive installs two files
    /// into "{vst3}/<name>".
    void AddProduct(const std::string& name) {
        // The page reads its categories straight below the definition's root.
        if (category == nullptr) {
            category = catalogue.definition.AddChild(YString("category"));
            widgetxml::SetText(*category, "name", "Effects");
            widgetxml::SetInt(*category, "columns", 4);
        }
        widgetxml::SetText(*category->AddChild(YString("item")), "name", Y(name));
        catalogue.AddPackage(Y(name));
        YXmlNode& entry = catalogue.AddDatabaseEntry(Y(name));
        YXmlNode& version = *entry.AddChild(YString("package"));
        widgetxml::SetText(version, "version", "17.01");
        widgetxml::SetText(version, "time", "2024-01-10 10:00:00");

        YXmlNode component{YString("Component")};
        widgetxml::SetText(component, "name", Y(name));
        widgetxml::SetText(component, "destination", Y("{vst3}/" + name));
        const fs::path source = fs::path(dir.File("src")) / name;
        fs::create_directories(source);
        for (const char* file : {"plugin.vst3", "readme.txt"}) {
            WriteFile((source / file).string(), name + " " + file);
            YXmlNode* item = component.AddChild(YString("file"));
            widgetxml::SetText(*item, "path", file);
            widgetxml::SetText(*item, "name", file);
            widgetxml::SetText(*item, "op", "create");
        }
        const std::string archive = dir.File("archives/" + name + ".pkgy");
        fs::create_directories(fs::path(archive).parent_path());
        YFileStream out;
        out.Open(Y(archive), YFileStream::kWrite | YFileStream::kCreate);
        YArchive::Write(Y(source.string()), component, out, YArchive::SourceFiles(), 0);
        out.Close();
        const std::string bytes = ReadFile(archive);
        const std::string digest = veltrane::test::BlockDigests(bytes)[0];
        const std::string served = "download/" + name + "/" + name + "_17.01.pkgy";
        web.Publish(served, bytes);
        web.Publish(served + ".md5", digest + "\n" + std::to_string(bytes.size()) + "\n\n" + digest + "\n");
    }

    YXmlNode* category = nullptr;
};

TEST_F(MainRoadTest, SilentInstallOfAllPlugins) {
    AddProduct("Echo");
    AddProduct("Reverb");
    PublishCatalogue();
    SilentMode = SilentAllPlugins = true;
    ASSERT_EQ(Build(), "");
    window->WaitForWorker();
    EXPECT_EQ(window->exitCode, 0) << Log();
    const std::string vst3 = Ascii(window->ExpandPathVariables(Y("{vst3}")));
    for (const char* name : {"Echo", "Reverb"}) {
        EXPECT_EQ(ReadFile(vst3 + "/" + name + "/plugin.vst3"), std::string(name) + " plugin.vst3") << Log();
        EXPECT_TRUE(fs::exists(vst3 + "/" + name + "/readme.txt"));
    }
    for (PluginItem* plugin : window->plugins) EXPECT_TRUE(plugin->installed) << Ascii(plugin->name);
    for (const char* name : {"Echo", "Reverb"}) fs::remove_all(vst3 + "/" + name);
}

TEST_F(MainRoadTest, SilentInstallOfAList) {
    AddProduct("Echo");
    AddProduct("Reverb");
    PublishCatalogue();
    SilentMode = true;
    SilentPluginList.Append_String("reverb");  // names compare without regard to case
    ASSERT_EQ(Build(), "");
    window->WaitForWorker();
    EXPECT_EQ(window->exitCode, 0) << Log();
    const std::string vst3 = Ascii(window->ExpandPathVariables(Y("{vst3}")));
    EXPECT_TRUE(fs::exists(vst3 + "/Reverb/plugin.vst3")) << Log();
    EXPECT_FALSE(fs::exists(vst3 + "/Echo/plugin.vst3"));
    for (const char* name : {"Echo", "Reverb"}) fs::remove_all(vst3 + "/" + name);
}

}  // namespace
}  // namespace managertest
