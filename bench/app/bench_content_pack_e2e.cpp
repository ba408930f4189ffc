// A drum pack end to end on the loopback HTTPS server: the manager's item download (the side
// file, the pack in 1 MiB blocks each checked against its digest) handing the file to the pack
// installation, beside `curl -o` of the same pack bytes as a tar plus `tar -xf`. 1 GiB by
// default; "--size-mib=N" for a quick run. Setup (not timed) writes the sources, the pack, its
// side file and the tar into a temp folder, which is also $VELTRANE_ROOT, removed at the end.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "bench/app/drum_pack_bench.h"
#include "bench/time_reporters.h"
#include "bench/xml/tool_runs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/content/drum_pack.h"
#include "app/download/item_download.h"
#include "app/download/server_access.h"
#include "app/run/manager_log.h"
#include "core/text/utf8_codec.h"
#include "io/net/http_client.h"
#include "tools/test_server/loopback_server.h"
#include "tools/test_server/test_pki.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

namespace stdfs = std::filesystem;

// Also the block size of the side file, not just the unit of --size-mib, so changing it alters the
// block digests as well as the pack.
constexpr size_t kMiB = size_t{1} << 20;
// In bytes. main may replace it from the command line, which must happen before the first Prepare,
// the one place that builds the pack from it.
size_t g_packBytes = 1024 * kMiB;

YString Y(const std::string& text) { return FromNative(text); }

// High half of each byte first, so 0x0f becomes "0f" and a 16-byte MD5 becomes 32 lowercase
// digits.
std::string Hex(const unsigned char* md, unsigned int n) {
    std::string hex;
    for (unsigned int i = 0; i < n; ++i) {
        hex += "0123456789abcdef"[md[i] >> 4];
        hex += "0123456789abcdef"[md[i] & 15];
    }
    return hex;
}

/// The side file as the server publishes it: the whole file's MD5, the size, an unused line,
/// then one MD5 per 1 MiB block.
void WriteSideFile(const stdfs::path& file) {
    std::ifstream in(file, std::ios::binary);
    EVP_MD_CTX* whole = EVP_MD_CTX_new();
    EVP_DigestInit_ex(whole, EVP_md5(), nullptr);
    std::vector<char> block(kMiB);
    std::string blocks;
    uint64_t size = 0;
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // A short last block makes read fail although it delivered bytes, so the gcount test lets that
    // tail through. For 2.5 MiB the loop runs three times (1, 1 and 0.5 MiB); an exact multiple of
    // 1 MiB gives no empty extra block.
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        const size_t got = static_cast<size_t>(in.gcount());
        size += got;
        // The running digest and the block's own digest both cover only the bytes just read, since
        // after a short read the rest of the buffer still holds the block before.
        EVP_DigestUpdate(whole, block.data(), got);
        EVP_Digest(block.data(), got, md, &n, EVP_md5(), nullptr);
        blocks += Hex(md, n) + "\n";
    }
    // md and n are reused here, as the block digests are already kept as text.
    EVP_DigestFinal_ex(whole, md, &n);
    EVP_MD_CTX_free(whole);
    // The second newline after the size makes the unused third line, so the block digests start on
    // line four.
    std::ofstream(file.string() + ".md5", std::ios::binary) << Hex(md, n) << "\n" << size << "\n\n" << blocks;
}

// State shared by both benchmarks. main sets root, Prepare fills in the rest on first use, and the
// destructor runs after main has returned.
struct Fixture {
    stdfs::path root;
    std::unique_ptr<veltrane::test::LoopbackServer> server;
    std::string caFile;
    ServerSite site;
    ManagerModel model;
    int prepared = 0;

    stdfs::path Site() const { return root / "site"; }
    // Below the server's root this is the same path as the "url" given to the item in
    // BM_DownloadAndInstall; the two must change together.
    stdfs::path Pack() const { return Site() / "download/Drums/Drums.rhythmorapack"; }

    void Prepare() {
        // Both benchmarks call this, so a filter that picks only one still finds everything ready;
        // the second call returns at once.
        if (prepared++ > 0) return;
        stdfs::create_directories(Pack().parent_path());
        benchtools::WriteDrumPackAndTar(root / "src", Pack().string(), (Site() / "files.tar").string(), g_packBytes);
        WriteSideFile(Pack());
        SaveRhythmoraConfig(Y((root / "ours").string()));
        model.rhythmoraFactoryPath = Y((root / "ours").string());  // one of its install roots
        std::printf("pack %.1f MiB, tar %.1f MiB\n", double(stdfs::file_size(Pack())) / kMiB,
                    double(stdfs::file_size(Site() / "files.tar")) / kMiB);

        veltrane::test::TestCertificateAuthority ca("Bench CA");
        caFile = (root / "ca.pem").string();
        ca.WriteCertificate(caFile);
        ca.IssueServerCertificate({"localhost"}, {"127.0.0.1"}, (root / "server.pem").string(),
                                  (root / "server.key").string());
        server = std::make_unique<veltrane::test::LoopbackServer>(
            veltrane::test::LoopbackServer::Options{.root = Site().string(),
                                                    .tls = true,
                                                    .certFile = (root / "server.pem").string(),
                                                    .keyFile = (root / "server.key").string()});
        std::string base = server->Url("");
        // Drops the last character of the address, because the item's url brings its own leading
        // slash.
        base.pop_back();
        site.serverBase = site.catalogueServerBase = Y(base);
        site.caFile = Y(caFile);
    }

    // The server stops before the folder it serves is removed. Both tests matter when main returns
    // early: there is then no server, and root is still empty.
    ~Fixture() {
        if (server) server->Stop();
        if (!root.empty()) stdfs::remove_all(root);
    }
};

Fixture g_fixture;

// Times the download and the installation as one: DownloadItem fetches the pack from the site and
// hands its path to installAddon, which unpacks it into "ours" before the clock stops.
void BM_DownloadAndInstall(benchmark::State& state) {
    g_fixture.Prepare();
    const stdfs::path downloads = g_fixture.root / "downloads";
    for (auto _ : state) {
        state.PauseTiming();
        // Neither an earlier installation nor an earlier download may remain, or the iteration
        // could find work already done.
        stdfs::remove_all(g_fixture.root / "ours");
        benchtools::Fresh(downloads);
        g_fixture.model.state.AddonDownloadFolder = Y(downloads.string());
        YXmlNode product(YString("item")), settings(YString("item"));
        widgetxml::SetText(product, "name", YString("Drums"));
        widgetxml::SetText(product, "url", YString("/download/Drums/Drums.rhythmorapack"));
        // The item gets pointers to the model and both nodes, so these have to live until
        // DownloadItem returns.
        AddonItem item(&g_fixture.model, &product, &settings);
        item.download = 1;
        ItemDownloadContext context;
        context.model = &g_fixture.model;
        context.site = &g_fixture.site;
        bool installed = false;
        // Captures by reference, which holds because the context does not outlive the iteration.
        // The flag is set only after the installation call returns, so a download that never hands
        // over a file is reported below.
        context.installAddon = [&](AddonItem*, const YString& path) {
            InstallRhythmoraPack(g_fixture.model, ProgressReporter{}, path, YString("Drums"), true);
            installed = true;
        };
        state.ResumeTiming();
        DownloadItem(context, &item);
        if (!installed) {
            // SkipWithError does not leave the loop by itself; the break does, and the cleanup
            // after the loop still runs.
            state.SkipWithError("the pack was not installed");
            break;
        }
    }
    stdfs::remove_all(downloads);
    stdfs::remove_all(g_fixture.root / "ours");
}

void BM_CurlAndTar(benchmark::State& state) {
    g_fixture.Prepare();
    const stdfs::path target = g_fixture.root / "tar";
    const std::string file = (g_fixture.root / "files.tar").string();
    for (auto _ : state) {
        state.PauseTiming();
        benchtools::Fresh(target);
        // curl then creates the file anew each time instead of overwriting the last one. In the
        // first iteration it is Prepare's own tar in the site folder that must stay, as this path
        // lies directly below root.
        stdfs::remove(file);
        state.ResumeTiming();
        benchtools::Shell("curl -sS --cacert '" + g_fixture.caFile + "' -o '" + file + "' '" +
                          g_fixture.server->Url("files.tar") + "' && tar -xf '" + file + "' -C '" + target.string() + "'");
    }
    stdfs::remove_all(target);
    stdfs::remove(file);
}

// Real time is used because curl and tar work in other processes, whose processor time is not
// counted here. The iteration count becomes part of the name that main looks up, so change both
// together.
BENCHMARK(BM_DownloadAndInstall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlAndTar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        // The option is kept from the benchmark library, which does not know it. 11 is the length
        // of "--size-mib=", so "--size-mib=64" gives 67108864 bytes.
        if (std::strncmp(argv[i], "--size-mib=", 11) == 0) g_packBytes = std::strtoull(argv[i] + 11, nullptr, 10) * kMiB;
        else arguments.push_back(argv[i]);
    }
    // A size of 0, or one that is not a number, ends the program before any temp folder is made.
    if (g_packBytes == 0) return 1;
    char pattern[] = "/tmp/bench_content_pack_e2e_XXXXXX";
    g_fixture.root = ::mkdtemp(pattern);
    setenv("VELTRANE_ROOT", g_fixture.root.c_str(), 1);  // before any folder is looked up
    g_fixture.model.options.SilentMode = true;
    YHttpClient::StartLibrary();
    const std::string label = std::to_string(g_packBytes / kMiB) + " MiB pack, verified";
    RunAndCompare(static_cast<int>(arguments.size()), arguments.data(), "content pack end to end", "curl -o + tar -xf",
                  {{label, "BM_DownloadAndInstall/iterations:3/real_time", "BM_CurlAndTar/iterations:3/real_time",
                    "<= 1.0"}});
    YHttpClient::EndLibrary();
    return 0;
}
