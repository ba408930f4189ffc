// The AlphaBlend and Add rows eight pixels a step: the generic-vector rows of blend_rules.h,
// inlined into functions compiled for AVX2 (the target attribute, not a file-wide flag, so that
// no other inline code of the headers is built for AVX2 here). Called only where the processor
// has AVX2.

#include "core/instruction_set.h"
#include "graphics/kernels/blend_rules.h"

namespace veltrane::inline graphics {

namespace blend {

bool RowsUseAvx2() { return GetInstructionSetLevel() >= 8; }

[[gnu::target("avx2")]] void AlphaBlendRowAvx2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t modulatingAlpha,
                                               RowApply apply) {
    if (modulatingAlpha == 255) SourceRowOf<RowRule::AlphaBlend, true, 8>(d, s, count, modulatingAlpha, apply);
    else SourceRowOf<RowRule::AlphaBlend, false, 8>(d, s, count, modulatingAlpha, apply);
}

[[gnu::target("avx2")]] void AddRowAvx2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t modulatingAlpha,
                                        RowApply apply) {
    if (modulatingAlpha == 255) SourceRowOf<RowRule::Add, true, 8>(d, s, count, modulatingAlpha, apply);
    else SourceRowOf<RowRule::Add, false, 8>(d, s, count, modulatingAlpha, apply);
}

}  // namespace blend

}  // namespace veltrane::inline graphics
