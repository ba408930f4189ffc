#pragma once
// The demo catalogue served over HTTPS on the loopback with the demo CA (one server per suite,
// each test choosing the generation it serves) and the real program run against it under a fresh
// root per test; with the helpers that look at the trees a run leaves.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/text/utf8_codec.h"
#include "io/streams/file_stream.h"
#include "io/text/variant.h"
#include "tests/app/program/program_fixture.h"
#include "tests/support/test_site.h"
#include "tools/test_server/loopback_server.h"
#include "xml/archive/archive.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace demotest {

namespace fs = std::filesystem;

inline const fs::path kData = VELTRANE_DEMO_DATA;

/// The two shapes of the demo catalogue: the maker's (every plug-in in the one binaries package)
/// and the one with two packages of each plug-in's own.
enum class Shape { kBinaries, kPerPlugin };
inline const char* ShapeName(Shape shape) { return shape == Shape::kBinaries ? "Binaries" : "PerPlugin"; }
inline void PrintTo(Shape shape, std::ostream* out) { *out << ShapeName(shape); }
inline std::string ShapeParamName(const ::testing::TestParamInfo<Shape>& info) { return ShapeName(info.param); }
/// The four demo plug-ins in definition order; DemoLab is the hidden category's.
inline const std::vector<std::string> kPlugins = {"DemoEcho", "DemoChorus", "DemoKeys", "DemoLab"};

/// The files below a folder, relative to it.
inline std::set<std::string> Tree(const fs::path& folder) {
    std::set<std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

/// Files a run may never leave: temporaries of whole-file writes and partial downloads.
inline std::string Leftovers(const fs::path& folder) {
    std::string found;
    for (const std::string& file : Tree(folder)) {
        const std::string name = fs::path(file).filename().string();
        if (name.ends_with(".tmp") || name.ends_with(".part")) found += file + "\n";
    }
    return found;
}

/// The "Installed" attribute of every item of a settings file, by name ("(none)" for an item
/// without one).
inline std::map<std::string, std::string> InstalledRecords(const fs::path& file) {
    std::map<std::string, std::string> records;
    const std::string text = veltrane::test::ReadFile(file);
    static const std::regex item(R"re(<item name="([^"]*)"([^>]*)>)re");
    static const std::regex installed(R"re(\bInstalled="([^"]*)")re");
    for (auto at = std::sregex_iterator(text.begin(), text.end(), item); at != std::sregex_iterator(); ++at) {
        const std::string attributes = (*at)[2];
        std::smatch value;
        records[(*at)[1]] = std::regex_search(attributes, value, installed) ? value[1].str() : "(none)";
    }
    return records;
}

/// The packages SettingsPackage.xml (of the data folder) records as installed, with their
/// versions.
inline std::map<std::string, std::string> RecordedVersions(const fs::path& dataFolder) {
    std::map<std::string, std::string> versions;
    const std::string text = veltrane::test::ReadFile(dataFolder / "SettingsPackage.xml");
    static const std::regex item(R"re(<item name="([^"]*)"[^>]*Installed="1"[^>]*Version="([^"]*)")re");
    for (auto at = std::sregex_iterator(text.begin(), text.end(), item); at != std::sregex_iterator(); ++at)
        versions[(*at)[1]] = (*at)[2];
    return versions;
}

/// A file made immutable while the value lives: not even the superuser deletes or replaces it.
/// `locked` is false where the file system has no such flag.
class ImmutableFile {
public:
    explicit ImmutableFile(const fs::path& file) : fd_(open(file.c_str(), O_RDONLY)) {
        int flags = 0;
        locked = fd_ >= 0 && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 &&
                 (flags |= FS_IMMUTABLE_FL, ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0);
    }
    /// Deletable again.
    void Release() {
        int flags = 0;
        if (locked && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        locked = false;
    }
    ~ImmutableFile() {
        Release();
        if (fd_ >= 0) close(fd_);
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    bool locked = false;

private:
    int fd_;
};
/// Sets a text attribute of an element a test builds (a package's component or entry).
inline void SetTextAttribute(YXmlNode& node, const char* name, const std::string& value) {
    YVariant text;
    text.SetText(FromNative(value));
    node.SetAttribute(YHashedName::FromLiteral(name), text);
}

/// Writes the side file ("<file>.md5") the server publishes beside a package or pack: no whole-file
/// digest, the size and the digest of each block.
inline void WriteSideFile(const fs::path& file) {
    const std::string bytes = veltrane::test::ReadFile(file);
    std::string side = std::string(32, '0') + "\n" + std::to_string(bytes.size()) + "\n\n";
    for (const std::string& digest : veltrane::test::BlockDigests(bytes)) side += digest + "\n";
    veltrane::test::WriteFile(file.string() + ".md5", side);
}

/// Writes `package` as the archive of `component` (its entries' "path" below `source`), with its
/// side file.
inline void WritePackage(const fs::path& package, const fs::path& source, YXmlNode& component) {
    {
        YFileStream out;
        out.Open(FromNative(package.string()), YFileStream::kWrite | YFileStream::kCreate);
        YArchive::Write(FromNative(source.string()), component, out, YArchive::SourceFiles(), 0);
    }
    WriteSideFile(package);
}

class DemoEndToEnd : public ProgramTest {
protected:
    // One server for the suite; each test chooses the folder it serves.
    static void SetUpTestSuite() { StartServer(0); }
    /// The suite's server on the port (0: a free one), serving generation 1.
    static void StartServer(int port) {
        server = new veltrane::test::LoopbackServer({.root = (kData / "gen1").string(),
                                                     .tls = true,
                                                     .certFile = (kData / "server.pem").string(),
                                                     .keyFile = (kData / "server.key").string(),
                                                     .port = port});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        ProgramTest::SetUp();
        server->ClearFaults();
        Serve("gen1");
        env["VELTRANE_SERVER"] = "https://127.0.0.1:" + std::to_string(server->Port());
        env["VELTRANE_CA_FILE"] = (kData / "ca.pem").string();
        std::string key = veltrane::test::ReadFile(kData / "update_key.txt");
        while (!key.empty() && key.back() == '\n') key.pop_back();
        env["VELTRANE_UPDATE_KEY"] = key;
    }

    /// The generation's folder in the test's catalogue shape.
    fs::path Generation(const std::string& generation) const {
        return shape == Shape::kPerPlugin ? kData / "perplugin" / generation : kData / generation;
    }
    void Serve(const std::string& generation) { server->SetRoot(Generation(generation).string()); }
    /// Serves a copy of the generation (under the test's root) and returns its "download" folder.
    fs::path ServeCopy(const std::string& generation) {
        const fs::path copy = root.Path() / ("served-" + generation);
        fs::remove_all(copy);
        fs::copy(Generation(generation), copy, fs::copy_options::recursive);
        server->SetRoot(copy.string());
        return copy / "download";
    }
    /// The server path of a plug-in's VST package in the test's shape (the binaries package holds
    /// every plug-in) and its name.
    std::string PluginPackage(const std::string& name, const std::string& version) const {
        if (shape == Shape::kBinaries) return "PKG/VURAdozavu/binx64/VURAdozavu_binx64_" + version + ".pkgy";
        return "PKG/" + name + "/" + name + "_" + version + ".pkgy";
    }
    std::string PluginPackageName(const std::string& name) const {
        return shape == Shape::kBinaries ? "VURAdozavu_binx64" : name;
    }

    /// Stops the suite's server: connections are refused until TearDown brings it back on the
    /// same port.
    void StopServer() {
        server->Stop();
        stopped_ = true;
    }
    static void RestartServer() {
        const int port = server->Port();
        delete server;
        StartServer(port);
    }
    void TearDown() override {
        if (stopped_) RestartServer();
        stopped_ = false;
        ProgramTest::TearDown();
    }

    /// Runs one of the demo's window steps (the manager window driven in a user's place, on the
    /// headless server) under `stepRoot`, with `offline` (Offline() when empty) as the folder it
    /// makes, loads or types for the offline installation data and `flags` as the driver's further
    /// flags; `report` gets what the step did and saw.
    Outcome Window(const std::string& step, const fs::path& stepRoot, const fs::path& offline = {},
                   const std::vector<std::string>& flags = {}) {
        const fs::path file = root.Path() / ("window-" + step + ".txt");
        fs::remove(file);
        env["VELTRANE_ROOT"] = stepRoot.string();
        env["VELTRANE_HEADLESS"] = "1";
        std::vector<std::string> arguments = {"--window",  step,
                                              "--offline", (offline.empty() ? Offline() : offline).string(),
                                              "--report",  file.string()};
        arguments.insert(arguments.end(), flags.begin(), flags.end());
        Outcome outcome = Run(arguments, VELTRANE_DEMO_DRIVER);
        env["VELTRANE_ROOT"] = root.Path().string();
        report = veltrane::test::ReadFile(file);
        return outcome;
    }
    fs::path Offline() const { return root.Path() / "offline"; }
    /// The lines of the step's report that start with the text.
    std::vector<std::string> ReportLines(const std::string& start) const {
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < report.size()) {
            size_t end = report.find('\n', at);
            if (end == std::string::npos) end = report.size();
            const std::string line = report.substr(at, end - at);
            if (line.rfind(start, 0) == 0) lines.push_back(line);
            at = end + 1;
        }
        return lines;
    }
    /// Runs a window step that must end well: exit 0 and nothing failed in its report (callers
    /// wrap it in ASSERT_NO_FATAL_FAILURE).
    void WindowEndsWell(const std::string& step, const fs::path& stepRoot) {
        ASSERT_EQ(Window(step, stepRoot).exitCode, 0) << report << Log();
        ASSERT_FALSE(Has(report, "FAILED")) << report;
    }
    /// A fresh second root, with the server stopped: its window starts OFFLINE.
    fs::path SecondRootWithTheServerStopped() {
        StopServer();
        const fs::path second = root.Path() / "second";
        fs::create_directories(second);
        return second;
    }

    fs::path Home() const { return root.Path() / "home"; }
    fs::path Vst(const std::string& name) const { return Home() / ".vst/Corvanta" / (name + ".so"); }
    /// The plug-in's VST3 file: the binaries package's VST3 copy is "<name>.vst3" itself; the
    /// per-plug-in packages lay out a bundle.
    fs::path Vst3(const std::string& name) const {
        if (shape == Shape::kBinaries) return Home() / ".vst3" / (name + ".vst3");
        return Home() / ".vst3" / (name + ".vst3") / "Contents/x86_64-linux" / (name + ".so");
    }
    /// The plug-in folders hold nothing: as before the first install.
    void ExpectNoPluginFiles() const {
        EXPECT_EQ(Tree(Home() / ".vst"), std::set<std::string>{});
        EXPECT_EQ(Tree(Home() / ".vst3"), std::set<std::string>{});
    }
    fs::path Maker() const { return root.Path() / "programs/Corvanta"; }
    std::string Kernel() const {
        return veltrane::test::ReadFile(Maker() / "libdemokernel_avx2.so") +
               veltrane::test::ReadFile(Maker() / "libdemokernel_generic.so");
    }

    static inline veltrane::test::LoopbackServer* server = nullptr;
    Shape shape = Shape::kBinaries;
    std::string report;
    bool stopped_ = false;  // the test stopped the server
};

/// The per-plug-in catalogue: for the cases built on a package of one plug-in's own.
class DemoPerPlugin : public DemoEndToEnd {
protected:
    DemoPerPlugin() { shape = Shape::kPerPlugin; }
};

/// A road walked on both catalogue shapes.
class DemoShapes : public DemoEndToEnd, public ::testing::WithParamInterface<Shape> {
protected:
    DemoShapes() { shape = GetParam(); }
};

}  // namespace demotest
