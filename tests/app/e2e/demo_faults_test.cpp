// Faults on the demo catalogue, each with the real program as a child: the server dying in the
// middle of a download, a package larger than the disk, a setup whose signature does not match.
// Each ends with its message and a tree that shows nothing half-installed and no part file.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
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

constexpr size_t kBlock = size_t(1) << 20;

std::string Bytes(YMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.Data()), static_cast<size_t>(stream.GetSize()));
}

int64_t IntAttribute(YXmlNode& node, const char* name) {
    return node.GetRequiredAttribute(YHashedName::FromLiteral(name)).ToInt64();
}

/// Writes `target` with its side file: the package archive at `original` with the entries that
/// `content` names (by "path") holding other bytes, and `adjust` applied to the definition once
/// the entries are placed. Returns the archive's bytes.
std::string RepackWithContent(const fs::path& original, const fs::path& target,
                              const std::map<std::string, std::string>& content,
                              const std::function<void(YXmlNode&)>& adjust = {}) {
    const fs::path work = target.string() + ".source";
    YArchive archive;
    archive.Open(FromNative(original.string()));
    std::vector<YXmlNode*> files;
    archive.CollectSubItems(YString("file"), files);
    for (YXmlNode* file : files) {
        YString path;
        file->GetAttributeText(path, YHashedName::FromLiteral("path"), YString());
        const std::string name = ToNative(path);
        std::string bytes;
        if (const auto found = content.find(name); found != content.end()) {
            bytes = found->second;
        } else {
            const std::unique_ptr<YArchiveEntryStream> entry = archive.OpenEntry(*file);
            bytes.resize(static_cast<size_t>(entry->GetSize()));
            entry->Read(bytes.data(), static_cast<int64_t>(bytes.size()));
        }
        veltrane::test::WriteFile(work / name, bytes);
    }
    YMemoryStream out;
    YArchive::Write(FromNative(work.string()), archive, out, YArchive::SourceFiles(), archive.Flags());
    std::string bytes = Bytes(out);
    if (adjust) {
        // The demo's entries are stored as they are: the definition follows the last one.
        EXPECT_EQ(archive.Flags(), 0u);
        int64_t end = 0;
        for (YXmlNode* file : files)
            end = std::max(end, IntAttribute(*file, "filestart") + IntAttribute(*file, "filesize"));
        adjust(archive);
        YMemoryStream definition;
        YArchive::WriteDefinition(archive, definition, archive.Flags());
        bytes = bytes.substr(0, static_cast<size_t>(end)) + Bytes(definition);
    }
    fs::remove_all(work);
    veltrane::test::WriteFile(target, bytes);
    // The whole file's digest is not checked for packages.
    std::string side = std::string(32, '0') + "\n" + std::to_string(bytes.size()) + "\n\n";
    for (const std::string& digest : veltrane::test::BlockDigests(bytes)) side += digest + "\n";
    veltrane::test::WriteFile(target.string() + ".md5", side);
    return bytes;
}

/// The file's bytes and modification time, to show it untouched.
std::string Fingerprint(const fs::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) return "<missing>";
    return veltrane::test::ReadFile(file) + "@" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

// On the per-plug-in catalogue: the cases follow the packages of one plug-in's own.
class DemoFaults : public DemoPerPlugin {};

// DemoKeys made three blocks long. The server sends its first block and a little more, then dies:
// the attempts after it find nobody listening, wait 1, 2, 4 and 8 s, and the fifth gives the
// package up. Only the verified block stays on disk and the run installs nothing.
TEST_F(DemoFaults, TheServerDyingMidDownloadGivesUpWithOnlyVerifiedBlocksOnDisk) {
    const fs::path download = ServeCopy("gen1");
    const std::string plugin = veltrane::test::PatternBytes(2 * kBlock + 4096, 65);
    const std::string archive = RepackWithContent(Generation("gen1") / "download/PKG/DemoKeys/DemoKeys_1.0.pkgy",
                                                  download / "PKG/DemoKeys/DemoKeys_1.0.pkgy", {{"DemoKeys.so", plugin}});
    ASSERT_GT(archive.size(), 2 * kBlock);
    // A server of its own, since this one is stopped.
    veltrane::test::LoopbackServer dying({.root = download.parent_path().string(),
                                          .tls = true,
                                          .certFile = (kData / "server.pem").string(),
                                          .keyFile = (kData / "server.key").string()});
    dying.SetFaults(
        {.stallAfter = static_cast<int64_t>(kBlock) + 4096, .path = "/download/PKG/DemoKeys/DemoKeys_1.0.pkgy"});
    env["VELTRANE_SERVER"] = "https://127.0.0.1:" + std::to_string(dying.Port());
    env.erase("VELTRANE_TEST_RETRY_PAUSE_MS");  // the real back-off
    const fs::path local = DataFolder() / "PKG/DemoKeys/DemoKeys_1.0.pkgy";
    std::atomic<bool> ended = false;
    std::thread killer([&] {
        // The server dies once the first block is verified and on disk.
        std::error_code ignored;
        while (!ended && !(fs::exists(local) && fs::file_size(local, ignored) >= kBlock))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        dying.Stop();
    });

    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = Run({"/silent"});
    ended = true;
    killer.join();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(outcome.exitCode, 5) << Log();
    EXPECT_TRUE(Has(Log(), "Download of DemoKeys failed after 5 attempts: ")) << Log();
    EXPECT_GE(seconds.count(), 15) << "the back-off waits 1, 2, 4 and 8 s";
    // Every attempt after the first resumed after the verified block.
    EXPECT_TRUE(Has(Log(), "already exists, 1048576 bytes")) << Log();
    ExpectNoPluginFiles();
    EXPECT_EQ(Tree(Maker()), std::set<std::string>{});
    ASSERT_EQ(fs::file_size(local), kBlock);
    EXPECT_EQ(veltrane::test::ReadFile(local), archive.substr(0, kBlock));
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// Generation 2's DemoEcho declares a file larger than any disk: the installation checks the free
// space before it writes, names the folder and leaves DemoEcho 1.0 as it was (its bytes and its
// time). A package that fails is left for a later run; the others of the run are installed.
TEST_F(DemoFaults, APackageLargerThanTheDiskLeavesTheOldVersionIntact) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    const std::string before = Fingerprint(Vst("DemoEcho"));
    const fs::path download = ServeCopy("gen2");
    RepackWithContent(Generation("gen2") / "download/PKG/DemoEcho/DemoEcho_1.1.pkgy",
                      download / "PKG/DemoEcho/DemoEcho_1.1.pkgy", {}, [](YXmlNode& definition) {
                          YVariant size;
                          size.SetInt64(int64_t(1) << 50);
                          definition.FindSubItem(YString("file"))->SetAttribute(YHashedName::FromLiteral("filesize"), size);
                      });

    const Outcome outcome = Run({"/silent"});
    EXPECT_EQ(outcome.exitCode, 5) << Log();
    // The end of the run names the package and the folder.
    EXPECT_TRUE(
        Has(Log(), "DemoEcho: Not enough free space in " + (Home() / ".vst/Corvanta").string() + ": 1048576 GB needed, "))
        << Log();
    EXPECT_EQ(Fingerprint(Vst("DemoEcho")), before);
    // The run went on with the other packages: each is whole in its new version.
    EXPECT_EQ(veltrane::test::ReadFile(Vst3("DemoEcho")), "Demo plug-in placeholder: DemoEcho 1.1\n");
    EXPECT_NE(Kernel().find("17.01"), std::string::npos);
    EXPECT_EQ(Tree(Home() / ".vst/Corvanta"),
              (std::set<std::string>{"DemoChorus.so", "DemoEcho.so", "DemoKeys.so", "DemoLab.so"}));
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// Generation 2 offers program version 02.10, but its setup does not match the signature beside
// it: the window run (headless, as a user's) refuses it, keeps no setup and starts nothing, and
// runs as up to date. Both ways of not matching: another signature, and a setup changed after it
// was signed.
TEST_F(DemoFaults, ASetupWhoseSignatureDoesNotMatchIsRefused) {
    for (const bool setupChanged : {false, true}) {
        SCOPED_TRACE(setupChanged);
        const fs::path download = ServeCopy("gen2");
        const fs::path setup = download / "yveltrane/YVeltrane_02.10_setup.sh";
        if (setupChanged) {
            veltrane::test::WriteFile(setup, veltrane::test::ReadFile(setup) + "echo changed\n");
        } else {
            // One digit of the signature changed: still 128 hex digits.
            std::string signature = veltrane::test::ReadFile(setup.string() + ".sig");
            signature[0] = signature[0] == '0' ? '1' : '0';
            veltrane::test::WriteFile(setup.string() + ".sig", signature);
        }
        env["VELTRANE_HEADLESS"] = "1";
        const Outcome outcome = Run({});
        fs::remove_all(download.parent_path());
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err << Log();
        const std::string refused = "The setup YVeltrane_02.10_setup.sh has no valid signature; it was not started.";
        EXPECT_TRUE(Has(Log(), "Error | " + refused + " | Close -> 1")) << Log();
        EXPECT_FALSE(Has(Log(), "Launching new Veltrane setup")) << Log();
        EXPECT_FALSE(fs::exists(root.Path() / "demo-setup-started.txt"));
        for (const std::string& file : Tree(root.Path()))
            EXPECT_EQ(file.find("YVeltrane_02.10_setup.sh"), std::string::npos) << file;
        // The window was built and shown as that of an up-to-date program.
        EXPECT_TRUE(Has(Log(), "Veltrane up to date: 1")) << Log();
        EXPECT_TRUE(Has(Log(), "Veltrane GUI created successfully.")) << Log();
        EXPECT_TRUE(Has(Log(), "| Installer v02.09 |")) << Log();
        EXPECT_EQ(Leftovers(root.Path()), "");
    }
}

// An offline folder whose DemoKeys package was changed to start a program, with a signature that
// does not match: such a package came from no TLS peer, so the OFFLINE installation on a second
// root installs nothing of it and starts nothing, while the other plug-ins install.
TEST_F(DemoFaults, AnOfflinePackageThatRunsAProgramWithoutAValidSignatureInstallsNothing) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-make", root.Path()));
    const fs::path package = Offline() / "PKG/DemoKeys/DemoKeys_1.0.pkgy";
    const fs::path original = root.Path() / "DemoKeys_1.0.pkgy";
    fs::copy_file(package, original);
    RepackWithContent(original, package, {}, [](YXmlNode& definition) {
        definition.AddChild(YString("execute"))->Value().SetText(YString("setup.sh"));
    });
    veltrane::test::WriteFile(package.string() + ".sig", std::string(128, '0') + "\n");

    const fs::path second = SecondRootWithTheServerStopped();
    // The load shows the plug-ins at once; the same window installs them.
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-load", second));
    const fs::path home = second / "home";
    const std::string log = veltrane::test::ReadFile(home / ".local/share/Corvanta/Downloader/log.txt");
    EXPECT_TRUE(Has(log, "DemoKeys_1.0.pkgy runs programs but has no valid signature; nothing was installed.")) << log;
    EXPECT_FALSE(fs::exists(home / ".vst/Corvanta/DemoKeys.so")) << report;
    EXPECT_TRUE(fs::exists(home / ".vst/Corvanta/DemoEcho.so")) << report;
    EXPECT_EQ(Leftovers(second), "");
}

}  // namespace
