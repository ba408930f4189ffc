/*
 * Sets up, in one temp folder, all that an install run touches: the data folder with its state
 * files, the VST folder, the package sources and archives, and the log. The constructor points the
 * model at these paths and wires the window's engine to the model and the installer, so a test
 * only adds packages and calls the run on model and window. What came of it is then read from
 * three sides: the files on disk, the records in the doubles, and the text of the log. The log
 * file and CurrentItem are shared by the whole process, so the destructor releases both before the
 * next test.
 */
#pragma once
// Package runs over a model with real package archives in a temp folder: each package installs a
// few files into its own folder below the VST folder through the real engine and file installer.
// The window double records the statuses, captions and worker calls; the message double records
// the boxes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/manager/record_tiles.h"
#include "app/run/manager_download.h"
#include "app/install/file_installer.h"
#include "app/install/run_window.h"
#include "app/run/manager_log.h"
#include "core/text/utf8_codec.h"
#include "gui/widgets/basic/static_texts.h"
#include "io/streams/file_stream.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_helpers.h"
#include "tools/demo/catalogue_builder.h"
#include "xml/archive/archive.h"
#include "xml/dom/widget_xml.h"

using namespace veltrane;

namespace runtest {

namespace fs = std::filesystem;

inline YString Y(const std::string& text) { return FromNative(text); }
inline std::string S(const YString& text) { return ToNative(text); }

// One recorded call. The progress value counts only where setProgress is true, which is why
// Progress() filters on it.
struct Status {
    std::string text;
    bool setProgress = false;
    double progress = 0;
};

class RecordingWindow : public RunWindow {
public:
    void SetDownloadStatus(const YString& text, bool setProgress, double progress) override {
        // Recorded before the base class is called, so the status is kept even if that call
        // throws.
        statuses.push_back({S(text), setProgress, progress});
        RunWindow::SetDownloadStatus(text, setProgress, progress);
    }
    /// As the window does: its one "FileInfo" text, made when the first package needs it.
    YProgressTextControl* FileInfo() override {
        // Control() is called for its effect and its result dropped. With fileInfo left null, as
        // it is by default, the run gets null and has no text to write to.
        if (fileInfo) fileInfo->Control();
        return fileInfo;
    }
    // Kept in order and without merging repeats, so comparing the whole list also shows a caption
    // that was set twice.
    void SetVersionCaption(const YString& caption) override { captions.push_back(S(caption)); }
    void EnableProgressBar() override { ++progressBarEnabled; }
    void StartInstallChange() override { ++installChanges; }
    void RequestWorkerStop() override { ++workerStops; }

    /// The statuses that carried a progress value, as (text, value).
    std::vector<std::pair<std::string, double>> Progress() const {
        std::vector<std::pair<std::string, double>> out;
        // The order of the calls is kept; a status that only changed the text is left out.
        for (const Status& status : statuses)
            if (status.setProgress) out.emplace_back(status.text, status.progress);
        return out;
    }

    std::vector<Status> statuses;
    std::vector<std::string> captions;
    // Not owned. A test that sets it must keep the text alive until its last run is over.
    FileInfoText* fileInfo = nullptr;
    int progressBarEnabled = 0;
    int installChanges = 0;
    int workerStops = 0;
};

// Answers at once instead of opening a box, so a run never waits for a user. Both kinds of
// information box land in the same list, in the order they were shown.
class RecordingMessages : public ManagerMessages {
public:
    void ShowInformationOk(const YString& markup) override { infos.push_back(S(markup)); }
    void ShowInformation(const YString& markup) override { infos.push_back(S(markup)); }
    void ShowErrorMessage(const YString& markup) override { errors.push_back(S(markup)); }
    // Takes the default answer and records nothing, so a test cannot see from this double that a
    // question was asked.
    bool AskQuestion(const YString&, bool yesIsDefault) override { return yesIsDefault; }
    std::vector<std::string> infos;
    std::vector<std::string> errors;
};

// The data and plugins paths are built from dir by their initialisers, so dir must stay declared
// before them. Being the first of these members it is also destroyed last of them, after the model
// and the window that were given its paths.
class PackageRunTest : public widgettest::WidgetTest {
protected:
    PackageRunTest() {
        // Creates the data folder as well as the Uninstall folder in it, where StateFile() looks.
        fs::create_directories(data / "Uninstall");
        fs::create_directories(plugins);
        model.state.DataFolder = Y(data.string());
        model.state.AddonDownloadFolder = Y((dir.Path() / "packs").string());
        // Opened before any package is added, so that the log holds the whole test from its start.
        LogFile.Open(Y((dir.Path() / "log.txt").string()), YFileStream::kWrite | YFileStream::kCreate);
        model.vst64PluginsPath = Y(plugins.string());
        model.settingsPath = Y((data / "Settings.xml").string());
        model.packageSettingsPath = Y((data / "SettingsPackage.xml").string());
        model.pluginSettingsPath = Y((data / "SettingsPlugins.xml").string());
        // Index 0 is VST and index 1 is VST3; index 2, AAX, keeps the model's own default.
        model.selectedFormats[0] = model.selectedFormats[1] = 1;
        model.settings.SetName(YString("Settings"));
        model.packageSettings.SetName(YString("Settings"));
        model.pluginSettings.SetName(YString("Settings"));
        model.messages = &messages;
        // The engine keeps plain pointers to two members of this fixture, so neither may be
        // replaced while a run is going on.
        window.engine.model = &model;
        window.engine.fileInstaller = &installer;
    }
    ~PackageRunTest() override {
        LogFile.Close();
        // CurrentItem is changed under the download lock. It is cleared here, before the members
        // go, so that it cannot point to an item of this test's model once the next test begins.
        ScopedLock lock(g_managerDownload.lock);
        CurrentItem = nullptr;
    }

    /// A package marked for installation and downloaded, whose archive's component ("name"
    /// `component`) installs `files` into plugins/<folder> (and runs `program`, when given).
    PackageItem& AddPackage(const std::string& name, const std::map<std::string, std::string>& files,
                            const std::string& folder = std::string(), const std::string& component = "Data",
                            const std::string& program = std::string()) {
        // A package needs three things that belong together: its catalogue element, its item in
        // the package settings, and the PackageItem that ties both to the model.
        YXmlNode& element = catalogue.AddPackage(Y(name), Y(name));
        YXmlNode& state = CatalogueBuilder::AddSettingsItem(model.packageSettings, Y(name));
        auto* package = new PackageItem(&model, &element, &state, nullptr, Y(name), Y(name), YString());
        model.packages.Append_String(package);
        package->install = package->download = 0;
        package->install = 1;
        package->downloaded = 1;
        package->size = 0;

        YXmlNode root{YString("Component")};
        widgetxml::SetText(root, "name", Y(component));
        // With no folder given the package's name is used: "One" goes to plugins/One. The path is
        // absolute and fixed here, so changing the model's VST path later does not move it.
        widgetxml::SetText(root, "destination", Y((plugins / (folder.empty() ? name : folder)).string()));
        const fs::path source = dir.Path() / "src" / name;
        fs::create_directories(source);
        for (const auto& [path, bytes] : files) {
            // A key may hold sub-folders: "sub/a.bin" creates the folder sub, and gives the path
            // "sub/a.bin" but the name "a.bin".
            fs::create_directories((source / path).parent_path());
            veltrane::test::WriteFile(source / path, bytes);
            YXmlNode* file = root.AddChild(YString("file"));
            widgetxml::SetText(*file, "path", Y(path));
            widgetxml::SetText(*file, "name", Y(fs::path(path).filename().string()));
            widgetxml::SetText(*file, "op", YString("create"));
        }
        // The element is left out altogether for an empty program, so that an ordinary package
        // does not count as one that runs programs.
        if (!program.empty()) root.AddChild(YString("execute"))->Value().SetText(Y(program));
        const fs::path archive = dir.Path() / "store" / (name + ".pkgy");
        fs::create_directories(archive.parent_path());
        YFileStream out;
        out.Open(Y(archive.string()), YFileStream::kWrite | YFileStream::kCreate);
        YArchive::Write(Y(source.string()), root, out, YArchive::SourceFiles(), 0);
        // Closed before the package gets the path, so that the run opens a complete archive and
        // not one still partly in the stream's buffer.
        out.Close();
        package->localFilePath = Y(archive.string());
        return *package;
    }

    /// A plug-in record with a tile under the root (or none).
    PluginItem& AddPlugin(const std::string& name, const std::string& packageNames = std::string(), bool withTile = true) {
        YXmlNode& item = catalogue.AddPlugin(YString("Effects"), Y(name), Y(packageNames));
        YXmlNode& state = CatalogueBuilder::AddSettingsItem(model.pluginSettings, Y(name));
        auto* plugin = new PluginItem(&model, &item, &state, YString("Effects"), 0, YString(), false, Y(name), YString());
        // Without a tile the plug-in is still in the model, but RecordTiles is told nothing about
        // it.
        if (withTile) RecordTiles::Of(model).SetPluginTile(*plugin, new YHighlightPanel(root.get(), Y(name), false));
        model.plugins.Append_String(plugin);
        return *plugin;
    }

    std::string Log() {
        // The log is still open for writing, so what is buffered must reach the disk before the
        // file is read. Binary mode keeps the "\r\n" line ends that tests search for. The text
        // runs from the start of the test, so a search also finds lines of earlier runs in it.
        LogFile.Flush();
        std::ifstream in(dir.Path() / "log.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::path StateFile(const std::string& name) const { return data / "Uninstall" / (name + ".state"); }
    static std::string Attr(YXmlNode& node, const char* name) {
        YString out;
        node.GetAttributeText(out, YHashedName::FromLiteral(name), YString("<none>"));
        return S(out);
    }

    veltrane::test::TempDir dir;
    fs::path data = dir.Path() / "data";
    fs::path plugins = dir.Path() / "plugins";
    CatalogueBuilder catalogue;
    ManagerModel model;
    RecordingWindow window;
    RecordingMessages messages;
    FileInstallerService installer;
};

}  // namespace runtest
