#pragma once
// The preset randomizer's rules that do not need a manager: how many further presets are merged
// into the drawn one, and the weighted draw over a list of nodes. YPresetManager::Randomize
// (preset_randomizer.cpp) builds on them. Draws come from the shared random generator
// (core/random.h), one draw per decision. GUI thread.

#include <cstdint>
#include <vector>

#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline presets {

/// The weight of a node: its attribute `weightName` as int32, 100 when it has none.
int32_t RandomizerWeight(const YXmlNode& node, const YString& weightName);

/// Weighted choice: with total = the 64-bit sum of the weights, x = draw mod total (total when
/// the total is not positive); the first node after which x - the weights so far <= 0. -1 when
/// none is, or the list is empty.
int32_t RandomizerWeightedPick(const std::vector<YXmlNode*>& nodes, const YString& weightName);

/// How many presets are merged when the folder names no "Iterations": for a multi folder
/// max(min(q / 2, 8), min(q, 3)); else trunc(q^0.4) held to 2..7, or 1 below 2. q is the number
/// of presets left after the draw.
int32_t RandomizerMergeCount(int32_t remaining, bool multi);

}  // namespace veltrane::inline presets
