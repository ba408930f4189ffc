// Runs that tell the truth, on the demo catalogue with the real program as a child: an update
// that fails or is killed never records a version whose files are not installed, a silent run
// without its catalogue or with names the catalogue does not know fails loudly, a signed setup is
// started only under the name and version it was signed for, and a package cannot write into the
// home folder itself.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/text/utf8_codec.h"
#include "io/streams/memory_stream.h"
#include "tests/app/e2e/demo_fixture.h"
#include "tests/support/test_site.h"
#include "xml/archive/archive.h"
#include "xml/archive/archive_entry_stream.h"

using namespace veltrane;

namespace {

using namespace demotest;

/// The program this test started, found by its parent; 0 while there is none.
pid_t ChildProgram() {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return 0;
    pid_t found = 0;
    while (dirent* entry = readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = veltrane::test::ReadFile("/proc/" + name + "/stat");
        // pid (comm) state ppid ...
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || stat.find("(veltrane)") == std::string::npos) continue;
        if (std::stol(stat.substr(close + 4)) == getpid()) found = static_cast<pid_t>(std::stol(name));
    }
    closedir(proc);
    return found;
}

/// Writes `target` with its side file: the package archive at `original` with `adjust` applied to
/// its definition (the demo's entries are stored as they are: the definition follows the last).
void Repack(const fs::path& original, const fs::path& target, const std::function<void(YXmlNode&)>& adjust) {
    const std::string bytes = veltrane::test::ReadFile(original);
    YArchive archive;
    archive.Open(FromNative(original.string()));
    ASSERT_EQ(archive.Flags(), 0u);
    std::vector<YXmlNode*> files;
    archive.CollectSubItems(YString("file"), files);
    int64_t end = 0;
    for (YXmlNode* file : files) {
        const int64_t start = file->GetRequiredAttribute(YHashedName::FromLiteral("filestart")).ToInt64();
        end = std::max(end, start + file->GetRequiredAttribute(YHashedName::FromLiteral("filesize")).ToInt64());
    }
    adjust(archive);
    YMemoryStream definition;
    YArchive::WriteDefinition(archive, definition, archive.Flags());
    const std::string out = bytes.substr(0, static_cast<size_t>(end)) +
                            std::string(reinterpret_cast<const char*>(definition.Data()),
                                        static_cast<size_t>(definition.GetSize()));
    veltrane::test::WriteFile(target, out);
    // The whole file's digest is not checked for packages.
    std::string side = std::string(32, '0') + "\n" + std::to_string(out.size()) + "\n\n";
    for (const std::string& digest : veltrane::test::BlockDigests(out)) side += digest + "\n";
    veltrane::test::WriteFile(target.string() + ".md5", side);
}

// On the per-plug-in catalogue: the cases follow the packages of one plug-in's own.
class DemoHonestRuns : public DemoPerPlugin {
protected:
    /// Every package recorded in its second-generation version has that version's files; one
    /// still recorded in its first may have either (the next run repeats its update). Returns
    /// what does not hold, empty when all does.
    std::string RecordedButNotInstalled() const {
        std::string wrong;
        const auto placeholder = [](const std::string& name, const std::string& version) {
            return "Demo plug-in placeholder: " + name + " " + version + "\n";
        };
        for (const auto& [package, version] : RecordedVersions(DataFolder())) {
            bool holds = true;
            if (package == "DemoEcho") {
                holds = version != "1.1" || veltrane::test::ReadFile(Vst("DemoEcho")) == placeholder("DemoEcho", "1.1");
            } else if (package == "DemoEchoVST3") {
                holds = version != "1.1" || veltrane::test::ReadFile(Vst3("DemoEcho")) == placeholder("DemoEcho", "1.1");
            } else if (package == "KernelAVX2" || package == "KernelGeneric") {
                const std::string file = package == "KernelAVX2" ? "libdemokernel_avx2.so" : "libdemokernel_generic.so";
                holds = version != "17.01" ||
                        veltrane::test::ReadFile(Maker() / file) == "Demo kernel placeholder 17.01\n";
            } else if (package == "FactoryPresets") {
                holds = version != "1.1" || fs::exists(Maker() / "Presets/DemoChorus/Wide.txt");
            }
            if (!holds) wrong += package + " recorded as " + version + " without its files\n";
        }
        return wrong;
    }

    /// Everything of the second generation is installed and recorded.
    void ExpectTheSecondGeneration() {
        EXPECT_EQ(veltrane::test::ReadFile(Vst("DemoEcho")), "Demo plug-in placeholder: DemoEcho 1.1\n");
        EXPECT_EQ(veltrane::test::ReadFile(Vst3("DemoEcho")), "Demo plug-in placeholder: DemoEcho 1.1\n");
        EXPECT_NE(Kernel().find("17.01"), std::string::npos);
        EXPECT_TRUE(fs::exists(Maker() / "Presets/DemoChorus/Wide.txt"));
        const std::map<std::string, std::string> recorded = RecordedVersions(DataFolder());
        EXPECT_EQ(recorded.at("DemoEcho"), "1.1");
        EXPECT_EQ(recorded.at("FactoryPresets"), "1.1");
    }
};

// Generation 2 without the new FactoryPresets package (404): the run fails and the package stays
// recorded in its old version, so the next run, with the package back, installs the new preset.
TEST_F(DemoHonestRuns, AFailedUpdateKeepsTheOldVersionRecordedAndTheNextRunFinishesIt) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    const fs::path download = ServeCopy("gen2");
    fs::remove(download / "PKG/FactoryPresets/FactoryPresets_1.1.pkgy");
    fs::remove(download / "PKG/FactoryPresets/FactoryPresets_1.1.pkgy.md5");
    EXPECT_EQ(Run({"/silent"}).exitCode, 5) << Log();
    EXPECT_EQ(RecordedVersions(DataFolder()).at("FactoryPresets"), "1.0");
    EXPECT_EQ(RecordedButNotInstalled(), "");

    Serve("gen2");
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ExpectTheSecondGeneration();
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    EXPECT_TRUE(Has(Log(), "No update for any package is available.")) << Log();
}

// The update to generation 2 killed (SIGKILL) at several points: while it downloads, as it starts
// installing, after one, two and three packages. After each kill no package is recorded in a
// version whose files are not there; the next run finishes the update.
TEST_F(DemoHonestRuns, AnUpdateKilledAtAnyPointNeverRecordsWhatIsNotInstalled) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    Serve("gen2");
    const auto count = [](const std::string& text, const std::string& part) {
        int found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
        return found;
    };
    const std::vector<std::pair<std::string, std::function<bool(const std::string& log)>>> points = {
        {"downloading", [](const std::string& log) { return Has(log, "STARTING DOWNLOAD FOR ITEM"); }},
        {"installing", [](const std::string& log) { return Has(log, "INSTALLING package"); }},
        {"one installed", [&](const std::string& log) { return count(log, "  success") >= 1; }},
        {"staging the second", [&](const std::string& log) { return count(log, "INSTALLING package") >= 2; }},
        {"two installed", [&](const std::string& log) { return count(log, "  success") >= 2; }},
        {"three installed", [&](const std::string& log) { return count(log, "  success") >= 3; }},
    };
    int killed = 0;
    for (const auto& entry : points) {
        const std::string& point = entry.first;
        const auto& reached = entry.second;
        SCOPED_TRACE(point);
        // The predicates read this run's log only.
        fs::remove(DataFolder() / "log.txt");
        std::atomic<bool> ended = false;
        std::thread killer([&] {
            while (!ended) {
                if (reached(Log())) {
                    if (const pid_t child = ChildProgram(); child > 0) {
                        kill(child, SIGKILL);
                        return;
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        const Outcome outcome = Run({"/silent"});
        ended = true;
        killer.join();
        if (outcome.exitCode == 128 + SIGKILL) ++killed;
        EXPECT_EQ(RecordedButNotInstalled(), "") << Log();
    }
    EXPECT_GE(killed, 3) << "most points are reached before the run ends";

    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ExpectTheSecondGeneration();
    EXPECT_EQ(RecordedButNotInstalled(), "");
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// The update to generation 2 killed inside a commit, once its first file is renamed and more
// wait: the next run, OFFLINE, finishes that commit from its staged part files before anything
// else and records the package in its new version over the new files.
TEST_F(DemoHonestRuns, ACommitKilledHalfwayIsFinishedByTheNextOfflineRun) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    const std::map<std::string, std::string> before = RecordedVersions(DataFolder());
    Serve("gen2");
    env["VELTRANE_TEST_KILL_IN_COMMIT"] = "1";
    ASSERT_EQ(Run({"/silent"}).exitCode, 128 + SIGKILL) << Log();
    env.erase("VELTRANE_TEST_KILL_IN_COMMIT");
    std::vector<fs::path> journals;
    for (const auto& entry : fs::directory_iterator(DataFolder() / "Uninstall"))
        if (entry.path().extension() == ".commit") journals.push_back(entry.path());
    ASSERT_EQ(journals.size(), 1u);
    const std::string package = journals.front().stem().string();
    SCOPED_TRACE(package);
    EXPECT_EQ(RecordedVersions(DataFolder()).at(package), before.at(package));  // the kill came before the record
    EXPECT_NE(Leftovers(Home()) + Leftovers(Maker()), "");                      // the staged files wait

    StopServer();
    EXPECT_EQ(Run({"/silent"}).exitCode, 2) << Log();
    EXPECT_TRUE(Has(Log(), "FINISHING the interrupted installation of " + package)) << Log();
    EXPECT_NE(RecordedVersions(DataFolder()).at(package), before.at(package)) << Log();
    EXPECT_EQ(RecordedButNotInstalled(), "");
    EXPECT_EQ(Leftovers(Home()) + Leftovers(Maker()), "");
    EXPECT_FALSE(fs::exists(journals.front()));
}

// Part files a killed installation left beside a recorded package's files (in its plug-in folder,
// in a VST3 bundle, in the program folder) are removed when the next run starts; a file of the
// same form that belongs to no package stays.
TEST_F(DemoHonestRuns, PartFilesOfAKilledInstallationAreRemovedAtStart) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    std::vector<fs::path> stale = {
        Vst("DemoEcho").string() + ".4242-0.tmp",
        Vst3("DemoEcho").string() + ".4242-1.tmp",
        (Maker() / "Presets/DemoEcho/Slapback.txt.4242-2.tmp").string(),
    };
    for (const fs::path& part : stale) veltrane::test::WriteFile(part, std::string(4096, 'p'));
    stale.push_back((DataFolder() / "SettingsPackage.xml.4242-4.tmp").string());
    veltrane::test::WriteFile(stale.back(), "<VeltranePackagesSett");
    const fs::path foreign = Home() / ".vst/Corvanta/notes.txt.4242-3.tmp";
    veltrane::test::WriteFile(foreign, "someone else's");

    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    for (const fs::path& part : stale) EXPECT_FALSE(fs::exists(part)) << part;
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_TRUE(Has(Log(), "Removed the part file of an interrupted run: " + stale[0].string())) << Log();
    EXPECT_EQ(veltrane::test::ReadFile(Vst("DemoEcho")), "Demo plug-in placeholder: DemoEcho 1.0\n");
}

// A silent install whose installer definition cannot be had (refused, a server error, garbage,
// empty) installs nothing and says so: exit code 5 with the reason in the log.
TEST_F(DemoHonestRuns, ASilentInstallWithoutTheInstallerDefinitionFailsWithTheReason) {
    struct Case {
        const char* what;
        int status;            // answered instead of the file
        const char* contents;  // else the file's bytes
        const char* reason;
    };
    const Case cases[] = {
        {"refused", 404, nullptr, "Could not download file InstallerDefinition.ybx."},
        {"server error", 500, nullptr, "Could not download file InstallerDefinition.ybx."},
        {"garbage", 0, "not a definition at all", "Could not download file InstallerDefinition.install."},
        {"empty", 0, "", "Could not download file InstallerDefinition.install."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root.Path() / "home");
        const fs::path download = ServeCopy("gen1");
        if (c.status != 0) server->SetFaults({.status = c.status, .path = "/download/YInstallerDefinition.ybx"});
        else veltrane::test::WriteFile(download / "YInstallerDefinition.ybx", c.contents);
        const Outcome outcome = Run({"/silent"});
        server->ClearFaults();
        EXPECT_EQ(outcome.exitCode, 5) << Log();
        EXPECT_TRUE(Has(Log(), c.reason)) << Log();
        EXPECT_TRUE(Has(Log(), "The installer definition could not be loaded; nothing was installed.")) << Log();
        ExpectNoPluginFiles();
    }
}

// A silent run names what it does not know and does nothing: an unknown plug-in (alone or beside
// a known one), an option where the list belongs, a list of empty names.
TEST_F(DemoHonestRuns, UnknownNamesOnTheSilentCommandLineAreNamedAndNothingIsInstalled) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"/silent", "NoSuchPlugin"}, "Unknown plug-in on the command line: NoSuchPlugin. Nothing was installed."},
        {{"/silent", "DemoEcho;NoSuchPlugin;Other"},
         "Unknown plug-in on the command line: NoSuchPlugin, Other. Nothing was installed."},
        {{"/silent", "/bogus"}, "Unknown plug-in on the command line: /bogus. Nothing was installed."},
        {{"/silent", ";;;;"}, "The plug-in list on the command line names no plug-in. Nothing was installed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 5) << Log();
        EXPECT_TRUE(Has(Log(), c.message)) << Log();
        ExpectNoPluginFiles();
    }
    // Known names, in any case, with an empty field, install those plug-ins.
    ASSERT_EQ(Run({"/silent", "demoecho;DemoKeys;"}).exitCode, 0) << Log();
    EXPECT_TRUE(fs::exists(Vst("DemoEcho")));
    EXPECT_TRUE(fs::exists(Vst("DemoKeys")));
    EXPECT_FALSE(fs::exists(Vst("DemoChorus")));
}

// Generation 2's signed setup offered again under a newer version the list claims (renamed to
// match, or under its own name): the signature covers the name and the version, so the window
// run starts nothing and runs as up to date.
TEST_F(DemoHonestRuns, ASignedSetupOfferedUnderAnotherVersionIsRefused) {
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed);
        const fs::path download = ServeCopy("gen2");
        const std::string name = renamed ? "YVeltrane_99.99_setup.sh" : "YVeltrane_02.10_setup.sh";
        if (renamed) {
            fs::rename(download / "yveltrane/YVeltrane_02.10_setup.sh", download / "yveltrane" / name);
            fs::rename(download / "yveltrane/YVeltrane_02.10_setup.sh.sig", download / "yveltrane" / (name + ".sig"));
        }
        std::string list = veltrane::test::ReadFile(download / "YVELTRANEDATABASE.xml");
        list = std::regex_replace(list, std::regex("version=\"02\\.10\" setupname=\"[^\"]*\""),
                                  "version=\"99.99\" setupname=\"" + name + "\"");
        ASSERT_TRUE(Has(list, "99.99")) << list;
        veltrane::test::WriteFile(download / "YVELTRANEDATABASE.xml", list);
        env["VELTRANE_HEADLESS"] = "1";
        const Outcome outcome = Run({});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err << Log();
        EXPECT_TRUE(Has(Log(), "The setup " + name + " has no valid signature; it was not started.")) << Log();
        EXPECT_FALSE(Has(Log(), "Launching new Veltrane setup")) << Log();
        EXPECT_FALSE(fs::exists(root.Path() / "demo-setup-started.txt"));
        EXPECT_TRUE(Has(Log(), "Veltrane GUI created successfully.")) << Log();
    }
}

// A package whose component names the home folder itself ("{user}") as its destination cannot
// replace the user's files there: the run fails naming the destination and ~/.bashrc stays.
TEST_F(DemoHonestRuns, APackageCannotWriteIntoTheHomeFolderItself) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    const fs::path bashrc = Home() / ".bashrc";
    veltrane::test::WriteFile(bashrc, "# the user's own\n");
    const fs::path download = ServeCopy("gen2");
    const fs::path package = download / "PKG/FactoryPresets/FactoryPresets_1.1.pkgy";
    fs::rename(package, root.Path() / "FactoryPresets_1.1.pkgy");
    Repack(root.Path() / "FactoryPresets_1.1.pkgy", package, [](YXmlNode& definition) {
        YVariant destination;
        destination.SetText(YString("{user}"));
        definition.SetAttribute(YHashedName::FromLiteral("destination"), destination);
        YVariant path;
        path.SetText(YString(".bashrc"));
        std::vector<YXmlNode*> files;
        definition.CollectSubItems(YString("file"), files);
        ASSERT_FALSE(files.empty());
        files.front()->SetAttribute(YHashedName::FromLiteral("path"), path);
    });

    EXPECT_EQ(Run({"/silent"}).exitCode, 5) << Log();
    EXPECT_TRUE(Has(Log(), "lies outside the folders the manager installs into.")) << Log();
    EXPECT_EQ(veltrane::test::ReadFile(bashrc), "# the user's own\n");
    EXPECT_EQ(RecordedVersions(DataFolder()).at("FactoryPresets"), "1.0");
}

// A package aimed at the manager's own folder (inside the company data folder, an install root)
// cannot replace a state file there: the run fails naming the destination and the file stays.
TEST_F(DemoHonestRuns, APackageCannotWriteIntoTheManagersOwnFolder) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    const fs::path state = DataFolder() / "Uninstall/DemoChorus.state";
    const std::string kept = veltrane::test::ReadFile(state);
    ASSERT_FALSE(kept.empty());
    const fs::path download = ServeCopy("gen2");
    const fs::path package = download / "PKG/FactoryPresets/FactoryPresets_1.1.pkgy";
    fs::rename(package, root.Path() / "FactoryPresets_1.1.pkgy");
    Repack(root.Path() / "FactoryPresets_1.1.pkgy", package, [](YXmlNode& definition) {
        YVariant destination;
        destination.SetText(YString("{userdata}/Downloader/Uninstall"));
        definition.SetAttribute(YHashedName::FromLiteral("destination"), destination);
        std::vector<YXmlNode*> files;
        definition.CollectSubItems(YString("file"), files);
        ASSERT_FALSE(files.empty());
        YVariant name;
        name.SetText(YString("DemoChorus.state"));
        files.front()->SetAttribute(YHashedName::FromLiteral("name"), name);
    });

    EXPECT_EQ(Run({"/silent"}).exitCode, 5) << Log();
    EXPECT_TRUE(Has(Log(), "Destination " + (DataFolder() / "Uninstall").string() +
                               " lies outside the folders the manager installs into."))
        << Log();
    EXPECT_EQ(veltrane::test::ReadFile(state), kept);
    EXPECT_EQ(RecordedVersions(DataFolder()).at("FactoryPresets"), "1.0");
}

// An offline folder's package carries its signature ("<package>.sig": a package that runs
// programs installs from an offline folder only with it). Loaded on a second root, the signature
// stays beside the kept package when the window closes and when the next window starts.
TEST_F(DemoHonestRuns, AnOfflinePackagesSignatureOutlivesTheWindow) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-make", root.Path()));
    const fs::path package = Offline() / "PKG/DemoKeys/DemoKeys_1.0.pkgy";
    ASSERT_TRUE(fs::exists(package));
    veltrane::test::WriteFile(package.string() + ".sig", std::string(128, 'a') + "\n");

    const fs::path second = SecondRootWithTheServerStopped();
    // Old package files are cleared when the window closes and when it starts.
    veltrane::test::WriteFile(second / "home/.local/share/Corvanta/Downloader/SettingsPackage.xml",
                              "<VeltranePackagesSettings CheckAutoClearPkgs=\"1\"/>");
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-load", second));
    const fs::path copy = second / "home/.local/share/Corvanta/Downloader/PKG/DemoKeys/DemoKeys_1.0.pkgy";
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(copy.string() + ".sig")) << report;
    Window("offline-install", second);
    EXPECT_TRUE(fs::exists(second / "home/.vst/Corvanta/DemoKeys.so")) << report;
    EXPECT_TRUE(fs::exists(copy.string() + ".sig")) << report;
}

}  // namespace
