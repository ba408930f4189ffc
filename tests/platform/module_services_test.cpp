#include <gtest/gtest.h>

#include <limits>

#include "platform/module_services.h"

using namespace veltrane;

namespace veltrane::platform {
namespace {

// The floating-point mode of the calling thread: on, subnormals become 0; off again, they are kept.
TEST(ModuleServices, FlushToZeroOnAndOffAgain) {
    const bool wasOn = DenormalsAreZeroAndFlushToZero();
    volatile float smallest = std::numeric_limits<float>::min();
    SetDenormalsAreZeroAndFlushToZero();
    EXPECT_TRUE(DenormalsAreZeroAndFlushToZero());
    EXPECT_EQ(smallest * 0.5f, 0.0f);
    ClearDenormalsAreZeroAndFlushToZero();
    EXPECT_FALSE(DenormalsAreZeroAndFlushToZero());
    EXPECT_EQ(smallest * 0.5f, std::numeric_limits<float>::denorm_min() * 0x1p22f);
    if (wasOn) SetDenormalsAreZeroAndFlushToZero();
}

}  // namespace
}  // namespace veltrane::platform
