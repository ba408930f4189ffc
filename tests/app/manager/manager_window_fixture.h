#pragma once
// For the manager window tests: the headless GUI, a data folder and log in a temp folder, the
// loopback HTTPS site as the download server (published catalogue files), and a modal-run hook
// that records every box's texts and answers it (the queued answers first, else the default
// button).

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/download/server_access.h"
#include "app/run/manager_log.h"
#include "app/manager/manager_window.h"
#include "app/program/program_services.h"
#include "core/text/utf8_codec.h"
#include "gui/widgets/basic/button.h"
#include "gui/style/textured_style.h"
#include "gui/widgets/basic/static.h"
#include "gui/window/window_system.h"
#include "io/files/system_folders.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "tests/gui/dialogs/dialog_hooks.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_site.h"
#include "tools/demo/catalogue_builder.h"
#include "xml/module/library_subsystems.h"
#include "xml/module/module.h"
#include "xml/resources/resource_library.h"

using namespace veltrane;

namespace managertest {

namespace fs = std::filesystem;


inline std::string Ascii(const YString& text) { return ToNative(text); }
inline YString Y(const std::string& text) { return FromNative(text); }

/// The textured style over the program's built-in package, as the GUI start makes it.
inline std::unique_ptr<YTexturedStyle> BuiltInStyle() {
    YMemoryStream bytes;
    bytes.Attach(const_cast<uint8_t*>(LinkedResourcePack()), LinkedResourcePackSize());
    YResourceLibrary pack;
    pack.LoadFromMemory(bytes);
    auto style = std::make_unique<YTexturedStyle>();
    style->LoadResources(pack.GetResource(Y("ystyle")).GetStream());
    style->ReadDefinition(nullptr);
    return style;
}

/// The document as compressed YBX bytes or as XML text.
inline std::string Bytes(const YXmlNode& node, bool ybx) {
    YMemoryStream stream;
    if (ybx) node.SaveYbx(stream, true);
    else node.Save(stream, false, false);
    return std::string(reinterpret_cast<const char*>(stream.Data()), static_cast<size_t>(stream.GetSize()));
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

/// The captions of the control and its descendants, depth first.
inline void CollectCaptions(YControl& control, std::string& out) {
    for (YControl* child : control.Children()) {
        YString text = child->GetCaption();
        // Static texts and buttons keep their caption in a handle of their own.
        if (auto* shown = dynamic_cast<YStatic*>(child); shown != nullptr && text.IsEmpty())
            text = ItemText::Get(shown->GetCaption(nullptr, 0, 0).Get());
        out += Ascii(text);
        out += '\n';
        CollectCaptions(*child, out);
    }
}

class ManagerWindowTest : public dialogtest::DialogTest {
protected:
    // One site for the suite (its CA is made once); each test starts with nothing published.
    static void SetUpTestSuite() { site = new veltrane::test::TestSite(); }
    static void TearDownTestSuite() {
        delete site;
        site = nullptr;
    }

    ManagerWindowTest() : web(*site) {
        fs::remove_all(web.Dir().Path() / "site" / "download");
        state.DataFolder = Y(dir.File("data"));
        fs::create_directories(dir.File("data"));
        LogFile.Open(Y(dir.File("log.txt")), YFileStream::kWrite | YFileStream::kCreate);
        std::string base = web.Url("");
        base.pop_back();
        setenv("VELTRANE_SERVER", base.c_str(), 1);
        setenv("VELTRANE_CA_FILE", web.CaFile().c_str(), 1);
        catalogue.products.SetAttribute(YHashedName::FromLiteral("server"), Text(base));
        system->SetModalRunHook([this](veltrane::platform::display::WindowId id) {
            auto record = system->Find(id);
            auto* window = record != nullptr ? dynamic_cast<YControl*>(record->client) : nullptr;
            if (window == nullptr) return;
            std::string text = Ascii(window->GetCaption()) + "\n";
            CollectCaptions(*window, text);
            boxes.push_back(text);
            int32_t answer = window->defaultButton != nullptr ? window->defaultButton->modalValue : 2;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            system->EndModalLoop(id, answer);
        });
    }
    ~ManagerWindowTest() override {
        window.reset();
        system->SetModalRunHook(nullptr);
        if (LogFile.IsOpen()) LogFile.Close();
        unsetenv("VELTRANE_SERVER");
        unsetenv("VELTRANE_CA_FILE");
        for (const char* name : {"DefaultPaths.xml", "!DownloaderOverride.xml"})
            fs::remove(Ascii(YModule::GetDataPath_File_User(Y(name), false)));
    }

    static YVariant Text(const std::string& text) {
        YVariant value;
        value.SetText(Y(text));
        return value;
    }

    /// Publishes the connection-test file and the three catalogue files of `catalogue`.
    void PublishCatalogue() {
        web.Publish("download/ConnectionTest.pkgy", "ok");
        web.Publish("download/YInstallerDefinition.ybx", Bytes(catalogue.definition, true));
        web.Publish("download/PRODUCTSX.xml", Bytes(catalogue.products, false));
        web.Publish("download/YINSTALLERDATABASE.xml", Bytes(catalogue.database, false));
    }

    /// Writes SettingsPackage.xml with the attributes.
    void WritePackageSettings(const std::vector<std::pair<std::string, std::string>>& attributes) {
        YXmlNode settings(YString("VeltranePackagesSettings"));
        for (const auto& [name, value] : attributes) {
            YHashedName key;
            key.Set(Y(name));
            settings.SetAttribute(key, Text(value));
        }
        WriteFile(dir.File("data/SettingsPackage.xml"), Bytes(settings, false));
    }

    /// Builds the window under the root container; a YException's message is returned instead.
    std::string Build() {
        try {
            InstallManagerStartupServices();
            window = std::make_unique<ManagerWindow>(root.get(), options, state);
        } catch (const YException& error) {
            return Ascii(error.Message());
        }
        return std::string();
    }

    std::string Log() {
        if (LogFile.IsOpen()) LogFile.Flush();
        return ReadFile(dir.File("log.txt"));
    }
    std::string Attribute(YXmlNode& node, const char* name) {
        YString value;
        YHashedName key;
        key.Set(Y(name));
        node.GetAttributeText(value, key, Y("<none>"));
        return Ascii(value);
    }

    static inline veltrane::test::TestSite* site = nullptr;
    veltrane::test::TempDir dir;
    veltrane::test::TestSite& web;
    CatalogueBuilder catalogue;
    /// The options the next Build hands to the window, as the run routine does.
    RunOptions options;
    /// The run state the next Build hands to the window: the data folder below the test's folder.
    RunState state;
    std::unique_ptr<ManagerWindow> window;
    std::vector<std::string> boxes;
    std::deque<int32_t> answers;
};

}  // namespace managertest
