/*
 * Fills one static block of lookup tables and then hands out pointers into it. InitBuiltInTables
 * runs Build once, and Build prepares the FFT, computes the oscillator cycles and step curves row
 * by row, and registers FormatShapeMixText as the text formatter. The accessors only index into
 * that block, so they return meaningful data only after the build has finished. Some rows are
 * derived from others, which fixes the order of the steps inside the builders.
 */
#include "audio/generator/shape_tables.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "audio/dsp/fft_setup.h"
#include "core/base/format.h"
#include "core/text/shape_mix_text.h"

namespace veltrane::audio {
namespace {

constexpr double kShapeTablePi = 3.14159265358979323846264338327950288;
constexpr int32_t kTableCycle = kCycleLength;

// The position in this list is the shape number, and it must match the row that BuildOscillators
// fills. FormatShapeMixText also relies on neighbouring names belonging to neighbouring shapes.
const char* const kOscillatorNames[kOscillatorShapeCount] =
    {"Exponential",    "Triangle",     "Sine power 8",     "Sine power 4", "Sine square", "Sine",     "Harmonics",
     "More harmonics", "Disharmonics", "Sine square root", "Sine 4-root",  "Rectangle",   "Rect-saw", "Saw",
     "Noise",          "Mess"};
// Curves 21..24 and 25..28 share their names, as do 29..32 and 33..36; they differ only in
// exponent. A name therefore does not identify a curve, only its index does.
const char* const kCurveNames[kCurveShapeCount] =
    {"Default",         "Linear up",        "Linear down",       "Sqr up",          "Sqr down",        "4th up",
     "4th down",        "SqrRoot up",       "SqrRoot down",      "1/4th up",        "1/4th down",      "Sine up",
     "Sine down",       "Step left smooth", "Step right smooth", "Step left",       "Step right",      "Saw",
     "Saw down",        "Sine saw",         "Sine saw down",     "Wobble 1",        "Wobble 2",        "Wobble 3",
     "Wobble 4",        "Wobble 1",         "Wobble 2",          "Wobble 3",        "Wobble 4",        "Wobble 1 mirror",
     "Wobble 2 mirror", "Wobble 3 mirror",  "Wobble 4 mirror",   "Wobble 1 mirror", "Wobble 2 mirror", "Wobble 3 mirror",
     "Wobble 4 mirror"};

struct Tables {
    // The extra last row, index 16, holds the square without softened edges and has no name.
    float oscillators[kOscillatorShapeCount + 1][kTableCycle];
    float curves[kCurveShapeCount][kCurveLength];
    FftSetup fft{true};
};

// The block is constructed on first use but not filled. Before Build has run, the rows hold the
// zeros of static storage.
Tables& Storage() {
    static Tables tables;
    return tables;
}
std::once_flag g_built;

// An odd, half-wave symmetric cycle from f at k = 1..2048.
template <class F>
void Mirrored(float* t, F f) {
    // Each k fills four samples, one per quarter: k = 1 writes 1, 4095, 4097 and 8191. The loop
    // never reaches 0 and 4096, so the zero crossings are set here. The angle passed to f ends at
    // pi/2 for k = 2048, so its sine is never negative and roots of it are defined.
    t[0] = t[4096] = 0.0f;
    for (int32_t k = 1; k <= 2048; ++k) {
        const float v = static_cast<float>(f(k, 2 * kShapeTablePi * k / 8192));
        t[k] = t[4096 - k] = v;
        t[4096 + k] = t[8192 - k] = -v;
    }
}

void BuildOscillators(float (*o)[kTableCycle]) {
    Mirrored(o[0], [](int32_t k, double) { return std::pow(k / 2048.0, 4); });
    Mirrored(o[1], [](int32_t k, double) { return k / 2048.0; });
    Mirrored(o[2], [](int32_t, double x) { return std::pow(std::sin(x), 8); });
    Mirrored(o[3], [](int32_t, double x) { return std::pow(std::sin(x), 4); });
    Mirrored(o[4], [](int32_t, double x) { return std::pow(std::sin(x), 2); });
    Mirrored(o[5], [](int32_t, double x) { return std::sin(x); });
    for (int32_t k = 0; k < kTableCycle; ++k) {
        const double x = 2 * kShapeTablePi * k / 8192;
        o[6][k] = static_cast<float>(0.5 * std::sin(x) + 0.3 * std::sin(2 * x) + 0.1 * std::sin(4 * x));
        // Builds on the value just stored in row 6, so that row has to be computed first.
        o[7][k] = static_cast<float>(o[6][k] + 0.05 * std::sin(8 * x) + 0.02 * std::sin(16 * x));
        o[8][k] = static_cast<float>(0.3 * std::sin(x) + 0.2 * std::sin(1.1 * x) + 0.2 * std::sin(1.2 * x) +
                                     0.2 * std::sin(1.3 * x) + 0.1 * std::sin(1.4 * x));
    }
    // The fractional multiples in row 8 do not complete whole periods within the cycle, so its
    // ends would not meet. Fading 1024 samples at each end brings samples 0 and 8191 to zero.
    for (int32_t i = 0; i < 1024; ++i) {
        const double fade = i / 1023.0;
        o[8][i] = static_cast<float>(o[8][i] * fade);
        o[8][kTableCycle - 1 - i] = static_cast<float>(o[8][kTableCycle - 1 - i] * fade);
    }
    Mirrored(o[9], [](int32_t, double x) { return std::sqrt(std::sin(x)); });
    Mirrored(o[10], [](int32_t, double x) { return std::pow(std::sin(x), 0.2); });
    for (int32_t k = 0; k < kTableCycle; ++k) {
        o[11][k] = k < 4096 ? 1.0f : -1.0f;
        // Copied before the ramps below are written into row 11, so row 16 keeps its hard edges.
        o[16][k] = o[11][k];
        // Stays at 1 up to k = 2048, falls through 0 at 4096 to -1 at 6144, and stays there.
        o[12][k] = static_cast<float>(std::clamp(2 - k / 2048.0, -1.0, 1.0));
        o[13][k] = static_cast<float>(1 - k / 4096.0);
    }
    // Replaces the jumps of row 11 with 16-sample ramps on both sides of each edge; j = 3 gives
    // 0.2 at samples 3 and 4092.
    for (int32_t j = 0; j <= 15; ++j) {
        const float v = static_cast<float>(j / 15.0);
        o[11][j] = o[11][4095 - j] = v;
        o[11][4096 + j] = o[11][8191 - j] = -v;
    }
    // The fixed start value makes the noise identical in every process. Unsigned arithmetic wraps
    // by definition. The first step gives s = 2531011, r = 38 and a sample of about -0.9977;
    // mapping 32767 to 0 keeps the results below 1.
    uint32_t s = 0;
    for (int32_t k = 0; k < kTableCycle; ++k) {
        s = s * 214013u + 2531011u;
        uint32_t r = (s >> 16) & 0x7FFF;
        if (r == 32767) r = 0;
        o[14][k] = static_cast<float>(r * 2.0 / 32767 - 1);
    }
    for (int32_t k = 0; k < kTableCycle; ++k) {
        // Depends on k alone, with no running state. For k = 0 the remainder is 39906, which gives
        // about -0.9202.
        const uint32_t m = (static_cast<uint32_t>(k) * 1111917978u) ^ 0xCCDD1122u;
        o[15][k] = static_cast<float>((m % 1000000u) * 2e-6 - 1);
    }
}

double Frac(double v) { return v - std::floor(v); }

void BuildCurves(float (*c)[kCurveLength]) {
    auto up = [&](int32_t index, auto f) {
        // Dividing by 1023 makes the last point exactly u = 1.
        for (int32_t i = 0; i < kCurveLength; ++i) c[index][i] = static_cast<float>(f(i / 1023.0, i));
    };
    // Reads a finished row, so the source curve must be filled before this is called.
    auto reversed = [&](int32_t index, int32_t from) {
        for (int32_t i = 0; i < kCurveLength; ++i) c[index][kCurveLength - 1 - i] = c[from][i];
    };
    up(0, [](double, int32_t) { return 1.0; });
    up(1, [](double u, int32_t) { return u; });
    up(3, [](double u, int32_t) { return u * u; });
    up(5, [](double u, int32_t) { return std::pow(u, 4); });
    up(7, [](double u, int32_t) { return std::sqrt(u); });
    up(9, [](double u, int32_t) { return std::pow(u, 0.25); });
    up(11, [](double u, int32_t) { return 0.5 + 0.5 * std::sin(kShapeTablePi * u - kShapeTablePi / 2); });
    up(13, [](double u, int32_t) { return std::pow(0.5 + 0.5 * std::cos(kShapeTablePi * u - kShapeTablePi / 2), 8); });
    up(15, [](double, int32_t i) { return i >= 512 ? 1.0 : 0.0; });
    for (int32_t index : {1, 3, 5, 7, 9, 11, 13, 15}) reversed(index + 1, index);
    up(17, [](double u, int32_t) { return 1 - std::fabs(2 * u - 1); });
    up(18, [](double u, int32_t) { return 1 - (1 - std::fabs(2 * u - 1)); });
    up(19, [](double u, int32_t) { return 0.5 + 0.5 * std::sin(2 * kShapeTablePi * u - kShapeTablePi / 2); });
    up(20, [](double u, int32_t) { return 1 - (0.5 + 0.5 * std::sin(2 * kShapeTablePi * u - kShapeTablePi / 2)); });
    const double exponents[2] = {1.6, 0.625};
    for (int32_t set = 0; set < 2; ++set) {
        const double e = exponents[set];
        for (int32_t w = 1; w <= 4; ++w) {
            // The first set fills 21..24 and the second 25..28; their reversals land 8 higher, in
            // 29..36, which completes the 37 rows.
            const int32_t index = 21 + 4 * set + (w - 1);
            // A single ramp skips Frac, which would turn the final u = 1 into 0. For w = 2 at u =
            // 0.25, Frac gives 0.5, and 0.5 to the power 1.6 times 0.85 is about 0.28.
            if (w == 1) up(index, [e](double u, int32_t) { return std::pow(u, e); });
            else up(index, [e, w](double u, int32_t) { return std::pow(Frac(w * u), e) * (0.8 + 0.2 * u); });
            reversed(index + 8, index);
        }
    }
}

void Build() {
    Tables& t = Storage();
    t.fft.Prepare(kTableCycle);
    BuildOscillators(t.oscillators);
    BuildCurves(t.curves);
    SetShapeMixTextFormatter(&FormatShapeMixText);
}

}  // namespace

// If Build throws, the flag stays unset and the next call tries again.
void InitBuiltInTables() { std::call_once(g_built, Build); }

// Indexes here and in the accessors below are not checked; the caller must keep them in range.
const float* OscillatorTable(int32_t shape) { return Storage().oscillators[shape]; }
const float* RawSquareTable() { return Storage().oscillators[kOscillatorShapeCount]; }
const float* CurveTable(int32_t curve) { return Storage().curves[curve]; }
const char* OscillatorShapeName(int32_t shape) { return kOscillatorNames[shape]; }
const char* CurveShapeName(int32_t curve) { return kCurveNames[curve]; }
const FftSetup& SharedCycleFft() { return Storage().fft; }

YString FormatShapeMixText(double shape) {
    // The finite test comes first because clamp passes NaN through, and converting that to an
    // integer is undefined. Infinity also becomes 0, not 15.
    const double s = std::isfinite(shape) ? std::clamp(shape, 0.0, 15.0) : 0.0;
    if (s >= 15) return YString(kOscillatorNames[15]);
    const int32_t i = static_cast<int32_t>(s);
    // Rounding can reach either end: 5.004 gives 0 and plain "Sine", 5.996 gives 100 and
    // "Harmonics". Since s is below 15 here, i + 1 is a valid name.
    const int32_t p = static_cast<int32_t>(std::round(100 * (s - i)));
    if (p == 0) return YString(kOscillatorNames[i]);
    if (p == 100) return YString(kOscillatorNames[i + 1]);
    return YFormat("{0}% {1}, {2}% {3}")
        .AddInt(100 - p)
        .AddText(YString(kOscillatorNames[i]))
        .AddInt(p)
        .AddText(YString(kOscillatorNames[i + 1]))
        .text;
}

}  // namespace veltrane::audio
