// Building the manager window from catalogues of 1,000 and 10,000 packages on the loopback HTTPS
// server (connection test, the three catalogue files, the database cache) and closing it, beside
// the curl program fetching the same four files. Prints both sides and the ratio (goal: within 3x
// at 1,000, within 2x at 10,000, where the reading must have stayed linear).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/download/server_access.h"
#include "app/run/manager_log.h"
#include "app/manager/manager_window.h"
#include "app/program/program_services.h"
#include "bench/gui/headless_window.h"
#include "bench/app/site_files.h"
#include "bench/time_reporters.h"
#include "gui/caption/caption.h"
#include "gui/startup/gui_services.h"
#include "io/net/http_client.h"
#include "io/streams/memory_stream.h"
#include "tools/demo/catalogue_builder.h"
#include "tools/test_server/loopback_server.h"
#include "tools/test_server/test_pki.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;
const char* const kFiles[] = {"ConnectionTest.pkgy", "YInstallerDefinition.ybx", "PRODUCTSX.xml",
                              "YINSTALLERDATABASE.xml"};

struct Site {
    fs::path dir;
    std::string caFile, base;
    std::unique_ptr<veltrane::test::LoopbackServer> server;

    explicit Site(int packages) {
        std::string pattern = (fs::temp_directory_path() / "veltrane-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        fs::create_directories(dir / "site" / "download");
        fs::create_directories(dir / "root");
        fs::create_directories(dir / "data");
        setenv("VELTRANE_ROOT", (dir / "root").c_str(), 1);
        veltrane::test::TestCertificateAuthority ca("Bench CA");
        caFile = (dir / "ca.pem").string();
        ca.WriteCertificate(caFile);
        ca.IssueServerCertificate({"localhost"}, {"127.0.0.1"}, (dir / "server.pem").string(),
                                  (dir / "server.key").string());
        veltrane::test::LoopbackServer::Options options;
        options.root = (dir / "site").string();
        options.tls = true;
        options.certFile = (dir / "server.pem").string();
        options.keyFile = (dir / "server.key").string();
        server = std::make_unique<veltrane::test::LoopbackServer>(options);
        base = server->Url("");
        base.pop_back();

        CatalogueBuilder catalogue;
        for (int i = 0; i < packages; ++i) {
            const YString name = YString::FromLatin1("Package" + std::to_string(i));
            catalogue.AddPackage(YString::FromLatin1("pkg/package" + std::to_string(i) + ".pkgy"), name);
            catalogue.AddDatabaseEntry(name);
        }
        YVariant server;
        server.SetText(YString::FromLatin1(base));
        catalogue.products.SetAttribute(YHashedName::FromLiteral("server"), server);
        const fs::path download = dir / "site" / "download";
        std::ofstream(download / kFiles[0], std::ios::binary) << "ok";
        std::ofstream(download / kFiles[1], std::ios::binary) << benchsite::DocumentBytes(catalogue.definition, true);
        std::ofstream(download / kFiles[2], std::ios::binary) << benchsite::DocumentBytes(catalogue.products, false);
        std::ofstream(download / kFiles[3], std::ios::binary) << benchsite::DocumentBytes(catalogue.database, false);
    }
    // Points the program at this site: its server, its CA and its own data folder.
    void Use() const {
        setenv("VELTRANE_ROOT", (dir / "root").c_str(), 1);
        setenv("VELTRANE_SERVER", base.c_str(), 1);
        setenv("VELTRANE_CA_FILE", caFile.c_str(), 1);
        DataFolder = YString::FromLatin1((dir / "data").string());
        YHttpClient::StartLibrary();
    }
    ~Site() {
        server.reset();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

Site& TheSite(int packages) {
    static std::map<int, std::unique_ptr<Site>> sites;
    std::unique_ptr<Site>& site = sites[packages];
    if (!site) site = std::make_unique<Site>(packages);
    site->Use();
    return *site;
}

void BM_ManagerWindowStartup(benchmark::State& state) {
    const int packages = static_cast<int>(state.range(0));
    TheSite(packages);
    HeadlessBenchWindow gui(10, 10);
    InstallCaption();
    InstallGuiServices();
    InstallManagerStartupServices();
    RunOptions options;
    options.SilentMode = true;  // no self-update check, no boxes
    for (auto _ : state) {
        auto window = std::make_unique<ManagerWindow>(gui.root.get(), options);
        if (window->model.packages.Count() != packages) state.SkipWithError("the catalogue was not read");
        window.reset();
    }
}
BENCHMARK(BM_ManagerWindowStartup)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CurlFourFiles(benchmark::State& state) {
    const Site& site = TheSite(static_cast<int>(state.range(0)));
    std::string command = "curl -sS --fail --cacert '" + site.caFile + "'";
    for (const char* file : kFiles)
        command += " -o '" + (site.dir / "local" / file).string() + "' '" + site.base + "/download/" + file + "'";
    fs::create_directories(site.dir / "local");
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
}
BENCHMARK(BM_CurlFourFiles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "manager start-up", "curl",
                  {{"window from 1,000 packages", "BM_ManagerWindowStartup/1000/iterations:5",
                    "BM_CurlFourFiles/1000/iterations:5", "<= 3"},
                   {"window from 10,000 packages", "BM_ManagerWindowStartup/10000/iterations:5",
                    "BM_CurlFourFiles/10000/iterations:5", "<= 2"}});
    return 0;
}
