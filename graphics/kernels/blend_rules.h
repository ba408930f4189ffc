#pragma once
// The pixel rule of every blend mode, written once. BlendRule<M>::Apply(pixel, source, a) changes
// one destination pixel (bytes B, G, R, A) by mode M with the source colour's B, G, R and the
// effective alpha a (0..255); the source's alpha byte is not read. The two ways of forming a:
//   a colour at a coverage:               a = ((colour alpha + 1) x coverage) >> 8
//   a source pixel under a modulating α:  a = ((source alpha + 1) x α) >> 8
// Mixing is (d x (255 - a) + r x a) >> 8, keeping d at a = 0 and giving r exactly at a = 255.
// Every drawing family instantiates its loop once per mode with these rules inlined, so the mode
// is chosen once per call. No state: any thread.

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <cstdint>

#include "graphics/colour/colour.h"
#include "graphics/kernels/blend_mode.h"

namespace veltrane::inline graphics {

namespace blend {

inline uint32_t CoverageAlpha(uint32_t colourAlpha, uint32_t coverage) {
    return ((colourAlpha + 1) * (coverage & 0xFF)) >> 8;
}
inline uint32_t SourceAlpha(uint32_t sourceAlpha, uint32_t modulatingAlpha) {
    return ((sourceAlpha + 1) * modulatingAlpha) >> 8;
}
inline uint32_t MaxChannel(const uint8_t* p) { return std::max({p[0], p[1], p[2]}); }

/// Modes whose result is computed per channel and then mixed in by a.
template <class Channel>
struct MixedRule {
    static void Apply(uint8_t* d, const uint8_t* s, uint32_t a) {
        if (a == 0) return;
        if (a == 255) {
            for (int i = 0; i < 3; ++i) d[i] = static_cast<uint8_t>(Channel::X(d[i], s[i]));
            return;
        }
        const uint32_t keep = 255 - a;
        for (int i = 0; i < 3; ++i) d[i] = static_cast<uint8_t>((d[i] * keep + Channel::X(d[i], s[i]) * a) >> 8);
    }
};

/// Mixes a whole result pixel r into d by a.
inline void MixPixel(uint8_t* d, const uint8_t* r, uint32_t a) {
    if (a == 0) return;
    if (a == 255) {
        d[0] = r[0], d[1] = r[1], d[2] = r[2];
        return;
    }
    const uint32_t keep = 255 - a;
    for (int i = 0; i < 3; ++i) d[i] = static_cast<uint8_t>((d[i] * keep + r[i] * a) >> 8);
}

struct SourceChannel {
    static uint32_t X(uint32_t, uint32_t s) { return s; }
};
struct CombineChannel {
    static uint32_t X(uint32_t d, uint32_t s) {
        return d < 128 ? 2 * (((d + 1) * s) >> 8) : 255 - (((255 - s) * (512 - 2 * d)) >> 8);
    }
};
struct ModulateChannel {
    static uint32_t X(uint32_t d, uint32_t s) { return ((d + 1) * s) >> 8; }
};
struct ScreenChannel {
    static uint32_t X(uint32_t d, uint32_t s) { return 255 - (((256 - d) * (255 - s)) >> 8); }
};
struct ModulateScreenChannel {
    static uint32_t X(uint32_t d, uint32_t s) {
        const uint32_t p = ModulateChannel::X(d, s), q = ScreenChannel::X(d, s);
        return d == 0 ? p : d == 255 ? q : (p * (255 - d) + q * d) >> 8;
    }
};
struct ScreenModulateChannel {
    static uint32_t X(uint32_t d, uint32_t s) {
        const uint32_t p = ModulateChannel::X(d, s), q = ScreenChannel::X(d, s);
        return d == 0 ? q : d == 255 ? p : (q * (255 - d) + p * d) >> 8;
    }
};
struct InvertChannel {
    static uint32_t X(uint32_t d, uint32_t) { return 255 - d; }
};
struct AverageChannel {
    static uint32_t X(uint32_t d, uint32_t s) { return (s + d) >> 1; }
};
struct SmallerChannel {
    static uint32_t X(uint32_t d, uint32_t s) { return std::min(d, s); }
};
struct LargerChannel {
    static uint32_t X(uint32_t d, uint32_t s) { return std::max(d, s); }
};
struct DifferenceChannel {
    static uint32_t X(uint32_t d, uint32_t s) { return s > d ? s - d : 0; }
};
struct IncContrastChannel {
    static uint32_t X(uint32_t d, uint32_t s) {
        const int32_t q = ((4335 - 16 * static_cast<int32_t>(s)) * (static_cast<int32_t>(d) - 127)) / 255;
        return static_cast<uint32_t>(127 + std::clamp(q, -127, 128));
    }
};
struct DecContrastChannel {
    static uint32_t X(uint32_t d, uint32_t s) {
        return static_cast<uint32_t>(127 + ((static_cast<int32_t>(d) - 127) * static_cast<int32_t>(s)) / 255);
    }
};

/// The hue modes: the result pixel from the HSV parts of destination and source.
enum class HueParts { Color, ColorWithSaturation, ColorMulSaturation, CopyS, CopyV };
template <HueParts P>
struct HueRule {
    static void Apply(uint8_t* d, const uint8_t* s, uint32_t a) {
        if (a == 0) return;
        uint8_t dh, ds, dv, sh, ss, sv;
        RgbToHsv(d, dh, ds, dv);
        RgbToHsv(s, sh, ss, sv);
        uint8_t r[4] = {0, 0, 0, 0};
        if constexpr (P == HueParts::Color) HsvToRgb(r, sh, ds, dv);
        if constexpr (P == HueParts::ColorWithSaturation) HsvToRgb(r, sh, ss, dv);
        if constexpr (P == HueParts::ColorMulSaturation) HsvToRgb(r, sh, static_cast<uint8_t>(((ss + 1u) * ds) >> 8), dv);
        if constexpr (P == HueParts::CopyS) HsvToRgb(r, dh, ss, dv);
        if constexpr (P == HueParts::CopyV) HsvToRgb(r, dh, ds, sv);
        MixPixel(d, r, a);
    }
};

/// Brightness change that keeps the ratios of the destination's channels.
template <bool Lighter>
struct BrightnessRule {
    static void Apply(uint8_t* d, const uint8_t* s, uint32_t a) {
        const uint32_t vd = MaxChannel(d), vs = MaxChannel(s);
        uint32_t n;
        if constexpr (Lighter) n = std::min(vd + ((a * (vs + 1)) >> 8), 255u);
        else {
            const uint32_t k = (a * (256 - vs)) >> 8;
            n = vd > k ? vd - k : 0;
        }
        if (vd == 0) {
            d[0] = d[1] = d[2] = static_cast<uint8_t>(n);
            return;
        }
        for (int i = 0; i < 3; ++i) d[i] = static_cast<uint8_t>(d[i] * n / vd);
    }
};

// ---- Rows of several pixels at a time, each channel in a 16-bit lane ----
// The vector forms of the two most used rules compute exactly what the per-pixel rules do; the
// compiler's generic vectors keep them free of any instruction set: four pixels a step in 128-bit
// vectors (SSE2 on x86-64 suffices) everywhere, and eight a step in the AVX2 build of the rows
// (blend_rows_avx2.cpp), which processors with AVX2 run. The vectors stay inside this one
// function so that no call passes them.
enum class RowRule { AlphaBlend, Add };

using RowApply = void (*)(uint8_t*, const uint8_t*, uint32_t);

/// The vectors of a row step of four or eight pixels: bytes, 16-bit lanes of each byte, pixels.
template <int Pixels>
struct RowVectors;
template <>
struct RowVectors<4> {
    using U8 = uint8_t __attribute__((vector_size(16)));
    using U16 = uint16_t __attribute__((vector_size(32)));
    using U32 = uint32_t __attribute__((vector_size(16)));
};
template <>
struct RowVectors<8> {
    using U8 = uint8_t __attribute__((vector_size(32)));
    using U16 = uint16_t __attribute__((vector_size(64)));
    using U32 = uint32_t __attribute__((vector_size(32)));
};

template <RowRule R, bool Opaque, int Pixels>
[[gnu::always_inline]] inline void SourceRowOf(uint32_t* d, const uint32_t* s, int32_t count, uint32_t modulatingAlpha,
                                               RowApply apply) {
    using U8xN = typename RowVectors<Pixels>::U8;
    using U16xN = typename RowVectors<Pixels>::U16;
    using U32xN = typename RowVectors<Pixels>::U32;
    int32_t i = 0;
    for (; i + Pixels <= count; i += Pixels) {
        U32xN dp, sp;
        __builtin_memcpy(&dp, d + i, sizeof dp);
        __builtin_memcpy(&sp, s + i, sizeof sp);
        // ((sA + 1) x 255) >> 8 is sA itself.
        const U32xN a = Opaque ? sp >> 24 : (((sp >> 24) + 1) * modulatingAlpha) >> 8;
        const U32xN spread = a | a << 8 | a << 16;  // the alpha in B, G and R
        const U16xN aw = __builtin_convertvector(reinterpret_cast<U8xN>(spread), U16xN);
        const U16xN sw = __builtin_convertvector(reinterpret_cast<U8xN>(sp), U16xN);
        U32xN result;
        if constexpr (R == RowRule::AlphaBlend) {
            const U16xN dw = __builtin_convertvector(reinterpret_cast<U8xN>(dp), U16xN);
            const U32xN alphaByte = dp & 0xFF000000u;
            // d x (255 - a) + s x a, written as 255d + a(s - d): the true value fits in 16 bits,
            // so the lanes may wrap on the way and still arrive at it.
            const U16xN mixed = ((dw << 8) - dw + aw * (sw - dw)) >> 8;
            result = (reinterpret_cast<U32xN>(__builtin_convertvector(mixed, U8xN)) & 0x00FFFFFFu) | alphaByte;
            const U32xN none = reinterpret_cast<U32xN>(a == 0), full = reinterpret_cast<U32xN>(a == 255);
            result = (dp & none) | (result & ~none);
            result = (((sp & 0x00FFFFFFu) | alphaByte) & full) | (result & ~full);
        } else {
            // The alpha lanes of aw are 0, so the alpha bytes gain nothing; a sum above 255 is
            // held at 255.
            const U16xN dw = __builtin_convertvector(reinterpret_cast<U8xN>(dp), U16xN);
            U16xN sum = dw + ((aw * (sw + 1)) >> 8);
            sum = sum > 255 ? U16xN{} + 255 : sum;
            result = reinterpret_cast<U32xN>(__builtin_convertvector(sum, U8xN));
        }
        __builtin_memcpy(d + i, &result, sizeof result);
    }
    for (; i < count; ++i)
        apply(reinterpret_cast<uint8_t*>(d + i), reinterpret_cast<const uint8_t*>(s + i),
              SourceAlpha(s[i] >> 24, modulatingAlpha));
}

/// The rows eight pixels a step, compiled for AVX2 (blend_rows_avx2.cpp); only for processors at
/// instruction-set level 8 or above.
void AlphaBlendRowAvx2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t modulatingAlpha, RowApply apply);
void AddRowAvx2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t modulatingAlpha, RowApply apply);
/// Whether the rows take their AVX2 build (GetInstructionSetLevel() >= 8, read each time so that
/// a test's cap applies).
bool RowsUseAvx2();

/// The row with the modulating alpha tested once: at 255 it leaves the source alpha as it is.
/// Rows of eight pixels or more take the AVX2 build where the processor has it.
template <RowRule R>
inline void SourceRowFor(uint32_t* d, const uint32_t* s, int32_t count, uint32_t modulatingAlpha, RowApply apply) {
    if (count >= 8 && RowsUseAvx2()) {
        if constexpr (R == RowRule::AlphaBlend) AlphaBlendRowAvx2(d, s, count, modulatingAlpha, apply);
        else AddRowAvx2(d, s, count, modulatingAlpha, apply);
        return;
    }
    if (modulatingAlpha == 255) SourceRowOf<R, true, 4>(d, s, count, modulatingAlpha, apply);
    else SourceRowOf<R, false, 4>(d, s, count, modulatingAlpha, apply);
}

}  // namespace blend

template <BlendMode M>
struct BlendRule;

#define VELTRANE_MIXED_RULE(mode, channel) \
    template <>                            \
    struct BlendRule<BlendMode::mode> : blend::MixedRule<blend::channel> {}

VELTRANE_MIXED_RULE(Combine, CombineChannel);
VELTRANE_MIXED_RULE(Modulate, ModulateChannel);
VELTRANE_MIXED_RULE(Screen, ScreenChannel);
VELTRANE_MIXED_RULE(ModulateScreen, ModulateScreenChannel);
VELTRANE_MIXED_RULE(ScreenModulate, ScreenModulateChannel);
VELTRANE_MIXED_RULE(Invert, InvertChannel);
VELTRANE_MIXED_RULE(Min, SmallerChannel);
VELTRANE_MIXED_RULE(Max, LargerChannel);
VELTRANE_MIXED_RULE(Difference, DifferenceChannel);
VELTRANE_MIXED_RULE(IncContrast, IncContrastChannel);
VELTRANE_MIXED_RULE(DecContrast, DecContrastChannel);
#undef VELTRANE_MIXED_RULE

template <>
struct BlendRule<BlendMode::Color> : blend::HueRule<blend::HueParts::Color> {};
template <>
struct BlendRule<BlendMode::ColorWithSaturation> : blend::HueRule<blend::HueParts::ColorWithSaturation> {};
template <>
struct BlendRule<BlendMode::ColorMulSaturation> : blend::HueRule<blend::HueParts::ColorMulSaturation> {};
template <>
struct BlendRule<BlendMode::CopyS> : blend::HueRule<blend::HueParts::CopyS> {};
template <>
struct BlendRule<BlendMode::CopyV> : blend::HueRule<blend::HueParts::CopyV> {};
template <>
struct BlendRule<BlendMode::Lighten> : blend::BrightnessRule<true> {};
template <>
struct BlendRule<BlendMode::Darken> : blend::BrightnessRule<false> {};

template <>
struct BlendRule<BlendMode::AlphaBlend> : blend::MixedRule<blend::SourceChannel> {
    static void SourceRow(uint32_t* d, const uint32_t* s, int32_t count, uint32_t modulatingAlpha) {
        blend::SourceRowFor<blend::RowRule::AlphaBlend>(d, s, count, modulatingAlpha, Apply);
    }
};

/// The whole pixel becomes the source colour with alpha a, also at a = 0.
template <>
struct BlendRule<BlendMode::Copy> {
    static void Apply(uint8_t* d, const uint8_t* s, uint32_t a) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = static_cast<uint8_t>(a);
    }
};

/// A transparent pixel takes the source colour with alpha a; any other is blended and its
/// alpha raised by a.
template <>
struct BlendRule<BlendMode::Overlay> {
    static void Apply(uint8_t* d, const uint8_t* s, uint32_t a) {
        if (d[3] == 0) {
            BlendRule<BlendMode::Copy>::Apply(d, s, a);
            return;
        }
        blend::MixPixel(d, s, a);
        d[3] = static_cast<uint8_t>(std::min(d[3] + a, 255u));
    }
};

/// A transparent pixel takes the source colour with alpha a; any other moves to the mean.
template <>
struct BlendRule<BlendMode::Average> {
    static void Apply(uint8_t* d, const uint8_t* s, uint32_t a) {
        if (d[3] == 0) {
            BlendRule<BlendMode::Copy>::Apply(d, s, a);
            return;
        }
        blend::MixedRule<blend::AverageChannel>::Apply(d, s, a);
    }
};

template <>
struct BlendRule<BlendMode::Add> {
    static void Apply(uint8_t* d, const uint8_t* s, uint32_t a) {
        for (int i = 0; i < 3; ++i) d[i] = static_cast<uint8_t>(std::min(d[i] + ((a * (s[i] + 1u)) >> 8), 255u));
    }
    static void SourceRow(uint32_t* d, const uint32_t* s, int32_t count, uint32_t modulatingAlpha) {
        blend::SourceRowFor<blend::RowRule::Add>(d, s, count, modulatingAlpha, Apply);
    }
};

template <>
struct BlendRule<BlendMode::Subtract> {
    static void Apply(uint8_t* d, const uint8_t* s, uint32_t a) {
        for (int i = 0; i < 3; ++i) {
            const uint32_t k = (a * (s[i] + 1u)) >> 8;
            d[i] = static_cast<uint8_t>(d[i] > k ? d[i] - k : 0);
        }
    }
};

template <>
struct BlendRule<BlendMode::LightenByContrast> {
    static void Apply(uint8_t* d, const uint8_t* s, uint32_t a) {
        for (int i = 0; i < 3; ++i) {
            const uint32_t k = (a * (s[i] + 1u)) >> 8;
            d[i] = static_cast<uint8_t>(k == 255 ? 255 : std::min(d[i] * 255u / (255 - k), 255u));
        }
    }
};

template <>
struct BlendRule<BlendMode::DarkenByContrast> {
    static void Apply(uint8_t* d, const uint8_t* s, uint32_t a) {
        for (int i = 0; i < 3; ++i) {
            const int32_t k = static_cast<int32_t>(((256u - s[i]) * a) >> 8);
            d[i] = static_cast<uint8_t>(k == 255 ? 0
                                                 : std::clamp((static_cast<int32_t>(d[i]) - k) * 255 / (255 - k), 0, 255));
        }
    }
};

/// A colour (bytes B, G, R, A) laid on a pixel at a coverage.
template <BlendMode M>
inline void BlendColor(uint8_t* pixel, const uint8_t* colour, uint32_t coverage) {
    BlendRule<M>::Apply(pixel, colour, blend::CoverageAlpha(colour[3], coverage));
}

/// A source pixel laid on a pixel under a modulating alpha.
template <BlendMode M>
inline void BlendSource(uint8_t* pixel, const uint8_t* source, uint32_t modulatingAlpha) {
    BlendRule<M>::Apply(pixel, source, blend::SourceAlpha(source[3], modulatingAlpha));
}

/// A row of source pixels laid on a row of pixels under a modulating alpha; the rows may overlap
/// only with the target before the source.
template <BlendMode M>
inline void BlendSourceRow(uint32_t* pixels, const uint32_t* source, int32_t count, uint32_t modulatingAlpha) {
    if constexpr (requires { BlendRule<M>::SourceRow(pixels, source, count, modulatingAlpha); }) {
        BlendRule<M>::SourceRow(pixels, source, count, modulatingAlpha);
    } else {
        for (int32_t i = 0; i < count; ++i)
            BlendSource<M>(reinterpret_cast<uint8_t*>(pixels + i), reinterpret_cast<const uint8_t*>(source + i),
                           modulatingAlpha);
    }
}

/// The table of a per-mode family, indexed by mode value: entry 0 is empty, entry M is
/// Family<M>::Run. A drawing operation looks its loop up once per call.
template <class Fn, template <BlendMode> class Family, std::size_t... I>
constexpr std::array<Fn, kBlendModeCount> ModeTableOf(std::index_sequence<I...>) {
    return {Fn{}, &Family<static_cast<BlendMode>(I + 1)>::Run...};
}
template <class Fn, template <BlendMode> class Family>
constexpr std::array<Fn, kBlendModeCount> ModeTable() {
    return ModeTableOf<Fn, Family>(std::make_index_sequence<kBlendModeCount - 1>());
}

}  // namespace veltrane::inline graphics
