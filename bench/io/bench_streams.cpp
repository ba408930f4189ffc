// Our digest and compression streams beside their references on the same buffers. Each pair
// prints both throughputs; the ratio table at the end is ours / reference (goal: MD5 >= 0.9,
// zlib and bzip2 streams >= 0.95).
#include <benchmark/benchmark.h>
#include <bzlib.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "io/compression/bzip2_stream.h"
#include "io/streams/hash_stream.h"
#include "io/streams/memory_stream.h"
#include "io/compression/zlib_stream.h"

using namespace veltrane;

namespace {

// Measures digests over random bytes and compression over generated text, one function for our
// stream and one for the library call in each pair. Inputs are built on first use from fixed seeds
// and kept in function-local statics, so both sides read the same buffers. Compressed input for
// the unpacking pairs comes from our own streams. The reporter files each rate under its function
// name, and main joins the pairs by those names.
const std::vector<uint8_t>& RandomBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> v(size_t{64} << 20);
        std::mt19937_64 random(1);
        for (size_t i = 0; i < v.size(); i += 8) {
            const uint64_t r = random();
            // Bytes are taken from the low end up by shifts, so the buffer is the same on hosts of
            // either byte order. The buffer size has to be a multiple of 8, or the last group
            // would run past the end.
            for (int j = 0; j < 8; ++j) v[i + j] = static_cast<uint8_t>(r >> (8 * j));
        }
        return v;
    }();
    return bytes;
}

// Text-like data that compresses about 4:1.
const std::string& PlainText() {
    static const std::string text = [] {
        std::string s;
        std::mt19937 random(2);
        const char* words[] = {"plug-in ", "preset ",   "sample ",  "version ", "install ", "folder ", "content ",
                               "pack ",    "download ", "archive ", "\n",       "17 ",      "2026 ",   "x64 "};
        while (s.size() < (size_t{8} << 20)) s += words[random() % 14];
        return s;
    }();
    return text;
}

// Packs the text once for the unpacking benchmarks. Finish has to come before the size is read,
// since a compressor holds back its tail until then. As the raw zlib and bzip2 calls read this
// output too, it has to remain in their standard formats.
std::string Compressed(bool bzip2) {
    const std::string& text = PlainText();
    YMemoryStream out;
    if (bzip2) {
        YBzip2Stream s;
        s.Init(&out, true, 100);
        s.Write(text.data(), static_cast<int64_t>(text.size()));
        s.Finish();
    } else {
        YZlibStream s;
        s.Init(&out, true, 100);
        s.Write(text.data(), static_cast<int64_t>(text.size()));
        s.Finish();
    }
    return std::string(reinterpret_cast<char*>(out.Data()), static_cast<size_t>(out.GetSize()));
}

const std::string& ZlibData() {
    static const std::string data = Compressed(false);
    return data;
}
const std::string& Bzip2Data() {
    static const std::string data = Compressed(true);
    return data;
}

// Hashes the whole buffer in one Write. A new Hash per iteration starts from a clean state, and
// Finish closes the message before the digest is taken out, so setup and finalisation count in the
// time, as they do in EVP_Digest.
template <typename Hash>
void OurDigest(benchmark::State& state) {
    const auto& bytes = RandomBytes();
    for (auto _ : state) {
        Hash hash;
        hash.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        hash.Finish();
        YMemoryStream digest;
        hash.WriteDigest(digest);
        benchmark::DoNotOptimize(digest.Data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void OpenSslDigest(benchmark::State& state, const EVP_MD* md) {
    // A null digest is reported as an error instead of being passed on. The reporter keeps no rate
    // for such a run, so main leaves the pair out of the table.
    if (!md) {
        state.SkipWithError("digest not offered by this OpenSSL");
        return;
    }
    const auto& bytes = RandomBytes();
    for (auto _ : state) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_Digest(bytes.data(), bytes.size(), digest, &size, md, nullptr);
        benchmark::DoNotOptimize(digest);
    }
    // Rates count input bytes: ten iterations over 64 MiB make 640 MiB processed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void Md5Ours(benchmark::State& state) { OurDigest<YMd5Stream>(state); }
void Md5OpenSsl(benchmark::State& state) { OpenSslDigest(state, EVP_md5()); }
void Ripemd160Ours(benchmark::State& state) { OurDigest<YRipemd160Stream>(state); }
void Ripemd160OpenSsl(benchmark::State& state) { OpenSslDigest(state, EVP_ripemd160()); }

// Deflate at level 9 (quality 100) into a memory buffer.
void ZlibDeflateOurs(benchmark::State& state) {
    const std::string& text = PlainText();
    YMemoryStream out;
    // Sizing the output before the loop mirrors the raw side, which allocates its buffer ahead of
    // the timing.
    out.SetSize(static_cast<int64_t>(text.size()));
    for (auto _ : state) {
        // Rewinds so each iteration writes over the previous output instead of appending to it.
        out.Seek(0, 0);
        YZlibStream s;
        s.Init(&out, true, 100);
        s.Write(text.data(), static_cast<int64_t>(text.size()));
        s.Finish();
    }
    // Compression and decompression both count uncompressed bytes, so the rates of the two
    // directions can be compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void ZlibDeflateRaw(benchmark::State& state) {
    const std::string& text = PlainText();
    // compressBound is the worst-case output size, which lets one deflate call with Z_FINISH
    // complete the stream.
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(text.size())));
    for (auto _ : state) {
        // Zeroed allocator fields make zlib use its default allocation functions. Init and End
        // stay inside the loop because our side also builds its stream in each iteration.
        z_stream z{};
        deflateInit(&z, 9);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        // avail_in is a 32-bit count on the usual platforms, so the whole text fits in one call
        // only while it stays below 4 GiB.
        z.avail_in = static_cast<uInt>(text.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FINISH);
        deflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void ZlibInflateOurs(benchmark::State& state) {
    const std::string& data = ZlibData();
    // Exactly the uncompressed length, so a single Read can deliver the whole text.
    std::vector<char> out(PlainText().size());
    for (auto _ : state) {
        YMemoryStream in;
        // The cast only drops const for the parameter type. The bytes are the cached ones that the
        // raw benchmark reads too, so nothing may write through this stream.
        in.Attach(const_cast<char*>(data.data()), static_cast<int64_t>(data.size()));
        YZlibStream s;
        s.Init(&in, false, 100);
        benchmark::DoNotOptimize(s.Read(out.data(), static_cast<int64_t>(out.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void ZlibInflateRaw(benchmark::State& state) {
    const std::string& data = ZlibData();
    std::vector<char> out(PlainText().size());
    for (auto _ : state) {
        z_stream z{};
        // inflateInit expects the zlib header and trailer, not bare deflate data, which is the
        // wrapping ZlibData has to carry.
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        // Z_FINISH with all input and full output space lets zlib unpack in one call.
        benchmark::DoNotOptimize(inflate(&z, Z_FINISH));
        inflateEnd(&z);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void Bzip2CompressOurs(benchmark::State& state) {
    const std::string& text = PlainText();
    YMemoryStream out;
    out.SetSize(static_cast<int64_t>(text.size()));
    for (auto _ : state) {
        out.Seek(0, 0);
        YBzip2Stream s;
        s.Init(&out, true, 100);
        s.Write(text.data(), static_cast<int64_t>(text.size()));
        s.Finish();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Bzip2CompressRaw(benchmark::State& state) {
    const std::string& text = PlainText();
    // One percent plus 600 bytes above the input is the bound bzip2 gives for guaranteed fit:
    // 8,388,608 bytes of text would need 8,473,094.
    std::vector<char> out(text.size() + text.size() / 100 + 600);
    for (auto _ : state) {
        // The size is both input and output: capacity going in, compressed length coming out. It
        // has to be set again each time, or the next call would see only the previous length as
        // capacity.
        unsigned size = static_cast<unsigned>(out.size());
        // Block size 9 (900k), no messages, and work factor 30, which is the library's default.
        BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(text.data()), static_cast<unsigned>(text.size()), 9,
                                 0, 30);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Bzip2DecompressOurs(benchmark::State& state) {
    const std::string& data = Bzip2Data();
    std::vector<char> out(PlainText().size());
    for (auto _ : state) {
        YMemoryStream in;
        in.Attach(const_cast<char*>(data.data()), static_cast<int64_t>(data.size()));
        YBzip2Stream s;
        s.Init(&in, false, 100);
        benchmark::DoNotOptimize(s.Read(out.data(), static_cast<int64_t>(out.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void Bzip2DecompressRaw(benchmark::State& state) {
    const std::string& data = Bzip2Data();
    std::vector<char> out(PlainText().size());
    for (auto _ : state) {
        // Reset in each iteration because the call overwrites the capacity with the unpacked
        // length.
        unsigned size = static_cast<unsigned>(out.size());
        benchmark::DoNotOptimize(BZ2_bzBuffToBuffDecompress(out.data(), &size, const_cast<char*>(data.data()),
                                                            static_cast<unsigned>(data.size()), 0, 0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

BENCHMARK(Md5Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Md5OpenSsl)->Unit(benchmark::kMillisecond);
BENCHMARK(Ripemd160Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Ripemd160OpenSsl)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibDeflateOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibDeflateRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibInflateOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibInflateRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(Bzip2CompressOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(Bzip2CompressRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(Bzip2DecompressOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(Bzip2DecompressRaw)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each run's bytes per second for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the mean stands for the pair (it is reported after the runs).
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") continue;
            // The key is the bare function name, without suffixes such as a repetition count, so
            // it matches the names in main's pairs. Runs that ended in an error leave no entry.
            auto found = run.counters.find("bytes_per_second");
            if (found != run.counters.end() && !run.error_occurred) rates[run.run_name.function_name] = found->second;
        }
    }
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* pairs[][3] = {
        {"MD5", "Md5Ours", "Md5OpenSsl"},
        {"RIPEMD-160", "Ripemd160Ours", "Ripemd160OpenSsl"},
        {"zlib deflate", "ZlibDeflateOurs", "ZlibDeflateRaw"},
        {"zlib inflate", "ZlibInflateOurs", "ZlibInflateRaw"},
        {"bzip2 compress", "Bzip2CompressOurs", "Bzip2CompressRaw"},
        {"bzip2 decompress", "Bzip2DecompressOurs", "Bzip2DecompressRaw"},
    };
    std::printf("\n%-18s %14s %14s %8s\n", "operation", "ours MB/s", "reference MB/s", "ratio");
    for (const auto& pair : pairs) {
        auto ours = reporter.rates.find(pair[1]);
        auto reference = reporter.rates.find(pair[2]);
        // A pair is shown only when both sides have a rate, so a filter or a skipped digest drops
        // the row instead of dividing by a missing value.
        if (ours == reporter.rates.end() || reference == reporter.rates.end()) continue;
        // Dividing by 1e6 gives decimal megabytes: 64 MiB in 100 ms prints as 671.1. These are
        // rates, not times, so a ratio above 1 means ours is faster.
        std::printf("%-18s %14.1f %14.1f %8.3f\n", pair[0], ours->second / 1e6, reference->second / 1e6,
                    ours->second / reference->second);
    }
    benchmark::Shutdown();
    return 0;
}
