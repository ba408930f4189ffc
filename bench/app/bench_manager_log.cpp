// The manager's log: 1,000,000 lines, each with its local time stamp and flushed to the file at
// once, beside spdlog's basic file sink writing the same lines with the same pattern and line end
// and flushing every line. Goal: within 1.5x.
#include <benchmark/benchmark.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/run/manager_log.h"
#include "bench/time_reporters.h"
#include "core/base/ystring.h"

using namespace veltrane;

namespace {

constexpr int kLines = 1000000;

std::string LogPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()) + ".txt"))
        .string();
}

void Ours(benchmark::State& state) {
    const std::string path = LogPath("manager-log");
    const YString message("  info : Downloading VURAdozavu_binx64_17.0.3.pkgy");
    for (auto _ : state) {
        LogFile.Open(YString::FromLatin1(path), YFileStream::kWrite | YFileStream::kCreate);
        for (int i = 0; i < kLines; ++i) WriteToLog(message);
        LogFile.Close();
    }
    std::filesystem::remove(path);
}

void Spdlog(benchmark::State& state) {
    const std::string path = LogPath("spdlog-log");
    const std::string message = "  info : Downloading VURAdozavu_binx64_17.0.3.pkgy";
    for (auto _ : state) {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
        spdlog::logger logger("bench", sink);
        logger.set_formatter(
            std::make_unique<spdlog::pattern_formatter>("%Y-%m-%d %H:%M:%S %v", spdlog::pattern_time_type::local, "\r\n"));
        logger.flush_on(spdlog::level::trace);
        for (int i = 0; i < kLines; ++i) logger.info(message);
    }
    std::filesystem::remove(path);
}

BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(Spdlog)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "1,000,000 log lines", "spdlog",
                  {{"flushed line by line", "Ours/iterations:1/repeats:3", "Spdlog/iterations:1/repeats:3", "1.5"}});
    return 0;
}
