// The display texts a drag rebuilds: 1,000,000 texts, a quarter each of a frequency (Hz and kHz),
// a volume (dB), a percentage and a time (ms), each from a position swept across its range. Our
// side sets the value's position and takes its text (YString); the reference maps the same
// positions through the same values and formats the same texts with libfmt into UTF-16 strings.
// Prints both times and the ratio ours / libfmt (goal: at most 1.5). Before timing, every text of
// both sides is compared; a difference stops the program.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/time_reporters.h"
#include "gui/values/frequency_values.h"
#include "gui/values/unit_values.h"

using namespace veltrane;

namespace {

constexpr int32_t kPerKind = 250000;
constexpr int32_t kKinds = 4;

enum Kind { kFrequency, kDecibels, kPercent, kMilliseconds };

struct Values {
    YValueFrequency frequency;
    YValueVolume volume;
    YValuePercents percent;
    YValueTimeMs time;
    YValueNumber<double>& Of(int32_t kind) {
        switch (kind) {
            case kFrequency: return frequency;
            case kDecibels: return volume;
            case kPercent: return percent;
            default: return time;
        }
    }
};

const std::vector<double>& Positions() {
    static const std::vector<double> positions = [] {
        std::vector<double> p(kPerKind);
        for (int32_t i = 0; i < kPerKind; ++i) p[i] = static_cast<double>(i) / (kPerKind - 1);
        return p;
    }();
    return positions;
}

YString Ours(YValueNumber<double>& value, double position) {
    value.SetNormalised(position);
    return value.GetText();
}

/// printf's fixed notation as the value texts use it: tiny magnitudes print as 0, not "-0.00".
void Fixed(fmt::memory_buffer& out, double number, int decimals) {
    if (decimals == 0) {
        fmt::format_to(std::back_inserter(out), "{}", static_cast<int64_t>(std::round(number)));
        return;
    }
    if (std::fabs(number) < 0.000001) number = 0.0;
    fmt::format_to(std::back_inserter(out), "{:.{}f}", number, decimals);
}

void Append(fmt::memory_buffer& out, const char* text) { out.append(std::string_view(text)); }

std::u16string Reference(int32_t kind, double number) {
    fmt::memory_buffer out;
    switch (kind) {
        case kFrequency: {
            const double magnitude = std::fabs(number);
            if (magnitude < 9.9999e-6) {
                Append(out, "0 Hz");
            } else if (magnitude < 999.9999999999) {
                Fixed(out, number,
                      magnitude < 0.9999999999    ? 4
                      : magnitude < 9.9999999999  ? 3
                      : magnitude < 99.9999999999 ? 2
                                                  : 1);
                Append(out, " Hz");
            } else if (magnitude < 9999.9999999999) {
                Fixed(out, number, 0);
                Append(out, " Hz");
            } else {
                Fixed(out, number * 0.001, 1);
                Append(out, " kHz");
            }
            break;
        }
        case kDecibels: {
            if (!(number >= 1e-10)) {
                Append(out, "silence");
                break;
            }
            const double db = std::log(number) * 8.685889638065037;
            Fixed(out, db, std::fabs(db) < 10 ? 2 : 1);
            Append(out, " dB");
            break;
        }
        case kPercent:
            Fixed(out, number * 100, std::fabs(number) < 0.01 ? 2 : 1);
            Append(out, "%");
            break;
        default: {
            const double magnitude = std::fabs(number);
            if (magnitude < 1e-10) {
                Append(out, "0 ms");
                break;
            }
            Fixed(out, number * 1000, magnitude < 1e-4 ? 3 : magnitude < 1e-3 ? 2 : magnitude < 1e-2 ? 1 : 0);
            Append(out, " ms");
            break;
        }
    }
    return std::u16string(out.begin(), out.end());
}

std::u16string Units(const YString& text) {
    std::u16string units;
    for (int32_t i = 0; i < text.Length(); ++i) units.push_back(text.CharAt(i));
    return units;
}

/// Every text of both sides, compared; exits on the first difference.
void CheckSameTexts() {
    Values values;
    for (int32_t kind = 0; kind < kKinds; ++kind) {
        YValueNumber<double>& value = values.Of(kind);
        for (double position : Positions()) {
            const std::u16string ours = Units(Ours(value, position));
            const std::u16string reference = Reference(kind, value.NormalisedToValue(position));
            if (ours != reference) {
                std::fprintf(stderr, "kind %d at %.9f: the texts differ (%s / %s)\n", kind, position,
                             std::string(ours.begin(), ours.end()).c_str(),
                             std::string(reference.begin(), reference.end()).c_str());
                std::exit(1);
            }
        }
    }
}

/// kind 0-3: 250,000 texts of one kind; 4: all 1,000,000. `make` turns a value and a position
/// into one text.
template <typename Make>
void Texts(benchmark::State& state, Make make) {
    Values values;
    const int32_t first = state.range(0) == kKinds ? 0 : static_cast<int32_t>(state.range(0));
    const int32_t end = state.range(0) == kKinds ? kKinds : first + 1;
    for (auto _ : state) {
        for (int32_t kind = first; kind < end; ++kind) {
            YValueNumber<double>& value = values.Of(kind);
            for (double position : Positions()) {
                auto text = make(kind, value, position);
                benchmark::DoNotOptimize(text);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * (end - first) * kPerKind);
}

void OursTexts(benchmark::State& state) {
    Texts(state, [](int32_t, YValueNumber<double>& value, double position) { return Ours(value, position); });
}

void FmtTexts(benchmark::State& state) {
    Texts(state, [](int32_t kind, YValueNumber<double>& value, double position) {
        return Reference(kind, value.NormalisedToValue(position));
    });
}

BENCHMARK(OursTexts)->DenseRange(0, kKinds)->Unit(benchmark::kMillisecond);
BENCHMARK(FmtTexts)->DenseRange(0, kKinds)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CheckSameTexts();
    RunAndCompare(argc, argv, "value texts", "libfmt",
                  {{"frequency (250,000)", "OursTexts/0", "FmtTexts/0", "-"},
                   {"decibels (250,000)", "OursTexts/1", "FmtTexts/1", "-"},
                   {"percent (250,000)", "OursTexts/2", "FmtTexts/2", "-"},
                   {"milliseconds (250,000)", "OursTexts/3", "FmtTexts/3", "-"},
                   {"all (1,000,000)", "OursTexts/4", "FmtTexts/4", "1.5"}});
    return 0;
}
