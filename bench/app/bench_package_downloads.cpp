// 100 content packs of 10 KiB, each with its side file, downloaded and verified block by block
// through the manager's item download from the loopback HTTPS server, beside libcurl in the same
// process fetching the same 200 files (one easy handle per file, as the manager makes one client
// per request; and one handle reused for all, which keeps the connection). Prints the times and
// the ratios; the goal is within 1.5x of the per-file reference.
#include <curl/curl.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/download/item_download.h"
#include "app/download/server_access.h"
#include "app/run/manager_log.h"
#include "bench/app/site_files.h"
#include "io/net/http_client.h"
#include "tools/test_server/loopback_server.h"
#include "tools/test_server/test_pki.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using benchsite::Md5Hex;

// Each pack also has a side file, so one timed pass makes 200 requests. The label of the result
// line spells out "100 packs" by hand and has to change along with this number.
constexpr int kPacks = 100;
constexpr size_t kPackSize = 10 * 1024;

std::string PackName(int i) { return "pack" + std::to_string(i) + ".bin"; }

// Write callback for libcurl that drops the data and adds its length to the size_t behind
// CURLOPT_WRITEDATA. It has to return the full byte count, because libcurl ends a transfer with a
// write error when the callback reports a different number.
size_t Discard(char*, size_t size, size_t count, void* total) {
    *static_cast<size_t*>(total) += size * count;
    return size * count;
}

// Uses the steady clock, so a change of the system time during a run can't distort the result.
double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    // mkdtemp replaces the six X characters in place, which is why the pattern is a writable
    // string and is read again afterwards as the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const std::filesystem::path dir = pattern;
    std::filesystem::create_directories(dir / "site" / "download" / "packs");
    veltrane::test::TestCertificateAuthority ca("Bench CA");
    const std::string caFile = (dir / "ca.pem").string();
    ca.WriteCertificate(caFile);
    // The certificate carries both the host name and the loopback address. The manager's site and
    // the curl handles are all given the same CA file to check it against.
    ca.IssueServerCertificate({"localhost"}, {"127.0.0.1"}, (dir / "server.pem").string(), (dir / "server.key").string());
    // The fixed seed gives the same pack contents on every start.
    std::mt19937_64 random(7);
    for (int i = 0; i < kPacks; ++i) {
        std::string bytes(kPackSize, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        const auto folder = dir / "site" / "download" / "packs";
        std::ofstream(folder / PackName(i), std::ios::binary) << bytes;
        // Side file layout: hash, size in bytes (10240), an empty line, then a hash again. Both
        // hashes cover the whole pack.
        std::ofstream(folder / (PackName(i) + ".md5"), std::ios::binary) << Md5Hex(bytes) << "\n"
                                                                         << kPackSize << "\n\n"
                                                                         << Md5Hex(bytes) << "\n";
    }
    veltrane::test::LoopbackServer::Options options;
    options.root = (dir / "site").string();
    options.tls = true;
    options.certFile = (dir / "server.pem").string();
    options.keyFile = (dir / "server.key").string();
    veltrane::test::LoopbackServer server(options);
    YHttpClient::StartLibrary();

    // The last character is dropped because the item URLs below bring their own leading slash, as
    // in "/download/packs/pack0.bin", while the paths given to server.Url have none.
    std::string base = server.Url("");
    base.pop_back();
    ServerSite site;
    site.serverBase = site.catalogueServerBase = YString::FromLatin1(base);
    site.caFile = YString::FromLatin1(caFile);
    ManagerModel model;
    ItemDownloadContext context;
    context.model = &model;
    context.site = &site;
    int installed = 0;
    // Counts finished packs instead of installing them. The counter is captured by reference, so
    // the reset before each run takes effect here.
    context.installAddon = [&](AddonItem*, const YString&) { ++installed; };

    const int runs = 5;
    std::printf("%-44s %10s %10s %8s %8s\n", "run", "ours ms", "curl ms", "ratio", "reuse");
    double worst = 0;
    for (int run = 0; run < runs; ++run) {
        // Each run gets its own folder, packs0 to packs4, so it can't find files from an earlier
        // run.
        const std::filesystem::path packs = dir / ("packs" + std::to_string(run));
        model.state.AddonDownloadFolder = YString::FromLatin1(packs.string());
        // Declared before the items so that it is destroyed after them: the items are built from
        // raw pointers to these nodes. Moving a unique_ptr into the vector leaves the node's
        // address unchanged.
        std::vector<std::unique_ptr<YXmlNode>> nodes;
        std::vector<std::unique_ptr<AddonItem>> items;
        for (int i = 0; i < kPacks; ++i) {
            auto product = std::make_unique<YXmlNode>(YString("item"));
            widgetxml::SetText(*product, "name", YString::FromLatin1("Pack" + std::to_string(i)));
            widgetxml::SetText(*product, "url", YString::FromLatin1("/download/packs/" + PackName(i)));
            auto settings = std::make_unique<YXmlNode>(YString("item"));
            items.push_back(std::make_unique<AddonItem>(&model, product.get(), settings.get()));
            items.back()->download = 1;
            nodes.push_back(std::move(product));
            nodes.push_back(std::move(settings));
        }
        installed = 0;
        auto start = std::chrono::steady_clock::now();
        for (auto& item : items) DownloadItem(context, item.get());
        const double ours = Seconds(start);
        // Checked before anything is printed, so that downloads which ended early can't pass as a
        // fast time.
        if (installed != kPacks) {
            std::printf("only %d of %d packs arrived\n", installed, kPacks);
            return 1;
        }

        size_t received = 0;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPacks; ++i) {
            for (const std::string& name : {PackName(i) + ".md5", PackName(i)}) {
                // A new handle has no open connection to reuse, so each of the 200 files pays for
                // its own TCP and TLS handshake.
                CURL* curl = curl_easy_init();
                const std::string url = server.Url("download/packs/" + name);
                curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
                curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
                curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
                curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
                if (curl_easy_perform(curl) != CURLE_OK) return 1;
                curl_easy_cleanup(curl);
            }
        }
        const double reference = Seconds(start);

        start = std::chrono::steady_clock::now();
        // Options stay set on a handle between transfers, so only the URL changes in the loop.
        CURL* shared = curl_easy_init();
        curl_easy_setopt(shared, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(shared, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(shared, CURLOPT_WRITEDATA, &received);
        for (int i = 0; i < kPacks; ++i) {
            for (const std::string& name : {PackName(i) + ".md5", PackName(i)}) {
                const std::string url = server.Url("download/packs/" + name);
                curl_easy_setopt(shared, CURLOPT_URL, url.c_str());
                if (curl_easy_perform(shared) != CURLE_OK) return 1;
            }
        }
        curl_easy_cleanup(shared);
        const double reuse = Seconds(start);

        // Measured against the pass with one handle per file, not the reused one: 150 ms against
        // 100 ms gives 1.50, just within the goal. The largest ratio of the five runs is kept for
        // the last line.
        const double ratio = ours / reference;
        if (ratio > worst) worst = ratio;
        std::printf("%-44s %10.1f %10.1f %8.2f %8.1f\n", "100 packs + side files, verified vs libcurl", ours * 1000,
                    reference * 1000, ratio, reuse * 1000);
    }
    std::printf("worst ratio %.2f (goal <= 1.50 against one handle per file)\n", worst);
    YHttpClient::EndLibrary();
    server.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
