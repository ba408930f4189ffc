/*
 * Gives each test a model wired to a message recorder and to folders below its own temp folder.
 * The Add helpers keep three things in step for a pack or package: its catalogue node, its
 * settings node and the item that points to both, along with files on disk whose side files state
 * their true size. A test then breaks one of these on purpose or runs the code under test, and
 * reads the outcome from `messages`, the folders, Progress() and Status(). The download status is
 * global, so it is reset around each test and read under its lock.
 */
#pragma once
// For the offline-folder tests: the catalogue state with the data, download and offline folders
// in a temp folder, boxes recorded (questions answered from a queue, else with their default),
// and small packs and packages written on disk as the downloads would leave them.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/catalogue/package_item.h"
#include "tests/app/content/content_fixture.h"

using namespace veltrane;

namespace offlinetest {

namespace fs = std::filesystem;
using contenttest::Text;
using veltrane::test::Ascii;
using veltrane::test::ReadFile;
using veltrane::test::WriteFile;

/// A progress window that records the positions it was moved to.
class RecordingProgress : public YProgressWindowControl {
public:
    // Keeps a reference, so the vector has to outlive the window.
    explicit RecordingProgress(std::vector<double>& positions) : positions_(positions) {}
    void SetRange(int32_t, double, double, double, const YString&, bool) override {}
    void SetRowText(int32_t, const YString&, bool) override {}
    void AddProgress(int32_t, double, bool) override {}
    void SetProgress(double value, int32_t, int32_t) override { positions_.push_back(value); }

private:
    std::vector<double>& positions_;
};

// Both kinds of plain information box end up in `infos`, so a test cannot tell them apart there;
// mark-up boxes are kept separately.
class RecordingMessages : public ManagerMessages {
public:
    void ShowInformationOk(const YString& text) override { infos.push_back(Ascii(text)); }
    void ShowInformation(const YString& text) override { infos.push_back(Ascii(text)); }
    void ShowMarkupInformation(const YString& text) override { markups.push_back(Ascii(text)); }
    void ShowErrorMessage(const YString& text) override { errors.push_back(Ascii(text)); }
    bool AskQuestion(const YString& text, bool yesIsDefault) override {
        questions.push_back(Ascii(text));
        // Each question uses up one answer, in order. An answer left in the queue goes to the next
        // question, even one asked by a later step of the test.
        if (answers.empty()) return yesIsDefault;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool ChooseFolder(const YString& stateName, const YString& title, YString& chosen) override {
        picks.push_back(Ascii(stateName) + "|" + Ascii(title));
        // An empty `folder` plays the user closing the dialog: `chosen` is left alone, but the
        // pick has still been recorded.
        if (folder.empty()) return false;
        chosen = Text(folder);
        return true;
    }
    std::unique_ptr<YProgressWindowControl> OpenProgressWindow(const YString& caption) override {
        progressCaption = Ascii(caption);
        // Every window writes to the same vector, so positions outlive their window and those of
        // several windows follow one another.
        return std::make_unique<RecordingProgress>(positions);
    }

    std::vector<std::string> infos, markups, errors, questions, picks;
    std::deque<bool> answers;
    std::string folder;
    std::string progressCaption;
    std::vector<double> positions;
};

class OfflineTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        fs::create_directories(dir.File("data"));
        fs::create_directories(dir.File("packs"));
        model.messages = &messages;
        model.settings.SetName(YString("Settings"));
        model.packageSettings.SetName(YString("SettingsPackage"));
        model.packageSettingsPath = Text(dir.File("data/SettingsPackage.xml"));
        // Only the path is set; unlike "data" and "packs", the folder is not created here.
        model.offlineFolderPath = Text(dir.File("offline"));
        // Clears the text and progress an earlier test may have left in the global status.
        SetDownloadStatus(YString(), true, 0);
    }
    void TearDown() override {
        {
            // A raised abort would carry over into the next test. The inner block releases the
            // lock before the base class tears down.
            ScopedLock hold(g_managerDownload.lock);
            g_managerDownload.abortRequested = false;
        }
        CatalogueTest::TearDown();
    }

    /// A content pack whose own file and `updates` update files (with side files) lie in the
    /// download folder: "<name>.yproduct", "<name>_2.yproduct" ...
    AddonItem& AddPack(const std::string& name, int updates, bool onDisk = true) {
        YXmlNode& product = catalogue.AddContentPack(Text(name), Text("/download/packs/" + name + ".yproduct"));
        // The pack's own file counts as 1, so updates are numbered from 2: two updates of "Drums"
        // give Drums_2 and Drums_3.
        for (int i = 0; i < updates; ++i)
            CatalogueBuilder::AddUpdate(product, i + 2,
                                        Text("/download/packs/" + name + "_" + std::to_string(i + 2) + ".yproduct"));
        YXmlNode& state = CatalogueBuilder::AddSettingsItem(model.settings, Text(name));
        auto* pack = new AddonItem(&model, &product, &state);
        model.addons.Append_String(pack);
        // Without files the pack is still known to the catalogue and the model, which suits tests
        // of a missing download or of names alone.
        if (onDisk) {
            PackFile(name + ".yproduct", std::string(1000, 'a'));
            for (int i = 0; i < updates; ++i)
                PackFile(name + "_" + std::to_string(i + 2) + ".yproduct", std::string(500, 'b'));
        }
        return *pack;
    }
    // The side file takes its size from `bytes`, so the pair agrees. To fake a cut-off download,
    // overwrite the main file alone: 5 bytes then stand against a stated 500.
    void PackFile(const std::string& name, const std::string& bytes) {
        WriteFile(dir.File("packs/" + name), bytes);
        WriteFile(dir.File("packs/" + name + ".md5"), SideFile("side of " + name, bytes.size()));
    }
    /// A side file as the server serves it: a digest line (here a label), the size, an empty line.
    static std::string SideFile(const std::string& label, size_t size) {
        // For example, "side Kernel" and 14 give "side Kernel\n14\n\n".
        return label + "\n" + std::to_string(size) + "\n\n";
    }
    /// A package in the package store "data/PKG/<folder>" with its side file.
    PackageItem& AddPackage(const std::string& name, const std::string& folder = "PKG/Effects") {
        YXmlNode& files = catalogue.AddPackage(Text(folder), Text(name));
        YXmlNode& state = CatalogueBuilder::AddSettingsItem(model.packageSettings, Text(name));
        auto* package = new PackageItem(&model, &files, &state, nullptr, Text(name), Text(folder), YString());
        const std::string file = name + "_1.0.pkgy";
        fs::create_directories(dir.File("data/" + folder));
        WriteFile(dir.File("data/" + folder + "/" + file), "package " + name);
        // The 8 is the length of "package " in the line above, so Kernel's side file says 6 + 8 =
        // 14. Changing that text means changing this number too.
        WriteFile(dir.File("data/" + folder + "/" + file + ".md5"), SideFile("side " + name, name.size() + 8));
        package->downloaded = 1;  // downloaded and verified
        package->fileName = Text(file);
        package->localFilePath = Text(dir.File("data/" + folder + "/" + file));
        package->size = 100.5f;
        model.packages.Append_String(package);
        return *package;
    }
    // Always below the folder set in SetUp(), even after a test has pointed
    // model.offlineFolderPath elsewhere.
    std::string Offline(const std::string& name) { return dir.File("offline/" + name); }
    static double Progress() {
        ScopedLock hold(g_managerDownload.lock);
        return g_managerDownload.progress;
    }
    static std::string Status() {
        ScopedLock hold(g_managerDownload.lock);
        // The text is converted into a separate string while the lock is held, so the caller can
        // use it after the release.
        return Ascii(g_managerDownload.statusText);
    }

    // model.messages points to this member. GoogleTest builds a new fixture for each test, so
    // queued answers and recorded boxes do not carry over.
    RecordingMessages messages;
};

}  // namespace offlinetest
