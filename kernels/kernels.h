#pragma once
#include <cstdint>

#include "kernels/kernel_pointer.h"

namespace veltrane::kernels {

/// Which level's function each level runs. Most kernels have a build per level; the others name
/// here which build stands in (the dispatcher stores the same function for those levels).
enum class KernelLevels {
    EachLevel,     // generic, AVX2 and AVX-512 builds
    OneForAll,     // one function (the generic build's) at every level
    GenericAt512,  // generic, AVX2; the AVX-512 level runs the generic build
    Avx2At512,     // generic, AVX2; the AVX-512 level runs the AVX2 build
};

// The list of kernels, in the order their pointers are declared:
//   X(PointerName, tableMember, KernelLevels value, signature)
// Everything else is generated from it: the kernel pointers and their dispatchers
// (kernel_dispatch.cpp), the tables of builds (KernelBuild), and each build's own table
// (kernels_generic.cpp, kernels_avx2.cpp, kernels_avx512.cpp), which takes every kernel of the
// list from the template body::PointerName<Build> of the kernel bodies. A new kernel is one line
// here, in its place, plus its body template; nothing else names it.
//
// A kernel with a float and a double form has a pointer per form (FillRampFloat,
// FillRampDouble); callers call the overload without the suffix (FillRamp), declared below.
// Arrays are raw pointers with a signed count; a count of 0 or less writes nothing. Kernels keep
// no state, take no lock and throw nothing.
/// The phase-shaping modes' kernels: (table holder, out, phase, param, shift, count, cubic). The
/// parameter of sample i is param[i >> (shift AND 31)]; cubic != 0 reads the table with Catmull-Rom.
using PhaseShapeSignature = void(const float* const* table, float* out, const float* phase, const float* param,
                                 int32_t shift, int32_t count, uint8_t cubic);

/// The four forms of the envelope segment kernels: params points to the shape's block
/// (segment_blocks.h); a ramp evaluates x = start, start + step, ... (repeated double sums), a
/// map evaluates in[i] (out may equal in).
using SegmentRampFloatSignature = void(const double* params, float* out, double start, double step, int32_t count);
using SegmentRampDoubleSignature = void(const double* params, double* out, double start, double step, int32_t count);
using SegmentMapFloatSignature = void(const double* params, float* out, const float* in, int32_t count);
using SegmentMapDoubleSignature = void(const double* params, double* out, const double* in, int32_t count);

// clang-format off
#define VELTRANE_KERNEL_LIST(X) \
    /* Wavetable readers and oscillators. A table is 8192 floats of one cycle with guard samples */ \
    /* at -1, 8192 and 8193, passed as the address of its owner's table pointer. */ \
    X(WavetableReadLinear, wavetableReadLinear, EachLevel, \
      void(const float* const* table, float* out, const float* phase, int32_t count)) \
    /* The cubic reader gathers four samples a lane; its AVX-512 body ran at about half the */ \
    /* speed of the AVX2 one, with the same bits, so the AVX-512 level runs AVX2. (The cubic */ \
    /* oscillator is as slow there, but its last partial vector rounds by the lane width, so */ \
    /* its AVX-512 level keeps its own build and its results.) */ \
    X(WavetableReadCubic, wavetableReadCubic, Avx2At512, \
      void(const float* const* table, float* out, const float* phase, int32_t count)) \
    X(FillPhaseRamp, fillPhaseRamp, EachLevel, \
      double(float* out, double start, double increment, int32_t count)) \
    X(RunWavetableOscillator, runWavetableOscillator, EachLevel, \
      double(const float* const* table, float* out, double start, double increment, int32_t count)) \
    X(RunWavetableOscillatorCubic, runWavetableOscillatorCubic, EachLevel, \
      double(const float* const* table, float* out, double start, double increment, int32_t count)) \
    /* Phase-shaping modes 1 to 29, in mode order (phase_shaping_modes.h has the mode table). */ \
    X(PhaseShapeSplit, phaseShapeSplit, EachLevel, PhaseShapeSignature) \
    X(PhaseShapePower, phaseShapePower, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeSqueeze, phaseShapeSqueeze, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeSync, phaseShapeSync, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeSyncTukey, phaseShapeSyncTukey, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeSyncHann, phaseShapeSyncHann, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeRing, phaseShapeRing, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeChirp, phaseShapeChirp, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeChirpTukey, phaseShapeChirpTukey, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeChirpHann, phaseShapeChirpHann, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeSCurve, phaseShapeSCurve, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeOffset, phaseShapeOffset, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeDoubleCycle, phaseShapeDoubleCycle, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeMirrorSplit, phaseShapeMirrorSplit, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeMirrorPower, phaseShapeMirrorPower, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeReverseTail, phaseShapeReverseTail, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeReverseBlend, phaseShapeReverseBlend, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeInvertTail, phaseShapeInvertTail, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeFoldAbove, phaseShapeFoldAbove, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeClipBelow, phaseShapeClipBelow, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeGate, phaseShapeGate, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeSignedPower, phaseShapeSignedPower, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeQuantize, phaseShapeQuantize, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeOffsetProduct, phaseShapeOffsetProduct, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeReverseProduct, phaseShapeReverseProduct, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeSelfMix, phaseShapeSelfMix, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeSelfMixTwice, phaseShapeSelfMixTwice, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeSelfWarp, phaseShapeSelfWarp, EachLevel, PhaseShapeSignature) \
    X(PhaseShapeSelfWarpTwice, phaseShapeSelfWarpTwice, EachLevel, PhaseShapeSignature) \
    /* Audio buffer kernels. */ \
    X(NegateArray, negateArray, EachLevel, void(float* data, int32_t count)) \
    X(FillRampFloat, fillRampFloat, EachLevel, double(float* out, int32_t count, double a, double b)) \
    X(ClampArray, clampArray, EachLevel, \
      void(float* out, const float* in, int32_t count, float lo, float hi)) \
    X(DeinterleaveStereo, deinterleaveStereo, EachLevel, \
      void(void* left, void* right, const void* interleaved, int32_t count)) \
    X(AddScaled, addScaled, EachLevel, void(float* acc, const float* in, int32_t count, float gain)) \
    X(OffsetThenScale, offsetThenScale, EachLevel, \
      void(float* out, const float* in, int32_t count, float offset, float scale)) \
    X(ScaleThenOffsetFloat, scaleThenOffsetFloat, EachLevel, \
      void(float* out, const float* in, int32_t count, float scale, float offset)) \
    X(ScaleToStereo, scaleToStereo, EachLevel, \
      void(float* left, float* right, const float* in, int32_t count, float gain)) \
    X(AddScaledToStereo, addScaledToStereo, EachLevel, \
      void(float* left, float* right, const float* in, int32_t count, float gain)) \
    X(MultiplyToStereo, multiplyToStereo, EachLevel, \
      void(float* left, float* right, const float* in, const float* gains, int32_t count)) \
    X(AddMultipliedToStereo, addMultipliedToStereo, EachLevel, \
      void(float* left, float* right, const float* in, const float* gains, int32_t count)) \
    X(WeightedSum, weightedSum, EachLevel, \
      void(float* out, const float* a, const float* b, int32_t count, float wa, float wb)) \
    X(MultiplyConjugate, multiplyConjugate, EachLevel, \
      void(float* out, const float* x, const float* y, int32_t count)) \
    X(FourthPowerFloat, fourthPowerFloat, EachLevel, void(float* out, const float* in, int32_t count)) \
    X(MultiplyValues, multiplyValues, Avx2At512, void(float* out, const float* a, const float* b, int32_t count)) \
    X(ComplexMagnitude, complexMagnitude, Avx2At512, void(float* out, const float* pairs, int32_t count)) \
    X(InterpolateBins, interpolateBins, Avx2At512, \
      void(float* out, const float* bins, const float* positions, int32_t count, int32_t binCount)) \
    X(ApplyPanLaw, applyPanLaw, EachLevel, \
      void(float* outL, float* outR, const float* inL, const float* inR, int32_t count, float gain, \
           float balance, float width, uint8_t add, const float* gains)) \
    /* Envelope segment kernels, float (see segment_blocks.h for the blocks). */ \
    X(SegmentLinearRampFloat, segmentLinearRampFloat, EachLevel, SegmentRampFloatSignature) \
    X(SegmentLinearMapFloat, segmentLinearMapFloat, Avx2At512, SegmentMapFloatSignature) \
    X(SegmentQuadraticRampFloat, segmentQuadraticRampFloat, EachLevel, SegmentRampFloatSignature) \
    X(SegmentQuadraticMapFloat, segmentQuadraticMapFloat, EachLevel, SegmentMapFloatSignature) \
    X(SegmentBezierRampFloat, segmentBezierRampFloat, EachLevel, SegmentRampFloatSignature) \
    X(SegmentBezierMapFloat, segmentBezierMapFloat, EachLevel, SegmentMapFloatSignature) \
    X(SegmentCubicRampFloat, segmentCubicRampFloat, EachLevel, SegmentRampFloatSignature) \
    X(SegmentCubicMapFloat, segmentCubicMapFloat, EachLevel, SegmentMapFloatSignature) \
    X(SegmentQuarticRampFloat, segmentQuarticRampFloat, EachLevel, SegmentRampFloatSignature) \
    X(SegmentQuarticMapFloat, segmentQuarticMapFloat, EachLevel, SegmentMapFloatSignature) \
    X(SegmentQuarticPairMapFloat, segmentQuarticPairMapFloat, EachLevel, SegmentMapFloatSignature) \
    X(SegmentPowerRampFloat, segmentPowerRampFloat, EachLevel, SegmentRampFloatSignature) \
    X(SegmentPowerMapFloat, segmentPowerMapFloat, EachLevel, SegmentMapFloatSignature) \
    X(SegmentPowerPairMapFloat, segmentPowerPairMapFloat, Avx2At512, SegmentMapFloatSignature) \
    X(SegmentStairsRampFloat, segmentStairsRampFloat, EachLevel, SegmentRampFloatSignature) \
    X(SegmentStairsMapFloat, segmentStairsMapFloat, EachLevel, SegmentMapFloatSignature) \
    X(SegmentPulseRampFloat, segmentPulseRampFloat, EachLevel, SegmentRampFloatSignature) \
    X(SegmentPulseMapFloat, segmentPulseMapFloat, EachLevel, SegmentMapFloatSignature) \
    X(SegmentToothRampFloat, segmentToothRampFloat, EachLevel, SegmentRampFloatSignature) \
    X(SegmentToothMapFloat, segmentToothMapFloat, EachLevel, SegmentMapFloatSignature) \
    X(SegmentTriangleRampFloat, segmentTriangleRampFloat, EachLevel, SegmentRampFloatSignature) \
    X(SegmentTriangleMapFloat, segmentTriangleMapFloat, EachLevel, SegmentMapFloatSignature) \
    X(SegmentWaveRampFloat, segmentWaveRampFloat, EachLevel, SegmentRampFloatSignature) \
    X(SegmentWaveMapFloat, segmentWaveMapFloat, EachLevel, SegmentMapFloatSignature) \
    X(SegmentGaussianRampFloat, segmentGaussianRampFloat, Avx2At512, SegmentRampFloatSignature) \
    X(SegmentGaussianMapFloat, segmentGaussianMapFloat, Avx2At512, SegmentMapFloatSignature) \
    /* General kernels. */ \
    X(FillRampDouble, fillRampDouble, EachLevel, double(double* out, int32_t count, double a, double b)) \
    X(ScaleThenOffsetDouble, scaleThenOffsetDouble, EachLevel, \
      void(double* out, const double* in, int32_t count, double scale, double offset)) \
    X(NormalizeVectors2D, normalizeVectors2D, EachLevel, void(double* out, const double* in, int32_t count)) \
    X(PerpendicularVectors2D, perpendicularVectors2D, EachLevel, \
      void(double* out, const double* in, int32_t count)) \
    X(FourthPowerDouble, fourthPowerDouble, EachLevel, void(double* out, const double* in, int32_t count)) \
    /* Envelope segment kernels, double. */ \
    X(SegmentLinearRampDouble, segmentLinearRampDouble, EachLevel, SegmentRampDoubleSignature) \
    X(SegmentLinearMapDouble, segmentLinearMapDouble, Avx2At512, SegmentMapDoubleSignature) \
    X(SegmentQuadraticRampDouble, segmentQuadraticRampDouble, EachLevel, SegmentRampDoubleSignature) \
    X(SegmentQuadraticMapDouble, segmentQuadraticMapDouble, EachLevel, SegmentMapDoubleSignature) \
    X(SegmentBezierRampDouble, segmentBezierRampDouble, EachLevel, SegmentRampDoubleSignature) \
    X(SegmentBezierMapDouble, segmentBezierMapDouble, EachLevel, SegmentMapDoubleSignature) \
    X(SegmentCubicRampDouble, segmentCubicRampDouble, EachLevel, SegmentRampDoubleSignature) \
    X(SegmentCubicMapDouble, segmentCubicMapDouble, EachLevel, SegmentMapDoubleSignature) \
    X(SegmentQuarticRampDouble, segmentQuarticRampDouble, EachLevel, SegmentRampDoubleSignature) \
    X(SegmentQuarticMapDouble, segmentQuarticMapDouble, EachLevel, SegmentMapDoubleSignature) \
    X(SegmentQuarticPairMapDouble, segmentQuarticPairMapDouble, EachLevel, SegmentMapDoubleSignature) \
    X(SegmentPowerRampDouble, segmentPowerRampDouble, EachLevel, SegmentRampDoubleSignature) \
    X(SegmentPowerMapDouble, segmentPowerMapDouble, EachLevel, SegmentMapDoubleSignature) \
    X(SegmentPowerPairMapDouble, segmentPowerPairMapDouble, EachLevel, SegmentMapDoubleSignature) \
    X(SegmentStairsRampDouble, segmentStairsRampDouble, EachLevel, SegmentRampDoubleSignature) \
    X(SegmentStairsMapDouble, segmentStairsMapDouble, EachLevel, SegmentMapDoubleSignature) \
    X(SegmentPulseRampDouble, segmentPulseRampDouble, EachLevel, SegmentRampDoubleSignature) \
    X(SegmentPulseMapDouble, segmentPulseMapDouble, EachLevel, SegmentMapDoubleSignature) \
    X(SegmentToothRampDouble, segmentToothRampDouble, EachLevel, SegmentRampDoubleSignature) \
    X(SegmentToothMapDouble, segmentToothMapDouble, EachLevel, SegmentMapDoubleSignature) \
    X(SegmentTriangleRampDouble, segmentTriangleRampDouble, EachLevel, SegmentRampDoubleSignature) \
    X(SegmentTriangleMapDouble, segmentTriangleMapDouble, EachLevel, SegmentMapDoubleSignature) \
    X(SegmentWaveRampDouble, segmentWaveRampDouble, EachLevel, SegmentRampDoubleSignature) \
    X(SegmentWaveMapDouble, segmentWaveMapDouble, EachLevel, SegmentMapDoubleSignature) \
    X(SegmentGaussianRampDouble, segmentGaussianRampDouble, Avx2At512, SegmentRampDoubleSignature) \
    X(SegmentGaussianMapDouble, segmentGaussianMapDouble, Avx2At512, SegmentMapDoubleSignature) \
    /* Resampling and byte kernels. */ \
    X(FillPositionRamp, fillPositionRamp, OneForAll, \
      int64_t(int64_t* positions, int32_t count, int64_t start, int64_t step, int64_t limit, int32_t* valid)) \
    X(ResampleCubic, resampleCubic, EachLevel, \
      void(float* out, int32_t count, const float* source, int32_t sourceLength, double start, double rate)) \
    X(ScrambleBytes, scrambleBytes, GenericAt512, void(uint8_t* data, int32_t length, uint8_t* key))
// clang-format on

template <class Signature>
using KernelFunction = Signature*;

/// One function per kernel for one instruction-set level, in the list's order.
struct KernelBuild {
#define VELTRANE_KERNEL_MEMBER(Name, member, levels, Signature) KernelFunction<Signature> member;
    VELTRANE_KERNEL_LIST(VELTRANE_KERNEL_MEMBER)
#undef VELTRANE_KERNEL_MEMBER
};

/// The tables of the three levels. Any thread; a table whose level the processor lacks may be
/// read but its own functions must not be called.
const KernelBuild& GenericKernels();  // x86-64 with SSE2
const KernelBuild& Avx2Kernels();     // AVX2 and FMA
const KernelBuild& Avx512Kernels();   // AVX-512 F, DQ, BW, VL

/// The table the dispatchers choose for an instruction-set level (GetInstructionSetLevel): above
/// 8 the AVX-512 table, 8 the AVX2 table, below 8 the generic one.
const KernelBuild& KernelBuildForLevel(int level);

/// The kernels' pointer names in the list's order.
inline constexpr const char* kKernelNames[] = {
#define VELTRANE_KERNEL_NAME(Name, member, levels, Signature) #Name,
    VELTRANE_KERNEL_LIST(VELTRANE_KERNEL_NAME)
#undef VELTRANE_KERNEL_NAME
};

/// The kernel pointers. Call a kernel only through its pointer: the first call picks the build
/// for this processor and keeps it. Any thread may call any kernel at any time.
#define VELTRANE_KERNEL_POINTER(Name, member, levels, Signature) extern KernelPointer<Signature> Name;
VELTRANE_KERNEL_LIST(VELTRANE_KERNEL_POINTER)
#undef VELTRANE_KERNEL_POINTER

// ---- What the kernels compute (see the kernel bodies for the order of each build's steps) ----
//
// Wavetable readers: out[i] = the table read at the fractional part of phase[i] (cycles; phase *
// 8192 must fit an int), linearly or with Catmull-Rom; out may equal phase. Vector steps take the
// neighbours AND 8191; the last count mod 4 elements, one at a time in double, read the guard
// samples. Any phase, also negative, huge or NaN, stays inside the table and its guards.
// FillPhaseRamp: out[i] = phase i of a 32-bit accumulator (2^32 steps a cycle) started at start
// and advanced by increment; returns the next phase at float precision.
// RunWavetableOscillator(Cubic): reads the table at that accumulator (index = top 13 bits);
// returns the next phase (within one accumulator step). FillRamp: out[i] = a + b + ... + b
// (repeated double sums); returns the next sum.
//
// Element-wise kernels: out may be an input of the same element type (in place), never an
// overlapping array at another offset. NegateArray and PerpendicularVectors2D flip sign bits;
// ClampArray: max(lo, min(hi, x)); DeinterleaveStereo copies count >> 1 frames bit for bit;
// MultiplyConjugate: x times the conjugate of y over count complex (re, im) pairs;
// NormalizeVectors2D: (x, y) / sqrt(max(x^2 + y^2, 1e-10)) over count pairs.
// MultiplyValues: a[i] * b[i]. ComplexMagnitude: |z| of count complex (re, im) pairs into out[i],
// computed in double and rounded once (the same in every build); out may be the pairs' array.
// InterpolateBins: out[i] = bins read at the fractional position positions[i] (0 <= position,
// trunc(position) <= binCount - 2): linear between k = trunc(position) and k + 1, or the
// Catmull-Rom cubic through k - 1 .. k + 2 where 1 <= k < binCount - 2 and the segment holds a
// local peak (bins[k] above both neighbours, or bins[k + 1] above both of its). No fused steps:
// every build gives the same bits.
// AddScaled, ScaleThenOffset, WeightedSum, MultiplyConjugate, NormalizeVectors2D and ApplyPanLaw
// use fused multiply-adds in the AVX2 and AVX-512 builds (last-bit differences to generic).
//
// ApplyPanLaw: equal-power width (-1 swaps, 0 mono, 1 unchanged), then a balance that moves one
// channel into the other, times gain and gains[i] (null for none); add != 0 adds to the outputs.
//
// FillPositionRamp: writes 32.32 positions start + i * step until a next position would exceed
// limit; *valid = how many positions have a next one within it; returns the next position.
// ResampleCubic: out[i] = source read with Catmull-Rom at start + i * rate (samples), for the
// positions FillPositionRamp counts valid against sourceLength, 0 after them. Reads only
// source[-1 .. sourceLength + 2]; positions outside 0 .. sourceLength give 0. Takes its position
// buffer from the heap above 1024 outputs.

// Segment kernels (one ramp and one map per element type and shape; the pair shapes have maps
// only, their ramps split through RampQuarticPair and RampPowerPair of segment_blocks.h): out[i]
// = the shape's curve at x(i) or in[i]; the Gaussian kernels add to out. The linear maps call
// ScaleThenOffset's pointer, the power, stairs and wave ramps write the ramp with FillRamp's
// first. The AVX builds fuse multiply-adds, and their complete vectors of the power and wave
// kernels use vector approximations of pow and sin (last-bit differences to generic).

/// The float and double forms under one name.
inline double FillRamp(float* out, int32_t count, double a, double b) { return FillRampFloat(out, count, a, b); }
inline double FillRamp(double* out, int32_t count, double a, double b) { return FillRampDouble(out, count, a, b); }
inline void ScaleThenOffset(float* out, const float* in, int32_t count, float scale, float offset) {
    ScaleThenOffsetFloat(out, in, count, scale, offset);
}
inline void ScaleThenOffset(double* out, const double* in, int32_t count, double scale, double offset) {
    ScaleThenOffsetDouble(out, in, count, scale, offset);
}
inline void FourthPower(float* out, const float* in, int32_t count) { FourthPowerFloat(out, in, count); }
inline void FourthPower(double* out, const double* in, int32_t count) { FourthPowerDouble(out, in, count); }

/// ScrambleBytes XORs the bytes in place with a running key byte and advances the key after each
/// byte (key = (key + kScrambleAddend) ^ kScrambleMask); the final key is stored back, so
/// consecutive calls continue one key sequence and the same call unscrambles. These three values
/// are part of the stored format of scrambled data.
using ScrambleBytesFunction = KernelFunction<void(uint8_t*, int32_t, uint8_t*)>;
constexpr uint8_t kScrambleSeed = 0x6B;
constexpr uint8_t kScrambleAddend = 0x3D;
constexpr uint8_t kScrambleMask = 0xA5;

}  // namespace veltrane::kernels
