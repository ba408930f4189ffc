// The content installers with the manager's real dialogs on the headless GUI: the folder window
// for the sample root and the progress window of a library installation.
#include <gtest/gtest.h>

#include "app/content/sound_library.h"
#include "app/manager/dialog_messages.h"
#include "gui/dialogs/directory_selection_window.h"
#include "gui/dialogs/directory_tree.h"
#include "tests/app/content/content_fixture.h"
#include "tests/gui/dialogs/dialog_hooks.h"

using namespace veltrane;

namespace {

using namespace contenttest;

/// The dialogs, with the progress window's life watched and the information box answered.
class WatchedDialogs : public DialogMessages {
public:
    // Passes every call on to the real window and counts itself as alive for as long as it exists,
    // so a test can tell whether the installer has let go of its window.
    class Watched : public YProgressWindowControl {
    public:
        Watched(std::unique_ptr<YProgressWindowControl> inner, int& alive) : inner_(std::move(inner)), alive_(alive) {
            ++alive_;
        }
        ~Watched() override { --alive_; }
        void SetRange(int32_t row, double minimum, double maximum, double position, const YString& text,
                      bool force) override {
            inner_->SetRange(row, minimum, maximum, position, text, force);
        }
        void SetRowText(int32_t row, const YString& text, bool force) override { inner_->SetRowText(row, text, force); }
        void AddProgress(int32_t row, double amount, bool force) override { inner_->AddProgress(row, amount, force); }
        void SetProgress(double value, int32_t row, int32_t refreshMode) override {
            inner_->SetProgress(value, row, refreshMode);
        }

    private:
        std::unique_ptr<YProgressWindowControl> inner_;
        // A reference to the counter in WatchedDialogs, so the dialogs must outlive each window
        // they open.
        int& alive_;
    };

    // Counted and not shown, so no box waits for an answer during the test.
    void ShowInformation(const YString&) override { ++informations; }
    std::unique_ptr<YProgressWindowControl> OpenProgressWindow(const YString& caption) override {
        ++opened;
        // The base class is named explicitly; a plain call would be virtual and come back to this
        // override without end.
        return std::make_unique<Watched>(DialogMessages::OpenProgressWindow(caption), alive);
    }
    int informations = 0;
    int opened = 0;
    int alive = 0;
};

class ContentDialogsTest : public dialogtest::DialogTest, public CatalogueState {
protected:
    // Start comes before anything that needs the GUI, and the destructor ends with the matching
    // Stop.
    ContentDialogsTest() {
        Start();
        model.messages = &dialogs;
        GlobalGuiSettings().SetSampleRoot(Text(dir.File("Samples")));
        model.sampleRootSource = [] { return GlobalGuiSettings().SampleRoot(); };  // as the window's model
    }
    ~ContentDialogsTest() override {
        // The sample root is a global setting, so it is put back lest a later test inherit a
        // folder of this test's directory.
        GlobalGuiSettings().SetSampleRoot(DefaultSampleRoot());
        for (const char* name : {"Tonalithpresets", "TonalithInstruments", "InstalledProducts"})
            fs::remove_all(fs::path(Ascii(GetSystemFolder(kSystemFolderUserData))) / name);
        Stop();
    }
    WatchedDialogs dialogs;
};

TEST_F(ContentDialogsTest, TheFolderWindowPicksTheSampleRoot) {
    const fs::path gpu = fs::path(Ascii(GpuSettingsPath()));
    const bool hadGpu = fs::exists(gpu);
    // An absent file and an empty one both give an empty text here, so hadGpu decides at the end
    // between writing the file back and removing it.
    const std::string oldGpu = hadGpu ? ReadFile(gpu) : std::string();
    // An empty root is what makes EnsureSampleRoot open the folder window.
    GlobalGuiSettings().SetSampleRoot(YString());
    fs::create_directories(dir.Path() / "Chosen");

    // The click is set up beforehand, because the call below does not return until the window has
    // been closed.
    OnRun({dialogtest::Click([](YControl& w) { return dialogtest::Named(w, "Cancel"); })});
    // Cancelling must not pass quietly: the user gets one information box, the caller an
    // exception, and the root stays empty.
    veltrane::test::ExpectYException([&] { EnsureSampleRoot(model); }, "Sample root folder needs to be specified first.",
                                     YException::kInvalidArgument);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialogs.informations, 1);
    EXPECT_EQ(Ascii(GlobalGuiSettings().SampleRoot()), "");

    OnRun({dialogtest::Click([](YControl& w) { return dialogtest::Named(w, "Ok"); })}, [&](YControl& w) {
        EXPECT_EQ(Ascii(w.Name()), "Directory_SampleRoot");
        // The cast is unchecked and relies on the window being the one whose name was just
        // compared.
        static_cast<DirectorySelectionWindow&>(w).Tree()->GoToPath(Text(dir.Path() / "Chosen"), false);
    });
    EnsureSampleRoot(model);
    EXPECT_EQ(Ascii(GlobalGuiSettings().SampleRoot()), (dir.Path() / "Chosen").string());
    if (hadGpu) WriteFile(gpu, oldGpu);
    else fs::remove(gpu);
}

TEST_F(ContentDialogsTest, TheProgressWindowIsGoneAfterSuccessAndFailure) {
    // The good pack comes first and stays on disk, where the last step uses it again.
    for (bool broken : {false, true}) {
        PackBuilder pack(dir.Path() / (broken ? "src-b" : "src-a"));
        pack.AddFile(pack.Section("Devices"), "dev.tdev", "device");
        // The path climbs out of its section's folder, and that makes the installation throw.
        if (broken) pack.AddFile(pack.Section("Samples"), "../../x.wav", "bad");
        const fs::path file = dir.Path() / (broken ? "B.yproduct" : "A.yproduct");
        pack.Write(file);
        const int before = dialogs.opened;
        if (broken) {
            EXPECT_THROW(InstallTonalithLibrary(model, nullptr, Text(file), ProgressReporter{}, YString("B")), YException);
        } else {
            InstallTonalithLibrary(model, nullptr, Text(file), ProgressReporter{}, YString("A"));
        }
        EXPECT_EQ(dialogs.opened, before + 1) << broken;
        // In the broken case the window has to be destroyed while the exception unwinds, not just
        // on a normal return.
        EXPECT_EQ(dialogs.alive, 0) << broken;
    }
    // A caller's reporter with a target: no window of its own.
    struct Bar : YProgressBarControl {
        // The stubs do nothing, because what counts is that the reporter has a bar at all.
        void SetRangeAndValue(double, double, double, bool) override {}
        void Increment(double, bool) override {}
        void SetValue(double, bool) override {}
    } bar;
    ProgressReporter reporter;
    reporter.bar = &bar;
    InstallTonalithLibrary(model, nullptr, Text(dir.Path() / "A.yproduct"), reporter, YString("A"));
    // Still 2, one window each for packs A and B; the third installation reports to the caller's
    // bar and opens none.
    EXPECT_EQ(dialogs.opened, 2);
}

}  // namespace
