#pragma once
// YStyleForwarding<Base>: a drawer that draws as Base does but sends its ten style operations
// (GetStdIcon to SetStateFlags) to another drawer, the one StyleSource names. Without one they
// throw YException ("The drawer has no style.").

#include "core/base/exception.h"
#include "graphics/drawer/drawer.h"

namespace veltrane::inline graphics {

template <class Base>
class YStyleForwarding : public Base {
public:
    using Base::Base;

    YAlphaMask& GetStdIcon(int32_t index) override { return Forward().GetStdIcon(index); }
    YBitmap& GetStdBitmap(int32_t index) override { return Forward().GetStdBitmap(index); }
    YFont& GetStdFont(int32_t index) override { return Forward().GetStdFont(index); }
    uint32_t GetStdColor(int32_t index) override { return Forward().GetStdColor(index); }
    uint32_t AdjustColor(uint32_t colour) override { return Forward().AdjustColor(colour); }
    int32_t GetStdMetric(int32_t index) override { return Forward().GetStdMetric(index); }
    int32_t ScaleX(int32_t length) override { return Forward().ScaleX(length); }
    int32_t ScaleY(int32_t length) override { return Forward().ScaleY(length); }
    uint8_t GetStateFlags() override { return Forward().GetStateFlags(); }
    void SetStateFlags(uint8_t flags) override { Forward().SetStateFlags(flags); }

protected:
    /// The drawer that answers the style operations (borrowed), or null.
    virtual YDrawer* StyleSource() const = 0;

private:
    YDrawer& Forward() const {
        YDrawer* source = StyleSource();
        if (source == nullptr) throw YException("The drawer has no style.", YException::kNotInitialized);
        return *source;
    }
};

}  // namespace veltrane::inline graphics
