// Texture descriptors die with their images on any thread: the live list and the release queue
// stay whole while several threads make and destroy descriptors at once.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "graphics/bitmap/bitmap.h"
#include "graphics/gl/opengl_shared.h"
#include "graphics/gl/opengl_texture.h"

using namespace veltrane;

namespace {

TEST(OpenGLTextureThreadsTest, DescriptorsComeAndGoOnManyThreads) {
    const int32_t live = LiveTextureCount();
    SetGlobalOpenGLAlive(true);
    constexpr int32_t kThreads = 4;
    constexpr int32_t kRounds = 500;
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int32_t i = 0; i < kRounds; ++i) {
                auto bitmap = std::make_unique<YBitmap>(YPixelSize{2, 2});
                bitmap->Texture() = std::make_unique<YOpenGLTexture>();  // no context here: no name
                QueueTextureRelease(static_cast<uint32_t>(t * kRounds + i + 1));
                bitmap.reset();
            }
        });
    }
    for (int32_t i = 0; i < 200; ++i) EXPECT_GE(LiveTextureCount(), live);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(LiveTextureCount(), live);
    EXPECT_EQ(QueuedTextureCount(), kThreads * kRounds);
    ReleaseGlobalOpenGL();  // no global context made here: the names are dropped
    EXPECT_EQ(QueuedTextureCount(), 0);
    EXPECT_FALSE(GlobalOpenGLAlive());
}

}  // namespace
