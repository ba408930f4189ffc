/*
 * Lets a test run the download worker one step at a time and read what it did. The Add helpers
 * fill the model, Step hands model, window, jobs and action enabler to DownloadManagerStep, and
 * the doubles write to ran, lockHeld and the window's counters. The log file, the current item and
 * the abort request live outside the fixture, so its constructor and destructor set them up and
 * put them back.
 */
#pragma once
// For the worker tests: a model with packages and content packs over small settings elements, a
// window double that records what the worker does to the window, and job doubles that record
// the jobs a step runs (with whether the step still held one of its locks then).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/run/manager_download.h"
#include "app/download/worker.h"
#include "app/install/run_window.h"
#include "app/download/enable_actions.h"
#include "app/run/manager_log.h"
#include "core/text/utf8_codec.h"
#include "gui/widgets/basic/button.h"
#include "io/streams/file_stream.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "tests/support/temp_dir.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace workertest {

inline YString Y(const std::string& text) { return FromNative(text); }
inline std::string S(const YString& text) { return ToNative(text); }

class CountingModel : public ManagerModel {
public:
    void RepaintWindow() override { ++repaints; }
    int repaints = 0;
};

class WorkerWindow : public RunWindow {
public:
    void EnableProgressBar() override { ++barOn; }
    void DisableProgressBar() override { ++barOff; }
    void ResetOfflineDataButton() override { ++buttonResets; }
    // Keeps the texts in order but only the latest progress.
    void ShowDownloadStatus(const YString& text, double progress) override {
        shown.push_back(S(text));
        shownProgress = progress;
    }
    int barOn = 0;
    int barOff = 0;
    int buttonResets = 0;
    std::vector<std::string> shown;
    // Starts at -1 so that a shown progress of 0 can be told from no call at all.
    double shownProgress = -1;
};

class WorkerTest : public widgettest::WidgetTest {
protected:
    WorkerTest() {
        LogFile.Open(Y((dir.Path() / "log.txt").string()), YFileStream::kWrite | YFileStream::kCreate);
        model.settings.SetName(YString("Settings"));
        model.settingsPath = Y((dir.Path() / "Settings.xml").string());
        SetDownloadStatus(YString(), true, 0);
        BindJobs();
    }
    ~WorkerTest() override {
        // The log lies in dir, which is removed after this body has run, so the file is closed
        // first.
        LogFile.Close();
        // The current item may point into model, which is about to be destroyed.
        SetCurrentItem(nullptr);
        // The request outlives the fixture; left set, it would still stand when the next test
        // begins. It is changed under its lock.
        ScopedLock hold(g_managerDownload.lock);
        g_managerDownload.abortRequested = false;
    }

    PackageItem& AddPackage(const std::string& name) {
        auto* package = new PackageItem(&model, nullptr, nullptr, nullptr, Y(name), Y(name), YString());
        model.packages.Append_String(package);
        return *package;
    }
    // The pack's element is a child of model.settings, and its name goes in as names[0], where
    // NameOf looks it up.
    AddonItem& AddPack(const std::string& name) {
        YXmlNode* item = model.settings.AddChild(YString("item"));
        auto* pack = new AddonItem(&model, nullptr, item);
        pack->names.Append_String(Y(name));
        model.addons.Append_String(pack);
        return *pack;
    }
    // Jobs receive packages and packs alike as AddonItem. An address found among model.addons is a
    // pack and is called by its first name; anything else answers through GetName.
    std::string NameOf(AddonItem& item) {
        for (AddonItem* pack : model.addons)
            if (pack == &item) return S(item.names[0]);
        return S(item.GetName());
    }
    // Adds one log and one file name per call, so the two lists keep matching indexes.
    void AddUninstallLog(const std::string& name) {
        auto log = std::make_unique<YXmlNode>(YString("log"));
        widgetxml::SetText(*log, "name", Y(name));
        model.installLogs.push_back(std::move(log));
        model.installLogFiles.Append_String(Y(name + ".xml"));
    }

    /// Each job records "<kind> <what>"; the lock fields say whether the step held a lock then.
    void BindJobs() {
        jobs.downloadItem = [this](AddonItem& item) {
            Note("download " + NameOf(item));
            model.workerPollMs = item.IsPackage() ? 1 : 500;
            // Only a package has its mark cleared; a pack keeps the one it came with.
            if (item.IsPackage()) item.download = 0;
        };
        jobs.installAddon = [this](const YString& path) { Note("install " + S(path)); };
        jobs.uninstallAddons = [this](const std::vector<std::unique_ptr<YXmlNode>>& logs, const YArray<YString>& files) {
            std::string names;
            for (const auto& log : logs) {
                YString name;
                names += " " + S(log->GetAttributeText(name, YHashedName::FromLiteral("name"), YString()));
            }
            // Shows both what the job was given and what the model still holds. For logs a and b
            // already taken out of the model, the entry reads "uninstall addons a b (2 files, 0
            // left)".
            Note("uninstall addons" + names + " (" + std::to_string(files.Count()) + " files, " +
                 std::to_string(model.installLogs.size()) + " left)");
        };
        jobs.uninstallItem = [this](PackageItem& package) {
            Note("uninstall " + S(package.name));
            model.workerPollMs = 1;
            package.uninstall = 0;
        };
        jobs.createOfflineData = [this] {
            Note("create offline data");
            return offlineResult;
        };
    }
    void Note(const std::string& job) {
        ran.push_back(job);
        // Once set, this stays set, so one check after several steps covers their jobs too. The
        // depth is that of the calling thread, so it speaks for the step only while jobs run on
        // the step's own thread.
        lockHeld = lockHeld || model.contentPackRequestLock.DepthOfThisThread() > 0 ||
                   model.itemListLock.DepthOfThisThread() > 0;
    }
    // Runs on the test's thread, so the results can be read as soon as it returns.
    void Step() { DownloadManagerStep(model, window, jobs, &actions); }

    // Declared ahead of the other members and so destroyed after them, which keeps the folder in
    // place while they go.
    veltrane::test::TempDir dir;
    CountingModel model;
    WorkerWindow window;
    ActionEnabler actions{model};
    WorkerJobs jobs;
    std::vector<std::string> ran;
    bool lockHeld = false;
    // What createOfflineData returns to the step; set it before calling Step.
    bool offlineResult = true;
};

}  // namespace workertest
