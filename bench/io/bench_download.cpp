// A verified 256 MiB download from the loopback HTTPS server, beside the same file fetched with
// the curl program and then checked with md5sum. Prints both throughputs and their ratio.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "io/net/http_client.h"
#include "tools/test_server/loopback_server.h"
#include "tools/test_server/test_pki.h"

using namespace veltrane;

namespace {

// Builds a throwaway site with its own certificate authority, serves it over TLS from this process
// and times two ways of fetching the same file. One Setup object holds the directory, the server,
// the URL and the block digests, and both benchmarks reach it through g_setup, so main sets that
// pointer before running them. The reporter collects the rates as the runs finish, and main
// divides them once both are there.
constexpr size_t kSize = size_t(256) << 20;
// The unit of both file generation and digests: 256 MiB / 1 MiB gives 256 digests. main also
// divides by it to turn bytes into MiB.
constexpr size_t kBlock = size_t(1) << 20;

struct Setup {
    std::filesystem::path dir;
    std::string caFile;
    std::string url;
    YArray<YString> digests;
    std::unique_ptr<veltrane::test::LoopbackServer> server;

    // The order matters: the certificates and the served file have to be on disk before the server
    // is started on them, and the URL comes from the running server.
    Setup() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-bench-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the string holds the real directory name
        // afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        dir = pattern;
        std::filesystem::create_directories(dir / "site");
        veltrane::test::TestCertificateAuthority ca("Bench CA");
        caFile = (dir / "ca.pem").string();
        ca.WriteCertificate(caFile);
        ca.IssueServerCertificate({"localhost"}, {"127.0.0.1"}, (dir / "server.pem").string(),
                                  (dir / "server.key").string());

        std::mt19937_64 random(42);
        std::string block(kBlock, '\0');
        std::ofstream out(dir / "site" / "pkg.bin", std::ios::binary);
        for (size_t done = 0; done < kSize; done += kBlock) {
            // Each 64-bit random number fills eight bytes, so kBlock has to stay a multiple of 8.
            // The fixed seed gives the same file in every run.
            for (size_t i = 0; i < kBlock; i += 8) {
                uint64_t v = random();
                std::memcpy(&block[i], &v, 8);
            }
            out.write(block.data(), kBlock);
            unsigned char md[EVP_MAX_MD_SIZE];
            unsigned int n = 0;
            EVP_Digest(block.data(), kBlock, md, &n, EVP_md5(), nullptr);
            std::string hex;
            // Two upper-case digits per byte, high half first: 0xAF becomes "AF". MD5's 16 bytes
            // give 32 digits, appended in file order.
            for (unsigned int i = 0; i < n; ++i) {
                hex += "0123456789ABCDEF"[md[i] >> 4];
                hex += "0123456789ABCDEF"[md[i] & 15];
            }
            digests.Append_String(YString::FromLatin1(hex));
        }
        // Closing flushes the buffered tail, so the server sees the full length.
        out.close();

        veltrane::test::LoopbackServer::Options options;
        options.root = (dir / "site").string();
        options.tls = true;
        options.certFile = (dir / "server.pem").string();
        options.keyFile = (dir / "server.key").string();
        server = std::make_unique<veltrane::test::LoopbackServer>(options);
        url = server->Url("pkg.bin");
    }
    // The server goes first, so it no longer serves from the directory being removed. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    ~Setup() {
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// Benchmark functions receive only a State, so the shared setup reaches them through this
// non-owning pointer; it is valid only while main's Setup lives.
Setup* g_setup = nullptr;

void BM_VerifiedDownload(benchmark::State& state) {
    std::string target = (g_setup->dir / "ours.bin").string();
    for (auto _ : state) {
        // A new client for each iteration, as the other side starts a new curl process each time.
        YHttpClient client;
        client.SetCaFile(YString::FromLatin1(g_setup->caFile));
        client.PrepareFileDownload(YString::FromLatin1(g_setup->url), YString::FromLatin1(target), 0, g_setup->digests,
                                   nullptr);
        client.SetExpectedSize(kSize);
        client.AddHeader("Range", "bytes=0-");
        if (!client.Perform(5)) state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_CurlThenMd5sum(benchmark::State& state) {
    std::string target = (g_setup->dir / "reference.bin").string();
    // --fail turns an HTTP error status into a non-zero exit, and && then skips md5sum, so one
    // exit code covers both steps. The digest text is discarded; only the work of computing it
    // counts.
    std::string command = "curl -sS --fail --cacert '" + g_setup->caFile + "' -o '" + target + "' '" + g_setup->url +
                          "' && md5sum '" + target + "' >/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl or md5sum failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

// Wall-clock time is needed for the pair: curl and md5sum run in child processes, whose work this
// process's CPU time would miss.
BENCHMARK(BM_VerifiedDownload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CurlThenMd5sum)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Keeps each benchmark's bytes per second for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) rates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    YHttpClient::StartLibrary();
    Setup shared;
    g_setup = &shared;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = 0, reference = 0;
    for (const auto& [name, rate] : reporter.rates) {
        // Matches by prefix because the reported name carries suffixes for the iteration count and
        // real time.
        if (name.find("BM_VerifiedDownload") == 0) ours = rate;
        if (name.find("BM_CurlThenMd5sum") == 0) reference = rate;
    }
    // Either rate stays 0 when a filter leaves its benchmark out, and then no ratio is printed.
    // 400 against 500 MiB/s would print 0.80.
    if (ours > 0 && reference > 0) {
        std::printf("verified download: %.1f MiB/s, curl -o + md5sum: %.1f MiB/s, ratio %.2f (goal >= 0.80)\n",
                    ours / kBlock, reference / kBlock, ours / reference);
    }
    g_setup = nullptr;
    YHttpClient::EndLibrary();
    benchmark::Shutdown();
    return 0;
}
