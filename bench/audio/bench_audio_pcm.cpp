// WAV and AIFF read to float beside libsndfile, on the same files in the same run: 10 minutes of
// 24-bit stereo at 48 kHz, written to a temporary folder before anything is timed. Our side is
// AudioSample::LoadWavFile / LoadAiffFile (planar channels); libsndfile's is sf_open and one
// sf_readf_float of every frame into an interleaved float buffer. Each side makes its output anew
// in every iteration (the sample is cleared first; libsndfile gets a fresh, untouched buffer).
// Prints the shared comparison table (time, goal 1.2), then the peak memory of one read per
// side, each measured in a child process of its own (goal 1.1).

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "bench/time_reporters.h"
#include "core/text/utf8_codec.h"

using namespace veltrane;

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kFrames = 10 * 60 * kRate;
constexpr int32_t kChannels = 2;
constexpr int64_t kDataBytes = int64_t{kFrames} * kChannels * 3;

std::string g_folder;
std::string g_wavPath, g_aiffPath;

void Put16(std::string& s, uint32_t v, bool big) {
    if (big) {
        s += static_cast<char>(v >> 8), s += static_cast<char>(v);
    } else {
        s += static_cast<char>(v), s += static_cast<char>(v >> 8);
    }
}
void Put32(std::string& s, uint32_t v, bool big) {
    if (big) {
        Put16(s, v >> 16, true), Put16(s, v & 0xFFFF, true);
    } else {
        Put16(s, v & 0xFFFF, false), Put16(s, v >> 16, false);
    }
}

/// Writes the header, then the samples block by block (a sine in each channel with a little
/// noise), so the program never holds the whole file.
void WriteFile(const std::string& path, const std::string& header, bool bigEndian) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(header.data(), 1, header.size(), file);
    std::vector<uint8_t> block(static_cast<size_t>(4800) * kChannels * 3);
    uint32_t noise = 1;
    for (int32_t done = 0; done < kFrames; done += 4800) {
        uint8_t* out = block.data();
        for (int32_t f = done; f < done + 4800; ++f) {
            for (int c = 0; c < kChannels; ++c) {
                noise = noise * 1664525u + 1013904223u;
                const double value = 0.6 * std::sin(0.0575 * f * (c + 1)) + 0.01 * ((noise >> 8) / 16777216.0 - 0.5);
                const int32_t v = static_cast<int32_t>(std::lround(value * 8388607.0));
                const uint8_t bytes[3] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                          static_cast<uint8_t>(v >> 16)};
                for (int i = 0; i < 3; ++i) *out++ = bytes[bigEndian ? 2 - i : i];
            }
        }
        std::fwrite(block.data(), 1, block.size(), file);
    }
    std::fclose(file);
}

void WriteFiles() {
    char pattern[] = "/tmp/bench_audio_pcm.XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    g_folder = pattern;
    g_wavPath = g_folder + "/ten-minutes.wav";
    g_aiffPath = g_folder + "/ten-minutes.aiff";

    std::string wav = "RIFF";
    Put32(wav, static_cast<uint32_t>(4 + 24 + 8 + kDataBytes), false);
    wav += "WAVEfmt ";
    Put32(wav, 16, false);
    Put16(wav, 1, false);
    Put16(wav, kChannels, false);
    Put32(wav, kRate, false);
    Put32(wav, kRate * kChannels * 3, false);
    Put16(wav, kChannels * 3, false);
    Put16(wav, 24, false);
    wav += "data";
    Put32(wav, static_cast<uint32_t>(kDataBytes), false);
    WriteFile(g_wavPath, wav, false);

    std::string aiff = "FORM";
    Put32(aiff, static_cast<uint32_t>(4 + 26 + 16 + kDataBytes), true);
    aiff += "AIFFCOMM";
    Put32(aiff, 18, true);
    Put16(aiff, kChannels, true);
    Put32(aiff, kFrames, true);
    Put16(aiff, 24, true);
    aiff += std::string("\x40\x0E\xBB\x80\0\0\0\0\0\0", 10);  // 48000 as an 80-bit extended value
    aiff += "SSND";
    Put32(aiff, static_cast<uint32_t>(8 + kDataBytes), true);
    Put32(aiff, 0, true);
    Put32(aiff, 0, true);
    WriteFile(g_aiffPath, aiff, true);
}

void ReadOurs(const std::string& path, bool wav, audio::AudioSample& sample) {
    if (wav) sample.LoadWavFile(FromNative(path));
    else sample.LoadAiffFile(FromNative(path));
    if (sample.Frames() != kFrames) std::abort();
}

std::unique_ptr<float[]> ReadSndfile(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file || info.frames != kFrames || info.channels != kChannels) std::abort();
    std::unique_ptr<float[]> samples(new float[static_cast<size_t>(info.frames) * info.channels]);
    if (sf_readf_float(file, samples.get(), info.frames) != info.frames) std::abort();
    sf_close(file);
    return samples;
}

void WavOurs(benchmark::State& state) {
    audio::AudioSample sample;
    for (auto _ : state) {
        ReadOurs(g_wavPath, true, sample);
        benchmark::DoNotOptimize(sample.Data(1));
    }
}
void WavSndfile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ReadSndfile(g_wavPath));
}
void AiffOurs(benchmark::State& state) {
    audio::AudioSample sample;
    for (auto _ : state) {
        ReadOurs(g_aiffPath, false, sample);
        benchmark::DoNotOptimize(sample.Data(1));
    }
}
void AiffSndfile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ReadSndfile(g_aiffPath));
}
BENCHMARK(WavOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(WavSndfile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(AiffOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(AiffSndfile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

/// The peak resident memory (MiB) of a child process that runs `work` once; work 0 does nothing.
double PeakMemory(int work) {
    const pid_t child = fork();
    if (child == 0) {
        if (work == 1 || work == 3) {
            audio::AudioSample sample;
            ReadOurs(work == 1 ? g_wavPath : g_aiffPath, work == 1, sample);
        } else if (work == 2 || work == 4) {
            ReadSndfile(work == 2 ? g_wavPath : g_aiffPath);
        }
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    WriteFiles();
    // Memory first, while this process holds nothing large that its children would share.
    const double base = PeakMemory(0);
    const double peaks[4] = {PeakMemory(1), PeakMemory(2), PeakMemory(3), PeakMemory(4)};
    RunAndCompare(argc, argv, "24-bit stereo, 10 minutes", "libsndfile",
                  {{"WAV read to float", "WavOurs/repeats:5/real_time_median", "WavSndfile/repeats:5/real_time_median",
                    "1.2"},
                   {"AIFF read to float", "AiffOurs/repeats:5/real_time_median", "AiffSndfile/repeats:5/real_time_median",
                    "1.2"}});
    std::printf("\n%-28s %12s %12s %8s %6s\n", "peak memory (MiB)", "ours", "libsndfile", "ratio", "goal");
    const char* labels[2] = {"WAV read to float", "AIFF read to float"};
    for (int i = 0; i < 2; ++i) {
        const double ours = peaks[2 * i], reference = peaks[2 * i + 1];
        std::printf("%-28s %12.1f %12.1f %8.2f %6s\n", labels[i], ours, reference, (ours - base) / (reference - base),
                    "1.1");
    }
    std::printf("(a child that reads nothing peaks at %.1f MiB; the ratio leaves that out)\n", base);
    std::filesystem::remove_all(g_folder);
    return 0;
}
