// Silent installs of generated catalogues of N = 10, 100, 1,000 and 10,000 plug-ins (one package
// each, two small files) end to end on the loopback HTTPS server, as a whole process: the program
// started with "/silent" on a fresh root, its worker downloading every package with its side file
// and installing it into the VST3 folder, until the process ends. Beside it, what a script would
// do with the same requests: one shell process running curl once for the four catalogue files and
// every package and side file, then one tar unpacking the same content. Prints both sides with
// their ratio (goal within 2x), the time per package at each N against N = 10 (goal within 1.2x
// up to 1,000: the run grows linearly) and at 10,000 against 1,000 (goal within 1.3x). The run
// saves the package settings file after every package, and that file holds every package: what
// one such save costs is measured on the file the run left (the median of 21 saves of it after a
// change of one flag, as the run makes them, in a process of its own), and the time per package
// beyond it is compared too (goal within 1.3x), the limit those saves set; so is the run beside
// the script without them. The measure is a floor: its tree is read in one go and lies compact,
// where the run's grew with the run (at 10,000 the run's installation phase, nine tenths of it
// that save, takes about twice the measure per package).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/app/site_files.h"
#include "bench/time_reporters.h"
#include "bench/xml/tool_runs.h"
#include "xml/dom/widget_xml.h"
#include "core/text/utf8_codec.h"
#include "io/net/http_client.h"
#include "io/streams/file_stream.h"
#include "tools/demo/catalogue_builder.h"
#include "tools/test_server/loopback_server.h"
#include "tools/test_server/test_pki.h"
#include "xml/archive/archive.h"
#include "xml/dom/save_xml_file.h"

using namespace veltrane;

extern char** environ;

namespace {

namespace fs = std::filesystem;
using benchsite::DocumentBytes;
using benchsite::Md5Hex;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

YString Y(const std::string& text) { return YString::FromLatin1(text); }

/// "Plugin0007": no name contains another.
std::string PluginName(int i) {
    char name[24];
    std::snprintf(name, sizeof name, "Plugin%04d", i);
    return name;
}

/// The temp folder of the whole run: the test root ($VELTRANE_ROOT) and the CA, made once.
struct Base {
    fs::path dir;
    std::string caFile, certFile, keyFile;
    Base() {
        std::string pattern = (fs::temp_directory_path() / "veltrane-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        fs::create_directories(dir / "root");
        setenv("VELTRANE_ROOT", (dir / "root").c_str(), 1);
        veltrane::test::TestCertificateAuthority ca("Bench CA");
        caFile = (dir / "ca.pem").string();
        certFile = (dir / "server.pem").string();
        keyFile = (dir / "server.key").string();
        ca.WriteCertificate(caFile);
        ca.IssueServerCertificate({"localhost"}, {"127.0.0.1"}, certFile, keyFile);
        setenv("VELTRANE_CA_FILE", caFile.c_str(), 1);
        YHttpClient::StartLibrary();
    }
    ~Base() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

Base& TheBase() {
    static Base base;
    return base;
}

/// A catalogue of n plug-ins published on a server of its own, with the packages' tar twins.
struct Site {
    fs::path dir;
    std::string base;
    std::vector<std::string> urls;  // the catalogue files, then each package and its side file
    std::string tar;                // every package's content in one archive
    std::unique_ptr<veltrane::test::LoopbackServer> server;

    explicit Site(int n) {
        Base& top = TheBase();
        dir = top.dir / ("n" + std::to_string(n));
        const fs::path download = dir / "site" / "download";
        fs::create_directories(download);
        veltrane::test::LoopbackServer::Options options;
        options.root = (dir / "site").string();
        options.tls = true;
        options.certFile = top.certFile;
        options.keyFile = top.keyFile;
        server = std::make_unique<veltrane::test::LoopbackServer>(options);
        base = server->Url("");
        base.pop_back();

        CatalogueBuilder catalogue;
        // What the program asks for before the packages: the connection test and the catalogue.
        for (const char* file :
             {"ConnectionTest.pkgy", "YInstallerDefinition.ybx", "PRODUCTSX.xml", "YINSTALLERDATABASE.xml"})
            urls.push_back(base + "/download/" + file);
        for (int i = 0; i < n; ++i) {
            const std::string name = PluginName(i);
            catalogue.AddPlugin(Y("Effects"), Y(name));
            // A flag of its own: the package goes with the plug-in whose name it carries.
            catalogue.AddPackage(Y(name), YString(), Y("plugin"));
            YXmlNode& version = *catalogue.AddDatabaseEntry(Y(name)).AddChild(YString("package"));
            widgetxml::SetText(version, "version", "17.01");
            widgetxml::SetText(version, "time", "2024-01-10 10:00:00");

            YXmlNode component{YString("Component")};
            widgetxml::SetText(component, "name", Y(name));
            widgetxml::SetText(component, "destination", Y("{vst3}/" + name));
            const fs::path source = dir / "src" / name;
            fs::create_directories(source);
            for (const char* file : {"plugin.vst3", "readme.txt"}) {
                std::ofstream(source / file, std::ios::binary) << std::string(4096, static_cast<char>('a' + i % 26));
                YXmlNode* item = component.AddChild(YString("file"));
                widgetxml::SetText(*item, "path", Y(file));
                widgetxml::SetText(*item, "name", Y(file));
                widgetxml::SetText(*item, "op", "create");
            }
            const std::string served = name + "/" + name + "_17.01.pkgy";
            fs::create_directories(download / name);
            {
                YFileStream out;
                out.Open(Y((download / served).string()), YFileStream::kWrite | YFileStream::kCreate);
                YArchive::Write(Y(source.string()), component, out, YArchive::SourceFiles(), 0);
                out.Close();
            }
            const std::string bytes = ReadAll(download / served);
            std::ofstream(download / (served + ".md5"), std::ios::binary) << Md5Hex(bytes) << "\n"
                                                                          << bytes.size() << "\n\n"
                                                                          << Md5Hex(bytes) << "\n";
            urls.push_back(base + "/download/" + served);
            urls.push_back(base + "/download/" + served + ".md5");
        }
        tar = (dir / "packages.tar").string();
        benchtools::Run("/usr/bin/tar", {"-cf", tar, "-C", (dir / "src").string(), "."});
        YVariant serverText;
        serverText.SetText(Y(base));
        catalogue.products.SetAttribute(YHashedName::FromLiteral("server"), serverText);
        std::ofstream(download / "ConnectionTest.pkgy", std::ios::binary) << "ok";
        std::ofstream(download / "YInstallerDefinition.ybx", std::ios::binary)
            << DocumentBytes(catalogue.definition, true);
        std::ofstream(download / "PRODUCTSX.xml", std::ios::binary) << DocumentBytes(catalogue.products, false);
        std::ofstream(download / "YINSTALLERDATABASE.xml", std::ios::binary) << DocumentBytes(catalogue.database, false);
    }
};

Site& SiteOf(int n) {
    static std::map<int, std::unique_ptr<Site>> sites;
    auto& site = sites[n];
    if (!site) site = std::make_unique<Site>(n);
    return *site;
}

/// Milliseconds one save of a package settings file costs as the run makes them (a flag of one
/// item changed, the document saved with its record): the median of 21 saves of a copy of it.
double TimeSettingsSaves(const fs::path& file) {
    YXmlNode settings;
    YXmlSavedFile record;
    const fs::path copy = file.string() + ".saved";
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    LoadXmlFile(settings, FromNative(copy.string()), record);
    std::vector<YXmlNode*> items;
    for (YXmlNode* item = settings.FirstChild(); item; item = item->NextSibling()) items.push_back(item);
    if (items.empty()) return 0;
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        widgetxml::SetInt8(*items[static_cast<size_t>(i * 37) % items.size()], "Installed", static_cast<int8_t>(i & 1));
        const auto start = std::chrono::steady_clock::now();
        SaveXmlFile(settings, FromNative(copy.string()), false, record);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    fs::remove(copy);
    std::nth_element(times.begin(), times.begin() + 10, times.end());
    return times[10];
}

std::map<int, double> g_saveMilliseconds;

/// Runs the program with the arguments and the environment, waits, and answers its exit code
/// (-1 when it could not start or did not end normally).
int Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

/// TimeSettingsSaves of the package settings file the run left below `root`, in a process of its
/// own (this program again, "--time-settings-save=<file>"), whose heap holds nothing but that
/// document, as the program's holds little else; 0 when there is none.
double SettingsSaveMilliseconds(const fs::path& root, const fs::path& scratch) {
    fs::path found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() == "SettingsPackage.xml") found = entry.path();
    if (found.empty()) return 0;
    const fs::path file = scratch / "SettingsPackage.xml", answer = scratch / "save-ms.txt";
    fs::copy_file(found, file, fs::copy_options::overwrite_existing);
    fs::remove(answer);
    if (Spawn({"/proc/self/exe", "--time-settings-save=" + file.string(), "--answer=" + answer.string()}, {}) != 0)
        return 0;
    return std::atof(ReadAll(answer).c_str());
}

void BM_SilentInstall(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Site& site = SiteOf(n);
    const fs::path root = site.dir / "root";
    // The program as a user's script starts it: no display needed, nothing but its own settings.
    const std::vector<std::string> environment{"PATH=/usr/bin:/bin", "VELTRANE_ROOT=" + root.string(),
                                               "VELTRANE_SERVER=" + site.base, "VELTRANE_CA_FILE=" + TheBase().caFile};
    for (auto _ : state) {
        state.PauseTiming();
        benchtools::Fresh(root);  // a first install every time
        const size_t asked = site.server->Requests().size();
        state.ResumeTiming();
        const int code = Spawn({VELTRANE_PROGRAM, "/silent"}, environment);
        state.PauseTiming();
        state.counters["requests"] = static_cast<double>(site.server->Requests().size() - asked);
        if (code != 0 || !fs::exists(root / "home" / ".vst3" / PluginName(n - 1) / "plugin.vst3"))
            state.SkipWithError(("the silent install failed with " + std::to_string(code)).c_str());
        g_saveMilliseconds[n] = SettingsSaveMilliseconds(root, site.dir);
        state.counters["save_ms"] = g_saveMilliseconds[n];
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SilentInstall)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One shell process: curl once for all the files, then one tar for every package's content.
void BM_CurlAndTar(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Site& site = SiteOf(n);
    const fs::path local = site.dir / "local";
    const fs::path out = site.dir / "extracted";
    std::vector<std::string> arguments{"/bin/sh",
                                       "-c",
                                       "curl -sS --fail --cacert \"$0\" -K \"$1\" && tar -xf \"$2\" -C \"$OUT\"",
                                       TheBase().caFile,
                                       (site.dir / "curl.conf").string(),
                                       site.tar};
    {
        std::ofstream config(site.dir / "curl.conf");
        for (size_t i = 0; i < site.urls.size(); ++i)
            config << "url = \"" << site.urls[i] << "\"\noutput = \"" << (local / ("f" + std::to_string(i))).string()
                   << "\"\n";
    }
    const std::vector<std::string> environment{"PATH=/usr/bin:/bin", "OUT=" + out.string()};
    for (auto _ : state) {
        state.PauseTiming();
        benchtools::Fresh(local);
        benchtools::Fresh(out);
        const size_t asked = site.server->Requests().size();
        state.ResumeTiming();
        if (Spawn(arguments, environment) != 0) state.SkipWithError("the script failed");
        state.PauseTiming();
        state.counters["requests"] = static_cast<double>(site.server->Requests().size() - asked);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CurlAndTar)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // The process that times the settings saves (SettingsSaveMilliseconds).
    if (argc == 3 && std::strncmp(argv[1], "--time-settings-save=", 21) == 0 &&
        std::strncmp(argv[2], "--answer=", 9) == 0) {
        std::ofstream(argv[2] + 9) << TimeSettingsSaves(argv[1] + 21) << "\n";
        return 0;
    }
    RunTimeCollector runs;
    RunRegisteredBenchmarks(argc, argv, runs);
    const int sizes[] = {10, 100, 1000, 10000};
    auto ours = [&](int n) { return runs.MillisecondsOf("BM_SilentInstall/" + std::to_string(n) + "/iterations:1"); };
    auto reference = [&](int n) { return runs.MillisecondsOf("BM_CurlAndTar/" + std::to_string(n) + "/iterations:1"); };
    std::printf("\n%-24s %12s %14s %8s %6s\n", "silent install process", "ours (ms)", "script (ms)", "ratio", "goal");
    for (int n : sizes)
        if (ours(n) > 0 && reference(n) > 0)
            std::printf("N = %-20d %12.1f %14.1f %8.2f %6s\n", n, ours(n), reference(n), ours(n) / reference(n), "<= 2");
    std::printf("\n%-24s %14s %14s %8s %6s\n", "time per package", "ours (ms)", "curl+tar (ms)", "vs N=10", "goal");
    for (int n : sizes) {
        if (n > 1000 || ours(n) <= 0 || ours(10) <= 0) continue;
        const double per = ours(n) / n;
        std::printf("N = %-20d %14.3f %14.3f %8.2f %6s\n", n, per, reference(n) / n, per / (ours(10) / 10), "<= 1.2");
    }
    if (ours(10000) > 0 && ours(1000) > 0)
        std::printf("%-24s %14.3f %14.3f %8.2f %6s  (vs N=1,000; curl+tar %.2f)\n", "N = 10000", ours(10000) / 10000,
                    reference(10000) / 10000, (ours(10000) / 10000) / (ours(1000) / 1000), "<= 1.3",
                    reference(1000) > 0 ? (reference(10000) / 10000) / (reference(1000) / 1000) : 0.0);
    // The limit the per-package saves set: each writes the whole file, which grows with N.
    const double save1000 = g_saveMilliseconds[1000], save10000 = g_saveMilliseconds[10000];
    if (ours(10000) > 0 && ours(1000) > 0 && save1000 > 0 && save10000 > 0) {
        std::printf("\n%-24s %14s %14s %8s %6s\n", "per package, its save", "save (ms)", "the rest (ms)", "vs 1,000",
                    "goal");
        const double rest1000 = ours(1000) / 1000 - save1000, rest10000 = ours(10000) / 10000 - save10000;
        std::printf("N = %-20d %14.3f %14.3f %8s %6s\n", 1000, save1000, rest1000, "", "");
        std::printf("N = %-20d %14.3f %14.3f %8.2f %6s\n", 10000, save10000, rest10000, rest10000 / rest1000, "<= 1.3");
        if (reference(10000) > 0)
            std::printf("%-24s %14.1f %14.1f %8.2f %6s  (the run beside the script, without its saves)\n", "N = 10000",
                        ours(10000) - 10000 * save10000, reference(10000),
                        (ours(10000) - 10000 * save10000) / reference(10000), "<= 2");
    }
    return 0;
}
