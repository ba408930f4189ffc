#pragma once
// The mode table of the phase-shaping oscillator: mode numbers to the mode kernels' pointers.
//
// Mode 0 is the plain reading (RunWavetableOscillator(Cubic), or WavetableReadLinear/Cubic over
// a phase array); modes 1 to 29 are the PhaseShape* kernels of kernels.h in mode order. A caller
// fills a phase array (FillPhaseRamp) and a parameter array (count values with shift 0, or one
// value with shift 30), then calls the mode's pointer; out must not overlap phase or param.

#include <cstdint>

#include "kernels/kernels.h"

namespace veltrane::kernels {

/// The highest mode number with a kernel; modes run from 1 to it.
constexpr int kPhaseShapeModeCount = 29;

/// The kernel pointer of mode 1..29; null for any other number (nothing is to be written then).
/// Any thread.
KernelPointer<PhaseShapeSignature>* PhaseShapeKernel(int mode);

/// A level table's function of mode 1..29 (for tests and benchmarks that compare builds); null
/// for any other number.
KernelFunction<PhaseShapeSignature> PhaseShapeOfBuild(const KernelBuild& build, int mode);

/// The kernel name of mode 1..29 ("PhaseShapeSplit" ...); null for any other number.
const char* PhaseShapeName(int mode);

}  // namespace veltrane::kernels
