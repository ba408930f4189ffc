/*
 * Turns a mode number into a kernel's pointer, one build's function or the kernel's name, through
 * tables that share one order and are read at mode - 1. The names are a run inside kKernelNames,
 * so that lookup also needs the run's start. One range test guards the three lookups, and other
 * numbers give null.
 */
#include "kernels/phase_shaping_modes.h"

#include <cstddef>
#include <string_view>

namespace veltrane::kernels {
namespace {

/// The list's entries from PhaseShapeSplit on, in mode order.
constexpr std::size_t FirstModeEntry() {
    for (std::size_t i = 0; i < std::size(kKernelNames); ++i)
        if (std::string_view(kKernelNames[i]) == "PhaseShapeSplit") return i;
    // Without a match the size comes back, so adding the mode count overshoots the list and the
    // first assertion below stops the build.
    return std::size(kKernelNames);
}
static_assert(FirstModeEntry() + kPhaseShapeModeCount <= std::size(kKernelNames));
// The search fixes the first name and this fixes the last, 28 entries later. The names between are
// not compared, so their order has to be kept in step with the two tables.
static_assert(std::string_view(kKernelNames[FirstModeEntry() + kPhaseShapeModeCount - 1]) == "PhaseShapeSelfWarpTwice");

// Holds the addresses of the pointer variables, so a pointer assigned later is seen without
// touching this table. A list shorter than the bound would still compile and end in null entries.
KernelPointer<PhaseShapeSignature>* const kModePointers[kPhaseShapeModeCount] = {
    &PhaseShapeSplit,          &PhaseShapePower,       &PhaseShapeSqueeze,      &PhaseShapeSync,
    &PhaseShapeSyncTukey,      &PhaseShapeSyncHann,    &PhaseShapeRing,         &PhaseShapeChirp,
    &PhaseShapeChirpTukey,     &PhaseShapeChirpHann,   &PhaseShapeSCurve,       &PhaseShapeOffset,
    &PhaseShapeDoubleCycle,    &PhaseShapeMirrorSplit, &PhaseShapeMirrorPower,  &PhaseShapeReverseTail,
    &PhaseShapeReverseBlend,   &PhaseShapeInvertTail,  &PhaseShapeFoldAbove,    &PhaseShapeClipBelow,
    &PhaseShapeGate,           &PhaseShapeSignedPower, &PhaseShapeQuantize,     &PhaseShapeOffsetProduct,
    &PhaseShapeReverseProduct, &PhaseShapeSelfMix,     &PhaseShapeSelfMixTwice, &PhaseShapeSelfWarp,
    &PhaseShapeSelfWarpTwice,
};

using ModeMember = KernelFunction<PhaseShapeSignature> KernelBuild::*;
constexpr ModeMember kModeMembers[kPhaseShapeModeCount] = {
    &KernelBuild::phaseShapeSplit,          &KernelBuild::phaseShapePower,         &KernelBuild::phaseShapeSqueeze,
    &KernelBuild::phaseShapeSync,           &KernelBuild::phaseShapeSyncTukey,     &KernelBuild::phaseShapeSyncHann,
    &KernelBuild::phaseShapeRing,           &KernelBuild::phaseShapeChirp,         &KernelBuild::phaseShapeChirpTukey,
    &KernelBuild::phaseShapeChirpHann,      &KernelBuild::phaseShapeSCurve,        &KernelBuild::phaseShapeOffset,
    &KernelBuild::phaseShapeDoubleCycle,    &KernelBuild::phaseShapeMirrorSplit,   &KernelBuild::phaseShapeMirrorPower,
    &KernelBuild::phaseShapeReverseTail,    &KernelBuild::phaseShapeReverseBlend,  &KernelBuild::phaseShapeInvertTail,
    &KernelBuild::phaseShapeFoldAbove,      &KernelBuild::phaseShapeClipBelow,     &KernelBuild::phaseShapeGate,
    &KernelBuild::phaseShapeSignedPower,    &KernelBuild::phaseShapeQuantize,      &KernelBuild::phaseShapeOffsetProduct,
    &KernelBuild::phaseShapeReverseProduct, &KernelBuild::phaseShapeSelfMix,       &KernelBuild::phaseShapeSelfMixTwice,
    &KernelBuild::phaseShapeSelfWarp,       &KernelBuild::phaseShapeSelfWarpTwice,
};

bool IsMode(int mode) { return mode >= 1 && mode <= kPhaseShapeModeCount; }

}  // namespace

KernelPointer<PhaseShapeSignature>* PhaseShapeKernel(int mode) { return IsMode(mode) ? kModePointers[mode - 1] : nullptr; }

KernelFunction<PhaseShapeSignature> PhaseShapeOfBuild(const KernelBuild& build, int mode) {
    // The range test comes first because mode 0 would index entry -1. Mode 4 reads entry 3 and so
    // gives build.phaseShapeSync.
    return IsMode(mode) ? build.*kModeMembers[mode - 1] : nullptr;
}

const char* PhaseShapeName(int mode) { return IsMode(mode) ? kKernelNames[FirstModeEntry() + mode - 1] : nullptr; }

}  // namespace veltrane::kernels
