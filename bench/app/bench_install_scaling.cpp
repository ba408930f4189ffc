// Silent installs of generated catalogues of N = 10, 100 and 1,000 plug-ins (one package each, two
// small files) end to end on the loopback HTTPS server: the manager window built silently, its
// worker downloading every package with its side file and installing it into the VST3 folder,
// and the window closed. Beside it, the curl program fetching the same package files (one run
// for all) and tar extracting the same content (one run per package). Prints both sides with
// their ratio (goal within 1.2x) and the time per package at each N against N = 10 (goal within
// 1.2x: the run grows linearly).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/run/manager_log.h"
#include "app/manager/manager_window.h"
#include "app/program/program_services.h"
#include "bench/gui/headless_window.h"
#include "bench/app/site_files.h"
#include "bench/time_reporters.h"
#include "bench/xml/tool_runs.h"
#include "gui/caption/caption.h"
#include "gui/startup/gui_services.h"
#include "io/net/http_client.h"
#include "io/streams/file_stream.h"
#include "tools/demo/catalogue_builder.h"
#include "tools/test_server/loopback_server.h"
#include "tools/test_server/test_pki.h"
#include "xml/archive/archive.h"
#include "xml/dom/widget_xml.h"

using namespace veltrane;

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
    std::vector<std::string> urls, tars;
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
            tars.push_back((dir / "tars" / (name + ".tar")).string());
        }
        fs::create_directories(dir / "tars");
        for (int i = 0; i < n; ++i)
            benchtools::Run("/usr/bin/tar",
                            {"-cf", tars[static_cast<size_t>(i)], "-C", (dir / "src").string(), PluginName(i)});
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

void BM_SilentInstall(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Site& site = SiteOf(n);
    const fs::path vst3 = TheBase().dir / "root" / "home" / ".vst3";
    const fs::path data = site.dir / "data";
    HeadlessBenchWindow gui(10, 10);
    InstallCaption();
    InstallGuiServices();
    InstallManagerStartupServices();
    setenv("VELTRANE_SERVER", site.base.c_str(), 1);
    RunOptions options;
    options.SilentMode = options.SilentAllPlugins = true;
    for (auto _ : state) {
        state.PauseTiming();
        // A first install every time: no settings, no packages, empty plug-in folders.
        benchtools::Fresh(data);
        benchtools::Fresh(vst3);
        for (const char* file : {"DefaultPaths.xml", "!DownloaderOverride.xml"})
            fs::remove(TheBase().dir / "root" / "home" / ".local" / "share" / "Corvanta" / file);
        DataFolder = Y(data.string());
        LogFile.Open(Y((data / "log.txt").string()), YFileStream::kWrite | YFileStream::kCreate);
        state.ResumeTiming();

        auto window = std::make_unique<ManagerWindow>(gui.root.get(), options);
        window->WaitForWorker();
        const int32_t exitCode = window->model.exitCode;
        window.reset();

        state.PauseTiming();
        LogFile.Close();
        if (exitCode != 0 || !fs::exists(vst3 / PluginName(n - 1) / "plugin.vst3"))
            state.SkipWithError("the silent install failed");
        state.ResumeTiming();
    }
    gui.Close();
}
BENCHMARK(BM_SilentInstall)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CurlAndTar(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Site& site = SiteOf(n);
    const fs::path local = site.dir / "local";
    const fs::path out = site.dir / "extracted";
    for (auto _ : state) {
        state.PauseTiming();
        benchtools::Fresh(local);
        benchtools::Fresh(out);
        std::vector<std::string> arguments{"-sS", "--fail", "--cacert", TheBase().caFile};
        for (size_t i = 0; i < site.urls.size(); ++i) {
            arguments.push_back("-o");
            arguments.push_back((local / ("p" + std::to_string(i) + ".pkgy")).string());
            arguments.push_back(site.urls[i]);
        }
        state.ResumeTiming();
        benchtools::Run("/usr/bin/curl", arguments);
        for (const std::string& tar : site.tars) benchtools::Run("/usr/bin/tar", {"-xf", tar, "-C", out.string()});
    }
}
BENCHMARK(BM_CurlAndTar)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RunTimeCollector runs;
    benchmark::RunSpecifiedBenchmarks(&runs);
    benchmark::Shutdown();
    const int sizes[] = {10, 100, 1000};
    auto ours = [&](int n) { return runs.MillisecondsOf("BM_SilentInstall/" + std::to_string(n) + "/iterations:1"); };
    auto reference = [&](int n) { return runs.MillisecondsOf("BM_CurlAndTar/" + std::to_string(n) + "/iterations:1"); };
    std::printf("\n%-24s %12s %14s %8s %6s\n", "silent install", "ours (ms)", "curl+tar (ms)", "ratio", "goal");
    for (int n : sizes)
        if (ours(n) > 0 && reference(n) > 0)
            std::printf("N = %-20d %12.1f %14.1f %8.2f %6s\n", n, ours(n), reference(n), ours(n) / reference(n), "<= 1.2");
    std::printf("\n%-24s %14s %14s %8s %6s\n", "time per package", "ours (ms)", "curl+tar (ms)", "vs N=10", "goal");
    for (int n : sizes) {
        if (ours(n) <= 0 || ours(10) <= 0) continue;
        const double per = ours(n) / n;
        std::printf("N = %-20d %14.3f %14.3f %8.2f %6s\n", n, per, reference(n) / n, per / (ours(10) / 10), "<= 1.2");
    }
    return 0;
}
