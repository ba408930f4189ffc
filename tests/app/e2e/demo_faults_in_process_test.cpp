// Faults on the demo catalogue that need a seam of this process: the manager window runs
// silently here, as the program's silent run drives it, against the demo generations served on
// the loopback, with the download worker, the installation engine and the file installer real.
#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>

#include "app/catalogue/package_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/install/staged_run.h"
#include "app/manager/record_tiles.h"
#include "core/instruction_set.h"
#include "core/text/utf8_codec.h"
#include "gui/caption/caption.h"
#include "gui/widgets/basic/static_texts.h"
#include "tests/app/e2e/demo_fixture.h"
#include "tests/app/manager/manager_window_fixture.h"

using namespace veltrane;

namespace {

using demotest::kData;
using demotest::Leftovers;
namespace fs = std::filesystem;

/// Every file and folder below the folder, by path.
std::set<std::string> Everything(const fs::path& folder) {
    std::set<std::string> paths;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        paths.insert(it->path().string());
    return paths;
}

class DemoFaultsInProcess : public managertest::ManagerWindowTest {
protected:
    DemoFaultsInProcess() {
        // The runs install into the test root's corner of the app tests; without a root they
        // would install into the user's own folders.
        if (const char* folder = std::getenv("VELTRANE_ROOT"); folder != nullptr && *folder != 0) root_ = folder;
        if (!root_.empty()) before_ = Everything(root_);
    }
    ~DemoFaultsInProcess() override {
        StagedRun::OpenSeam() = nullptr;
        Close();
        // What the runs installed goes again, deepest first.
        if (root_.empty()) return;
        const std::set<std::string> after = Everything(root_);
        std::error_code ignored;
        for (auto it = after.rbegin(); it != after.rend(); ++it)
            if (!before_.count(*it)) fs::remove(*it, ignored);
    }
    void SetUp() override {
        if (root_.empty()) GTEST_SKIP() << "VELTRANE_ROOT is not set";
    }

    /// Serves the demo generation from the next request on: of the per-plug-in catalogue
    /// (DemoEcho's VST file is a package of its own), or with `binaries` of the maker's shape.
    void Serve(const std::string& generation, bool binaries = false) {
        const fs::path served = web.Dir().Path() / "site/download";
        fs::remove_all(served);
        fs::copy((binaries ? kData : kData / "perplugin") / generation / "download", served, fs::copy_options::recursive);
    }

    void Close() {
        // As the modal run's end does: the window is closed (its state saved) before it goes.
        if (window && window->IsVisible()) window->CloseWindow();
        window.reset();
    }
    /// A silent run of every plug-in to its end; the run's exit code. Each run writes a new log,
    /// as the program does (closing the window closes the log).
    int32_t RunSilently() {
        Close();
        if (!LogFile.IsOpen())
            LogFile.Open(managertest::Y(dir.File("log.txt")), YFileStream::kWrite | YFileStream::kCreate);
        options.SilentMode = options.SilentAllPlugins = true;
        EXPECT_EQ(Build(), "");
        if (!window) return -1;
        window->WaitForWorker();
        return window->model.exitCode;
    }

    fs::path Home() const { return root_ / "home"; }
    fs::path Vst(const std::string& name) const { return Home() / ".vst/Corvanta" / (name + ".so"); }
    /// The VST3 file: a bundle of the per-plug-in packages, "<name>.vst3" itself in the binaries
    /// package.
    fs::path Vst3(const std::string& name, bool binaries = false) const {
        if (binaries) return Home() / ".vst3" / (name + ".vst3");
        return Home() / ".vst3" / (name + ".vst3") / "Contents/x86_64-linux" / (name + ".so");
    }
    std::string Kernel() const {
        std::string text;
        for (const char* file : {"libdemokernel_avx2.so", "libdemokernel_generic.so"}) {
            const fs::path path = root_ / "programs/Corvanta" / file;
            if (fs::exists(path)) text += managertest::ReadFile(path.string());
        }
        return text;
    }

    fs::path root_;
    std::set<std::string> before_;
};

// Updating to generation 2 while another program holds DemoEcho.so, on both catalogue shapes:
// nobody answers a silent run, so it tries the file again three times, then cancels with
// "Installation has been cancelled" and ends with 5. Cancel ends the whole run: DemoEcho 1.0
// stays as it was (its bytes and its time), and no package after it is installed (its VST3 copy
// and the kernel stay in their old version).
TEST_F(DemoFaultsInProcess, ALockedFileIsTriedAgainThenTheWholeRunIsCancelledAndTheOldFileKept) {
    for (const bool binaries : {false, true}) {
        SCOPED_TRACE(binaries ? "binaries" : "per plug-in");
        Close();
        for (const char* folder : {".vst", ".vst3"}) fs::remove_all(Home() / folder);
        fs::remove_all(root_ / "programs/Corvanta");
        // Each shape starts on a fresh data folder, as on a machine that never ran the program.
        fs::remove_all(dir.Path() / "data");
        fs::create_directories(dir.Path() / "data");
        Serve("gen1", binaries);
        ASSERT_EQ(RunSilently(), 0) << Log();
        const std::string echo = Vst("DemoEcho").string();
        ASSERT_EQ(managertest::ReadFile(echo), "Demo plug-in placeholder: DemoEcho 1.0\n") << Log();
        const auto time = fs::last_write_time(echo);

        Serve("gen2", binaries);
        std::atomic<int32_t> refused = 0;
        StagedRun::OpenSeam() = [&](const YString& target) {
            if (ToNative(target) != echo) return 0;
            ++refused;
            return EACCES;
        };
        EXPECT_EQ(RunSilently(), 5) << Log();
        StagedRun::OpenSeam() = nullptr;
        EXPECT_EQ(refused.load(), 4);  // the first attempt and three more
        // The end of the run names the package.
        const std::string package = binaries ? "VURAdozavu_binx64" : "DemoEcho";
        EXPECT_TRUE(Has(Log(), package + ": Installation has been cancelled")) << Log();
        EXPECT_TRUE(Has(Log(), "The installation was cancelled: the remaining packages are skipped.")) << Log();
        EXPECT_EQ(managertest::ReadFile(echo), "Demo plug-in placeholder: DemoEcho 1.0\n");
        EXPECT_EQ(fs::last_write_time(echo), time);
        EXPECT_EQ(managertest::ReadFile(Vst3("DemoEcho", binaries).string()), "Demo plug-in placeholder: DemoEcho 1.0\n");
        EXPECT_EQ(Kernel(), "Demo kernel placeholder 17.00\n");
        EXPECT_EQ(Leftovers(Home()), "");
        EXPECT_EQ(Leftovers(root_ / "programs"), "");
    }
}

// Generation 1 with its kernel for processors without AVX2 taken out, on a processor held below
// AVX2: no kernel variant suits it. None is enabled (the AVX2 binaries would not run), the log
// and the plug-in tiles say the processor is not supported, and the silent run installs
// nothing and fails.
TEST_F(DemoFaultsInProcess, NoSuitableKernelVariantEnablesNoneAndTheSilentRunFails) {
    Serve("gen1");
    const std::string path = (web.Dir().Path() / "site/download/YInstallerDefinition.ybx").string();
    YXmlNode definition;
    LoadManagerDocument(definition, FromNative(path));
    for (YXmlNode* files = definition.FirstChild(); files != nullptr; files = files->NextSibling()) {
        YString packagePath;
        files->GetAttributeText(packagePath, YHashedName::FromLiteral("path"), YString());
        if (ToNative(packagePath).find("KernelGeneric") == std::string::npos) continue;
        definition.RemoveChild(files, false);
        break;
    }
    definition.SaveFile(FromNative(path), true);

    LimitInstructionSetLevel(7);  // AVX at most
    const int32_t code = RunSilently();
    LimitInstructionSetLevel(-1);
    EXPECT_EQ(code, 5) << Log();
    EXPECT_TRUE(Has(Log(), "This processor is not supported: no kernel variant of the plug-ins runs on it")) << Log();
    EXPECT_TRUE(Has(Log(), "This processor is not supported; nothing was installed.")) << Log();
    ASSERT_NE(window, nullptr);
    for (PackageItem* package : window->model.packages) {
        if (ToNative(package->name).find("Kernel") != std::string::npos) {
            EXPECT_FALSE(package->IsArchitectureEnabled()) << ToNative(package->name);
        }
    }
    int32_t tiles = 0;
    for (PluginItem* plugin : window->model.plugins) {
        if (StatusTextOf(*plugin) == nullptr) continue;
        ++tiles;
        EXPECT_EQ(ToNative(ItemText::Get(StatusTextOf(*plugin)->GetCaption(nullptr, 0, 0).Get())),
                  "Processor not supported")
            << ToNative(plugin->name);
    }
    EXPECT_EQ(tiles, 4);
    EXPECT_FALSE(fs::exists(Vst("DemoEcho")));
    EXPECT_FALSE(fs::exists(root_ / "programs/Corvanta/libdemokernel_avx2.so"));
}

}  // namespace
